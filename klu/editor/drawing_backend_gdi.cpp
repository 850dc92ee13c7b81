// SPDX-License-Identifier: GPL-3.0-or-later
// The GDI surface: a 24-bit back buffer that keeps the frame between paints (only changed
// tiles are drawn again and only the update rectangle is copied to the window), a one-bit
// mask through which batched XOR drawing inverts the window once, and contexts on the window
// itself, on the window with the pen XORed, on the buffer and on the mask.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "kba/compositing.h"
#include "kba/kim_transparency.h"
#include "klu/editor/drawing_backends.h"
#include "klu/editor/tile_pixels.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/user.h"

namespace {

using klu::editor::LockedTile;

// Destination XOR (pattern AND source): inverts where a white source meets a white pattern.
constexpr DWORD kRopInvertThroughMask = 0x006A01E9;
// Pattern where the source is set, destination elsewhere.
constexpr DWORD kRopPatternThroughMask = 0x00E20746;

// One row of the style table. SetStyle turns it into a pen selected in the DC, and keeps the pen
// colour and brush flag aside for DrawHandle.
struct GdiStyle {
  bool pen;        // false: the null pen
  bool dotted;     // a dotted pen over gaps of `gap`
  COLORREF colour;
  COLORREF gap;
  bool brush;      // the white DC brush (used by handles only)
};

// The index is the style number given to SetStyle, which is why that method accepts 0 to 7. Style
// 2, for example, is a dotted blue line over white gaps with handles filled white.
constexpr GdiStyle kGdiStyles[8] = {
    {false, false, 0, 0, false},
    {true, true, RGB(0, 0, 0), RGB(32, 32, 32), false},
    {true, true, RGB(15, 15, 255), RGB(255, 255, 255), true},
    {true, false, RGB(255, 0, 0), 0, true},
    {true, true, RGB(255, 0, 0), RGB(255, 255, 255), true},
    {true, false, RGB(0, 0, 0), 0, false},
    {true, false, RGB(255, 0, 0), 0, false},
    {true, true, RGB(15, 15, 15), RGB(63, 63, 63), false},
};

// Rectangles here include their right and bottom edges: {0, 0, 99, 49} is 100 wide and 50 high.
int Width(const RECT& r) { return r.right - r.left + 1; }
int Height(const RECT& r) { return r.bottom - r.top + 1; }

// Wraps one DC and keeps the pen state of the current style in it. The device creates four of
// these, for the window, the window with XOR, the back buffer and the mask, and hands them out as
// counted references.
class IrDrawContext_GDI final : public IrDrawContextBase {
 public:
  // `window` is the window the DC came from (released with it), null for memory DCs; `image`
  // the back buffer's image for alpha fills, 0 for other contexts.
  IrDrawContext_GDI(HWND window, HDC dc, HIMAGE image, bool xorHatch)
      : window_(window), dc_(dc), image_(image), xor_(xorHatch) {
    // The null pen and null brush match style_ starting at 0, so SetStyle(0) on a new context may
    // return at once.
    original_pen_ = SelectObject(dc_, GetStockObject(NULL_PEN));
    original_brush_ = SelectObject(dc_, GetStockObject(NULL_BRUSH));
  }
  ~IrDrawContext_GDI() override {
    // The DC gets its first pen and brush back before the context's own are deleted, because GDI
    // objects must not be deleted while selected. A memory DC is left to the device, which deletes
    // it later.
    SelectObject(dc_, original_pen_);
    SelectObject(dc_, original_brush_);
    if (dotted_pen_) DeleteObject(dotted_pen_);
    if (hatch_brush_) DeleteObject(hatch_brush_);
    if (window_) ReleaseDC(window_, dc_);
  }

  HDC Dc() const { return dc_; }

