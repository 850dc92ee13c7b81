// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/image_pair/image_pair_pages.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/keys.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"

namespace {

// Runs the wizard's steps from the start picture to the finished alignment. The image page loads
// two ticked photos into the shared record, the point page stores the matched points there, and
// the alignment page computes turn, scale and offset from them. On that last page the buttons,
// arrow keys, sliders and fade timer change the record and then refresh the preview, which draws
// from it. Going forward matters: each page relies on what the one before it stored when Next was
// pressed.
constexpr UINT kStartCaptionText = 30865;
constexpr wchar_t kStartPicture[] = L"RQD_CZ.png";
constexpr wchar_t kPicturePack[] = L"kluimgs.dat";
constexpr UINT kBuildingText = 30861;
constexpr int kBuildSteps = 80;
constexpr int kFadeStep = 10;

void EnableItem(HWND page, UINT id, bool enable) { ::EnableWindow(::GetDlgItem(page, id), enable ? TRUE : FALSE); }

// Gives 1 or 0, the form in which the record keeps its crop and sepia options.
int Checked(HWND page, UINT id) { return ::IsDlgButtonChecked(page, id) == BST_CHECKED ? 1 : 0; }

}  // namespace

// ---- Start page ----

BOOL CRQDStart::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  picture.SubclassDlgItem(kPictureId, this);
  picture.SetMode(TRUE);
  picture.SetWindowText(LoadText(kStartCaptionText).c_str());
  picture.SetImageFromZip(kStartPicture, kPicturePack);
  m_resizeStack.AddWindow(&picture, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  return TRUE;
}

BOOL CRQDStart::OnSetActive() {
  sheet->ShowHeader(FALSE);
  sheet->ShowProgress(FALSE);
  sheet->SetHeaderText(L"", L"");
  sheet->SetWizardButtons(PSWIZB_NEXT);
  return CExtPropertyPage::OnSetActive();
}

BOOL CRQDStart::OnKillActive() {
  sheet->ShowHeader(FALSE);
  // The alignment page's final computation shows its progress on the bar this page hid.
  sheet->ShowProgress(TRUE);
  return CExtPropertyPage::OnKillActive();
}

// ---- Image page ----

CRQDImageSelect::CRQDImageSelect() {
  m_strHistoryName = L"PanoramaSourceFolder";
  m_nKindMask = kRasterImages;
  m_bHasPreviousPage = TRUE;
  SetHeaderTextIds(30857, 30858);
}

LRESULT CRQDImageSelect::OnWizardNext() {
  FolderCombo().SaveHistory();
  std::vector<std::wstring> paths;
  // Collecting stops at the third ticked row, because three paths already prove the selection
  // wrong and the rest of the folder need not be walked.
  for (int row = 0; row < GetImageCount() && paths.size() < 3; ++row) {
    if (IsImageChecked(row)) paths.push_back(GetImagePath(row));
  }
  if (paths.size() != 2) {
    AppMessageBoxId(m_hWnd, kPairWrongSelectionText, MB_ICONINFORMATION, -1);
    return -1;
  }
  // Load replaces a slot's images only when it succeeds, so without this step a photo that fails
  // to load would leave the earlier photo's images in its slot.
  data->FreeSlotImages();
  data->LoadImages(paths[0].c_str(), paths[1].c_str());
  return CExtImageSelectPage::OnWizardNext();
}

// ---- Point page ----

BOOL CRQDWizardSetPoints::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  const ToolIcon icons[] = {{kZoomInId, kZoomInIcon}, {kZoomOutId, kZoomOutIcon}, {kFitId, kFitIcon}};
  SetToolIcons(this, zoomButtons, icons, std::size(icons));
  // The view gets the record before its windows are created; the two placeholders are hidden once
  // Create has been given them.
  setPoints.pairData = data;
  const HWND firstPlace = ::GetDlgItem(m_hWnd, kFirstPlace), secondPlace = ::GetDlgItem(m_hWnd, kSecondPlace);
  setPoints.Create(this, firstPlace, secondPlace);
  ::ShowWindow(firstPlace, SW_HIDE);
  ::ShowWindow(secondPlace, SW_HIDE);
  ShowSlots();
  for (UINT id : {kZoomInId, kZoomOutId, kFitId, kDeleteId, kClearId, kSwapId}) {
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  }
  // The two views share the width: the left one ends at the page's center, where the right one
  // begins.
  m_resizeStack.AddWindow(&setPoints.left, RS_LEFT, RS_TOP, RS_CENTER, RS_BOTTOM);
  m_resizeStack.AddWindow(&setPoints.right, RS_CENTER, RS_TOP, RS_RIGHT, RS_BOTTOM);
  return TRUE;
}

