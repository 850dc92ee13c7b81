// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/web_download_dialog.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "kba/change_journal.h"
#include "kba/registry.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/net/secret_texts.h"
#include "klu/net/web_download_names.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"
#include "platform/win/file_ops.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

namespace {

// Runs the web download from a dialog whose timer moves the crawl along. StartDownload locks and
// saves the settings and creates the crawl with the start URL. Each tick takes at most one ended
// worker, turns its file into new links or a saved picture, and gives idle workers the next URLs.
// Fetches run in the workers, while controls, crawl and file handling stay with the window's
// messages. Once the queues are empty and the workers idle, the dialog reports the end and closes,
// and its destruction hands the workers to a thread list.
constexpr UINT kUnusableFolderText = 30572;
constexpr UINT kSampleUrlText = 31712;
constexpr UINT kDoneText = 31713;
constexpr UINT kBrowseTitleText = 31714;
constexpr UINT kBrowseBitmap = 4019;
constexpr COLORREF kBrowseMask = 0xC0C0C0;
constexpr UINT kTimerPeriodMs = 100;
constexpr wchar_t kAgent[] = L"Mozilla/4.0 (compatible; MSIE 6.0; Win32)";
constexpr wchar_t kUrlHistory[] = L"WebDownURL";
constexpr wchar_t kFolderHistory[] = L"WebDownFolder";
constexpr wchar_t kPasswordValue[] = L"edtPassword";
constexpr int kKilobyte = 1024;

// A check box and its registry value with its default.
struct CheckSetting {
  int id;
  const wchar_t* value;
  BOOL byDefault;
};
// LoadSettings and SaveSettings both walk this table, so a check box is remembered by having a row
// here.
constexpr CheckSetting kChecks[] = {
    {CWebdownDlg::kJpegId, L"chkJPG", TRUE},         {CWebdownDlg::kGifId, L"chkGIF", TRUE},
    {CWebdownDlg::kPngId, L"chkPNG", TRUE},          {CWebdownDlg::kDomainCheckId, L"chkDomain", TRUE},
    {CWebdownDlg::kLoginCheckId, L"chkLogin", FALSE}, {CWebdownDlg::kSizeCheckId, L"chkLimitSize", FALSE},
};

std::wstring MakeTempDownloadName() {
  wchar_t folder[MAX_PATH] = {}, name[MAX_PATH] = {};
  // With 0 as its number GetTempFileNameW also creates the file, empty, which reserves the name. A
  // name that ends up unused therefore has to be deleted. An empty result means failure.
  if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"KRF", 0, name) == 0) return {};
  return name;
}

// Whether the content type is that of the picture type that is checked.
std::wstring PictureType(const std::wstring& type, bool jpeg, bool gif, bool png) {
  // The type is searched for and not compared, so parameters after it do no harm. The result is
  // the file extension without its dot, and empty for a picture type that is not checked.
  if (jpeg && type.find(L"image/jpeg") != std::wstring::npos) return L"jpg";
  if (gif && type.find(L"image/gif") != std::wstring::npos) return L"gif";
  // Servers answer image/png; image/x-png is its old name.
  if (png && (type.find(L"image/png") != std::wstring::npos || type.find(L"image/x-png") != std::wstring::npos)) {
    return L"png";
  }
  return {};
}

}  // namespace

CWebdownDlg::CWebdownDlg(CWnd* parent, const std::wstring& initialFolder, CThreadList* threads)
    : CDialog(kTemplate, parent), m_strInitialFolder(initialFolder), m_threads(threads) {}

CWebdownDlg::~CWebdownDlg() = default;

CWebdownDlg* CWebdownDlg::Open(CWnd* parent, const std::wstring& initialFolder, CThreadList* threads) {
  auto* dialog = new CWebdownDlg(parent, initialFolder, threads);
  if (!dialog->Create(kTemplate, parent)) {
    delete dialog;
    return nullptr;
  }
  // Set only after Create has succeeded. On failure the dialog is deleted above, and PostNcDestroy
  // must not delete it as well. From here on the dialog deletes itself, so the caller must not.
  dialog->m_bSelfOwned = true;
  dialog->CenterWindow();
  dialog->ShowWindow(SW_SHOW);
  ::SetFocus(::GetDlgItem(dialog->m_hWnd, kUrlId));
  return dialog;
}

