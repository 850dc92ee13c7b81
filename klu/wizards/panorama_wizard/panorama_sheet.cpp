// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama_wizard/panorama_sheet.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "kba/folder_api.h"
#include "kba/registry.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/shell_helpers.h"
#include "klu/wizards/panorama/focal_length.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"

namespace {

// Runs the panorama wizard as six pages over one CPanoramaData held by the sheet.
// RunPanoramaWizard builds the sheet, whose constructor adds the pages in order and whose
// OnInitDialog connects pages, views and project before they are used. The pages hand their work
// on through the project: the photo list, its order and layout, the stitched hResult, and the
// rendered hResultView that the finish page saves. A change on an early page frees the later
// results, which makes the later pages compute them again.
constexpr wchar_t kSkipValue[] = L"bSkipImageSelectPage";
constexpr wchar_t kCropValue[] = L"EnableCrop";
constexpr wchar_t kShowOverlapsValue[] = L"ShowOverlaps";
constexpr UINT kCaptionText = 100;
constexpr int kHeaderIcon = 122;
constexpr int kPanoramaCommand = 10068;

// The order in each of these arrays is zoom in, zoom out, actual size, fit to window;
// CPanoramaViewPage::OnCommand goes by the position.
constexpr UINT kArrangeZoom[4] = {21576, 21578, 21577, 21575};
constexpr UINT kMergeZoom[4] = {21631, 21633, 21632, 21630};
constexpr UINT kOverlapsZoom[4] = {21640, 21641, 21637, 21639};
constexpr UINT kCropZoom[4] = {21604, 21606, 21605, 21603};

constexpr UINT kArrangePlaceholder = 21570, kSortAscending = 21574, kSortDescending = 21573;
constexpr UINT kRowLayout = 21642, kColumnLayout = 21643;
constexpr UINT kMergePlaceholder = 21624, kFocalCombo = 21622, kCropFactorButton = 21621;
constexpr UINT kMergeButton = 21628, kOptionsButton = 21629;
constexpr UINT kOverlapsPlaceholder = 21636, kShowOverlapsCheck = 21638;
constexpr UINT kCropPlaceholder = 21599, kCropCheck = 21597, kSizeCombo = 21600, kDepthCombo = 21595;
constexpr UINT kDepthLabel = 21596, kSizeLabel = 21598;

// The first entry has no digits, so FocalFromCombo reads it as 0.
constexpr const wchar_t* kFocalEntries[] = {L"Auto", L"20", L"24", L"28", L"35", L"40", L"50",
                                            L"70", L"105", L"135", L"200", L"300"};
constexpr int kSizes[] = {100, 75, 66, 50, 33, 25, 10};

// The wait cursor for the life of a long step.
class WaitCursor {
 public:
  // SetCursor returns the cursor it replaces, which the destructor puts back, also on an early
  // return.
  WaitCursor() : previous_(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { ::SetCursor(previous_); }
  // A copy would restore the old cursor a second time, so copying is barred.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

void ShowItem(HWND page, UINT id, bool show) { ::ShowWindow(::GetDlgItem(page, id), show ? SW_SHOW : SW_HIDE); }
void EnableItem(HWND page, UINT id, bool enable) { ::EnableWindow(::GetDlgItem(page, id), enable ? TRUE : FALSE); }

}  // namespace

// ---- Image page ----

CPanoramaImageSelect::CPanoramaImageSelect() {
  m_strHistoryName = L"PanoramaSourceFolder";
  m_nKindMask = kRasterImages;
  SetHeaderTextIds(30961, 30962);
}

BOOL CPanoramaImageSelect::OnSetActive() { return CExtImageSelectPage::OnSetActive(); }

// Compares the checked rows with the project's list in order and keeps the matching start. From
// the first difference on, the old images go and the remaining checked paths are added: with A, B,
// C in the project and A, C checked, A stays, B and C are removed and C is added anew. Returns
// whether the list changed.
bool CPanoramaImageSelect::TakeCheckedPaths(int checked) {
  CPanoramaData& project = sheet->project;
  int i = 0;
  bool changed = false;
  for (int row = 0; row < GetImageCount(); ++row) {
    if (!IsImageChecked(row)) continue;
    const std::wstring path = GetImagePath(row);
    if (!changed && project.IsImageAt(i, path.c_str())) {
      ++i;
      continue;
    }
    if (!changed) {
      project.RemoveImagesFrom(i);
      // The camera data came from the earlier set of photos, so it starts afresh with the changed
      // list.
      ResetCameraInfo(&project.camera);
      changed = true;
    }
    project.AddImage(path.c_str());
    ++i;
  }
  if (changed) {
    // No row differed, so the checked rows are the start of the list and just the surplus goes: A,
    // B, C with A, B checked drops C. With nothing checked the result is true even if the list was
    // already empty.
    project.FreeResults();
  } else if (project.imageCount > checked || checked == 0) {
    project.RemoveImagesFrom(checked);
    // Without this, a removed photo of greater depth would go on setting the depth.
    project.maxSourceBpp = project.outputBpp = 24;
    project.FreeResults();
    changed = true;
  }
  return changed;
}

bool CPanoramaImageSelect::LoadPhotos() {
  CPanoramaData& project = sheet->project;
  WaitCursor wait;
  const HWND list = ::GetDlgItem(m_hWnd, kListId);
  HWND place = list != nullptr ? list : List().m_hWnd;
  infoBox.Create(this, place, LoadText(30976).c_str());
  ::ShowWindow(place, SW_HIDE);
  sheet->SetProgressRange(0, project.imageCount, 1);
  // Cleared first, so that a difference reported below comes from this load and not from an
  // earlier one.
  project.camera.flags &= ~(kCameraFocalsDiffer | kCameraSizesDiffer);
  bool askedFocal = false, askedSize = false, stopped = false;
  for (int i = 0; i < project.imageCount && !stopped; ++i) {
    project.LoadImageAt(i, &project.camera);
    sheet->StepProgress();
    // The flags stay set for the rest of the loop once a photo raises them, so asked limits each
    // question to one showing. A No to the first question also suppresses the second.
    const auto ask = [&](uint32_t flag, bool* asked, UINT text) {
      if (stopped || *asked || (project.camera.flags & flag) == 0) return;
      *asked = true;
      stopped = AppMessageBoxId(m_hWnd, text, MB_ICONWARNING | MB_YESNO, -1) == IDNO;
    };
    ask(kCameraFocalsDiffer, &askedFocal, 30974);
    ask(kCameraSizesDiffer, &askedSize, 30975);
  }
  // After a No the list is emptied, so the next press of Next sees the same checked photos as new
  // and loads them again.
  if (stopped) project.RemoveImagesFrom(0);
  if (!stopped) project.UpdateViewScale();
  sheet->SetProgressPos(0);
  infoBox.DestroyWindow();
  ::ShowWindow(place, SW_SHOW);
  return !stopped;
}

LRESULT CPanoramaImageSelect::OnWizardNext() {
  const int checked = GetCheckedCount();
  // The list is taken over before the count is checked, so the project follows the check marks
  // even when fewer than two photos stop the wizard here.
  const bool changed = TakeCheckedPaths(checked);
  if (checked < 2) {
    AppMessageBoxId(m_hWnd, 30972, MB_ICONINFORMATION, -1);
    return -1;
  }
  // An unchanged list of two or more was loaded by an earlier press, so loading is skipped.
  if (!changed) {
    sheet->project.listChanged = 0;
  } else if (!LoadPhotos()) {
    return -1;
  }
  DetermineFocalLength(&sheet->project);
  sheet->project.outputBpp = sheet->project.maxSourceBpp;
  return CExtImageSelectPage::OnWizardNext();
}

// ---- View pages ----

CPanoramaViewPage::CPanoramaViewPage(UINT templateId, const UINT (&zoomIds)[4]) : CExtPropertyPage(templateId) {
  std::copy(zoomIds, zoomIds + 4, zoom);
}

// The placeholder control marks where the view goes and is then hidden. The view stretches with
// the page, while the zoom buttons and the listed controls keep their size at the bottom left. The
// view pointer must be set before this runs, which the sheet's OnInitDialog does.
void CPanoramaViewPage::CreateView(UINT placeholder, const UINT* bottomLeftIds, int count) {
  view->Create(this, ::GetDlgItem(m_hWnd, placeholder), sheet);
  ::ShowWindow(::GetDlgItem(m_hWnd, placeholder), SW_HIDE);
  m_resizeStack.AddWindow(view, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (UINT id : zoom) m_resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  for (int i = 0; i < count; ++i) {
    m_resizeStack.AddDlgItem(m_hWnd, bottomLeftIds[i], RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  }
}

BOOL CPanoramaViewPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == zoom[0]) {
    view->ZoomIn();
  } else if (id == zoom[1]) {
    view->ZoomOut();
  } else if (id == zoom[2]) {
    view->ZoomToActualSize();
  } else if (id == zoom[3]) {
    view->ZoomToWindow();
  } else {
    // Everything but the page's own four zoom buttons is left to the base class.
    return CExtPropertyPage::OnCommand(wParam, lParam);
  }
  return TRUE;
}

// ---- Arrange page ----

CPanoramaArrange::CPanoramaArrange() : CPanoramaViewPage(3239, kArrangeZoom) { SetHeaderTextIds(30955, 30956); }

BOOL CPanoramaArrange::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  // The count given to CreateView must equal the number of entries here.
  static constexpr UINT kBottomLeft[] = {kSortAscending, kSortDescending, kRowLayout, kColumnLayout, 21571, 21572};
  CreateView(kArrangePlaceholder, kBottomLeft, 6);
  UpdateLayoutChecks();
  arrange->FitIfSmall();
  return TRUE;
}

void CPanoramaArrange::UpdateLayoutChecks() {
  ::CheckDlgButton(m_hWnd, kRowLayout, project->layout == 1 ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kColumnLayout, project->layout == 2 ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CPanoramaArrange::OnSetActive() {
  view->SetStatusTextId(30954);
  sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  view->displayFlags = kPanoramaShowCells | kPanoramaShowFrames | kPanoramaShowLabels;
  view->UpdateScrollBars();
  // Coming back to this page can change order or layout, so the projected images are dropped.
  project->FreeProjectedImages();
  project->UpdateImagesPerRow();
  sheet->SetProgressPos(0);
  int guess = kArrangeUndecided;
  {
    WaitCursor wait;
    guess = arrange->GuessArrangement();
  }
  // An undecided guess leaves order, layout and results alone, so an existing stitch survives a
  // visit to this page.
  if (guess != kArrangeUndecided) {
    // A vertical guess switches to columns; a horizontal one keeps the layout already set.
    if (guess == kArrangeTopToBottom || guess == kArrangeBottomToTop) view->SetLayout(2);
    // 1 sorts ascending and 2 descending, as with the sort buttons. A guess of bottom to top
    // therefore ends in layout 2, sorted descending.
    arrange->SortByName(guess == kArrangeLeftToRight || guess == kArrangeTopToBottom ? 1 : 2);
    project->FreeResults();
    UpdateLayoutChecks();
  }
  return CExtPropertyPage::OnSetActive();
}

BOOL CPanoramaArrange::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == kSortAscending || id == kSortDescending) {
    arrange->SortByName(id == kSortAscending ? 1 : 2);
    // A stitch made for the old order no longer fits; without a result, the merge page has to
    // stitch again.
    project->FreeResults();
  } else if (id == kRowLayout || id == kColumnLayout) {
    project->FreeResults();
    view->SetLayout(id == kRowLayout ? 1 : 2);
    UpdateLayoutChecks();
  } else {
    return CPanoramaViewPage::OnCommand(wParam, lParam);
  }
  return TRUE;
}

// ---- Merge page ----

CPanoramaMerge::CPanoramaMerge() : CPanoramaViewPage(3245, kMergeZoom) { SetHeaderTextIds(30963, 30964); }

BOOL CPanoramaMerge::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  static constexpr UINT kBottomLeft[] = {21623, kFocalCombo, kCropFactorButton, 21626, 21625, 21627, kOptionsButton};
  CreateView(kMergePlaceholder, kBottomLeft, 7);
  m_resizeStack.AddDlgItem(m_hWnd, kMergeButton, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  focalCombo.SubclassDlgItem(kFocalCombo, this);
  for (const wchar_t* entry : kFocalEntries) focalCombo.AddString(entry);
  focalCombo.SetWindowText(kFocalEntries[0]);
  overlapPercent = project->overlapPercentX;
  return TRUE;
}

BOOL CPanoramaMerge::OnSetActive() {
  view->rowCount = project->imagesPerRow;
  // Next can be pressed without a result too, since OnWizardNext merges on its own in that case.
  if (project->hResult != 0) {
    sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  } else {
    EnableItem(m_hWnd, kMergeButton, true);
    view->firstCell = 0;
  }
  view->displayFlags = kPanoramaShowCells | kPanoramaShowResult;
  view->UpdateScrollBars();
  const uint32_t needed = kCameraFocalRead | kCameraModelRead;
  // Both bits must be set: the crop factor dialog is offered when the focal length and the camera
  // model were both read.
  EnableItem(m_hWnd, kCropFactorButton, (project->camera.flags & needed) == needed);
  EnableItem(m_hWnd, kOptionsButton, false);
  ShowItem(m_hWnd, kOptionsButton, false);
  return CExtPropertyPage::OnSetActive();
}

// Reads the text, not the selected row, because the user can type a value. wcstol stops at the
// first character that is no digit, so "35 mm" gives 35, and text without a leading number gives
// 0.
int CPanoramaMerge::FocalFromCombo() const {
  wchar_t text[64] = {};
  ::GetWindowTextW(focalCombo.m_hWnd, text, 64);
  return static_cast<int>(std::wcstol(text, nullptr, 10));
}

void CPanoramaMerge::Merge() {
  const int focal = FocalFromCombo();
  // The stitcher and the project both receive the values, so they agree on what this stitch was
  // made with.
  stitcher->SetFocalAndOverlap(focal, overlapPercent);
  project->focal35 = focal;
  project->overlapPercentX = overlapPercent;
  int stitched = 0;
  {
    WaitCursor wait;
    stitched = stitcher->Stitch(0);
  }
  if (stitched) {
    sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    // The button stays off until another focal length or crop factor gives a reason to merge
    // again; after a failed stitch it stays usable.
    EnableItem(m_hWnd, kMergeButton, false);
  }
  // In fit mode the scale is set for the new result before its preview is made.
  if (project->fitMode) view->ZoomToWindow();
  view->RefreshResultPreview();
}

void CPanoramaMerge::ChooseCropFactor() {
  CCropFactor dialog(this);
  if (!RunCropFactorDialog(&dialog, project)) return;
  CalcFocal35(project);
  // Merge reads the focal length from the combo box, so the calculated value has to be written
  // there to take effect.
  focalCombo.SetWindowText(std::to_wstring(project->focal35).c_str());
  SaveRecentCamera(project);
  EnableItem(m_hWnd, kMergeButton, true);
}

void CPanoramaMerge::ChooseOptions() {
  CMergeOptions dialog(this);
  if (!RunMergeOptionsDialog(&dialog, project)) return;
  project->focal35 = FocalFromCombo();
  project->overlapPercentX = overlapPercent;
}

LRESULT CPanoramaMerge::OnWizardNext() {
  if (project->hResult == 0) Merge();
  // A merge that left no result returns -1, which keeps the wizard on this page.
  return project->hResult != 0 ? CExtPropertyPage::OnWizardNext() : -1;
}

BOOL CPanoramaMerge::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kMergeButton && code == BN_CLICKED) {
    Merge();
  } else if (id == kCropFactorButton && code == BN_CLICKED) {
    ChooseCropFactor();
  } else if (id == kOptionsButton && code == BN_CLICKED) {
    ChooseOptions();
  } else if (id == kFocalCombo && (code == CBN_EDITCHANGE || code == CBN_SELCHANGE)) {
    // Typing and picking both count as a change. The current result stays in place until Merge
    // runs, and Next goes on with it.
    EnableItem(m_hWnd, kMergeButton, true);
  } else {
    return CPanoramaViewPage::OnCommand(wParam, lParam);
  }
  return TRUE;
}