void CRQDWizardSetPoints::ShowSlots() {
  setPoints.SetImages(data->first.preview, data->first.work, data->second.preview, data->second.work);
}

BOOL CRQDWizardSetPoints::OnSetActive() {
  sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  // After a step back to the image page the record may hold new photos and the old handles are
  // deleted, so the views are given the current ones at each visit.
  ShowSlots();
  return CExtPropertyPage::OnSetActive();
}

LRESULT CRQDWizardSetPoints::OnWizardNext() {
  // The points must be in the record before the page changes, since the alignment page computes
  // from them as soon as it becomes active.
  if (!setPoints.StorePairPoints()) {
    AppMessageBoxId(m_hWnd, kPairTooFewPointsText, MB_ICONINFORMATION, -1);
    return -1;
  }
  return CExtPropertyPage::OnWizardNext();
}

BOOL CRQDWizardSetPoints::PreTranslateMessage(MSG* msg) {
  // The key is not swallowed: after the deletion it still goes through the base class's handling.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_DELETE) setPoints.DeleteSelected();
  return CExtPropertyPage::PreTranslateMessage(msg);
}

BOOL CRQDWizardSetPoints::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CExtPropertyPage::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case kZoomInId: setPoints.ZoomIn(); return TRUE;
    case kZoomOutId: setPoints.ZoomOut(); return TRUE;
    case kFitId: setPoints.FitToWindow(); return TRUE;
    case kDeleteId: setPoints.DeleteSelected(); return TRUE;
    case kClearId: setPoints.ClearPoints(); return TRUE;
    case kSwapId:
      // The views and the record are swapped together, so that the photo shown as first stays the
      // one in the first slot.
      setPoints.SwapImages();
      data->SwapImages();
      return TRUE;
    default: return CExtPropertyPage::OnCommand(wParam, lParam);
  }
}

LRESULT CRQDWizardSetPoints::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The point views see each message first; one they handle does not reach the base class.
  if (setPoints.OnViewMessage(message, wParam, lParam)) return 0;
  return CExtPropertyPage::WindowProc(message, wParam, lParam);
}

// ---- Alignment page ----

BOOL CRQDCreatePair::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  opacitySlider.CreateFromPlaceholder(kOpacitySliderId, this, 0, 100, 1, static_cast<float>(opacityValue),
                                      L"%3.0f%%", 0);
  strengthSlider.CreateFromPlaceholder(kStrengthSliderId, this, 10, 100, 1, static_cast<float>(strengthValue),
                                       L"%3.0f", ESF_EDIT);
  const ToolIcon icons[] = {{kZoomInId, kZoomInIcon}, {kZoomOutId, kZoomOutIcon}, {kFitId, kFitIcon}};
  SetToolIcons(this, zoomButtons, icons, std::size(icons));
  // The preview gets the record before its window is created.
  preview.data = data;
  // The record is the source of the options; the page's own copies and the check boxes are set
  // from it.
  crop = data->cropToCommonArea, sepiaFirst = data->sepiaFirst, sepiaSecond = data->sepiaSecond;
  ::CheckDlgButton(m_hWnd, kCropId, crop ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kSepiaFirstId, sepiaFirst ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kSepiaSecondId, sepiaSecond ? BST_CHECKED : BST_UNCHECKED);
  const HWND place = ::GetDlgItem(m_hWnd, kPreviewPlace);
  preview.Create(this, place);
  ::ShowWindow(place, SW_HIDE);
  m_resizeStack.AddWindow(&preview, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (UINT id : {kZoomInId, kZoomOutId, kFitId, kSwapId}) {
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  }
  UpdateSepiaControls();
  return TRUE;
}