bool CWebdownDlg::Checked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

std::wstring CWebdownDlg::ItemText(int id) const {
  const HWND item = ::GetDlgItem(m_hWnd, id);
  // One character more than the length makes room for the terminator; the resize to the count
  // really copied drops it again and gives an empty string for an empty control.
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(item)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
  return text;
}

BOOL CWebdownDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  m_url.SubclassDlgItem(kUrlId, this);
  m_folder.SubclassDlgItem(kFolderId, this);
  m_browse.SubclassDlgItem(kBrowseId, this);
  m_browse.SetBitmaps(kBrowseBitmap, kBrowseMask, TRUE, FALSE);
  SetupIntSpinEdit(m_level, this, kLevelId, 0, 10, L"%.0f", KbaLoadRegIntW(kSettingsKey, L"edtLevel", 1, 0, 10, 0));
  SetupIntSpinEdit(m_minSize, this, kMinSizeId, 0, 10240, L"%.0f KB", KbaLoadRegIntW(kSettingsKey, L"edtMinSize", 10, 0, 10240, 0));
  SetupIntSpinEdit(m_maxSize, this, kMaxSizeId, 0, 10240, L"%.0f KB", KbaLoadRegIntW(kSettingsKey, L"edtMaxSize", 0, 0, 10240, 0));

  m_progress.SubclassDlgItem(kProgressId, this);
  m_progress.InsertColumn(0, L"...");
  // The row number is also the worker's index, which UpdateProgressList uses to find the row
  // again.
  for (int row = 0; row < static_cast<int>(m_workers.size()); ++row) {
    m_progress.InsertItem(row, L"*");
    m_workers[row] = std::make_unique<CGetWebFileThread>(row);
    m_workers[row]->Reset();
  }

  m_folder.LoadHistory(kFolderHistory);
  m_folder.AddToHistory(m_strInitialFolder.c_str(), FALSE);
  ::SendDlgItemMessageW(m_hWnd, kNamingId, CB_SETCURSEL, KbaLoadRegIntW(kSettingsKey, L"cmbPath", 0, 0, 2, 0), 0);
  m_url.LoadHistoryWithDefault(kUrlHistory, kSampleUrlText);
  // The order matters: the history fills the URL box, this call derives the domain list and any
  // login from the URL, LoadSettings then selects the stored domain in that list, and
  // EnableDependents needs the final state of the check boxes.
  OnUrlKillFocus();
  LoadSettings();
  EnableDependents();
  // The timer runs from the start; until StartDownload has made a crawl, a tick takes and starts
  // nothing new.
  m_nTimer = SetTimer(kTimerId, kTimerPeriodMs, nullptr);
  return TRUE;
}

void CWebdownDlg::LoadSettings() {
  for (const CheckSetting& check : kChecks) {
    ::CheckDlgButton(m_hWnd, check.id, KbaLoadRegBOOLW(kSettingsKey, check.value, check.byDefault, 0) ? BST_CHECKED : BST_UNCHECKED);
  }
  const std::wstring domain = LoadRegString(kSettingsKey, L"cmbDomain", L"");
  const LRESULT found = ::SendDlgItemMessageW(m_hWnd, kDomainId, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(domain.c_str()));
  // The stored domain is selected only when the current URL offers it; otherwise the choice made
  // by OnUrlKillFocus stands.
  if (!domain.empty() && found != CB_ERR) ::SendDlgItemMessageW(m_hWnd, kDomainId, CB_SETCURSEL, found, 0);
  // A user name taken from the URL is already in the field and wins over the stored login.
  if (Checked(kLoginCheckId) && ItemText(kUserId).empty()) {
    ::SetDlgItemTextW(m_hWnd, kUserId, LoadRegString(kSettingsKey, L"edtUser", L"").c_str());
    std::wstring password;
    // A password an earlier version kept in the settings store is taken once and moved at start.
    if (LoadSecretText(kPasswordSecret, password) != SecretTextResult::kFound) {
      password = LoadRegString(kSettingsKey, kPasswordValue, L"");
    }
    ::SetDlgItemTextW(m_hWnd, kPasswordId, password.c_str());
  }
  // The stored check may be on although the URL offers no domain, as with the host "localhost"; it
  // is cleared then, since there is nothing to filter by.
  if (::SendDlgItemMessageW(m_hWnd, kDomainId, CB_GETCOUNT, 0, 0) <= 0) ::CheckDlgButton(m_hWnd, kDomainCheckId, BST_UNCHECKED);
}

