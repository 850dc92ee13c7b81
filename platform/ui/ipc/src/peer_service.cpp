// SPDX-License-Identifier: GPL-3.0-or-later
// The listening side of the message service: the declared messages, the published classes and
// the thread that answers other processes' requests.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/message_send.h"
#include "platform/ui/core/src/window.h"
#include "platform/ui/ipc/src/class_index.h"
#include "platform/ui/ipc.h"
#include "platform/ui/ipc/src/peer_windows.h"
#include "platform/ui/ipc/src/sockets.h"
#include "platform/ui/ipc/src/wire.h"
#include "platform/ui/queue.h"
#include "platform/win/errors.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace kp::ui::ipc {
namespace {

// A request that has not fully arrived this long after its connection is dropped.
constexpr int kRequestTimeoutMs = 5000;

struct ServiceState {
  std::mutex lock;
  std::map<UINT, DWORD> declared;
  std::vector<std::wstring> published;
  bool listening = false;
  std::string socket_path;
  pid_t owner = 0;  // a forked child must not remove its parent's socket
};

ServiceState& State() {
  static ServiceState* const state = new ServiceState;
  return *state;
}

bool IsPublished(const std::wstring& class_name) {
  ServiceState& state = State();
  const std::lock_guard<std::mutex> lock(state.lock);
  for (const std::wstring& name : state.published) {
    if (EqualsNoCase(name, class_name)) return true;
  }
  return false;
}

// The published top-level windows that match the request, in z-order. Their fields are read
// from the window table, never through messages, so a busy window still can be found.
std::vector<uint64_t> MatchingWindows(const FindRequest& request) {
  std::vector<uint64_t> found;
  if (!IsPublished(request.class_name)) return found;
  const WindowGuard lock(WindowLock());
  for (const HWND hwnd : DesktopWindowLocked().children) {
    const Window* window = FindWindowLocked(hwnd);
    if (!window || !EqualsNoCase(window->window_class->name, request.class_name)) continue;
    if (request.title && !EqualsNoCase(window->text, *request.title)) continue;
    found.push_back(reinterpret_cast<uintptr_t>(hwnd));
  }
  return found;
}

// Whether the handle names a live top-level window of a published class.
bool IsPublishedWindow(HWND hwnd) {
  std::wstring class_name;
  {
    const WindowGuard lock(WindowLock());
    const Window* window = FindWindowLocked(hwnd);
    if (!window || hwnd == DesktopHandle() || !IsTopLevel(*window)) return false;
    class_name = window->window_class->name;
  }
  return IsPublished(class_name);
}

// Whether the window is a published top-level window, one inside it, or one of the top-level
// windows it owns, or one inside those.
bool IsOfPublishedWindow(HWND hwnd) {
  for (HWND top = IsWindow(hwnd) ? GetAncestor(hwnd, GA_ROOT) : nullptr; top != nullptr; top = GetWindow(top, GW_OWNER)) {
    if (IsPublishedWindow(top)) return true;
  }
  return false;
}

// The error that keeps a window request from its window, or 0: it may reach a published
// top-level window, the windows it owns and the windows inside them.
DWORD WindowRequestRefusal(const SendRequest& request, HWND hwnd) {
  if (!request.payload.empty()) return ERROR_INVALID_PARAMETER;
  if (!IsOfPublishedWindow(hwnd)) return ERROR_INVALID_WINDOW_HANDLE;
  return 0;
}

// Carries out a window request on its window's thread and answers it.
void DeliverWindowRequest(int connection, const SendRequest& request) {
  const HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(request.window));
  if (const DWORD error = WindowRequestRefusal(request, hwnd)) {
    SendPacket(connection, EncodeSendAnswer({error, 0}));
    return;
  }
  const auto kind = static_cast<PeerRequest>(request.message);
  const auto wParam = static_cast<WPARAM>(request.wparam);
  const auto lParam = static_cast<LPARAM>(request.lparam);
  SetLastError(ERROR_SUCCESS);
  const LRESULT result = RunForPeer(hwnd, [=] { return CarryOutPeerRequest(hwnd, kind, wParam, lParam); });
  const DWORD error = result == 0 && GetLastError() == ERROR_INVALID_WINDOW_HANDLE ? ERROR_INVALID_WINDOW_HANDLE : 0;
  SendPacket(connection, EncodeSendAnswer({error, static_cast<uint64_t>(result)}));
}

// The error that keeps the request from its window, or 0: it may reach a published top-level
// window and the top-level windows it owns. A posted message has no payload.
DWORD Refusal(const SendRequest& request, HWND hwnd, bool post) {
  const auto limit = DeclaredPayloadLimit(request.message);
  if (!limit) return ERROR_ACCESS_DENIED;
  if (request.payload.size() > (post ? 0 : *limit)) return ERROR_INVALID_PARAMETER;
  if (!IsOfPublishedWindow(hwnd) || GetAncestor(hwnd, GA_ROOT) != hwnd) return ERROR_INVALID_WINDOW_HANDLE;
  return 0;
}

