// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/editor_page.h"

#include <algorithm>
#include <cmath>

#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/win/file_ops.h"

namespace {

using namespace setup_controls;

// Moves the editor's settings between the options record and the page's controls, with
// EditorValues as the form both sides share. FromRecord and FromControls fill it, Show puts it on
// the controls, and Store writes back the fields in which two sets differ. PrepareControls has to
// run before the others touch the colour button or the spin fields. The crop darkening is an alpha
// in the record and a percent elsewhere, so FromRecord and Store convert it. A scratch folder
// picked with the browse button is tried out by writing there and stays in the text field until
// Store.
constexpr UINT kPickerTitle = 30578;
constexpr UINT kZoomTexts[] = {39204, 39205, 39206};

int Rounded(float value) { return static_cast<int>(std::lround(value)); }

// Gives an empty text when there is no usable path. GetTempPathW returns 0 on failure and the size
// it needs when the buffer is too small, so a length of MAX_PATH or more means that temp was not
// filled.
std::wstring TempFolder() {
  wchar_t temp[MAX_PATH] = {};
  const DWORD length = GetTempPathW(MAX_PATH, temp);
  return length != 0 && length < MAX_PATH ? temp : L"";
}

}  // namespace

int CSetupEditorPage::PercentFromAlpha(int alpha) { return Rounded(static_cast<float>(alpha) / 2.55f); }

int CSetupEditorPage::AlphaFromPercent(int percent) {
  return std::clamp(Rounded(static_cast<float>(percent) * 2.55f), 0, 255);
}

bool CSetupEditorPage::CanWriteIn(const std::wstring& folder) {
  wchar_t name[MAX_PATH] = {};
  // With 0 as the unique number GetTempFileNameW creates the file as well as naming it, which is
  // the actual write test. It uses just the first three letters of the prefix.
  if (GetTempFileNameW(folder.c_str(), L"KLUtest", 0, name) == 0) return false;
  // A folder that lets files be made but not removed counts as not writable.
  return DeleteFileW(name) != 0;
}

void CSetupEditorPage::PrepareControls() {
  m_background.SubclassDlgItem(kBackgroundId, this);
  // The limits of the three spin fields appear again as clamps in FromControls; change both
  // together.
  AttachSpinField(m_scratchMB, this, kScratchMBId, 256, 10000, 1, L"%4.0f MB");
  AttachSpinField(m_undoSteps, this, kUndoStepsId, 0, 100, 1, L"%3.0f");
  AttachSpinField(m_cropDarken, this, kCropDarkenId, 0, 100, 1, L"%3.0f %%");
  AttachPictureButton(m_browse, this, kScratchBrowseId, kBrowseBitmap);
  m_divider.SubclassDlgItem(kDividerId, this);
  // The position in the combo is the number kept as the zoom type, so reordering kZoomTexts would
  // change what stored values mean.
  for (const UINT text : kZoomTexts) AddComboText(m_hWnd, kZoomTypeId, LoadText(text));
}

EditorValues CSetupEditorPage::FromRecord() {
  const CKluCoordinator& options = Options();
  EditorValues values;
  values.background = options.GetEditorBkColor();
  values.saveAsPreferRegPath = options.GetEditorSaveAsPreferRegPath() != 0;
  values.animateSelection = options.GetEditorAnimateSelection() != 0;
  values.contextMenu = options.GetEditorContextMenu() != 0;
  values.mouseWheel = options.GetEditorMouseWheel() != 0;
  values.zoomType = options.GetEditorZoomType();
  values.scratchMB = options.GetScratchMaxUsageForUndoInMB();
  values.undoSteps = options.GetUndoMinSteps();
  values.cropDarkenPercent = PercentFromAlpha(options.GetEditorCropDarkenAlpha());
  values.scratchFolder = options.GetEditorScratchPath();
  return values;
}

