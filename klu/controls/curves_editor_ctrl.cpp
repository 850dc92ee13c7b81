// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/curves_editor_ctrl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kba/image_scaling.h"
#include "kba/kim_tone_tools.h"
#include "kba/spline_geometry.h"
#include "klu/utils/language_cursor.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/histogram.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

// Lets the user bend four tone curves, master, red, green and blue, over a histogram. The curves
// are stored as levels, but the mouse edits a pixel copy of the shown channel's points, which
// CommitScreenPoints carries back; code that sets that curve directly must call MapCurveToScreen,
// or the next commit restores the old points. After an edit the result histogram is recounted on a
// small working copy or left to the parent, and EN_CHANGE goes out at once or when the rest timer
// fires. Selection and position are posted to a separate window.
constexpr UINT_PTR kRestTimerId = 1;
constexpr int kWorkingBytes = 524288;
// Stored in both coordinates of hotPoint to mean that there is none; SetSelectedPointValue also
// hands it out when no point is selected.
constexpr LONG kNoHotPoint = -666;

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// The black point: the lowest level whose cumulative count exceeds the threshold, else 0; the
// white point: the highest level whose count from the top exceeds it, else 255.
int BlackPoint(const double* table, double threshold) {
  double sum = 0;
  for (int v = 0; v < 256; ++v) {
    sum += table[v];
    // The test is strict, so a threshold of 0 finds the first level in use. With counts 3, 4, 5
    // and a threshold of 6 the sums run 3, 7 and the result is level 1.
    if (sum > threshold) return v;
  }
  return 0;
}

int WhitePoint(const double* table, double threshold) {
  double sum = 0;
  for (int v = 255; v >= 0; --v) {
    sum += table[v];
    if (sum > threshold) return v;
  }
  return 255;
}

COLORREF ChannelLevel(int channel, int v) {
  switch (channel) {
    case 1: return RGB(v, 0, 0);
    case 2: return RGB(0, v, 0);
    case 3: return RGB(0, 0, v);
    default: return RGB(v, v, v);
  }
}

// LineTo leaves out the end pixel, so callers pass an end one step beyond the last pixel they want
// drawn.
void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// Runs `draw` with a one-pixel solid pen of the colour selected, then restores and deletes it.
template <typename Draw>
void WithPen(HDC dc, COLORREF colour, Draw draw) {
  const HPEN pen = CreatePen(PS_SOLID, 1, colour);
  const HGDIOBJ old = SelectObject(dc, pen);
  draw();
  SelectObject(dc, old);
  DeleteObject(pen);
}

void Square(HDC dc, const RECT& r, COLORREF fill) { DrawFilledRect(dc, r, PS_SOLID, 1, RGB(0, 0, 0), fill); }

bool SameCurve(const CCurvePoints& a, const CCurvePoints& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const POINT& p, const POINT& q) { return p.x == q.x && p.y == q.y; });
}

}  // namespace

CCurvesEditorCtrl::CCurvesEditorCtrl()
    : masterCurve(IdentityCurve()), redCurve(IdentityCurve()), greenCurve(IdentityCurve()), blueCurve(IdentityCurve()) {
  addCursor = LoadLanguageCursor(21568, IDC_CROSS);
  moveCursor = LoadLanguageCursor(21569, IDC_SIZEALL);
  arrowCursor = LoadCursorW(nullptr, IDC_ARROW);
  currentCursor = arrowCursor;
}

CCurvesEditorCtrl::~CCurvesEditorCtrl() {
  // The timer belongs to the window, so it can be stopped here just while the window still exists.
  if (restTimer && m_hWnd) ::KillTimer(m_hWnd, restTimer);
  KIMDeleteImageSafe(&workingCopy);
  KIMDeleteImageSafe(&reducedMask);
}

// Any number other than 1, 2 or 3 gives the master curve, so the result is a valid reference for
// every argument.
CCurvePoints& CCurvesEditorCtrl::Curve(int channel) {
  switch (channel) {
    case 1: return redCurve;
    case 2: return greenCurve;
    case 3: return blueCurve;
    default: return masterCurve;
  }
}

void CCurvesEditorCtrl::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  ::GetClientRect(m_hWnd, &clientRect);
  // The 15 pixels at the left and bottom hold the level strips that Paint draws; the 5 at the top
  // and right leave room for the point squares, which reach 3 pixels past the graph. This has to
  // precede MapCurveToScreen, which scales by this rectangle.
  graphRect = RECT{clientRect.left + 15, clientRect.top + 5, clientRect.right - 5, clientRect.bottom - 15};
  MapCurveToScreen();
}

// Level 0 to 255 is stretched over the graph and y is turned over, as output 255 lies at the top.
// In a graph 510 wide starting at x 15, input 100 lands at 15 + 200 = 215.
POINT CCurvesEditorCtrl::CurveToScreen(POINT c) const {
  const double w = std::abs(graphRect.right - graphRect.left), h = std::abs(graphRect.bottom - graphRect.top);
  return POINT{graphRect.left + static_cast<LONG>(c.x * (w / 255) + 0.5),
               graphRect.top + static_cast<LONG>((255 - c.y) * (h / 255) + 0.5)};
}

