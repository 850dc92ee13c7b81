// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/color_picker_parts.h"

#include <algorithm>
#include <string>

#include "kba/registry.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/edit.h"
#include "platform/ui/user.h"

namespace {

// The controls here share this one window class through MakeChild; what sets them apart is the
// WindowProc of the C++ object behind each window.
constexpr wchar_t kClassName[] = L"KLU_WND_COLORPICKER";
constexpr wchar_t kUserColoursKey[] = L"Dialogs\\ColorPicker";
// COLORREF keeps blue in its highest byte, so this is pure blue. With the R2_NOTXORPEN mode of
// DrawMarker it shows as blue on white and as its complement, yellow, on black.
constexpr COLORREF kMarkerPen = 0xFF0000;
// Distances in pixels from the marked point to the start and end of each marker line. The gap in
// the middle leaves the chosen colour visible.
constexpr int kMarkerNear = 6, kMarkerFar = 14;
constexpr int kHueMax = 359;

int Round(double x) { return static_cast<int>(x + 0.5); }

// i of n steps scaled to 0..top: the first step gives 0 and the last top.
int Scaled(int i, int n, int top) { return n > 1 ? std::min(Round(static_cast<double>(i) * top / (n - 1)), top) : 0; }

BOOL MakeChild(CWnd& window, CWnd* parent, UINT id, const RECT& rect, DWORD style) {
  return CreateControlWindow(window, kClassName, CS_DBLCLKS, WS_CHILD | WS_VISIBLE | style, rect, parent, id);
}

RECT At(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

// Sent, not posted, so the parent has dealt with the value before this returns. The parent tells
// its children apart by the window handle in wParam, not by control id.
void Notify(CWnd& sender, LPARAM value) {
  ::SendMessageW(::GetParent(sender.m_hWnd), WM_PICKCOLOR_VALUE, reinterpret_cast<WPARAM>(sender.m_hWnd), value);
}

SIZE ClientSize(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  return SIZE{client.right, client.bottom};
}

// The window's client area off screen, filled with the button face, reaching the window in
// one copy when it goes.
class OffScreen {
 public:
  OffScreen(HWND window, HDC target) : buffer_(target, Client(window)) {
    RECT all = Client(window);
    FillSolidRectInclusive(buffer_.dc(), all, ::GetSysColor(COLOR_BTNFACE));
  }
  HDC dc() const { return buffer_.dc(); }

 private:
  static RECT Client(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    return client;
  }
  ScopedMemDCBuffer buffer_;
};

// Row and column are numbered from 0 with two digits each: with a stride of 14, cell 15 is named
// UserColor0101. The names are the keys of the saved colours, so another stride or format would no
// longer find them.
std::wstring UserColourName(int cell) {
  wchar_t name[24];
  swprintf(name, 24, L"UserColor%02d%02d", cell / CDefaultColorBar::kStride, cell % CDefaultColorBar::kStride);
  return name;
}

}  // namespace

// ---- CSimpleSlider ----

BOOL CSimpleSlider::Create(CWnd* owner, UINT id, const RECT& strip, Points points, int minimum, int maximum) {
  points_ = points;
  minimum_ = minimum;
  maximum_ = maximum;
  const int t = kThickness;
  RECT rect = strip;
  if (Vertical()) {
    // The span is the highest position, one less than the strip's length: 100 pixels give
    // positions 0 to 99. It is kept at 1 or more because CPicker divides by it.
    span_ = std::max(1, static_cast<int>(strip.bottom - strip.top) - 1);
    // The window reaches kThickness past the strip at both ends, so that the triangle is not cut
    // off at the first or last position. Paint and Track both allow for this offset.
    rect.top -= t;
    rect.bottom += t;
  } else {
    span_ = std::max(1, static_cast<int>(strip.right - strip.left) - 1);
    rect.left -= t;
    rect.right += t;
  }
  return MakeChild(*this, owner, id, rect, 0);
}

// Returns whether the position really changed, after clamping, which CPicker::OnValue uses to
// ignore pointer moves without effect. Pass notify as false when code places the slider; with true
// the parent receives EN_CHANGE and reads the sliders back.
bool CSimpleSlider::SetPosition(int position, bool notify) {
  position = std::clamp(position, 0, span_);
  if (position == position_) return false;
  position_ = position;
  // Before the window exists the position is just stored, without a repaint or a message.
  if (m_hWnd == nullptr) return true;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
  if (notify) {
    ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), EN_CHANGE),
                   reinterpret_cast<LPARAM>(m_hWnd));
  }
  return true;
}

