// SPDX-License-Identifier: GPL-3.0-or-later
// The asking side of the message service: finding the windows that other processes publish and
// sending them declared messages. Each window found gets a handle of this process (odd, so never
// one of the window table's), kept for the life of the process.
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/message_queue.h"
#include "platform/ui/core/src/message_send.h"
#include "platform/ui/ipc.h"
#include "platform/ui/ipc/src/class_index.h"
#include "platform/ui/ipc/src/peer_windows.h"
#include "platform/ui/ipc/src/sockets.h"
#include "platform/ui/ipc/src/wire.h"
#include "platform/win/resource.h"

namespace kp::ui::ipc {
namespace {

// How long a search waits for each process, and a post for the peer to queue its message.
constexpr int kFindTimeoutMs = 2000;
constexpr uintptr_t kFirstPeerHandle = 0x40000001;
constexpr uintptr_t kPeerHandleStep = 2;

struct PeerWindow {
  std::string socket_path;
  uint64_t window = 0;  // the handle in its own process
};

struct PeerTable {
  std::mutex lock;
  std::vector<PeerWindow> windows;  // index i has handle kFirstPeerHandle + i * kPeerHandleStep
};

PeerTable& Table() {
  static PeerTable* const table = new PeerTable;
  return *table;
}

HWND HandleFor(const PeerWindow& window) {
  PeerTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.lock);
  auto it = std::find_if(table.windows.begin(), table.windows.end(), [&](const PeerWindow& known) {
    return known.window == window.window && known.socket_path == window.socket_path;
  });
  if (it == table.windows.end()) it = table.windows.insert(table.windows.end(), window);
  const auto index = static_cast<uintptr_t>(it - table.windows.begin());
  return reinterpret_cast<HWND>(kFirstPeerHandle + index * kPeerHandleStep);
}

std::optional<PeerWindow> WindowFor(HWND hwnd) {
  const auto value = reinterpret_cast<uintptr_t>(hwnd);
  if (value < kFirstPeerHandle || (value - kFirstPeerHandle) % kPeerHandleStep != 0) return std::nullopt;
  const size_t index = (value - kFirstPeerHandle) / kPeerHandleStep;
  PeerTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.lock);
  if (index >= table.windows.size()) return std::nullopt;
  return table.windows[index];
}

struct PeerProcess {
  pid_t pid;
  std::string socket_path;
};

// The other processes that listen in the folder, by process id.
std::vector<PeerProcess> PeerProcesses(const std::string& folder) {
  std::vector<PeerProcess> peers;
  DIR* const dir = opendir(folder.c_str());
  if (!dir) return peers;
  while (const dirent* entry = readdir(dir)) {
    const auto pid = SocketProcess(entry->d_name);
    if (pid && *pid != getpid()) peers.push_back({*pid, folder + "/" + entry->d_name});
  }
  closedir(dir);
  std::sort(peers.begin(), peers.end(), [](const PeerProcess& a, const PeerProcess& b) { return a.pid < b.pid; });
  return peers;
}

// The answer on the connection within `timeout_ms` (-1: no limit), while the calling thread
// answers the messages sent to it meanwhile: the peer's handler may send back to a window of
// this thread, which would otherwise wait for the peer until one of them gives up.
std::optional<std::vector<BYTE>> ReceiveAnswering(int fd, int timeout_ms) {
  const std::shared_ptr<MessageQueue> own = FindThreadQueue(CurrentThreadId());
  if (!own) return ReceivePacket(fd, timeout_ms);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    own->ConsumeWakeUps();
    AnswerSentMessages(*own);
    int wait = -1;
    if (timeout_ms >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      wait = static_cast<int>(std::max<int64_t>(0, left.count()));
    }
    pollfd entries[2] = {{fd, POLLIN, 0}, {own->wake_fd(), POLLIN, 0}};
    const int ready = poll(entries, 2, wait);
    if (ready < 0 && errno != EINTR) return ReceivePacket(fd, 0);
    if (ready > 0 && entries[0].revents != 0) return ReceivePacket(fd, 0);
    if (ready == 0) {
      SetLastError(ERROR_TIMEOUT);
      return std::nullopt;
    }
  }
}

// One request and its answer; nothing with the last error. With `answering`, the calling
// thread answers messages sent to it while it waits.
std::optional<std::vector<BYTE>> Ask(const std::string& socket_path, std::span<const BYTE> request, int timeout_ms,
                                     bool answering = false) {
  const Socket socket = Connect(socket_path);
  if (!socket.valid()) return std::nullopt;
  if (!SendPacket(socket.get(), request)) return std::nullopt;
  return answering ? ReceiveAnswering(socket.get(), timeout_ms) : ReceivePacket(socket.get(), timeout_ms);
}

// Removes the socket and the class index of a process that has ended.
void RemoveIfEnded(const PeerProcess& peer) {
  if (kill(peer.pid, 0) == 0 || errno != ESRCH) return;
  unlink(peer.socket_path.c_str());
  unlink(ClassIndexPath(peer.socket_path).c_str());
}

