// SPDX-License-Identifier: GPL-3.0-or-later
// The preview windows of the effect dialogs: the views of the preview source and result, the
// colour swatches, and the preview source built at a view's size.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "kba/kim/bitmap_effects.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_object.h"
#include "kba/kim_drawing.h"
#include "kba/metadata/dib_layout.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/ui/messages.h"
#include "platform/ui/queue.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr WPARAM kNewPreviewCommand = 1002;
constexpr int kRampStrips = 128;

void DeleteImage(HIMAGE& image) {
  KIMDeleteImage(image);
  image = 0;
}

std::wstring WindowText(HWND window) {
  wchar_t text[19] = {};
  GetWindowTextW(window, text, 19);
  return text;
}

void RegisterPreviewClass(const wchar_t* name, LPCWSTR cursor, WNDPROC procedure) {
  WNDCLASSW window_class{};
  window_class.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = procedure;
  window_class.hCursor = LoadCursorW(nullptr, cursor);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
  window_class.lpszClassName = name;
  RegisterClassW(&window_class);
}

// The paint of a preview window: BeginPaint with the sunken one-pixel frame drawn, and at the
// end the stock objects selected back, the pens deleted and EndPaint.
class FramedPaint {
 public:
  explicit FramedPaint(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {
    GetClientRect(window, &client_);
    const RECT& c = client_;
    SelectObject(dc_, shadow_);
    MoveToEx(dc_, c.left, c.bottom - 1, nullptr);
    LineTo(dc_, c.left, c.top);
    LineTo(dc_, c.right, c.top);
    SelectObject(dc_, highlight_);
    MoveToEx(dc_, c.left + 1, c.bottom - 1, nullptr);
    LineTo(dc_, c.right - 1, c.bottom - 1);
    LineTo(dc_, c.right - 1, c.top);
  }
  ~FramedPaint() {
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    DeleteObject(shadow_);
    DeleteObject(highlight_);
    EndPaint(window_, &paint_);
  }
  FramedPaint(const FramedPaint&) = delete;
  FramedPaint& operator=(const FramedPaint&) = delete;

  HDC dc() const { return dc_; }
  const RECT& client() const { return client_; }
  RECT Inner() const { return RECT{client_.left + 1, client_.top + 1, client_.right - 1, client_.bottom - 1}; }

  // Rectangle(left, top, right, bottom) in a solid colour without outline.
  void Fill(int left, int top, int right, int bottom, COLORREF color) const {
    const HBRUSH brush = CreateSolidBrush(color);
    SelectObject(dc_, GetStockObject(NULL_PEN));
    const HGDIOBJ previous = SelectObject(dc_, brush);
    Rectangle(dc_, left, top, right, bottom);
    SelectObject(dc_, previous);
    DeleteObject(brush);
  }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
  RECT client_{};
  HPEN shadow_ = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN highlight_ = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
};

void PaintPreview(HWND window) {
  const KimEffectDialogState& state = KimEffectState();
  const HIMAGE image = WindowText(window) == L"Orig" ? state.preview_source : state.preview_result;
  FramedPaint paint(window);
  RECT inner = paint.Inner();
  if (KIMStretchBlt(paint.dc(), &inner, image, &inner, 1, SRCCOPY, 1) != 0) return;
  const RECT& c = paint.client();
  paint.Fill(c.left + 1, c.top + 1, c.right, c.bottom, GetSysColor(COLOR_BTNFACE));
}

// Strips from the colour minus its smallest channel, each 2 lighter per channel.
void PaintRamp(const FramedPaint& paint, COLORREF color) {
  const RECT& c = paint.client();
  const int d = std::min({GetRValue(color), GetGValue(color), GetBValue(color)});
  int channels[3] = {GetRValue(color) - d, GetGValue(color) - d, GetBValue(color) - d};
  const int left = c.left + 1;
  const int width = (c.right - 1) - left;
  float position = static_cast<float>(left);
  int x = left;
  for (int i = 0; i < kRampStrips; ++i) {
    const COLORREF strip = RGB(static_cast<BYTE>(channels[0]), static_cast<BYTE>(channels[1]), static_cast<BYTE>(channels[2]));
    paint.Fill(x, c.top + 1, std::min(x + 4, c.right - 1) + 1, c.bottom, strip);
    position += static_cast<float>(width) * 0.0078125f;
    x = static_cast<int>(static_cast<double>(position) + 0.5);
    for (int& channel : channels) channel = std::min(255, channel + 2);
  }
}

void PaintSwatch(HWND window) {
  const KimEffectDialogState& state = KimEffectState();
  const std::wstring text = WindowText(window);
  FramedPaint paint(window);
  if (text == L"Fill") {
    PaintRamp(paint, state.first_color);
    return;
  }
  const RECT& c = paint.client();
  paint.Fill(c.left + 1, c.top + 1, c.right, c.bottom, text == L"2" ? state.second_color : state.first_color);
}

// Draws the source into the memory DC of the preview: the whole picture fitted and centred.
void DrawFitted(HDC dc, HIMAGE source, int preview_width, int preview_height) {
  const int width = KIMWidth(source);
  const int height = KIMHeight(source);
  const float scale = std::max(static_cast<float>(width) / static_cast<float>(preview_width),
                               static_cast<float>(height) / static_cast<float>(preview_height));
  const int fitted_width = static_cast<int>(static_cast<double>(static_cast<float>(width) / scale) + 0.5);
  const int fitted_height = static_cast<int>(static_cast<double>(static_cast<float>(height) / scale) + 0.5);
  const int m = std::abs(fitted_width - 1);
  const int t = std::abs(fitted_height - 1);
  RECT rect;
  if (preview_height - t < preview_width - m) {
    const int o = (preview_width - m) / 2;
    rect = RECT{o + 1, 1, fitted_width + o, fitted_height};
  } else {
    const int o = (preview_height - t) / 2;
    rect = RECT{1, o + 1, fitted_width, fitted_height + o};
  }
  const KimImageRef reduced(KbaNormalizePreviewSize(source, m, t, 0));
  KIMStretchBlt(dc, &rect, reduced ? reduced.Get() : source, &rect, 1, SRCCOPY, 1);
}

// Draws the source at full size with the clicked point at the centre of the preview.
void DrawAtFullSize(HDC dc, HIMAGE source, int preview_width, int preview_height, int x, int y) {
  const int width = KIMWidth(source);
  const int height = KIMHeight(source);
  const float fx = static_cast<float>(width) / static_cast<float>(preview_width);
  const float fy = static_cast<float>(height) / static_cast<float>(preview_height);
  const int column = static_cast<int>(static_cast<double>(fx * static_cast<float>(std::min(x - 1, preview_width))) + 0.5);
  const int row = static_cast<int>(static_cast<double>(fy * static_cast<float>(std::min(y - 1, preview_height))) + 0.5);
  const int a = column - preview_width / 2;
  const int b = row - preview_height / 2;
  RECT destination{-a, -b, width - a, height - b};
  RECT visible{0, 0, preview_width, preview_height};
  KIMStretchBlt(dc, &destination, source, &visible, 1, SRCCOPY, 1);
}

// Depths kept in plain memory (16 and 48 bits) have no bitmap to draw into and are not drawn
// by the device; the preview shows their 24-bit copy.
bool IsPlainMemoryDepth(int bits) { return bits == 16 || bits == 48; }

// A blank preview of the source's kind: its depth and palette.
HIMAGE BlankPreview(HIMAGE source, int width, int height) {
  const int bits = KIMbpp(source);
  const HIMAGE preview = KIMCreateImage(width, height, bits);
  const int entries = DibPaletteSize(static_cast<WORD>(bits));
  if (!preview || entries == 0) return preview;
  for (int i = 0; i < entries; ++i) {
    KIMSetColorToPalette(preview, static_cast<WORD>(i), KIMGetColorFromPalette(source, static_cast<WORD>(i)));
  }
  KIMFillDIBColorTable(preview);
  return preview;
}

}  // namespace

