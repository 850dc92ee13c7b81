// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/rasterize/rasterize_multi_dialog.h"

#include <cstdio>
#include <cwchar>

#include "kba/registry.h"
#include "klu/acquire/tiff/tiff_dialog_steps.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

// Collects how the pages of a document are to be saved as image files: folder, name, counter,
// format and size. The page size in pixels and the resolution depend on each other: OnRadio and
// UpdatePixelSize go from resolution to pixels, OnPixelEdit from pixels to resolution. The flag
// updating_ marks values set by the code, so that the change messages they cause do not start
// another round. ReadNaming gathers the name fields for both the preview and OnOK, which checks
// the folder and the files before it ends the dialog.
constexpr COLORREF kBrowseMask = RGB(192, 192, 192);
constexpr const wchar_t* kFolderHistory = L"ResizeMultiPath";
constexpr const wchar_t* kNameHistory = L"ResizeMultiFileName";

int LoadInt(const wchar_t* name, int def) { return LoadSettingInt(CRasterizeMultiDlg::kSettingsKey, name, def); }
void SaveInt(const wchar_t* name, int value) { KbaSaveRegIntW(CRasterizeMultiDlg::kSettingsKey, name, value, 0); }

std::wstring ComboText(CComboBox& combo) {
  CString text;
  combo.GetWindowText(text);
  return text.GetString();
}

// Whether the file can be written: an existing one is opened without being changed, a new one
// is made and removed again.
bool CanCreate(const std::wstring& path) {
  const std::string native = kp::WideToUtf8(path);
  // Has to be asked before fopen, which creates a missing file. The answer also picks the mode,
  // since "wb" would empty an existing file, and decides whether the file is removed again.
  const bool existed = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  FILE* file = std::fopen(native.c_str(), existed ? "ab" : "wb");
  if (file == nullptr) return false;
  std::fclose(file);
  if (!existed) std::remove(native.c_str());
  return true;
}

}  // namespace

CRasterizeMultiDlg::CRasterizeMultiDlg(CWnd* parent, int pageCount, const RECT& pageRect)
    : CDialog(kTemplate, parent), page_(pageRect) {
  naming.pageCount = pageCount;
}

CRasterizeMultiDlg::~CRasterizeMultiDlg() = default;

void CRasterizeMultiDlg::LoadSettings() {
  output.Load(kSettingsKey);
  naming.start = LoadInt(L"CounterStart", 1);
  naming.step = LoadInt(L"CounterStep", 1);
  naming.digits = LoadInt(L"CounterDigits", 3);
  dpiType = LoadInt(L"DPIType", 1);
  sizeType = LoadInt(L"SizeType", 0);
  customDpi = KbaLoadRegFloatW(kSettingsKey, L"DPICustom", 300, -1e9f, 1e9f, 0);
}

void CRasterizeMultiDlg::SaveSettings() {
  output.Save(kSettingsKey);
  SaveInt(L"CounterStart", naming.start);
  SaveInt(L"CounterStep", naming.step);
  SaveInt(L"CounterDigits", naming.digits);
  SaveInt(L"DPIType", dpiType);
  SaveInt(L"SizeType", sizeType);
  KbaSaveRegFloatW(kSettingsKey, L"DPICustom", customDpi, 0);
  folder_.SaveHistory();
  name_.SaveHistory();
}

BOOL CRasterizeMultiDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  LoadSettings();
  SetupSpinEdit(start_, this, kStartId, 0, 999999, L"%6.0f");
  SetupSpinEdit(step_, this, kStepId, 1, 999999, L"%6.0f");
  SetupSpinEdit(digits_, this, kDigitsId, 1, 6, L"%1.0f");
  SetupSpinEdit(custom_, this, kCustomDpiId, 1, 9999, L"%4.2f");
  SetupSpinEdit(width_, this, kWidthId, 1, 99999, L"%5.0f");
  SetupSpinEdit(height_, this, kHeightId, 1, 99999, L"%5.0f");
  browse_.SubclassDlgItem(kBrowseId, this);
  browse_.SetBitmaps(kBrowseBitmap, kBrowseMask, TRUE, FALSE);
  folder_.SubclassDlgItem(kFolderId, this);
  CKluCoordinator* coordinator = GetCoordinator();
  const wchar_t* pictures = coordinator != nullptr ? coordinator->GetMyPicturesFolder(false) : nullptr;
  // An empty pictures folder is passed as null, the same as an unknown one.
  folder_.LoadHistory(kFolderHistory, pictures != nullptr && *pictures != L'\0' ? pictures : nullptr);
  name_.SubclassDlgItem(kNameId, this);
  name_.LoadHistoryWithDefault(kNameHistory, kDefaultNameText);
  if (folder_.GetCurSel() < 0 && folder_.GetCount() > 0) folder_.SetCurSel(0);
  if (name_.GetCurSel() < 0 && name_.GetCount() > 0) name_.SetCurSel(0);
  ::SetDlgItemTextW(m_hWnd, kPageCountId, std::to_wstring(naming.pageCount).c_str());
  start_.SetValue(static_cast<float>(naming.start));
  step_.SetValue(static_cast<float>(naming.step));
  digits_.SetValue(static_cast<float>(naming.digits));
  // Filled before UpdatePixelSize, which may read the resolution back from this field.
  custom_.SetValue(customDpi);
  ShowChoices();
  ::SetDlgItemTextW(m_hWnd, kFormatNameId, output.Name().c_str());
  UpdatePixelSize();
  UpdateControlStates();
  // Cleared only once the fields are filled; UpdateNamePreview returns at once while it is set.
  updating_ = false;
  UpdateNamePreview();
  return TRUE;
}

