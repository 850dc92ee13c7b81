// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/tiff/tiff_split_dialog.h"

#include <climits>
#include <cmath>
#include <iterator>

#include "kba/kim_loading.h"
#include "kba/kim_pages.h"
#include "kba/registry.h"
#include "klu/acquire/tiff/tiff_dialog_steps.h"
#include "klu/acquire/tiff/tiff_page_files.h"
#include "klu/dialogs/format_select/format_select_dialog.h"
#include "klu/dialogs/progress/browse_progress.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kDefaultFormat = 100;
constexpr int kDefaultBitDepth = 24;

int LoadSetting(const wchar_t* name, int def) {
  return KbaLoadRegIntW(CDlgTiffSplit::kSettingsKey, name, def, INT_MIN, INT_MAX, 0);
}
void SaveSetting(const wchar_t* name, int value) { KbaSaveRegIntW(CDlgTiffSplit::kSettingsKey, name, value, 0); }

void SetupSpin(CSpinEdit& spin, CWnd* dialog, int id, float maximum, float minimum, const wchar_t* format) {
  spin.SubclassDlgItem(id, dialog);
  spin.Setup(minimum, maximum, 1, 0, FALSE, FALSE, FALSE);
  spin.SetFormat(format);
}

int SpinValue(CSpinEdit& spin) { return static_cast<int>(std::lround(spin.GetValue())); }

}  // namespace

CDlgTiffSplit::CDlgTiffSplit(CWnd* parent, const wchar_t* tiffPath)
    : CDialog(kTemplate, parent), path_(tiffPath != nullptr ? tiffPath : L"") {
  image_.Reset(KIMLoadImageW(nullptr, path_.c_str(), nullptr, 0, 0));
  SplitFolderAndName(path_, folder_, name_);
  settings_.format_id = kDefaultFormat;
}

CDlgTiffSplit::~CDlgTiffSplit() = default;

int CDlgTiffSplit::GetPageCount() const { return image_ ? KimGetPageCount(image_.Get()) : 0; }

BOOL CDlgTiffSplit::OnInitDialog() {
  CDialog::OnInitDialog();
  SetupSpin(start_, this, kStartId, 999999, 0, L"%6.0f");
  SetupSpin(step_, this, kStepId, 999999, 1, L"%6.0f");
  SetupSpin(digits_, this, kDigitsId, 6, 1, L"%1.0f");
  LoadSettings();
  prefix_.SubclassDlgItem(kPrefixId, this);
  prefix_.LoadHistoryWithDefault(kHistoryName, kDefaultPrefixText);
  prefix_.AddToHistory(name_.c_str(), FALSE);
  ShowValues();
  prefix_.SetFocus();
  prefix_.SetEditSel(0, -1);
  return FALSE;
}

void CDlgTiffSplit::LoadSettings() {
  startValue_ = LoadSetting(L"Start", 0);
  stepValue_ = LoadSetting(L"Step", 1);
  digitsValue_ = LoadSetting(L"Digits", 3);
  settings_.format_id = static_cast<UINT>(LoadSetting(L"Format", kDefaultFormat));
  settings_.compression = static_cast<UINT>(LoadSetting(L"CompressionType", 0));
  settings_.quality = LoadSetting(L"CompressionQuality", 0);
  settings_.mode = static_cast<UINT>(LoadSetting(L"ColorConfig", 0));
  settings_.flags = static_cast<UINT>(LoadSetting(L"Flags", 0));
  bitDepth_ = LoadSetting(L"BitDepth", kDefaultBitDepth);
  palette_ = LoadSetting(L"Palette", 0);
  dithering_ = LoadSetting(L"Dithering", 0);
}

void CDlgTiffSplit::SaveSettings() {
  SaveSetting(L"Start", startValue_);
  SaveSetting(L"Step", stepValue_);
  SaveSetting(L"Digits", digitsValue_);
  CString prefix;
  prefix_.GetWindowText(prefix);
  KbaSaveRegStringW(kSettingsKey, L"Prefix", prefix.GetString(), 0);
  SaveSetting(L"Format", static_cast<int>(settings_.format_id));
  SaveSetting(L"CompressionType", static_cast<int>(settings_.compression));
  SaveSetting(L"CompressionQuality", static_cast<int>(settings_.quality));
  SaveSetting(L"ColorConfig", static_cast<int>(settings_.mode));
  SaveSetting(L"Flags", static_cast<int>(settings_.flags));
  SaveSetting(L"BitDepth", bitDepth_);
  SaveSetting(L"Palette", palette_);
  SaveSetting(L"Dithering", dithering_);
  prefix_.SaveHistory();
}

