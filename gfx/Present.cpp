// Presenting a frame: the swap, the hand-off to the display and the pacing.
#include <utility>

#include "app/Tick.h"
#include "app/WindowFlags.h"
#include "gfx/Graphics.h"
#include "gfx/Palette.h"
#include "gfx/Surface.h"

void Graphics::PaletteLookup(uint32_t out[256]) const {
    for (int i = 0; i < 256; ++i) out[i] = PackRGB(palette_[i]);
}

int Graphics::Present() {
    flags_.CheckEnd();
    if (restoreRequested_.exchange(false)) LoadBitmapSet(nullptr);
    if (!flags_.Active.load()) {
        // The window shows black while the game is inactive: handed over
        // once, and the frame is waited out as an active one is, so a screen
        // loop in the background keeps its pace instead of spinning.
        uint32_t start = GetTickCount();
        if (!blackShown_ && display_) display_->ShowBlack();
        blackShown_ = true;
        if (!flags_.Windowed && display_) {
            display_->WaitForRefresh();
        } else {
            flags_.WaitUntilTick(start + WINDOW_FRAME_MS);
        }
        flags_.CheckEnd();
        return 0;
    }
    blackShown_ = false;
    if (!HasPixels(front_) || !HasPixels(back_)) return 0;
    if (flags_.Windowed) {
        uint32_t start = GetTickCount();
        std::swap(front_, back_);
        if (display_) display_->ShowFrame(front_.pixels.data());
        flags_.WaitUntilTick(start + WINDOW_FRAME_MS);
    } else {
        std::swap(front_, back_);
        if (display_) {
            // The palette is applied here, on the game thread, as the frame
            // is handed over.
            uint32_t lookup[256];
            PaletteLookup(lookup);
            display_->WaitForRefresh();
            flags_.CheckEnd();
            display_->ShowIndexedFrame(front_.pixels.data(), lookup);
        }
    }
    return 1;
}

void Graphics::ClearScreen(int) {
    ClearBackBuffer();
    Present();
    ClearBackBuffer();
}

void Graphics::ShowPaletteChange() {
    if (!FullScreen() || !HasPixels(front_) || !flags_.Active.load() || !display_) return;
    uint32_t lookup[256];
    PaletteLookup(lookup);
    display_->ShowIndexedFrame(front_.pixels.data(), lookup);
}

void Graphics::SetPaletteEntries(int first, int count, const RGB* entries) {
    if (!entries) return;
    for (int i = 0; i < count; ++i) {
        int e = first + i;
        if (e >= 0 && e < 256) palette_[e] = entries[i];
    }
    ShowPaletteChange();
}
