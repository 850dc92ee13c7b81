// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/tiff/tiff_assembly_dialog.h"

#include "kba/kim_settings.h"
#include "kba/registry.h"
#include "klu/acquire/tiff/tiff_dialog_steps.h"
#include "klu/acquire/tiff/tiff_page_files.h"
#include "klu/dialogs/progress/browse_progress.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

namespace {

// Joins the pages of the listed files into one TIFF file beside the source photo and remembers the
// choices. OnInitDialog fills the controls from the stored settings; OnOK reads them back, joins
// the pages in memory, asks about an existing file and only then writes. OnOK and OnCancel end the
// dialog through Close, which stores the fields and not the controls, so ReadControls has to run
// before it.
constexpr size_t kNameLimit = 260;

int LoadSetting(const wchar_t* name, int def) { return LoadSettingInt(CDlgTiffAssembly::kSettingsKey, name, def); }

}  // namespace

CDlgTiffAssembly::CDlgTiffAssembly(CWnd* parent, const wchar_t* focusedPath, const std::vector<std::wstring>& files)
    : CDialog(kTemplate, parent), files_(files), quality_(KimGetDefaultJpegQuality()) {
  std::wstring source = focusedPath != nullptr ? focusedPath : L"";
  if (source.empty() && !files.empty()) source = files.front();
  SplitFolderAndName(source, folder_, defaultName_);
  // Three characters are kept free for the suffix, so the default name stays within the limit: 300
  // letters are cut to 257 and end at 260 with _mp.
  defaultName_ = defaultName_.substr(0, kNameLimit - 3) + L"_mp";
}

CDlgTiffAssembly::~CDlgTiffAssembly() = default;

BOOL CDlgTiffAssembly::OnInitDialog() {
  CDialog::OnInitDialog();
  const HWND compression = ::GetDlgItem(m_hWnd, kCompressionId);
  // The row number is what is stored as TACompression and compared with kTiffJpegChoice, so
  // reordering the choices changes what saved settings mean.
  for (const TiffCompressionChoice& choice : kTiffCompressionChoices) {
    ::SendMessageW(compression, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(choice.text).c_str()));
  }
  slider_ = std::make_unique<CExtSliderCtrl>();
  slider_->CreateFromPlaceholder(kQualityId, this, 1, 100, 1, static_cast<float>(KimGetDefaultJpegQuality()),
                                 L"%3.0f%%", ESF_EDIT);
  name_.SubclassDlgItem(kNameId, this);
  name_.LoadHistory(kHistoryName);
  name_.AddToHistory(defaultName_.c_str(), FALSE);
  name_.SetEditSel(0, -1);
  quality_ = LoadSetting(L"TAJpegQuality", KimGetDefaultJpegQuality());
  compression_ = LoadSetting(L"TACompression", 0);
  slider_->SetValue(static_cast<float>(quality_));
  ::SendMessageW(compression, CB_SETCURSEL, static_cast<WPARAM>(compression_), 0);
  // Selecting a row from code sends no CBN_SELCHANGE, so the slider's state has to be set here.
  ShowQualityEnabled();
  name_.SetFocus();
  // FALSE keeps the focus just set on the name field; TRUE would let the dialog manager move it to
  // the first control.
  return FALSE;
}

void CDlgTiffAssembly::ShowQualityEnabled() {
  const int index = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kCompressionId, CB_GETCURSEL, 0, 0));
  const BOOL jpeg = index == kTiffJpegChoice;
  EnableIfWindow(slider_.get(), jpeg);
  ::EnableWindow(::GetDlgItem(m_hWnd, kQualityLabelId), jpeg);
}

// Changes the controls only. The registry follows when the dialog is closed, with Cancel as well
// as with OK.
void CDlgTiffAssembly::OnDefaults() {
  slider_->SetValue(static_cast<float>(KimGetDefaultJpegQuality()));
  ::SendDlgItemMessageW(m_hWnd, kCompressionId, CB_SETCURSEL, 0, 0);
  ShowQualityEnabled();
}

// The extension is added after the cut, so a name of 300 characters keeps its first 260 and still
// ends in .tif.
std::wstring CDlgTiffAssembly::TargetPath() {
  CString text;
  name_.GetWindowText(text);
  return folder_ + std::wstring(text.GetString()).substr(0, kNameLimit) + L".tif";
}

void CDlgTiffAssembly::OnOK() {
  ReadControls();
  const std::wstring target = TargetPath();
  CBrowseProgress progress;
  CString caption;
  GetWindowText(caption);
  progress.SetText(caption.GetString());
  progress.SetRange(static_cast<int>(files_.size()));
  // The progress window is optional: if it cannot be created, the joining runs without it, and the
  // handle is tested again before it is destroyed.
  if (progress.CreateWithTitle(this, kReadingProgressText)) ShowWindowNormal(&progress);
  JoinedPages joined = JoinImagePages(files_, [&progress](const std::wstring&) {
    progress.Step();
    return !progress.IsCancelled();
  });
  if (progress.m_hWnd) progress.DestroyWindow();
  // Cancelling the reading returns to the open dialog, with nothing written and no settings
  // stored.
  if (joined.cancelled) return;

  settings_ = TiffAssemblySettings(compression_, quality_);
  // Comes before the test for an empty document, so that the user learns which files failed even
  // when no page is left to write.
  ReportNotRead(m_hWnd, joined.unreadable);
  if (!*joined.document) {
    Close(IDCANCEL);
    return;
  }
  // No keeps the dialog open for another name, and the next OK reads all files again. The default
  // branch covers both Yes and a target that needs no question.
  switch (AskOverwrite(m_hWnd, target)) {
    case IDNO:
      name_.SetFocus();
      name_.SetEditSel(0, -1);
      return;
    case IDCANCEL:
      Close(IDCANCEL);
      return;
    default:
      break;
  }
  bool written = false;
  {
    // The scope ends before a failure is reported, so the wait cursor does not last into the
    // message box.
    const WaitCursorScope wait;
    written = SaveImageReplacing(target, joined.document->Get(), settings_);
  }
  if (!written) ReportNotWritten(m_hWnd, target);
  Close(IDOK);
}

// The edit control inside a combo box receives its keys, so children of name_ count as well. TRUE
// drops the key before the dialog can turn it into a press of the default button.
BOOL CDlgTiffAssembly::PreTranslateMessage(MSG* message) {
  // Enter in the name field does not close the dialog: a name is often typed in parts.
  if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN && name_.m_hWnd != nullptr &&
      (message->hwnd == name_.m_hWnd || ::IsChild(name_.m_hWnd, message->hwnd))) {
    return TRUE;
  }
  return CDialog::PreTranslateMessage(message);
}

void CDlgTiffAssembly::ReadControls() {
  quality_ = static_cast<int>(slider_->GetValue());
  compression_ = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kCompressionId, CB_GETCURSEL, 0, 0));
}

// Cancel discards the join, not the choices: quality, compression and name history are still
// stored.
void CDlgTiffAssembly::OnCancel() {
  ReadControls();
  Close(IDCANCEL);
}

void CDlgTiffAssembly::Close(int result) {
  name_.SaveHistory();
  KbaSaveRegIntW(kSettingsKey, L"TAJpegQuality", quality_, 0);
  KbaSaveRegIntW(kSettingsKey, L"TACompression", compression_, 0);
  EndDialog(result);
}

LRESULT CDlgTiffAssembly::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kDefaultsId && HIWORD(wParam) == BN_CLICKED) {
    OnDefaults();
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kCompressionId && HIWORD(wParam) == CBN_SELCHANGE) {
    ShowQualityEnabled();
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
