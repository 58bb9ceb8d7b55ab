// Presenting a frame: the drawing recorded for it, the swap, the hand-off
// to the display and the pacing.
#include <algorithm>
#include <cstring>
#include <utility>

#include "base/Tick.h"
#include "base/WindowFlags.h"
#include "gfx/Graphics.h"
#include "gfx/Palette.h"
#include "gfx/Surface.h"

void Graphics::PaletteLookup(uint32_t out[256]) const {
    for (int i = 0; i < 256; ++i) out[i] = PackRGB(palette_[i]);
}

void Graphics::HandToDisplay(const ChangedCells& changed) {
    if (!display_) return;
    PresentedFrame frame;
    frame.pixels = front_.pixels.data();
    frame.changed = &changed;
    uint32_t lookup[256];
    if (FullScreen()) {
        // The palette is applied as the frame is shown; a changed palette
        // changes every pixel.
        PaletteLookup(lookup);
        frame.palette = lookup;
        if (std::memcmp(lookup, shownLookup_, sizeof lookup) != 0) {
            std::memcpy(shownLookup_, lookup, sizeof lookup);
            forceFull_ = true;
        }
    }
    ChangedCells all;
    if (forceFull_) {
        all.SetAll();
        frame.changed = &all;
        forceFull_ = false;
    }
    display_->PresentFrame(frame);
    frameHanded_ = true;
}

int Graphics::Present() {
    flags_.CheckEnd();
    if (restoreRequested_.exchange(false)) LoadBitmapSet(nullptr);
    if (!flags_.Active.load()) {
        // Nothing is swapped: the next frame goes on drawing into this back.
        // A frame that starts with a clear may stay recorded (the next
        // clear drops it); anything else is drawn now.
        if (!logged_ || pending_.size() != log_.size()) Flush();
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
    if (blackShown_) forceFull_ = true;  // the window shows black
    blackShown_ = false;
    if (!HasPixels(front_) || !HasPixels(back_)) return 0;

    uint32_t start = GetTickCount();
    bool same = logged_ && shownValid_ && log_ == shownLog_;
    if (same) {
        // The picture on the screen: nothing to draw, swap or repaint. Back
        // should now hold front's picture too; where it does not, it is
        // brought up to date when something draws on it.
        if (doneThisFrame_) {
            stale_.SetAll();  // partly drawn
            pending_.clear();
            selfCopies_.clear();
        } else if (!pending_.empty() && std::any_of(pending_.begin(), pending_.end(), [](const DrawOp& o) {
                       return o.kind == DrawOp::DISSOLVE;
                   })) {
            Flush();  // the dissolves leave the work surface as drawn; back equals front
        } else {
            pending_.clear();
            selfCopies_.clear();
            stale_.Add(startChanged_);
        }
        changed_.Clear();
        startChanged_.Clear();
    } else {
        Materialise();
        // A frame recorded from a clear, like the one on the screen, differs
        // from it only where their operations differ.
        if (logged_ && shownValid_) {
            DiffCells(shownLog_, log_, changed_);
        } else {
            DropUnchangedCarriedCells();
        }
        std::swap(front_, back_);
        // Back is now the frame before: it differs from front where front changed.
        startChanged_ = changed_;
        shownValid_ = logged_;
        if (logged_) shownLog_.swap(log_);
    }
    log_.clear();
    logged_ = eager_ = doneThisFrame_ = false;
    written_.Clear();

    // The frame goes to the display first and the wait follows, in both
    // modes: a frame is seen as soon as it is drawn, not a refresh later.
    ChangedCells shown = same ? ChangedCells() : startChanged_;
    HandToDisplay(shown);
    if (flags_.Windowed) {
        flags_.WaitUntilTick(start + WINDOW_FRAME_MS);
    } else if (display_) {
        display_->WaitForRefresh();
        flags_.CheckEnd();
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
    ChangedCells none;
    HandToDisplay(none);
}

void Graphics::SetPaletteEntries(int first, int count, const RGB* entries) {
    if (!entries) return;
    for (int i = 0; i < count; ++i) {
        int e = first + i;
        if (e >= 0 && e < 256) palette_[e] = entries[i];
    }
    ShowPaletteChange();
}
