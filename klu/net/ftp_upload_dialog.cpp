// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/ftp_upload_dialog.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "kba/registry.h"
#include "kba/strings.h"
#include "klu/net/ftp_firewall_types.h"
#include "klu/net/ftp_replies.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/message_pump.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/listbox.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

namespace {

// Lets the user pick a stored connection and uploads a list of files and folders over FTP. The
// constructor collects a flat and a recursive list, and the check box decides which one fills the
// list box. From then on the list box is the work queue: Upload logs in and enters the remote
// folder, then SendEntries takes entries from the top until none is left. Everything runs on the
// dialog's thread, so messages are pumped between entries, and the client calls OnProgress, whose
// answer carries the stop request. Errors arrive as exceptions and end in ReportError; a completed
// run ends in Finish.
constexpr UINT kDoneText = 30632, kRejectedText = 30633, kLocalFileText = 30643, kTotalsText = 30650;
constexpr int kTotalsBufferChars = 1024;

// The message of each error that ends an upload, and whether the user may then change the
// connection and try again.
struct ErrorMessage {
  int code;
  UINT text;
  bool enableAgain;
};
constexpr ErrorMessage kErrorMessages[] = {
    {512, 30648, false},  {513, 30647, false},  {514, 30638, false},  {768, 30646, true},
    {769, 30639, true},   {770, 30636, true},   {771, 30635, true},   {772, 30634, true},
    {1024, 30645, true},  {1025, 30640, true},  {1026, 30644, true},  {1027, 30647, false},
    {1792, 30637, false},
};
constexpr UINT kGeneralErrorText = 30642;

// The closing slash makes a later prefix test stop at a folder boundary: "/a/b" becomes "/a/b/",
// which "/a/bc/x" does not start with. An empty folder becomes "/".
std::wstring WithSlash(std::wstring folder) {
  if (folder.empty() || folder.back() != L'/') folder += L'/';
  return folder;
}

}  // namespace

CFTPDlg::CFTPDlg(CWnd* parent, const std::vector<std::wstring>& paths, const std::wstring& baseFolder,
                 BOOL forceRecursive)
    : CDialog(kTemplate, parent), m_strBaseFolder(WithSlash(baseFolder)), m_bForceRecursive(forceRecursive) {
  // Both lists are collected up front, so switching the check box later needs no disk access.
  for (const std::wstring& path : paths) {
    CollectFiles(path, false, m_flat);
    CollectFiles(path, true, m_recursive);
  }
}

// Adds a folder before its contents, so that the upload creates it before sending files into it.
// For "/b/site" holding a.htm, the recursive list gets "/b/site/." and "/b/site/a.htm", the flat
// list only the first. A path that stat cannot read is skipped.
void CFTPDlg::CollectFiles(const std::wstring& path, bool recursive, std::vector<SFTPFile>& list) {
  struct stat info {};
  if (stat(kp::WideToUtf8(path).c_str(), &info) != 0) return;
  if (!S_ISDIR(info.st_mode)) {
    list.push_back({path, static_cast<uint32_t>(info.st_size)});
    return;
  }
  const std::wstring folder = WithSlash(path);
  list.push_back({folder + L".", 0});
  if (!recursive) return;
  std::error_code error;
  // With the error code given, a folder that cannot be opened yields an empty listing instead of
  // an exception.
  for (const auto& entry : std::filesystem::directory_iterator(kp::WideToUtf8(folder), error)) {
    CollectFiles(folder + kp::Utf8ToWide(entry.path().filename().string()), true, list);
  }
}

BOOL CFTPDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The caller's force flag wins over a stored FALSE. The box must be set before FillFileList,
  // which reads it to choose the list.
  const BOOL recursive = KbaLoadRegBOOLW(kSettingsKey, L"bRecursive", FALSE, 0) || m_bForceRecursive;
  ::CheckDlgButton(m_hWnd, kRecursiveId, recursive ? BST_CHECKED : BST_UNCHECKED);
  FillFileList();
  m_connections.Attach(::GetDlgItem(m_hWnd, kConnectionsId), ::GetDlgItem(m_hWnd, kEditId),
                       ::GetDlgItem(m_hWnd, kDeleteId), KbaLoadRegIntW(kSettingsKey, L"FtpConnID", -1, 0, 0, 0));
  OnConnectionSelChange();
  return TRUE;
}

