// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/image_placement_page.h"

#include "klu/controls/dialogs/resize_stack.h"

#include <algorithm>

#include "kba/orv_document.h"
#include "kba/orv_view.h"
#include "kba/registry.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/control_window.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_view.h"
#include "platform/ui/property_sheet.h"
#include "platform/win/format.h"

namespace {

// Lets the user correct the placement of photos in the finished publication. Activating the page
// creates a view of the output document, attaches it to the preview and fills the photo list;
// leaving the page gives the view up again. Buttons, choices and drags all act on the preview's
// selected frame or on the shown page, change the document through the wizard, redraw the view and
// then bring the buttons up to date. A photo is known everywhere by its index in the wizard's
// image paths, which is also its row in the list.
constexpr wchar_t kFittingValue[] = L"ImagePlacement";
constexpr UINT kPageText = 31204, kDeleteQuestion = 31164, kSaveFailedText = 60589;
constexpr UINT kFitTexts[3] = {60580, 60581, 60582};
constexpr UINT kOrientationTexts[6] = {60583, 60584, 60585, 60586, 60587, 60588};
// The orientation choice's codes by index, and the indexes by code.
constexpr int kOrientationCode[6] = {0, 1, 3, 4, 5, 2};
// This must stay the exact inverse of kOrientationCode: index 5 stands for code 2, so code 2 leads
// back to index 5. A change to one table needs the same change in the other and in the order of
// kOrientationTexts.
constexpr int kOrientationIndex[6] = {0, 1, 5, 2, 3, 4};
// Frames are redrawn with room for the highlight's pen on each side.
constexpr int kFrameMargin = 2;
constexpr int kThumbWidth = 68, kThumbHeight = 50, kCaptionHeight = 5;

// The file name after the last separator.
const wchar_t* FileName(const std::wstring& path) {
  // A path without a separator is returned whole. The result points into the given string and
  // lives no longer than it does.
  const size_t slash = path.find_last_of(L"/\\");
  return path.c_str() + (slash == std::wstring::npos ? 0 : slash + 1);
}

}  // namespace

CPublishImagePlace::CPublishImagePlace() : CPublishPage(kTemplate) { SetHeaderTextIds(kTitleText, kSubtitleText); }

CPublishImagePlace::~CPublishImagePlace() { ReleaseView(); }

