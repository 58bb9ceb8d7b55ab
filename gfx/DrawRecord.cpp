// Recording the drawing into back, doing it when its result is needed, and
// keeping track of where back and front may differ.
#include <algorithm>
#include <cstring>

#include "gfx/Graphics.h"
#include "gfx/Surface.h"

namespace {

// Longer frames are drawn as they go rather than kept.
constexpr size_t MAX_PENDING = 8192;

}  // namespace

void Graphics::OpRect(const DrawOp& op, int& x, int& y, int& w, int& h) {
    switch (op.kind) {
    case DrawOp::CLEAR:
        x = 0, y = 0, w = SCREEN_WIDTH, h = SCREEN_HEIGHT;
        return;
    case DrawOp::FILL:
        // Inclusive corners; 64 bits so extreme values cannot overflow.
        x = op.destX, y = op.destY;
        w = static_cast<int>(std::clamp<int64_t>(int64_t(op.width) - op.destX + 1, 0, 1 << 30));
        h = static_cast<int>(std::clamp<int64_t>(int64_t(op.height) - op.destY + 1, 0, 1 << 30));
        return;
    default:
        x = op.destX, y = op.destY, w = op.width, h = op.height;
        return;
    }
}

void Graphics::Record(DrawOp op) {
    if (op.source >= 0 && op.source < BITMAP_SLOTS) op.generation = slotGeneration_[op.source];
    if (op.kind == DrawOp::DISSOLVE) op.barGeneration = slotGeneration_[op.bar];

    // Where back may now differ from front.
    int x, y, w, h;
    OpRect(op, x, y, w, h);
    bool fromFront = op.kind == DrawOp::COPY && op.source == FROM_FRONT;
    if (op.kind == DrawOp::CLEAR) {
        changed_.SetAll();
        written_.SetAll();
    } else if (fromFront && op.srcX == op.destX && op.srcY == op.destY) {
        // Front copied onto itself: only where back may differ from front
        // does the copy change anything; afterwards back equals front there
        // (the copy is clipped to the screen, as the cells are).
        op.phase = static_cast<int32_t>(selfCopies_.size());
        selfCopies_.push_back(changed_);
        changed_.Remove(x, y, w, h);
    } else {
        changed_.Add(x, y, w, h);
        written_.Add(x, y, w, h);
    }

    // The frame's record for comparing with the frame on the screen: from a
    // clear on, and only while nothing reads front.
    if (op.kind == DrawOp::CLEAR) {
        log_.clear();
        logged_ = !eager_;
    }
    if (fromFront) logged_ = false;
    if (logged_) {
        if (log_.size() < MAX_PENDING) {
            log_.push_back(op);
        } else {
            logged_ = false;
        }
    }

    if (eager_) {
        Execute(op);
        selfCopies_.clear();
        return;
    }
    // A clear makes everything recorded before it moot, except a dissolve,
    // which leaves its mark on the work surface.
    if (op.kind == DrawOp::CLEAR &&
        std::none_of(pending_.begin(), pending_.end(),
                     [](const DrawOp& o) { return o.kind == DrawOp::DISSOLVE; })) {
        pending_.clear();
        selfCopies_.clear();
    }
    pending_.push_back(op);
    if (pending_.size() >= MAX_PENDING) Flush();
}

void Graphics::RealiseBack() {
    if (!stale_.Any()) return;
    if (HasPixels(front_) && HasPixels(back_)) {
        stale_.ForEachRect([this](int x, int y, int w, int h) {
            CopyRect(front_, x, y, w, h, back_, x, y, false, 0);
        });
    }
    stale_.Clear();
}

void Graphics::Flush() {
    if (pending_.empty()) return;
    // A clear overwrites whatever back held; anything else draws on it.
    if (pending_.front().kind == DrawOp::CLEAR) {
        stale_.Clear();
    } else {
        RealiseBack();
    }
    for (const DrawOp& op : pending_) Execute(op);
    pending_.clear();
    selfCopies_.clear();
    doneThisFrame_ = true;
}

void Graphics::Materialise() {
    Flush();
    RealiseBack();
}

Surface& Graphics::Back() {
    Materialise();
    // Whatever is written through the reference is not recorded.
    eager_ = true;
    logged_ = false;
    changed_.SetAll();
    written_.SetAll();
    return back_;
}

Surface& Graphics::Front() {
    Materialise();
    ReleaseDisplayFrame();
    eager_ = true;
    logged_ = false;
    shownValid_ = false;
    changed_.SetAll();
    forceFull_ = true;
    return front_;
}

Surface& Graphics::Work() {
    Materialise();
    eager_ = true;
    return work_;
}

BitmapSlot& Graphics::Slot(int n) {
    Materialise();
    eager_ = true;
    if (n >= 0 && n < BITMAP_SLOTS) ++slotGeneration_[n];
    return slots_[n];
}

void Graphics::CopyToFront(const Surface& src, int srcX, int srcY, int width, int height,
                           int destX, int destY, bool keyed, uint32_t key) {
    Materialise();
    ReleaseDisplayFrame();
    CopyRect(src, srcX, srcY, width, height, front_, destX, destY, keyed, key);
    // Front is no longer the picture its record describes, and the display
    // still shows the one before.
    shownValid_ = false;
    changed_.Add(destX, destY, width, height);
    startChanged_.Add(destX, destY, width, height);
}

void Graphics::DiffCells(const std::vector<DrawOp>& a, const std::vector<DrawOp>& b,
                         ChangedCells& out) {
    out.Clear();
    size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
    size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    // Both frames start from the same clear and do the same operations
    // outside the middle; an operation's result at a pixel depends only on
    // its own arguments and the pixel before it. So the pictures can differ
    // only where the differing operations write.
    for (const std::vector<DrawOp>* ops : {&a, &b}) {
        for (size_t i = prefix; i < ops->size() - suffix; ++i) {
            int x, y, w, h;
            OpRect((*ops)[i], x, y, w, h);
            out.Add(x, y, w, h);
        }
    }
}

void Graphics::DropUnchangedCarriedCells() {
    ChangedCells carried = changed_;
    carried.Subtract(written_);
    if (!carried.Any() || !HasPixels(front_) || !HasPixels(back_)) return;
    const uint32_t* f = front_.pixels.data();
    const uint32_t* b = back_.pixels.data();
    carried.ForEachCell([&](int col, int row) {
        size_t at = static_cast<size_t>(row) * ChangedCells::CELL_H * SCREEN_WIDTH +
                    static_cast<size_t>(col) * ChangedCells::CELL_W;
        for (int y = 0; y < ChangedCells::CELL_H; ++y, at += SCREEN_WIDTH)
            if (std::memcmp(f + at, b + at, ChangedCells::CELL_W * sizeof(uint32_t)) != 0) return;
        changed_.UnmarkCell(col, row);
    });
}

void Graphics::ResetTracking() {
    written_.SetAll();
    pending_.clear();
    selfCopies_.clear();
    log_.clear();
    shownLog_.clear();
    logged_ = shownValid_ = eager_ = doneThisFrame_ = false;
    changed_.SetAll();
    startChanged_.SetAll();
    stale_.Clear();
    forceFull_ = true;
}

void Graphics::ReleaseDisplayFrame() {
    if (display_ && frameHanded_) display_->ReleaseFrame();
    frameHanded_ = false;
}