// A black triangle at the position, its base away from the bar and its tip towards it.
void CSimpleSlider::Paint(HDC target) {
  OffScreen buffer(m_hWnd, target);
  const HDC dc = buffer.dc();
  const int t = kThickness, p = position_;
  const int base = points_ == Points::kRight ? 0 : t - 1;
  const int tip = points_ == Points::kRight ? t - 1 : 0;
  POINT triangle[3];
  if (Vertical()) {
    // The tip lies at p + t in window coordinates, which is p on the strip, because the window
    // starts t pixels before it.
    triangle[0] = POINT{base, p + 1};
    triangle[1] = POINT{tip, p + t};
    triangle[2] = POINT{base, p + 2 * t - 1};
  } else {
    triangle[0] = POINT{p, base};
    triangle[1] = POINT{p + t, tip};
    triangle[2] = POINT{p + 2 * t, base};
  }
  DrawFilledPolygon(dc, triangle, 3, PS_SOLID, 1, RGB(0, 0, 0), RGB(0, 0, 0));
}

// A press captures the mouse, and from then on each move goes to Track until the button is
// released or the capture is lost, even when the pointer has left the window. Painting is offered
// to PaintControlMessage first.
LRESULT CPointerTrackingWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  // The cast to short keeps the sign, as a captured pointer can be left of or above the window: a
  // low word of 0xFFFB means -5, not 65531. The Track code then clamps such values.
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  switch (message) {
    case WM_LBUTTONDOWN:
      ::SetCapture(m_hWnd);
      captured_ = true;
      Track(x, y);
      return 0;
    case WM_MOUSEMOVE:
      if (captured_) Track(x, y);
      return 0;
    case WM_LBUTTONUP:
      if (captured_) ::ReleaseCapture();
      captured_ = false;
      return 0;
    // Another window may take the capture in the middle of a drag; without this reset, later moves
    // with no button held would still be tracked.
    case WM_CAPTURECHANGED: captured_ = false; return 0;
    // Reporting the background as erased avoids flicker, since painting covers the client area
    // anyway.
    case WM_ERASEBKGND: return TRUE;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// Takes off the window's extra kThickness to get a position on the strip; SetPosition clamps the
// rest. It notifies, because this move comes from the user.
void CSimpleSlider::Track(int x, int y) { SetPosition((Vertical() ? y : x) - kThickness, true); }

// ---- CPickColorRect ----

BOOL CPickColorRect::Create(CWnd* picker, UINT id, const RECT& rect, int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  if (!MakeChild(*this, picker, id, rect, WS_BORDER)) return FALSE;
  // The size is read back from the window because the border makes the client area smaller than
  // rect. It has to be stored before RebuildImage, which draws to width_ and height_.
  const SIZE size = ClientSize(m_hWnd);
  width_ = size.cx;
  height_ = size.cy;
  RebuildImage();
  return TRUE;
}

// Rebuilds the image at once but leaves the repaint to the next WM_PAINT. For the field this does
// not move the marker; MoveMarker has to be called as well.
void CPickColorRect::SetHls(const HlsColour& hls) {
  hls_ = hls;
  RebuildImage();
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Sizes the buffer and clears it to black; a negative size counts as 0 and leaves an empty image,
// which Paint skips.
void CPickColorRect::StartImage(int width, int height) {
  imageWidth_ = std::max(0, width);
  imageHeight_ = std::max(0, height);
  // Rows of a DIB are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of
  // 16. SetPixel and PixelAt must compute the same stride.
  const size_t stride = (static_cast<size_t>(imageWidth_) * 3 + 3) & ~size_t{3};
  image_.assign(stride * static_cast<size_t>(imageHeight_), 0);
}

// Rows count from the bottom and bytes run blue, green, red, as a 24-bit DIB stores them. There is
// no range check, so x and the row must lie inside the size given to StartImage.
void CPickColorRect::SetPixel(int x, int rowFromBottom, COLORREF colour) {
  const size_t stride = (static_cast<size_t>(imageWidth_) * 3 + 3) & ~size_t{3};
  BYTE* pixel = image_.data() + static_cast<size_t>(rowFromBottom) * stride + static_cast<size_t>(x) * 3;
  pixel[0] = GetBValue(colour);
  pixel[1] = GetGValue(colour);
  pixel[2] = GetRValue(colour);
}

// Here y counts from the top, as in client coordinates, so it is turned round: in an image 10 rows
// high, y 0 reads stored row 9. A point outside the image gives CLR_INVALID.
COLORREF CPickColorRect::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= imageWidth_ || y >= imageHeight_) return CLR_INVALID;
  const size_t stride = (static_cast<size_t>(imageWidth_) * 3 + 3) & ~size_t{3};
  const BYTE* pixel = image_.data() + static_cast<size_t>(imageHeight_ - 1 - y) * stride + static_cast<size_t>(x) * 3;
  return RGB(pixel[2], pixel[1], pixel[0]);
}