// The inverse of CurveToScreen, rounded to whole levels. Nothing is clamped, so a pixel well
// outside the graph gives a level outside 0 to 255. On a graph smaller than 255 pixels several
// levels share a pixel, and a trip to the screen and back can shift a level.
POINT CCurvesEditorCtrl::ScreenToCurve(POINT s) const {
  const double w = std::abs(graphRect.right - graphRect.left), h = std::abs(graphRect.bottom - graphRect.top);
  return POINT{static_cast<LONG>((s.x - graphRect.left) * (255 / w) + 0.5),
               255 - static_cast<LONG>((s.y - graphRect.top) * (255 / h) + 0.5)};
}

void CCurvesEditorCtrl::MapCurveToScreen() {
  const CCurvePoints& curve = Curve(nChannel);
  screenPoints.resize(curve.size());
  std::transform(curve.begin(), curve.end(), screenPoints.begin(), [this](POINT p) { return CurveToScreen(p); });
}

// Replaces the shown channel's curve with the screen points and tells whether that changed it.
// Callers that ignore the answer announce the edit in another way, through the changed flag or the
// rest timer.
bool CCurvesEditorCtrl::CommitScreenPoints() {
  CCurvePoints mapped(screenPoints.size());
  std::transform(screenPoints.begin(), screenPoints.end(), mapped.begin(), [this](POINT p) { return ScreenToCurve(p); });
  CCurvePoints& curve = Curve(nChannel);
  const bool differs = !SameCurve(curve, mapped);
  curve = std::move(mapped);
  return differs;
}

void CCurvesEditorCtrl::CommitWithAnnouncement() {
  if (CommitScreenPoints()) NotifyChange();
}

void CCurvesEditorCtrl::Invalidate() {
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Unlike Invalidate, this paints before it returns, so a drag shows each step even while more
// mouse messages are waiting.
void CCurvesEditorCtrl::Redraw() {
  if (!m_hWnd) return;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

// A non-zero answer to WM_CURVES_QUERY means the parent sees to the result histogram, so none is
// counted here. With invalidateOnly false nothing is repainted in that case, and the caller has to
// do it. The curve must be committed first, as both ways work from the stored curves.
void CCurvesEditorCtrl::AskParentOrUpdate(bool invalidateOnly) {
  const HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  const LRESULT parentCounts = parent ? ::SendMessageW(parent, WM_CURVES_QUERY, 0, 0) : 0;
  if (parentCounts) {
    if (invalidateOnly) Redraw();
  } else {
    UpdateResultHistogram();
  }
}

void CCurvesEditorCtrl::NotifyChange() {
  hotPoint = POINT{kNoHotPoint, kNoHotPoint};
  Redraw();
  // Sent, not posted: the parent's handler has finished before the changed flag is cleared.
  if (const HWND parent = ::GetParent(m_hWnd)) {
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), EN_CHANGE), reinterpret_cast<LPARAM>(m_hWnd));
  }
  changed = FALSE;
}

void CCurvesEditorCtrl::PostSelection(int selected) {
  if (notifyWindow) ::PostMessageW(notifyWindow, WM_CURVES_SELECTION, selected, 0);
}

// Levels travel as x in wParam and y in lParam. Because x can be -1, as on mouse leave, the
// receiver has to cast wParam back to a signed value.
void CCurvesEditorCtrl::PostPosition(POINT c) {
  if (notifyWindow) ::PostMessageW(notifyWindow, WM_CURVES_POSITION, static_cast<WPARAM>(c.x), c.y);
}

// Each call pushes the deadline back, so a run of quick drag steps or key presses ends in one
// EN_CHANGE, sent once the input rests for the theme manager's preview delay.
void CCurvesEditorCtrl::RestartRestTimer() {
  if (restTimer) ::KillTimer(m_hWnd, restTimer);
  restTimer = ::SetTimer(m_hWnd, kRestTimerId, static_cast<UINT>(theThemeManager.GetFilterPreviewTimer()), nullptr);
}

// ---- Data ----