void CWebdownDlg::SaveSettings() {
  for (const CheckSetting& check : kChecks) KbaSaveRegBOOLW(kSettingsKey, check.value, Checked(check.id), 0);
  KbaSaveRegIntW(kSettingsKey, L"cmbPath", static_cast<int>(::SendDlgItemMessageW(m_hWnd, kNamingId, CB_GETCURSEL, 0, 0)), 0);
  KbaSaveRegIntW(kSettingsKey, L"edtLevel", IntSpinEditValue(m_level), 0);
  KbaSaveRegIntW(kSettingsKey, L"edtMinSize", IntSpinEditValue(m_minSize), 0);
  KbaSaveRegIntW(kSettingsKey, L"edtMaxSize", IntSpinEditValue(m_maxSize), 0);
  KbaSaveRegStringW(kSettingsKey, L"cmbDomain", ItemText(kDomainId).c_str(), 0);
  KbaSaveRegStringW(kSettingsKey, L"edtUser", ItemText(kUserId).c_str(), 0);
  StoreSecretText(kPasswordSecret, "Kelvo web download login", ItemText(kPasswordId));
  // Empties the plain-text value that LoadSettings falls back to.
  KbaSaveRegBYTEArrayW(kSettingsKey, kPasswordValue, nullptr, 0, 0);
}

void CWebdownDlg::EnableDependents() {
  // Once the download has started this is false, so the dependent controls stay disabled whatever
  // their check boxes say.
  const bool settings = !m_bStarted;
  const bool login = settings && Checked(kLoginCheckId);
  for (const int id : {int{kUserId}, int{kPasswordId}, 22788, 22784}) ::EnableWindow(::GetDlgItem(m_hWnd, id), login);
  const bool size = settings && Checked(kSizeCheckId);
  EnableSpinEdit(m_minSize, size);
  EnableSpinEdit(m_maxSize, size);
  for (const int id : {22783, 22781}) ::EnableWindow(::GetDlgItem(m_hWnd, id), size);
  const bool domains = ::SendDlgItemMessageW(m_hWnd, kDomainId, CB_GETCOUNT, 0, 0) > 0;
  ::EnableWindow(::GetDlgItem(m_hWnd, kDomainId), settings && domains && Checked(kDomainCheckId));
}

BOOL CWebdownDlg::PreTranslateMessage(MSG* message) {
  // Noted before the dialog turns the key into a command, so that OnCancel can tell a call that
  // follows Enter from a real cancel.
  if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN) m_bEnterMark = true;
  return CDialog::PreTranslateMessage(message);
}

BOOL CWebdownDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kUrlId && code == CBN_KILLFOCUS) {
    OnUrlKillFocus();
    return TRUE;
  }
  if (code != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kLoginCheckId:
    case kDomainCheckId:
    case kSizeCheckId:
      EnableDependents();
      return TRUE;
    case kStartId:
      StartDownload();
      return TRUE;
    case kBrowseId:
      OnBrowse();
      return TRUE;
    case kProxyId: {
      // The choices are written below the same key that StartDownload reads, so they take effect
      // at the start of the download.
      CWebdownConfigDlg proxy(this, kSettingsKey);
      proxy.DoModal();
      return TRUE;
    }
    default:
      return CDialog::OnCommand(wParam, lParam);
  }
}