BOOL CFTPDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (id == kConnectionsId && HIWORD(wParam) == LBN_SELCHANGE) {
    m_connections.UpdateButtons();
    OnConnectionSelChange();
    return TRUE;
  }
  // Notifications other than clicks go to the base class here, so the switch below can go by the
  // id alone.
  if (HIWORD(wParam) != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kUploadId: Upload(); return TRUE;
    case kRecursiveId: FillFileList(); return TRUE;
    case kAddId:
      m_connections.AddConnection();
      OnConnectionSelChange();
      return TRUE;
    case kEditId:
      m_connections.EditConnection();
      OnConnectionSelChange();
      return TRUE;
    case kCopyId:
      m_connections.CopyConnection();
      OnConnectionSelChange();
      return TRUE;
    case kDeleteId:
      m_connections.DeleteConnection();
      OnConnectionSelChange();
      return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

// Refills from the collected list, so entries that an earlier upload removed come back when the
// check box is clicked.
void CFTPDlg::FillFileList() {
  const HWND files = ::GetDlgItem(m_hWnd, kFilesId);
  ::SendMessageW(files, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(files, LB_RESETCONTENT, 0, 0);
  const bool recursive = ::IsDlgButtonChecked(m_hWnd, kRecursiveId) == BST_CHECKED;
  for (const SFTPFile& entry : recursive ? m_recursive : m_flat) {
    // The size is attached to the row that the list box reports, which need not be the last one if
    // the box sorts.
    const LRESULT row = ::SendMessageW(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.path.c_str()));
    ::SendMessageW(files, LB_SETITEMDATA, static_cast<WPARAM>(row), entry.size);
  }
  ::SendMessageW(files, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(files, nullptr, TRUE);
  UpdateTotals();
}

void CFTPDlg::UpdateTotals() {
  const HWND files = ::GetDlgItem(m_hWnd, kFilesId);
  const int count = static_cast<int>(::SendMessageW(files, LB_GETCOUNT, 0, 0));
  int64_t total = 0;
  // The cast keeps sizes from 2 GiB up positive, and the 64-bit sum has room for many: two files
  // of 3000000000 bytes give 6000000000.
  for (int row = 0; row < count; ++row) total += static_cast<uint32_t>(::SendMessageW(files, LB_GETITEMDATA, row, 0));
  wchar_t size[kTotalsBufferChars] = {};
  Kba::GenerateFileSizeTextW(total, size, kTotalsBufferChars, 1, static_cast<Kba::FileSizeFormatMode>(1), 0, nullptr);
  ::SetDlgItemTextW(m_hWnd, kTotalsId, kp::FormatW(LoadText(kTotalsText).c_str(), count, size).c_str());
}

void CFTPDlg::OnConnectionSelChange() {
  SFtpConnection connection;
  connection.ID = m_connections.GetSelectedId();
  // An ID of -1 means that nothing is selected, and then no lookup is made. Upload is enabled only
  // for a connection that was found.
  const bool found = connection.ID != -1 && m_connections.FindById(connection);
  ::SetDlgItemTextW(m_hWnd, kSummaryId, found ? CFtpConnMan::FormatSummary(connection).c_str() : L"");
  ::EnableWindow(::GetDlgItem(m_hWnd, kUploadId), found);
}

// Cancel is not in the list, so a running upload can still be stopped. Enabling switches
// everything on first, then UpdateButtons sets the connection buttons again to suit the selection.
void CFTPDlg::EnableControls(BOOL enable) {
  for (const int id : {kConnectionsId, kAddId, kCopyId, kEditId, kDeleteId, kRecursiveId, kUploadId}) {
    ::EnableWindow(::GetDlgItem(m_hWnd, id), enable);
  }
  if (enable) m_connections.UpdateButtons();
}

// A null text is a progress report, where a negative value hides the bar. An empty text changes
// nothing and only fetches the stop request, which every call returns.
int CFTPDlg::OnProgress(int value, const char* text, void* dialog) {
  auto* self = static_cast<CFTPDlg*>(dialog);
  const HWND window = self->m_hWnd;
  if (text == nullptr) {
    const HWND bar = ::GetDlgItem(window, kProgressId);
    ::ShowWindow(bar, value < 0 ? SW_HIDE : SW_SHOW);
    if (value >= 0) ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(value), 0);
  } else if (*text != '\0') {
    const HWND log = ::GetDlgItem(window, kLogId);
    const std::wstring line = kp::Utf8ToWide(text) + L"\r\n";
    // An empty selection at the end of the text makes EM_REPLACESEL append instead of overwrite.
    const int end = ::GetWindowTextLengthW(log);
    ::SendMessageW(log, EM_SETSEL, static_cast<WPARAM>(end), end);
    ::SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
    ::SendMessageW(log, EM_SCROLLCARET, 0, 0);
  }
  return self->m_nStopRequest;
}

// With the base "/b/", "/b/site/a.htm" gives "site/a.htm". SendEntries drops an entry with an
// empty result from the list without sending it.
std::wstring CFTPDlg::MakeRelativePath(const std::wstring& path) const {
  if (path.compare(0, m_strBaseFolder.size(), m_strBaseFolder) != 0) return {};
  return path.substr(m_strBaseFolder.size());
}

void CFTPDlg::Upload() {
  SFtpConnection connection;
  connection.ID = m_connections.GetSelectedId();
  // The connection and its proxy are loaded before anything changes, so a failed lookup leaves the
  // dialog as it was.
  if (connection.ID == -1 || !m_connections.GetConnection(connection)) return;
  FtpFirewallType proxy;
  proxy.id = connection.ProxyType;
  if (!SFtpConnection::LoadById(proxy)) return;
  KbaSaveRegBOOLW(kSettingsKey, L"bRecursive", ::IsDlgButtonChecked(m_hWnd, kRecursiveId) == BST_CHECKED, 0);
  KbaSaveRegIntW(kSettingsKey, L"FtpConnID", connection.ID, 0);
  m_nStopRequest = 0;
  // Messages are pumped during the upload, so an enabled Upload button could start a second run
  // inside this one.
  EnableControls(FALSE);
  m_client.SetCallback(&CFTPDlg::OnProgress, this);
  try {
    const auto utf8 = [](const std::wstring& text) { return kp::WideToUtf8(text); };
    if (!m_client.Login(proxy.proxyKind, proxy.loginSequence, utf8(connection.ProxyHost), connection.ProxyPort,
                        utf8(connection.ProxyUser), utf8(connection.ProxyPass), utf8(connection.Host),
                        connection.Port, utf8(connection.User), utf8(connection.Pass), "")) {
      throw CFTPClient::CFTPErrorException{CFTPClient::kErrorGeneral};
    }
    std::wstring root = connection.Root;
    std::replace(root.begin(), root.end(), L'\\', L'/');
    // Creates each parent in turn, as MKD makes one level only. The search starts at 1 to pass a
    // leading slash: "/www/site/a" sends MKD for "/www" and "/www/site" here, and the full path
    // follows below.
    for (size_t slash = root.find(L'/', 1); slash != std::wstring::npos; slash = root.find(L'/', slash + 1)) {
      m_client.Command(L"MKD " + root.substr(0, slash));
    }
    if (!root.empty()) {
      // The MKD result is ignored, since the folder may already exist; CWD decides whether it can
      // be used. An empty root stays in the login folder.
      m_client.Command(L"MKD " + root);
      if (!m_client.Command(L"CWD " + root)) throw CFTPClient::CFTPErrorException{CFTPClient::kErrorGeneral};
    }
    SendEntries();
  } catch (const CFTPClient::CFTPErrorException& error) {
    m_client.CloseControl();
    ReportError(error.code);
    return;
  } catch (...) {
  }
  Finish();
}

void CFTPDlg::SendEntries() {
  const HWND files = ::GetDlgItem(m_hWnd, kFilesId);
  // The first row is the current entry, and deleting it moves the next one up.
  while (::SendMessageW(files, LB_GETCOUNT, 0, 0) > 0) {
    wchar_t text[4096] = {};
    // LB_GETTEXT takes no buffer size, so the length is checked first; the strict comparison
    // leaves room for the closing null.
    if (::SendMessageW(files, LB_GETTEXTLEN, 0, 0) < static_cast<LRESULT>(std::size(text))) {
      ::SendMessageW(files, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
    const std::wstring local = text;
    const std::wstring remote = MakeRelativePath(local);
    const std::string remote8 = kp::WideToUtf8(remote);
    bool keep = false;
    if (!remote.empty() && !HoldsLineBreak(remote8)) {
      try {
        // A folder entry such as "site/." loses its last two characters and becomes MKD "site".
        // The answer is ignored, as the folder may exist.
        if (remote.size() >= 2 && remote.compare(remote.size() - 2, 2, L"/.") == 0) {
          m_client.Command(L"MKD " + remote.substr(0, remote.size() - 2));
        } else if (!m_client.TransferFile(remote8, kp::WideToUtf8(local), true, false)) {
          throw CFTPClient::CFTPErrorException{CFTPClient::kErrorGeneral};
        }
      } catch (const CFTPClient::CFTPErrorException& error) {
        const bool rejected = error.code == CFTPClient::kErrorTransferRefused;
        // Only a refused transfer or a local file error is put to the user. Rethrowing others
        // skips the deletion below, so the entry stays first for the next Upload.
        if (!rejected && error.code != CFTPClient::kErrorLocalFile) throw;
        const std::wstring question =
            kp::FormatW(LoadText(rejected ? kRejectedText : kLocalFileText).c_str(), (rejected ? remote : local).c_str());
        const int answer = AppMessageBox(m_hWnd, question.c_str(), MB_ABORTRETRYIGNORE | MB_ICONWARNING, nullptr);
        if (answer == IDABORT) throw CFTPClient::CFTPErrorException{CFTPClient::kErrorCancelled};
        // Retry keeps the row, so the loop sends it again; Ignore lets it be deleted like a sent
        // one.
        keep = answer == IDRETRY;
      }
    } else if (!remote.empty()) {
      // A name with a line break would end the command early: the client never sends it.
      OnProgress(0, ("! not sent, the name holds CR, LF or NUL: " + PrintableText(remote8)).c_str(), this);
    }
    if (!keep) ::SendMessageW(files, LB_DELETESTRING, 0, 0);
    UpdateTotals();
    PumpMessages();
  }
}

void CFTPDlg::Finish() {
  m_client.CloseControl();
  // Upload stays disabled during a run. If it is enabled here, the dialog stays open without the
  // done message.
  if (::IsWindowEnabled(::GetDlgItem(m_hWnd, kUploadId))) return;
  AppMessageBoxId(m_hWnd, kDoneText, MB_OK | MB_ICONINFORMATION, -1);
  ::EndDialog(m_hWnd, IDOK);
}

// Code 769 shows text 30639 and enables the controls again, while 512 shows 30648 and leaves them
// disabled. A code outside the table gets the general text and also leaves them disabled.
void CFTPDlg::ReportError(int code) {
  const ErrorMessage* found = std::find_if(std::begin(kErrorMessages), std::end(kErrorMessages),
                                           [code](const ErrorMessage& entry) { return entry.code == code; });
  const bool known = found != std::end(kErrorMessages);
  AppMessageBoxId(m_hWnd, known ? found->text : kGeneralErrorText, MB_OK | MB_ICONERROR, -1);
  if (known && found->enableAgain) EnableControls(TRUE);
}

void CFTPDlg::OnCancel() {
  // Set before the dialog closes, so the client's next OnProgress call gets 1. Upload resets it to
  // 0 for each run.
  m_nStopRequest = 1;
  CDialog::OnCancel();
}