void CPickColorRect::Paint(HDC dc) {
  if (image_.empty()) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = imageWidth_;
  // A positive height declares a bottom-up image, which matches the row order of SetPixel; a
  // negative one would show it upside down.
  info.bmiHeader.biHeight = imageHeight_;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  ::SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(imageWidth_), static_cast<DWORD>(imageHeight_), 0, 0, 0,
                      static_cast<UINT>(imageHeight_), image_.data(), &info, DIB_RGB_COLORS);
}

// A vertical bar sends the value along its height, a horizontal one along its width, and the
// field both: the y value in the high word.
LPARAM CPickColorRect::ValueAt(int x, int y) const {
  const int range = maximum_ - minimum_;
  // Dividing by height_ - 1 lets the last pixel reach the full range: with height 101 and range
  // 255, y 50 gives 128 and y 100 gives 255. The value grows downward although lightness and hue
  // grow upward; slider positions also grow downward, and CPicker::FromSliders does the reversal.
  const int yValue = std::clamp(height_ > 1 ? Round(static_cast<double>(y) * range / (height_ - 1)) : 0, minimum_, maximum_);
  const int xValue = std::clamp(width_ > 1 ? Round(static_cast<double>(x) * range / (width_ - 1)) : 0, minimum_, maximum_);
  // The shape alone decides what is sent: 18 by 200 counts as vertical, since 18 <= 50. The field
  // must therefore stay wider than a quarter of its height and higher than a quarter of its width,
  // or CPicker would unpack two values from a message holding one.
  if (width_ <= height_ / 4) return yValue;
  if (height_ <= width_ / 4) return xValue;
  return static_cast<LPARAM>(yValue) << 16 | xValue;
}

// Nothing changes in the control itself; CPicker::OnValue turns the value into a slider position,
// and the colour follows from there.
void CPickColorRect::Track(int x, int y) { Notify(*this, ValueAt(x, y)); }

// Black at the bottom, white at the top.
void CBrightnessBar::RebuildImage() {
  StartImage(width_, height_);
  for (int i = 0; i < height_; ++i) {
    const int grey = Scaled(i, height_, 255);
    for (int x = 0; x < width_; ++x) SetPixel(x, i, RGB(grey, grey, grey));
  }
}