void CCurvesEditorCtrl::SetImage(HIMAGE image, HIMAGE mask) {
  for (int t = 0; t < 4; ++t) std::fill(std::begin(histogram[t]), std::end(histogram[t]), 0.0);
  int counted = 0;
  // Counted on the full image before any reduction, so automatic levels work from all the source
  // pixels.
  ComputeHistogram(image, mask, histogram[0], histogram[1], histogram[2], histogram[3], &counted);
  KIMDeleteImageSafe(&workingCopy);
  KIMDeleteImageSafe(&reducedMask);
  // The old copies are already released here, so a null image leaves no working copy and
  // UpdateResultHistogram then has nothing to count.
  if (!image) {
    sourcePixels = 0;
    return;
  }
  const int w = KIMWidth(image), h = KIMHeight(image), depth = KIMbpp(image);
  sourcePixels = w * h;
  const bool trueColour = depth == 24 || depth == 48;
  // Three bytes per pixel are assumed at every depth, so the limit is really one on the pixel
  // count, about 174,762, and a 48-bit copy may take twice the bytes.
  const double bytes = static_cast<double>(w) * h * 3;
  if (bytes <= kWorkingBytes) {
    workingCopy = trueColour ? KimCreateImageFromEx(image, 0) : KimMakeTrueColor(image, -1);
    if (mask) reducedMask = KIMCreateImageFrom(mask, 1);
    return;
  }
  // Both sides shrink by the square root of the size ratio, which keeps the proportions. A 4000 by
  // 3000 image makes 36,000,000 bytes, so f is about 0.1207 and the copy is 483 by 362.
  const double f = std::sqrt(kWorkingBytes / bytes);
  const int rw = std::max(1, static_cast<int>(w * f + 0.5)), rh = std::max(1, static_cast<int>(h * f + 0.5));
  HIMAGE reduced = KIMCreateImage(rw, rh, depth);
  // When the resize fails, reduced becomes null and so does workingCopy; the editor then goes on
  // without its own result histogram.
  if (reduced && !IPLResize(image, reduced, rw, rh, 1, 0)) KIMDeleteImageSafe(&reduced);
  if (reduced && !trueColour) {
    workingCopy = KimMakeTrueColor(reduced, -1);
    KIMDeleteImage(reduced);
  } else {
    workingCopy = reduced;
  }
  if (mask) {
    reducedMask = KIMCreateImage(rw, rh, 8);
    if (reducedMask && !IPLResize(mask, reducedMask, rw, rh, 1, 0)) KIMDeleteImageSafe(&reducedMask);
  }
}

void CCurvesEditorCtrl::SetResultImage(HIMAGE image, HIMAGE mask) {
  // The old counts stay in the tables; the cleared flag is what keeps DrawHistograms from using
  // them.
  if (!image) {
    resultValid = FALSE;
    return;
  }
  // Tables 0 to 3 belong to the source and 4 to 7 to the result, in the same order, so adding 4 to
  // a channel gives its result table.
  for (int t = 4; t < 8; ++t) std::fill(std::begin(histogram[t]), std::end(histogram[t]), 0.0);
  int counted = 0;
  ComputeHistogram(image, mask, histogram[4], histogram[5], histogram[6], histogram[7], &counted);
  resultValid = TRUE;
  // Kept apart from sourcePixels because the result is often counted on the reduced copy; each
  // group of tables is scaled by its own pixel count.
  resultPixels = KIMWidth(image) * KIMHeight(image);
}

void CCurvesEditorCtrl::UpdateResultHistogram() {
  const bool deep = workingCopy && KIMbpp(workingCopy) == 48;
  // The four 16-bit tables take 512 KB together, too much to place on the stack like the 8-bit
  // ones, and are allocated just for a 48-bit working copy.
  std::vector<uint16_t> wide(deep ? 4 * 65536 : 0);
  uint8_t bytes[4][256];
  uint8_t* narrow[4] = {bytes[0], bytes[1], bytes[2], bytes[3]};
  uint16_t* words[4] = {};
  if (deep) {
    for (int k = 0; k < 4; ++k) words[k] = wide.data() + k * 65536;
    CurvesToTables16(masterCurve, redCurve, greenCurve, blueCurve, words, linear);
  } else {
    CurvesToTables8(masterCurve, redCurve, greenCurve, blueCurve, narrow, linear);
  }
  const auto none = [](auto* const (&t)[4]) {
    return std::all_of(std::begin(t), std::end(t), [](auto* p) { return p == nullptr; });
  };
  if (deep ? none(words) : none(narrow)) {
    resultValid = FALSE;
    return;
  }
  if (!workingCopy) return;
  // The tables are applied to a throwaway copy, as the working copy must keep its source values
  // for the next edit.
  HIMAGE copy = KimCreateImageFromEx(workingCopy, 1);
  if (!copy) return;
  if (deep) {
    KIMModifyImageUsingTables(copy, copy, words[0], words[1], words[2], words[3], nullptr, nullptr);
  } else {
    KIMModifyImageUsingTables(copy, copy, narrow[0], narrow[1], narrow[2], narrow[3], nullptr, nullptr);
  }
  SetResultImage(copy, reducedMask);
  Redraw();
  KIMDeleteImage(copy);
}

void CCurvesEditorCtrl::SetChannel(int channel) {
  nChannel = channel;
  // For a channel outside 0 to 3 the points on screen stay those of the previous channel.
  if (channel >= 0 && channel <= 3) MapCurveToScreen();
  selectedPoint = -1;
  PostSelection(0);
  Invalidate();
}

void CCurvesEditorCtrl::SetLinear(int value) {
  if (linear == value) return;
  linear = value;
  Redraw();
}

void CCurvesEditorCtrl::SetShowColorHistograms(BOOL show) {
  if ((showColorHistograms != 0) == (show != 0)) return;
  showColorHistograms = show;
  Redraw();
}