  HRESULT SetStyle(int style) override {
    if (style < 0 || style > 7) return E_INVALIDARG;
    // Repeating a style costs nothing, which spares creating the dotted pen again.
    if (style == style_) return S_OK;
    style_ = style;
    const GdiStyle& s = kGdiStyles[style];
    // Selecting a stock pen first takes the old dotted pen out of the DC, so the next line may
    // delete it.
    SelectObject(dc_, GetStockObject(s.pen && !s.dotted ? DC_PEN : NULL_PEN));
    if (dotted_pen_) DeleteObject(std::exchange(dotted_pen_, nullptr));
    // A style without a pen leaves the previous handle colour standing.
    if (s.pen) handle_pen_ = s.colour;
    if (s.pen && s.dotted) {
      dotted_pen_ = CreatePen(PS_DOT, 1, s.colour);
      SelectObject(dc_, dotted_pen_);
      // GDI paints the gaps of a dotted pen in the background colour, and only in opaque mode. The
      // gap colour therefore lives in the DC, and DrawMaskHatch has to put it back after changing
      // it.
      SetBkMode(dc_, OPAQUE);
      SetBkColor(dc_, s.gap);
    } else if (s.pen) {
      SetDCPenColor(dc_, s.colour);
    }
    brush_ = s.brush;
    return S_OK;
  }

  // As usual with LineTo, the end point itself is not drawn.
  HRESULT DrawLine(int x1, int y1, int x2, int y2) override {
    MoveToEx(dc_, x1, y1, nullptr);
    return LineTo(dc_, x2, y2) ? S_OK : E_FAIL;
  }

  HRESULT DrawPolyline(const POINT* points, int count) override {
    if (!points) return E_INVALIDARG;
    // Fewer than two points make no line; that is a success, not an error.
    if (count < 2) return S_OK;
    return Polyline(dc_, points, count) ? S_OK : E_FAIL;
  }

  HRESULT DrawRectangle(int left, int top, int right, int bottom) override {
    const HGDIOBJ previous = SelectObject(dc_, GetStockObject(NULL_BRUSH));
    // GDI leaves out the right and bottom edges, so one is added to make them inclusive: left 10
    // and right 19 cover columns 10 to 19.
    const BOOL drawn = Rectangle(dc_, left, top, right + 1, bottom + 1);
    SelectObject(dc_, previous);
    return drawn ? S_OK : E_FAIL;
  }

  HRESULT DrawEllipse(int left, int top, int right, int bottom) override {
    const HGDIOBJ previous = SelectObject(dc_, GetStockObject(NULL_BRUSH));
    const BOOL drawn = Ellipse(dc_, left, top, right, bottom);
    SelectObject(dc_, previous);
    return drawn ? S_OK : E_FAIL;
  }

  // Draws a square of 9 by 9 pixels centred on the point: x = 100 covers columns 96 to 104. The
  // outline is solid even when the style's lines are dotted.
  HRESULT DrawHandle(int x, int y) override {
    const HGDIOBJ pen = SelectObject(dc_, GetStockObject(DC_PEN));
    const COLORREF pen_colour = SetDCPenColor(dc_, handle_pen_);
    const HGDIOBJ brush = SelectObject(dc_, GetStockObject(brush_ ? DC_BRUSH : NULL_BRUSH));
    const COLORREF brush_colour = SetDCBrushColor(dc_, RGB(255, 255, 255));
    const BOOL drawn = Rectangle(dc_, x - 4, y - 4, x + 5, y + 5);
    SetDCBrushColor(dc_, brush_colour);
    SelectObject(dc_, brush);
    // The DC pen colour also serves the solid line styles, so it must be restored or the next line
    // would come out in the handle's colour.
    SetDCPenColor(dc_, pen_colour);
    SelectObject(dc_, pen);
    return drawn ? S_OK : E_FAIL;
  }

