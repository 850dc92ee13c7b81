// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/ipc/src/sockets.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ui/ipc/src/wire.h"
#include "platform/win/errors.h"
#include "platform/win/sync.h"

namespace kp::ui::ipc {
namespace {

// Opens Unix sockets that carry whole packets between processes of one user, and moves packets
// over them. Listen and Connect both turn a path into an address before they take a descriptor,
// and Connect hands its socket out only once the listener's user id matches. SendPacket and
// ReceivePacket work on a bare descriptor, which the caller must keep open meanwhile.
constexpr char kSocketPrefix[] = "ipc-";

// The address of a socket path; false (ERROR_FILENAME_EXCED_RANGE) when it does not fit.
bool MakeAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // A path of exactly the array's size is refused too, since the last zeroed byte must stay as the
  // terminator: with a sun_path of 108 bytes, 107 characters fit.
  if (path.size() >= sizeof(address.sun_path)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

Socket NewSocket() {
  Socket socket(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
  if (!socket.valid()) SetLastErrorFromErrno();
  return socket;
}

// Waits for the descriptor to become readable: false with ERROR_TIMEOUT when it did not.
bool WaitReadable(int fd, int timeout_ms) {
  pollfd entry{fd, POLLIN, 0};
  for (;;) {
    const int ready = poll(&entry, 1, timeout_ms);
    if (ready > 0) return true;
    if (ready == 0) {
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
    if (errno != EINTR) {
      SetLastErrorFromErrno();
      return false;
    }
  }
}

}  // namespace

std::optional<std::string> ServiceFolder() { return PrivateRuntimeFolder(); }

std::string SocketName(pid_t pid) { return kSocketPrefix + std::to_string(pid); }

std::optional<pid_t> SocketProcess(const std::string& name) {
  if (name.rfind(kSocketPrefix, 0) != 0) return std::nullopt;
  const std::string digits = name.substr(sizeof(kSocketPrefix) - 1);
  // At most nine digits, so even 999999999 fits a 32-bit pid_t and stol cannot throw. The digit
  // test also drops names such as ipc-123.classes.
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return static_cast<pid_t>(std::stol(digits));
}

// The mode is set between bind and listen: no connection succeeds before listen, so none is made
// under the wider mode that bind may give.
Socket Listen(const std::string& path) {
  sockaddr_un address;
  if (!MakeAddress(path, address)) return Socket();
  Socket socket = NewSocket();
  if (!socket.valid()) return socket;
  unlink(path.c_str());  // left by an earlier process of the same id
  // The socket is for this user alone, as the folder it lies in.
  if (bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      chmod(path.c_str(), 0600) != 0 || listen(socket.get(), 16) != 0) {
    SetLastErrorFromErrno();
    return Socket();
  }
  return socket;
}

Socket Connect(const std::string& path) {
  sockaddr_un address;
  if (!MakeAddress(path, address)) return Socket();
  Socket socket = NewSocket();
  if (!socket.valid()) return socket;
  if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    SetLastErrorFromErrno();
    return Socket();
  }
  // On the connecting side the system reports the credentials the listener had when it called
  // listen.
  if (!PeerIsSameUser(socket.get())) {
    SetLastError(ERROR_ACCESS_DENIED);
    return Socket();
  }
  return socket;
}

namespace {

// Who is at the other end, as the system recorded it when the connection was made.
std::optional<ucred> PeerCredentials(int fd) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials)) {
    return std::nullopt;
  }
  return credentials;
}

}  // namespace

bool PeerIsSameUser(int fd) {
  const auto credentials = PeerCredentials(fd);
  return credentials && credentials->uid == geteuid();
}

pid_t PeerProcessId(int fd) {
  const auto credentials = PeerCredentials(fd);
  return credentials ? credentials->pid : 0;
}

bool SendPacket(int fd, std::span<const BYTE> packet) {
  for (;;) {
    // Without MSG_NOSIGNAL a closed peer would raise SIGPIPE, which by default ends the process. A
    // packet goes out whole or not at all, so an interrupted send is simply repeated.
    const ssize_t sent = send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
    if (sent == static_cast<ssize_t>(packet.size())) return true;
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno == EPIPE) {
      SetLastError(ERROR_BROKEN_PIPE);
    } else {
      SetLastErrorFromErrno();
    }
    return false;
  }
}

std::optional<std::vector<BYTE>> ReceivePacket(int fd, int timeout_ms) {
  std::vector<BYTE> packet(kMaxPacket);
  for (;;) {
    if (!WaitReadable(fd, timeout_ms)) return std::nullopt;
    // MSG_TRUNC makes recv return the packet's true length even when the buffer cut it short, so
    // 65537 bytes are noticed below while 65536 pass. MSG_DONTWAIT keeps recv from blocking past
    // the timeout when the readiness has vanished; EAGAIN then leads back to the wait.
    const ssize_t size = recv(fd, packet.data(), packet.size(), MSG_TRUNC | MSG_DONTWAIT);
    if (size < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (size < 0 && errno != ECONNRESET) {
      SetLastErrorFromErrno();
      return std::nullopt;
    }
    // A reset counts as a close, and so does an empty packet, for which recv also returns 0.
    if (size <= 0) {
      SetLastError(ERROR_BROKEN_PIPE);
      return std::nullopt;
    }
    if (static_cast<size_t>(size) > packet.size()) {
      SetLastError(ERROR_INVALID_DATA);
      return std::nullopt;
    }
    packet.resize(static_cast<size_t>(size));
    return packet;
  }
}

}  // namespace kp::ui::ipc
