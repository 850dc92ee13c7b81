// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama_wizard/crop_view.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "kba/compositing.h"
#include "kba/kim.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/language_cursor.h"
#include "klu/wizards/panorama/rounding.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

using panorama_rounding::RoundHalfAway;

// Finds a fully covered rectangle in a stitched panorama and lets the user draw, move and resize a
// crop rectangle over the picture. cropRect is kept in image pixels; ImageToClient and
// ClientToImage convert with the project's view scale, centring, margin and scrolling.
// OnButtonDown fixes dragMode through HitTest, OnMouseMove changes cropRect, and OnButtonUp ends
// the drag and tells the parent. The drag frame is drawn by inversion, so a DrawFocus must be
// undone by a second one before cropRect changes.
constexpr int kNear = 3;
constexpr UINT kNewRectCursor = 21566;
constexpr COLORREF kOutlineColour = RGB(0, 0, 255);
constexpr BYTE kMarker = 254;
constexpr int kCoarseStep = 10;
constexpr int kFineReach = 5;

// The longest run of covered positions of each line: its first position and the one after its
// last, -1 for none.
struct Run {
  int start = -1, end = -1;
};

// The best window of consecutive lines found so far.
struct Window {
  // Starts below any real score, so a small window that scores 0 is still taken and a negative
  // score means none was found.
  int score = -1, width = 0, start = 0, end = 0, first = 0, lines = 0;
};

// The loop runs one position past the end, where nothing is covered, so a run touching the border
// is closed too. With length 10 and positions 2 to 4 and 7 to 9 covered, {2, 5} is kept: {7, 10}
// is equally long, and a tie keeps the first.
template <typename Covered>
std::vector<Run> LongestRuns(int lines, int length, Covered covered) {
  std::vector<Run> runs(lines);
  for (int line = 0; line < lines; ++line) {
    int begin = -1;
    for (int pos = 0; pos <= length; ++pos) {
      const bool on = pos < length && covered(line, pos);
      if (on && begin < 0) begin = pos;
      if (on || begin < 0) continue;
      if (runs[line].start < 0 || pos - begin > runs[line].end - runs[line].start) runs[line] = Run{begin, pos};
      begin = -1;
    }
  }
  return runs;
}

// Tries every window of h consecutive lines: the common span of their runs scores w * h / 1000,
// a higher score wins and an equal one when wider.
void TryWindows(const std::vector<Run>& runs, int h, Window* best) {
  const int lines = static_cast<int>(runs.size());
  for (int first = 0; first + h <= lines; ++first) {
    int start = 0, end = 1 << 30;
    bool spoilt = false;
    for (int line = first; line < first + h && !spoilt; ++line) {
      spoilt = runs[line].start < 0;
      start = std::max(start, runs[line].start), end = std::min(end, runs[line].end);
    }
    const int width = end - start;
    if (spoilt || width <= 0) continue;
    // Whole thousands make near areas tie, and width then decides: 500 by 7 and 390 by 10 both
    // score 3, so the 500 wide one wins. The product is 64-bit, as it could pass the int range.
    const int score = static_cast<int>(static_cast<long long>(width) * h / 1000);
    if (score > best->score || (score == best->score && width > best->width)) {
      *best = Window{score, width, start, end, first, h};
    }
  }
}

Window BestWindow(const std::vector<Run>& runs) {
  const int lines = static_cast<int>(runs.size());
  Window best;
  // Trying every height would take far longer, so 2, 12, 22 and so on come first, then those
  // within 5 of the best: after 42, 37 to 47. The result is the best of the heights tried, not
  // surely of all.
  for (int h = 2; h <= lines; h += kCoarseStep) TryWindows(runs, h, &best);
  if (best.score < 0) return best;
  // Copied because TryWindows may change best.lines while the loop below runs, which would move
  // its bounds.
  const int found = best.lines;
  for (int h = std::max(found - kFineReach, 2); h <= std::min(found + kFineReach, lines); ++h) {
    TryWindows(runs, h, &best);
  }
  return best;
}

}  // namespace

