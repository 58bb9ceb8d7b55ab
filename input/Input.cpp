// Placeholder bodies until the input layer is written.
#include "input/Input.h"

#include "app/WindowFlags.h"

std::atomic<uint8_t> KeyboardBits{0};
std::atomic<uint8_t> TypedChar{0};

void SetJoystickSource(JoystickSource*) {}
Input::Input(WindowFlags& flags) : inputFlags_(flags) {}
bool Input::InitInput() { return true; }
bool Input::SelectInputDevice(int) { return true; }
bool Input::AcquireInput() { return true; }
void Input::ShutdownInput() {}
InputBits Input::GetInput() { return KeyboardBits.load(); }
void Input::WaitInputRelease() { inputFlags_.CheckEnd(); }
uint8_t Input::GetTypedChar() { return TypedChar.load(); }
void Input::WaitCharRelease() { inputFlags_.CheckEnd(); }
void Input::SetKeyConfig(int) {}
void Input::EnableKeyConfigMenu(int) {}
void Input::CheckKeyConfigMenu(int) {}
void Input::OnKeyDown(int, bool) {}
void Input::OnKeyUp(int) {}
void Input::OnChar(uint32_t) {}
