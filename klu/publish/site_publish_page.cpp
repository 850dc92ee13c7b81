// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/site_publish_page.h"

#include "kba/registry.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/net/ftp_connections.h"
#include "klu/net/ftp_firewall_types.h"
#include "klu/publish/html/html_progress_dlg.h"
#include "klu/publish/publish_wizards.h"
#include "klu/publish/site_state_file.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/clipboard_text.h"
#include "platform/ui/listbox.h"
#include "platform/ui/progress.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "platform/win/process.h"

namespace {

// Runs a publishing attempt in two phases on the window's thread. OnPublish, reached by a click or
// by the start timer, runs the generation pass and the questions; StartUpload then fills both
// engine sides and starts the synchronisation. From there control comes back as messages: reports
// reach OnSyncNotify, state changes reach DispatchNow, and the server's disconnect leads to
// OnUploadEnded. m_bStop and m_bUploading are shared by both phases, because Stop has to cancel a
// script host in the first and the engine's sides in the second.
constexpr UINT kStoppedText = 30700, kPublishedText = 30701, kMakingText = 30707, kFailedText = 30718,
               kTitleText = 30719, kNoConnectionText = 31525, kWarningText = 31709, kWarningTitleText = 31710,
               kCloseText = 31754;
// The page tells itself that the engine's state changed on another thread, and that the
// upload ended.
constexpr UINT kStateChangedMessage = WM_APP + 0x31;
constexpr UINT kUploadEndedMessage = WM_APP + 0x32;
constexpr UINT kDispatchMs = 10, kStartMs = 1000, kCloseMs = 100;
constexpr int kSheetCancelId = IDCANCEL;

// The reports of the server's side and of the whole synchronisation are shown; those of the
// local side are not.
bool Shown(const CSyncNot& notification) {
  return notification.command != nullptr && (notification.command->side == 1 || notification.command->side == -1);
}

}  // namespace

CHtmlPublishSitePublish::CHtmlPublishSitePublish() : CExtPropertyPage(kTemplate) {
  SetHeaderTextIds(kTitleText, kFailedText);
}

CHtmlPublishSitePublish::~CHtmlPublishSitePublish() = default;

BOOL CHtmlPublishSitePublish::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  // Stored before StartThreads, so that OnStateChanged can tell this thread from the engine's as
  // soon as those run.
  m_uiThread = ::GetCurrentThreadId();
  for (const int id : {kStepBarId, kOverallBarId, kStepTextId, kOverallTextId}) {
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  }
  for (const int id : {kStopId, kPublishId, kCopyLogId}) {
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  }
  m_resizeStack.AddDlgItem(m_hWnd, kLogId, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  StartThreads();
  ::EnableWindow(Item(kStopId), FALSE);
  SetTimer(kDispatchTimer, kDispatchMs, nullptr);
  SetTimer(kStartTimer, kStartMs, nullptr);
  return TRUE;
}

BOOL CHtmlPublishSitePublish::OnSetActive() {
  if (m_wizard != nullptr) {
    m_wizard->SetWizardButtonsEx(0, 0);
    // Cancel gets another caption but keeps its id, so UpdateButtons and the close timer still
    // reach it.
    if (const HWND cancel = WizardButton(kSheetCancelId)) {
      ::EnableWindow(cancel, TRUE);
      ::SetWindowTextW(cancel, LoadText(kCloseText).c_str());
    }
  }
  return CExtPropertyPage::OnSetActive();
}

HWND CHtmlPublishSitePublish::WizardButton(int id) const {
  return m_wizard != nullptr && m_wizard->m_hWnd != nullptr ? ::GetDlgItem(m_wizard->m_hWnd, id) : nullptr;
}

BOOL CHtmlPublishSitePublish::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kPublishId: OnPublish(); return TRUE;
      case kStopId: OnStop(); return TRUE;
      case kCopyLogId: OnCopyLog(); return TRUE;
      default: break;
    }
  }
  return CExtPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CHtmlPublishSitePublish::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // wParam carries the address of the sender's notification, which holds good because the sender
    // waits for the answer; this message must be sent, not posted.
    case kSyncNotifyMessage: return OnSyncNotify(*reinterpret_cast<CSyncNot*>(wParam));
    case WM_TIMER: OnTimer(wParam); return 0;
    case kStateChangedMessage:
      DispatchNow();
      return 0;
    case kUploadEndedMessage: OnUploadEnded(); return 0;
    default: return CExtPropertyPage::WindowProc(message, wParam, lParam);
  }
}

void CHtmlPublishSitePublish::OnTimer(UINT_PTR id) {
  switch (id) {
    case kDispatchTimer:
      DispatchQueue(0);
      DispatchQueue(1);
      break;
    case kStartTimer:
      // A window timer repeats until it is killed, so this one ends itself before it presses
      // Publish. The press is posted as a WM_COMMAND and takes the same path as a click, including
      // the enabled test in OnPublish.
      KillTimer(kStartTimer);
      PostMessage(WM_COMMAND, MAKEWPARAM(kPublishId, BN_CLICKED), 0);
      break;
    case kCloseTimer:
      // The wizard's Cancel works once the engine's last report is in.
      if (m_wizard == nullptr || m_wizard->PressButton(PSBTN_CANCEL)) KillTimer(kCloseTimer);
      break;
    default: break;
  }
}