BOOL CRQDCreatePair::OnSetActive() {
  sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  // Each visit computes from the stored points again, so earlier moves and turns by hand are
  // replaced. The preview takes over the new alignment before it is composed and fitted, and
  // recomputing is disabled because nothing differs from the computed result yet.
  data->ComputeAlignment();
  preview.LoadAlignment(true);
  preview.ComposePreview();
  preview.FitToWindow();
  EnableItem(m_hWnd, kRecomputeId, false);
  return CExtPropertyPage::OnSetActive();
}

LRESULT CRQDCreatePair::OnWizardNext() {
  // A fade still running would go on changing the opacity through its timer.
  StopFade();
  preview.SetMessage(LoadText(kBuildingText).c_str());
  // The message is painted at once, because the computation below runs within this call and an
  // ordinary repaint would have to wait for its end.
  preview.displayMode = kAnaglyphShowMessage;
  ::InvalidateRect(preview.m_hWnd, nullptr, TRUE);
  ::UpdateWindow(preview.m_hWnd);
  sheet->SetProgressRange(0, kBuildSteps, 1);
  preview.ComputeFinalPair();
  sheet->SetProgressPos(0);
  preview.displayMode = kAnaglyphShowPicture;
  ::InvalidateRect(preview.m_hWnd, nullptr, TRUE);
  ::UpdateWindow(preview.m_hWnd);
  return CExtPropertyPage::OnWizardNext();
}

void CRQDCreatePair::StopFade() {
  // Calling this without a running fade does nothing, so handlers can call it freely before they
  // change the alignment or the opacity. The sepia boxes and the zoom buttons leave a fade
  // running.
  if (!fading) return;
  ::KillTimer(m_hWnd, kFadeTimer);
  fading = 0;
}

void CRQDCreatePair::ShowOpacity(int value) {
  data->opacity = opacityValue = value;
  // While the flag is set, OnCommand ignores the slider's change notice. Otherwise the fade's own
  // step would look like a move by the user and stop the fade.
  settingSlider = true;
  opacitySlider.SetValue(static_cast<float>(value));
  settingSlider = false;
  preview.Refresh(false);
}

void CRQDCreatePair::SwitchOpacity() {
  StopFade();
  // An opacity of 50 goes to 100 and one of 51 goes to 0; the next switch then alternates between
  // the two ends.
  ShowOpacity(data->opacity <= 50 ? 100 : 0);
}

void CRQDCreatePair::StartFade() {
  // A second start during a fade begins again from 0 with a fresh timer.
  StopFade();
  ShowOpacity(0);
  ::SetTimer(m_hWnd, kFadeTimer, kFadeInterval, nullptr);
  fading = 1;
}

void CRQDCreatePair::OnFadeTick() {
  // Starting from 0 in steps of 10, the tenth tick shows 100 and the eleventh ends the timer, so a
  // fade takes about one second.
  if (data->opacity >= 100) {
    StopFade();
    return;
  }
  ShowOpacity(std::min(100, data->opacity + kFadeStep));
}

// The steps add up on top of the computed alignment. Only a turn passes true to the refresh; a
// plain move passes false. Recomputing becomes available because the record now differs from the
// computed values.
void CRQDCreatePair::Nudge(float dx, float dy, float turn) {
  StopFade();
  data->dx += dx;
  data->dy += dy;
  data->angle += turn;
  preview.Refresh(turn != 0);
  EnableItem(m_hWnd, kRecomputeId, true);
}

void CRQDCreatePair::ReadSepia() {
  sepiaFirst = data->sepiaFirst = Checked(m_hWnd, kSepiaFirstId);
  sepiaSecond = data->sepiaSecond = Checked(m_hWnd, kSepiaSecondId);
  // The strength is read along with the boxes because the record starts with 0 while the slider
  // starts at 20; ticking a box before touching the slider must still store the strength shown.
  strengthValue = data->sepiaStrength = static_cast<int>(strengthSlider.GetValue());
}

