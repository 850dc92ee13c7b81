// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/tiff/tiff_split_dialog.h"

#include <iterator>

#include "kba/kim_loading.h"
#include "kba/kim_pages.h"
#include "kba/registry.h"
#include "klu/acquire/tiff/tiff_dialog_steps.h"
#include "klu/acquire/tiff/tiff_page_files.h"
#include "klu/dialogs/progress/browse_progress.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

namespace {


// Splits a loaded multipage image into single files. The constructor loads the image, OnInitDialog
// fills the controls from the registry, and the numbers then travel between controls and members
// through ReadValues and ShowValues. OK reads the controls, writes the pages from last to first
// while taking the written ones off the image, saves the settings and closes. The image is thus
// used up by OK, and WM_DESTROY releases what is left of it.
int LoadSetting(const wchar_t* name, int def) { return LoadSettingInt(CDlgTiffSplit::kSettingsKey, name, def); }
void SaveSetting(const wchar_t* name, int value) { KbaSaveRegIntW(CDlgTiffSplit::kSettingsKey, name, value, 0); }

}  // namespace

CDlgTiffSplit::CDlgTiffSplit(CWnd* parent, const wchar_t* tiffPath)
    : CDialog(kTemplate, parent), path_(tiffPath != nullptr ? tiffPath : L"") {
  // A failed load leaves the reference empty; the dialog still opens, the page count is 0, and OK
  // reports the file.
  image_.Reset(KIMLoadImageW(nullptr, path_.c_str(), nullptr, 0, 0));
  SplitFolderAndName(path_, folder_, name_);
}

CDlgTiffSplit::~CDlgTiffSplit() = default;

int CDlgTiffSplit::GetPageCount() const { return image_ ? KimGetPageCount(image_.Get()) : 0; }

BOOL CDlgTiffSplit::OnInitDialog() {
  CDialog::OnInitDialog();
  SetupSpinEdit(start_, this, kStartId, 0, 999999, L"%6.0f");
  SetupSpinEdit(step_, this, kStepId, 1, 999999, L"%6.0f");
  SetupSpinEdit(digits_, this, kDigitsId, 1, 6, L"%1.0f");
  LoadSettings();
  prefix_.SubclassDlgItem(kPrefixId, this);
  prefix_.LoadHistoryWithDefault(kHistoryName, kDefaultPrefixText);
  prefix_.AddToHistory(name_.c_str(), FALSE);
  // The spin edits must be attached and the settings loaded before this, since it copies the
  // members into the controls.
  ShowValues();
  prefix_.SetFocus();
  prefix_.SetEditSel(0, -1);
  // FALSE tells the dialog manager to leave the focus on the prefix, which was set above.
  return FALSE;
}

void CDlgTiffSplit::LoadSettings() {
  startValue_ = LoadSetting(L"Start", 0);
  stepValue_ = LoadSetting(L"Step", 1);
  digitsValue_ = LoadSetting(L"Digits", 3);
  output_.Load(kSettingsKey);
}

void CDlgTiffSplit::SaveSettings() {
  SaveSetting(L"Start", startValue_);
  SaveSetting(L"Step", stepValue_);
  SaveSetting(L"Digits", digitsValue_);
  CString prefix;
  // The prefix is read from its control, so this has to run while the window still exists.
  prefix_.GetWindowText(prefix);
  KbaSaveRegStringW(kSettingsKey, L"Prefix", prefix.GetString(), 0);
  output_.Save(kSettingsKey);
  prefix_.SaveHistory();
}

void CDlgTiffSplit::ShowValues() {
  ::SetDlgItemTextW(m_hWnd, kFormatNameId, output_.Name().c_str());
  start_.SetValue(static_cast<float>(startValue_));
  step_.SetValue(static_cast<float>(stepValue_));
  digits_.SetValue(static_cast<float>(digitsValue_));
}

void CDlgTiffSplit::ReadValues() {
  startValue_ = SpinInteger(start_);
  stepValue_ = SpinInteger(step_);
  digitsValue_ = SpinInteger(digits_);
}

void CDlgTiffSplit::OnFormat() {
  if (!output_.Choose(this)) return;
  // ShowValues is called for the new format name but rewrites the numbers too; reading them first
  // keeps what the user has typed.
  ReadValues();
  ShowValues();
}

void CDlgTiffSplit::OnDefaults() {
  // Start, Step and Digits are not reset: they are read here so that ShowValues puts the same
  // numbers back.
  ReadValues();
  const PageOutputFormat defaults;
  output_.info.format_id = defaults.info.format_id;
  output_.info.quality = defaults.info.quality;
  output_.info.mode = defaults.info.mode;
  output_.bitDepth = defaults.bitDepth;
  output_.dithering = defaults.dithering;
  output_.palette = defaults.palette;
  prefix_.AddToHistory(name_.c_str(), FALSE);
  ShowValues();
}

void CDlgTiffSplit::WritePage(int page, const std::wstring& path) {
  const KimImageRef converted(ConvertImageToBpp(KimGetPage(image_.Get(), page), output_.bitDepth, output_.dithering,
                                                       output_.palette));
  // Stays false when the conversion gives no image, so a failed conversion and a failed write end
  // in the same message.
  bool written = false;
  if (converted) {
    // The scope closes before the message below, so the message box does not appear under the wait
    // cursor.
    const WaitCursorScope wait;
    written = SaveImageReplacing(path, converted.Get(), output_.info);
  }
  if (!written) ReportNotWritten(m_hWnd, path);
}

void CDlgTiffSplit::WritePages(const std::wstring& prefix) {
  const std::wstring extension = output_.Extension();
  // Taken once before the loop, because the image loses pages as they are written.
  const int count = GetPageCount();
  CBrowseProgress progress;
  CString caption;
  GetWindowText(caption);
  progress.SetText(caption.GetString());
  progress.SetRange(count);
  if (progress.CreateWithTitle(this, kWritingProgressText)) ShowWindowNormal(&progress);
  // The last page comes first, so counting begins at the highest number: 5 pages from 10 by 2
  // start at 10 + 4 * 2 = 18 and go down to 10. The product is formed in 64 bits, as count and
  // step together can exceed an int.
  long long number = startValue_ + static_cast<long long>(count - 1) * stepValue_;
  for (int page = count; page >= 1 && !progress.IsCancelled();) {
    const std::wstring name = SplitPageName(prefix, static_cast<int>(number), digitsValue_);
    const std::wstring path = folder_ + name + extension;
    number -= stepValue_;
    const int answer = AskOverwrite(m_hWnd, path);
    // Cancel stops the loop; the pages written before it stay on disk.
    if (answer == IDCANCEL) break;
    if (answer == IDNO) continue;
    WritePage(page, path);
    // The page just handled is the last one left, so removing it does not shift the numbers of the
    // pages still to come. Page 1 is kept, so the document never becomes empty.
    if (page > 1) KimDeletePage(image_.Get(), page);
    --page;
    progress.Step();
  }
  // The window exists only if its creation succeeded; the loop runs without it as well.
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
  // Settings are saved even when the file was unreadable or the writing was cancelled, and before
  // EndDialog, while the prefix control can still be read.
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
  // Releases the image with the window rather than with the object; GetPageCount gives 0 from then
  // on.
  if (message == WM_DESTROY) image_.Reset();
  return CDialog::WindowProc(message, wParam, lParam);
}
