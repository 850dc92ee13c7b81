// SPDX-License-Identifier: GPL-3.0-or-later
// Input through the X server's test extension (XTEST), whose FakeInput request makes the
// server act as if a device had sent the event. The request is written here from the
// protocol's description, on the connection Qt already has.
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/src/desktop_host.h"
#include "platform/ui/host_qt/src/x_connection.h"
#include "platform/ui/host_qt/src/x_keyboard_map.h"

namespace kp::ui::qt_host {
namespace {

xcb_extension_t g_xtest{"XTEST", 0};
constexpr uint8_t kFakeInput = 2;
constexpr uint8_t kKeyPress = 2;
constexpr uint8_t kKeyRelease = 3;
constexpr uint8_t kButtonPress = 4;
constexpr uint8_t kButtonRelease = 5;
constexpr uint8_t kMotionNotify = 6;
constexpr uint8_t kLeftButton = 1;
constexpr xcb_keysym_t kShiftKeysym = 0xFFE1;

// The FakeInput request; xcb fills in the opcodes and the length.
struct FakeInputRequest {
  uint8_t major_opcode = 0;
  uint8_t minor_opcode = 0;
  uint16_t length = 0;
  uint8_t type = 0;
  uint8_t detail = 0;
  uint8_t pad0[2] = {};
  uint32_t time = 0;  // 0: now
  uint32_t root = 0;  // 0: the screen the pointer is on
  uint8_t pad1[8] = {};
  int16_t root_x = 0;
  int16_t root_y = 0;
  uint8_t pad2[7] = {};
  uint8_t device_id = 0;
};
static_assert(sizeof(FakeInputRequest) == 36);

// Qt's connection to the server when the test extension is there.
xcb_connection_t* TestConnection() {
  if (!HostOnThisThread()) return nullptr;
  xcb_connection_t* const connection = QtXcbConnection();
  if (!connection) return nullptr;
  const xcb_query_extension_reply_t* const extension = xcb_get_extension_data(connection, &g_xtest);
  return extension && extension->present ? connection : nullptr;
}

// Sends the requests and waits until the server has answered one made after them: the
// server handles a connection's requests in order, so the input has then become events sent
// to the window that had the focus. A script that waits for the input's effect and sends it
// again when that is slow to show would otherwise type twice on a loaded server.
bool Delivered(xcb_connection_t* connection) {
  xcb_get_input_focus_reply_t* const reply =
      xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
  const bool answered = reply != nullptr;
  free(reply);
  return answered;
}

void Fake(xcb_connection_t* connection, uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0) {
  FakeInputRequest request;
  request.type = type;
  request.detail = detail;
  request.root_x = x;
  request.root_y = y;
  iovec parts[3]{};  // xcb uses the two before the request's own
  parts[2].iov_base = &request;
  parts[2].iov_len = sizeof request;
  xcb_protocol_request_t info{1, &g_xtest, kFakeInput, 1};
  xcb_send_request(connection, 0, parts + 2, &info);
}

// The key symbol of a character: Latin-1 stands for itself, control keys have their own,
// the rest of Unicode is offset by 0x01000000.
xcb_keysym_t KeysymOf(wchar_t ch) {
  switch (ch) {
    case L'\r':
    case L'\n': return 0xFF0D;
    case L'\t': return 0xFF09;
    case L'\b': return 0xFF08;
    default: break;
  }
  const auto code = static_cast<uint32_t>(ch);
  return (code >= 0x20 && code <= 0x7E) || (code >= 0xA0 && code <= 0xFF) ? code : 0x01000000u | code;
}

}  // namespace

bool FakeClick(POINT screen) {
  xcb_connection_t* const connection = TestConnection();
  if (!connection) return false;
  Fake(connection, kMotionNotify, 0, static_cast<int16_t>(screen.x), static_cast<int16_t>(screen.y));
  Fake(connection, kButtonPress, kLeftButton);
  Fake(connection, kButtonRelease, kLeftButton);
  return Delivered(connection);
}

bool FakeMouse(POINT screen, int button, bool press) {
  xcb_connection_t* const connection = TestConnection();
  if (!connection) return false;
  Fake(connection, kMotionNotify, 0, static_cast<int16_t>(screen.x), static_cast<int16_t>(screen.y));
  if (button > 0) Fake(connection, press ? kButtonPress : kButtonRelease, static_cast<uint8_t>(button));
  return Delivered(connection);
}

bool FakeKey(unsigned keysym, unsigned held_keysym) {
  return FakeKeyChord(keysym, held_keysym ? std::vector<unsigned>{held_keysym} : std::vector<unsigned>{});
}

bool FakeKeyChord(unsigned keysym, const std::vector<unsigned>& held_keysyms) {
  xcb_connection_t* const connection = TestConnection();
  if (!connection) return false;
  const KeyboardMap map(connection);
  const std::optional<KeyStroke> key = map.Find(keysym);
  if (!key) return false;
  std::vector<xcb_keycode_t> held;
  for (const unsigned symbol : held_keysyms) {
    const std::optional<KeyStroke> stroke = map.Find(symbol);
    if (!stroke) return false;
    held.push_back(stroke->keycode);
  }
  for (const xcb_keycode_t code : held) Fake(connection, kKeyPress, code);
  Fake(connection, kKeyPress, key->keycode);
  Fake(connection, kKeyRelease, key->keycode);
  for (auto code = held.rbegin(); code != held.rend(); ++code) Fake(connection, kKeyRelease, *code);
  return Delivered(connection);
}

bool FakeTyping(std::wstring_view text) {
  xcb_connection_t* const connection = TestConnection();
  if (!connection) return false;
  const KeyboardMap map(connection);
  const std::optional<KeyStroke> shift = map.Find(kShiftKeysym);
  for (const wchar_t ch : text) {
    const std::optional<KeyStroke> key = map.Find(KeysymOf(ch));
    if (!key || (key->shift && !shift)) return false;
    if (key->shift) Fake(connection, kKeyPress, shift->keycode);
    Fake(connection, kKeyPress, key->keycode);
    Fake(connection, kKeyRelease, key->keycode);
    if (key->shift) Fake(connection, kKeyRelease, shift->keycode);
  }
  return Delivered(connection);
}

}  // namespace kp::ui::qt_host
