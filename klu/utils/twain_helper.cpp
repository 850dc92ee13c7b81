// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/twain_helper.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/ui/ipc.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

// Launches the bridge program beside this one, waits for its window to appear, and drives it with
// window messages. Start must succeed first: it sets m_hHelperWnd, and without that window the
// requests send nothing. Questions are sent and block until the helper replies, while Acquire is
// posted and returns at once. GetSourceNames opens a short-lived window for the reply, whose
// procedure has the names copied into m_sourceList.
constexpr wchar_t kListWindowClass[] = L"KelvoScanSourceList";
constexpr int kReadyQuestions = 15;
constexpr DWORD kReadyPauseMs = 200, kLookPauseMs = 20;
constexpr DWORD kPathLength = 1024;
constexpr UINT kNameSeparator = 0xFF;

// The bridge program beside the running program.
std::string HelperPath() {
  wchar_t own[kPathLength] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, own, kPathLength);
  std::string path = kp::WideToUtf8(std::wstring(own, std::min(length, kPathLength)));
  // The path /a/b becomes /a/. Without a slash, npos + 1 wraps to 0 and the whole text goes,
  // leaving the bare program name.
  path.erase(path.find_last_of('/') + 1);
  return path + scanbox::kProgramName;
}

// The list window's class, registered and offered to the other processes once.
bool ListWindowClassReady() {
  // A static local runs this once even with several threads, and a failed result is kept too.
  static const bool ready = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = kListWindowClass;
    ::RegisterClassW(&windowClass);
    return kp::ui::ipc::PublishWindowClass(kListWindowClass) != FALSE;
  }();
  return ready;
}

}  // namespace

CTwainHelper::~CTwainHelper() {
  if (m_process.hThread) ::CloseHandle(m_process.hThread);
  if (m_process.hProcess) ::CloseHandle(m_process.hProcess);
}

void CTwainHelper::EndStartedProcess() {
  if (IsRunning()) ::TerminateProcess(m_process.hProcess, 1);
}

BOOL CTwainHelper::Start(HWND notifyWindow) {
  scanbox::DeclareMessages();
  if (m_process.hProcess) {
    ::CloseHandle(m_process.hThread);
    ::CloseHandle(m_process.hProcess);
    m_process = {};
  }
  m_hHelperWnd = nullptr;
  const std::string path = HelperPath();
  if (!kp::CreateDetachedProcess({path}, path.substr(0, path.find_last_of('/') + 1), &m_process)) return FALSE;
  // The helper is ready for input once its window can be found.
  HWND found = nullptr;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  // IsRunning is part of the condition so that a helper that exits early ends the wait at once,
  // not after the full 12 seconds.
  for (; IsRunning() && std::chrono::steady_clock::now() < end; ::Sleep(kLookPauseMs)) {
    found = ::FindWindowW(scanbox::kWindowClass, nullptr);
    if (found) break;
  }
  m_hNotifyWnd = notifyWindow;
  // Without a notify window the helper is ended even if its window was found. The process handles
  // stay until the next Start or the destructor, while m_hHelperWnd stays null.
  if (!found || !notifyWindow || !::IsWindow(found) || !IsRunning()) {
    EndStartedProcess();
    return FALSE;
  }
  m_hHelperWnd = found;
  ::SendMessageW(m_hHelperWnd, kHello, ::GetCurrentProcessId(), reinterpret_cast<LPARAM>(notifyWindow));
  return TRUE;
}

BOOL CTwainHelper::IsRunning() const {
  DWORD code = 0;
  return m_process.hProcess && ::GetExitCodeProcess(m_process.hProcess, &code) && code == STILL_ACTIVE;
}

BOOL CTwainHelper::IsHelperWindowPresent() { return ::FindWindowW(scanbox::kWindowClass, nullptr) != nullptr; }

int CTwainHelper::QuerySourcesAvailable() {
  if (!m_hHelperWnd) return 0;
  LRESULT answer = -1;
  // Fifteen pauses of 200 ms make up to 3 seconds, plus the time the answers take.
  for (int question = 0; question < kReadyQuestions; ++question) {
    answer = ::SendMessageW(m_hHelperWnd, kSourcesAvailable, 0, 0);
    if (answer != -1) break;
    ::Sleep(kReadyPauseMs);
  }
  return static_cast<int>(answer);
}

LRESULT CTwainHelper::ListWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != scanbox::kSourceNames) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  auto* helper = reinterpret_cast<CTwainHelper*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (helper) helper->TakeSourceNames();
  return 0;
}

// The names the helper sent with the message being answered, each 0xFF becoming the end of a
// name; the list keeps its closing zero.
void CTwainHelper::TakeSourceNames() {
  const std::vector<BYTE>* names = kp::ui::ipc::ReceivedPayload();
  if (!names) return;
  // One byte is held back: at most 2176 of the 2177 are filled, so the last stays zero. The bytes
  // A, 0xFF, B, 0xFF become A, 0, B, 0, followed by the zeros of the fill.
  const size_t size = std::min(names->size(), kSourceListSize - 1);
  std::fill(std::begin(m_sourceList), std::end(m_sourceList), '\0');
  for (size_t i = 0; i < size; ++i) {
    // Compared as an unsigned byte before the cast; as a signed char, 0xFF would be -1 and not
    // match.
    m_sourceList[i] = (*names)[i] == kNameSeparator ? '\0' : static_cast<char>((*names)[i]);
  }
}

const char* CTwainHelper::GetSourceNames() {
  if (!m_hHelperWnd || !ListWindowClassReady()) return m_sourceList;
  // The helper sends the names to a window of this thread while this thread waits for its
  // answer; the window lives for this question only.
  const HWND list = ::CreateWindowExW(0, kListWindowClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                      nullptr);
  // The object pointer is stored before the procedure is switched, so ListWindowProc can find it.
  // The request must be sent, not posted, because the window is destroyed right after it.
  if (!list) return m_sourceList;
  ::SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CTwainHelper::ListWindowProc));
  ::SendMessageW(m_hHelperWnd, kSourceList, reinterpret_cast<WPARAM>(list), 0);
  ::DestroyWindow(list);
  return m_sourceList;
}

int CTwainHelper::Acquire(int sourceIndex, BOOL fromEditor, BOOL nativeMode) {
  // The 0 returned below only means that a helper window was known, not that a scan took place.
  // The mode flag fills the low word and the editor flag the high one: both set give 0x10001.
  if (!m_hHelperWnd) return -1;
  ::PostMessageW(m_hHelperWnd, kAcquire, static_cast<WPARAM>(sourceIndex),
                 MAKELPARAM(nativeMode ? 1 : 0, fromEditor ? 1 : 0));
  return 0;
}

void CTwainHelper::Close() {
  if (m_hHelperWnd) ::SendMessageW(m_hHelperWnd, kClose, 0, 0);
}

void CTwainHelper::Activate(BOOL activated) {
  if (m_hHelperWnd) ::SendMessageW(m_hHelperWnd, kActivate, activated ? 1 : 0, 0);
}

int CTwainHelper::IsReady() {
  return m_hHelperWnd ? static_cast<int>(::SendMessageW(m_hHelperWnd, kReady, 0, 0)) : 0;
}
