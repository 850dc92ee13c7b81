// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/align/remove_movement_wizard.h"

#include <algorithm>
#include <iterator>

#include "kba/image_crop.h"
#include "kba/kim_image_ref.h"
#include "kba/registry.h"
#include "klu/browser/task_wizard_launch.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "klu/wizards/anaglyph/tool_buttons.h"
#include "platform/ui/button.h"
#include "platform/gdi/draw.h"
#include "platform/ui/dialog.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Turns drags, slider moves and clicks on the create-image page into passes over the image set.
// The page copies its settings into the preview control, which starts the pass and then shows the
// result held by the set. A rectangle dragged in manual mode goes through a modal dialog that
// picks a shot, is pasted at once and is also remembered for later passes. The settings must be
// read before a pass starts, because passes use the control's copy and not the page's.
constexpr UINT kFinalBusyText = 30233, kPreviewBusyText = 30234, kDropRegionsQuestion = 30038;
constexpr UINT kSelectCursor = 21566, kPanCursor = 21569;
constexpr wchar_t kFeatherValue[] = L"BlurValue";
constexpr int kItemInset = 13, kCropInset = 6;

// Initialising this constant registers the wizard for its command during static initialisation;
// the value itself is of no interest, but without the constant the command would not get this
// runner.
const bool kRunnerInstalled = [] {
  SetTaskWizardRunner(kRemoveMovementCommand, [](const TaskWizardLaunch& launch) {
    return RunRemoveMovementWizard(launch.parent, launch.registryKey.c_str(), launch.flags, launch.context,
                                   launch.folder);
  });
  return true;
}();

HCURSOR Cursor(UINT id, const wchar_t* stock) {
  const HCURSOR own = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
  return own ? own : ::LoadCursorW(nullptr, stock);
}

// The casts keep the sign: with the mouse captured a drag can leave the window at the left or top,
// and x = -5 would otherwise read as 65531.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// The crop of the shot's working image to the window, everything outside the rectangle white.
HIMAGE ShotCrop(HIMAGE work, const RECT& window, const RECT& rect) {
  const HIMAGE crop = KIMCropImageEx(work, &window, 0);
  if (!crop) return 0;
  // The crop counts from its own corner, so this offset is added back before comparing with the
  // rectangle, which is in pixels of the whole shot.
  const int left = std::max<int>(0, window.left), top = std::max<int>(0, window.top);
  for (int y = 0; y < KIMHeight(crop); ++y) {
    // Rows are stored from the bottom up: in a crop 100 high, the top row is stored row 99. The
    // fill below counts on three bytes per pixel.
    BYTE* row = KIMGetBits(crop) + static_cast<size_t>(KIMHeight(crop) - 1 - y) * KIMGetScanBytes(crop);
    for (int x = 0; x < KIMWidth(crop); ++x) {
      const int ix = left + x, iy = top + y;
      if (ix < rect.left || ix > rect.right || iy < rect.top || iy > rect.bottom) std::fill_n(row + 3 * x, 3, 255);
    }
  }
  return crop;
}

}  // namespace

std::pair<int, int> ManualCropSpan(int low, int high, int size, int side) {
  const int length = high - low + 1;
  if (size <= side) return {low, low + size - 1};
  if (length >= side) return {low, high};
  // Half the missing length goes before the span, then the window is pushed back inside the image.
  // With size 600 and side 100, the span 100 to 139 lacks 60 and becomes 70 to 169; 580 to 599
  // would start at 540 and is moved to 500 to 599.
  int first = std::max(0, low - (side - length) / 2);
  first = std::min(first, size - side);
  return {first, first + side - 1};
}

// ---- Preview ----

void CRemoveMovementControl::Recompute() {
  // A changed feather or check box leaves the fingerprint of the working images as it was, so the
  // kept maps serve again.
  ComputeRemoveMovement(m_pImageSet, m_options, m_regions, false, m_pWizard, &m_mapsFingerprint);
  ShowPicture();
  Refresh();
}

bool CRemoveMovementControl::ComputeFinal() {
  return ComputeRemoveMovement(m_pImageSet, m_options, m_regions, true, m_pWizard, &m_mapsFingerprint);
}