  HRESULT DrawMaskHatch(int x, int y, int width, int height, HDC maskDC, const void*, const void*, int srcX, int srcY,
                        int, int, int, int, int phaseX, int phaseY) override {
    if (!maskDC) return E_INVALIDARG;
    if (!hatch_brush_ && !MakeHatchBrush()) return E_OUTOFMEMORY;
    POINT origin{};
    // The brush origin shifts the 8 by 8 pattern by the phase, so a caller that changes the phase
    // makes the hatch move.
    SetBrushOrgEx(dc_, phaseX, phaseY, &origin);
    // GDI turns set bits of a monochrome source or pattern into the background colour and clear
    // bits into the text colour. White and black are what the raster operations need to act as
    // plain masks.
    const COLORREF background = SetBkColor(dc_, RGB(255, 255, 255));
    const COLORREF text = SetTextColor(dc_, RGB(0, 0, 0));
    const HGDIOBJ brush = SelectObject(dc_, hatch_brush_);
    const BOOL drawn =
        BitBlt(dc_, x, y, width, height, maskDC, srcX, srcY, xor_ ? kRopInvertThroughMask : kRopPatternThroughMask);
    SelectObject(dc_, brush);
    SetTextColor(dc_, text);
    SetBkColor(dc_, background);
    SetBrushOrgEx(dc_, origin.x, origin.y, nullptr);
    return drawn ? S_OK : E_FAIL;
  }

  HRESULT FillRectAlpha(int x, int y, int width, int height, COLORREF colour, float opacity) override {
    // Contexts without a back buffer image accept the call and draw nothing.
    if (!image_) return S_OK;
    Kba::InplaceAlphaCompositeColorC(image_, x, y, width, height, colour, std::clamp(opacity, 0.0f, 1.0f));
    return S_OK;
  }

  HRESULT DrawImageFrame(HIMAGE strip, int frame, int x, int y, int frameWidth, int frameHeight) override;

 private:
  bool MakeHatchBrush() {
    // Rows of a monochrome bitmap are whole 16-bit words.
    uint8_t bits[16] = {};
    // The bits of a row go into the first byte of its word and the second stays zero: row 3 is
    // written to byte 6, and byte 7 is padding.
    for (int row = 0; row < 8; ++row) bits[row * 2] = kIrHatchRows[row];
    const HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
    if (!pattern) return false;
    hatch_brush_ = CreatePatternBrush(pattern);
    // The brush keeps its own copy of the pattern, so the bitmap can go at once.
    DeleteObject(pattern);
    return hatch_brush_ != nullptr;
  }

  HWND window_;
  HDC dc_;
  HIMAGE image_;
  // Only selects the raster operation in DrawMaskHatch. For lines, the XOR effect comes from the
  // drawing mode that Attach sets on the DC.
  bool xor_;
  int style_ = 0;
  // Set by SetStyle and used by DrawHandle, since a dotted style does not keep its colour as the
  // DC pen colour.
  COLORREF handle_pen_ = RGB(0, 0, 0);
  bool brush_ = false;
  HPEN dotted_pen_ = nullptr;
  HBRUSH hatch_brush_ = nullptr;
  HGDIOBJ original_pen_ = nullptr;
  HGDIOBJ original_brush_ = nullptr;
};

// The destination area is read into a 24-bit copy, the frame composited over it through the
// strip's 8-bit transparency (copied where there is none) and the copy drawn back.
HRESULT IrDrawContext_GDI::DrawImageFrame(HIMAGE strip, int frame, int x, int y, int frameWidth, int frameHeight) {
  if (!strip || frameWidth <= 0 || frameHeight <= 0 || frame < 0) return E_INVALIDARG;
  // Frames lie side by side in the strip. With a strip 64 wide and frames of 16, frame 3 ends
  // exactly at 64 and is accepted, while frame 4 would need 80 and is refused.
  if (KIMbpp(strip) != 24 || (frame + 1) * frameWidth > KIMWidth(strip)) return E_INVALIDARG;
  const HIMAGE copy = KIMCreateImage(frameWidth, frameHeight, 24);
  if (!copy) return E_OUTOFMEMORY;
  const kp::gdi::BitmapDC copy_dc(KIMGetBitmap(copy));
  HRESULT result = copy_dc.Get() ? S_OK : E_OUTOFMEMORY;
  if (SUCCEEDED(result)) BitBlt(copy_dc.Get(), 0, 0, frameWidth, frameHeight, dc_, x, y, SRCCOPY);
  const HIMAGE transparency = KIMGetImageTransparentImageEx(strip);
  // Transparency of another depth than 8 bits is ignored and the frame is drawn opaque.
  const bool masked = transparency && KIMbpp(transparency) == 8;
  const int strip_height = KIMHeight(strip);
  // If the strip is lower than the frame, the remaining rows keep the background that was read
  // from the DC.
  for (int row = 0; SUCCEEDED(result) && row < frameHeight && row < strip_height; ++row) {
    // Both images are stored bottom row first; row counts from the top.
    const BYTE* source = KIMGetBits(strip) + static_cast<ptrdiff_t>(strip_height - 1 - row) * KIMGetScanBytes(strip);
    const BYTE* alpha = masked ? KIMGetBits(transparency) +
                                     static_cast<ptrdiff_t>(strip_height - 1 - row) * KIMGetScanBytes(transparency)
                               : nullptr;
    BYTE* target = KIMGetBits(copy) + static_cast<ptrdiff_t>(frameHeight - 1 - row) * KIMGetScanBytes(copy);
    for (int column = 0; column < frameWidth; ++column) {
      const int sx = frame * frameWidth + column;
      const int a = alpha ? alpha[sx] : 255;
      for (int c = 0; c < 3; ++c) {
        // A weighted mean, rounded down: source 200 over target 100 with alpha 128 gives 38300 /
        // 255 = 150. Alpha 255 yields the source exactly and alpha 0 leaves the target.
        target[column * 3 + c] = static_cast<BYTE>((source[sx * 3 + c] * a + target[column * 3 + c] * (255 - a)) / 255);
      }
    }
  }
  if (SUCCEEDED(result)) BitBlt(dc_, x, y, frameWidth, frameHeight, copy_dc.Get(), 0, 0, SRCCOPY);
  KIMDeleteImage(copy);
  return result;
}

// The device is attached to a window, sized with Resize, and then used frame by frame: BeginFrame,
// clearing and tiles, EndFrame. The buffer and the mask come into being only in Resize, so drawing
// before it is answered with E_UNEXPECTED.
class IrSurfaceDevice_GDI final : public IrSurfaceDevice {
 public:
  explicit IrSurfaceDevice_GDI(const SIrSurfaceColours& colours) : colours_(colours) {}
  ~IrSurfaceDevice_GDI() override { Detach(); }