BOOL CCurvesEditorCtrl::IsChannelModified(int channel) const {
  // Curve has no const form; the cast is used for reading alone.
  return !IsIdentityCurve(const_cast<CCurvesEditorCtrl*>(this)->Curve(channel));
}

// Touches the stored curves and not the screen points, which keep the old shape until
// MapCurveToScreen runs, for example through SetChannel.
void CCurvesEditorCtrl::ResetCurves() {
  for (int c = 0; c < 4; ++c) Curve(c) = IdentityCurve();
}

void CCurvesEditorCtrl::Reset() {
  ResetCurves();
  changed = FALSE;
  resultValid = FALSE;
  linear = 0;
}

BOOL CCurvesEditorCtrl::ResetChannel(int channel) {
  // A channel that is already the identity gets no notice and keeps the selection.
  if (!IsChannelModified(channel)) return FALSE;
  selectedPoint = -1;
  PostSelection(0);
  Invalidate();
  Curve(channel) = IdentityCurve();
  MapCurveToScreen();
  AskParentOrUpdate(false);
  NotifyChange();
  return TRUE;
}

void CCurvesEditorCtrl::ApplyAutoLevels(const int black[3], const int white[3]) {
  selectedPoint = -1;
  PostSelection(0);
  Invalidate();
  masterCurve = IdentityCurve();
  // Each colour channel becomes a two-point curve from its black to its white level. Black 20 and
  // white 230 give (20, 0) and (230, 255), which spreads that range over the whole output.
  for (int c = 0; c < 3; ++c) Curve(c + 1) = CCurvePoints{POINT{black[c], 0}, POINT{white[c], 255}};
  MapCurveToScreen();
  AskParentOrUpdate(false);
  NotifyChange();
}

void CCurvesEditorCtrl::AutoLevels() {
  // The clip settings are percentages of the pixel count: a clip of 1 on 500,000 pixels gives a
  // threshold of 5,000.
  const double dark = sourcePixels * shadowClip / 100, bright = sourcePixels * highlightClip / 100;
  const int b = BlackPoint(histogram[0], dark), w = WhitePoint(histogram[0], bright);
  // All three channels share the limits found in table 0, so they are stretched alike;
  // AutoLevelsPerChannel takes each channel's own limits, which can shift the colour balance.
  const int black[3] = {b, b, b}, white[3] = {w, w, w};
  ApplyAutoLevels(black, white);
}

void CCurvesEditorCtrl::AutoLevelsPerChannel() {
  const double dark = sourcePixels * shadowClip / 100, bright = sourcePixels * highlightClip / 100;
  int black[3], white[3];
  for (int c = 0; c < 3; ++c) {
    black[c] = BlackPoint(histogram[c + 1], dark);
    white[c] = WhitePoint(histogram[c + 1], bright);
  }
  ApplyAutoLevels(black, white);
}

void CCurvesEditorCtrl::ClearSelection() {
  selectedPoint = -1;
  PostSelection(0);
  Invalidate();
}

void CCurvesEditorCtrl::ClearHotPoint() {
  hotPoint = POINT{kNoHotPoint, kNoHotPoint};
  Invalidate();
}

// Works both ways: value brings the wanted levels and returns those really kept after rounding to
// pixels. It may be null when no point is selected, but not otherwise.
BOOL CCurvesEditorCtrl::SetSelectedPointValue(POINT* value, BOOL notify) {
  if (selectedPoint == -1) {
    if (value) *value = POINT{kNoHotPoint, kNoHotPoint};
    return FALSE;
  }
  if (!MovePoint(selectedPoint, CurveToScreen(*value), notify)) return FALSE;
  *value = ScreenToCurve(screenPoints[selectedPoint]);
  CommitWithAnnouncement();
  return TRUE;
}

void CCurvesEditorCtrl::PickColor(COLORREF color, POINT* result) {
  uint8_t bytes[4][256];
  uint8_t* tables[4] = {bytes[0], bytes[1], bytes[2], bytes[3]};
  CurvesToTables8(masterCurve, redCurve, greenCurve, blueCurve, tables, linear);
  const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  // Reported unchanged when the current channel is outside 0 to 3.
  int input = 128, output = 128;
  if (nChannel >= 0 && nChannel <= 3) {
    // The master input is the brightness of the colour. The weights add up to 32768, so the shift
    // by 15 brings the sum back to 0 to 255: pure red gives 9798 * 255 >> 15 = 76, white gives
    // 255.
    const int inputs[4] = {(9798 * r + 19234 * g + 3736 * b) >> 15, r, g, b};
    input = inputs[nChannel];
    output = tables[nChannel] ? tables[nChannel][input] : input;
  }
  if (result) *result = POINT{input, output};
  hotPoint = CurveToScreen(POINT{input, output});
  // With Shift held the picked colour also becomes a new curve point, and the ring marking it
  // gives way to the selected point.
  if (GetKeyState(VK_SHIFT) < 0) {
    const auto at = std::find_if(screenPoints.begin(), screenPoints.end(), [this](POINT p) { return p.x > hotPoint.x; });
    // The points are ordered by x, so one at the same x would stand right before the insertion
    // place; checking that neighbour is enough to avoid two points in one column.
    if (at == screenPoints.begin() || std::prev(at)->x != hotPoint.x) {
      selectedPoint = static_cast<int>(screenPoints.insert(at, hotPoint) - screenPoints.begin());
      hotPoint = POINT{kNoHotPoint, kNoHotPoint};
      changed = TRUE;
      PostSelection(1);
      CommitWithAnnouncement();
      AskParentOrUpdate(true);
    }
  }
  Invalidate();
}

