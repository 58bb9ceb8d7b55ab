/*
 * Provides the default path of a frame to ShowFrame: frames with a palette are first converted
 * into a buffer that is reused between calls, the others go there directly.
 */
#include "gfx/DisplayBackend.h"

void ApplyPalette(const uint32_t* indices, const uint32_t* palette, uint32_t* out, size_t count) {
    // The mask ignores higher bits and keeps the index within 256 entries.
    for (size_t i = 0; i < count; ++i) out[i] = palette[indices[i] & 0xFF];
}

void DisplayBackend::PresentFrame(const PresentedFrame& frame) {
    if (!frame.pixels) return;
    if (frame.palette) {
        ShowIndexedFrame(frame.pixels, frame.palette);
    } else {
        ShowFrame(frame.pixels);
    }
}

void DisplayBackend::ShowIndexedFrame(const uint32_t* indices, const uint32_t* palette) {
    if (!indices || !palette) return;
    converted_.resize(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
    ApplyPalette(indices, palette, converted_.data(), converted_.size());
    ShowFrame(converted_.data());
}
