// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/anaglyph/anaglyph_pages.h"

#include <climits>
#include <cwctype>
#include <iterator>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "kba/registry.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/wizards/panorama_wizard/panorama_finish.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"

namespace {

constexpr wchar_t kAutoDetectValue[] = L"AutoDetectPoints";
constexpr wchar_t kTypeValue[] = L"AnaglyphType";
constexpr wchar_t kRedValue[] = L"RedChannelValue";
// Unlike the three names above, this one is looked up under kShowOnceKey and not under the
// wizard's own key.
constexpr wchar_t kNoPointsValue[] = L"HideAnaglyphNoPointsWarning";
constexpr UINT kNoPointsText = 31666, kNoPointsTitle = 31667;
constexpr UINT kBuildingText = 30000;
constexpr UINT kRasterExportFormats = 1288;

// Point page.
constexpr UINT kLeftPlaceholder = 20142, kRightPlaceholder = 20143;
constexpr UINT kPointsZoomIn = 20145, kPointsZoomOut = 20146, kPointsFit = 20144;
constexpr UINT kDeleteId = 20141, kClearId = 20140, kDetectId = 20131;

// Anaglyph page.
constexpr UINT kPreviewPlaceholder = 20125, kRedSliderId = 20126, kRedCaptionId = 20127;
constexpr UINT kBuildZoomIn = 20129, kBuildZoomOut = 20130, kBuildFit = 20124, kSwapId = 20128;
constexpr UINT kRotateLeftId = 20138, kRotateRightId = 20139;
constexpr UINT kMoveLeftId = 20148, kMoveRightId = 20150, kMoveUpId = 20151, kMoveDownId = 20147;
// The colour methods' radio buttons in method order: grey, colour, half colour, optimised.
constexpr UINT kMethodIds[4] = {20153, 20152, 20154, 20155};
// Used while the registry holds no choice yet; kDefaultRed is also the slider's starting value.
constexpr int kDefaultType = kAnaglyphHalfColour, kDefaultRed = 65;
// The column beside the preview: captions, the methods, the red share, the crop box, the moves.
constexpr UINT kSideColumnIds[] = {20156, 20153, 20152, 20154, 20155, kRedCaptionId, kRedSliderId,
                                   CAnaglyphCreateAnaglyph::kCropId, 20157, kMoveLeftId, kMoveUpId, kMoveDownId,
                                   kMoveRightId, kRotateLeftId, kRotateRightId, CAnaglyphCreateAnaglyph::kResetId};
constexpr int kBuildSteps = 80;

// Ends the wizard as its Finish button does (a sheet ends by its buttons, not by EndDialog).
void EndWizard(CExtWizard* sheet) { ::SendMessageW(sheet->m_hWnd, WM_COMMAND, MAKEWPARAM(ID_WIZFINISH, BN_CLICKED), 0); }

void EnableItem(HWND page, UINT id, bool enable) { ::EnableWindow(::GetDlgItem(page, id), enable ? TRUE : FALSE); }

// Answers the extension with its dot, in lower case, or an empty string. A dot before the last
// slash belongs to a folder, so "trip.old/photo" has no extension.
std::wstring LowerExtension(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  const size_t dot = path.find_last_of(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
  std::wstring extension = path.substr(dot);
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  return extension;
}

}  // namespace

// Two ticked files are a pair whatever their extensions; the extension matters just for a single
// file. None, or three and more, are unusable.
StereoSelection ClassifyStereoSelection(int checked, const std::wstring& firstPath) {
  if (checked == 2) return StereoSelection::kPair;
  if (checked != 1) return StereoSelection::kUnusable;
  const std::wstring extension = LowerExtension(firstPath);
  if (extension == L".jps" || extension == L".pns" || extension == L".bms") return StereoSelection::kSideBySide;
  if (extension == L".mpo") return StereoSelection::kMultiPicture;
  return StereoSelection::kUnusable;
}

// The folder goes first, so a dot in its name can't cut the result short. Only the last extension
// is dropped: "trip/a.left.jpg" becomes "a.left_3d".
std::wstring ProposedAnaglyphName(const wchar_t* leftPath) {
  std::wstring name = leftPath;
  const size_t slash = name.find_last_of(L'/');
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  return name + L"_3d";
}

// ---- Image page ----

CAnaglyphImageSelect::CAnaglyphImageSelect() {
  m_strHistoryName = L"AnaglyphSourceFolder";
  m_nKindMask = kRasterImages;
  SetHeaderTextIds(30045, 30046);
}

LRESULT CAnaglyphImageSelect::OnWizardNext() {
  std::vector<std::wstring> paths;
  int checked = 0;
  for (int row = 0; row < GetImageCount(); ++row) {
    if (!IsImageChecked(row)) continue;
    // Every ticked row is counted but at most two paths are kept, so a third tick makes the
    // selection unusable instead of being ignored. The paths follow list order, not the order of
    // ticking.
    if (++checked <= 2) paths.push_back(GetImagePath(row));
  }
  // With nothing ticked `paths` is empty, so paths[0] may be read only after the count was tested.
  const StereoSelection kind = ClassifyStereoSelection(checked, checked > 0 ? paths[0] : std::wstring());
  if (kind == StereoSelection::kUnusable) {
    AppMessageBoxId(m_hWnd, kAnaglyphWrongSelectionText, MB_ICONINFORMATION, -1);
    return -1;
  }
  sideBySide = kind == StereoSelection::kSideBySide;
  // The former pictures are freed only once the selection is known to be usable; a refused one
  // returns above and leaves the record as it was.
  data->FreeImages();
  if (kind == StereoSelection::kPair) {
    data->LoadPair(paths[0].c_str(), paths[1].c_str());
  } else {
    data->LoadStereoFile(paths[0].c_str(), kind == StereoSelection::kMultiPicture);
  }
  // A returned template number names the page to show next; a side-by-side file thereby passes
  // over the point page.
  return sideBySide ? kAnaglyphBuildTemplate : CExtImageSelectPage::OnWizardNext();
}

// ---- Point page ----

CAnaglyphSetPoints::CAnaglyphSetPoints() : CExtPropertyPage(kAnaglyphPointsTemplate) { SetHeaderTextIds(30047, 30048); }

BOOL CAnaglyphSetPoints::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  // The control gets the record before its windows are created. The placeholders only lend their
  // places and are hidden afterwards.
  setPoints.data = data;
  const HWND leftPlace = ::GetDlgItem(m_hWnd, kLeftPlaceholder), rightPlace = ::GetDlgItem(m_hWnd, kRightPlaceholder);
  setPoints.Create(this, leftPlace, rightPlace);
  ::ShowWindow(leftPlace, SW_HIDE);
  ::ShowWindow(rightPlace, SW_HIDE);
  setPoints.SetImages(data->left.preview, data->left.work, data->right.preview, data->right.work);
  const ToolIcon icons[] = {{kPointsZoomIn, kZoomInIcon}, {kPointsZoomOut, kZoomOutIcon}, {kPointsFit, kFitIcon}};
  SetToolIcons(this, zoomButtons, icons, std::size(icons));
  for (UINT id : {kPointsZoomIn, kPointsZoomOut, kPointsFit, kDeleteId, kClearId, kDetectId, kAutoDetectId}) {
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  }
  // The two views meet at the page's centre line, so each takes half of the width gained when the
  // sheet grows.
  m_resizeStack.AddWindow(&setPoints.left, RS_LEFT, RS_TOP, RS_CENTER, RS_BOTTOM);
  m_resizeStack.AddWindow(&setPoints.right, RS_CENTER, RS_TOP, RS_RIGHT, RS_BOTTOM);
  autoDetect = KbaLoadRegIntW(registryKey.GetString(), kAutoDetectValue, 1, 0, 1, 0);
  ::CheckDlgButton(m_hWnd, kAutoDetectId, autoDetect ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

BOOL CAnaglyphSetPoints::OnSetActive() {
  sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  // The dialog is initialised once, but the user can go back and choose other pictures, so the
  // views take the record's current pictures on each activation.
  setPoints.SetImages(data->left.preview, data->left.work, data->right.preview, data->right.work);
  if (autoDetect) {
    // The argument is true only when the left view was split off as the first or second picture of
    // a file; the page's own detection commands pass FALSE.
    const int split = data->left.splitMode;
    setPoints.DetectPoints(split == kSplitFirstPicture || split == kSplitSecondPicture);
  }
  return CExtPropertyPage::OnSetActive();
}

void CAnaglyphSetPoints::ReadAutoDetect() {
  autoDetect = ::IsDlgButtonChecked(m_hWnd, kAutoDetectId) == BST_CHECKED ? 1 : 0;
}

void CAnaglyphSetPoints::Repaint() {
  ::InvalidateRect(setPoints.left.m_hWnd, nullptr, TRUE);
  ::InvalidateRect(setPoints.right.m_hWnd, nullptr, TRUE);
}

LRESULT CAnaglyphSetPoints::OnWizardNext() {
  ReadAutoDetect();
  // StorePoints runs first and in every case, as it hands over the points; the registry is asked
  // only when it answers false. The notice doesn't hold the user back: the wizard goes on without
  // points.
  if (!setPoints.StorePoints() && !KbaLoadRegIntW(kShowOnceKey, kNoPointsValue, 0, 0, 1, 0)) {
    CWarningDlg warning(sheet, kNoPointsTitle, kNoPointsText, kNoPointsValue, CWarningDlg::kNotice);
    warning.DoModal();
  }
  // The tick is saved only here, so a change followed by Back or Cancel isn't written.
  KbaSaveRegIntW(registryKey.GetString(), kAutoDetectValue, autoDetect, 0);
  return CExtPropertyPage::OnWizardNext();
}

BOOL CAnaglyphSetPoints::PreTranslateMessage(MSG* msg) {
  // Taken before the focused control sees the key, and swallowed, so Delete removes the selected
  // points wherever the focus is.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_DELETE) {
    setPoints.DeleteSelected();
    return TRUE;
  }
  return CExtPropertyPage::PreTranslateMessage(msg);
}

BOOL CAnaglyphSetPoints::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CExtPropertyPage::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case kAutoDetectId:
      ReadAutoDetect();
      // Switching the box either way drops the present points, including those set by hand;
      // ticking it then starts a new detection at once.
      setPoints.ClearPoints();
      if (autoDetect) setPoints.DetectPoints(FALSE);
      Repaint();
      return TRUE;
    case kDetectId:
      setPoints.DetectPoints(FALSE);
      Repaint();
      return TRUE;
    case kClearId: setPoints.ClearPoints(); return TRUE;
    case kDeleteId: setPoints.DeleteSelected(); return TRUE;
    case kPointsFit: setPoints.FitToWindow(); return TRUE;
    case kPointsZoomIn: setPoints.ZoomIn(); return TRUE;
    case kPointsZoomOut: setPoints.ZoomOut(); return TRUE;
    default: return CExtPropertyPage::OnCommand(wParam, lParam);
  }
}