// ---- Editing ----

int CCurvesEditorCtrl::HitPoint(POINT p) const {
  for (size_t i = 0; i < screenPoints.size(); ++i) {
    // A point is hit when it is less than 6 pixels away: an offset of (3, 4) is distance 5 and
    // hits, (0, 6) does not. Where points crowd together the lowest index wins.
    if (std::hypot(static_cast<double>(p.x - screenPoints[i].x), static_cast<double>(p.y - screenPoints[i].y)) < 6.0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool CCurvesEditorCtrl::HitCurve(POINT p, int* segment) const {
  POINT nearest{};
  const int n = static_cast<int>(screenPoints.size());
  // The test follows the shape DrawCurve draws, straight pieces or spline, so the line the user
  // sees is the line that can be clicked.
  return linear ? IsOnPolyLine(screenPoints.data(), n, p, 5, &nearest, segment) != 0
                : IsOnCRSpline(screenPoints.data(), n, p, 5, &nearest, segment) != 0;
}

BOOL CCurvesEditorCtrl::MovePoint(int index, POINT pixel, BOOL notify) {
  if (index < 0 || index >= static_cast<int>(screenPoints.size())) return FALSE;
  POINT p = pixel;
  // PtInRect counts the right and bottom edges as outside, yet the clamp may place a point on
  // them, because they stand for input 255 and output 0.
  if (!PtInRect(&graphRect, p) || p.x == graphRect.right || p.y == graphRect.bottom) {
    p.x = std::clamp(p.x, graphRect.left, graphRect.right);
    p.y = std::clamp(p.y, graphRect.top, graphRect.bottom);
  }
  if (index > 0) p.x = std::max(p.x, screenPoints[index - 1].x);
  if (index + 1 < static_cast<int>(screenPoints.size()) && p.x > screenPoints[index + 1].x) {
    p.x = screenPoints[index + 1].x - 1;
  }
  screenPoints[index] = p;
  if (notify) PostPosition(ScreenToCurve(p));
  // FALSE after any correction. OnMouseMove ignores the answer, so a drag past the edge still
  // leaves the point at the corrected place.
  return p.x == pixel.x && p.y == pixel.y;
}

bool CCurvesEditorCtrl::DeletePoint(int index) {
  // Two points must remain to form a curve. End points may go too; their neighbours then become
  // the ends. The screen points alone change here, so the caller has to commit.
  if (screenPoints.size() <= 2 || index < 0 || index >= static_cast<int>(screenPoints.size())) return false;
  screenPoints.erase(screenPoints.begin() + index);
  return true;
}

// Moves in levels, not pixels, so a step of 1 counts even where the graph is too small to show it.
// The screen points are rebuilt from the curve afterwards, and the parent hears of the change
// through the rest timer.
void CCurvesEditorCtrl::NudgePoint(int dx, int dy) {
  CCurvePoints& curve = Curve(nChannel);
  if (selectedPoint < 0 || selectedPoint >= static_cast<int>(curve.size())) return;
  POINT p = curve[selectedPoint];
  POINT moved{std::clamp<LONG>(p.x + dx, 0, 255), std::clamp<LONG>(p.y + dy, 0, 255)};
  if (selectedPoint > 0) moved.x = std::max(moved.x, curve[selectedPoint - 1].x);
  if (selectedPoint + 1 < static_cast<int>(curve.size()) && moved.x >= curve[selectedPoint + 1].x) {
    moved.x = curve[selectedPoint + 1].x - 1;
  }
  if (moved.x != p.x || moved.y != p.y) curve[selectedPoint] = moved;
  MapCurveToScreen();
  UpdateResultHistogram();
  Redraw();
  PostPosition(curve[selectedPoint]);
  RestartRestTimer();
}

void CCurvesEditorCtrl::OnMouseMove(POINT p) {
  // Windows can send WM_MOUSEMOVE without any movement; letting it through would keep restarting
  // the rest timer during a drag.
  if (p.x == lastMouse.x && p.y == lastMouse.y) return;
  lastMouse = p;
  const bool inside = p.x >= graphRect.left && p.x <= graphRect.right && p.y >= graphRect.top && p.y <= graphRect.bottom;
  // A request to TrackMouseEvent serves for one leave message. The flag avoids asking again on
  // each move, and OnMouseLeave clears it for the next entry.
  if (selectedPoint == -1 && !leaveTracking && inside) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&track);
    leaveTracking = TRUE;
  }
  // The free mouse position is reported when neither a selected point nor a hot point owns the
  // read-out.
  if (selectedPoint == -1 && hotPoint.x == kNoHotPoint && hotPoint.y == kNoHotPoint) PostPosition(ScreenToCurve(p));
  if (draggedPoint != -1) {
    MovePoint(draggedPoint, p, TRUE);
    // Committed before the recount, which reads the stored curves. The parent is not asked on this
    // path, and its EN_CHANGE waits for the timer.
    CommitScreenPoints();
    UpdateResultHistogram();
    RestartRestTimer();
    currentCursor = moveCursor;
    return;
  }
  int segment = -1;
  currentCursor = HitPoint(p) != -1 ? moveCursor : HitCurve(p, &segment) ? addCursor : arrowCursor;
}

// The capture keeps the drag going when the mouse leaves the window; OnLeftUp releases it, also
// after a click that hit nothing.
void CCurvesEditorCtrl::OnLeftDown(POINT p) {
  ::SetFocus(m_hWnd);
  ::SetCapture(m_hWnd);
  hotPoint = POINT{kNoHotPoint, kNoHotPoint};
  draggedPoint = -1;
  const int hit = HitPoint(p);
  int segment = -1;
  if (hit != -1) {
    draggedPoint = selectedPoint = hit;
    PostSelection(1);
    PostPosition(ScreenToCurve(screenPoints[hit]));
    Redraw();
  } else if (HitCurve(p, &segment)) {
    // Segment i runs from point i to point i + 1, so the new point goes in at i + 1. A click on
    // the one segment of a two-point curve makes it index 1, between the ends.
    screenPoints.insert(screenPoints.begin() + segment + 1, p);
    draggedPoint = selectedPoint = segment + 1;
    PostSelection(1);
    // Makes OnLeftUp send EN_CHANGE even if the new point is not dragged any further.
    changed = TRUE;
    CommitScreenPoints();
    AskParentOrUpdate(true);
  }
}

void CCurvesEditorCtrl::OnLeftUp() {
  draggedPoint = -1;
  // Another window may have taken the capture meanwhile, and that one must not be released.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  CommitScreenPoints();
  if (changed) NotifyChange();
}

void CCurvesEditorCtrl::OnRightDown(POINT p) {
  // Deleting a point in mid-drag would leave draggedPoint on a different point or past the end.
  if (draggedPoint != -1) return;
  const int hit = HitPoint(p);
  if (hit != -1 && DeletePoint(hit)) {
    CommitWithAnnouncement();
    AskParentOrUpdate(false);
  }
  selectedPoint = -1;
  PostSelection(0);
  Invalidate();
}

bool CCurvesEditorCtrl::OnKeyDown(UINT key) {
  // Escape is passed on so that a dialog can still close by it; all other keys count as handled,
  // even with no point selected.
  if (key == VK_ESCAPE) return false;
  if (selectedPoint == -1) return true;
  const int step = GetAsyncKeyState(VK_SHIFT) < 0 ? 5 : 1;
  const bool ctrl = GetAsyncKeyState(VK_CONTROL) < 0;
  const int last = static_cast<int>(screenPoints.size()) - 1;
  auto select = [this](int index) {
    selectedPoint = index;
    Redraw();
  };
  switch (key) {
    case VK_LEFT:
    case VK_DOWN:
      if (ctrl) {
        // With Ctrl the arrows step through the points and stop at either end.
        if (selectedPoint > 0) select(selectedPoint - 1);
      } else {
        key == VK_LEFT ? NudgePoint(-step, 0) : NudgePoint(0, -step);
      }
      break;
    case VK_RIGHT:
    case VK_UP:
      if (ctrl) {
        if (selectedPoint < last) select(selectedPoint + 1);
      } else {
        key == VK_RIGHT ? NudgePoint(step, 0) : NudgePoint(0, step);
      }
      break;
    case VK_DELETE:
      if (DeletePoint(selectedPoint)) {
        // Deleting the last point moves the selection to the new last one: index 2 of three points
        // becomes index 1. Otherwise the index stays and now means the following point.
        selectedPoint = std::min(selectedPoint, static_cast<int>(screenPoints.size()) - 1);
        CommitWithAnnouncement();
        AskParentOrUpdate(false);
      }
      break;
    default: break;
  }
  return true;
}

void CCurvesEditorCtrl::OnMouseLeave() {
  leaveTracking = FALSE;
  // (-1, -1) tells the receiver that there is no position to show.
  if (selectedPoint == -1) PostPosition(POINT{-1, -1});
}

BOOL CCurvesEditorCtrl::PreTranslateMessage(MSG* message) {
  if (message->hwnd == m_hWnd) {
    if (message->message == WM_MOUSELEAVE) {
      OnMouseLeave();
      return TRUE;
    }
    // Taken before dialog key handling, which would otherwise use the arrow keys to move the
    // focus.
    if (message->message == WM_KEYDOWN && OnKeyDown(static_cast<UINT>(message->wParam))) return TRUE;
  }
  return CButton::PreTranslateMessage(message);
}

LRESULT CCurvesEditorCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE: OnMouseMove(PointOf(lParam)); return 0;
    case WM_LBUTTONDOWN: OnLeftDown(PointOf(lParam)); return 0;
    case WM_LBUTTONUP: OnLeftUp(); return 0;
    case WM_RBUTTONDOWN: OnRightDown(PointOf(lParam)); return 0;
    // The second press of a quick pair arrives as a double click; treated as a plain press, it can
    // still grab or add a point.
    case WM_LBUTTONDBLCLK: OnLeftDown(PointOf(lParam)); return 0;
    // Paint fills the whole client area through a memory buffer, so erasing first would just cause
    // flicker.
    case WM_ERASEBKGND: return 0;
    case WM_KILLFOCUS:
      draggedPoint = -1;
      Redraw();
      break;
    // Uses the cursor chosen by the latest OnMouseMove; returning TRUE keeps the default handling
    // from replacing it.
    case WM_SETCURSOR: ::SetCursor(currentCursor); return TRUE;
    case WM_TIMER:
      if (wParam == restTimer && restTimer) {
        ::KillTimer(m_hWnd, restTimer);
        NotifyChange();
        restTimer = 0;
        return 0;
      }
      break;
    default: break;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

// ---- Drawing ----

void CCurvesEditorCtrl::DrawItem(LPDRAWITEMSTRUCT draw) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(draw->hDC, client);
  Paint(buffer.dc(), client);
}