void CHtmlPublishSitePublish::OnPublish() {
  // The pass lets waiting messages through while it runs, so a second press can arrive before the
  // first has returned. The disabled button is the lock against that, and it also drops the start
  // timer's press when the user was quicker.
  if (!::IsWindowEnabled(Item(kPublishId))) return;
  ::EnableWindow(Item(kPublishId), FALSE);
  ::EnableWindow(Item(kStopId), TRUE);
  ::ShowWindow(Item(kStopId), SW_SHOW);
  // Both flags start afresh: a Stop from an earlier attempt must not end this one, and until
  // StartUpload sets m_bUploading a Stop has to go to the generation.
  m_bStop = 0;
  m_bUploading = 0;
  if (const HWND cancel = WizardButton(kSheetCancelId)) ::EnableWindow(cancel, FALSE);
  SetItemText(kOverallTextId, LoadText(kMakingText));
  const int galleries = m_wizard != nullptr ? static_cast<int>(m_wizard->m_siteGalleries.size()) : 0;
  SetBar(kOverallBarId, 0, galleries, 0);

  const bool completed = !m_pass || m_pass(*this);
  // The order matters: the warning comes before the name check, and neither is shown after a
  // failed or stopped pass. m_bStop is read again at the end because Stop can be pressed during
  // the name check.
  if (completed && !GenerationCancelled() && !m_bStop && ConfirmUpload() && (!m_nameCheck || m_nameCheck(*this)) &&
      !m_bStop) {
    StartUpload();
  }

  // A started upload goes on after this method returns, so the buttons follow the engine's state:
  // a running synchronisation leaves Stop enabled, while a refused warning brings Publish back.
  UpdateButtons();
  SetBar(kStepBarId, 0, 100, 0);
  SetBar(kOverallBarId, 0, galleries, 0);
  if (m_bStop) SetItemText(kOverallTextId, LoadText(kStoppedText));
  SetItemText(kStepTextId, L"");
}

bool CHtmlPublishSitePublish::ConfirmUpload() {
  // The stored value skips the dialog and counts as consent; otherwise any answer but IDOK calls
  // the upload off.
  if (KbaLoadRegBOOLW(kShowOnceKey, kHideWarningValue, FALSE, 0)) return true;
  CWarningDlg warning(this, kWarningTitleText, kWarningText, kHideWarningValue, CWarningDlg::kQuestion);
  return warning.DoModal() == IDOK;
}

bool CHtmlPublishSitePublish::StartUpload() {
  if (m_wizard == nullptr) return false;
  // Set before the engine starts, so that OnStop raises the sides' cancel flags; those are cleared
  // next, or a flag left from an earlier run would cancel this one.
  m_bUploading = 1;
  m_sideStates[0].cancel = m_sideStates[1].cancel = 0;

  // Side 0 is the local folder and side 1 the server. Both are reset to defaults first, so nothing
  // from an earlier attempt, such as another connection's proxy, is carried over.
  SSyncSideSettings& local = m_settings[0];
  local = SSyncSideSettings{};
  local.kind = 0;
  local.host = m_wizard->m_site.outputFolder;

  CFtpConnMan connections;
  connections.Load();
  SFtpConnection connection;
  // The site stores the id of its connection, not the connection itself, so the details are looked
  // up at every upload and later edits to the connection take effect. A site without the value
  // asks for id -1.
  connection.ID = static_cast<int>(
      wcstol(ReadSiteValue(m_wizard->m_albumSettingsPath, kSiteSection, L"FtpConnID", L"-1").c_str(), nullptr, 10));
  if (!connections.GetConnection(connection)) {
    AppMessageBoxId(m_hWnd, kNoConnectionText, MB_OK | MB_ICONERROR, -1);
    return false;
  }
  FtpFirewallType proxy;
  proxy.id = connection.ProxyType;
  if (!SFtpConnection::LoadById(proxy)) return false;
  SSyncSideSettings& server = m_settings[1];
  server = SSyncSideSettings{};
  server.kind = 1;
  server.host = connection.Host;
  server.port = connection.Port;
  server.user = connection.User;
  server.password = connection.Pass;
  server.startFolder = connection.Root;
  // These two come from the firewall record that ProxyType points to, while the proxy's address
  // and login below come from the connection.
  server.proxyType = proxy.proxyKind;
  server.firewallType = proxy.loginSequence;
  server.proxyHost = connection.ProxyHost;
  server.proxyPort = connection.ProxyPort;
  server.proxyUser = connection.ProxyUser;
  server.proxyPassword = connection.ProxyPass;

  // OnUploadEnded judges the upload by these fields, so errors of an earlier attempt have to go
  // before the start.
  m_sideStates[0].error = m_sideStates[1].error = 0;
  return StartSync() != nullptr;
}