BOOL CPublishImagePlace::OnInitDialog() {
  CPublishPage::OnInitDialog();
  RECT place{};
  if (TakePlaceholder(m_hWnd, kPreviewId, &place) && m_preview.Create(this, place, kPreviewId)) {
    m_resizeStack.AddWindow(&m_preview, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  }
  // The list grows downwards; every control below it or below the preview keeps to the lower edge.
  m_resizeStack.AddDlgItem(m_hWnd, kListId, RS_LEFT, RS_TOP, RS_LEFT, RS_BOTTOM);
  // These controls are tied to the lower edge with both top and bottom, so they move with it and
  // keep their height.
  for (int id : {kPlaceId, kRemoveId, kPreviousId, kPageTextId, kNextId, kAddPageId, kDeletePageId, kFitLabelId, kFitId,
                 kOrientationLabelId, kOrientationId}) {
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  }
  m_preview.SetListener(this);
  m_list.SubclassDlgItem(kListId, this);
  m_fit.SubclassDlgItem(kFitId, this);
  m_orientation.SubclassDlgItem(kOrientationId, this);
  // The strings go in by index, and FitMode() and Orientation() turn that index into a code, so
  // their order matters.
  for (UINT text : kFitTexts) m_fit.AddString(LoadText(text).c_str());
  for (UINT text : kOrientationTexts) m_orientation.AddString(LoadText(text).c_str());
  m_orientation.SetCurSel(0);
  m_list.SetThumbnailSize(kThumbWidth, kThumbHeight, kCaptionHeight, 1, FALSE,
                          GetAppMediaContext());
  m_list.SetDragTarget(this);
  return TRUE;
}

// The preview lets go of the view before the view is released, so it is never left with a dead
// pointer. Clearing m_view makes repeated calls harmless; activation, deactivation and the
// destructor all come through here.
void CPublishImagePlace::ReleaseView() {
  m_preview.Attach(nullptr, nullptr);
  if (m_view != nullptr) m_view->Release();
  m_view = nullptr;
}

void CPublishImagePlace::FillList() {
  m_list.DeleteAllItems();
  // Rows are added in the order of the image paths. PlaceSelected uses the row number directly as
  // an index into those paths, so no path may be left out or moved.
  for (const std::wstring& path : m_pWizard->GetImagePaths()) {
    m_list.AddFile(FileName(path), path.c_str(), FALSE, nullptr, TRUE);
  }
  m_list.RequestRedraw(FALSE);
}

BOOL CPublishImagePlace::OnSetActive() {
  const BOOL active = CPublishPage::OnSetActive();
  if (m_pWizard == nullptr) return active;
  m_pWizard->ShowPresetBar(FALSE);
  // With an output path set, this is the wizard's last page and shows Finish in place of Next.
  const DWORD last = m_pWizard->GetOutputPath().empty() ? PSWIZB_NEXT : PSWIZB_FINISH;
  m_pWizard->SetWizardButtonsEx(PSWIZB_BACK | last, PSWIZB_BACK | last);
  // A view from an earlier activation is dropped first, as m_view is about to receive a new one.
  ReleaseView();
  CPublishDocument& model = m_pWizard->GetDocument();
  if (model.CreatePreviewView(m_preview.m_hWnd, &m_view)) m_preview.Attach(m_view, &model);
  FillList();
  // The flag works once: it is cleared here, so page 1 is deactivated only on the first activation
  // after it was set.
  if (m_pWizard->m_bImagesPlaced) {
    m_pWizard->m_bImagesPlaced = 0;
    COrvSmartPtr<IOrvPages> pages;
    IOrvDocument* output = model.GetOutputDocument();
    if (output && SUCCEEDED(output->GetPages(&pages)) && pages) pages->DeactivatePage(1);
  }
  if (m_list.GetItemCount() > 0) m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // The frame is selected before UpdateButtons(), which reads the selection of both the list and
  // the preview.
  if (m_pWizard->PlaceMethod == 2) {
    SelectFirstFrame();
  } else {
    m_preview.SelectFrame(-1);
  }
  UpdateButtons();
  // The stored value is the index in the box, not the fit mode. The default index 1 happens to
  // give mode 1 as well, while index 0 gives mode 2.
  m_fit.SetCurSel(KbaLoadRegIntW(kPublishKey, kFittingValue, 1, 0, 0, 0));
  m_preview.SetPlacement(FitMode(), Orientation());
  m_list.Invalidate();
  return active;
}

BOOL CPublishImagePlace::OnKillActive() {
  // A running drag is ended while the view it works over still exists.
  m_preview.EndDrag();
  ReleaseView();
  return CPublishPage::OnKillActive();
}

// Started with an output path, the wizard ends here with the publication saved there (the
// extension picks the format); a save that fails says so and keeps the wizard open.
BOOL CPublishImagePlace::OnWizardFinish() {
  if (m_pWizard != nullptr && !m_pWizard->GetOutputPath().empty()) {
    const WaitCursor wait;
    const std::wstring& path = m_pWizard->GetOutputPath();
    if (!m_pWizard->GetDocument().SaveDocument(path.c_str())) {
      AppMessageBox(m_hWnd, LoadTextFilled(kSaveFailedText, {path}).c_str(), MB_OK | MB_ICONEXCLAMATION, nullptr);
      return FALSE;
    }
  }
  return CPublishPage::OnWizardFinish();
}

// Gives 0 when there is no view or the view cannot tell; real pages start at 1.
int CPublishImagePlace::ShownPage() const {
  uint32_t page = 0;
  return m_view != nullptr && SUCCEEDED(m_view->GetCurrentPage(&page)) ? static_cast<int>(page) : 0;
}

// Has to run after each change of page, page count or selection, since nothing else here switches
// these buttons. The last remaining page cannot be deleted, and placing needs both a frame and a
// photo.
void CPublishImagePlace::UpdateButtons() {
  if (m_pWizard == nullptr) return;
  const int n = ShownPage(), m = m_pWizard->GetDocument().GetOutputPageCount();
  const bool frame = m_preview.GetSelectedFrame() >= 0, item = m_list.GetNextItem(-1, LVNI_SELECTED) >= 0;
  GetDlgItem(kPreviousId)->EnableWindow(n > 1);
  GetDlgItem(kNextId)->EnableWindow(n < m);
  GetDlgItem(kDeletePageId)->EnableWindow(m > 1);
  GetDlgItem(kPlaceId)->EnableWindow(frame && item);
  GetDlgItem(kRemoveId)->EnableWindow(frame);
  SetDlgItemText(kPageTextId, kp::FormatW(LoadText(kPageText).c_str(), n, m).c_str());
  if (CWnd* next = m_pWizard->GetDlgItem(ID_WIZNEXT)) next->EnableWindow(TRUE);
}

void CPublishImagePlace::ShowPlacement(int fitMode, int orientation) {
  // The opposite of FitMode(); a value out of range leaves the box as it is. Setting a combo box
  // in code sends no CBN_SELCHANGE, so showing a placement does not place the photo again.
  if (fitMode >= 0 && fitMode <= 2) m_fit.SetCurSel(2 - fitMode);
  if (orientation >= 0 && orientation < 6) m_orientation.SetCurSel(kOrientationIndex[orientation]);
}

void CPublishImagePlace::StartImageDrag(int index, const wchar_t* path) { m_preview.BeginDrag(index, path); }

// The box lists the modes backwards: index 0 is mode 2 and index 2 is mode 0. With nothing
// selected the index is -1, which counts as 0.
int CPublishImagePlace::FitMode() const { return 2 - std::max(m_fit.GetCurSel(), 0); }

int CPublishImagePlace::Orientation() const {
  const int index = m_orientation.GetCurSel();
  return index >= 0 && index < 6 ? kOrientationCode[index] : 0;
}

// The page number is passed on unchecked, so callers keep it within the publication. A null
// rectangle redraws the whole view.
void CPublishImagePlace::ShowPage(int page) {
  if (m_view == nullptr) return;
  m_view->SetCurrentPage(static_cast<uint32_t>(page));
  m_view->DrawDocument(nullptr);
}

void CPublishImagePlace::SelectFirstFrame() {
  // The starting values form an empty range, so a page without frames ends with no selection.
  int first = 0, last = -1;
  const bool has = m_view != nullptr && m_pWizard->GetDocument().GetFrameRange(m_view, &first, &last) && first <= last;
  m_preview.SelectFrame(has ? first : -1);
}

void CPublishImagePlace::GoToPage(int delta) {
  m_preview.EndDrag();
  ShowPage(ShownPage() + delta);
  // The selected frame lies on the page being left, so the selection is cleared.
  m_preview.SelectFrame(-1);
  UpdateButtons();
}

void CPublishImagePlace::AddPage() {
  const WaitCursor wait;
  m_preview.EndDrag();
  CPublishDocument& model = m_pWizard->GetDocument();
  const int n = ShownPage();
  if (model.AppendPage(n)) {
    // Headers and footers are filled again whenever a page was added or deleted.
    model.FillHeadersAndFooters();
    ShowPage(n + 1);
  }
  SelectFirstFrame();
  UpdateButtons();
}

void CPublishImagePlace::DeletePage() {
  m_preview.EndDrag();
  if (AppMessageBoxId(m_hWnd, kDeleteQuestion, MB_YESNO | MB_ICONQUESTION, -1) != IDYES) return;
  const WaitCursor wait;
  CPublishDocument& model = m_pWizard->GetDocument();
  if (model.DeletePage(ShownPage())) model.FillHeadersAndFooters();
  // After the last page is deleted the shown number can exceed the count: page 3 of 3 becomes page
  // 2.
  ShowPage(std::min(ShownPage(), model.GetOutputPageCount()));
  SelectFirstFrame();
  UpdateButtons();
}

// The selected photo goes into the selected frame; the selection moves on to the next photo and
// the next frame, onto the next page after a page's last frame (a new one after the last page).
void CPublishImagePlace::PlaceSelected() {
  const int frame = m_preview.GetSelectedFrame(), item = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (frame < 0 || item < 0) return;
  const WaitCursor wait;
  CPublishDocument& model = m_pWizard->GetDocument();
  const std::wstring& path = m_pWizard->GetImagePaths()[static_cast<size_t>(item)];
  // The list index is stored along with the photo; OnChoiceChanged reads it back to find the path
  // again.
  if (model.PlaceImage(frame, path.c_str(), FitMode(), Orientation(), item)) {
    m_preview.SetPlacement(FitMode(), Orientation());
  }
  if (item + 1 < m_list.GetItemCount()) {
    m_list.SetItemState(item + 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  // The range is read before any page is turned, because it describes the page now shown.
  int first = 0, last = -1;
  model.GetFrameRange(m_view, &first, &last);
  const int n = ShownPage();
  if (frame == last) {
    if (n >= model.GetOutputPageCount() && model.AppendPage(n)) model.FillHeadersAndFooters();
    ShowPage(n + 1);
  } else {
    m_view->DrawDocument(nullptr);
  }
  // Frame numbers run on across pages. If page 1 holds frames 0 to 3 and is the last page, filling
  // frame 3 appends page 2, shows it and selects frame 4.
  m_preview.SelectFrame(frame + 1);
  UpdateButtons();
}

void CPublishImagePlace::RemoveSelected() {
  const int frame = m_preview.GetSelectedFrame();
  if (frame < 0) return;
  const WaitCursor wait;
  if (m_pWizard->GetDocument().RemoveImage(frame)) m_view->DrawDocument(nullptr);
  UpdateButtons();
}

// The selected frame's photo is placed again with the new fit and orientation.
void CPublishImagePlace::OnChoiceChanged() {
  const int frame = m_preview.GetSelectedFrame();
  CPublishDocument& model = m_pWizard->GetDocument();
  int64_t item = -1;
  // A frame whose photo has no index, or one outside the present list, is left as it is.
  if (frame >= 0 && model.GetPlacedImage(frame, nullptr, nullptr, &item) && item >= 0 &&
      item < static_cast<int64_t>(m_pWizard->GetImagePaths().size())) {
    const std::wstring& path = m_pWizard->GetImagePaths()[static_cast<size_t>(item)];
    RECT bounds{};
    if (model.PlaceImage(frame, path.c_str(), FitMode(), Orientation(), item) &&
        model.GetFrameBounds(m_view, frame, &bounds)) {
      // Only this frame is redrawn, not the whole page.
      InflateRect(&bounds, kFrameMargin, kFrameMargin);
      m_view->DrawDocument(&bounds);
    }
  }
  // The preview gets the new choice even when no frame is selected.
  m_preview.SetPlacement(FitMode(), Orientation());
}

BOOL CPublishImagePlace::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // The handlers below use m_pWizard without testing it, so this check stands for all of them.
  if (m_pWizard != nullptr && code == BN_CLICKED) {
    switch (id) {
      case kPreviousId: GoToPage(-1); return TRUE;
      case kNextId: GoToPage(1); return TRUE;
      case kAddPageId: AddPage(); return TRUE;
      case kDeletePageId: DeletePage(); return TRUE;
      case kPlaceId: PlaceSelected(); return TRUE;
      case kRemoveId: RemoveSelected(); return TRUE;
      default: break;
    }
  }
  if (m_pWizard != nullptr && code == CBN_SELCHANGE && (id == kFitId || id == kOrientationId)) {
    OnChoiceChanged();
    return TRUE;
  }
  return CPublishPage::OnCommand(wParam, lParam);
}