void CRQDCreatePair::UpdateSepiaControls() {
  // The strength applies to both photos, so its controls stay enabled while either one is toned.
  const bool sepia = sepiaFirst || sepiaSecond;
  EnableIfWindow(&strengthSlider, sepia ? TRUE : FALSE);
  EnableItem(m_hWnd, kStrengthLabelId, sepia);
}

BOOL CRQDCreatePair::PreTranslateMessage(MSG* msg) {
  float dx = 0, dy = 0;
  // Horizontal and vertical keys use their own steps, 2 and 1 preview pixels as the record is set
  // up. The key then continues to the base class.
  if (msg->message == WM_KEYDOWN && ArrowKeyStep(msg->wParam, data->horizontalStep, data->verticalStep, &dx, &dy)) {
    Nudge(dx, dy, 0);
  }
  return CExtPropertyPage::PreTranslateMessage(msg);
}

BOOL CRQDCreatePair::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // The sliders report with EN_CHANGE, so they are handled before the test below that passes
  // everything except clicks to the base class.
  if (code == EN_CHANGE && id == kStrengthSliderId) {
    strengthValue = data->sepiaStrength = static_cast<int>(strengthSlider.GetValue());
    preview.Refresh(false);
    return TRUE;
  }
  if (code == EN_CHANGE && id == kOpacitySliderId) {
    // The page's own moves of the slider (fade, switch) are already shown.
    if (settingSlider) return TRUE;
    // A move by hand takes over from a running fade, which would otherwise overwrite the chosen
    // value at its next tick.
    StopFade();
    opacityValue = data->opacity = static_cast<int>(opacitySlider.GetValue());
    preview.Refresh(false);
    return TRUE;
  }
  if (code != BN_CLICKED) return CExtPropertyPage::OnCommand(wParam, lParam);
  switch (id) {
    case kTurnLeftId: Nudge(0, 0, -data->rotationStep); return TRUE;
    case kTurnRightId: Nudge(0, 0, data->rotationStep); return TRUE;
    case kLeftId: Nudge(-data->horizontalStep, 0, 0); return TRUE;
    case kRightId: Nudge(data->horizontalStep, 0, 0); return TRUE;
    case kUpId: Nudge(0, -data->verticalStep, 0); return TRUE;
    case kDownId: Nudge(0, data->verticalStep, 0); return TRUE;
    case kRecomputeId:
      StopFade();
      // This overwrites the turn, scale and offset, dropping all moves made by hand, so the button
      // is disabled again.
      data->ComputeAlignment();
      preview.Refresh(true);
      EnableItem(m_hWnd, kRecomputeId, false);
      return TRUE;
    case kSwapId:
      StopFade();
      // The alignment maps the second photo onto the first, so values found for one order do not
      // fit the other and the swap has to realign.
      preview.SwapAndRealign();
      EnableItem(m_hWnd, kRecomputeId, false);
      return TRUE;
    case kCropId:
      StopFade();
      crop = data->cropToCommonArea = Checked(m_hWnd, kCropId);
      preview.Refresh(false);
      return TRUE;
    case kSepiaFirstId:
    case kSepiaSecondId:
      // The boxes are read before the controls are updated, since the enabling depends on the
      // copies just read.
      ReadSepia();
      UpdateSepiaControls();
      preview.Refresh(false);
      return TRUE;
    case kSwitchId: SwitchOpacity(); return TRUE;
    case kFadeId: StartFade(); return TRUE;
    case kZoomInId: preview.ZoomIn(); return TRUE;
    case kZoomOutId: preview.ZoomOut(); return TRUE;
    case kFitId: preview.FitToWindow(); return TRUE;
    default: return CExtPropertyPage::OnCommand(wParam, lParam);
  }
}

LRESULT CRQDCreatePair::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the fade's own timer is taken here; others go on to the base class.
  if (message == WM_TIMER && wParam == kFadeTimer) {
    OnFadeTick();
    return 0;
  }
  // The middle mouse button does the same as the switch button, for a quick comparison of the two
  // photos.
  if (message == WM_MBUTTONDOWN) {
    SwitchOpacity();
    return 0;
  }
  return CExtPropertyPage::WindowProc(message, wParam, lParam);
}