// Restores the earlier state of updating_ instead of clearing it, because OnPixelEdit calls this
// with the flag set and still has fields to write.
void CRasterizeMultiDlg::ShowPixels() {
  const bool was = updating_;
  updating_ = true;
  width_.SetValue(static_cast<float>(pixelWidth));
  height_.SetValue(static_cast<float>(pixelHeight));
  updating_ = was;
}

void CRasterizeMultiDlg::UpdatePixelSize() {
  // While the code itself is setting values the field may not be current, so the stored customDpi
  // is kept.
  if (!updating_) customDpi = custom_.GetValue();
  const SIZE size = PixelSizeAt(page_, ResolutionOfChoice(dpiType, customDpi));
  pixelWidth = size.cx;
  pixelHeight = size.cy;
  ShowPixels();
}

// Pixel fields and resolution choices exclude each other, and the custom field also needs the
// custom choice (dpiType 2). With a single page the counter fields are disabled.
void CRasterizeMultiDlg::UpdateControlStates() {
  const BOOL pixels = sizeType == 1;
  width_.EnableWindow(pixels);
  height_.EnableWindow(pixels);
  for (const int id : {kDpi75Id, kDpi150Id, kDpiCustomId}) ::EnableWindow(::GetDlgItem(m_hWnd, id), !pixels);
  custom_.EnableWindow(!pixels && dpiType == 2);
  const BOOL counter = naming.pageCount > 1;
  start_.EnableWindow(counter);
  step_.EnableWindow(counter);
  digits_.EnableWindow(counter);
}

void CRasterizeMultiDlg::ReadNaming() {
  naming.folder = ComboText(folder_);
  naming.name = ComboText(name_);
  naming.start = SpinInteger(start_);
  naming.step = SpinInteger(step_);
  naming.digits = SpinInteger(digits_);
  // Taken from the chosen format each time, so the preview shows the new extension after OnFormat.
  naming.extension = output.Extension();
}

void CRasterizeMultiDlg::UpdateNamePreview() {
  if (updating_) return;
  ReadNaming();
  ::SetDlgItemTextW(m_hWnd, kPreviewId, RasterNamePreview(naming).c_str());
}

// The buffer must hold MAX_PATH characters even for a short name, because wcsncpy fills the rest
// with zeros. It adds no terminator to a name that is too long, hence the explicit one. Pages
// count from 1, as in OnOK.
void CRasterizeMultiDlg::MakeFileName(int page, wchar_t* buffer, BOOL nameOnly) const {
  std::wcsncpy(buffer, RasterFileName(naming, page, nameOnly != FALSE).c_str(), MAX_PATH - 1);
  buffer[MAX_PATH - 1] = L'\0';
}

// The side that was typed leads, and the other is derived from the page's proportions. The flag
// stays set throughout, since writing the fields would otherwise call this method again.
void CRasterizeMultiDlg::OnPixelEdit(int id) {
  updating_ = true;
  if (id == kWidthId) {
    pixelWidth = SpinInteger(width_);
    pixelHeight = HeightForWidth(page_, pixelWidth);
  } else {
    pixelHeight = SpinInteger(height_);
    pixelWidth = WidthForHeight(page_, pixelHeight);
  }
  ShowPixels();
  // The typed size rarely matches a preset resolution, so the choice moves to custom and shows the
  // value that belongs to the width.
  dpiType = 2;
  customDpi = ResolutionForWidth(page_, pixelWidth);
  custom_.SetValue(customDpi);
  ShowChoices();
  updating_ = false;
  UpdateControlStates();
}