void CRemoveMovementControl::ShowLine(UINT textId) {
  SetMessageTexts(LoadText(textId).c_str(), L"");
  // The text is painted before returning, as the callers go straight on to a pass without going
  // back to the message loop.
  m_displayState = kPreviewShowLine;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

void CRemoveMovementControl::ShowPicture() {
  m_displayState = kPreviewShowImage;
  SetImage(m_pImageSet->GetResultImage(), FALSE);
}

void CRemoveMovementControl::ChooseRegionSource(const RECT& rect) {
  const WaitCursor wait;
  if (!m_pImageSet->GetResultImage()) return;
  CManualRemoveDlg dialog(this, m_pImageSet, rect);
  if (dialog.DoModal() != IDOK || dialog.m_chosen < 0) return;
  // The region takes the feather in force now, so moving the slider later does not alter it.
  // Pasting it directly spares a whole pass; the list entry lets later passes, the full-size one
  // included, paste it again.
  const ManualRegion region{rect.left, rect.top, rect.right, rect.bottom, dialog.m_chosen, m_options.feather};
  PasteRegionIntoResult(m_pImageSet, region);
  m_regions.push_back(region);
  ShowPicture();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// DrawFocusRect inverts pixels, so a second call with the same corners erases the band. Every
// change of m_end therefore needs one call before and one after it. A band without width or height
// is skipped both times, which keeps the calls paired.
void CRemoveMovementControl::DrawBand() const {
  if (m_start.x == m_end.x || m_start.y == m_end.y) return;
  const RECT band{std::min(m_start.x, m_end.x), std::min(m_start.y, m_end.y), std::max(m_start.x, m_end.x),
                  std::max(m_start.y, m_end.y)};
  const HDC dc = ::GetDC(m_hWnd);
  ::DrawFocusRect(dc, &band);
  ::ReleaseDC(m_hWnd, dc);
}

void CRemoveMovementControl::EndBand() {
  ::ReleaseCapture();
  // The drag has to be over before the dialog opens, because its modal loop still delivers
  // messages to this window.
  m_dragging = false;
  if (m_start.x == m_end.x || m_start.y == m_end.y) return;
  DrawBand();
  POINT a{}, b{};
  ClientToImage(m_start, &a);
  ClientToImage(m_end, &b);
  // Sorting the corners lets a drag run in any direction: image points (300, 200) and (100, 50)
  // give left 100, top 50, right 300, bottom 200.
  ChooseRegionSource(RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
}

LRESULT CRemoveMovementControl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT pixel{};
  switch (msg) {
    case WM_LBUTTONDOWN:
      ::SetFocus(m_hWnd);
      // In automatic mode the left button belongs to the base class.
      if (!m_manual) break;
      // A press outside the picture starts no band, but is still kept from the base class.
      if (ClientToImage(PointOf(lParam), &pixel)) {
        m_start = m_end = PointOf(lParam);
        m_dragging = true;
        ::SetCapture(m_hWnd);
      }
      return 0;
    case WM_MOUSEMOVE:
      // While the middle button pans, moves go to the base class even in manual mode.
      if (!m_manual || m_panning) break;
      if (m_dragging) {
        DrawBand();
        m_end = PointOf(lParam);
        DrawBand();
      }
      return 0;
    case WM_LBUTTONUP:
      if (!m_manual) break;
      if (m_dragging) EndBand();
      return 0;
    case WM_MBUTTONDOWN:
      // A press off the picture is swallowed here, so neither this class nor the base sees a pan
      // begin.
      if (!ClientToImage(PointOf(lParam), &pixel)) return 0;
      m_panning = true;
      ::SetCursor(Cursor(kPanCursor, IDC_SIZEALL));
      break;
    case WM_MBUTTONUP:
      m_panning = false;
      ::SetCursor(Cursor(kSelectCursor, IDC_CROSS));
      break;
    case WM_SETCURSOR: {
      POINT point{};
      ::GetCursorPos(&point);
      ::ScreenToClient(m_hWnd, &point);
      if (LOWORD(lParam) != HTCLIENT || !ClientToImage(point, &pixel)) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
      } else if (m_manual && !m_panning) {
        ::SetCursor(Cursor(kSelectCursor, IDC_CROSS));
      } else {
        ::SetCursor(Cursor(kPanCursor, IDC_SIZEALL));
      }
      // TRUE stops the default handling, which would put another cursor in place of the one just
      // set.
      return TRUE;
    }
    default: break;
  }
  return CImagePreviewControlBase::WindowProc(msg, wParam, lParam);
}

// ---- Choosing a rectangle's shot ----

CManualRemoveDlg::CManualRemoveDlg(CWnd* parent, const CWizardImageSet* set, const RECT& rect)
    : CDialog(kTemplate, parent), m_pImageSet(set), m_rect(rect) {}

BOOL CManualRemoveDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const HWND placeholder = ::GetDlgItem(m_hWnd, kListId);
  RECT client{};
  ::GetClientRect(placeholder, &client);
  m_itemSize = client.right - kItemInset;
  // Items are square, so their total height is the width times the number of shots. With a width
  // of 200, three shots need 600; a list 500 high would scroll, and the items give up the bar's
  // width.
  if (client.bottom - 1 < m_itemSize * m_pImageSet->GetCount()) m_itemSize -= ::GetSystemMetrics(SM_CXVSCROLL);
  m_list.imagesWithoutMedia = TRUE;
  m_list.EnableKeyboardFocus(TRUE);
  m_list.CreateFromPlaceholder(this, kListId, TRUE);
  m_list.SetItemSize(m_itemSize, m_itemSize);
  FillImageList();
  ::SetFocus(m_list.m_hWnd);
  if (m_list.GetItemCount() > 0) m_list.SetCurSel(0, FALSE, TRUE);
  // FALSE tells the dialog manager that the focus has been set here already.
  return FALSE;
}