// ---- Overlaps page ----

CPanoramaOverlaps::CPanoramaOverlaps() : CPanoramaViewPage(3248, kOverlapsZoom) { SetHeaderTextIds(30965, 30966); }

BOOL CPanoramaOverlaps::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  static constexpr UINT kBottomLeft[] = {kShowOverlapsCheck};
  CreateView(kOverlapsPlaceholder, kBottomLeft, 1);
  // Defaults to 1, so the frames are shown until the user has turned them off once.
  showOverlaps = KbaLoadRegIntW(sheet->registryKey.GetString(), kShowOverlapsValue, 1, 0, 1, 0);
  ::CheckDlgButton(m_hWnd, kShowOverlapsCheck, showOverlaps ? BST_CHECKED : BST_UNCHECKED);
  overlaps->ShowOverlaps(showOverlaps, FALSE);
  return TRUE;
}

BOOL CPanoramaOverlaps::OnSetActive() {
  sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  // Read on each visit, because a merge since the last one may have changed the project's shift
  // and roll.
  overlaps->LoadHorizon();
  view->displayFlags = kPanoramaShowResult;
  if (project->fitMode) view->ZoomToWindow();
  view->UpdateScrollBars();
  return CExtPropertyPage::OnSetActive();
}

BOOL CPanoramaOverlaps::OnKillActive() {
  // Stored when the page is left, not on each click.
  KbaSaveRegIntW(sheet->registryKey.GetString(), kShowOverlapsValue, showOverlaps, 0);
  return CExtPropertyPage::OnKillActive();
}

