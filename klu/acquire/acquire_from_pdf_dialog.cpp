// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/acquire_from_pdf_dialog.h"

#include <filesystem>

#include "kba/registry.h"
#include "klu/acquire/pdf/acquire_progress.h"
#include "klu/acquire/pdf/jpeg_stream_extraction.h"
#include "klu/acquire/pdf/pdf_image_extraction.h"
#include "klu/shell/app/help_topics.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/text_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace {

// Takes a target folder from the user and runs the given sources into it one after another, as PDF
// images or JPEG streams depending on mode_. OnInitDialog fills the controls from the settings
// read by the constructor, and ReadControls copies them back into the members. OnOK does the whole
// run within its own call, so the window has to live until that loop ends. Each conversion gets a
// progress record with the address of cancelled_, which OnCancel sets; that flag is how a click on
// Cancel reaches the running work.
constexpr wchar_t kSettingsKey[] = L"Dialogs\\AcquireFromPDF";
constexpr wchar_t kJPEGHistory[] = L"AcquireJPEGTargetFolder";
constexpr wchar_t kPDFHistory[] = L"AcquirePDFTargetFolder";
constexpr UINT kJPEGCommand = 10009, kPDFCommand = 10010;
constexpr UINT kMenuBarNames = 2001, kCommandNames = 2002;
constexpr UINT kBrowseBitmap = 4019;
constexpr COLORREF kBitmapMask = RGB(192, 192, 192);
constexpr UINT kConvertCmykText = 30004, kNoObjectsText = 30006, kOverwriteQuestion = 30007;
constexpr UINT kEncryptedText = 30009, kOneFileText = 30011, kFilesText = 30012;
constexpr UINT kNoFolderText = 30229, kNotWritableText = 30230, kUnreadableText = 30505;
constexpr UINT kCannotWriteText = 30572, kBrowseTitle = 30583;
constexpr int kFolderTextLength = 255;
constexpr size_t kResolvedLength = 1024;
// A failure stays in the status line this long: so many rounds of handling messages, 10 ms apart.
constexpr int kFailureRounds = 150;
constexpr DWORD kFailureRoundMs = 10;

// IDCANCEL is not in the list, so Cancel stays usable during a run. The -1 is a control id like
// the others and no end mark, as DisableControls walks the whole array.
constexpr int kRunningDisabled[] = {IDOK,
                                    CAcquireFromPDF::kFolderId,
                                    CAcquireFromPDF::kDefaultFolderId,
                                    CAcquireFromPDF::kCustomFolderId,
                                    CAcquireFromPDF::kBrowseId,
                                    CAcquireFromPDF::kCheckId,
                                    CAcquireFromPDF::kPixelLimitId,
                                    CAcquireFromPDF::kPixelLimitLabelId,
                                    -1};

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// The path up to and including its last separator; empty without one.
std::wstring FolderOf(const std::wstring& path) {
  // i is one past the character tested, so the unsigned counter can stop at 0 without wrapping.
  // For "C:\in\a.pdf" the loop ends at i = 6 and gives "C:\in\".
  for (size_t i = path.size(); i > 0; --i)
    if (IsSeparator(path[i - 1])) return path.substr(0, i);
  return {};
}

// The file name without its folder and its last extension.
std::wstring NameWithoutExtension(const std::wstring& path) {
  std::wstring name = path.substr(FolderOf(path).size());
  const size_t dot = name.rfind(L'.');
  // A dot in first place starts no extension: ".jpg" stays whole, while "scan.v2.pdf" becomes
  // "scan.v2".
  return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

// The menu text of the command in the first of the language module's menus that holds it,
// without its first '&'.
std::wstring CommandTitle(UINT command) {
  for (const UINT menuId : {kMenuBarNames, kCommandNames}) {
    // A menu loaded this way belongs to no window, so it has to be destroyed here; the text is
    // copied out before that.
    const HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(menuId));
    if (!menu) continue;
    wchar_t text[256] = {};
    const int length = ::GetMenuStringW(menu, command, text, 256, MF_BYCOMMAND);
    ::DestroyMenu(menu);
    if (length <= 0) continue;
    std::wstring title = text;
    const size_t amp = title.find(L'&');
    if (amp != std::wstring::npos) title.erase(amp, 1);
    return title;
  }
  return {};
}

