// SDL2 audio output for the mixer.
#define SDL_MAIN_HANDLED
#include "AudioDevice.h"

#include <SDL.h>

namespace sekvo {

namespace {

SDL_AudioDeviceID gDevice = 0;
AudioFill gFill = nullptr;
int gBufferFrames = 0;

void Callback(void*, Uint8* stream, int len) {
  // A stereo frame is two 16-bit samples, 4 bytes, so 4096 bytes ask for 1024 frames.
  gFill(reinterpret_cast<int16_t*>(stream), len / 4);
}

bool TryOpen(int sampleRate, int bufferFrames) {
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = sampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(bufferFrames);
  want.callback = Callback;
  // The final 0 allows no format changes: SDL converts if the hardware differs, so Callback can
  // count on 16-bit stereo.
  gDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (gDevice == 0) return false;
  gBufferFrames = have.samples;
  return true;
}

}  // namespace

bool AudioDeviceOpen(int sampleRate, int bufferFrames, AudioFill fill) {
  // While a device is open, a new rate, buffer size or fill is ignored; close it first.
  if (gDevice != 0) return true;
  // Set before the device is unpaused, since the callback calls it without a null check.
  gFill = fill;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || !TryOpen(sampleRate, bufferFrames)) {
    // No sound card: run silent on the dummy driver so playback still advances.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // SDL picks the driver when the audio subsystem starts, so this works only after the quit
    // above.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || !TryOpen(sampleRate, bufferFrames)) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
  }
  SDL_PauseAudioDevice(gDevice, 0);
  return true;
}

void AudioDeviceClose() {
  if (gDevice == 0) return;
  SDL_CloseAudioDevice(gDevice);
  gDevice = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int AudioDeviceBufferFrames() { return gBufferFrames; }

}  // namespace sekvo
