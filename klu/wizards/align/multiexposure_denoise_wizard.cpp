// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/align/multiexposure_denoise_wizard.h"

#include <climits>

#include "kba/kim.h"
#include "kba/registry.h"
#include "klu/browser/task_wizard_launch.h"
#include "klu/shell/shell_helpers.h"
#include "klu/wizards/panorama_wizard/panorama_finish.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kCombiningText = 30233, kPreviewingText = 30234, kSaveFailedText = 30330;
constexpr UINT kSaveOptions = 0x508;
constexpr size_t kNameLength = 260;

// Ties a registry value name to a settings member, so that loading and storing walk the same table
// and a new setting needs one new row. The limits are used only when loading.
struct SettingName {
  const wchar_t* name;
  int MultiexposureSettings::*field;
  int minimum, maximum;
};
constexpr SettingName kSettingNames[] = {
    {L"Sharpen", &MultiexposureSettings::sharpen, 0, 1},
    {L"SharpenValue", &MultiexposureSettings::sharpenValue, 0, 200},
    {L"AutoCrop", &MultiexposureSettings::autoCrop, 0, 1},
    {L"RemoveDifferences", &MultiexposureSettings::removeDifferences, 0, 1},
    {L"RemoveDifferencesThreshold", &MultiexposureSettings::removeDifferencesThreshold, 0, 100},
};

// The initializer runs while the module's static objects are set up, and its side effect is the
// point: it registers the function that starts this wizard for its command. The bool only gives
// that call a place to run.
const bool kRunnerInstalled = [] {
  SetTaskWizardRunner(kDenoiseCommand, [](const TaskWizardLaunch& launch) {
    return RunMultiexposureDenoiseWizard(launch.parent, launch.registryKey.c_str(), launch.flags, launch.context,
                                         launch.folder);
  });
  return true;
}();

bool Checked(HWND page, UINT id) { return ::IsDlgButtonChecked(page, id) == BST_CHECKED; }
void Enable(HWND page, UINT id, bool on) { ::EnableWindow(::GetDlgItem(page, id), on ? TRUE : FALSE); }
// Acts as a click on the sheet's finish button. SendMessageW returns only after the sheet has
// handled it, so callers do this as their last step.
void EndWizard(CExtWizard* sheet) { ::SendMessageW(sheet->m_hWnd, WM_COMMAND, MAKEWPARAM(ID_WIZFINISH, BN_CLICKED), 0); }

}  // namespace

// The freshly constructed settings supply the fallback: each field's current value is passed as
// the default for its own name.
MultiexposureSettings LoadMultiexposureSettings(const wchar_t* key) {
  MultiexposureSettings settings;
  for (const SettingName& s : kSettingNames)
    settings.*s.field = KbaLoadRegIntW(key, s.name, settings.*s.field, s.minimum, s.maximum, 0);
  return settings;
}

void StoreMultiexposureSettings(const wchar_t* key, const MultiexposureSettings& settings) {
  for (const SettingName& s : kSettingNames) KbaSaveRegIntW(key, s.name, settings.*s.field, 0);
}

std::wstring MultiexposureResultPath(const wchar_t* firstPath, const wchar_t* extension, const wchar_t* suffix) {
  std::wstring path = firstPath;
  if (path.empty()) return path;
  const size_t slash = path.find_last_of(L'/');
  const size_t dot = path.find_last_of(L'.');
  // A dot counts as the start of an extension only after the last slash. "/a.b/img" keeps its
  // folder and becomes "/a.b/img_Multi.jpg", while "/p/x.png" becomes "/p/x_Multi.jpg".
  if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) path.erase(dot);
  return path + suffix + extension;
}

// ---- Preview ----

void CMultiexposureDenoiseControl::ComputeResult(bool final) {
  // The combination runs synchronously on the control's own copy of the settings, so the caller
  // has to bring m_settings up to date first.
  const HIMAGE result = CombineExposures(*m_pImageSet, m_settings, final, m_pWizard);
  m_displayState = kPreviewShowImage;
  // The preview only borrows the image, and the set keeps it as its result. The preview gets the
  // new handle first, so it no longer refers to the previous result when the set replaces it.
  SetImage(result, FALSE);
  m_pImageSet->SetResultImage(result);
  Refresh();
}

