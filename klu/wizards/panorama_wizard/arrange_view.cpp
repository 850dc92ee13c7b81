// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama_wizard/arrange_view.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_fills.h"
#include "kba/kim_image_ref.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/wizards/panorama/point_matcher.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Guesses from picture content in which direction a project's photos follow one another, and lets
// the user reorder their preview cells by dragging. A press stores the hit cell in dragIndex,
// moves turn the pointer into an insertion position in dropIndex, and the release rotates the
// image array and clears both to -1. Hit testing, marker and frame take cell positions from
// GetCellOrigin, so they follow the scroll position. While the pointer is held beside the window,
// a timer keeps the row scrolling.
constexpr UINT_PTR kScrollTimer = 1;
constexpr UINT kScrollDelay = 200;
constexpr int kHalvedFrom = 200;
constexpr int kResampleMode = 3;
constexpr int kGuessOverlap = 30;
constexpr int kSureSideBySide = 6;
constexpr int kSureScore = 5;
constexpr int kDoubtfulScore = 3;

// The previews the guess compares: halved when the first is wider than 200 pixels.
std::vector<std::unique_ptr<KimImageRef>> GuessCopies(const CPanoramaData& project, int count) {
  std::vector<std::unique_ptr<KimImageRef>> copies;
  // The first preview's width decides for all copies, so that they keep a common scale: 201 pixels
  // halves every one, 200 halves none.
  const bool halve = KIMWidth(project.images[0].hPreview) > kHalvedFrom;
  for (int i = 0; i < count; ++i) {
    const HIMAGE preview = project.images[i].hPreview;
    const int w = std::max(KIMWidth(preview) / 2, 1), h = std::max(KIMHeight(preview) / 2, 1);
    copies.push_back(std::make_unique<KimImageRef>(
        halve ? KIMNewSizeImageEx(preview, w, h, kResampleMode, nullptr) : KIMCreateImageFrom(preview, 0)));
  }
  return copies;
}

// The consistent fast strip matches of b against a, side by side or stacked.
int StripScore(CPointMatcher* matcher, HIMAGE a, HIMAGE b, int vertical) {
  matcher->SetImages(a, b, 1);
  matcher->overlapPercent = kGuessOverlap;
  return matcher->MatchOverlapFast(vertical);
}

}  // namespace

CArrange::~CArrange() = default;