// Hue 0 at the bottom, 359 at the top, at full saturation and middle lightness.
void CHueBar::RebuildImage() {
  StartImage(width_, height_);
  for (int i = 0; i < height_; ++i) {
    // The image does not depend on hls_, so a new colour leaves this bar looking the same.
    const COLORREF colour = HlsToRgb(Scaled(i, height_, kHueMax), 128, 255);
    for (int x = 0; x < width_; ++x) SetPixel(x, i, colour);
  }
}

// Grey 128 at the left to the pure colour of the picker's hue at the right.
void CSaturationBar::RebuildImage() {
  StartImage(width_, height_);
  const COLORREF pure = HlsToRgb(hls_.hue, 128, 255);
  // At least 2, so that the division by n - 1 in step is defined for a bar one pixel wide.
  const int n = std::max(2, width_);
  // A linear mix in integers, truncated: j 0 gives 128 and j = n - 1 gives c. With n 101, j 50 and
  // c 255 it is (12800 + 6350) / 100 = 191.
  const auto step = [n](int j, int c) { return (128 * (n - 1) + j * (c - 128)) / (n - 1); };
  for (int j = 0; j < width_; ++j) {
    const COLORREF colour = RGB(step(j, GetRValue(pure)), step(j, GetGValue(pure)), step(j, GetBValue(pure)));
    for (int i = 0; i < height_; ++i) SetPixel(j, i, colour);
  }
}

// Saturation grows to the right and lightness upward, at the picker's hue.
void CSVColorFrame::RebuildImage() {
  StartImage(width_, height_);
  for (int i = 0; i < height_; ++i) {
    const int lightness = Scaled(i, height_, 255);
    // Every pixel is converted separately, and of hls_ just the hue matters. That is why
    // CPicker::OnSliderChange rebuilds this image for a hue change alone.
    for (int j = 0; j < width_; ++j) SetPixel(j, i, HlsToRgb(hls_.hue, lightness, Scaled(j, width_, 255)));
  }
}

// Inverse of the field's image in client coordinates, so lightness is reversed: in a field of 256
// by 256, saturation 255 and lightness 255 give the top right corner, (255, 0). The inner max
// keeps the clamp's bounds in order when the field has no size yet.
POINT CSVColorFrame::MarkerFor(const HlsColour& hls) const {
  const int x = Round(static_cast<double>(hls.saturation) * (width_ - 1) / 255);
  const int y = Round(static_cast<double>(255 - hls.lightness) * (height_ - 1) / 255);
  return POINT{std::clamp(x, 0, std::max(0, width_ - 1)), std::clamp(y, 0, std::max(0, height_ - 1))};
}

// Four short lines around the point, drawn so that drawing them again erases them.
void CSVColorFrame::DrawMarker(HDC dc) const {
  const HPEN pen = ::CreatePen(PS_SOLID, 1, kMarkerPen);
  const HGDIOBJ oldPen = ::SelectObject(dc, pen);
  // This mode inverts the result of pen XOR screen, so a second pass with the same marker_
  // restores the pixels exactly. It works just as long as marker_ is unchanged between the two
  // passes.
  const int oldMode = ::SetROP2(dc, R2_NOTXORPEN);
  const int x = marker_.x, y = marker_.y;
  const POINT ends[4][2] = {{{x - kMarkerNear, y}, {x - kMarkerFar, y}},
                            {{x + kMarkerNear, y}, {x + kMarkerFar, y}},
                            {{x, y - kMarkerNear}, {x, y - kMarkerFar}},
                            {{x, y + kMarkerNear}, {x, y + kMarkerFar}}};
  for (const auto& line : ends) {
    ::MoveToEx(dc, line[0].x, line[0].y, nullptr);
    ::LineTo(dc, line[1].x, line[1].y);
  }
  ::SetROP2(dc, oldMode);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
}

