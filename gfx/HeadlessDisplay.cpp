/*
 * Takes presented frames in place of a window, keeping copies in a queue along with counters.
 * PresentFrame notes which cells changed and passes the frame to the base class; the Show methods
 * store or count it. One mutex guards the queue and counters, so they can be read from another
 * thread, while refreshHz, endFlag and onFrame are plain members outside it.
 */
#include "gfx/HeadlessDisplay.h"

#include <algorithm>

#include "base/Tick.h"
#include "gfx/PngWriter.h"

HeadlessDisplay::HeadlessDisplay(size_t keepLast) : keepLast_(keepLast) {}

// The caller holds lock_ and passes the filled buffer to Keep. With keepLast_ = 2 and two frames
// kept, the oldest leaves the queue and its memory is reused, so Keep brings the count back to 2.
std::vector<uint32_t> HeadlessDisplay::NextBuffer() {
    std::vector<uint32_t> buf;
    if (keepLast_ > 0 && frames_.size() >= keepLast_) {
        buf = std::move(frames_.front());
        frames_.pop_front();
    }
    buf.resize(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT);
    return buf;
}

void HeadlessDisplay::Keep(std::vector<uint32_t> frame) {
    ++frameCount_;
    lastWasBlack_ = false;
    frames_.push_back(std::move(frame));
}

void HeadlessDisplay::PresentFrame(const PresentedFrame& frame) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (frame.changed) {
            lastChanged_ = *frame.changed;
        } else {
            // No cell list means the whole frame may differ.
            lastChanged_.SetAll();
        }
        if (!lastChanged_.Any()) ++unchangedCount_;
    }
    // Called after the lock is released: the Show methods lock the same mutex, which one thread
    // cannot lock twice.
    DisplayBackend::PresentFrame(frame);
}

void HeadlessDisplay::ShowFrame(const uint32_t* pixels) {
    if (!pixels) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (keepLast_ == 0) {
            ++frameCount_;
            lastWasBlack_ = false;
        } else {
            std::vector<uint32_t> buf = NextBuffer();
            std::copy(pixels, pixels + buf.size(), buf.begin());
            Keep(std::move(buf));
        }
    }
    // Runs outside the lock, so the callback may call FrameCount, LastFrame and the like without
    // deadlock.
    if (onFrame) onFrame(pixels);
}

void HeadlessDisplay::ShowIndexedFrame(const uint32_t* indices, const uint32_t* palette) {
    if (!indices || !palette) return;
    // onFrame needs colours, not indices, so the base class takes the frame then. Otherwise the
    // palette is applied straight into the kept buffer, saving a second copy.
    if (keepLast_ == 0 || onFrame) {
        DisplayBackend::ShowIndexedFrame(indices, palette);
        return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<uint32_t> buf = NextBuffer();
    ApplyPalette(indices, palette, buf.data(), buf.size());
    Keep(std::move(buf));
}

void HeadlessDisplay::ShowBlack() {
    std::lock_guard<std::mutex> guard(lock_);
    ++blackCount_;
    lastWasBlack_ = true;
}

void HeadlessDisplay::WaitForRefresh() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        ++refreshCount_;
    }
    if (refreshHz <= 0) return;
    TickSource& src = CurrentTickSource();
    // The refreshes fall at k * 1000 / refreshHz ms of the tick.
    uint64_t now = src.Now();
    // The + 1 picks the next refresh even when now falls on one. At 60 Hz and now = 100, k is 7
    // and the deadline is 116.67 rounded up to 117.
    uint64_t k = now * static_cast<uint64_t>(refreshHz) / 1000 + 1;
    uint32_t deadline = static_cast<uint32_t>((k * 1000 + refreshHz - 1) / refreshHz);
    for (;;) {
        if (endFlag && endFlag->load()) return;
        uint32_t t = src.Now();
        if (TickReached(t, deadline)) return;
        // Sleeps at most 5 ms at a time, so a set endFlag is noticed soon even at a low refresh
        // rate.
        src.WaitUntil(deadline - t > 5 ? t + 5 : deadline);
    }
}

size_t HeadlessDisplay::FrameCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return frameCount_;
}
size_t HeadlessDisplay::BlackCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return blackCount_;
}
size_t HeadlessDisplay::RefreshCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return refreshCount_;
}
size_t HeadlessDisplay::UnchangedCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return unchangedCount_;
}
ChangedCells HeadlessDisplay::LastChanged() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lastChanged_;
}
bool HeadlessDisplay::LastWasBlack() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lastWasBlack_;
}
size_t HeadlessDisplay::KeptCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return frames_.size();
}
std::vector<uint32_t> HeadlessDisplay::Frame(size_t i) const {
    std::lock_guard<std::mutex> guard(lock_);
    // Returns a copy, which stays valid when the queue later recycles that buffer.
    return i < frames_.size() ? frames_[i] : std::vector<uint32_t>();
}
std::vector<uint32_t> HeadlessDisplay::LastFrame() const {
    std::lock_guard<std::mutex> guard(lock_);
    return frames_.empty() ? std::vector<uint32_t>() : frames_.back();
}
void HeadlessDisplay::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    frames_.clear();
    frameCount_ = blackCount_ = refreshCount_ = unchangedCount_ = 0;
    lastChanged_.Clear();
    lastWasBlack_ = false;
}

bool HeadlessDisplay::WritePng(const std::string& path) const {
    // LastFrame locks and copies, so the slow file write does not hold up the presenting thread.
    std::vector<uint32_t> f = LastFrame();
    return !f.empty() && WritePngFile(path, f.data(), SCREEN_WIDTH, SCREEN_HEIGHT);
}
bool HeadlessDisplay::WritePng(const std::string& path, size_t i) const {
    std::vector<uint32_t> f = Frame(i);
    return !f.empty() && WritePngFile(path, f.data(), SCREEN_WIDTH, SCREEN_HEIGHT);
}