// The matching windows of one process, asked only when its index lists the class.
std::vector<PeerWindow> WindowsOf(const PeerProcess& peer, const FindRequest& request) {
  std::vector<PeerWindow> windows;
  if (!IndexListsClass(peer.socket_path, request.class_name).value_or(false)) {
    RemoveIfEnded(peer);
    return windows;
  }
  const auto packet = Ask(peer.socket_path, EncodeFind(request), kFindTimeoutMs);
  if (!packet) RemoveIfEnded(peer);
  const auto answer = packet ? DecodeFindAnswer(*packet) : std::nullopt;
  if (!answer) return windows;
  for (const uint64_t window : *answer) windows.push_back({peer.socket_path, window});
  return windows;
}

}  // namespace

bool IsPeerWindow(HWND hwnd) { return WindowFor(hwnd).has_value(); }

HWND PeerWindowHandle(HWND relative, uint64_t window) {
  return RunGuarded<HWND>(nullptr, [&]() -> HWND {
    if (window == 0) return nullptr;
    if (relative) {
      const auto known = WindowFor(relative);
      return known ? HandleFor({known->socket_path, window}) : nullptr;
    }
    const DWORD sender = AnsweredPeerProcess();
    const auto folder = ServiceFolder();
    if (sender == 0 || !folder) return nullptr;
    return HandleFor({*folder + "/" + SocketName(static_cast<pid_t>(sender)), window});
  });
}

std::optional<uint64_t> PeerWindowValue(HWND hwnd) {
  const auto known = WindowFor(hwnd);
  if (!known) return std::nullopt;
  return known->window;
}

HWND FindPeerWindow(HWND after, LPCWSTR class_name, LPCWSTR title) {
  SetLastError(ERROR_SUCCESS);
  if (!class_name || IS_INTRESOURCE(class_name)) return nullptr;
  const auto folder = ServiceFolder();
  if (!folder) {
    SetLastError(ERROR_SUCCESS);
    return nullptr;
  }
  FindRequest request{class_name, title ? std::optional<std::wstring>(title) : std::nullopt};
  const auto previous = WindowFor(after);
  bool passed = !previous;
  for (const PeerProcess& peer : PeerProcesses(*folder)) {
    for (const PeerWindow& window : WindowsOf(peer, request)) {
      if (passed) {
        SetLastError(ERROR_SUCCESS);
        return HandleFor(window);
      }
      passed = window.window == previous->window && window.socket_path == previous->socket_path;
    }
  }
  SetLastError(ERROR_SUCCESS);
  return nullptr;
}

namespace {

// A send, post or window request and the peer's answer; nothing with the last error.
std::optional<LRESULT> Request(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::span<const BYTE> payload,
                               DWORD timeout_ms, RequestKind kind) {
  const auto window = WindowFor(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return std::nullopt;
  }
  const auto limit = kind == RequestKind::kWindow ? std::optional<DWORD>(0) : DeclaredPayloadLimit(message);
  if (!limit) {
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  if (payload.size() > *limit) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  const SendRequest request{window->window, message, static_cast<uint64_t>(wParam), static_cast<uint64_t>(lParam),
                            std::vector<BYTE>(payload.begin(), payload.end())};
  const int wait = timeout_ms > 0x7FFFFFFF ? -1 : static_cast<int>(timeout_ms);
  const bool post = kind == RequestKind::kPost;
  const auto packet = Ask(window->socket_path, EncodeSend(request, kind), wait, !post);
  if (!packet) {
    if (GetLastError() != ERROR_TIMEOUT && GetLastError() != ERROR_ACCESS_DENIED) SetLastError(ERROR_BROKEN_PIPE);
    return std::nullopt;
  }
  const auto answer = DecodeSendAnswer(*packet);
  if (!answer) {
    SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  if (answer->error != 0) {
    SetLastError(answer->error);
    return std::nullopt;
  }
  return static_cast<LRESULT>(answer->result);
}

}  // namespace

std::optional<LRESULT> SendToPeer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                  std::span<const BYTE> payload, DWORD timeout_ms) {
  return RunGuarded<std::optional<LRESULT>>(
      std::nullopt, [&] { return Request(hwnd, message, wParam, lParam, payload, timeout_ms, RequestKind::kSend); });
}

LRESULT SendToPeerWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendToPeer(hwnd, message, wParam, lParam, {}, kSendTimeoutMs).value_or(0);
}

BOOL PostToPeerWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return Request(hwnd, message, wParam, lParam, {}, kFindTimeoutMs, RequestKind::kPost) ? TRUE : FALSE;
}

std::optional<LRESULT> AskPeerWindow(HWND hwnd, PeerRequest request, WPARAM wParam, LPARAM lParam) {
  return Request(hwnd, static_cast<UINT>(request), wParam, lParam, {}, kSendTimeoutMs, RequestKind::kWindow);
}

}  // namespace kp::ui::ipc