LRESULT CAnaglyphSetPoints::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The point control sees each message first; what it handles ends here with 0 and doesn't reach
  // the base class.
  if (setPoints.OnViewMessage(message, wParam, lParam)) return 0;
  return CExtPropertyPage::WindowProc(message, wParam, lParam);
}

// ---- Anaglyph page ----

CAnaglyphCreateAnaglyph::CAnaglyphCreateAnaglyph() : CExtPropertyPage(kAnaglyphBuildTemplate) {
  SetHeaderTextIds(30041, 30042);
}

BOOL CAnaglyphCreateAnaglyph::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  // The range of 30 to 100 matches the limits used when the red share is read from the registry
  // below; keep the two alike.
  redSlider.CreateFromPlaceholder(kRedSliderId, this, 30, 100, 1, kDefaultRed, L"%3.0f%%", ESF_EDIT);
  const ToolIcon icons[] = {{kBuildZoomIn, kZoomInIcon}, {kBuildZoomOut, kZoomOutIcon}, {kBuildFit, kFitIcon}};
  SetToolIcons(this, zoomButtons, icons, std::size(icons));
  cropOn = data->cropToCommonArea;
  ::CheckDlgButton(m_hWnd, kCropId, cropOn ? BST_CHECKED : BST_UNCHECKED);
  preview.data = data;
  const HWND place = ::GetDlgItem(m_hWnd, kPreviewPlaceholder);
  preview.Create(this, place);
  ::ShowWindow(place, SW_HIDE);
  m_resizeStack.AddWindow(&preview, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (UINT id : {kBuildZoomIn, kBuildZoomOut, kBuildFit, kSwapId}) {
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  }
  // The settings beside the preview keep to the top right, so that the growing preview leaves
  // them free.
  for (UINT id : kSideColumnIds) m_resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  // Read with no narrower limits, so that the next line decides about odd values. A missing value
  // gives half colour; one outside grey to half colour gives optimised, which is also how a stored
  // optimised choice comes back.
  const int stored = KbaLoadRegIntW(registryKey.GetString(), kTypeValue, kDefaultType, INT_MIN, INT_MAX, 0);
  methodIndex = stored >= kAnaglyphGrey && stored <= kAnaglyphHalfColour ? stored : kAnaglyphOptimised;
  // The method's index, its radio button's place in kMethodIds and the record's type are one
  // number, so reordering the array would change what a stored setting means.
  data->anaglyphType = methodIndex;
  ::CheckRadioButton(m_hWnd, kMethodIds[0], kMethodIds[3], kMethodIds[methodIndex]);
  data->redChannelValue = KbaLoadRegIntW(registryKey.GetString(), kRedValue, kDefaultRed, 30, 100, 0);
  redSlider.SetValue(static_cast<float>(data->redChannelValue));
  EnableRedControls();
  return TRUE;
}