void CWebdownDlg::OnBrowse() {
  wchar_t path[MAX_PATH] = {};
  // The buffer is zeroed and one character is held back, so a path that is too long is cut but
  // still terminated.
  std::wcsncpy(path, ItemText(kFolderId).c_str(), MAX_PATH - 1);
  if (BrowseForFolder(m_hWnd, kBrowseTitleText, path) && path[0]) m_folder.AddToHistory(path, FALSE);
}

void CWebdownDlg::OnUrlKillFocus() {
  std::wstring url = ItemText(kUrlId);

  SUrlParts parts;
  if (ParseUrl(url, parts) && parts.scheme.empty()) url = L"http://" + url;
  if (!ParseUrl(url, parts)) return;
  if (!parts.user.empty()) {
    ::CheckDlgButton(m_hWnd, kLoginCheckId, BST_CHECKED);
    ::SetDlgItemTextW(m_hWnd, kUserId, parts.user.c_str());
    ::SetDlgItemTextW(m_hWnd, kPasswordId, parts.password.c_str());
    // The login has moved to its own fields and is cleared here, so the URL added to the history
    // below carries no password.
    parts.user.clear();
    parts.password.clear();
  }
  m_url.AddToHistory(MakeAbsoluteUrl(L"", parts).c_str(), FALSE);

  // Read before the reset, which empties the list and its selection.
  const std::wstring remembered = ItemText(kDomainId);
  ::SendDlgItemMessageW(m_hWnd, kDomainId, CB_RESETCONTENT, 0, 0);
  for (std::wstring candidate = parts.host; candidate.find(L'.') != std::wstring::npos;
       candidate.erase(0, candidate.find(L'.') + 1)) {
    ::SendDlgItemMessageW(m_hWnd, kDomainId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(candidate.c_str()));
  }
  if (::SendDlgItemMessageW(m_hWnd, kDomainId, CB_GETCOUNT, 0, 0) <= 0) {
    ::CheckDlgButton(m_hWnd, kDomainCheckId, BST_UNCHECKED);
  } else {
    // The earlier choice is kept if the new host offers it too; otherwise entry 0, the full host,
    // is selected.
    const LRESULT found = ::SendDlgItemMessageW(m_hWnd, kDomainId, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(remembered.c_str()));
    ::SendDlgItemMessageW(m_hWnd, kDomainId, CB_SETCURSEL, found != CB_ERR ? found : 0, 0);
  }
  EnableDependents();
}

void CWebdownDlg::StartDownload() {
  m_strTargetFolder = ItemText(kFolderId);
  // Returns before anything has changed, so the user can correct the folder and start again.
  if (m_strTargetFolder.empty() || !CheckFileWritable(m_strTargetFolder.c_str(), m_hWnd)) return;
  // Set before EnableDependents is called below, which reads it to keep the dependent controls
  // locked.
  m_bStarted = true;
  const int settings[] = {kUrlId, kFolderId, kBrowseId, kNamingId, kLevelId, kJpegId, kGifId, kPngId, kDomainCheckId,
                          kLoginCheckId, kSizeCheckId, kProxyId, kStartId};
  for (const int id : settings) ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
  EnableSpinEdit(m_level, false);
  EnableDependents();
  SaveSettings();
  // Proxy, naming, patterns and accept list are read once here and hold for the whole download.
  m_strProxy = WebdownProxyText(kSettingsKey);
  m_nNaming = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kNamingId, CB_GETCURSEL, 0, 0));
  const BOOL jpeg = Checked(kJpegId), gif = Checked(kGifId), png = Checked(kPngId);
  m_strPagePatterns = WebPagePatterns();
  m_strImagePatterns = WebImagePatterns(jpeg, gif, png);
  m_strAcceptList = WebAcceptList(jpeg, gif, png);
  // The domain is left empty because OnTimer sets it on each tick before it extracts any links.
  m_crawl = std::make_unique<CWebCrawl>(IntSpinEditValue(m_level), std::wstring());
  m_crawl->AddPage(ItemText(kUrlId), 0);
  // Kept as the origin that each later URL is compared with before it gets the login.
  m_startParts = SUrlParts{};
  ParseUrl(ItemText(kUrlId), m_startParts);

  m_url.SaveHistory();
  m_folder.SaveHistory();
}

