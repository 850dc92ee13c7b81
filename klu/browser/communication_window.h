// SPDX-License-Identifier: GPL-3.0-or-later
// The communication window: the one hidden window through which other processes speak to the
// running application. A later start hands it a file to open in the editor or the viewer, and
// the updater asks it to reload the message-centre messages or to close the application before
// an update. It answers synchronously, so a sender learns whether its file was taken.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/messages.h"

// The class of the communication window, the only thing other processes look for.
constexpr wchar_t kCommWindowClass[] = L"KLU13_COMM_WND";
// Open a file: wParam the open mode, the path as the payload (UTF-16LE); nonzero when taken.
constexpr UINT WM_KLU_OPENFILE = WM_APP + 0x7B;
constexpr WPARAM kOpenInEditor = 2;
constexpr WPARAM kOpenInViewer = 3;
// From the updater: reload the message-centre messages it has stored.
constexpr UINT WM_KLU_RELOADMESSAGES = WM_APP + 0xAE;
// From the updater: ask the user to close the application before an update is installed.
constexpr UINT WM_KLU_CLOSEFORUPDATE = WM_APP + 0xB0;
// The longest path a hand-off carries, in UTF-16 units.
constexpr size_t kMaxHandOffPath = 4096;

// Lets the messages above cross between processes; called by both sides before the first is
// sent or received.
void DeclareCommWindowMessages();
// The hand-off's payload for a path, and the path back from one.
std::vector<BYTE> HandOffPayload(const std::wstring& path);
std::wstring HandOffPath(const std::vector<BYTE>& payload);

// What the window does in the application it belongs to; the main frame gives these.
struct CommWindowActions {
  std::function<HWND()> mainWindow;
  // False while an editor's document is busy and cannot take a file.
  std::function<bool()> canAcceptFile;
  // Opens the file in a new editor tab (the vector editor for a vector document).
  std::function<void(const std::wstring&)> openInEditor;
  std::function<void(const std::wstring&)> openInViewer;
  // Reloads the message-centre messages into the coordinator.
  std::function<void()> reloadMessages;
};

class CKLUCommWindow : public CWnd {
 public:
  explicit CKLUCommWindow(CommWindowActions actions) : m_actions(std::move(actions)) {}

  // Registers the class when it is missing, creates the window "KLU Comm Window" (a pop-up
  // never shown) and makes it visible to the user's other processes. FALSE when the window
  // cannot be made. When the user's runtime folder is refused, the window serves this process
  // only, and the debug log says so.
  BOOL Create();

 protected:
  int OnCreate(LPCREATESTRUCTW lpCreateStruct);
  LRESULT OnOpenFile(WPARAM wParam, LPARAM lParam);
  LRESULT OnReloadMessages(WPARAM wParam, LPARAM lParam);
  LRESULT OnCloseForUpdate(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // The path of the hand-off being answered: the payload of a message from another process,
  // else (a sender of this process) the window's text.
  std::wstring HandOffPath() const;
  // The application's main window, or null when there is none.
  HWND MainWindow() const;
  // Restores the main window when it is minimized and brings it to the front.
  void BringMainWindowForward() const;

  CommWindowActions m_actions;
};