void CManualRemoveDlg::FillImageList() {
  if (m_pImageSet->GetCount() == 0) return;
  int width = 0, height = 0;
  m_pImageSet->GetWorkImageSize(0, &width, &height);
  const int side = m_itemSize - kCropInset;
  // One window, computed from shot 0, serves all shots, so the crops show the same place and can
  // be compared.
  const auto [left, right] = ManualCropSpan(m_rect.left, m_rect.right, width, side);
  const auto [top, bottom] = ManualCropSpan(m_rect.top, m_rect.bottom, height, side);
  const RECT window{left, top, right, bottom};
  for (int i = 0; i < m_pImageSet->GetCount(); ++i) {
    ExtListItem* item = NewExtListItem();
    item->thumbnailWanted = 0;
    // Items are added in set order, even when a crop failed and is 0, because OnOK takes the list
    // index as the shot's index.
    item->thumbnail = ShotCrop(m_pImageSet->GetWorkImage(i), window, m_rect);
    m_list.AddItem(item, FALSE, TRUE);
  }
}

void CManualRemoveDlg::OnOK() {
  // Without a selection m_chosen stays -1, which the caller treats like a cancelled dialog.
  if (m_list.GetCurSel() >= 0) m_chosen = m_list.GetCurSel();
  CDialog::OnOK();
}

LRESULT CManualRemoveDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_EXTLIST_NOTIFY && HIWORD(wParam) == kExtListDoubleClick) {
    OnOK();
    return 0;
  }
  return CDialog::WindowProc(msg, wParam, lParam);
}

// ---- Create-image page ----

CRemoveMovementCreateImage::CRemoveMovementCreateImage() : CExtPropertyPage(kTemplate) {
  SetHeaderTextIds(31333, 31334);
}

