// Surfaces, slots, bitmap loading and the pixel values of colours.
#include "gfx/Graphics.h"

#include <new>
#include <unordered_map>

#include "base/Messages.h"
#include "base/WindowFlags.h"
#include "gfx/BmpFile.h"
#include "gfx/ColorBar.h"
#include "gfx/Palette.h"
#include "gfx/Surface.h"

int ScreenOffsetX = 32;

namespace {

// Bounds a slot's sides before memory is asked for: 8192 x 8192 pixels of 4 bytes already take 256
// MB.
constexpr int MAX_SLOT_SIDE = 8192;

// Clearing the name is what marks the slot free: SelectBitmap refuses a nameless slot, and a load
// without a set stops counting at the first one.
void FreeSlot(BitmapSlot& slot) {
    slot.name.clear();
    slot.width = slot.height = 0;
    ReleaseSurface(slot.surface);
    slot.surface.colourKey = 0;
    slot.cells16Across = slot.cells16Down = slot.cells32Across = slot.cells32Down = 0;
}

}  // namespace

namespace {

// Until the first load the palette holds only the fixed colours.
void FixedOnlyPalette(RGB palette[256]) {
    for (int i = 0; i < 256; ++i) palette[i] = FixedColour(i);
}

}  // namespace

Graphics::Graphics(WindowFlags& flags, DisplayBackend* display) : flags_(flags), display_(display) {
    FixedOnlyPalette(palette_);
}

bool Graphics::FullScreen() const { return !flags_.Windowed; }

int Graphics::CreateSurfaces() {
    // The display may still be reading front's pixels, so it lets go of them before the surfaces
    // are resized.
    ReleaseDisplayFrame();
    ResetTracking();
    try {
        ResizeSurface(front_, SCREEN_WIDTH, SCREEN_HEIGHT);
        ResizeSurface(back_, SCREEN_WIDTH, SCREEN_HEIGHT);
        ResizeSurface(work_, WORK_SURFACE_SIZE, WORK_SURFACE_SIZE);
    } catch (const std::bad_alloc&) {
        // A failure part-way drops the surfaces already made, so no half-built set remains.
        ReleaseSurfaces();
        ShowMessage(KAVRO_TEXT("Messages", "ビデオメモリが足りません。"));
        return 0;
    }
    ComputeKeyValues();
    workKeyMagenta_ = false;
    work_.colourKey = blackValue_;
    return 1;
}

void Graphics::ReleaseSurfaces() {
    ReleaseDisplayFrame();
    ResetTracking();
    for (BitmapSlot& slot : slots_) FreeSlot(slot);
    ReleaseSurface(front_);
    ReleaseSurface(back_);
    ReleaseSurface(work_);
    FixedOnlyPalette(palette_);
    colorBarSlot_ = -1;
    SourceSlot = 0;
    workKeyMagenta_ = false;
}

// In full screen both values are palette indices, so this must run again after the palette is
// rebuilt and before a colour key is set from them.
void Graphics::ComputeKeyValues() {
    blackValue_ = PixelValueOf(RGB{0, 0, 0});
    magentaValue_ = PixelValueOf(RGB{255, 0, 255});
}

uint32_t Graphics::PixelValue(int paletteEntry) const {
    // Wraps out-of-range entries: 256 becomes 0 and -1 becomes 255.
    int entry = paletteEntry & 0xFF;
    if (FullScreen()) return static_cast<uint32_t>(entry);
    // In window mode the fixed colours bypass palette_, so changes written there do not alter
    // them.
    if (entry >= FIXED_COLOUR_FIRST && entry < FIXED_COLOUR_FIRST + FIXED_COLOUR_COUNT)
        return PackRGB(FixedColour(entry));
    return PackRGB(palette_[entry]);
}

uint32_t Graphics::PixelValueOf(RGB colour) const {
    if (FullScreen()) return static_cast<uint32_t>(NearestPaletteEntry(palette_, colour));
    return PackRGB(colour);
}

bool Graphics::SelectBitmap(int slot) {
    // A refused slot leaves the earlier selection in force.
    if (slot < 0 || slot >= BITMAP_SLOTS || slots_[slot].name.empty()) return false;
    SourceSlot = slot;
    return true;
}

const Surface* Graphics::SourceSurface() const {
    // SourceSlot is a public member and can be set without SelectBitmap, so its range is checked
    // again here.
    if (SourceSlot < 0 || SourceSlot >= BITMAP_SLOTS) return nullptr;
    const Surface& s = slots_[SourceSlot].surface;
    return HasPixels(s) ? &s : nullptr;
}

// Needs the slot's surface already sized to width x height, the palette built and blackValue_
// computed from it; LoadBitmapSet does these in that order. The full-screen branch writes into the
// sized pixels, while window mode takes over the decoded buffer.
int Graphics::LoadSlotPicture(int n, const std::vector<uint8_t>& file) {
    BitmapSlot& slot = slots_[n];
    std::vector<uint32_t> rgb;
    if (!DecodeBmpStretched(file.data(), file.size(), slot.width, slot.height, rgb)) {
        ShowMessage(KAVRO_TEXT("Messages", "LoadImage Failed"), slot.name);  // names the picture that failed
        return 0;
    }
    std::vector<uint32_t>& px = slot.surface.pixels;
    if (FullScreen()) {
        // Each colour becomes the nearest palette entry, as copying into an
        // 8-bit surface does.
        std::unordered_map<uint32_t, uint32_t> nearest;
        // The map remembers each distinct colour, so the palette search runs once per colour and
        // not once per pixel.
        for (size_t i = 0; i < rgb.size(); ++i) {
            auto it = nearest.find(rgb[i]);
            if (it == nearest.end())
                it = nearest.emplace(rgb[i], NearestPaletteEntry(palette_, UnpackRGB(rgb[i]))).first;
            px[i] = it->second;
        }
    } else {
        px.swap(rgb);
    }
    slot.surface.colourKey = blackValue_;
    // Whole cells only: a 156 x 36 sheet gives 9 x 2 cells of 16 and 4 x 1 cells of 32, and the
    // remainder at the right and bottom belongs to no cell.
    slot.cells16Across = slot.width / 16;
    slot.cells16Down = slot.height / 16;
    slot.cells32Across = slot.width / 32;
    slot.cells32Down = slot.height / 32;
    return 1;
}