// A side that is connected but has no work still counts as busy, so Publish stays disabled between
// the last transfer and the disconnect.
bool CHtmlPublishSitePublish::IsBusy() {
  for (int side = 0; side < 2; ++side) {
    const SSyncSideState& state = m_sideStates[side];
    if (state.connectPending || state.connected || IsSideBusy(side)) return true;
  }
  return m_nSyncState != 0;
}

void CHtmlPublishSitePublish::UpdateButtons() {
  if (m_hWnd == nullptr) return;
  const BOOL busy = IsBusy() ? TRUE : FALSE;
  ::EnableWindow(Item(kPublishId), !busy);
  ::EnableWindow(Item(kStopId), busy);
  if (const HWND cancel = WizardButton(kSheetCancelId)) ::EnableWindow(cancel, !busy);
}

// A command queued or ended is handed on at once, not only on the next tick of the dispatch
// timer: each would otherwise wait for it.
void CHtmlPublishSitePublish::DispatchNow() {
  DispatchQueue(0);
  DispatchQueue(1);
  UpdateButtons();
}

void CHtmlPublishSitePublish::OnStateChanged() {
  if (m_hWnd == nullptr) return;
  // The engine may call this from its own threads, so the controls are touched directly just on
  // the window's thread. The message is posted in either case: the caller does not wait, and
  // DispatchNow then runs on the window's thread.
  if (::GetCurrentThreadId() == m_uiThread) UpdateButtons();
  ::PostMessageW(m_hWnd, kStateChangedMessage, 0, 0);
}

// The flag is set in both phases because it also covers moments when nothing can be cancelled,
// such as before the first script host has reported itself. OnPublish and the next engine report
// read it.
void CHtmlPublishSitePublish::OnStop() {
  m_bStop = 1;
  if (m_bUploading) {
    m_sideStates[0].cancel = m_sideStates[1].cancel = 1;
  } else {
    CancelGeneration();
  }
}

int CHtmlPublishSitePublish::OnSyncNotify(CSyncNot& notification) {
  CSyncCmd* const command = notification.command;
  if (command == nullptr) return 0;
  // Side and operation are copied here because the command may be gone once HandleNotification
  // returns, and the disconnect test below still needs them.
  const int side = command->side;
  const int operation = command->operation;
  switch (notification.kind) {
    case CSyncNot::kStatus:
      if (Shown(notification) && notification.text != nullptr) {
        SetItemText(kStepTextId, notification.text);
        AddLog(notification.text);
      }
      break;
    case CSyncNot::kLog:
      if (Shown(notification) && notification.text != nullptr) AddLog(notification.text);
      break;
    case CSyncNot::kPercent: SetBar(kStepBarId, 0, 100, notification.percent); break;
    default: break;
  }
  const bool result = notification.kind == CSyncNot::kResult;
  // The engine keeps the sides' states and deletes the command of a result.
  const int cancel = HandleNotification(notification);
  // The server's disconnect marks the end of the upload. It is posted, not handled here, because
  // the reporting engine thread waits for this method's answer and OnUploadEnded opens a message
  // box.
  if (result && side == 1 && operation == CSyncCmd::kDisconnect) ::PostMessageW(m_hWnd, kUploadEndedMessage, 0, 0);
  // A pressed Stop also reaches the engine as the answer to its next report, whatever
  // HandleNotification returned.
  return cancel != 0 || m_bStop ? 1 : 0;
}

void CHtmlPublishSitePublish::OnUploadEnded() {
  m_bUploading = 0;
  SetItemText(kOverallTextId, LoadText(kPublishedText));
  // An error on either side keeps the wizard open, so the log can still be read and copied.
  if (m_sideStates[0].error || m_sideStates[1].error) {
    AppMessageBoxId(m_hWnd, kFailedText, MB_OK, -1);
    return;
  }
  AppMessageBoxId(m_hWnd, kPublishedText, MB_OK | MB_ICONINFORMATION, -1);
  // The wizard is closed from a timer, since it may refuse Cancel while the engine is finishing;
  // the press is repeated every 100 ms until it is accepted.
  SetTimer(kCloseTimer, kCloseMs, nullptr);
}

void CHtmlPublishSitePublish::OnCopyLog() { PutTextOnClipboard(m_hWnd, LogText()); }

std::wstring CHtmlPublishSitePublish::LogText() const { return LogLines(Item(kLogId)); }

void CHtmlPublishSitePublish::SetItemText(int id, const std::wstring& text) {
  if (const HWND item = Item(id)) ::SetWindowTextW(item, text.c_str());
}

// The range is set before the position because the control clamps a position to its current range:
// with 0 to 3 still in force, position 50 of 100 would end up at 3.
void CHtmlPublishSitePublish::SetBar(int id, int low, int high, int position) {
  const HWND bar = Item(id);
  if (bar == nullptr) return;
  ::SendMessageW(bar, PBM_SETRANGE32, static_cast<WPARAM>(low), high);
  ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}
