// The master volume level and its fades.
#pragma once

namespace sekvo {

// With the sequencer lock held.
void ApplyLevel();                  // sends the 16 scaled channel volumes
double SetLevel(double level);      // -1.0 when refused
int ScaledVolume(int value);        // min(127, trunc(value x level))
void FadeStep();                    // the tick's fade step (status 2)
int FadeControl(int type, int ms);  // behind svFadeControl: 0 or 9

}  // namespace sekvo