EditorValues CSetupEditorPage::FromControls() {
  EditorValues values;
  values.background = m_background.GetColor();
  values.saveAsPreferRegPath = Checked(m_hWnd, kRegFolderId);
  values.animateSelection = Checked(m_hWnd, kAnimateId);
  values.contextMenu = Checked(m_hWnd, kContextMenuId);
  values.mouseWheel = Checked(m_hWnd, kMouseWheelId);
  // A combo with no selection gives a negative index, which becomes the first entry.
  values.zoomType = std::max(0, ComboIndex(m_hWnd, kZoomTypeId));
  // The spin fields hold floats: 2047.6 is taken as 2048, and 100 is raised to 256.
  values.scratchMB = std::clamp(Rounded(m_scratchMB.GetValue()), 256, 10000);
  values.undoSteps = std::clamp(Rounded(m_undoSteps.GetValue()), 0, 100);
  values.cropDarkenPercent = std::clamp(Rounded(m_cropDarken.GetValue()), 0, 100);
  values.scratchFolder = Text(m_hWnd, kScratchFolderId);
  return values;
}

void CSetupEditorPage::Show(const EditorValues& values) {
  m_background.SetColor(values.background);
  // Both radio buttons are set, as one is the opposite of the other; FromControls reads
  // kRegFolderId alone.
  Check(m_hWnd, kPhotoFolderId, !values.saveAsPreferRegPath);
  Check(m_hWnd, kRegFolderId, values.saveAsPreferRegPath);
  Check(m_hWnd, kAnimateId, values.animateSelection);
  Check(m_hWnd, kContextMenuId, values.contextMenu);
  Check(m_hWnd, kMouseWheelId, values.mouseWheel);
  SetComboIndex(m_hWnd, kZoomTypeId, values.zoomType);
  m_scratchMB.SetValue(static_cast<float>(values.scratchMB));
  m_undoSteps.SetValue(static_cast<float>(values.undoSteps));
  m_cropDarken.SetValue(static_cast<float>(values.cropDarkenPercent));
  SetText(m_hWnd, kScratchFolderId, values.scratchFolder);
}

// The zoom type is not among the defaults: it keeps what the combo shows.
EditorValues CSetupEditorPage::Defaults() {
  // The remaining defaults are the member initialisers of EditorValues, such as 2048 MB and 50
  // percent.
  EditorValues values;
  values.zoomType = std::max(0, ComboIndex(m_hWnd, kZoomTypeId));
  values.scratchFolder = TempFolder();
  return values;
}

void CSetupEditorPage::Store(const EditorValues& now, const EditorValues& start) {
  CKluCoordinator& options = Options();
  if (now.background != start.background) options.SetEditorBkColor(now.background);
  if (now.saveAsPreferRegPath != start.saveAsPreferRegPath) options.SetEditorSaveAsPreferRegPath(now.saveAsPreferRegPath);
  if (now.animateSelection != start.animateSelection) options.SetEditorAnimateSelection(now.animateSelection);
  if (now.contextMenu != start.contextMenu) options.SetEditorContextMenu(now.contextMenu);
  if (now.mouseWheel != start.mouseWheel) options.SetEditorMouseWheel(now.mouseWheel);
  if (now.zoomType != start.zoomType) options.SetEditorZoomType(now.zoomType);
  if (now.scratchMB != start.scratchMB) options.SetScratchMaxUsageForUndoInMB(now.scratchMB);
  if (now.undoSteps != start.undoSteps) options.SetUndoMinSteps(now.undoSteps);
  if (now.cropDarkenPercent != start.cropDarkenPercent) {
    options.SetEditorCropDarkenAlpha(AlphaFromPercent(now.cropDarkenPercent));
  }
  if (now.scratchFolder != start.scratchFolder) options.SetEditorScratchPath(now.scratchFolder.c_str());
}

void CSetupEditorPage::OnControl(UINT id, UINT code) {
  if (id == kScratchBrowseId && code == BN_CLICKED) BrowseScratchFolder();
}

// A chosen folder is taken when a file can be written there; else the temporary folder is.
void CSetupEditorPage::BrowseScratchFolder() {
  wchar_t path[MAX_PATH] = {};
  const std::wstring current = Text(m_hWnd, kScratchFolderId);
  // wstring::copy adds no terminator. The zeroed buffer and the limit of MAX_PATH - 1 leave one in
  // place, and a longer text is cut.
  current.copy(path, MAX_PATH - 1);
  if (!BrowseForFolder(m_hWnd, kPickerTitle, path)) return;
  if (CanWriteIn(path)) {
    SetText(m_hWnd, kScratchFolderId, path);
    return;
  }
  AppMessageBox(m_hWnd, LoadTextFilled(kNotWritableText, {path}).c_str(), MB_OK | MB_ICONERROR, nullptr);
  SetText(m_hWnd, kScratchFolderId, TempFolder());
}