// Whether the folder holds files named as an earlier run named the output of that source:
// <name>.<anything>.jpg, .jp2 or .png.
bool HasEarlierOutput(const std::wstring& folder, const std::wstring& source) {
  namespace fs = std::filesystem;
  // The dot belongs to the prefix, so the source "scan.pdf" does not match "scan2.1.jpg".
  const std::wstring prefix = NameWithoutExtension(source) + L".";
  std::error_code error;
  // The overloads with an error code end the loop on a folder that cannot be read, where the
  // others would throw.
  for (fs::directory_iterator it(fs::path(folder), error), end; !error && it != end; it.increment(error)) {
    const std::wstring name = it->path().filename().wstring();
    // At least one character must stand between prefix and extension. With the prefix "scan." (5)
    // a name needs 10 characters: "scan.1.jpg" passes, "scan.jpg" is skipped.
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::wstring extension = name.substr(name.size() - 4);
    if (extension == L".jpg" || extension == L".jp2" || extension == L".png") return true;
  }
  return false;
}

std::wstring ItemText(HWND dialog, int id) {
  // The zeroed buffer makes a missing control read as empty text; longer text is cut at 1023
  // characters.
  wchar_t text[kResolvedLength] = {};
  ::GetDlgItemTextW(dialog, id, text, static_cast<int>(kResolvedLength));
  return text;
}

}  // namespace

CAcquireFromPDF::CAcquireFromPDF(CWnd* parent, const wchar_t* folder, const std::vector<std::wstring>& files, int mode)
    : CDialog(kTemplate, parent), files_(files), mode_(mode) {
  defaultFolder_ = folder ? folder : L"";
  // Stays empty when there are no files or the first one has no folder part.
  if (defaultFolder_.empty() && !files_.empty()) defaultFolder_ = FolderOf(files_.front());
  customPath_ = KbaLoadRegIntW(kSettingsKey, L"CustomPath", 0, 0, 1, 0);
  if (mode_ == kJPEGMode) {
    // check_ has a meaning per mode: here it allows copies, in PDF mode it converts CMYK JPEGs to
    // RGB. Each has its own registry value.
    check_ = KbaLoadRegIntW(kSettingsKey, L"AllowCopies", 1, 0, 1, 0);
  } else {
    check_ = KbaLoadRegIntW(kSettingsKey, L"ConvertCMYKJPEG2RGB", 1, 0, 1, 0);
    pixelLimit_ = KbaLoadRegIntW(kSettingsKey, L"PixelLimit", 10, 0, 0, 0);
  }
}

BOOL CAcquireFromPDF::OnInitDialog() {
  CDialog::OnInitDialog();
  // Subclassing needs the controls to exist, so it comes after the base class has set up the
  // dialog.
  browse_.SubclassDlgItem(kBrowseId, this);
  browse_.SetBitmaps(kBrowseBitmap, kBitmapMask, FALSE, FALSE);
  if (mode_ == kJPEGMode) {
    // pixelLimitEdit_ is not created in this mode, which is why ReadControls asks for its value in
    // PDF mode only.
    for (const int id : {kPixelLimitId, kPixelLimitLabelId}) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  } else {
    ::SetDlgItemTextW(m_hWnd, kCheckId, LoadText(kConvertCmykText).c_str());
    pixelLimitEdit_.CreateFromPlaceholderInt(kPixelLimitId, this, 0, 999, 1, L"%3.0f px", 0, FALSE);
    pixelLimitEdit_.SetValue(static_cast<float>(pixelLimit_));
  }
  ::CheckDlgButton(m_hWnd, kCheckId, check_ ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kDefaultFolderId, customPath_ == 0 ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kCustomFolderId, customPath_ == 1 ? BST_CHECKED : BST_UNCHECKED);
  ::SetWindowTextW(m_hWnd, CommandTitle(mode_ == kJPEGMode ? kJPEGCommand : kPDFCommand).c_str());
  folder_.SubclassDlgItem(kFolderId, this);
  // Without any history the default folder becomes the first entry, so the selection below has
  // something to show.
  if (folder_.LoadHistory(mode_ == kJPEGMode ? kJPEGHistory : kPDFHistory) == 0)
    folder_.AddToHistory(defaultFolder_.c_str(), TRUE);
  folder_.LimitText(kFolderTextLength);
  targetText_ = ItemText(m_hWnd, kFolderId);
  folder_.SetCurSel(0);
  UpdateFolderControls();
  // A single source is named without its folder; any other number, zero included, is shown as a
  // count.
  const std::wstring status =
      files_.size() == 1 ? LoadTextFilled(kOneFileText, {files_.front().substr(FolderOf(files_.front()).size())})
                         : kp::FormatW(LoadText(kFilesText).c_str(), static_cast<int>(files_.size()));
  ::SetDlgItemTextW(m_hWnd, kStatusId, status.c_str());
  return TRUE;
}