// Both groups of buttons end here, and an id changes only its own group. The pixel size is then
// recalculated from the resolution, also when switching to pixels, so typing starts from the
// current size.
void CRasterizeMultiDlg::OnRadio(int id) {
  if (id == kFromResolutionId || id == kInPixelsId) sizeType = id == kInPixelsId ? 1 : 0;
  if (id == kDpi75Id) dpiType = 0;
  if (id == kDpi150Id) dpiType = 1;
  if (id == kDpiCustomId) dpiType = 2;
  ShowChoices();
  UpdatePixelSize();
  UpdateControlStates();
}

// Unexpected stored values still select a button: a dpiType of 7 shows 150 dpi, and a sizeType
// other than 1 shows the resolution mode.
void CRasterizeMultiDlg::ShowChoices() {
  const int dpi = dpiType == 0 ? kDpi75Id : dpiType == 2 ? kDpiCustomId : kDpi150Id;
  for (const int id : {kDpi75Id, kDpi150Id, kDpiCustomId}) ::CheckDlgButton(m_hWnd, id, id == dpi);
  ::CheckDlgButton(m_hWnd, kFromResolutionId, sizeType != 1);
  ::CheckDlgButton(m_hWnd, kInPixelsId, sizeType == 1);
}

void CRasterizeMultiDlg::OnFormat() {
  if (!output.Choose(this)) return;
  ::SetDlgItemTextW(m_hWnd, kFormatNameId, output.Name().c_str());
  UpdateNamePreview();
}

void CRasterizeMultiDlg::OnBrowse() {
  wchar_t folder[MAX_PATH] = {};
  // The buffer starts zeroed and its last element is never written, so a long path is cut but
  // stays terminated.
  std::wcsncpy(folder, ComboText(folder_).c_str(), MAX_PATH - 1);
  if (BrowseForFolder(m_hWnd, kBrowseTitleText, folder)) {
    folder_.AddToHistory(folder, FALSE);
    UpdateNamePreview();
  }
  folder_.SetFocus();
}

void CRasterizeMultiDlg::OnOK() {
  ReadNaming();
  if (!CheckFileWritable(RasterFolder(naming).c_str(), m_hWnd)) {
    folder_.SetFocus();
    return;
  }
  customDpi = custom_.GetValue();
  // Settings and histories are stored before the questions below, so they are kept even if the
  // user answers no and goes on editing.
  SaveSettings();
  // In pixel mode the resolution comes from the width, so the output matches the size entered.
  outputDpi = sizeType == 1 ? ResolutionForWidth(page_, pixelWidth) : ResolutionOfChoice(dpiType, customDpi);
  bool exists = false;
  // Stops at the first name already taken; one question covers all pages.
  for (int page = 1; page <= naming.pageCount && !exists; ++page) {
    exists = GetFileAttributesW(RasterFileName(naming, page, false).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  if (exists && AppMessageBoxId(m_hWnd, kFilesExistText, MB_YESNO | MB_ICONQUESTION, -1) != IDYES) {
    name_.SetFocus();
    return;
  }
  const std::wstring first = RasterFileName(naming, 1, false);
  // Tries only the first page's name, after the user has agreed to existing files.
  if (!CanCreate(first)) {
    AppMessageBox(m_hWnd, LoadTextFilled(kNotCreatedText, {first}).c_str(), MB_OK | MB_ICONERROR, nullptr);
    name_.SetFocus();
    return;
  }
  EndDialog(IDOK);
}

LRESULT CRasterizeMultiDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return CDialog::WindowProc(message, wParam, lParam);
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == BN_CLICKED && id == kBrowseId) {
    OnBrowse();
  } else if (code == BN_CLICKED && id == kFormatId) {
    OnFormat();
  } else if (code == BN_CLICKED && (id == kFromResolutionId || id == kInPixelsId || id == kDpi75Id ||
                                    id == kDpi150Id || id == kDpiCustomId)) {
    OnRadio(id);
  } else if (code == EN_CHANGE && (id == kWidthId || id == kHeightId) && !updating_) {
    OnPixelEdit(id);
  } else if (code == EN_CHANGE && id == kCustomDpiId && !updating_) {
    UpdatePixelSize();
  } else if (code == EN_CHANGE || code == CBN_EDITCHANGE || code == CBN_SELCHANGE) {
    // Also reached by size and resolution changes that the code makes itself; updating_ is set
    // then, so the call does nothing.
    UpdateNamePreview();
  } else {
    return CDialog::WindowProc(message, wParam, lParam);
  }
  return 0;
}