RECT FindCoveredRect(HIMAGE panorama, int layout) {
  if (panorama == 0 || KIMbpp(panorama) != 24) return RECT{};
  const int w = KIMWidth(panorama), h = KIMHeight(panorama);
  const BYTE* bits = KIMGetBits(panorama);
  const int scan = KIMGetScanBytes(panorama);
  const auto covered = [&](int x, int y) {
    // Rows are stored bottom up: with h 100, y 0 is row 99.
    const BYTE* p = bits + static_cast<size_t>(h - 1 - y) * scan + 3 * static_cast<size_t>(x);
    return p[0] != kMarker || p[1] != kMarker || p[2] != kMarker;
  };
  RECT rect{};
  // In layout 2 the lines searched are columns and the runs go down; otherwise the lines are rows.
  if (layout == 2) {
    const Window best = BestWindow(LongestRuns(w, h, [&](int x, int y) { return covered(x, y); }));
    if (best.score < 0) return RECT{};
    rect = RECT{best.first + 1, best.start + 1, best.first + best.lines - 1, best.end - 1};
  } else {
    const Window best = BestWindow(LongestRuns(h, w, [&](int y, int x) { return covered(x, y); }));
    if (best.score < 0) return RECT{};
    rect = RECT{best.start + 1, best.first + 1, best.end - 1, best.first + best.lines - 1};
  }
  rect.left = std::clamp<LONG>(rect.left, 0, w), rect.right = std::clamp<LONG>(rect.right, 0, w);
  rect.top = std::clamp<LONG>(rect.top, 0, h), rect.bottom = std::clamp<LONG>(rect.bottom, 0, h);
  return rect;
}

