// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/general_page.h"

#include <algorithm>

#include "kba/kim_settings.h"
#include "kba/folder_items.h"
#include "klu/dialogs/exif_replace/exif_replace_dialog.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"

namespace {

using namespace setup_controls;

// The texts of the two viewer entries; PrepareControls adds them in this order, and the entry's
// position is itself the stored viewer type.
constexpr UINT kViewerText = 31750, kEditorText = 31743;
constexpr UINT kQualityTexts[] = {39201, 39202, 39203};
// Indexed by the combo's entry and parallel to kQualityTexts. QualityEntry is the way back, so a
// change to one of the three needs the others changed too.
constexpr int kStoredQuality[] = {0, 1, 3};
constexpr UINT kProgramsFilterText = 30554;
// The text-template editor's setting for the browser's status bar.
constexpr int kStatusBarKind = 5;

// Folds any stored number onto one of three entries: zero and below give 0, 1 and 2 give 1, 3 and
// above give 2. A record holding 2, which kStoredQuality lacks, therefore still shows a selection.
int QualityEntry(int stored) { return stored <= 0 ? 0 : stored >= 3 ? 2 : 1; }

}  // namespace

void CSetupGeneralPage::PrepareControls() {
  // The bounds of both spin fields, 1 to 100 and 50 to 1000, are repeated in the clamps of
  // FromControls and must be changed together with them.
  AttachSpinField(m_jpegQuality, this, kJpegQualityId, 1, 100, 1, L"%3.0f");
  AttachSpinField(m_previewDelay, this, kPreviewDelayId, 50, 1000, 50, L"%4.0f ms");
  AttachPictureButton(m_templateButton, this, kStatusBarTemplateId, kTemplateBitmap);
  AttachPictureButton(m_browseButton, this, kAudioBrowseId, kBrowseBitmap);
  for (const UINT text : {kViewerText, kEditorText}) AddComboText(m_hWnd, kViewerTypeId, LoadText(text));
  for (const UINT text : kQualityTexts) AddComboText(m_hWnd, kImageQualityId, LoadText(text));
}

GeneralValues CSetupGeneralPage::FromRecord() {
  const CKluCoordinator& options = Options();
  GeneralValues values;
  values.jpegQuality = options.GetDefaultJPEGQuality();
  values.autoRotate = options.GetAutoRotate() != 0;
  values.trim = options.GetTransformTrim() != 0;
  values.deviceNotify = options.GetDeviceChangeNotify() != 0;
  values.previewDelay = options.GetFilterPreviewTimer();
  values.viewerType = options.GetBrowseViewerType();
  // The one value that is translated on its way in; Store turns the entry back through
  // kStoredQuality.
  values.qualityEntry = QualityEntry(options.GetImageQuality());
  values.statusBar = options.GetBrowseStatusBarString();
  values.audioEditor = options.GetAudioEditorPath();
  return values;
}

GeneralValues CSetupGeneralPage::FromControls() {
  GeneralValues values;
  // Adding a half before the cast rounds to the nearest whole number: 84.6 becomes 85.1 and then
  // 85. The clamp then catches figures outside the range, so 0 gives 1 and 250 gives 100.
  values.jpegQuality = std::clamp(static_cast<int>(m_jpegQuality.GetValue() + 0.5f), 1, 100);
  values.autoRotate = Checked(m_hWnd, kAutoRotateId);
  values.trim = Checked(m_hWnd, kTrimId);
  values.deviceNotify = Checked(m_hWnd, kDeviceNotifyId);
  values.previewDelay = std::clamp(static_cast<int>(m_previewDelay.GetValue() + 0.5f), 50, 1000);
  // A combo without a selection reports a negative index, which counts as the first entry here.
  // For the quality this also keeps Store from indexing its table below zero.
  values.viewerType = std::max(0, ComboIndex(m_hWnd, kViewerTypeId));
  values.qualityEntry = std::max(0, ComboIndex(m_hWnd, kImageQualityId));
  values.statusBar = Text(m_hWnd, kStatusBarId);
  values.audioEditor = Text(m_hWnd, kAudioEditorId);
  return values;
}

void CSetupGeneralPage::Show(const GeneralValues& values) {
  m_jpegQuality.SetValue(static_cast<float>(values.jpegQuality));
  Check(m_hWnd, kAutoRotateId, values.autoRotate);
  // Trim and keep are two radio buttons for one flag. Both are set on each call so that exactly
  // one is marked, while FromControls reads the trim button alone.
  Check(m_hWnd, kTrimId, values.trim);
  Check(m_hWnd, kKeepId, !values.trim);
  Check(m_hWnd, kDeviceNotifyId, values.deviceNotify);
  m_previewDelay.SetValue(static_cast<float>(values.previewDelay));
  SetComboIndex(m_hWnd, kViewerTypeId, values.viewerType);
  SetComboIndex(m_hWnd, kImageQualityId, values.qualityEntry);
  SetText(m_hWnd, kStatusBarId, values.statusBar);
  SetText(m_hWnd, kAudioEditorId, values.audioEditor);
}