void CCurvesEditorCtrl::Paint(HDC dc, const RECT& client) {
  const RECT& g = graphRect;
  const int w = std::abs(g.right - g.left), h = std::abs(g.bottom - g.top);
  FillSolidRect(dc, client, GetSysColor(COLOR_BTNFACE));
  Square(dc, g, ::IsWindowEnabled(m_hWnd) ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNFACE));
  // The level strips under and left of the graph, framed in black.
  for (int x = g.left; x < g.right; ++x) {
    // One line per pixel column, coloured with the input level at that place, so the strip reads
    // as the scale of the x axis; the strip on the left does the same for output.
    WithPen(dc, ChannelLevel(nChannel, static_cast<int>((x - g.left) * 255.0 / w + 0.5)),
            [&] { Line(dc, x, g.bottom + 7, x, g.bottom + 15); });
  }
  for (int y = g.top; y < g.bottom; ++y) {
    WithPen(dc, ChannelLevel(nChannel, 255 - static_cast<int>((y - g.top) * 255.0 / h + 0.5)),
            [&] { Line(dc, g.left - 8, y, g.left - 15, y); });
  }
  // The empty brush lets Rectangle draw the frames without covering the strips.
  const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, g.left, g.bottom + 7, g.right, g.bottom + 15);
  Rectangle(dc, g.left - 15, g.top, g.left - 7, g.bottom);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);

  const int saved = SaveDC(dc);
  // Keeps bars and curve inside the frame. It is undone before the points are drawn, as squares on
  // the edge reach beyond the graph.
  IntersectClipRect(dc, g.left, g.top + 1, g.right, g.bottom);
  DrawHistograms(dc);
  DrawCurve(dc);
  RestoreDC(dc, saved);

  for (size_t i = 0; i < screenPoints.size(); ++i) {
    const POINT& p = screenPoints[i];
    const bool end = i == 0 || i + 1 == screenPoints.size();
    Square(dc, RECT{p.x - 3, p.y - 3, p.x + 4, p.y + 4}, end ? RGB(238, 0, 0) : RGB(255, 255, 255));
  }
  // The selected point is drawn a second time, after the others, so that a close neighbour cannot
  // cover it.
  if (selectedPoint >= 0 && selectedPoint < static_cast<int>(screenPoints.size())) {
    const POINT& p = screenPoints[selectedPoint];
    const bool end = selectedPoint == 0 || selectedPoint + 1 == static_cast<int>(screenPoints.size());
    Square(dc, RECT{p.x - 3, p.y - 3, p.x + 4, p.y + 4}, end ? RGB(238, 0, 0) : RGB(255, 255, 255));
    FillSolidRect(dc, RECT{p.x - 1, p.y - 1, p.x + 2, p.y + 2}, RGB(0, 0, 0));
  }
  if (hotPoint.x != kNoHotPoint || hotPoint.y != kNoHotPoint) {
    const POINT& p = hotPoint;
    WithPen(dc, RGB(255, 0, 0), [&] {
      const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
      const HGDIOBJ old = SelectObject(dc, white);
      Ellipse(dc, p.x - 5, p.y - 5, p.x + 6, p.y + 6);
      SelectObject(dc, old);
      DeleteObject(white);
      // The ends lie at +6 because the end pixel is left out; the cross spans -5 to +5, as wide as
      // the circle.
      Line(dc, p.x - 5, p.y, p.x + 6, p.y);
      Line(dc, p.x, p.y - 5, p.x, p.y + 6);
    });
  }
}