// Loads a new set, or with nullptr reloads the names and sizes the slots already hold. Names come
// first, then surfaces, files, the shared palette and last the pixels. A failure returns 0 at that
// step and does not bring back the earlier slots or palette.
int Graphics::LoadBitmapSet(const BitmapSet* set) {
    // What was drawn before the load used the pictures as they were.
    Flush();
    // Recorded operations carry their slot's generation, so one from before the load does not
    // compare equal to the same blit of the new picture.
    for (uint32_t& g : slotGeneration_) ++g;
    SourceSlot = 0;
    int used = 0;
    if (set) {
        workKeyMagenta_ = false;  // a new set starts with the black key
        int count = set->count < 0 ? 0 : (set->count > BITMAP_SLOTS ? BITMAP_SLOTS : set->count);
        for (int i = 0; i < count && used < BITMAP_SLOTS; ++i) {
            const BitmapSetEntry& e = set->entries[i];
            // Entries without a path take no slot, so later ones move up: entries 0 and 2 land in
            // slots 0 and 1.
            if (e.path.empty()) continue;
            BitmapSlot& slot = slots_[used++];
            FreeSlot(slot);
            slot.name = e.path;
            slot.width = e.width;
            slot.height = e.height;
        }
        // A full set leaves no slot for the colour bar.
        if (used < BITMAP_SLOTS) {
            BitmapSlot& slot = slots_[used++];
            FreeSlot(slot);
            slot.name = COLORBAR_NAME;
            slot.width = COLORBAR_WIDTH;
            slot.height = COLORBAR_HEIGHT;
        }
        // Slots of an earlier, longer set would keep pictures the new palette
        // knows nothing of.
        for (int i = used; i < BITMAP_SLOTS; ++i) FreeSlot(slots_[i]);
    } else {
        while (used < BITMAP_SLOTS && !slots_[used].name.empty()) ++used;
    }

    for (RGB& c : palette_) c = RGB{};
    colorBarSlot_ = -1;

    // All surfaces are sized before any file is read, so a bad size or lack of memory ends the
    // load early.
    for (int i = 0; i < used; ++i) {
        BitmapSlot& slot = slots_[i];
        bool ok = slot.width > 0 && slot.height > 0 && slot.width <= MAX_SLOT_SIDE &&
                  slot.height <= MAX_SLOT_SIDE;
        if (ok) {
            try {
                ResizeSurface(slot.surface, slot.width, slot.height);
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        }
        if (!ok) {
            ReleaseSurface(slot.surface);
            ShowMessage(KAVRO_TEXT("Messages", "CreateSurface Failed!"));
            return 0;
        }
    }

    // The built-in bitmap is found by its name first, as a resource; any
    // other name is a file.
    std::vector<std::vector<uint8_t>> files(used);
    // These point into files, which has its full length from the start; growing it later would
    // leave them dangling.
    std::vector<const std::vector<uint8_t>*> pictures(used, nullptr);
    for (int i = 0; i < used; ++i) {
        if (slots_[i].name == COLORBAR_NAME)
            pictures[i] = &ColorBarBitmapFile();
        else if (ReadWholeFile(slots_[i].name, files[i]))
            pictures[i] = &files[i];
    }
    // One palette serves all the pictures, so it is built from the whole list before any picture
    // is turned into indices.
    if (!BuildPalette(pictures, palette_)) {
        ShowMessage(KAVRO_TEXT("Messages", "DDLoadPalette Failed"));
        return 0;
    }
    ComputeKeyValues();

    for (int i = 0; i < used; ++i) {
        static const std::vector<uint8_t> none;
        // A picture that was not read goes in as empty data, so a failed decode is reported under
        // the slot's name.
        if (!LoadSlotPicture(i, pictures[i] ? *pictures[i] : none)) return 0;
        if (slots_[i].name == COLORBAR_NAME) {
            // Replaces the black key LoadSlotPicture has just set, so it has to come after that
            // call.
            slots_[i].surface.colourKey = magentaValue_;
            colorBarSlot_ = i;
        }
    }
    // The slots' keys follow from the load itself; the work surface keeps the
    // key it was given, since a reload without a set restores what was there.
    work_.colourKey = workKeyMagenta_ ? magentaValue_ : blackValue_;
    return 1;
}

int Graphics::RestoreSurfaces() {
    // Without front and back, as before CreateSurfaces or after ReleaseSurfaces, there is nothing
    // to restore.
    if (!HasPixels(front_) || !HasPixels(back_)) return 0;
    if (!LoadBitmapSet(nullptr)) return 0;
    Present();
    return 1;
}

void Graphics::SetWorkSurfaceKey(int magenta) {
    // Only the value 1 selects magenta; any other number means black. The flag is kept beside the
    // key because a reload may give magenta a new pixel value.
    workKeyMagenta_ = magenta == 1;
    work_.colourKey = workKeyMagenta_ ? magentaValue_ : blackValue_;
}