// Draws straight on the window instead of waiting for a paint, so the marker follows the pointer
// without the image being copied again. A hidden or uncreated window just stores the point, and
// Paint draws it later.
void CSVColorFrame::MoveMarker(const HlsColour& hls) {
  const POINT next = MarkerFor(hls);
  if (m_hWnd == nullptr || !::IsWindowVisible(m_hWnd)) {
    marker_ = next;
    return;
  }
  const HDC dc = ::GetDC(m_hWnd);
  // Erasing must use the old marker_, so it comes before the assignment. If no marker is on the
  // screen, this pass would leave one behind, hence the test.
  if (markerDrawn_) DrawMarker(dc);
  marker_ = next;
  DrawMarker(dc);
  markerDrawn_ = true;
  ::ReleaseDC(m_hWnd, dc);
}

void CSVColorFrame::Paint(HDC dc) {
  CPickColorRect::Paint(dc);
  // The image has just replaced the pixels, old marker included, so a single pass here draws the
  // marker and does not erase it.
  DrawMarker(dc);
  markerDrawn_ = true;
}

// ---- CPicker ----

BOOL CPicker::Create(CWnd* dialog, UINT id, const RECT& rect) {
  // The style keeps the picker's own painting off its child windows.
  if (!MakeChild(*this, dialog, id, rect, WS_CLIPCHILDREN)) return FALSE;
  const SIZE size = ClientSize(m_hWnd);
  // Leaves 46 pixels on the left and right of the field and 52 in height. A client area of 300 by
  // 252 gives a field of 208 by 200 at (46, 6), the hue bar at x 274 and the saturation bar at y
  // 226.
  const int pw = size.cx, ph = size.cy, length = ph - 52, across = pw - 92;
  using Points = CSimpleSlider::Points;
  // Each slider's strip has the origin and length of its bar, so that positions line up with the
  // colours beside them. The chain stops at the first child that cannot be created, and the result
  // is then FALSE.
  return lightnessSlider_.Create(this, 1, At(0, 6, 6, length), Points::kRight, 0, 255) &&
         lightnessBar_.Create(this, 2, At(6, 6, 20, length), 0, 255) &&
         field_.Create(this, 3, At(46, 6, across, length), 0, 255) &&
         hueBar_.Create(this, 4, At(pw - 26, 6, 20, length), 0, kHueMax) &&
         hueSlider_.Create(this, 5, At(pw - 6, 6, 6, length), Points::kLeft, 0, kHueMax) &&
         saturationBar_.Create(this, 6, At(46, ph - 26, across, 20), 0, 255) &&
         saturationSlider_.Create(this, 7, At(46, ph - 6, across, 6), Points::kUp, 0, 255);
}

// The values pass through the sliders' resolution: top of the lightness and hue sliders is
// the highest value, the saturation slider's left end the lowest.
void CPicker::FromSliders() {
  // Position over span, scaled to top and rounded. With a span of 199, lightness 253 is placed at
  // position 2, which reads back as 255 - 3 = 252, because 200 positions cannot hold 256 values.
  const auto scaled = [](const CSimpleSlider& slider, int top) {
    return Round(static_cast<double>(top) * slider.Position() / slider.Span());
  };
  hls_.hue = kHueMax - scaled(hueSlider_, kHueMax);
  hls_.lightness = 255 - scaled(lightnessSlider_, 255);
  hls_.saturation = scaled(saturationSlider_, 255);
}

// The reverse of FromSliders, including the flipped direction of lightness and hue. It does not
// notify, as each message would make OnSliderChange read all three sliders while some still hold
// old positions.
void CPicker::PlaceSliders() {
  const auto place = [](CSimpleSlider& slider, int value, int top) {
    slider.SetPosition(Round(static_cast<double>(slider.Span()) * value / top), false);
  };
  place(lightnessSlider_, 255 - hls_.lightness, 255);
  place(saturationSlider_, hls_.saturation, 255);
  place(hueSlider_, kHueMax - hls_.hue, kHueMax);
}