void CCurvesEditorCtrl::DrawHistograms(HDC dc) {
  const RECT& g = graphRect;
  const int h = std::abs(g.bottom - g.top), bars = h - 2;
  const int span = g.right - g.left - 2;
  // Leaves before span is used as a divisor below.
  if (span <= 0) return;
  double ceilings[8];
  for (int t = 0; t < 8; ++t) {
    ceilings[t] = HistogramScaleStep(histogram[t], HistogramMean(histogram[t], t < 4 ? sourcePixels : resultPixels));
  }
  auto height = [&](int table, int index) {
    // An empty table can give no scale; height 0 avoids dividing by it.
    if (ceilings[table] <= 0) return 0;
    return std::min(bars, static_cast<int>(histogram[table][index] * bars / ceilings[table] + 0.5));
  };
  auto column = [&](int k, int top, COLORREF colour) {
    if (top > 0) WithPen(dc, colour, [&] { Line(dc, k, g.bottom - 2, k, g.bottom - 2 - top); });
  };
  // Keeps the table index valid when the current channel lies outside 0 to 3.
  const int shown = std::clamp(nChannel, 0, 3);
  for (int k = g.left + 1; k <= g.right - 2; ++k) {
    // Spreads the levels over the columns: with a span of 510, column offset 100 shows level 50.
    // Wide graphs repeat levels, narrow ones skip some.
    const int index = static_cast<int>((k - g.left - 1) * 255.0 / span + 0.5);
    const int before = height(shown, index);
    if (!resultValid) {
      column(k, before, RGB(102, 102, 102));
      continue;
    }
    const int after = height(shown + 4, index);
    if (before > 0 && after > 0) {
      // The taller bar goes first and the shorter one over it, so both stay visible. With 30
      // before and 50 after, a medium grey bar of 50 is covered by a dark one up to 30.
      column(k, std::max(before, after), after > before ? RGB(136, 136, 136) : RGB(221, 221, 221));
      column(k, std::min(before, after), RGB(102, 102, 102));
    } else {
      column(k, before, RGB(221, 221, 221));
      column(k, after, RGB(136, 136, 136));
    }
  }
  if (!showColorHistograms) return;
  const COLORREF outlines[3] = {RGB(255, 170, 170), RGB(170, 255, 170), RGB(170, 170, 255)};
  for (int c = 1; c <= 3; ++c) {
    // The current channel is already there as bars.
    if (c == nChannel) continue;
    const int table = resultValid ? c + 4 : c;
    int slots[3] = {0, 0, 0};
    std::vector<POINT> line;
    for (int k = g.left + 1; k <= g.right - 2; ++k) {
      const int index = static_cast<int>((k - g.left - 1) * 255.0 / span + 0.5);
      // The outline takes the highest of three slots filled in turn by level, which bridges the
      // gaps a stretched histogram shows: heights 10, 0, 12 are drawn as 10, 10, 12.
      slots[index % 3] = height(table, index);
      line.push_back(POINT{k, g.bottom - 2 - *std::max_element(std::begin(slots), std::end(slots))});
    }
    WithPen(dc, outlines[c - 1], [&] { Polyline(dc, line.data(), static_cast<int>(line.size())); });
  }
}

