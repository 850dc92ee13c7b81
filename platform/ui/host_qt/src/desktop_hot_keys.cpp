// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/desktop_hot_keys.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "platform/ui/host_qt/src/x_connection.h"
#include "platform/ui/host_qt/src/x_keyboard_map.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/keys.h"

namespace kp::ui::qt_host {
namespace {

constexpr xcb_keysym_t kNumLockKeysym = 0xFF7F;
constexpr uint16_t kHotKeyModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// The X key symbol of a virtual key; 0 for a key without one here.
xcb_keysym_t KeysymOfKey(UINT vk) {
  static constexpr std::array<std::pair<UINT, xcb_keysym_t>, 19> kKeys{{
      {VK_SNAPSHOT, 0xFF61}, {VK_PAUSE, 0xFF13}, {VK_INSERT, 0xFF63}, {VK_DELETE, 0xFFFF}, {VK_HOME, 0xFF50},
      {VK_END, 0xFF57},      {VK_PRIOR, 0xFF55}, {VK_NEXT, 0xFF56},   {VK_LEFT, 0xFF51},   {VK_UP, 0xFF52},
      {VK_RIGHT, 0xFF53},    {VK_DOWN, 0xFF54},  {VK_ESCAPE, 0xFF1B}, {VK_TAB, 0xFF09},    {VK_RETURN, 0xFF0D},
      {VK_BACK, 0xFF08},     {VK_SPACE, 0x20},   {VK_SCROLL, 0xFF14}, {VK_APPS, 0xFF67},
  }};
  if (vk >= 'A' && vk <= 'Z') return 'a' + (vk - 'A');
  if (vk >= '0' && vk <= '9') return vk;
  if (vk >= VK_F1 && vk <= VK_F24) return 0xFFBE + (vk - VK_F1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return 0xFFB0 + (vk - VK_NUMPAD0);
  const auto found = std::find_if(kKeys.begin(), kKeys.end(), [&](const auto& entry) { return entry.first == vk; });
  return found == kKeys.end() ? 0 : found->second;
}

uint16_t MaskOfModifiers(UINT modifiers) {
  uint16_t mask = 0;
  if (modifiers & MOD_SHIFT) mask |= XCB_MOD_MASK_SHIFT;
  if (modifiers & MOD_CONTROL) mask |= XCB_MOD_MASK_CONTROL;
  if (modifiers & MOD_ALT) mask |= XCB_MOD_MASK_1;
  if (modifiers & MOD_WIN) mask |= XCB_MOD_MASK_4;
  return mask;
}

// The modifier bit the server's map gives Num Lock (0 when no modifier has it).
uint16_t NumLockMask(xcb_connection_t* connection, const KeyboardMap& keyboard) {
  const std::optional<KeyStroke> num_lock = keyboard.Find(kNumLockKeysym);
  if (!num_lock) return 0;
  const std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> map(
      xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr), &std::free);
  if (!map) return 0;
  const xcb_keycode_t* const codes = xcb_get_modifier_mapping_keycodes(map.get());
  const int per_modifier = map->keycodes_per_modifier;
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int at = 0; at < per_modifier; ++at) {
      if (codes[modifier * per_modifier + at] == num_lock->keycode) return static_cast<uint16_t>(1u << modifier);
    }
  }
  return 0;
}

}  // namespace

DesktopHotKeys::DesktopHotKeys() {
  connection_ = QtXcbConnection();
  if (!connection_) return;
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  qGuiApp->installNativeEventFilter(this);
}

DesktopHotKeys::~DesktopHotKeys() {
  const std::lock_guard lock(lock_);
  for (const Grabbed& key : grabbed_) Ungrab(key);
  if (connection_) xcb_flush(connection_);
}

std::vector<uint16_t> DesktopHotKeys::LockVariants(uint16_t mask) const {
  // A passive grab matches the modifier state exactly: the combination is grabbed again with
  // Caps Lock and Num Lock, so that a lit lock leaves the hot key working.
  std::vector<uint16_t> variants{mask, static_cast<uint16_t>(mask | XCB_MOD_MASK_LOCK)};
  if (const uint16_t num_lock = num_lock_.value_or(0)) {
    variants.push_back(static_cast<uint16_t>(mask | num_lock));
    variants.push_back(static_cast<uint16_t>(mask | num_lock | XCB_MOD_MASK_LOCK));
  }
  return variants;
}

void DesktopHotKeys::Ungrab(const Grabbed& key) const {
  for (const uint16_t variant : LockVariants(key.mask)) xcb_ungrab_key(connection_, key.keycode, root_, variant);
}

bool DesktopHotKeys::Grab(UINT modifiers, UINT vk, bool grab) {
  if (!connection_) return false;
  const std::lock_guard lock(lock_);
  const uint16_t mask = MaskOfModifiers(modifiers);
  if (!grab) {
    const auto found = std::find_if(grabbed_.begin(), grabbed_.end(),
                                    [&](const Grabbed& key) { return key.vk == vk && key.mask == mask; });
    if (found == grabbed_.end()) return false;
    Ungrab(*found);
    xcb_flush(connection_);
    grabbed_.erase(found);
    return true;
  }
  const KeyboardMap keyboard(connection_);
  const std::optional<KeyStroke> key = keyboard.Find(KeysymOfKey(vk));
  if (!key) return false;
  // Asked at the first grab rather than when the host starts, which then waits for no reply.
  if (!num_lock_) num_lock_ = NumLockMask(connection_, keyboard);
  const Grabbed wanted{vk, key->keycode, mask};
  bool refused = false;
  for (const uint16_t variant : LockVariants(mask)) {
    const xcb_void_cookie_t cookie = xcb_grab_key_checked(connection_, 1, root_, variant, key->keycode,
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // Another client holding the combination makes the server refuse the grab (BadAccess).
    if (xcb_generic_error_t* const error = xcb_request_check(connection_, cookie)) {
      std::free(error);
      refused = true;
    }
  }
  if (refused) {
    Ungrab(wanted);
    xcb_flush(connection_);
    return false;
  }
  grabbed_.push_back(wanted);
  return true;
}

bool DesktopHotKeys::nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) {
  if (type != "xcb_generic_event_t") return false;
  const auto* const event = static_cast<const xcb_generic_event_t*>(message);
  const uint8_t kind = event->response_type & 0x7F;
  if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
  const auto* const key = static_cast<const xcb_key_press_event_t*>(message);
  if (key->event != root_) return false;
  std::optional<UINT> vk;
  UINT modifiers = 0;
  {
    const std::lock_guard lock(lock_);
    const uint16_t held = key->state & kHotKeyModifiers;
    // A release may come after a modifier went up: the key alone tells it.
    const auto found = std::find_if(grabbed_.begin(), grabbed_.end(), [&](const Grabbed& grabbed) {
      return grabbed.keycode == key->detail && (kind == XCB_KEY_RELEASE || grabbed.mask == held);
    });
    if (found == grabbed_.end()) return false;
    vk = found->vk;
    if (held & XCB_MOD_MASK_SHIFT) modifiers |= MOD_SHIFT;
    if (held & XCB_MOD_MASK_CONTROL) modifiers |= MOD_CONTROL;
    if (held & XCB_MOD_MASK_1) modifiers |= MOD_ALT;
    if (held & XCB_MOD_MASK_4) modifiers |= MOD_WIN;
  }
  // No window sees the press or the release of a grabbed key.
  if (kind == XCB_KEY_PRESS) InjectHotKey(modifiers, *vk);
  return true;
}

}  // namespace kp::ui::qt_host