void CArrange::SortByName(int order) {
  if (project == nullptr) return;
  project->SortImagesByName(order);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

int CArrange::GuessArrangement() {
  if (project == nullptr || project->imageCount < 2) return kArrangeUndecided;
  // Three photos give at most two neighbouring pairs to compare.
  const int count = std::min(project->imageCount, 3);
  for (int i = 0; i < count; ++i) {
    if (project->images[i].hPreview == 0) return kArrangeUndecided;
  }
  CPointMatcher matcher;
  matcher.Init();
  matcher.SetParameters(project->overlapPercentX, project->overlapPercentY, project->focal35, project->maxRotation);
  const std::vector<std::unique_ptr<KimImageRef>> copies = GuessCopies(*project, count);
  for (const auto& copy : copies) {
    if (!*copy) return kArrangeUndecided;
  }
  std::array<int, 4> totals{};
  for (int i = 1; i < count; ++i) {
    const HIMAGE previous = copies[i - 1]->Get(), current = copies[i]->Get();
    std::array<int, 4> scores{};
    scores[kArrangeLeftToRight] = StripScore(&matcher, previous, current, 0);
    // A score of 7 or more settles the question without the three other matches, for the second
    // pair too, whatever the first pair added to the totals.
    if (scores[kArrangeLeftToRight] > kSureSideBySide) return kArrangeLeftToRight;
    scores[kArrangeTopToBottom] = StripScore(&matcher, previous, current, 1);
    // Swapping the two images tests the opposite direction with the same strip matcher.
    scores[kArrangeRightToLeft] = StripScore(&matcher, current, previous, 0);
    scores[kArrangeBottomToTop] = StripScore(&matcher, current, previous, 1);
    int best = -1, bestScore = 0, second = 0;
    for (int direction : {kArrangeLeftToRight, kArrangeTopToBottom, kArrangeRightToLeft, kArrangeBottomToTop}) {
      totals[direction] += scores[direction];
      if (scores[direction] > bestScore) second = bestScore, bestScore = scores[direction], best = direction;
    }
    if (i == 1 && best >= 0 && bestScore >= kSureScore && second < kDoubtfulScore) return best;
  }
  int chosen = kArrangeUndecided;
  // Without an early verdict the highest sum over the pairs wins. A tie goes to the lower
  // direction number, and the result stays undecided when no sum is above zero.
  for (int direction = 0; direction < 4; ++direction) {
    if (totals[direction] > 0 && (chosen < 0 || totals[direction] > totals[chosen])) chosen = direction;
  }
  return chosen;
}

void CArrange::FitIfSmall() {
  if (project == nullptr) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (GetContentWidth() <= client.right && GetContentHeight() <= client.bottom) ZoomToWindow();
}

// ---- Grid geometry ----

POINT CArrange::GetCellOrigin(int index) const {
  // At least one column, because the count divides the index below. With 3 per row, index 5 lands
  // in row 1, column 2.
  const int c = std::max(CellsPerRow(), 1);
  const int row = index / c, column = index % c;
  return POINT{GetCenterOffsetX() + margin - scrollX + column * (project->cellWidth + gap),
               GetCenterOffsetY() + margin - scrollY + row * GetRowPitch()};
}

// With drop set, the result is an insertion position: the photo goes in front of that index, and
// imageCount means after the last one. Without it, only a point inside a cell counts.
int CArrange::HitTest(int x, int y, BOOL drop) const {
  if (project == nullptr || project->imageCount == 0) return -1;
  // The gap to the left of a cell counts as that cell when dropping: with a gap of 10 and a cell
  // 100 wide at x 120, columns 110 to 219 match.
  const int widen = drop ? gap : 0;
  const int cw = project->cellWidth, ch = project->cellHeight;
  for (int index = 0; index < project->imageCount; ++index) {
    const POINT cell = GetCellOrigin(index);
    if (x >= cell.x - widen && x < cell.x + cw && y >= cell.y - widen && y < cell.y + ch + widen) return index;
  }
  if (!drop) return -1;
  const POINT first = GetCellOrigin(0), last = GetCellOrigin(project->imageCount - 1);
  if (project->layout == 2) {
    if (x < first.x - gap || x >= first.x + cw + gap) return -1;
    if (y >= last.y + ch) return project->imageCount;
    return y < first.y - gap ? 0 : -1;
  }
  if (y < first.y - gap || y >= first.y + ch + gap) return -1;
  if (x >= last.x + cw) return project->imageCount;
  return x < first.x - gap ? 0 : -1;
}

// ---- Dragging ----

void CArrange::DrawMarker(int index, bool show) {
  if (index < 0 || project == nullptr || project->imageCount == 0) return;
  const bool after = index >= project->imageCount;
  const POINT cell = GetCellOrigin(after ? project->imageCount - 1 : index);
  const int cw = project->cellWidth, ch = project->cellHeight;
  RECT bar{};
  if (project->layout == 2) {
    // Centres a 3-pixel bar in the gap before the cell, or after the last one. With a gap of 10
    // and a cell starting at 120, it covers 114 to 116.
    const int y = (after ? cell.y + ch + gap : cell.y) - gap / 2 - 1;
    bar = RECT{cell.x, y, cell.x + cw, y + 3};
  } else {
    const int x = (after ? cell.x + cw + gap : cell.x) - gap / 2 - 1;
    bar = RECT{x, cell.y, x + 3, cell.y + ch};
  }
  const HDC dc = ::GetDC(m_hWnd);
  FillRect(dc, &bar, ::GetSysColorBrush(show ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  ::ReleaseDC(m_hWnd, dc);
}

void CArrange::DrawDragFrame(HDC dc, bool show) const {
  // Comes before any use of the project's cells, so a call with no drag under way draws nothing.
  if (dragIndex < 0 || dragIndex >= project->imageCount) return;
  const POINT cell = GetCellOrigin(dragIndex);
  const RECT frame{cell.x - 3, cell.y - 3, cell.x + project->cellWidth + 4, cell.y + project->cellHeight + 4};
  DrawFrameRect(dc, frame, PS_SOLID, 2, ::GetSysColor(show ? COLOR_HIGHLIGHT : COLOR_WINDOW));
}

void CArrange::OnButtonDown(POINT point) {
  const int hit = HitTest(point.x, point.y, FALSE);
  if (hit < 0) return;
  ::SetCapture(m_hWnd);
  dragIndex = hit;
  const HDC dc = ::GetDC(m_hWnd);
  DrawDragFrame(dc, true);
  ::ReleaseDC(m_hWnd, dc);
}

// Scrolls by one cell and its gap when the pointer is left or right of the window, and reports
// whether the position really changed.
bool CArrange::ScrollTowards(POINT point) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int pitch = project->cellWidth + gap;
  const int before = scrollX;
  if (point.x > client.right && scrollX < GetContentWidth() - pageWidth) {
    ScrollToX(scrollX + pitch);
  } else if (point.x < 0 && scrollX > 0) {
    ScrollToX(scrollX - pitch);
  }
  if (scrollX == before) return false;
  ::UpdateWindow(m_hWnd);
  return true;
}

void CArrange::OnMouseMove(POINT point) {
  if (dragIndex < 0) return;
  // The flag keeps further moves from restarting the timer, which would put off its next tick.
  if (ScrollTowards(point) && !autoScrolling) {
    ::SetTimer(m_hWnd, kScrollTimer, kScrollDelay, nullptr);
    autoScrolling = 1;
  }
  int hit = HitTest(point.x, point.y, TRUE);
  // Dropping photo 2 at position 2 or 3 would leave the order as it is, so neither shows a marker.
  if (hit == dragIndex || hit == dragIndex + 1) hit = -1;
  if (hit == dropIndex) return;
  DrawMarker(dropIndex, false);
  dropIndex = hit;
  DrawMarker(dropIndex, true);
}

// Carries on scrolling while the pointer rests outside and sends no moves. The timer ends itself
// at the first tick that cannot scroll or finds the drag over.
void CArrange::OnTimer() {
  POINT cursor{};
  ::GetCursorPos(&cursor);
  ::ScreenToClient(m_hWnd, &cursor);
  if (dragIndex >= 0 && ScrollTowards(cursor)) return;
  ::KillTimer(m_hWnd, kScrollTimer);
  autoScrolling = 0;
}

// Here `to` is the final index, not an insertion position. In A B C D E, moving 1 to 3 gives A C D
// B E, and moving 3 to 1 gives A D B C E.
void CArrange::MoveImage(int from, int to) {
  sPanoramaImage* images = project->images;
  if (from < to) {
    std::rotate(images + from, images + from + 1, images + to + 1);
  } else {
    std::rotate(images + to, images + from, images + from + 1);
  }
}

void CArrange::OnButtonUp() {
  if (dragIndex < 0) return;
  DrawMarker(dropIndex, false);
  ::ReleaseCapture();
  if (dropIndex < 0 || dropIndex == dragIndex) {
    const HDC dc = ::GetDC(m_hWnd);
    DrawDragFrame(dc, false);
    ::ReleaseDC(m_hWnd, dc);
  } else {
    // Taking the photo out shifts the later ones down by one: photo 1 dropped at position 4 ends
    // at index 3. This also keeps a drop at imageCount inside the array.
    MoveImage(dragIndex, dragIndex < dropIndex ? dropIndex - 1 : dropIndex);
    project->FreeResults();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  dragIndex = dropIndex = -1;
}

LRESULT CArrange::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The macros keep the sign, which ScrollTowards needs: under capture, x is negative left of the
  // window.
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_LBUTTONDOWN: OnButtonDown(point); break;
    case WM_MOUSEMOVE: OnMouseMove(point); break;
    case WM_LBUTTONUP: OnButtonUp(); break;
    case WM_TIMER:
      if (wParam == kScrollTimer) OnTimer();
      break;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) {
            Paint(dc, nullptr, 0, FALSE);
            // Painting the cells would otherwise lose the frame of a drag in progress, so it goes
            // on top afterwards.
            if (project != nullptr) DrawDragFrame(dc, true);
          })) {
        return 0;
      }
      break;
    default: break;
  }
  return CPanoramaDlgObject::WindowProc(message, wParam, lParam);
}