// For a colour that comes from outside: hls_ keeps the exact values instead of those read back
// from the sliders, and the dialog gets no message. The marker is moved last, once the field has
// its new image.
void CPicker::SetHls(const HlsColour& hls) {
  hls_ = hls;
  PlaceSliders();
  lightnessBar_.SetHls(hls_);
  hueBar_.SetHls(hls_);
  saturationBar_.SetHls(hls_);
  field_.SetHls(hls_);
  field_.MoveMarker(hls_);
}

// The common end of all user input in the picker. All three values are read back from the sliders,
// so these must be in place before the call.
void CPicker::OnSliderChange(HWND slider) {
  FromSliders();
  // Just the field and the saturation bar are drawn from the hue; lightness and saturation merely
  // move the marker, which spares a rebuild for each pointer move.
  if (slider == hueSlider_.m_hWnd) {
    field_.SetHls(hls_);
    saturationBar_.SetHls(hls_);
  }
  field_.MoveMarker(hls_);
  ::SendMessageW(::GetParent(m_hWnd), WM_PICKCOLOR_VALUE, reinterpret_cast<WPARAM>(m_hWnd),
                 hls_.saturation | hls_.lightness << 8 | hls_.hue << 16);
}

// Values from the bars and the field run downward or rightward like slider positions, so they are
// scaled to the span without reversal. A click on the field's top row sends 0 in the high word,
// puts the lightness slider at 0 and so gives lightness 255.
void CPicker::OnValue(HWND sender, LPARAM value) {
  const auto slide = [&](CSimpleSlider& slider, int v, int top) {
    return slider.SetPosition(Round(static_cast<double>(slider.Span()) * v / top), false);
  };
  const int v = static_cast<int>(value);
  if (sender == field_.m_hWnd) {
    slide(lightnessSlider_, HIWORD(value), 255);
    slide(saturationSlider_, LOWORD(value), 255);
    // Both sliders are set before the one call, so the dialog gets a single message with both new
    // values. Naming the lightness slider tells OnSliderChange that the hue is unchanged.
    OnSliderChange(lightnessSlider_.m_hWnd);
  } else if (sender == lightnessBar_.m_hWnd) {
    if (slide(lightnessSlider_, v, 255)) OnSliderChange(lightnessSlider_.m_hWnd);
  } else if (sender == saturationBar_.m_hWnd) {
    if (slide(saturationSlider_, v, 255)) OnSliderChange(saturationSlider_.m_hWnd);
  } else if (sender == hueBar_.m_hWnd) {
    if (slide(hueSlider_, v, kHueMax)) OnSliderChange(hueSlider_.m_hWnd);
  }
}

// The parent end of both child protocols: bars and field send WM_PICKCOLOR_VALUE with a value,
// sliders send WM_COMMAND with EN_CHANGE and their handle.
LRESULT CPicker::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PICKCOLOR_VALUE: OnValue(reinterpret_cast<HWND>(wParam), lParam); return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == EN_CHANGE) OnSliderChange(reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_ERASEBKGND: return TRUE;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- CPickColorPreview ----

BOOL CPickColorPreview::Create(CWnd* dialog, UINT id, const RECT& rect, COLORREF start) {
  // Both halves look alike until SetCurrent brings another colour; start_ then stays as the
  // reference for comparison.
  start_ = current_ = start;
  return MakeChild(*this, dialog, id, rect, WS_BORDER);
}

void CPickColorPreview::SetCurrent(COLORREF colour) {
  if (colour == current_) return;
  current_ = colour;
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT CPickColorPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool painted = PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) {
    const SIZE size = ClientSize(m_hWnd);
    // The halves meet at cx / 2, so an odd width gives its spare pixel to the right one: 101
    // splits into 50 and 51.
    RECT left{0, 0, size.cx / 2, size.cy}, right{size.cx / 2, 0, size.cx, size.cy};
    FillSolidRectInclusive(dc, left, start_);
    FillSolidRectInclusive(dc, right, current_);
  });
  if (painted) return 0;
  if (message == WM_ERASEBKGND) return TRUE;
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- CDefaultColorBar ----