void CAcquireFromPDF::ReadControls() {
  customPath_ = ::IsDlgButtonChecked(m_hWnd, kCustomFolderId) == BST_CHECKED ? 1 : 0;
  check_ = ::IsDlgButtonChecked(m_hWnd, kCheckId) == BST_CHECKED;
  if (mode_ == kPDFMode) pixelLimit_ = static_cast<int>(pixelLimitEdit_.GetValue());
  targetText_ = ItemText(m_hWnd, kFolderId);
}

void CAcquireFromPDF::SaveSettings() {
  // Saves the check box under the current mode's name and leaves the other mode's value alone.
  // CustomPath is shared by both modes.
  KbaSaveRegIntW(kSettingsKey, mode_ == kJPEGMode ? L"AllowCopies" : L"ConvertCMYKJPEG2RGB", check_ ? 1 : 0, 0);
  if (mode_ == kPDFMode) KbaSaveRegIntW(kSettingsKey, L"PixelLimit", pixelLimit_, 0);
  KbaSaveRegIntW(kSettingsKey, L"CustomPath", customPath_, 0);
}

void CAcquireFromPDF::UpdateFolderControls() {
  for (const int id : {kFolderId, kFolderLabelId, kBrowseId}) ::EnableWindow(::GetDlgItem(m_hWnd, id), customPath_ == 1);
}

void CAcquireFromPDF::OnBrowse() {
  // Picks up what was typed since the last read, so browsing starts from the folder now in the
  // combo.
  ReadControls();
  wchar_t folder[MAX_PATH] = {};
  SafeWcsNCpy(folder, targetText_.c_str(), MAX_PATH);
  // A cancelled or empty choice leaves the text as it was.
  if (BrowseForFolder(m_hWnd, kBrowseTitle, folder) && *folder) {
    targetText_ = folder;
    ::SetDlgItemTextW(m_hWnd, kFolderId, folder);
  }
}

void CAcquireFromPDF::OnFolderChosen() {
  const int selected = folder_.GetCurSel();
  if (selected < 0) return;
  CString text;
  // When CBN_SELCHANGE arrives the edit part still holds the old text, so the chosen entry is
  // copied there by hand; OnOK reads the folder from that text.
  folder_.GetLBText(selected, text);
  folder_.SetWindowText(text);
}