void CCurvesEditorCtrl::DrawCurve(HDC dc) {
  const RECT& g = graphRect;
  const int w = std::abs(g.right - g.left), h = std::abs(g.bottom - g.top), inset = w / 15;
  for (int k = 1; k <= 3; ++k) {
    const int y = g.top + static_cast<int>(k * h * 0.25 + 0.5), x = g.left + static_cast<int>(k * w * 0.25 + 0.5);
    DrawDashedLine(dc, POINT{g.left + inset, y}, POINT{g.right - inset, y}, 2, 5);
    DrawDashedLine(dc, POINT{x, g.top + inset}, POINT{x, g.bottom - inset}, 2, 5);
  }
  // The diagonal from bottom left to top right is where output equals input, a reference for
  // judging the curve.
  DrawDottedLine(dc, POINT{g.left, g.bottom}, POINT{g.right, g.top}, 10, RGB(0, 0, 0));
  if (screenPoints.empty()) return;
  const HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  // Left of the first point the curve is drawn flat at that point's output; the last LineTo does
  // the same on the right.
  MoveToEx(dc, g.left, screenPoints.front().y, nullptr);
  LineTo(dc, screenPoints.front().x, screenPoints.front().y);
  if (linear) {
    for (const POINT& p : screenPoints) LineTo(dc, p.x, p.y);
  } else {
    // Room for 30 spline points per curve point; the resize then cuts the buffer to the count
    // RenderCRSpline returns.
    std::vector<POINT> line(screenPoints.size() * 30);
    line.resize(RenderCRSpline(screenPoints.data(), static_cast<int>(screenPoints.size()), line.data(), 30, TRUE));
    for (const POINT& p : line) LineTo(dc, p.x, p.y);
  }
  if (screenPoints.back().x != g.right) LineTo(dc, g.right, screenPoints.back().y);
  SelectObject(dc, old);
}