const std::array<COLORREF, 42> CDefaultColorBar::kDefaultColours = {
    RGB(0x40, 0x00, 0x00), RGB(0x40, 0x20, 0x00), RGB(0x40, 0x30, 0x00), RGB(0x40, 0x40, 0x00), RGB(0x20, 0x40, 0x00),
    RGB(0x00, 0x40, 0x00), RGB(0x00, 0x40, 0x40), RGB(0x00, 0x20, 0x40), RGB(0x00, 0x00, 0x40), RGB(0x20, 0x00, 0x40),
    RGB(0x40, 0x00, 0x40), RGB(0x00, 0x00, 0x00), RGB(0x20, 0x20, 0x20), RGB(0x40, 0x40, 0x40),
    RGB(0x80, 0x00, 0x00), RGB(0x80, 0x40, 0x00), RGB(0x80, 0x60, 0x00), RGB(0x80, 0x80, 0x00), RGB(0x40, 0x80, 0x00),
    RGB(0x00, 0x80, 0x00), RGB(0x00, 0x80, 0x80), RGB(0x00, 0x40, 0x80), RGB(0x00, 0x00, 0x80), RGB(0x40, 0x00, 0x80),
    RGB(0x80, 0x00, 0x80), RGB(0x60, 0x60, 0x60), RGB(0x80, 0x80, 0x80), RGB(0xA0, 0xA0, 0xA0),
    RGB(0xFF, 0x00, 0x00), RGB(0xFF, 0x80, 0x00), RGB(0xFF, 0xC0, 0x00), RGB(0xFF, 0xFF, 0x00), RGB(0x80, 0xFF, 0x00),
    RGB(0x00, 0xFF, 0x00), RGB(0x00, 0xFF, 0xFF), RGB(0x00, 0x80, 0xFF), RGB(0x00, 0x00, 0xFF), RGB(0x80, 0x00, 0xFF),
    RGB(0xFF, 0x00, 0xFF), RGB(0xC0, 0xC0, 0xC0), RGB(0xE0, 0xE0, 0xE0), RGB(0xFF, 0xFF, 0xFF),
};

// Paint asks for a colour at every row and column, so the table has to cover rows_ times columns_
// cells, stored row after row.
CDefaultColorBar::CDefaultColorBar()
    : rows_(3), columns_(kStride), table_(kDefaultColours.begin(), kDefaultColours.end()) {}

BOOL CDefaultColorBar::Create(CWnd* dialog, UINT id, const RECT& rect) { return MakeChild(*this, dialog, id, rect, WS_BORDER); }

// The first column and row start at 1 and the last end at the client's edge.
RECT CDefaultColorBar::CellRect(int row, int column) const {
  const SIZE size = m_hWnd != nullptr ? ClientSize(m_hWnd) : SIZE{0, 0};
  const double w = size.cx, h = size.cy;
  RECT cell{};
  cell.left = column == 0 ? 1 : Round(w * column / columns_);
  // Neighbouring cells round the same product and so share an edge without gap or overlap: a
  // height of 100 in 3 rows gives edges at 1, 33, 67 and 100. Starting at 1 leaves room for the
  // selection's frame on the outer side.
  cell.top = row == 0 ? 1 : Round(h * row / rows_);
  cell.right = column == columns_ - 1 ? size.cx : Round(w * (column + 1) / columns_);
  cell.bottom = row == rows_ - 1 ? size.cy : Round(h * (row + 1) / rows_);
  return cell;
}

// Leaves row and column untouched when no cell is hit. The last pixel column and row of a cell are
// the visible gap and do not count: a cell from 1 to 33 accepts 1 to 31.
bool CDefaultColorBar::HitCell(POINT point, int* row, int* column) const {
  for (int i = 0; i < rows_; ++i) {
    for (int j = 0; j < columns_; ++j) {
      const RECT cell = CellRect(i, j);
      if (cell.left <= point.x && point.x < cell.right - 1 && cell.top <= point.y && point.y < cell.bottom - 1) {
        *row = i;
        *column = j;
        return true;
      }
    }
  }
  return false;
}