// The red share enters only the optimised weights, so its slider and caption are usable for that
// method alone. Reads methodIndex, which has to be set before the call.
void CAnaglyphCreateAnaglyph::EnableRedControls() {
  const bool optimised = methodIndex == kAnaglyphOptimised;
  EnableIfWindow(&redSlider, optimised ? TRUE : FALSE);
  EnableItem(m_hWnd, kRedCaptionId, optimised);
}

BOOL CAnaglyphCreateAnaglyph::OnSetActive() {
  sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  // The alignment is estimated and loaded before the preview is composed from it, and the picture
  // is fitted to the window last. This happens on each activation, since the pair or its points
  // may have changed.
  preview.EstimateAlignment();
  preview.LoadAlignment(TRUE);
  preview.ComposePreview();
  preview.FitToWindow();
  // Reset has nothing to undo until Nudge has moved or turned the view.
  EnableItem(m_hWnd, kResetId, false);
  return CExtPropertyPage::OnSetActive();
}

// Saving as the page loses activation covers Back as well as Next. The values come from the
// record, which the controls update at each change.
BOOL CAnaglyphCreateAnaglyph::OnKillActive() {
  KbaSaveRegIntW(registryKey.GetString(), kTypeValue, data->anaglyphType, 0);
  KbaSaveRegIntW(registryKey.GetString(), kRedValue, data->redChannelValue, 0);
  return CExtPropertyPage::OnKillActive();
}