void KimRegisterPreviewClasses() {
  RegisterPreviewClass(L"KIMPREVIEW", IDC_CROSS, KimPreviewWndProc);
  RegisterPreviewClass(L"KIMCOLORPREVIEW", IDC_ARROW, KimColorPreviewWndProc);
}

LRESULT KimPreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN: {
      KimEffectDialogState& state = KimEffectState();
      state.zoom = static_cast<int16_t>(state.zoom == 0 ? 1 : 0);
      const HWND dialog = GetParent(window);
      KimBuildEffectPreview(dialog, GetDlgCtrlID(window), LOWORD(lParam), HIWORD(lParam));
      PostMessageW(dialog, WM_COMMAND, kNewPreviewCommand, 0);
      return 1;
    }
    case WM_PAINT:
      PaintPreview(window);
      return 1;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT KimColorPreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PaintSwatch(window);
  return 1;
}

void KimBuildEffectPreview(HWND dialog, int view_id, int x, int y) {
  KimEffectDialogState& state = KimEffectState();
  if (!state.source_image) return;
  DeleteImage(state.preview_result);
  DeleteImage(state.preview_source);
  RECT client{};
  GetClientRect(GetDlgItem(dialog, view_id), &client);
  const int width = client.right - client.left - 2;
  const int height = client.bottom - client.top - 2;
  const KimImageRef true_color_source(IsPlainMemoryDepth(KIMbpp(state.source_image)) ? KimTrueColorCopy(state.source_image)
                                                                                       : 0);
  const HIMAGE source = true_color_source ? true_color_source.Get() : state.source_image;
  state.preview_source = BlankPreview(source, width, height);
  if (!state.preview_source) return;
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  const HGDIOBJ previous = SelectObject(dc, KIMGetBitmap(state.preview_source));
  SelectObject(dc, GetStockObject(WHITE_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  Rectangle(dc, 0, 0, width, height);
  if (state.zoom == 0) {
    DrawFitted(dc, source, width, height);
  } else {
    DrawAtFullSize(dc, source, width, height, x, y);
  }
  SelectObject(dc, previous);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  if (KIMbpp(state.preview_source) == 24) return;
  const HIMAGE true_color = KimTrueColorCopy(state.preview_source);
  DeleteImage(state.preview_source);
  state.preview_source = true_color;
}