// The immediate repaint matters because callers go on to a long computation in the same thread,
// during which no paint message would be dispatched. ComputeResult switches the display back to
// the image.
void CMultiexposureDenoiseControl::ShowLine(UINT textId) {
  SetMessageTexts(LoadText(textId).c_str(), L"");
  m_displayState = kPreviewShowLine;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

// ---- Create-image page ----

CMultiexposureDenoiseCreateImage::CMultiexposureDenoiseCreateImage() : CExtPropertyPage(kTemplate) {
  SetHeaderTextIds(30025, 30026);
}

BOOL CMultiexposureDenoiseCreateImage::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  // Raised before the sliders exist, so that a change notice sent while they are being created
  // does not read controls that are not ready. ShowSettings lowers it again.
  m_showing = true;
  m_sharpenSlider.CreateFromPlaceholder(kSharpenSliderId, this, 0, 200, 1.0f, 70, L"%3.0f%%", ESF_EDIT);
  m_thresholdSlider.CreateFromPlaceholder(kThresholdSliderId, this, 0, 100, 1.0f, 65, L"%3.0f%%", ESF_EDIT);
  m_settings = LoadMultiexposureSettings(m_registryKey.GetString());
  const HWND placeholder = ::GetDlgItem(m_hWnd, kPreviewId);
  m_preview.CreateFromPlaceholder(this, placeholder);
  ::ShowWindow(placeholder, SW_HIDE);
  // The preview is tied to all four sides and grows with the page. The zoom buttons below keep to
  // the bottom left, and the settings controls to the top right.
  m_resizeStack.AddWindow(&m_preview, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (UINT id : {kZoomInId, kZoomOutId, kFitId, kActualId})
    m_resizeStack.AddDlgItem(m_hWnd, static_cast<int>(id), RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  for (UINT id : {kSharpenId, kSharpenLabelId, kSharpenSliderId, kRemoveId, kThresholdLabelId, kThresholdSliderId,
                  kAutoCropId})
    m_resizeStack.AddDlgItem(m_hWnd, static_cast<int>(id), RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  ShowSettings();
  return TRUE;
}

void CMultiexposureDenoiseCreateImage::ShowSettings() {
  // The sliders tell of their new values at once: those echoes must not read the other slider
  // before it shows its own value.
  m_showing = true;
  ::CheckDlgButton(m_hWnd, kSharpenId, m_settings.sharpen ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kAutoCropId, m_settings.autoCrop ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kRemoveId, m_settings.removeDifferences ? BST_CHECKED : BST_UNCHECKED);
  m_sharpenSlider.SetValue(static_cast<float>(m_settings.sharpenValue));
  m_thresholdSlider.SetValue(static_cast<float>(m_settings.removeDifferencesThreshold));
  // Lowered only after both sliders show their values; from here on a slider change counts as the
  // user's and recomputes the preview.
  m_showing = false;
  EnableSliders();
}

// Copies the state of the controls into m_settings and nothing more; callers decide whether to
// recompute. The sliders' ranges start at 0, so adding 0.5 and truncating rounds to the nearest
// whole number: 49.6 becomes 50.
void CMultiexposureDenoiseCreateImage::ReadSettings() {
  m_settings.sharpen = Checked(m_hWnd, kSharpenId) ? 1 : 0;
  m_settings.autoCrop = Checked(m_hWnd, kAutoCropId) ? 1 : 0;
  m_settings.removeDifferences = Checked(m_hWnd, kRemoveId) ? 1 : 0;
  m_settings.sharpenValue = static_cast<int>(m_sharpenSlider.GetValue() + 0.5f);
  m_settings.removeDifferencesThreshold = static_cast<int>(m_thresholdSlider.GetValue() + 0.5f);
}

// Goes by m_settings and not by the check boxes, so ReadSettings must have run after a click
// before this is called.
void CMultiexposureDenoiseCreateImage::EnableSliders() {
  EnableIfWindow(&m_sharpenSlider, m_settings.sharpen);
  Enable(m_hWnd, kSharpenLabelId, m_settings.sharpen != 0);
  EnableIfWindow(&m_thresholdSlider, m_settings.removeDifferences);
  Enable(m_hWnd, kThresholdLabelId, m_settings.removeDifferences != 0);
}

// The preview combines with its own copy of the settings, so the copy has to precede the
// computation. False asks for the preview pass, not the final one.
void CMultiexposureDenoiseCreateImage::Recompute() {
  m_preview.m_settings = m_settings;
  m_preview.ComputeResult(false);
}

BOOL CMultiexposureDenoiseCreateImage::OnSetActive() {
  CExtPropertyPage::OnSetActive();
  m_pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  // The crop choice follows the image set each time the page is shown and replaces the value
  // loaded from the registry or left from an earlier visit. The other settings stay as they were.
  m_settings.autoCrop = m_pImageSet->cropEnabled ? 1 : 0;
  ShowSettings();
  m_preview.m_settings = m_settings;
  m_preview.ShowLine(kPreviewingText);
  m_preview.ComputeResult(false);
  // Fitting comes after the computation because the zoom depends on the size of the image now in
  // the preview.
  m_preview.ZoomToFit();
  return TRUE;
}

// Runs the final pass, whose picture becomes the set's result and is what the finish page opens or
// saves. The settings are stored only here, so changes made on the page are not remembered if the
// user leaves it another way.
LRESULT CMultiexposureDenoiseCreateImage::OnWizardNext() {
  ReadSettings();
  m_preview.m_settings = m_settings;
  m_preview.ShowLine(kCombiningText);
  m_preview.ComputeResult(true);
  StoreMultiexposureSettings(m_registryKey.GetString(), m_settings);
  return CExtPropertyPage::OnWizardNext();
}

BOOL CMultiexposureDenoiseCreateImage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == EN_CHANGE && (id == kSharpenSliderId || id == kThresholdSliderId)) {
    // An echo of ShowSettings or of the slider creation: it is swallowed, since reading now could
    // overwrite a setting with a value from a slider that has not been filled yet.
    if (m_showing) return TRUE;
    ReadSettings();
    Recompute();
    return TRUE;
  }
  if (HIWORD(wParam) != BN_CLICKED) return CExtPropertyPage::OnCommand(wParam, lParam);
  switch (id) {
    case kSharpenId:
    case kRemoveId:
      ReadSettings();
      // These two check boxes each govern a slider and its label, so the enabled state is renewed
      // before the slow recomputation. The crop box below governs no other control.
      EnableSliders();
      Recompute();
      return TRUE;
    case kAutoCropId:
      ReadSettings();
      Recompute();
      return TRUE;
    case kZoomInId: m_preview.ZoomIn(); return TRUE;
    case kZoomOutId: m_preview.ZoomOut(); return TRUE;
    case kFitId: m_preview.ZoomToFit(); return TRUE;
    case kActualId: m_preview.ZoomActualSize(); return TRUE;
    default: return CExtPropertyPage::OnCommand(wParam, lParam);
  }
}

// ---- Finish page ----

CMultiexposureDenoiseFinish::CMultiexposureDenoiseFinish(UINT templateId, UINT editorId, UINT saveId)
    : CExtPropertyPage(templateId), m_editorId(editorId), m_saveId(saveId) {
  SetHeaderTextIds(30240, 30241);
}

BOOL CMultiexposureDenoiseFinish::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  // The ids come from the constructor, so a derived page with another template gets the same
  // centred layout for its own two buttons.
  for (UINT id : {m_editorId, m_saveId})
    m_resizeStack.AddDlgItem(m_hWnd, static_cast<int>(id), RS_CENTER, RS_CENTER, RS_CENTER, RS_CENTER);
  return TRUE;
}

