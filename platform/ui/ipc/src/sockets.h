// SPDX-License-Identifier: GPL-3.0-or-later
// The sockets of the message service: each process listens on "ipc-<pid>" in the user's private
// runtime folder; every connection carries one request packet and one answer packet.
#pragma once

#include <sys/types.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/win/src/kernel_handles.h"
#include "platform/win/types.h"

namespace kp::ui::ipc {

// A socket descriptor, closed with the object.
using Socket = kp::kernel::UniqueFd;

// The private runtime folder, or nothing with the last error (ERROR_ACCESS_DENIED for a folder
// that is not the user's own or that others may enter).
std::optional<std::string> ServiceFolder();
// The socket name of a process in the folder, and the process a socket name gives (nothing for
// a name that is not one of ours).
std::string SocketName(pid_t pid);
std::optional<pid_t> SocketProcess(const std::string& name);

// A listening socket bound to `path` (close-on-exec); an invalid one with the last error.
Socket Listen(const std::string& path);
// A connection to the socket at `path` whose listener is a process of this user; an invalid
// one with the last error (ERROR_ACCESS_DENIED for another user's process).
Socket Connect(const std::string& path);
// Whether the process at the other end runs as this user.
bool PeerIsSameUser(int fd);
// The process at the other end when it connected; 0 when the system does not tell.
pid_t PeerProcessId(int fd);

// Sends one packet; false with the last error.
bool SendPacket(int fd, std::span<const BYTE> packet);
// Receives one packet within `timeout_ms`: nothing with ERROR_TIMEOUT, ERROR_BROKEN_PIPE when
// the other end closed, ERROR_INVALID_DATA for a packet larger than kMaxPacket.
std::optional<std::vector<BYTE>> ReceivePacket(int fd, int timeout_ms);

}  // namespace kp::ui::ipc