LRESULT CWebdownDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kTimerId) {
    OnTimer();
    return 0;
  }
  // The workers are handed over before the base class sees the message.
  if (message == WM_DESTROY) OnDestroy();
  return CDialog::WindowProc(message, wParam, lParam);
}

void CWebdownDlg::OnTimer() {
  // Has to come before TakeFinishedWorker, whose link extraction filters by this domain.
  if (m_crawl) m_crawl->SetDomain(Checked(kDomainCheckId) ? ItemText(kDomainId) : std::wstring());
  // Shows an end status before TakeFinishedWorker resets the worker and it becomes idle. The later
  // calls show the changes made in this tick.
  UpdateProgressList();
  TakeFinishedWorker();
  UpdateProgressList();
  bool allIdle = true;
  if (m_crawl) StartIdleWorkers();
  for (const auto& worker : m_workers) allIdle = allIdle && worker->Status() == CGetWebFileThread::kIdle;
  // Empty queues alone are not the end: a worker that is still busy may bring a page with new
  // links.
  if (m_bStarted && allIdle && m_crawl && m_crawl->QueuesEmpty()) {
    // The message box runs a message loop of its own, so a timer left running would come back here
    // and open a second box.
    KillTimer(m_nTimer);
    m_nTimer = 0;
    AppMessageBoxId(m_hWnd, kDoneText, MB_OK, -1);
    EndDownloadDialog();
    // A dialog made by Open may have deleted itself in EndDownloadDialog, so no member may be used
    // after it.
    return;
  }
  UpdateProgressList();
}

void CWebdownDlg::TakeFinishedWorker() {
  for (const auto& worker : m_workers) {
    const int32_t status = worker->Status();
    // Both ends are collected, since a failed worker has to be reset too before it can take
    // another URL.
    if (status != CGetWebFileThread::kFinished && status != CGetWebFileThread::kFailed) continue;
    if (status == CGetWebFileThread::kFinished && m_crawl) {
      const std::wstring& type = worker->m_strContentType;
      const std::wstring picture = PictureType(type, Checked(kJpegId), Checked(kGifId), Checked(kPngId));
      // The shortened text also matches "text/html".
      if (type.find(L"text/htm") != std::wstring::npos) {
        ProcessFetchedFile(worker->Url(), worker->m_nLinkLevel, worker->m_strLocalPath, L"htm");
      } else if (!picture.empty()) {
        ProcessFetchedFile(worker->Url(), worker->m_nLinkLevel, worker->m_strLocalPath, picture);
      }
    }
    // Whatever was not moved away goes.
    ::DeleteFileW(worker->m_strLocalPath.c_str());
    // Comes last, after URL, level and path have been used; it makes the worker idle and free for
    // StartIdleWorkers.
    worker->Reset();
    // One worker a call; others that have ended keep their status and are taken on later ticks.
    return;
  }
}

void CWebdownDlg::StartIdleWorkers() {
  const bool limit = Checked(kSizeCheckId), login = Checked(kLoginCheckId);
  // The fields hold kilobytes and the worker takes bytes: 10 becomes 10240. Without the check both
  // limits are 0, which the worker treats as no limit.
  const uint32_t minimum = limit ? static_cast<uint32_t>(IntSpinEditValue(m_minSize)) * kKilobyte : 0;
  const uint32_t maximum = limit ? static_cast<uint32_t>(IntSpinEditValue(m_maxSize)) * kKilobyte : 0;
  const std::wstring user = login ? ItemText(kUserId) : std::wstring();
  const std::wstring password = login ? ItemText(kPasswordId) : std::wstring();
  // The worker gets the domain as well, because AddPage queues the start URL without testing it.
  const std::wstring domain = Checked(kDomainCheckId) ? ItemText(kDomainId) : std::wstring();
  for (const auto& worker : m_workers) {
    // Asked for again for each worker, since MarkStarted removes the entry that the previous
    // pointer referred to.
    const SURL* next = m_crawl->Next();
    if (!next) return;
    if (worker->Status() != CGetWebFileThread::kIdle) continue;
    const std::wstring local = MakeTempDownloadName();
    // The login was typed for the start URL's server: no other server gets it.
    SUrlParts target;
    // Where either URL fails to parse or the origins differ, the fetch goes ahead with an empty
    // login.
    const bool origin = ParseUrl(next->url, target) && SameOrigin(target, m_startParts);
    if (worker->StartFetch(next->url, next->level, m_strAcceptList, local, minimum, maximum, domain, m_strProxy,
                           origin ? user : std::wstring(), origin ? password : std::wstring(), kAgent)) {
      // The URL leaves its queue only after the worker has accepted it. After a refusal it stays
      // first in line, and the temporary file made for it is deleted.
      m_crawl->MarkStarted();
    } else {
      ::DeleteFileW(local.c_str());
    }
  }
}