CCrop::CCrop() {
  cursors[0] = ::LoadCursorW(nullptr, IDC_SIZEALL);
  cursors[1] = ::LoadCursorW(nullptr, IDC_SIZEWE);
  cursors[2] = ::LoadCursorW(nullptr, IDC_SIZENS);
  cursors[3] = ::LoadCursorW(nullptr, IDC_SIZENWSE);
  cursors[4] = ::LoadCursorW(nullptr, IDC_SIZENESW);
  const CKluCoordinator* options = GetCoordinator();
  opacity = options != nullptr ? options->GetEditorCropDarkenAlpha() : 0;
  // Without darkening no bitmap is made, and the destructor and PaintCrop take a null shadingDc as
  // the sign.
  if (opacity == 0) return;
  const HDC screen = ::GetDC(nullptr);
  shadingDc = CreateCompatibleDC(screen);
  // Made for the screen DC, since a fresh memory DC would give a monochrome bitmap.
  shadingBitmap = CreateCompatibleBitmap(screen, shadingSize, shadingSize);
  ::ReleaseDC(nullptr, screen);
  shadingOld = SelectObject(shadingDc, shadingBitmap);
  const RECT all{0, 0, shadingSize, shadingSize};
  FillRect(shadingDc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

CCrop::~CCrop() {
  if (shadingDc == nullptr) return;
  // A bitmap can't be deleted while it is selected, so the old one goes back first.
  SelectObject(shadingDc, shadingOld);
  DeleteObject(shadingBitmap);
  DeleteDC(shadingDc);
}

int CCrop::GetCropRect(RECT* rect) const {
  if (cropRect.left >= cropRect.right || cropRect.top >= cropRect.bottom) return 0;
  if (rect != nullptr) *rect = cropRect;
  return 1;
}

void CCrop::SetCropOff(BOOL off) {
  cropOff = off ? 1 : 0;
  // Switching cropping back on restores the automatic rectangle, not one the user drew.
  cropRect = off ? RECT{} : autoRect;
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CCrop::AutoCrop() {
  autoRect = project != nullptr ? FindCoveredRect(project->hResult, project->layout) : RECT{};
  cropRect = autoRect;
}

// ---- Mapping and hit testing ----

POINT CCrop::ImageToClient(int x, int y) const {
  // Scaled and rounded first, then shifted: at scale 0.25, x 1000 with no centring, margin 8 and
  // scrollX 50 gives 250 + 8 - 50 = 208. The project must be set.
  const float scale = project->viewScale;
  return POINT{RoundHalfAway(x * scale) + GetCenterOffsetX() + margin - scrollX,
               RoundHalfAway(y * scale) + GetCenterOffsetY() + margin - scrollY};
}

POINT CCrop::ClientToImage(POINT client) const {
  const double scale = project->viewScale;
  return POINT{RoundHalfAway((client.x - GetCenterOffsetX() - margin + scrollX) / scale),
               RoundHalfAway((client.y - GetCenterOffsetY() - margin + scrollY) / scale)};
}

RECT CCrop::ClientRectOf(const RECT& image) const {
  const POINT a = ImageToClient(image.left, image.top), b = ImageToClient(image.right, image.bottom);
  return RECT{a.x, a.y, b.x, b.y};
}

int CCrop::HitTest(POINT client) const {
  if (project == nullptr) return kCropNone;
  const RECT box = ClientRectOf(cropRect);
  const bool inside = GetCropRect(nullptr) && client.x >= box.left - kNear && client.x <= box.right + kNear &&
                      client.y >= box.top - kNear && client.y <= box.bottom + kNear;
  if (!inside) {
    const RECT image = ClientRectOf(RECT{0, 0, project->resultWidth, project->resultHeight});
    return ::PtInRect(&image, client) && project->hResult != 0 ? kCropNew : kCropNone;
  }
  const bool nearLeft = client.x <= box.left + kNear, nearRight = client.x >= box.right - kNear;
  const bool nearTop = client.y <= box.top + kNear, nearBottom = client.y >= box.bottom - kNear;
  // Right is tested before left and top before bottom, so on a rectangle a few pixels wide, where
  // a point is near both sides, the right edge is taken.
  if (nearRight) return nearTop ? kCropTopRight : nearBottom ? kCropBottomRight : kCropRight;
  if (nearLeft) return nearTop ? kCropTopLeft : nearBottom ? kCropBottomLeft : kCropLeft;
  if (nearTop) return kCropTop;
  return nearBottom ? kCropBottom : kCropMove;
}

bool CCrop::OnSetCursor() {
  POINT point{};
  ::GetCursorPos(&point);
  ::ScreenToClient(m_hWnd, &point);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int hit = ::PtInRect(&client, point) ? HitTest(point) : kCropNone;
  if (hit == kCropNone) return false;
  HCURSOR cursor = LoadLanguageCursor(kNewRectCursor, IDC_CROSS);
  if (GetCropRect(nullptr)) {
    switch (hit) {
      case kCropMove: cursor = cursors[0]; break;
      case kCropLeft:
      case kCropRight: cursor = cursors[1]; break;
      case kCropTop:
      case kCropBottom: cursor = cursors[2]; break;
      case kCropTopLeft:
      case kCropBottomRight: cursor = cursors[3]; break;
      case kCropTopRight:
      case kCropBottomLeft: cursor = cursors[4]; break;
      default: break;
    }
  }
  ::SetCursor(cursor);
  return true;
}

// ---- Dragging ----

void CCrop::DrawFocus() const {
  const HDC dc = ::GetDC(m_hWnd);
  const RECT box = ClientRectOf(cropRect);
  // DrawFocusRect inverts pixels, so a second call with the same rectangle removes the frame.
  DrawFocusRect(dc, &box);
  ::ReleaseDC(m_hWnd, dc);
}

void CCrop::OnButtonDown(POINT point) {
  const int hit = HitTest(point);
  if (hit == kCropNone) return;
  ::SetCapture(m_hWnd);
  // OnButtonUp compares with this, and PaintCrop keeps the dotted outline here during the drag.
  dragStartRect = cropRect;
  dragMode = hit;
  lastPoint = point;
  if (hit == kCropNew) {
    const POINT at = ClientToImage(point);
    const LONG x = std::clamp<LONG>(at.x, 0, project->resultWidth), y = std::clamp<LONG>(at.y, 0, project->resultHeight);
    // A new rectangle starts with no size at the pressed point and grows as a bottom right corner
    // drag; MoveEdges flips the mode for other directions.
    cropRect = RECT{x, y, x, y};
    dragMode = kCropBottomRight;
  }
  DrawFocus();
}

void CCrop::MoveRect(POINT point) {
  const double scale = project->viewScale;
  // The step is limited so that the rectangle keeps its size at the image border.
  const LONG dx = std::clamp<LONG>(RoundHalfAway((point.x - lastPoint.x) / scale), -cropRect.left,
                                   project->resultWidth - cropRect.right);
  const LONG dy = std::clamp<LONG>(RoundHalfAway((point.y - lastPoint.y) / scale), -cropRect.top,
                                   project->resultHeight - cropRect.bottom);
  // lastPoint advances only when the rectangle moved, so small steps add up: at scale 4 one client
  // pixel is 0.25 and rounds to 0, but isn't lost.
  if (dx != 0) cropRect.left += dx, cropRect.right += dx, lastPoint.x = point.x;
  if (dy != 0) cropRect.top += dy, cropRect.bottom += dy, lastPoint.y = point.y;
}

void CCrop::MoveEdges(POINT image) {
  const bool left = dragMode == kCropLeft || dragMode == kCropTopLeft || dragMode == kCropBottomLeft;
  const bool right = dragMode == kCropRight || dragMode == kCropTopRight || dragMode == kCropBottomRight;
  const bool top = dragMode == kCropTop || dragMode == kCropTopLeft || dragMode == kCropTopRight;
  const bool bottom = dragMode == kCropBottom || dragMode == kCropBottomLeft || dragMode == kCropBottomRight;
  if (left) cropRect.left = std::max<LONG>(image.x, 0);
  if (top) cropRect.top = std::max<LONG>(image.y, 0);
  if (right) cropRect.right = std::min<LONG>(image.x, project->resultWidth);
  if (bottom) cropRect.bottom = std::min<LONG>(image.y, project->resultHeight);
  if (cropRect.right < cropRect.left) {
    // The dragged edge crossed the opposite one: 100 to 200 with the left edge pulled to 230
    // becomes 200 to 230, and the mouse now holds the right edge, so the mode is mirrored. The
    // table is indexed by the kCrop values and must follow their order.
    std::swap(cropRect.left, cropRect.right);
    static constexpr int kFlipped[] = {0, 0, 0, kCropRight, 0, kCropLeft, 0, kCropTopRight, kCropTopLeft,
                                       kCropBottomRight, kCropBottomLeft};
    dragMode = kFlipped[dragMode];
  }
  // Uses the mode already mirrored above, so crossing both ways in one move turns bottom right
  // into bottom left and then top left.
  if (cropRect.bottom < cropRect.top) {
    std::swap(cropRect.top, cropRect.bottom);
    static constexpr int kFlipped[] = {0, 0, 0, 0, kCropBottom, 0, kCropTop, kCropBottomLeft, kCropBottomRight,
                                       kCropTopLeft, kCropTopRight};
    dragMode = kFlipped[dragMode];
  }
}

void CCrop::OnMouseMove(POINT point) {
  if (dragMode == kCropNone) return;
  DrawFocus();
  if (dragMode == kCropMove) {
    MoveRect(point);
  } else {
    MoveEdges(ClientToImage(point));
  }
  DrawFocus();
}

void CCrop::OnButtonUp() {
  if (dragMode != kCropNone) {
    ::ReleaseCapture();
    DrawFocus();
    dragMode = kCropNone;
    // A click that changes nothing needs no repaint. A plain click beside an existing rectangle
    // does: it leaves an empty cropRect, hence no crop.
    if (!::EqualRect(&cropRect, &dragStartRect)) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }
  if (parent != nullptr) ::SendMessageW(parent->m_hWnd, WM_CROP_CHANGED, 0, 0);
}

// ---- Painting ----

void CCrop::Shade(HDC dc, const RECT& box) const {
  const RECT image = ClientRectOf(RECT{0, 0, project->resultWidth, project->resultHeight});
  // The side bands take the full height and the other two only the width between them, so no pixel
  // is darkened twice.
  const RECT bands[4] = {{image.left, image.top, box.left, image.bottom},
                         {box.left, image.top, box.right, box.top},
                         {box.left, box.bottom, box.right, image.bottom},
                         {box.right, image.top, image.right, image.bottom}};
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(opacity), 0};
  for (const RECT& band : bands) {
    if (band.right <= band.left || band.bottom <= band.top) continue;
    Kba::AlphaBlendTile(dc, band.left, band.top, band.right - band.left, band.bottom - band.top, shadingDc, 0, 0,
                        shadingSize, shadingSize, blend);
  }
}

void CCrop::PaintCrop(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(dc, client);
  const HDC memory = buffer.dc();
  Paint(memory, nullptr, 0, TRUE);
  if (HasResult() && GetCropRect(nullptr)) {
    const RECT outline = ClientRectOf(dragMode != kCropNone ? dragStartRect : cropRect);
    DrawLine(memory, outline.left, outline.top, outline.right, outline.top, PS_DOT, 1, kOutlineColour);
    DrawLine(memory, outline.right, outline.top, outline.right, outline.bottom, PS_DOT, 1, kOutlineColour);
    DrawLine(memory, outline.right, outline.bottom, outline.left, outline.bottom, PS_DOT, 1, kOutlineColour);
    DrawLine(memory, outline.left, outline.bottom, outline.left, outline.top, PS_DOT, 1, kOutlineColour);
    // The inverted frame must be in the repainted picture, or the next DrawFocus, meant to remove
    // it, would draw it instead.
    if (dragMode != kCropNone) {
      const RECT box = ClientRectOf(cropRect);
      DrawFocusRect(memory, &box);
    } else if (!cropOff && shadingDc != nullptr) {
      Shade(memory, outline);
    }
  }
}

LRESULT CCrop::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
      if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { PaintCrop(dc); })) return 0;
      break;
    case WM_SETCURSOR:
      if (OnSetCursor()) return TRUE;
      break;
    // Mouse messages also go on to the base class after the crop's own work.
    case WM_LBUTTONDOWN: OnButtonDown(point); break;
    case WM_MOUSEMOVE: OnMouseMove(point); break;
    case WM_LBUTTONUP: OnButtonUp(); break;
    default: break;
  }
  return CPanoramaDlgObject::WindowProc(message, wParam, lParam);
}
