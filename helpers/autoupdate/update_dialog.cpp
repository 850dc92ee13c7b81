// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/autoupdate/update_dialog.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "helpers/autoupdate/comm_windows.h"
#include "helpers/autoupdate/installer_download.h"
#include "helpers/autoupdate/signed_installer.h"
#include "helpers/autoupdate/update_check.h"
#include "helpers/autoupdate/update_request.h"
#include "klu/utils/message_centre.h"
#include "platform/ui/button.h"
#include "platform/ui/progress.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"
#include "platform/win/format.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

HWND g_updateDialogWindow = nullptr;

namespace {

constexpr UINT_PTR kStepTimer = 4931;
constexpr UINT kStepDelay = 150;
constexpr UINT kWaitDelay = 1000;
constexpr int kProgressRange = 250;
constexpr UINT kIcon = 100;
enum : int {
  kDownloadId = 22831, kStopId = 22832, kCloseId = 22833, kRemindId = 22834, kSkipId = 22836,
  kProgressId = 22838, kBrowserId = 22839, kDeferTextId = 22840,
};
enum : UINT {
  kDownloadText = 31825, kInstallText = 31826, kDeferText = 31827, kCheckingPage = 31828, kDownloadingPage = 31829,
  kStoppedPage = 31830, kDownloadFailedPage = 31831, kStartingPage = 31832, kStartFailedPage = 31833,
  kOfferPage = 31834, kCheckFailedPage = 31835, kUpToDatePage = 31836, kClosingPage = 31837,
};

constexpr wchar_t kPageHead[] =
    L"<html><head><style>body, table { font: 10pt 'Tahoma'; }h3 { font-size: 12pt; font-weight: bold; }</style>"
    L"</head><body><table border='0' align='center' valign='middle' width='100%' height='100%'><tr><td>";
constexpr wchar_t kPageTail[] = L"</td></tr></table></body></html>";

std::wstring Text(UINT id) {
  wchar_t text[2048] = {};
  ::LoadStringW(AfxGetResourceHandle(), id, text, static_cast<int>(std::size(text)));
  return text;
}

bool FileExists(const std::wstring& path) { return ::access(kp::WideToUtf8(path).c_str(), F_OK) == 0; }

std::wstring ReadStoredMessages(int product) {
  std::ifstream in(kp::WideToUtf8(StoredMessagesPath(product)), std::ios::binary);
  return kp::Utf8ToWide(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

RECT ChildRect(const CWnd& dialog, int id) {
  RECT rect{};
  ::GetWindowRect(::GetDlgItem(dialog.GetSafeHwnd(), id), &rect);
  ::MapWindowPoints(nullptr, dialog.GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void PlaceOn(const CWnd& dialog, int id, const RECT& rect) {
  ::MoveWindow(::GetDlgItem(dialog.GetSafeHwnd(), id), rect.left, rect.top, rect.right - rect.left,
               rect.bottom - rect.top, TRUE);
}

void WriteToday(const std::wstring& key) {
  SYSTEMTIME today{};
  GetSystemTime(&today);
  WriteRegDword(HKEY_CURRENT_USER, key, L"LastCheckYear", today.wYear);
  WriteRegDword(HKEY_CURRENT_USER, key, L"LastCheckMonth", today.wMonth);
  WriteRegDword(HKEY_CURRENT_USER, key, L"LastCheckDay", today.wDay);
}

}  // namespace

BEGIN_MESSAGE_MAP(CKluAutoupdateDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_BN_CLICKED(kDownloadId, OnDownloadButton)
  ON_BN_CLICKED(kStopId, OnStopButton)
  ON_BN_CLICKED(kCloseId, OnCloseButton)
END_MESSAGE_MAP()

CKluAutoupdateDlg::CKluAutoupdateDlg(const CCmdParams& params)
    : CDialog(IDD), m_context(params) {
  m_icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kIcon));
}

CKluAutoupdateDlg::~CKluAutoupdateDlg() {
  m_context.cancel = true;
  JoinWorker();
  if (g_updateDialogWindow == m_hWnd) g_updateDialogWindow = nullptr;
}

BOOL CKluAutoupdateDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  g_updateDialogWindow = m_hWnd;
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
  const HWND progress = ::GetDlgItem(m_hWnd, kProgressId);
  ::SendMessageW(progress, PBM_SETRANGE, 0, MAKELPARAM(0, kProgressRange));
  m_context.progressWindow = progress;
  PlaceOn(*this, kDownloadId, ChildRect(*this, kProgressId));
  PlaceOn(*this, kStopId, ChildRect(*this, kCloseId));
  m_browser.CreateInPlaceOf(this, kBrowserId);
  m_stack.AddDlgItem(m_hWnd, kBrowserId, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (int id : {kDownloadId, kProgressId}) m_stack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  for (int id : {kStopId, kCloseId}) m_stack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  SetBrowserSize(485, 150);
  CenterWindow();
  if (!m_context.parameters.IsReason(L"forced")) {
    // Until there is something to show: no size and no taskbar button.
    m_hidden = true;
    GetWindowRect(&m_hiddenRect);
    MoveWindow(0, 0, 0, 0);
    ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW, SWP_FRAMECHANGED);
    ShowWindow(SW_SHOW);
  }
  SetTimer(kStepTimer, 0, nullptr);
  return TRUE;
}

void CKluAutoupdateDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (cx != 0 && cy != 0) m_stack.Resize(this);
}

void CKluAutoupdateDlg::ShowHtml(const std::wstring& text) {
  m_page = text;
  m_browser.Clear();
  m_browser.WriteHtml((kPageHead + text + kPageTail).c_str());
}

void CKluAutoupdateDlg::ShowText(UINT id) { ShowHtml(Text(id)); }

void CKluAutoupdateDlg::NavigateTo(const std::wstring& url) {
  m_page = url;
  m_browser.Navigate(url.c_str());
}

void CKluAutoupdateDlg::SetBrowserSize(int width, int height) {
  const RECT browser = ChildRect(*this, kBrowserId);
  const int dx = width - (browser.right - browser.left), dy = height - (browser.bottom - browser.top);
  RECT window{};
  GetWindowRect(&window);
  window.left -= dx / 2;
  window.right += dx - dx / 2;
  window.top -= dy / 2;
  window.bottom += dy - dy / 2;
  SetWindowPos(nullptr, window.left, window.top, window.right - window.left, window.bottom - window.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  m_stack.Resize(this);
}

void CKluAutoupdateDlg::ShowControls(Controls set) {
  const bool progress = set == Controls::Busy, download = set == Controls::Choice;
  const bool stop = set == Controls::Busy || set == Controls::Closing, close = set == Controls::Choice || set == Controls::Final;
  const std::pair<int, bool> shown[] = {{kProgressId, progress}, {kDownloadId, download}, {kStopId, stop}, {kCloseId, close}};
  for (const auto& [id, visible] : shown) ::ShowWindow(::GetDlgItem(m_hWnd, id), visible ? SW_SHOW : SW_HIDE);
}

void CKluAutoupdateDlg::MakeDefault(int id) {
  SetDefID(static_cast<UINT>(id));
  ::SendMessageW(::GetDlgItem(m_hWnd, id), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  GotoDlgCtrl(GetDlgItem(id));
}

void CKluAutoupdateDlg::ShowDialog() {
  ShowWindow(SW_SHOW);
  ::SetForegroundWindow(m_hWnd);
}

void CKluAutoupdateDlg::LeaveHiddenMode() {
  m_hidden = false;
  ShowWindow(SW_HIDE);
  ModifyStyleEx(WS_EX_TOOLWINDOW, WS_EX_APPWINDOW, SWP_FRAMECHANGED);
  MoveWindow(m_hiddenRect, TRUE);
  CenterWindow();
}

void CKluAutoupdateDlg::StartWorker(unsigned (*work)(SUpdateContext*), UINT page, int running, int failed) {
  ::SendMessageW(m_context.progressWindow, PBM_SETPOS, 0, 0);
  ShowControls(Controls::Busy);
  ShowText(page);
  m_context.state = running;
  m_workerDone = false;
  try {
    m_worker = std::thread([this, work] {
      work(&m_context);
      m_workerDone = true;
    });
  } catch (const std::system_error&) {
    m_context.state = failed;
  }
}

void CKluAutoupdateDlg::JoinWorker() {
  if (m_worker.joinable()) m_worker.join();
}

void CKluAutoupdateDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kStepTimer) return CDialog::OnTimer(nIDEvent);
  KillTimer(kStepTimer);
  UINT delay = kStepDelay;
  {
    std::lock_guard<std::recursive_mutex> held(m_context.lock);
    delay = Step();
  }
  if (m_hWnd) SetTimer(kStepTimer, delay, nullptr);
}

UINT CKluAutoupdateDlg::Step() {
  switch (m_context.state) {
    case StateStart: return StepStart();
    case StateChecking: return StepChecking();
    case StateOffer: StepOffer(); break;
    case StateShowMessage: StepShowMessage(); break;
    case StateUpToDate: StepUpToDate(); break;
    case StateCheckFailed: StepCheckFailed(); break;
    case StateDownloadRequested: return StepDownloadRequested();
    case StateDownloading: StepDownloading(); break;
    case StateDownloaded:
      ShowControls(Controls::Final);
      m_context.state = StateCloseApplication;
      break;
    case StateDownloadFailed:
      ShowControls(Controls::Final);
      ShowText(m_context.downloadResult == E_ABORT ? kStoppedPage : kDownloadFailedPage);
      m_context.state = StateDone;
      break;
    case StateCloseApplication: return StepCloseApplication();
    case StateWaitApplication: return StepWaitApplication();
    case StateRunInstaller: StepRunInstaller(); break;
    case StateDone: ShowControls(Controls::Final); break;
    default: break;  // StateOfferShown waits for a button
  }
  return kStepDelay;
}

UINT CKluAutoupdateDlg::StepStart() {
  if (m_hidden) LeaveHiddenMode();
  const CCmdParams& params = m_context.parameters;
  if (params.IsReason(L"showmessage")) {
    CMsgCenterMessages messages;
    messages.LoadFromXml(ReadStoredMessages(params.productId), params.productId);
    for (const SMsgCenterMessage& entry : messages.Messages()) {
      if (entry.id != params.messageId) continue;
      m_context.messagePending = true;
      m_context.messageId = entry.id;
      // Like the check, a stored page address is followed only over https.
      m_context.messageUrl = IsHttpsAddress(kp::WideToUtf8(entry.url)) ? entry.url : std::wstring();
      m_context.state = StateShowMessage;
    }
    if (m_context.state != StateShowMessage) {
      EndDialog(IDCANCEL);
      m_context.state = StateDone;
    }
    return 0;
  }
  if (params.IsReason(L"forced")) WriteRegDword(HKEY_CURRENT_USER, m_context.productKey, L"SkipBuild", 0);
  m_fraction = 0;
  StartWorker(CheckThreadProc, kCheckingPage, StateChecking, StateCheckFailed);
  return kStepDelay;
}

UINT CKluAutoupdateDlg::StepChecking() {
  if (WorkerRunning()) {
    m_fraction += (1 - m_fraction) / 10;
    ::SendMessageW(m_context.progressWindow, PBM_SETPOS, static_cast<WPARAM>(m_fraction * kProgressRange), 0);
    return kStepDelay;
  }
  ::SendMessageW(m_context.progressWindow, PBM_SETPOS, kProgressRange, 0);
  JoinWorker();
  if (FAILED(m_context.checkResult)) {
    m_context.state = StateCheckFailed;
    return 0;
  }
  WriteRegDword(HKEY_CURRENT_USER, m_context.productKey, L"RemindOnStartup", 0);
  WriteToday(m_context.productKey);
  m_context.state = m_context.updateAvailable  ? StateOffer
                    : m_context.messagePending ? StateShowMessage
                                               : StateUpToDate;
  return 0;
}

void CKluAutoupdateDlg::StepOffer() {
  const std::wstring folder = DownloadFolder(m_context.parameters);
  MakeProductFolder(folder);
  m_context.targetPath = kp::Utf8ToWide(InstallerPath(kp::WideToUtf8(folder), m_context.offeredBuild));
  KeepCompleteDownload(kp::WideToUtf8(m_context.targetPath));
  ::SetWindowTextW(::GetDlgItem(m_hWnd, kDownloadId),
                   Text(FileExists(m_context.targetPath) ? kInstallText : kDownloadText).c_str());
  ShowControls(Controls::Choice);
  if (!m_context.description.empty()) {
    SetBrowserSize(485, 270);
    ShowHtml(m_context.description);
  } else if (!m_context.infoUrl.empty()) {
    SetBrowserSize(485, 270);
    NavigateTo(m_context.infoUrl);
  } else {
    ShowHtml(kp::FormatW(Text(kOfferPage).c_str(), m_context.offeredBuild));
  }
  ShowDialog();
  MakeDefault(kDownloadId);
  m_context.state = StateOfferShown;
}

void CKluAutoupdateDlg::StepShowMessage() {
  ShowControls(Controls::Final);
  if (!m_context.messageUrl.empty()) {
    SetBrowserSize(660, 460);
    NavigateTo(m_context.messageUrl);
  }
  ShowDialog();
  if (!m_context.messageId.empty()) {
    MarkMessageSeen(m_context.parameters.productId, m_context.messageId);
    PostToCommWindows(kReloadMessagesMessage);
  }
  MakeDefault(kCloseId);
  m_context.state = StateDone;
}

void CKluAutoupdateDlg::StepUpToDate() {
  ShowControls(Controls::Final);
  ShowText(kUpToDatePage);
  if (!m_context.description.empty()) {
    ShowHtml(m_context.description);
  } else if (!m_context.infoUrl.empty()) {
    NavigateTo(m_context.infoUrl);
  }
  if (!m_context.parameters.IsReason(L"forced")) EndDialog(IDOK);
  m_context.state = StateDone;
}

void CKluAutoupdateDlg::StepCheckFailed() {
  ShowText(kCheckFailedPage);
  ShowControls(Controls::Final);
  if (!m_context.parameters.IsReason(L"forced")) EndDialog(IDCANCEL);
  m_context.state = StateDone;
}

UINT CKluAutoupdateDlg::StepDownloadRequested() {
  if (FileExists(m_context.targetPath)) {
    m_context.state = StateCloseApplication;
    return 0;
  }
  m_context.cancel = false;
  StartWorker(DownloadThreadProc, kDownloadingPage, StateDownloading, StateDownloadFailed);
  return kStepDelay;
}

void CKluAutoupdateDlg::StepDownloading() {
  if (WorkerRunning()) return;
  JoinWorker();
  m_context.state = FAILED(m_context.downloadResult) ? StateDownloadFailed : StateDownloaded;
}

UINT CKluAutoupdateDlg::StepCloseApplication() {
  ShowControls(Controls::Closing);
  if (CommWindowExists()) {
    ShowText(kClosingPage);
    PostToCommWindows(kCloseForUpdateMessage);
    m_context.state = StateWaitApplication;
  } else {
    m_context.state = StateRunInstaller;
  }
  return 0;
}

UINT CKluAutoupdateDlg::StepWaitApplication() {
  if (CommWindowExists()) return kWaitDelay;
  m_context.state = StateRunInstaller;
  return 0;
}

void CKluAutoupdateDlg::StepRunInstaller() {
  ShowControls(Controls::Final);
  ShowText(kStartingPage);
  const std::string folder = kp::WideToUtf8(DownloadFolder(m_context.parameters));
  if (StartSignedInstaller(kp::WideToUtf8(m_context.targetPath), m_context.machine.publisherCertificate, folder,
                           &m_installer)) {
    EndDialog(IDOK);
    return;
  }
  ShowControls(Controls::Final);
  ShowText(kStartFailedPage);
  m_context.state = StateDone;
}

void CKluAutoupdateDlg::OnDownloadButton() {
  std::lock_guard<std::recursive_mutex> held(m_context.lock);
  if (m_context.state == StateOfferShown) m_context.state = StateDownloadRequested;
}

void CKluAutoupdateDlg::OnStopButton() {
  m_context.cancel = true;
  JoinWorker();
  if (m_context.state == StateWaitApplication) OnCloseButton();
}

void CKluAutoupdateDlg::OnCloseButton() {
  std::lock_guard<std::recursive_mutex> held(m_context.lock);
  switch (m_context.state) {
    case StateOffer:
    case StateOfferShown: {
      CKluAutoupdateDlgDefer later(this);
      if (later.DoModal() == IDCANCEL) {
        WriteRegDword(HKEY_CURRENT_USER, m_context.productKey, L"RemindOnStartup", 1);
      } else {
        WriteRegDword(HKEY_CURRENT_USER, m_context.productKey, L"SkipBuild", static_cast<DWORD>(m_context.offeredBuild));
      }
      EndDialog(IDCANCEL);
      break;
    }
    case StateShowMessage:
    case StateUpToDate:
    case StateCheckFailed:
    case StateDownloadFailed:
    case StateCloseApplication:
    case StateWaitApplication:
    case StateDone:
      EndDialog(IDCANCEL);
      break;
    default:
      break;
  }
}

void CKluAutoupdateDlg::OnCancel() {
  if (::IsWindowVisible(::GetDlgItem(m_hWnd, kStopId))) {
    OnStopButton();
  } else if (::IsWindowVisible(::GetDlgItem(m_hWnd, kCloseId))) {
    OnCloseButton();
  }
}

BEGIN_MESSAGE_MAP(CKluAutoupdateDlgDefer, CDialog)
  ON_BN_CLICKED(kRemindId, OnRemind)
  ON_BN_CLICKED(kSkipId, OnSkip)
END_MESSAGE_MAP()

BOOL CKluAutoupdateDlgDefer::OnInitDialog() {
  CDialog::OnInitDialog();
  const HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kIcon));
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  SetDlgItemText(kDeferTextId, Text(kDeferText).c_str());
  return TRUE;
}

unsigned DownloadThreadProc(SUpdateContext* context) {
  std::string url, target, folder;
  HWND progress = nullptr;
  {
    std::lock_guard<std::recursive_mutex> held(context->lock);
    url = kp::WideToUtf8(context->downloadUrl);
    target = kp::WideToUtf8(context->targetPath);
    progress = context->progressWindow;
  }
  STransferOptions options;
  options.extraCaFile = context->machine.caFile;
  options.cancel = &context->cancel;
  options.progress = [progress](uint64_t received, uint64_t total) {
    ::PostMessageW(progress, PBM_SETPOS, static_cast<WPARAM>(static_cast<double>(received) * kProgressRange / total), 0);
  };
  const HRESULT result = DownloadInstaller(url, options, target);
  std::lock_guard<std::recursive_mutex> held(context->lock);
  context->downloadResult = result;
  return 0;
}