void CWebdownDlg::UpdateProgressList() {
  // Redrawing is off while rows and column width change, and the whole list is painted once at the
  // end.
  m_progress.SendMessage(WM_SETREDRAW, FALSE);
  for (int row = 0; row < static_cast<int>(m_workers.size()); ++row) {
    CGetWebFileThread& worker = *m_workers[row];
    if (!worker.IsStatusChanged()) continue;
    const int32_t status = worker.TakeStatus();
    // A status value is also the number of its text resource, a format that takes the row number
    // and the URL. Status values and resource numbers have to change together.
    const std::wstring format = LoadText(static_cast<UINT>(status));
    m_progress.SetItemText(row, 0, kp::FormatW(format.c_str(), row + 1, worker.Url().c_str()).c_str());
  }
  m_progress.SetColumnWidth(0, LVSCW_AUTOSIZE);
  // Never narrower than the list, so that a short status is not cut.
  RECT client{};
  m_progress.GetClientRect(&client);
  if (m_progress.SendMessage(LVM_GETCOLUMNWIDTH, 0) < client.right) m_progress.SetColumnWidth(0, client.right);
  m_progress.SendMessage(WM_SETREDRAW, TRUE);
  m_progress.Invalidate();
}

void CWebdownDlg::ProcessFetchedFile(const std::wstring& url, int32_t level, const std::wstring& localFile,
                                     const std::wstring& type) {
  if (type != L"htm") {
    SaveImage(url, localFile, type);
    return;
  }
  // A page at exactly the depth still passes, because its images are wanted even though its page
  // links are not.
  if (level > m_crawl->Depth()) return;
  std::ifstream in(kp::WideToUtf8(localFile), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Closed before the file is deleted.
  in.close();
  ::DeleteFileW(localFile.c_str());
  // Without the pattern library no links are found; what is queued is still fetched.
  if (const KdaPatternApi* api = m_patterns.Api()) {
    m_crawl->ExtractLinks(*api, url, level, text, m_strPagePatterns, m_strImagePatterns);
  }
}

void CWebdownDlg::SaveImage(const std::wstring& url, const std::wstring& localFile, const std::wstring& type) {
  // A name taken meanwhile by another program is passed over: moves never replace.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The name is worked out anew for each attempt, so the second one takes into account a file
    // that has appeared since the first.
    const std::wstring target = MakeTargetFileName(m_strTargetFolder, url, m_nNaming, L"." + type);
    if (target.empty()) return;
    // Copying is allowed because the temporary folder and the target may be on different volumes.
    // After two failed moves the file stays where it is, and TakeFinishedWorker deletes it.
    if (MoveFileExW(localFile.c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED)) {
      KluJournalNotifyChangeOrAddFileOrFolder(target.c_str(), 0, 0);
      return;
    }
  }
}

// The base class is not called, so Enter does not close the dialog; just the mark is cleared.
void CWebdownDlg::OnOK() { m_bEnterMark = false; }

void CWebdownDlg::OnCancel() {
  // A cancel that follows Enter is swallowed once; the next one closes the dialog.
  if (m_bEnterMark) {
    m_bEnterMark = false;
    return;
  }
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
  EndDownloadDialog();
}