// Off screen: the face, each cell without its last column and row, the selection's frame.
void CDefaultColorBar::Paint(HDC target) {
  OffScreen buffer(m_hWnd, target);
  const HDC dc = buffer.dc();
  for (int i = 0; i < rows_; ++i) {
    for (int j = 0; j < columns_; ++j) FillSolidRect(dc, CellRect(i, j), ColourAt(i, j));
  }
  if (selectedRow_ >= 0) {
    const RECT cell = CellRect(selectedRow_, selectedColumn_);
    // One pixel outwards at the top and left, while right and bottom already include the cell's
    // gap, so the frame runs around the colour and not over it. DrawFocusRect works by XOR, which
    // is right here because the buffer is freshly filled on each paint.
    const RECT frame{cell.left - 1, cell.top - 1, cell.right, cell.bottom};
    ::DrawFocusRect(dc, &frame);
  }
}

// Sends the place of the cell, not its colour; the dialog looks the colour up in the grid that
// sent the message.
void CDefaultColorBar::OnCellClicked(int row, int column) { Notify(*this, static_cast<LPARAM>(row) << 16 | column); }

LRESULT CDefaultColorBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  switch (message) {
    case WM_LBUTTONDOWN: {
      int row = 0, column = 0;
      const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (HitCell(point, &row, &column)) OnCellClicked(row, column);
      return 0;
    }
    case WM_ERASEBKGND: return TRUE;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- CUserColorBar ----

CUserColorBar::CUserColorBar() {
  // The base constructor has already set three rows and the default colours; the rows and the
  // table are replaced together so that they agree, while columns_ keeps kStride.
  rows_ = 2;
  table_.assign(kCells, kFree);
}

void CUserColorBar::Load() {
  for (int cell = 0; cell < kCells; ++cell) {
    SetCell(cell, static_cast<COLORREF>(
                      KbaLoadRegIntW(kUserColoursKey, UserColourName(cell).c_str(), static_cast<int>(kFree), 0,
                                     static_cast<int>(kFree), 0)));
  }
}

// Free cells are written as well, with the kFree number, so that Load finds them free again.
void CUserColorBar::Save() const {
  for (int cell = 0; cell < kCells; ++cell) {
    KbaSaveRegIntW(kUserColoursKey, UserColourName(cell).c_str(), static_cast<int>(Cell(cell)), 0);
  }
}

// A negative cell clears the selection by setting both indices to -1; Paint tests just the row.
void CUserColorBar::Select(int cell) {
  selectedRow_ = cell < 0 ? -1 : cell / kStride;
  selectedColumn_ = cell < 0 ? -1 : cell % kStride;
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Searches from the given cell to the end without wrapping round, and returns -1 if no cell there
// is free.
int CUserColorBar::FreeCellFrom(int cell) const {
  for (; cell < kCells; ++cell) {
    if (Cell(cell) == kFree) return cell;
  }
  return -1;
}

// The target is the selected cell, else the first free one, else the last, which is then
// overwritten. Saving happens here and not on OK, so an added colour stays stored even if the
// dialog is cancelled.
void CUserColorBar::Add(COLORREF colour) {
  int cell = Selected();
  if (cell < 0) cell = FreeCellFrom(0);
  if (cell < 0) cell = kCells - 1;
  SetCell(cell, colour);
  // The cell was filled first, so the search moves past it: with cells 0 to 2 in use and nothing
  // selected, the colour goes to 3 and 4 is selected for the next one. With no free cell further
  // on, the selection stays, and the next colour replaces this one.
  const int next = FreeCellFrom(cell);
  Select(next >= 0 ? next : cell);
  Save();
}

// The dialog takes the cell's colour first, and the cell then becomes the target of the next Add,
// even if it already holds a colour.
void CUserColorBar::OnCellClicked(int row, int column) {
  CDefaultColorBar::OnCellClicked(row, column);
  Select(row * kStride + column);
}
