// Presenting a frame: the swap, the hand-off to the display and the pacing.
#include <utility>

#include "app/Tick.h"
#include "app/WindowFlags.h"
#include "gfx/Graphics.h"
#include "gfx/Palette.h"
#include "gfx/Surface.h"

void Graphics::ApplyPaletteTo(const Surface& s) {
    uint32_t lookup[256];
    for (int i = 0; i < 256; ++i) lookup[i] = PackRGB(palette_[i]);
    frame_.resize(s.pixels.size());
    const uint32_t* src = s.pixels.data();
    uint32_t* dst = frame_.data();
    for (size_t i = 0, n = s.pixels.size(); i < n; ++i) dst[i] = lookup[src[i] & 0xFF];
}

int Graphics::Present() {
    flags_.CheckEnd();
    if (restoreRequested_.exchange(false)) LoadBitmapSet(nullptr);
    if (!flags_.Active.load()) {
        if (display_) display_->ShowBlack();
        flags_.CheckEnd();
        return 0;
    }
    if (!HasPixels(front_) || !HasPixels(back_)) return 0;
    if (flags_.Windowed) {
        uint32_t start = GetTickCount();
        std::swap(front_, back_);
        if (display_) display_->ShowFrame(front_.pixels.data());
        flags_.WaitUntilTick(start + WINDOW_FRAME_MS);
    } else {
        std::swap(front_, back_);
        ApplyPaletteTo(front_);
        if (display_) {
            display_->WaitForRefresh();
            flags_.CheckEnd();
            display_->ShowFrame(frame_.data());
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
    if (!FullScreen() || !HasPixels(front_) || !flags_.Active.load()) return;
    ApplyPaletteTo(front_);
    if (display_) display_->ShowFrame(frame_.data());
}

void Graphics::SetPaletteEntries(int first, int count, const RGB* entries) {
    if (!entries) return;
    for (int i = 0; i < count; ++i) {
        int e = first + i;
        if (e >= 0 && e < 256) palette_[e] = entries[i];
    }
    ShowPaletteChange();
}