// Held from a post's answer until its message is queued. A sender posts its next message only
// after the answer, on a new connection served by another thread: without the lock that thread
// could queue its message first, and one thread's posts would arrive out of order.
std::mutex& PostOrder() {
  static std::mutex order;
  return order;
}

// Answers the request on the connection. A posted message is answered before it is queued: once
// queued, its handler may end this process before an answer made afterwards could leave.
void Deliver(int connection, SendRequest request, bool post) {
  const HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(request.window));
  if (const DWORD error = Refusal(request, hwnd, post)) {
    SendPacket(connection, EncodeSendAnswer({error, 0}));
    return;
  }
  const auto wParam = static_cast<WPARAM>(request.wparam);
  const auto lParam = static_cast<LPARAM>(request.lparam);
  if (post) {
    const std::lock_guard<std::mutex> queued(PostOrder());
    SendPacket(connection, EncodeSendAnswer({0, 0}));
    PostMessageW(hwnd, request.message, wParam, lParam);
    return;
  }
  SetLastError(ERROR_SUCCESS);
  auto payload = std::make_shared<const std::vector<BYTE>>(std::move(request.payload));
  const auto sender = static_cast<DWORD>(PeerProcessId(connection));
  const LRESULT result = SendFromPeer(hwnd, request.message, wParam, lParam, std::move(payload), sender);
  const DWORD error = result == 0 && GetLastError() == ERROR_INVALID_WINDOW_HANDLE ? ERROR_INVALID_WINDOW_HANDLE : 0;
  SendPacket(connection, EncodeSendAnswer({error, static_cast<uint64_t>(result)}));
}

// One connection: one request from a process of this user, one answer. Anything else closes
// the connection without an answer.
void Serve(Socket connection) {
  RunGuarded<int>(0, [&] {
    if (!PeerIsSameUser(connection.get())) return 0;
    const auto packet = ReceivePacket(connection.get(), kRequestTimeoutMs);
    if (!packet) return 0;
    const auto kind = DecodeKind(*packet);
    if (kind == RequestKind::kFind) {
      const auto request = DecodeFind(*packet);
      if (request) SendPacket(connection.get(), EncodeFindAnswer(MatchingWindows(*request)));
    } else if (kind) {
      auto request = DecodeSend(*packet);
      if (request && kind == RequestKind::kWindow) DeliverWindowRequest(connection.get(), *request);
      else if (request) Deliver(connection.get(), std::move(*request), kind == RequestKind::kPost);
      else SendPacket(connection.get(), EncodeSendAnswer({ERROR_INVALID_DATA, 0}));
    }
    return 0;
  });
}

void AcceptLoop(Socket listener) {
  for (;;) {
    const int fd = accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) continue;
      return;
    }
    std::thread(Serve, Socket(fd)).detach();
  }
}

void RemoveSocket() {
  ServiceState& state = State();
  const std::lock_guard<std::mutex> lock(state.lock);
  if (state.listening && state.owner == getpid()) {
    unlink(state.socket_path.c_str());
    unlink(ClassIndexPath(state.socket_path).c_str());
  }
}

// Starts the listener once; false with the last error when it cannot.
bool EnsureListening() {
  ServiceState& state = State();
  const std::lock_guard<std::mutex> lock(state.lock);
  if (state.listening) return true;
  const auto folder = ServiceFolder();
  if (!folder) return false;
  const std::string path = *folder + "/" + SocketName(getpid());
  Socket listener = Listen(path);
  if (!listener.valid()) return false;
  state.listening = true;
  state.socket_path = path;
  state.owner = getpid();
  std::atexit(RemoveSocket);
  std::thread(AcceptLoop, std::move(listener)).detach();
  return true;
}

}  // namespace

std::optional<DWORD> DeclaredPayloadLimit(UINT message) {
  ServiceState& state = State();
  const std::lock_guard<std::mutex> lock(state.lock);
  const auto it = state.declared.find(message);
  if (it == state.declared.end()) return std::nullopt;
  return it->second;
}

void DeclareMessage(UINT message, DWORD max_payload) {
  RunGuarded<int>(0, [&] {
    ServiceState& state = State();
    const std::lock_guard<std::mutex> lock(state.lock);
    state.declared[message] = std::min(max_payload, kMaxPayload);
    return 0;
  });
}

BOOL PublishWindowClass(LPCWSTR class_name) {
  return RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    if (!class_name || IS_INTRESOURCE(class_name) || !*class_name) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (!EnsureListening()) return FALSE;
    if (IsPublished(class_name)) return TRUE;
    ServiceState& state = State();
    const std::lock_guard<std::mutex> lock(state.lock);
    std::vector<std::wstring> published = state.published;
    published.emplace_back(class_name);
    // The index tells the other processes' searches that this process has windows of the class.
    if (const int error = WriteClassIndex(state.socket_path, published)) {
      SetLastError(Win32ErrorFromErrno(error));
      return FALSE;
    }
    state.published = std::move(published);
    return TRUE;
  });
}

const std::vector<BYTE>* ReceivedPayload() { return AnsweredPeerPayload(); }

DWORD ReceivedSenderProcess() { return AnsweredPeerProcess(); }

}  // namespace kp::ui::ipc