BOOL CPanoramaOverlaps::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kShowOverlapsCheck && HIWORD(wParam) == BN_CLICKED) {
    showOverlaps = ::IsDlgButtonChecked(m_hWnd, kShowOverlapsCheck) == BST_CHECKED ? 1 : 0;
    overlaps->ShowOverlaps(showOverlaps, TRUE);
    return TRUE;
  }
  return CPanoramaViewPage::OnCommand(wParam, lParam);
}

// ---- Crop page ----

CPanoramaCrop::CPanoramaCrop() : CPanoramaViewPage(3240, kCropZoom) { SetHeaderTextIds(30957, 30958); }

BOOL CPanoramaCrop::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  static constexpr UINT kBottomLeft[] = {kCropCheck, kSizeCombo, kDepthCombo, kDepthLabel, kSizeLabel, 21601};
  CreateView(kCropPlaceholder, kBottomLeft, 6);
  cropOn = KbaLoadRegIntW(sheet->registryKey.GetString(), kCropValue, 1, 0, 1, 0);
  ::CheckDlgButton(m_hWnd, kCropCheck, cropOn ? BST_CHECKED : BST_UNCHECKED);
  sizeCombo.SubclassDlgItem(kSizeCombo, this);
  for (int size : kSizes) {
    const int row = sizeCombo.AddString((std::to_wstring(size) + L"%").c_str());
    // The percentage is kept as item data, so Percent gets the number without parsing the text
    // shown.
    sizeCombo.SetItemData(row, static_cast<DWORD_PTR>(size));
  }
  sizeCombo.SetCurSel(0);
  depthCombo.SubclassDlgItem(kDepthCombo, this);
  // The item data is the bit depth itself, which OnSetActive compares with outputBpp and OnCommand
  // writes back to it.
  depthCombo.SetItemData(depthCombo.AddString(LoadText(30061).c_str()), 24);
  depthCombo.SetItemData(depthCombo.AddString(LoadText(30062).c_str()), 48);
  depthCombo.SetCurSel(0);
  return TRUE;
}

