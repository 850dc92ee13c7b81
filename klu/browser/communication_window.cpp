// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/communication_window.h"

#include <filesystem>

#include "kba/debug_log.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ipc.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Receives requests that other processes send to a hidden window and passes them to the callbacks
// in m_actions. Create makes the window, declares the messages and then publishes the window
// class. A file request carries its path as UTF-16LE bytes, written by HandOffPayload and read
// back by HandOffPath, and the handler's return value tells the sender whether the file was taken.
constexpr UINT kCloseForUpdateText = 31405;

// Whether the path names an existing file: not a folder, not nothing.
bool IsExistingFile(const std::wstring& path) {
  // The overload with an error code makes a path that cannot be queried count as no file instead
  // of throwing.
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(kp::WideToUtf8(path), error);
}

}  // namespace

void DeclareCommWindowMessages() {
  // The limit is in bytes, two for each UTF-16 unit: 4096 units allow 8192 bytes.
  kp::ui::ipc::DeclareMessage(WM_KLU_OPENFILE, kMaxHandOffPath * 2);
  kp::ui::ipc::DeclareMessage(WM_KLU_RELOADMESSAGES, 0);
  kp::ui::ipc::DeclareMessage(WM_KLU_CLOSEFORUPDATE, 0);
}

std::vector<BYTE> HandOffPayload(const std::wstring& path) {
  const std::string bytes = kp::WideToUtf16LEBytes(path, false);
  return std::vector<BYTE>(bytes.begin(), bytes.end());
}

std::wstring HandOffPath(const std::vector<BYTE>& payload) {
  return kp::Utf16LEBytesToWide(payload.data(), payload.size());
}

BEGIN_MESSAGE_MAP(CKLUCommWindow, CWnd)
  ON_WM_CREATE()
  ON_MESSAGE(WM_KLU_OPENFILE, OnOpenFile)
  ON_MESSAGE(WM_KLU_RELOADMESSAGES, OnReloadMessages)
  ON_MESSAGE(WM_KLU_CLOSEFORUPDATE, OnCloseForUpdate)
END_MESSAGE_MAP()

BOOL CKLUCommWindow::Create() {
  if (!RegisterControlClass(kCommWindowClass, 0)) return FALSE;
  if (!CreateEx(0, kCommWindowClass, L"KLU Comm Window", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr)) return FALSE;
  DeclareCommWindowMessages();
  if (!kp::ui::ipc::PublishWindowClass(kCommWindowClass)) {
    Kba::DebugLogPrintFW(Kba::DltGeneral, L"The communication window is not reachable from other programs (error %u)",
                         GetLastError());
  }
  return TRUE;
}

int CKLUCommWindow::OnCreate(LPCREATESTRUCTW lpCreateStruct) {
  // WM_CREATE arrives while CreateEx is still running, so this first load happens before Create
  // has declared the messages or published the class.
  if (m_actions.reloadMessages) m_actions.reloadMessages();
  return CWnd::OnCreate(lpCreateStruct);
}

std::wstring CKLUCommWindow::HandOffPath() const {
  // The leading :: is needed, because inside the class the member of the same name hides the free
  // function.
  if (const std::vector<BYTE>* payload = kp::ui::ipc::ReceivedPayload()) return ::HandOffPath(*payload);
  CString text;
  GetWindowText(text);
  return std::wstring(text.GetString());
}

HWND CKLUCommWindow::MainWindow() const { return m_actions.mainWindow ? m_actions.mainWindow() : nullptr; }

void CKLUCommWindow::BringMainWindowForward() const {
  const HWND main = MainWindow();
  if (!main) return;
  if (::IsIconic(main)) ::ShowWindow(main, SW_RESTORE);
  ::SetForegroundWindow(main);
}

LRESULT CKLUCommWindow::OnOpenFile(WPARAM wParam, LPARAM /*lParam*/) {
  const std::wstring path = HandOffPath();
  if (!IsExistingFile(path)) return 1;  // taken, and nothing to open: the sender just ends
  const HWND main = MainWindow();
  // Refusals with 0 come before the main window is brought forward, so a refused request does not
  // disturb it.
  if (main && !::IsWindowEnabled(main)) return 0;  // a modal dialog is open
  if (m_actions.canAcceptFile && !m_actions.canAcceptFile()) return 0;
  const bool editor = wParam == kOpenInEditor;
  if (!editor && wParam != kOpenInViewer) return 0;
  BringMainWindowForward();
  const auto& open = editor ? m_actions.openInEditor : m_actions.openInViewer;
  if (open) open(path);
  return 1;
}

LRESULT CKLUCommWindow::OnReloadMessages(WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (m_actions.reloadMessages) m_actions.reloadMessages();
  return 0;
}

LRESULT CKLUCommWindow::OnCloseForUpdate(WPARAM /*wParam*/, LPARAM /*lParam*/) {
  BringMainWindowForward();
  const HWND main = MainWindow();
  // Without a main window the question is still asked, but a Yes closes nothing. SendMessageW
  // returns only once the main window has handled WM_CLOSE, so the updater's answer waits for
  // that.
  if (AppMessageBoxId(main, kCloseForUpdateText, MB_YESNO, -1) == IDYES && main) ::SendMessageW(main, WM_CLOSE, 0, 0);
  return 0;
}
