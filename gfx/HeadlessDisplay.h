// The display back-end without a window: keeps the presented frames (all of
// them, or only the last few) for tests and tools, counts them, and writes
// them as PNG files.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "gfx/ChangedCells.h"
#include "gfx/DisplayBackend.h"

class HeadlessDisplay : public DisplayBackend {
public:
    static constexpr size_t KEEP_ALL = static_cast<size_t>(-1);

    // keepLast: how many of the latest frames are kept (0: none, only counted).
    explicit HeadlessDisplay(size_t keepLast = 16);

    // Keeps the frame as ShowFrame does, and where it was said to differ.
    void PresentFrame(const PresentedFrame& frame) override;
    void ShowFrame(const uint32_t* pixels) override;
    void ShowIndexedFrame(const uint32_t* indices, const uint32_t* palette) override;
    void ShowBlack() override;
    // Waits for the next tick of a refreshHz clock on the current tick source
    // (a test clock simply moves on); returns at once when endFlag is set.
    void WaitForRefresh() override;

    int refreshHz = 60;  // 0: no waiting
    // Usually &window.EndRequested; checked while waiting for the refresh.
    const std::atomic<bool>* endFlag = nullptr;
    // Called with every shown frame (SCREEN_WIDTH x SCREEN_HEIGHT 0xRRGGBB).
    std::function<void(const uint32_t* pixels)> onFrame;

    size_t FrameCount() const;  // frames shown, kept or not
    size_t BlackCount() const;  // ShowBlack calls
    size_t RefreshCount() const;  // WaitForRefresh calls
    // Presents that said nothing changed, and what the last present said.
    size_t UnchangedCount() const;
    ChangedCells LastChanged() const;
    bool LastWasBlack() const;
    size_t KeptCount() const;
    // Kept frame i (0 the oldest kept); empty when there is none.
    std::vector<uint32_t> Frame(size_t i) const;
    std::vector<uint32_t> LastFrame() const;
    void Clear();

    // Writes the last frame (or kept frame i); false on failure.
    bool WritePng(const std::string& path) const;
    bool WritePng(const std::string& path, size_t i) const;

private:
    // A buffer for the next kept frame (the oldest one's when all are taken).
    std::vector<uint32_t> NextBuffer();
    void Keep(std::vector<uint32_t> frame);

    mutable std::mutex lock_;
    size_t keepLast_;
    std::deque<std::vector<uint32_t>> frames_;
    size_t frameCount_ = 0, blackCount_ = 0, refreshCount_ = 0, unchangedCount_ = 0;
    ChangedCells lastChanged_;
    bool lastWasBlack_ = false;
};