int CPanoramaCrop::Percent() const {
  const int row = sizeCombo.GetCurSel();
  // GetCurSel is negative without a selection; full size is used then.
  return row >= 0 ? static_cast<int>(sizeCombo.GetItemData(row)) : 100;
}

// Null stands for the whole panorama, either because cropping is off or because the view has no
// rectangle. Otherwise the result points into storage, which must live as long as the pointer is
// used.
const RECT* CPanoramaCrop::CropRect(RECT* storage) const {
  return cropOn && crop->GetCropRect(storage) ? storage : nullptr;
}

void CPanoramaCrop::UpdateSizeLabel() {
  RECT rect{};
  const SIZE size = stitcher->GetOutputSize(CropRect(&rect), Percent());
  const std::wstring text = L"(" + std::to_wstring(size.cx) + L" \u00d7 " + std::to_wstring(size.cy) + L")";
  ::SetDlgItemTextW(m_hWnd, kSizeLabel, text.c_str());
}

BOOL CPanoramaCrop::OnSetActive() {
  sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  sheet->ShowProgress(TRUE);
  view->displayFlags = kPanoramaShowResult;
  if (project->fitMode) view->ZoomToWindow();
  view->UpdateScrollBars();
  // The crop is worked out before it is switched on or off, and the label comes last because its
  // size depends on both.
  crop->AutoCrop();
  crop->SetCropOff(cropOn ? FALSE : TRUE);
  UpdateSizeLabel();
  const bool deep = project->maxSourceBpp >= 48;
  EnableItem(m_hWnd, kDepthCombo, deep);
  EnableItem(m_hWnd, kDepthLabel, deep);
  // Shallow sources leave no choice of depth, so the output takes theirs, replacing a 48 left from
  // an earlier set of photos.
  if (!deep) project->outputBpp = project->maxSourceBpp;
  for (int row = 0; row < depthCombo.GetCount(); ++row) {
    // A depth that matches neither row leaves the selection as it is.
    if (static_cast<int>(depthCombo.GetItemData(row)) == project->outputBpp) depthCombo.SetCurSel(row);
  }
  return CExtPropertyPage::OnSetActive();
}