LRESULT CAnaglyphCreateAnaglyph::OnWizardBack() {
  // A left view that was split from a file leads straight back to the selection page, past the
  // point page; otherwise the base class picks the page before.
  if (data->left.splitMode != kSplitWhole) return CExtImageSelectPage::kTemplate;
  return CExtPropertyPage::OnWizardBack();
}

LRESULT CAnaglyphCreateAnaglyph::OnWizardNext() {
  // The message must be painted at once by UpdateWindow: the computation below runs inside this
  // call, and no ordinary paint message is handled until it returns.
  preview.SetMessage(LoadText(kBuildingText).c_str());
  ::UpdateWindow(preview.m_hWnd);
  sheet->SetProgressRange(0, kBuildSteps, 1);
  preview.ComputeFinalAnaglyph(WizardProgressCallback, this);
  sheet->SetProgressPos(0);
  // Puts the picture back in place of the building message. The wizard goes on whatever came out;
  // the finish page tests data->result itself.
  preview.displayMode = kAnaglyphShowPicture;
  ::InvalidateRect(preview.m_hWnd, nullptr, TRUE);
  ::UpdateWindow(preview.m_hWnd);
  return CExtPropertyPage::OnWizardNext();
}

// The steps add up in the record: three moves by 2 to the right raise dx by 6. The preview is told
// TRUE only when the angle changed, FALSE for a plain shift.
void CAnaglyphCreateAnaglyph::Nudge(float dx, float dy, float turn) {
  data->dx += dx;
  data->dy += dy;
  data->angle += turn;
  preview.Refresh(turn != 0 ? TRUE : FALSE);
  EnableItem(m_hWnd, kResetId, true);
}

void CAnaglyphCreateAnaglyph::ChooseMethod(int index) {
  methodIndex = index;
  data->anaglyphType = index;
  EnableRedControls();
  preview.Refresh(FALSE);
}

BOOL CAnaglyphCreateAnaglyph::PreTranslateMessage(MSG* msg) {
  float dx = 0, dy = 0;
  // The step sizes are read from the record at each key press. After the move the message still
  // goes on to the base class, unlike Delete on the point page.
  if (msg->message == WM_KEYDOWN && ArrowKeyStep(msg->wParam, data->horizontalStep, data->verticalStep, &dx, &dy)) {
    Nudge(dx, dy, 0);
  }
  return CExtPropertyPage::PreTranslateMessage(msg);
}