  bool IsAccelerated() override { return false; }
  HRESULT GetDisplayBufferTypes(CTIEImageBufferTypes& types) override {
    types = TIEImageBufferType_BGR8;
    return S_OK;
  }
  bool SupportsXorOverlays() override { return true; }

  HRESULT Attach(HWND hwnd) override {
    // A second window is refused until Detach has been called.
    if (window_) return E_UNEXPECTED;
    if (!hwnd) return E_INVALIDARG;
    window_dc_ = GetDC(hwnd);
    const HDC xor_dc = window_dc_ ? GetDC(hwnd) : nullptr;
    const HDC plain_dc = xor_dc ? GetDC(hwnd) : nullptr;
    if (!plain_dc) {
      if (xor_dc) ReleaseDC(hwnd, xor_dc);
      if (window_dc_) ReleaseDC(hwnd, std::exchange(window_dc_, nullptr));
      return E_OUTOFMEMORY;
    }
    // Set before the contexts are made, because Detach does nothing without a window and is what
    // cleans up if one of them cannot be created.
    window_ = hwnd;
    // The result is NOT (destination XOR pen), so drawing the same line twice restores the window.
    // A black pen inverts, F0 to 0F and back, and a white pen changes nothing.
    SetROP2(xor_dc, R2_NOTXORPEN);
    xor_context_ = Hold(new (std::nothrow) IrDrawContext_GDI(hwnd, xor_dc, 0, true));
    window_context_ = Hold(new (std::nothrow) IrDrawContext_GDI(hwnd, plain_dc, 0, false));
    if (!xor_context_ || !window_context_) {
      Detach();
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT Detach() override {
    if (!window_) return E_UNEXPECTED;
    // The contexts go first: the last release puts the original pen and brush back into the DC,
    // which must still exist then.
    Drop(xor_context_);
    Drop(window_context_);
    Drop(buffer_context_);
    Drop(mask_context_);
    if (buffer_dc_) {
      // The original bitmap is selected again so that the image's bitmap is free of the DC before
      // it is deleted.
      SelectObject(buffer_dc_, buffer_previous_);
      DeleteDC(std::exchange(buffer_dc_, nullptr));
    }
    if (buffer_image_) KIMDeleteImage(std::exchange(buffer_image_, 0));
    buffer_ = BufferPixels{};
    if (mask_dc_) {
      SelectObject(mask_dc_, mask_previous_);
      DeleteDC(std::exchange(mask_dc_, nullptr));
    }
    if (mask_bitmap_) DeleteObject(std::exchange(mask_bitmap_, nullptr));
    mask_width_ = mask_height_ = 0;
    // An unfinished mask batch is forgotten, so the next window starts with none open.
    mask_batch_ = 0;
    if (window_dc_) ReleaseDC(window_, std::exchange(window_dc_, nullptr));
    window_ = nullptr;
    return S_OK;
  }

  int GetWidth() override { return buffer_.width; }
  int GetHeight() override { return buffer_.height; }

  HRESULT Resize(int width, int height, int* redrawAll) override {
    if (redrawAll) *redrawAll = 0;
    // The mask always gets the buffer's size, and it comes first, so a failure here leaves the
    // back buffer as it was.
    if (const HRESULT mask = ResizeMask(width, height); FAILED(mask)) return mask;
    if (!buffer_dc_) {
      buffer_dc_ = CreateCompatibleDC(nullptr);
      if (!buffer_dc_) return E_OUTOFMEMORY;
      // Remembered before any image is selected, since Detach needs the DC's first bitmap to take
      // the last image out.
      buffer_previous_ = GetCurrentObject(buffer_dc_, OBJ_BITMAP);
    }
    if (!buffer_image_ || GetWidth() != width || GetHeight() != height) {
      const HIMAGE image = KIMCreateImage(width, height, 24);
      if (!image) return E_OUTOFMEMORY;
      // The old context carries the handle of the old image for its alpha fills, so it cannot
      // outlast that image.
      Drop(buffer_context_);
      // Selecting the new bitmap releases the old one from the DC; only then may the old image be
      // deleted.
      SelectObject(buffer_dc_, KIMGetBitmap(image));
      if (buffer_image_) KIMDeleteImage(buffer_image_);
      buffer_image_ = image;
      buffer_ = BufferPixels{KIMGetBits(image), KIMGetScanBytes(image), width, height};
      buffer_context_ = Hold(new (std::nothrow) IrDrawContext_GDI(nullptr, buffer_dc_, image, false));
      if (!buffer_context_) return E_OUTOFMEMORY;
    }
    // A full redraw is asked for even when the size has not changed.
    if (redrawAll) *redrawAll = 1;
    return S_OK;
  }

  // The caller receives a counted reference to the buffer's context, which EndFrame gives back.
  HRESULT BeginFrame(IrDrawContext** buffer, int*) override {
    if (!buffer) return E_INVALIDARG;
    *buffer = nullptr;
    return HandOut(buffer_context_, buffer);
  }

  HRESULT ClearBackground() override {
    if (!buffer_image_) return E_UNEXPECTED;
    const COLORREF c = colours_.background;
    // With three equal components each byte of a row is the same, so the whole buffer, row padding
    // included, can be set in one go. Other colours have to be written pixel by pixel.
    if (GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) {
      std::memset(buffer_.bits, GetRValue(c), static_cast<size_t>(buffer_.stride) * buffer_.height);
      return S_OK;
    }
    FillRows(0, GetHeight() - 1, 0, GetWidth() - 1);
    return S_OK;
  }

  // Fills four bands around the image: above, left, right and below. For a buffer of 100 by 80 and
  // an image {20, 10, 69, 59} these are rows 0 to 9, columns 0 to 19 and 70 to 99 of rows 10 to
  // 59, and rows 60 to 79. The clamping lets the image lie partly or wholly outside the buffer.
  HRESULT ClearOutside(const RECT& image) override {
    if (!buffer_image_) return E_UNEXPECTED;
    const int width = GetWidth(), height = GetHeight();
    FillRows(0, std::min(image.top, height) - 1, 0, width - 1);
    const int top = std::max(image.top, 0), bottom = std::min(image.bottom, height - 1);
    FillRows(top, bottom, 0, std::min(image.left, width) - 1);
    FillRows(top, bottom, std::max(image.right + 1, 0), width - 1);
    FillRows(std::max(image.bottom + 1, 0), height - 1, 0, width - 1);
    return S_OK;
  }

  HRESULT DrawImageTile(const RECT& dest, ITIETiled* image, ITIETiled* alpha, int tileX, int tileY, bool,
                        uint64_t*) override;

  HRESULT EndFrame(const RECT& update, IrDrawContext* buffer) override {
    // Released before the checks, so the reference from BeginFrame is returned on the failing
    // paths as well.
    if (buffer) buffer->Release();
    if (!window_dc_ || !buffer_dc_) return E_UNEXPECTED;
    return BitBlt(window_dc_, update.left, update.top, Width(update), Height(update), buffer_dc_, update.left,
                  update.top, SRCCOPY)
               ? S_OK
               : E_FAIL;
  }

  // The surface caches no tiles, so there is nothing to delete.
  HRESULT DeleteTileCache(uint64_t) override { return S_FALSE; }

  HRESULT GetWindowContext(IrDrawContext** context) override {
    if (!context) return E_INVALIDARG;
    *context = nullptr;
    return HandOut(window_context_, context);
  }

  HRESULT GetXorContext(IrDrawContext** context, HRGN clip) override {
    if (!context) return E_INVALIDARG;
    *context = nullptr;
    if (!xor_context_) return E_UNEXPECTED;
    // The clip region stays in force until the next call sets another, and a null region removes
    // it. GDI copies the region, so the caller keeps its own.
    SelectClipRgn(xor_context_->Dc(), clip);
    return HandOut(xor_context_, context);
  }

  HRESULT ClearMask() override {
    if (!mask_dc_) return E_UNEXPECTED;
    // Black pen and brush together clear the border and the inside. In the one-bit mask black is
    // 0, which means that nothing is inverted there.
    const HGDIOBJ brush = SelectObject(mask_dc_, GetStockObject(BLACK_BRUSH));
    const HGDIOBJ pen = SelectObject(mask_dc_, GetStockObject(BLACK_PEN));
    Rectangle(mask_dc_, 0, 0, mask_width_ + 1, mask_height_ + 1);
    SelectObject(mask_dc_, pen);
    SelectObject(mask_dc_, brush);
    return S_OK;
  }

  bool IsMaskActive() override { return mask_batch_ != 0; }
  // Batches nest. After two begins the first EndMask only counts down, and the second inverts the
  // window.
  HRESULT BeginMask() override {
    ++mask_batch_;
    return S_OK;
  }

  // An end without a begin is refused, so the batch never counts below zero.
  HRESULT EndMask() override {
    if (mask_batch_ == 0) return E_UNEXPECTED;
    if (--mask_batch_ != 0) return S_OK;
    if (!mask_dc_ || !window_dc_) return E_UNEXPECTED;
    // With a white pattern the raster operation becomes destination XOR mask, so each set mask bit
    // inverts its pixel once, however many strokes crossed there. Drawing the same batch again
    // restores the window.
    const HGDIOBJ brush = SelectObject(window_dc_, GetStockObject(WHITE_BRUSH));
    BitBlt(window_dc_, 0, 0, mask_width_, mask_height_, mask_dc_, 0, 0, kRopInvertThroughMask);
    SelectObject(window_dc_, brush);
    // The mask is emptied at once, or the next batch would invert these pixels again.
    return ClearMask();
  }

  HRESULT GetMaskContext(IrDrawContext** context) override {
    if (!context) return E_INVALIDARG;
    *context = nullptr;
    return HandOut(mask_context_, context);
  }

 private:
  // Takes the device's own reference, which Drop gives back. A context still held elsewhere
  // survives the Drop.
  static IrDrawContext_GDI* Hold(IrDrawContext_GDI* context) {
    if (context) context->AddRef();
    return context;
  }
  static void Drop(IrDrawContext_GDI*& context) {
    if (context) std::exchange(context, nullptr)->Release();
  }
  // Adds a reference for the receiver, who must release it. A context not yet created gives
  // E_UNEXPECTED.
  static HRESULT HandOut(IrDrawContext_GDI* context, IrDrawContext** out) {
    if (!context) return E_UNEXPECTED;
    context->AddRef();
    *out = context;
    return S_OK;
  }

  HRESULT ResizeMask(int width, int height) {
    if (mask_bitmap_ && width == mask_width_ && height == mask_height_) return S_OK;
    if (!mask_dc_) {
      mask_dc_ = CreateCompatibleDC(nullptr);
      if (!mask_dc_) return E_OUTOFMEMORY;
      mask_previous_ = GetCurrentObject(mask_dc_, OBJ_BITMAP);
    }
    // Without initial data the bits of a new bitmap are undefined, hence the ClearMask below.
    // Strokes of an open batch are lost when the size changes.
    const HBITMAP bitmap = CreateBitmap(width, height, 1, 1, nullptr);
    if (!bitmap) return E_OUTOFMEMORY;
    SelectObject(mask_dc_, bitmap);
    if (mask_bitmap_) DeleteObject(mask_bitmap_);
    mask_bitmap_ = bitmap;
    mask_width_ = width;
    mask_height_ = height;
    ClearMask();
    // Made only once: it draws on mask_dc_, which stays the same when another bitmap is selected
    // into it.
    if (!mask_context_) mask_context_ = Hold(new (std::nothrow) IrDrawContext_GDI(nullptr, mask_dc_, 0, false));
    return mask_context_ ? S_OK : E_OUTOFMEMORY;
  }

  // The top-down row y of the bottom-up back buffer.
  BYTE* BufferRow(int y) const { return buffer_.bits + static_cast<ptrdiff_t>(buffer_.height - 1 - y) * buffer_.stride; }

  // Rows top..bottom, columns left..right (inclusive) in the background colour.
  void FillRows(int top, int bottom, int left, int right) {
    const COLORREF c = colours_.background;
    // The pixels are stored blue, green, red.
    const BYTE pixel[3] = {GetBValue(c), GetGValue(c), GetRValue(c)};
    // Only the top and left are clamped here; callers must keep bottom and right inside the
    // buffer. An empty range, such as a bottom of -1, writes nothing.
    for (int y = std::max(top, 0); y <= bottom; ++y) {
      BYTE* row = BufferRow(y);
      for (int x = std::max(left, 0); x <= right; ++x) std::memcpy(row + x * 3, pixel, 3);
    }
  }

  SIrSurfaceColours colours_;
  HWND window_ = nullptr;
  HDC window_dc_ = nullptr;
  IrDrawContext_GDI* window_context_ = nullptr;
  IrDrawContext_GDI* xor_context_ = nullptr;
  HDC buffer_dc_ = nullptr;
  HGDIOBJ buffer_previous_ = nullptr;
  HIMAGE buffer_image_ = 0;
  // The back buffer's pixels, kept beside the image so that drawing asks the image nothing.
  struct BufferPixels {
    BYTE* bits = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
  } buffer_;
  IrDrawContext_GDI* buffer_context_ = nullptr;
  HBITMAP mask_bitmap_ = nullptr;
  HGDIOBJ mask_previous_ = nullptr;
  int mask_width_ = 0;
  int mask_height_ = 0;
  HDC mask_dc_ = nullptr;
  IrDrawContext_GDI* mask_context_ = nullptr;
  // Counts the open BeginMask calls; the window is inverted when it returns to zero.
  int mask_batch_ = 0;
};

// Pixel replication by the whole magnification, the alpha blended over the checkerboard.
HRESULT IrSurfaceDevice_GDI::DrawImageTile(const RECT& dest, ITIETiled* image, ITIETiled* alpha, int tileX, int tileY,
                                           bool, uint64_t*) {
  if (!image) return E_INVALIDARG;
  if (!buffer_image_) return E_UNEXPECTED;
  STIETiledGeometry geometry;
  TIETiledGetGeometry(image, geometry);
  // A type that cannot be drawn is skipped as a success and leaves the buffer as it was.
  if (!klu::editor::IsDrawableTileType(geometry.eType)) return S_OK;
  const LockedTile tile(image, tileX, tileY);
  if (FAILED(tile.Status())) return tile.Status();
  const LockedTile alpha_tile(alpha, tileX, tileY);
  if (FAILED(alpha_tile.Status())) return alpha_tile.Status();
  const STIETilePixels& pixels = tile.Pixels();
  if (pixels.nWidth <= 0 || pixels.nHeight <= 0) return S_OK;
  const bool blended = alpha_tile.Locked();
  const TIEImageBufferType alpha_type = blended ? alpha_tile.Pixels().eType : TIEImageBufferType_None;
  // A tile 128 pixels wide shown over 512 gives 4, so each pixel becomes a 4 by 4 block. Division
  // drops any remainder, and the factor is at least 1.
  const int m = std::max(1, Width(dest) / pixels.nWidth);
  const int x0 = std::max(dest.left, 0), y0 = std::max(dest.top, 0);
  // The drawn area ends at the first of three limits: the destination, the last whole source pixel
  // and the buffer's edge. The start was clamped too, so dest may begin at negative coordinates.
  const int x1 = std::min({dest.right, dest.left + m * pixels.nWidth - 1, GetWidth() - 1});
  const int y1 = std::min({dest.bottom, dest.top + m * pixels.nHeight - 1, GetHeight() - 1});
  if (x1 < x0 || y1 < y0) return S_OK;
  const size_t span = static_cast<size_t>(x1 - x0 + 1) * 3;
  const COLORREF c1 = colours_.checker1, c2 = colours_.checker2;
  const int cell = colours_.checkerCell;
  int previous_source_row = -1;
  for (int y = y0; y <= y1; ++y) {
    // Counted from the unclamped top, so a tile cut off above keeps its phase: with a top of -3
    // and magnification 4, row 0 shows source row 0 and row 1 already source row 1.
    const int sy = (y - dest.top) / m;
    BYTE* out = BufferRow(y) + x0 * 3;
    // A repeated source row is copied from the buffer row just drawn above it. Blended tiles
    // cannot do this, because the checkerboard behind them also depends on the row.
    if (!blended && sy == previous_source_row) {
      std::memcpy(out, BufferRow(y - 1) + x0 * 3, span);
      continue;
    }
    previous_source_row = sy;
    const uint8_t* row = tile.Row(sy);
    // At magnification 1 a BGR8 row already has the buffer's layout and is copied whole.
    if (!blended && m == 1 && geometry.eType == TIEImageBufferType_BGR8) {
      std::memcpy(out, row + (x0 - dest.left) * 3, span);
      continue;
    }
    const uint8_t* alpha_row = blended ? alpha_tile.Row(sy) : nullptr;
    for (int x = x0; x <= x1; ++x, out += 3) {
      const int sx = (x - dest.left) / m;
      if (!blended) {
        for (int ch = 0; ch < 3; ++ch) out[ch] = klu::editor::Sample8(row, sx, ch, geometry.eType);
        continue;
      }
      const int a = klu::editor::Sample8(alpha_row, sx, 0, alpha_type);
      const int u = x - dest.left, v = y - dest.top;
      // The bit test yields squares when the cell size is a power of two. With 8, the pixel (3, 0)
      // takes the second colour, (8, 0) the first and (8, 8) the second again. The position counts
      // from the tile's corner, so the pattern travels with the image.
      const COLORREF checker = ((u ^ v) & cell) ? c1 : c2;
      const int back[3] = {GetBValue(checker), GetGValue(checker), GetRValue(checker)};
      for (int ch = 0; ch < 3; ++ch) {
        // Both parts weigh 255 together, so a fully opaque pixel shows the image unchanged and a
        // fully transparent one only the checkerboard.
        out[ch] = static_cast<BYTE>((klu::editor::Sample8(row, sx, ch, geometry.eType) * a + back[ch] * (255 - a)) / 255);
      }
    }
  }
  return S_OK;
}

}  // namespace

// Null when memory runs out. The new surface has no window and no buffer until Attach and Resize
// have succeeded.
IrSurfaceDevice* CreateGdiSurface(const SIrSurfaceColours& colours) {
  return new (std::nothrow) IrSurfaceDevice_GDI(colours);
}