BOOL CPanoramaCrop::OnKillActive() {
  KbaSaveRegIntW(sheet->registryKey.GetString(), kCropValue, cropOn, 0);
  return CExtPropertyPage::OnKillActive();
}

LRESULT CPanoramaCrop::OnWizardNext() {
  // A view rendered on an earlier press is used again as long as viewDirty is not set.
  if (project->viewDirty) {
    view->SetStatusTextId(30969);
    // Render holds up this thread, so the status text is painted at once by UpdateWindow; a plain
    // invalidation would show it after the work was done.
    view->displayFlags = kPanoramaShowStatus;
    ::InvalidateRect(view->m_hWnd, nullptr, FALSE);
    ::UpdateWindow(view->m_hWnd);
    RECT rect{};
    {
      WaitCursor wait;
      stitcher->Render(0, 0, kRenderSource, CropRect(&rect), Percent(), project->outputBpp);
    }
    view->displayFlags = kPanoramaShowResult;
    ::InvalidateRect(view->m_hWnd, nullptr, FALSE);
  }
  return CExtPropertyPage::OnWizardNext();
}

BOOL CPanoramaCrop::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kCropCheck && code == BN_CLICKED) {
    cropOn = ::IsDlgButtonChecked(m_hWnd, kCropCheck) == BST_CHECKED ? 1 : 0;
    crop->SetCropOff(cropOn ? FALSE : TRUE);
    // The rendered view was made for the old crop or size. Freeing it, here and for the size list,
    // keeps the finish page from saving that picture.
    project->FreeResultView();
    UpdateSizeLabel();
  } else if (id == kSizeCombo && code == CBN_SELCHANGE) {
    project->FreeResultView();
    UpdateSizeLabel();
  } else if (id == kDepthCombo && code == CBN_SELCHANGE) {
    project->outputBpp = static_cast<int>(depthCombo.GetItemData(depthCombo.GetCurSel()));
  } else {
    return CPanoramaViewPage::OnCommand(wParam, lParam);
  }
  return TRUE;
}

