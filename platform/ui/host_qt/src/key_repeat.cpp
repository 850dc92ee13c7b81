// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard extension's PerClientFlags request, written here from the protocol's
// description on the connection Qt already has (Qt has agreed the extension's version on it).
#include "platform/ui/host_qt/src/key_repeat.h"

#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <QtGui/qguiapplication_platform.h>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/src/x_connection.h"

namespace kp::ui::qt_host {
namespace {

xcb_extension_t g_xkb{"XKEYBOARD", 0};
constexpr uint8_t kPerClientFlags = 21;
constexpr uint16_t kCoreKeyboard = 0x100;
constexpr uint32_t kDetectableAutoRepeat = 1;

struct PerClientFlagsRequest {
  uint8_t major_opcode = 0;
  uint8_t minor_opcode = 0;
  uint16_t length = 0;
  uint16_t device = kCoreKeyboard;
  uint8_t pad[2] = {};
  uint32_t change = 0;
  uint32_t value = 0;
  uint32_t controls_to_change = 0;
  uint32_t auto_controls = 0;
  uint32_t auto_control_values = 0;
};
static_assert(sizeof(PerClientFlagsRequest) == 28);

struct PerClientFlagsReply {
  uint8_t response_type = 0;
  uint8_t device = 0;
  uint16_t sequence = 0;
  uint32_t length = 0;
  uint32_t supported = 0;
  uint32_t value = 0;
  uint32_t auto_controls = 0;
  uint32_t auto_control_values = 0;
  uint8_t pad[8] = {};
};
static_assert(sizeof(PerClientFlagsReply) == 32);

xcb_connection_t* KeyboardConnection() {
  xcb_connection_t* const connection = QtXcbConnection();
  if (!connection) return nullptr;
  const xcb_query_extension_reply_t* const extension = xcb_get_extension_data(connection, &g_xkb);
  return extension && extension->present ? connection : nullptr;
}

// Sends the request that changes the flags of `change` to those of `value` (none when 0); its
// sequence number.
unsigned SendPerClientFlags(xcb_connection_t* connection, uint32_t change, uint32_t value) {
  PerClientFlagsRequest request;
  request.change = change;
  request.value = value;
  iovec parts[3]{};  // xcb uses the two before the request's own
  parts[2].iov_base = &request;
  parts[2].iov_len = sizeof request;
  xcb_protocol_request_t info{1, &g_xkb, kPerClientFlags, 0};
  return xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &info);
}

// Changes the flags as SendPerClientFlags does and answers the flags the connection then has,
// or nothing when the server refuses.
std::optional<uint32_t> PerClientFlags(xcb_connection_t* connection, uint32_t change, uint32_t value) {
  const unsigned sequence = SendPerClientFlags(connection, change, value);
  xcb_generic_error_t* error = nullptr;
  const std::unique_ptr<PerClientFlagsReply, decltype(&std::free)> reply(
      static_cast<PerClientFlagsReply*>(xcb_wait_for_reply(connection, sequence, &error)), &std::free);
  std::free(error);
  if (!reply) return std::nullopt;
  return reply->value;
}

}  // namespace

// The server changes the flags before it handles any later request or sends any later event;
// its answer, which only repeats them, is not waited for.
void RequestPressOnlyKeyRepeat() {
  if (xcb_connection_t* const connection = KeyboardConnection()) {
    xcb_discard_reply(connection, SendPerClientFlags(connection, kDetectableAutoRepeat, kDetectableAutoRepeat));
    xcb_flush(connection);
  }
}

bool KeysRepeatAsPressesAlone() {
  xcb_connection_t* const connection = KeyboardConnection();
  const std::optional<uint32_t> flags = connection ? PerClientFlags(connection, 0, 0) : std::nullopt;
  return flags && (*flags & kDetectableAutoRepeat) != 0;
}

}  // namespace kp::ui::qt_host