void CWebdownDlg::EndDownloadDialog() {
  // A modeless dialog has to be destroyed, while one run with DoModal has to leave its loop
  // through EndDialog.
  if (m_bSelfOwned) {
    DestroyWindow();
  } else {
    EndDialog(IDOK);
  }
}

void CWebdownDlg::OnDestroy() {
  for (auto& worker : m_workers) {
    // The slots are filled in OnInitDialog, so they are empty if the window goes before that.
    if (!worker) continue;
    // The stop is requested before the worker is handed over, since afterwards the dialog no
    // longer has a pointer to it.
    worker->RequestStop();
    if (m_threads) {
      // The list becomes the owner, because a worker's thread may still be running when the dialog
      // is gone.
      m_threads->Add(worker.release());
    } else {
      CThreadList waiting;
      waiting.Add(worker.release());
    }
  }
  m_crawl.reset();
}

void CWebdownDlg::PostNcDestroy() {
  CDialog::PostNcDestroy();
  // Has to be the last statement, as the object no longer exists after it. A dialog not made by
  // Open belongs to its caller.
  if (m_bSelfOwned) delete this;
}

std::wstring WebdownProxyText(const wchar_t* key) {
  // 1 is a direct connection and 3 a named proxy, given as "host:port"; the host "proxy.example"
  // with no stored port gives "proxy.example:3128". Any other value gives an empty text, which
  // stands for the system's setting.
  switch (KbaLoadRegIntW(key, L"iProxy", 0, 0, 0, 0)) {
    case 1:
      return L"*BYPASS*";
    case 3:
      return LoadRegString(key, L"cProxyHost", L"") + L":" +
             std::to_wstring(KbaLoadRegIntW(key, L"iProxyPort", 3128, 0, 65535, 0));
    default:
      return {};
  }
}

BOOL CWebdownConfigDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetDlgItemTextW(m_hWnd, kHostId, LoadRegString(m_strKey.c_str(), L"cProxyHost", L"").c_str());
  SetupIntSpinEdit(m_port, this, kPortId, 0, 65535, L"%.0f", KbaLoadRegIntW(m_strKey.c_str(), L"iProxyPort", 3128, 0, 65535, 0));
  // Values other than 1 and 3 select the system button, in line with the default branch of
  // WebdownProxyText.
  const int mode = KbaLoadRegIntW(m_strKey.c_str(), L"iProxy", 0, 0, 0, 0);
  ::CheckDlgButton(m_hWnd, mode == 1 ? kDirectId : mode == 3 ? kNamedId : kSystemId, BST_CHECKED);
  EnableNamed();
  return TRUE;
}

void CWebdownConfigDlg::EnableNamed() {
  const bool named = ::IsDlgButtonChecked(m_hWnd, kNamedId) == BST_CHECKED;
  // Host, port and their neighbouring controls matter for the named proxy alone and follow its
  // button.
  for (const int id : {int{kHostId}, 22771, 22770}) ::EnableWindow(::GetDlgItem(m_hWnd, id), named);
  EnableSpinEdit(m_port, named);
}

BOOL CWebdownConfigDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && (id == kSystemId || id == kDirectId || id == kNamedId)) {
    EnableNamed();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CWebdownConfigDlg::OnOK() {
  wchar_t host[512] = {};
  ::GetDlgItemTextW(m_hWnd, kHostId, host, 512);
  // Host and port are saved whichever mode is chosen, so a return to the named proxy finds them
  // again.
  KbaSaveRegStringW(m_strKey.c_str(), L"cProxyHost", host, 0);
  KbaSaveRegIntW(m_strKey.c_str(), L"iProxyPort", IntSpinEditValue(m_port), 0);
  // With neither the direct nor the named button checked the mode is 0, the system's setting.
  const int mode = ::IsDlgButtonChecked(m_hWnd, kDirectId) == BST_CHECKED  ? 1
                   : ::IsDlgButtonChecked(m_hWnd, kNamedId) == BST_CHECKED ? 3
                                                                           : 0;
  KbaSaveRegIntW(m_strKey.c_str(), L"iProxy", mode, 0);
  CDialog::OnOK();
}