LRESULT CPanoramaCrop::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CROP_CHANGED) {
    // The view's rectangle leads here and the check box follows: GetCropRect with null just tells
    // whether there is one.
    cropOn = crop->GetCropRect(nullptr);
    ::CheckDlgButton(m_hWnd, kCropCheck, cropOn ? BST_CHECKED : BST_UNCHECKED);
    UpdateSizeLabel();
    project->FreeResultView();
    return 0;
  }
  return CPanoramaViewPage::WindowProc(message, wParam, lParam);
}

// ---- Sheet ----

CPanoramaSheet::CPanoramaSheet(CWnd* parent, UINT startPage, const wchar_t* key, UINT options, tagKdaContext* context,
                               IKdaFolder* folder)
    : CExtWizard(kCaptionText, parent, startPage, key, options) {
  m_pContext = context;
  m_pSourceFolder = folder;
  registryKey = key;
  // The image page and the finish page use the same registry key as the sheet, so the wizard's
  // settings stay together.
  imagePage.SetRegistryKey(key);
  imagePage.SetHelpTopic(kPanoramaCommand);
  finishPage.registryKey = key;
  // The order of these calls is the order in which Next moves through the wizard.
  AddPage(&imagePage);
  AddPage(&arrangePage);
  AddPage(&mergePage);
  AddPage(&overlapsPage);
  AddPage(&cropPage);
  AddPage(&finishPage);
}