BOOL CAnaglyphCreateAnaglyph::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // Handled ahead of the BN_CLICKED test, which would pass the slider's EN_CHANGE on to the base
  // class. The cast drops any fraction: 65.9 is stored as 65.
  if (id == kRedSliderId && code == EN_CHANGE) {
    data->redChannelValue = static_cast<int>(redSlider.GetValue());
    preview.Refresh(FALSE);
    return TRUE;
  }
  if (code != BN_CLICKED) return CExtPropertyPage::OnCommand(wParam, lParam);
  // The button's place in kMethodIds is the method, so the four radio buttons need no cases of
  // their own below.
  for (int i = 0; i < 4; ++i) {
    if (id != kMethodIds[i]) continue;
    ChooseMethod(i);
    return TRUE;
  }
  switch (id) {
    case kCropId:
      cropOn = ::IsDlgButtonChecked(m_hWnd, kCropId) == BST_CHECKED ? 1 : 0;
      data->cropToCommonArea = cropOn;
      preview.Refresh(FALSE);
      return TRUE;
    case kRotateLeftId: Nudge(0, 0, -data->rotationStep); return TRUE;
    case kRotateRightId: Nudge(0, 0, data->rotationStep); return TRUE;
    case kMoveLeftId: Nudge(-data->horizontalStep, 0, 0); return TRUE;
    case kMoveRightId: Nudge(data->horizontalStep, 0, 0); return TRUE;
    case kMoveUpId: Nudge(0, -data->verticalStep, 0); return TRUE;
    case kMoveDownId: Nudge(0, data->verticalStep, 0); return TRUE;
    case kResetId:
      // A new estimate replaces the moves and turns made by hand. The angle may differ afterwards,
      // hence TRUE for the refresh.
      preview.EstimateAlignment();
      preview.Refresh(TRUE);
      EnableItem(m_hWnd, kResetId, false);
      return TRUE;
    case kSwapId:
      // The swapped pair starts from a fresh alignment, so there is nothing to reset, just as
      // after activation.
      preview.SwapAndRealign();
      EnableItem(m_hWnd, kResetId, false);
      return TRUE;
    case kBuildZoomIn: preview.ZoomIn(); return TRUE;
    case kBuildZoomOut: preview.ZoomOut(); return TRUE;
    case kBuildFit: preview.FitToWindow(); return TRUE;
    default: return CExtPropertyPage::OnCommand(wParam, lParam);
  }
}

// ---- Finish page ----

CAnaglyphFinish::CAnaglyphFinish() : CExtPropertyPage(kAnaglyphFinishTemplate) { SetHeaderTextIds(30043, 30044); }

BOOL CAnaglyphFinish::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  for (UINT id : {20134u, kEditorId, 21404u, 20135u, kSaveId}) {
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_CENTER, RS_CENTER, RS_CENTER, RS_CENTER);
  }
  return TRUE;
}

BOOL CAnaglyphFinish::OnSetActive() {
  // Only Back is offered; going forward happens through Save or OpenInEditor, which end the wizard
  // once they succeed.
  sheet->SetWizardButtons(PSWIZB_BACK);
  return CExtPropertyPage::OnSetActive();
}

void CAnaglyphFinish::Save() {
  // Without an anaglyph there is nothing to save, and the button does nothing.
  if (data->result == 0) return;
  const ResultSave saved = SaveWizardResult(this, data->result, ProposedAnaglyphName(data->left.path),
                                            kRasterExportFormats, registryKey.GetString(), kStoredBitDepth, nullptr);
  // Any outcome other than saved or failed leaves the page open without a message, so the user can
  // try again.
  if (saved == ResultSave::kSaved) EndWizard(sheet);
  if (saved == ResultSave::kFailed) AppMessageBoxId(m_hWnd, kAnaglyphSaveFailedText, MB_ICONERROR, -1);
}

void CAnaglyphFinish::OpenInEditor() {
  if (data->result == 0) return;
  std::wstring name;
  // Without a left path the editor gets an empty name. Otherwise the name lies beside the left
  // photo: "trip/a.jpg" gives "trip/a_3d.jpg" for a 24-bit result and "trip/a_3d.tif" for other
  // depths.
  if (data->left.path[0] != 0) {
    std::wstring folder = data->left.path;
    const size_t slash = folder.find_last_of(L'/');
    // Keeps the slash with the folder; a path without one leaves the folder empty.
    folder.erase(slash == std::wstring::npos ? 0 : slash + 1);
    name = folder + ProposedAnaglyphName(data->left.path) + (KIMbpp(data->result) == 24 ? L".jpg" : L".tif");
  }
  // If the editor declines, the record keeps the result and the page stays open, so it can still
  // be saved.
  if (!OpenWizardResultInEditor(data->result, name)) return;
  // The picture now belongs to the editor. The record must let go of it before the wizard ends, or
  // both would hold the same image.
  data->result = 0;
  EndWizard(sheet);
}

BOOL CAnaglyphFinish::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kSaveId) {
    Save();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kEditorId) {
    OpenInEditor();
    return TRUE;
  }
  return CExtPropertyPage::OnCommand(wParam, lParam);
}