BOOL CRemoveMovementCreateImage::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  // Guards the set-up: a change notice from the slider would otherwise read controls that are not
  // filled yet and start a pass.
  m_showing = true;
  m_featherSlider.CreateFromPlaceholder(kFeatherSliderId, this, 0, 100, 1.0f, 10, L"%3.0f%%", ESF_EDIT);
  // The order matters, as SetMode reaches the automatic and manual buttons by their places 4 and
  // 5.
  constexpr ToolIcon kToolIcons[] = {{kZoomInId, kZoomInIcon}, {kZoomOutId, kZoomOutIcon}, {kFitId, kFitIcon},
                                     {kActualId, 109},          {kAutomaticId, 47},          {kManualId, 62}};
  SetToolIcons(this, m_tools, kToolIcons, std::size(kToolIcons));
  const HWND placeholder = ::GetDlgItem(m_hWnd, kPreviewId);
  m_preview.CreateFromPlaceholder(this, placeholder);
  ::ShowWindow(placeholder, SW_HIDE);
  m_resizeStack.AddWindow(&m_preview, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (UINT id : {kZoomInId, kZoomOutId, kFitId, kActualId, kAutomaticId, kManualId})
    m_resizeStack.AddDlgItem(m_hWnd, static_cast<int>(id), RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  for (UINT id : {kEveryObjectId, kFeatherSliderId})
    m_resizeStack.AddDlgItem(m_hWnd, static_cast<int>(id), RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  m_options.feather = KbaLoadRegIntW(m_registryKey.GetString(), kFeatherValue, 10, 0, 100, 0);
  m_featherSlider.SetValue(static_cast<float>(m_options.feather));
  ::CheckDlgButton(m_hWnd, kEveryObjectId, m_options.showEveryObject ? BST_CHECKED : BST_UNCHECKED);
  SetMode(m_preview.m_manual);
  m_showing = false;
  return TRUE;
}

// Switching modes starts no pass and keeps the rectangles already made; only the meaning of the
// left button changes.
void CRemoveMovementCreateImage::SetMode(bool manual) {
  m_preview.m_manual = manual;
  m_tools[4].SetCheck(manual ? 0 : 1);
  m_tools[5].SetCheck(manual ? 1 : 0);
}

void CRemoveMovementCreateImage::ReadControls() {
  // Adding a half rounds to the nearest whole number: 9.6 becomes 10 and 9.4 becomes 9.
  m_options.feather = std::clamp(static_cast<int>(m_featherSlider.GetValue() + 0.5f), 0, 100);
  m_options.showEveryObject = ::IsDlgButtonChecked(m_hWnd, kEveryObjectId) == BST_CHECKED;
  m_preview.m_options = m_options;
}

BOOL CRemoveMovementCreateImage::OnSetActive() {
  CExtPropertyPage::OnSetActive();
  m_pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  m_preview.ShowLine(kPreviewBusyText);
  ReadControls();
  // Runs on each return to the page, so changes made on the points page are picked up and
  // remembered rectangles pasted again. Fitting comes afterwards, once the new picture is in
  // place.
  m_preview.Recompute();
  m_preview.ZoomToFit();
  return TRUE;
}

LRESULT CRemoveMovementCreateImage::OnWizardNext() {
  ReadControls();
  m_preview.ShowLine(kFinalBusyText);
  m_preview.ComputeFinal();
  KbaSaveRegIntW(m_registryKey.GetString(), kFeatherValue, m_options.feather, 0);
  return CExtPropertyPage::OnWizardNext();
}

BOOL CRemoveMovementCreateImage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == EN_CHANGE && id == kFeatherSliderId) {
    if (m_showing) return TRUE;
    ReadControls();
    // Once rectangles exist, a new feather waits for the next pass, though rectangles drawn from
    // now on use it at once.
    if (m_preview.m_regions.empty()) m_preview.Recompute();
    return TRUE;
  }
  if (HIWORD(wParam) != BN_CLICKED) return CExtPropertyPage::OnCommand(wParam, lParam);
  switch (id) {
    case kEveryObjectId:
      ReadControls();
      // The question comes up only when there are rectangles to lose. Answering No keeps them, and
      // the pass below pastes them over the new composite.
      if (!m_preview.m_regions.empty() &&
          AppMessageBoxId(m_hWnd, kDropRegionsQuestion, MB_YESNO | MB_ICONQUESTION, -1) == IDYES) {
        m_preview.m_regions.clear();
      }
      m_preview.Recompute();
      return TRUE;
    case kAutomaticId: SetMode(false); return TRUE;
    case kManualId: SetMode(true); return TRUE;
    case kZoomInId: m_preview.ZoomIn(); return TRUE;
    case kZoomOutId: m_preview.ZoomOut(); return TRUE;
    case kFitId: m_preview.ZoomToFit(); return TRUE;
    case kActualId: m_preview.ZoomActualSize(); return TRUE;
    default: return CExtPropertyPage::OnCommand(wParam, lParam);
  }
}

// ---- Finish page ----

CRemoveMovementFinish::CRemoveMovementFinish() : CMultiexposureDenoiseFinish(kTemplate, kEditorId, kSaveId) {
  SetHeaderTextIds(30240, 30028);
}

// The sheet class given here decides which create-image and finish pages appear; the runner
// registered above passes its launch details on to this function.
INT_PTR RunRemoveMovementWizard(HWND parent, const wchar_t* key, UINT options, tagKdaContext* context,
                                IKdaFolder* folder) {
  return RunAlignFamilySheet<CRemoveMovementSheet>(parent, key, options, context, folder);
}
