// Placeholder bodies until the graphics layer is written.
#include "gfx/Graphics.h"

#include "app/WindowFlags.h"

int ScreenOffsetX = 32;

Graphics::Graphics(WindowFlags& flags, DisplayBackend* display) : flags_(flags), display_(display) {}
int Graphics::CreateSurfaces() { return 1; }
void Graphics::ReleaseSurfaces() {}
int Graphics::LoadBitmapSet(const BitmapSet*) { return 1; }
bool Graphics::SelectBitmap(int) { return false; }
int Graphics::BlitRect(int, int, int, int, int, int, int) { return 1; }
int Graphics::BlitDissolve(int, int, int, int, int, int, int) { return 1; }
int Graphics::DrawTile16(int, int, int, int) { return 1; }
int Graphics::DrawTilePart(int, int, int, int, int, int, int) { return 1; }
int Graphics::DrawTile32Keyed(int, int, int, int, int) { return 1; }
int Graphics::DrawGlyph(int, int, int, int, int) { return 1; }
int Graphics::DrawGlyphKeyed(int, int, int, int, int, int) { return 1; }
int Graphics::ScrollFromFront(const Rect&, int, int) { return 1; }
void Graphics::FillRect(const Rect&, int) {}
void Graphics::ClearBackBuffer() {}
void Graphics::ClearScreen(int) {}
int Graphics::Present() { flags_.CheckEnd(); return 1; }
int Graphics::RestoreSurfaces() { return 1; }
void Graphics::SetWorkSurfaceKey(int) {}
void Graphics::DrawText(int, int, const char*, int, int, int) {}
void Graphics::InitMenuList(MenuList&) {}
void Graphics::DrawMenuList(MenuList&) {}
void Graphics::ReleaseMenuList(MenuList&) {}
void Graphics::DestroyMenuList(MenuList&) {}
uint32_t Graphics::PixelValue(int) const { return 0; }