BOOL CAcquireFromPDF::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kBrowseId && code == BN_CLICKED) {
    OnBrowse();
    return TRUE;
  }
  if ((id == kDefaultFolderId || id == kCustomFolderId) && code == BN_CLICKED) {
    // UpdateFolderControls goes by customPath_, so the buttons have to be read first.
    ReadControls();
    UpdateFolderControls();
    return TRUE;
  }
  if (id == kFolderId && code == CBN_SELCHANGE) {
    OnFolderChosen();
    return TRUE;
  }
  // The base class turns IDOK and IDCANCEL into calls of OnOK and OnCancel.
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CAcquireFromPDF::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HELP) {
    ShowHelpTopic(this, mode_ == kJPEGMode ? kJPEGCommand : kPDFCommand, m_hWnd);
    return TRUE;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// During a run the dialog ends once the run has stopped and told its total.
void CAcquireFromPDF::OnCancel() {
  // Set before the test so that a running conversion sees it; the dialog itself may not end under
  // the loop in OnOK.
  cancelled_ = true;
  if (!running_) EndDialog(IDCANCEL);
}

std::wstring CAcquireFromPDF::PrepareTarget() {
  wchar_t resolved[kResolvedLength] = {};
  // A result of 1023 characters fills the buffer and may have been cut, so it counts as a failure
  // before any folder is made from it.
  if (!ResolvePath(defaultFolder_.c_str(), targetText_.c_str(), resolved, nullptr, TRUE) ||
      wcslen(resolved) >= kResolvedLength - 1 || !CreateFolderPathEx(resolved, FALSE, FALSE)) {
    AppMessageBoxId(m_hWnd, kNoFolderText, MB_OK | MB_ICONWARNING, -1);
    return {};
  }
  std::wstring target = resolved;
  // Callers append file names directly: "D:/out" becomes "D:/out/", while "D:\out\" stays as it
  // is.
  if (target.empty() || !IsSeparator(target.back())) target += L'/';
  if (!IsFolderWritable(target.c_str())) {
    AppMessageBoxId(m_hWnd, kNotWritableText, MB_OK | MB_ICONWARNING, -1);
    return {};
  }
  return target;
}

bool CAcquireFromPDF::MayOverwriteEarlierOutput(const std::wstring& target) {
  // The first match asks the question, and its answer holds for the sources after it too. Without
  // a match nothing is asked.
  for (const std::wstring& source : files_)
    if (HasEarlierOutput(target, source))
      return AppMessageBoxId(m_hWnd, kOverwriteQuestion, MB_YESNO | MB_ICONQUESTION, -1) == IDYES;
  return true;
}

void CAcquireFromPDF::DisableControls() {
  for (const int id : kRunningDisabled) ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
}

void CAcquireFromPDF::ShowFailure(int result, const std::wstring& source) {
  std::wstring text;
  switch (result) {
    case kAcquireEncrypted: text = LoadTextFilled(kEncryptedText, {source}); break;
    case kAcquireBadArguments:
    case kAcquireCannotOpenSource: text = LoadTextFilled(kUnreadableText, {source}); break;
    case kAcquireNoObjects: text = LoadTextFilled(kNoObjectsText, {source}); break;
    case kAcquireCannotWrite: {
      text = LoadText(kCannotWriteText);
      // Puts in the folder as typed or defaulted, not the resolved path; a text without the place
      // mark is shown unchanged.
      const size_t place = text.find(L"%1");
      if (place != std::wstring::npos) text.replace(place, 2, targetText_);
      break;
    }
    // Any other negative result shows nothing and skips the wait.
    default: return;
  }
  ::SetDlgItemTextW(m_hWnd, kStatusId, text.c_str());
  WaitShowingFailure();
}

void CAcquireFromPDF::WaitShowingFailure() {
  AcquireProgress pumping;
  pumping.dialog = m_hWnd;
  pumping.cancelled = &cancelled_;
  // Lasts at most 150 * 10 ms = 1.5 s plus the time spent on messages. Short sleeps between rounds
  // of messages let Cancel end the wait early.
  for (int round = 0; round < kFailureRounds && !PumpAndTestCancel(pumping); ++round) ::Sleep(kFailureRoundMs);
}

int CAcquireFromPDF::AcquireOne(const std::wstring& source, const std::wstring& target) {
  AcquireProgress progress;
  progress.dialog = m_hWnd;
  progress.cancelled = &cancelled_;
  progress.progress = ::GetDlgItem(m_hWnd, kProgressId);
  progress.status = ::GetDlgItem(m_hWnd, kStatusId);
  // The JPEG extraction takes the opposite of the check box: the box allows copies, so the
  // argument is true when it is cleared.
  const int result = mode_ == kPDFMode ? AcquireImagesFromPDF(source, target, check_ != FALSE, pixelLimit_, progress)
                                       : ExtractJPEGStreams(source, target, check_ == FALSE, progress);
  // An error counts as 0 files, so it cannot lower the total, and the loop in OnOK goes on with
  // the next source.
  if (result >= 0) return result;
  ShowFailure(result, source);
  return 0;
}

void CAcquireFromPDF::OnOK() {
  ReadControls();
  // Saved before the target is checked, so the choices are kept even when the run does not start.
  SaveSettings();
  // The combo's history is saved for a custom folder only. Otherwise the default folder replaces
  // the combo's text, and both cases go through PrepareTarget alike.
  if (customPath_ == 1)
    folder_.SaveHistory();
  else
    targetText_ = defaultFolder_;
  const std::wstring target = PrepareTarget();
  // Returning here leaves the dialog open with its controls still enabled, so another folder can
  // be chosen.
  if (target.empty() || !MayOverwriteEarlierOutput(target)) return;
  DisableControls();
  // From here on OnCancel just sets the flag and leaves closing to the end of this method.
  running_ = true;
  int total = 0;
  for (const std::wstring& source : files_) {
    // Stops before the next source; what was written so far still counts in the total shown below.
    if (cancelled_) break;
    total += AcquireOne(source, target);
  }
  AppMessageBox(m_hWnd, kp::FormatW(LoadText(kAcquireWrittenText).c_str(), total).c_str(), MB_OK | MB_ICONINFORMATION,
                nullptr);
  running_ = false;
  // A cancelled run answers IDCANCEL even if it wrote files.
  EndDialog(cancelled_ ? IDCANCEL : IDOK);
}
