// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama_wizard/manual_correct_dialog.h"

#include <algorithm>

#include "kba/registry.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/button.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

// Edits the matched points of two photos in two child views and writes them back to the photo
// records only on OK. Point i of the first view and point i of the second form a pair, so
// selecting and deleting act on both views with the same index. The views report selections, new
// points, drops and vertical scrolling as messages, which WindowProc routes to the handlers. A new
// point in one view is answered by appending a counterpart to the other, which brings the two
// lists level again.
constexpr wchar_t kRegistryKey[] = L"Dialogs\\PanoramaManualCorrect";
constexpr wchar_t kSnapValue[] = L"CorrectPointPosition";
// A fallback counterpart stays this far inside its photo.
constexpr float kFallbackInset = 4;
constexpr int kSnapRadius = 5;
constexpr UINT kBottomLeftItems[] = {CManualCorrect::kZoomIn,      CManualCorrect::kZoomOut,
                                     CManualCorrect::kZoom2,       CManualCorrect::kZoomFit,
                                     CManualCorrect::kDeletePoint, CManualCorrect::kDeleteAll,
                                     CManualCorrect::kSnapCheck};

RECT ChildRect(HWND dialog, UINT id) {
  RECT rect{};
  ::GetWindowRect(::GetDlgItem(dialog, id), &rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace

CManualCorrect::CManualCorrect(UINT templateId, CWnd* parent) : CExtDialog(templateId, parent), templateId_(templateId) {
  strRegistryKey = kRegistryKey;
}

CManualCorrect::~CManualCorrect() = default;

int CManualCorrect::Run(CWnd* parent, sPanoramaImage* first, sPanoramaImage* second, CPanoramaData* data) {
  m_pParentWnd = parent;
  // Set before DoModal, because OnInitDialog fills the views from these records.
  firstImage = first, secondImage = second, project = data;
  if (DoModal() != IDOK) return 0;
  // Points lie as consecutive x, y floats, so three points copy six values.
  std::copy(&firstView.points[0][0], &firstView.points[0][0] + 2 * firstView.pointCount, &first->nextPoints[0][0]);
  first->nextPointCount = firstView.pointCount;
  std::copy(&secondView.points[0][0], &secondView.points[0][0] + 2 * secondView.pointCount,
            &second->prevPoints[0][0]);
  second->prevPointCount = secondView.pointCount;
  return 1;
}

BOOL CManualCorrect::OnInitDialog() {
  CExtDialog::OnInitDialog();
  firstView.SetImage(firstImage->hPreview, firstImage->hWork, firstImage->previewWidth, firstImage->previewHeight,
                     firstImage->nextPoints, firstImage->nextPointCount);
  secondView.SetImage(secondImage->hPreview, secondImage->hWork, secondImage->previewWidth,
                      secondImage->previewHeight, secondImage->prevPoints, secondImage->prevPointCount);
  const HWND firstPlace = ::GetDlgItem(m_hWnd, kFirstPlaceholder), secondPlace = ::GetDlgItem(m_hWnd, kSecondPlaceholder);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const RECT a = ChildRect(m_hWnd, kFirstPlaceholder), b = ChildRect(m_hWnd, kSecondPlaceholder);
  // Left and top are kept as positions, right and bottom as margins: with a client width of 600
  // and a second placeholder ending at 590, the right value is 10. Measured before
  // RestoreWindowPlacement, while the controls still stand where the template put them.
  viewArea_ = RECT{a.left, a.top, client.right - b.right, client.bottom - b.bottom};
  viewGap_ = IsColumn() ? b.top - a.bottom : b.left - a.right;
  firstView.Create(this, firstPlace, 0);
  secondView.Create(this, secondPlace, 1);
  ::ShowWindow(firstPlace, SW_HIDE);
  ::ShowWindow(secondPlace, SW_HIDE);
  for (UINT id : kBottomLeftItems) resizeStack.AddDlgItem(m_hWnd, static_cast<int>(id), RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  for (int id : {IDOK, IDCANCEL}) resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  RestoreWindowPlacement();
  // Places the views even if restoring the placement brought no WM_SIZE.
  LayoutViews();
  snapPoints = KbaLoadRegIntW(kRegistryKey, kSnapValue, 1, 0, 1, 0);
  UpdateData(FALSE);
  ScrollFirstToEnd();
  return TRUE;
}

void CManualCorrect::DoDataExchange(CDataExchange* pDX) {
  CExtDialog::DoDataExchange(pDX);
  DDX_Check(pDX, kSnapCheck, snapPoints);
}

void CManualCorrect::OnOK() {
  // Brings snapPoints up to date with the check box before it is saved. Cancel does not come
  // through here, so it leaves the stored choice alone.
  UpdateData(TRUE);
  KbaSaveRegIntW(kRegistryKey, kSnapValue, snapPoints, 0);
  CExtDialog::OnOK();
}

void CManualCorrect::LayoutViews() {
  // WM_SIZE can arrive before OnInitDialog has created both views.
  if (firstView.m_hWnd == nullptr || secondView.m_hWnd == nullptr) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int left = viewArea_.left, top = viewArea_.top;
  const int right = client.right - viewArea_.right, bottom = client.bottom - viewArea_.bottom;
  if (IsColumn()) {
    const int h = std::max(0, (bottom - top - viewGap_) / 2);
    ::MoveWindow(firstView.m_hWnd, left, top, right - left, h, TRUE);
    ::MoveWindow(secondView.m_hWnd, left, top + h + viewGap_, right - left, h, TRUE);
  } else {
    // With left 10, right 592 and a gap of 11, each view gets 571 / 2 = 285 pixels and the second
    // starts at 306; the odd pixel stays free at the right. The lower bound of 0 covers a dialog
    // too small for the gap.
    const int w = std::max(0, (right - left - viewGap_) / 2);
    ::MoveWindow(firstView.m_hWnd, left, top, w, bottom - top, TRUE);
    ::MoveWindow(secondView.m_hWnd, left + w + viewGap_, top, w, bottom - top, TRUE);
  }
}

void CManualCorrect::ScrollFirstToEnd() {
  // Brings the edge of the first photo that faces the second into view. In a row the vertical
  // position is kept.
  firstView.ScrollTo(firstView.MaxScrollX(), IsColumn() ? firstView.MaxScrollY() : firstView.scrollY);
}

// ---- Points ----

POINT CManualCorrect::MeanOffset() const {
  // While a new point is being added, one view holds a point more; taking the smaller count leaves
  // that unpaired point out.
  const int n = std::min(firstView.pointCount, secondView.pointCount);
  if (n == 0) return POINT{0, 0};
  int sumX = 0, sumY = 0;
  for (int i = 0; i < n; ++i) {
    // Each difference is made whole before summing: 100.3 - 20.6 + 0.5 = 80.2 counts as 80. Two
    // pairs giving 80 and 83 then have the mean 163 / 2 = 81.
    sumX += static_cast<int>(firstView.points[i][0] - secondView.points[i][0] + 0.5f);
    sumY += static_cast<int>(firstView.points[i][1] - secondView.points[i][1] + 0.5f);
  }
  return POINT{sumX / n, sumY / n};
}

void CManualCorrect::SetMatcherImages() {
  matcher.SetParameters(project->overlapPercentX, project->overlapPercentY, project->focal35, project->maxRotation);
  matcher.SetImages(firstImage->hPreview, secondImage->hPreview, 0);
}

void CManualCorrect::OnPointAdded() {
  // The view with fewer points is the one that lacks the counterpart; the new point is the last
  // one in the other view.
  const bool intoSecond = secondView.pointCount < firstView.pointCount;
  CCorrectImage& from = intoSecond ? firstView : secondView;
  CCorrectImage& into = intoSecond ? secondView : firstView;
  // The pairs both views held before the new point; the counterpart is looked for there.
  const POINT mean = MeanOffset();
  // The mean is first minus second, so it is subtracted when going into the second view: with a
  // mean of 300, x = 350 in the first photo leads to 50 in the second.
  const int sign = intoSecond ? -1 : 1;
  const int dx = sign * mean.x, dy = sign * mean.y;
  SetMatcherImages();
  const float* source = from.points[from.pointCount - 1];
  float target[2] = {};
  if (!matcher.MatchPointInOverlap(source, target, intoSecond ? 2 : 1, dx, dy)) {
    // Without a match the shifted point is used, held inside the photo: at a width of 400, x stays
    // between 4 and 396.
    target[0] = std::clamp(source[0] + dx, kFallbackInset, into.width - kFallbackInset);
    target[1] = std::clamp(source[1] + dy, kFallbackInset, into.height - kFallbackInset);
  }
  into.AppendPoint(target[0], target[1]);
  SelectBoth(into.pointCount - 1);
}

void CManualCorrect::OnPointDropped(int index, int view) {
  // The box may have been clicked since the last exchange, so snapPoints is read again at each
  // drop.
  UpdateData(TRUE);
  if (!snapPoints) return;
  CCorrectImage& moved = view == 0 ? firstView : secondView;
  const CCorrectImage& other = view == 0 ? secondView : firstView;
  // A point without a partner at the same index has nothing to snap to.
  if (index < 0 || index >= moved.pointCount || index >= other.pointCount) return;
  SetMatcherImages();
  if (matcher.SnapPoint(other.points[index], moved.points[index], view == 0 ? 1 : 2, kSnapRadius)) {
    ::InvalidateRect(moved.m_hWnd, nullptr, FALSE);
  }
}

void CManualCorrect::SelectBoth(int index) {
  firstView.Select(index);
  secondView.Select(index);
}

void CManualCorrect::DeleteSelected() {
  // The first view's selection takes precedence. Its index is removed from both views, so the
  // later pairs move down together and stay aligned.
  const int index = firstView.selected >= 0 ? firstView.selected : secondView.selected;
  if (index < 0) return;
  firstView.RemovePoint(index);
  secondView.RemovePoint(index);
}

void CManualCorrect::DeleteAll() {
  firstView.RemoveAllPoints();
  secondView.RemoveAllPoints();
}

void CManualCorrect::Zoom(UINT command) {
  const bool column = IsColumn();
  // Taken before zooming, which changes the scroll range. A view with nothing to scroll (position
  // and maximum both 0) also counts as at the end, so zooming in from there shows the edge facing
  // the other photo.
  const bool atEnd = column ? firstView.scrollY >= firstView.MaxScrollY() : firstView.scrollX >= firstView.MaxScrollX();
  for (CCorrectImage* view : {&firstView, &secondView}) {
    if (command == kZoomIn) view->ZoomIn();
    if (command == kZoomOut) view->ZoomOut();
    if (command == kZoom2) view->ZoomTo(2.0f);
    if (command == kZoomFit) view->ZoomToFit();
  }
  if ((command == kZoomIn || command == kZoom2) && atEnd) ScrollFirstToEnd();
}

BOOL CManualCorrect::PreTranslateMessage(MSG* msg) {
  // Caught before the message reaches the focused control, so Delete works whichever child of the
  // dialog has the focus.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_DELETE) {
    DeleteSelected();
    return TRUE;
  }
  return CExtDialog::PreTranslateMessage(msg);
}

LRESULT CManualCorrect::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kCorrectSelectPoint: SelectBoth(static_cast<int>(wParam)); return 0;
    case kCorrectPointAdded: OnPointAdded(); return 0;
    case kCorrectPointDragged: OnPointDropped(static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case kCorrectScrolledY: {
      CCorrectImage& other = lParam == 0 ? secondView : firstView;
      // Photos in a row scroll vertically together; lParam tells which view moved, and the other
      // one follows. In a column they scroll independently.
      if (!IsColumn()) other.ScrollTo(other.scrollX, static_cast<int>(wParam));
      return 0;
    }
    case WM_COMMAND: {
      const UINT id = LOWORD(wParam);
      if (id == kZoomIn || id == kZoomOut || id == kZoom2 || id == kZoomFit) {
        Zoom(id);
        return 0;
      }
      if (id == kDeletePoint) {
        DeleteSelected();
        return 0;
      }
      if (id == kDeleteAll) {
        DeleteAll();
        return 0;
      }
      break;
    }
    case WM_SIZE: {
      const LRESULT result = CExtDialog::WindowProc(message, wParam, lParam);
      LayoutViews();
      return result;
    }
    default: break;
  }
  return CExtDialog::WindowProc(message, wParam, lParam);
}