// The member initialisers of GeneralValues supply the other defaults, and the audio editor stays
// empty; only the status-bar text has to be filled in here.
GeneralValues CSetupGeneralPage::Defaults() {
  GeneralValues values;
  values.statusBar = kDefaultStatusBar;
  return values;
}

// The two texts go through SameText instead of the structure's own equality. Store tests each
// field in the same way, so values that count as the same here cause no write there.
bool CSetupGeneralPage::Same(const GeneralValues& a, const GeneralValues& b) {
  return a.jpegQuality == b.jpegQuality && a.autoRotate == b.autoRotate && a.trim == b.trim &&
         a.deviceNotify == b.deviceNotify && a.previewDelay == b.previewDelay && a.viewerType == b.viewerType &&
         a.qualityEntry == b.qualityEntry && SameText(a.statusBar, b.statusBar) &&
         SameText(a.audioEditor, b.audioEditor);
}

// Writes just the fields that differ from the starting values. JPEG quality and automatic rotation
// go to the support library as well as to the record, and the two must receive the same value.
void CSetupGeneralPage::Store(const GeneralValues& now, const GeneralValues& start) {
  CKluCoordinator& options = Options();
  if (now.jpegQuality != start.jpegQuality) {
    options.SetDefaultJPEGQuality(now.jpegQuality);
    KimSetDefaultJpegQuality(now.jpegQuality);
  }
  if (now.autoRotate != start.autoRotate) {
    options.SetAutoRotate(now.autoRotate);
    KimSetAutoRotateImage(now.autoRotate ? 1 : 0);
  }
  if (now.trim != start.trim) options.SetTransformTrim(now.trim);
  if (now.deviceNotify != start.deviceNotify) options.SetDeviceChangeNotify(now.deviceNotify);
  if (now.previewDelay != start.previewDelay) options.SetFilterPreviewTimer(now.previewDelay);
  if (now.viewerType != start.viewerType) options.SetBrowseViewerType(now.viewerType);
  // Entries are compared, not stored numbers: a record holding 2 appears as entry 1 and keeps its
  // 2 until another entry is chosen.
  if (now.qualityEntry != start.qualityEntry) options.SetImageQuality(kStoredQuality[now.qualityEntry]);
  if (!SameText(now.statusBar, start.statusBar)) options.SetBrowseStatusBarString(now.statusBar.c_str());
  if (!SameText(now.audioEditor, start.audioEditor)) options.SetAudioEditorPath(now.audioEditor.c_str());
}

void CSetupGeneralPage::OnControl(UINT id, UINT code) {
  if (code != BN_CLICKED) return;
  if (id == kStatusBarTemplateId) EditStatusBarTemplate();
  if (id == kAudioBrowseId) BrowseAudioEditor();
}

void CSetupGeneralPage::EditStatusBarTemplate() {
  // Holds the sample item for as long as the modal editor runs, since the editor is given only the
  // bare pointer.
  kp::ComPtr<IKdaItem> sample;
  Options().GetSampleMediaItem(sample.Put());
  // With null pointers the message returns the selection packed in one number, start in the low
  // word and end in the high word: characters 3 to 7 give 7 * 65536 + 3 = 458755. The editor takes
  // it in that packed form.
  const int selection = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kStatusBarId, EM_GETSEL, 0, 0));
  CExifReplaceDlg editor(this, kStatusBarKind, TRUE, Text(m_hWnd, kStatusBarId).c_str(), sample.Get(), selection,
                         nullptr);
  // Only the box changes here; the record receives the text when Store runs. Cancelling leaves the
  // box as it was.
  if (editor.DoModal() == IDOK) SetText(m_hWnd, kStatusBarId, editor.GetText());
}

void CSetupGeneralPage::BrowseAudioEditor() {
  // The path now in the box is the dialog's starting file name, and it is replaced only when the
  // dialog is confirmed.
  const std::wstring current = Text(m_hWnd, kAudioEditorId);
  CFileDialog dialog(TRUE, L"exe", current.c_str(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                     LoadText(kProgramsFilterText).c_str(), this);
  if (dialog.DoModal() == IDOK) SetText(m_hWnd, kAudioEditorId, dialog.GetPathName().GetString());
}