void CDlgTiffSplit::ShowValues() {
  std::wstring format;
  GetExportFormatName(format, settings_.format_id);
  ::SetDlgItemTextW(m_hWnd, kFormatNameId, format.c_str());
  start_.SetValue(static_cast<float>(startValue_));
  step_.SetValue(static_cast<float>(stepValue_));
  digits_.SetValue(static_cast<float>(digitsValue_));
}

void CDlgTiffSplit::ReadValues() {
  startValue_ = SpinValue(start_);
  stepValue_ = SpinValue(step_);
  digitsValue_ = SpinValue(digits_);
}

void CDlgTiffSplit::OnFormat() {
  CFormatSelectDlg dialog(this);
  dialog.formatId = static_cast<int>(settings_.format_id);
  dialog.formatInfo = settings_;
  dialog.colorMode = bitDepth_;
  dialog.palette = palette_;
  dialog.dithering = dithering_;
  if (dialog.DoModal() != IDOK) return;
  settings_ = dialog.formatInfo;
  settings_.format_id = static_cast<UINT>(dialog.formatId);
  bitDepth_ = dialog.colorMode;
  palette_ = dialog.palette;
  dithering_ = dialog.dithering;
  ReadValues();
  ShowValues();
}

void CDlgTiffSplit::OnDefaults() {
  ReadValues();
  settings_.format_id = kDefaultFormat;
  settings_.quality = 0;
  settings_.mode = 0;
  bitDepth_ = kDefaultBitDepth;
  dithering_ = 0;
  palette_ = 0;
  prefix_.AddToHistory(name_.c_str(), FALSE);
  ShowValues();
}

void CDlgTiffSplit::WritePage(int page, const std::wstring& path) {
  const KimImageRef converted(ConvertImageToBpp(KimGetPage(image_.Get(), page), bitDepth_, dithering_, palette_));
  bool written = false;
  if (converted) {
    const WaitCursorScope wait;
    written = SaveImageReplacing(path, converted.Get(), settings_);
  }
  if (!written) ReportNotWritten(m_hWnd, path);
}

void CDlgTiffSplit::WritePages(const std::wstring& prefix) {
  wchar_t extension[32] = {};
  GetExportFormatExtension(extension, static_cast<int>(std::size(extension)), settings_.format_id);
  const int count = GetPageCount();
  CBrowseProgress progress;
  CString caption;
  GetWindowText(caption);
  progress.SetText(caption.GetString());
  progress.SetRange(count);
  if (progress.CreateWithTitle(this, kWritingProgressText)) ShowWindowNormal(&progress);
  long long number = startValue_ + static_cast<long long>(count - 1) * stepValue_;
  for (int page = count; page >= 1 && !progress.IsCancelled();) {
    const std::wstring name = SplitPageName(prefix, static_cast<int>(number), digitsValue_);
    const std::wstring path = folder_ + name + extension;
    number -= stepValue_;
    const int answer = AskOverwrite(m_hWnd, path);
    if (answer == IDCANCEL) break;
    if (answer == IDNO) continue;
    WritePage(page, path);
    if (page > 1) KimDeletePage(image_.Get(), page);
    --page;
    progress.Step();
  }
  if (progress.m_hWnd) progress.DestroyWindow();
}

void CDlgTiffSplit::OnOK() {
  ReadValues();
  CString prefix;
  prefix_.GetWindowText(prefix);
  if (image_) {
    WritePages(prefix.GetString());
  } else {
    ReportNotRead(m_hWnd, {path_});
  }
  SaveSettings();
  EndDialog(IDOK);
}

LRESULT CDlgTiffSplit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kFormatId) {
    OnFormat();
    return 0;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kDefaultsId) {
    OnDefaults();
    return 0;
  }
  if (message == WM_DESTROY) image_.Reset();
  return CDialog::WindowProc(message, wParam, lParam);
}