BOOL CMultiexposureDenoiseFinish::OnSetActive() {
  // Only Back is offered: the wizard is finished by one of the page's own two buttons, through
  // EndWizard.
  m_pSheet->SetWizardButtons(PSWIZB_BACK);
  return CExtPropertyPage::OnSetActive();
}

void CMultiexposureDenoiseFinish::OnOpenInEditor() {
  const HIMAGE result = m_pImageSet->GetResultImage();
  // Without a result there is nothing to hand over, and the click does nothing.
  if (result == 0) return;
  const wchar_t* first = m_pImageSet->GetCount() > 0 ? m_pImageSet->Path(0) : L"";
  if (!OpenWizardResultInEditor(result,
                                MultiexposureResultPath(first, MultiexposureExtension(KIMbpp(result)), m_resultSuffix)))
    return;
  // Detached only once the editor has accepted the image, so that the set no longer holds it when
  // the wizard closes. If the editor refuses, the set keeps the result and the user can still save
  // it.
  m_pImageSet->DetachResultImage();
  EndWizard(m_pSheet);
}

void CMultiexposureDenoiseFinish::OnSaveAs() {
  const HIMAGE result = m_pImageSet->GetResultImage();
  if (result == 0) return;
  // Built with an empty extension, then stripped of its folder: "/p/x.png" leads to the suggested
  // name "x_Multi".
  std::wstring name =
      MultiexposureResultPath(m_pImageSet->GetCount() > 0 ? m_pImageSet->Path(0) : L"", L"", m_resultSuffix);
  const size_t slash = name.find_last_of(L'/');
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  // Cuts the name to 259 characters, which leaves room for the terminator within 260.
  if (name.size() >= kNameLength) name.resize(kNameLength - 1);
  const ResultSave saved =
      SaveWizardResult(this, result, name, kSaveOptions, m_registryKey.GetString(), kStoredBitDepth, nullptr);
  // Unlike the editor path, saving leaves the image with the set. An outcome that is neither of
  // these two closes nothing and shows no message.
  if (saved == ResultSave::kSaved) EndWizard(m_pSheet);
  if (saved == ResultSave::kFailed) AppMessageBoxId(m_hWnd, kSaveFailedText, MB_ICONERROR, -1);
}

BOOL CMultiexposureDenoiseFinish::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == m_editorId) {
    OnOpenInEditor();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == m_saveId) {
    OnSaveAs();
    return TRUE;
  }
  return CExtPropertyPage::OnCommand(wParam, lParam);
}

INT_PTR RunMultiexposureDenoiseWizard(HWND parent, const wchar_t* key, UINT options, tagKdaContext* context,
                                      IKdaFolder* folder) {
  return RunAlignFamilySheet<CMultiexposureDenoiseSheet>(parent, key, options, context, folder);
}
