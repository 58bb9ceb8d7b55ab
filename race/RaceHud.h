// The race's texts: the panel on the right (ROUND, REMAIN, LAP TIME) and the
// centre messages (READY and the count, START, FINISH with the total, TIME
// UP). All positions are screen coordinates; each call draws into the back
// buffer of theGameWindow.
#pragma once

#include <cstdint>
#include <string>

class Input;

// "LAP TIME" and one line per lap: the lap times done, then the running clock
// (minutes, seconds, milliseconds); once lapsDone reaches totalLaps the last
// line is the last lap time. finished does not change the drawing.
void DrawLapTimePanel(int lapsDone, int minutes, int seconds, int milliseconds, int finished,
                      int totalLaps);
// "ROUND" and the round number course + 1.
void DrawRound(int course);
// "REMAIN" and the whole seconds left; nothing at 100000 ms or more.
void DrawRemain(int32_t remainingMs);
// "READY" (blinking at count 3) and, below 3, the count count + 1.
void DrawReadyMessage(int count);
// "START" for 40 ticks after GO, then blinking until 240.
void DrawStartMessage(int ticks);
// "FINISH" (blinking after 60 ticks) and the total of the first totalLaps
// lap times.
void DrawFinishMessage(int ticks, int totalLaps);
// "TIME UP" (blinking after 120 ticks).
void DrawTimeUpMessage(int ticks);
// "Hints" only: the lap under way of totalLaps ("LAP 2/3", at most the
// last lap) between ROUND and REMAIN.
void DrawLapCounter(int lapsDone, int totalLaps);
// "Hints" only: the key that ends TIME UP and FINISH, under their message
// ("PRESS X" with the BUTTON2 key bound in the race), and below it the
// retry key ("SPACE:RETRY") when one is bound.
void DrawEndKeyHint(const Input& input);
// The text of the lap counter: "LAP %d/%d", without the space from 10 laps
// on so that it stays within the panel's eight cells.
std::string LapCounterText(int lapsDone, int totalLaps);
// The logo plate at the panel's top.
void DrawLogoPlate();