CPanoramaSheet::~CPanoramaSheet() {
  // The folder is closed just when the sheet is marked as its owner; otherwise it remains the
  // caller's to close.
  if (m_bFolderOwned && m_pSourceFolder != nullptr) KdaFolderClose(m_pSourceFolder);
}

BOOL CPanoramaSheet::OnInitDialog() {
  // All pointers are set before the base class call, since pages and views use them without a null
  // check once they are activated.
  imagePage.sheet = this;
  arrangePage.sheet = mergePage.sheet = overlapsPage.sheet = cropPage.sheet = this;
  arrangePage.project = mergePage.project = overlapsPage.project = cropPage.project = &project;
  arrangePage.view = arrangePage.arrange = &arrangeView;
  // The merge page and the crop page share this stitcher, so the crop page renders from what the
  // merge page stitched.
  mergePage.view = mergePage.stitcher = &stitcher;
  overlapsPage.view = overlapsPage.overlaps = &overlapsView;
  cropPage.view = cropPage.crop = &cropView;
  cropPage.stitcher = &stitcher;
  finishPage.sheet = this;
  finishPage.project = &project;
  arrangeView.project = stitcher.project = overlapsView.project = cropView.project = &project;
  m_bSkipImagePage = KbaLoadRegIntW(registryKey.GetString(), kSkipValue, 0, 0, 1, 0);
  CExtWizard::OnInitDialog();
  SetHeaderState(kHeaderIcon);
  const wchar_t* title = CCommandTable::GetName(kPanoramaCommand);
  // Without a command name the title stays the one given to the constructor.
  if (title != nullptr && title[0] != 0) SetWindowText(title);
  // Running the image page's own Next step takes over and loads the preselected photos as if the
  // user had pressed it. On -1, for example with fewer than two photos, the wizard stays on the
  // image page.
  if (m_bSkipImagePage && imagePage.OnWizardNext() != -1) SetActivePage(&arrangePage);
  return TRUE;
}

INT_PTR RunPanoramaWizard(HWND parent, const wchar_t* key, UINT options, tagKdaContext* context, IKdaFolder* folder) {
  CWnd owner;
  owner.Attach(parent);
  // With no parent window the sheet gets null, not a wrapper around an empty handle.
  CPanoramaSheet sheet(parent != nullptr ? &owner : nullptr, 0, key, options, context, folder);
  const INT_PTR result = sheet.DoModal();
  // The window belongs to the caller, so the wrapper lets go of it before it is destroyed.
  owner.Detach();
  return result;
}
