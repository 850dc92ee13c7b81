// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/key_map.h"

#include <Qt>
#include <algorithm>
#include <array>
#include <utility>

#include "platform/ui/keys.h"

namespace kp::ui::qt_host {
namespace {

// X keycodes are the kernel's key codes plus 8; below 0x59 those equal the set-1 scan codes.
constexpr uint32_t kKeycodeOffset = 8;
// Codes 89 to 95 lie between this limit and the first table entry in ExtendedScan, so they come
// out as scan 0.
constexpr uint32_t kLastPlainScan = 0x58;

// Scan 0 means that no code is known. The flag separates keys that share a number: 0x1C is the
// main Enter key, and 0x1C with extended set is the one on the keypad.
struct ScanCode {
  UINT scan;
  bool extended;
};

// Kernel key codes above the plain range and their set-1 scan codes.
ScanCode ExtendedScan(uint32_t code) {
  static constexpr std::array<std::pair<uint32_t, ScanCode>, 18> kCodes{{
      {96, {0x1C, true}},  {97, {0x1D, true}},  {98, {0x35, true}},  {99, {0x37, true}},  {100, {0x38, true}},
      {102, {0x47, true}}, {103, {0x48, true}}, {104, {0x49, true}}, {105, {0x4B, true}}, {106, {0x4D, true}},
      {107, {0x4F, true}}, {108, {0x50, true}}, {109, {0x51, true}}, {110, {0x52, true}}, {111, {0x53, true}},
      {125, {0x5B, true}}, {126, {0x5C, true}}, {127, {0x5D, true}},
  }};
  const auto found = std::find_if(kCodes.begin(), kCodes.end(), [&](const auto& entry) { return entry.first == code; });
  return found == kCodes.end() ? ScanCode{0, false} : found->second;
}

ScanCode ScanOf(uint32_t x_keycode) {
  // Callers pass 0 for an unknown keycode; the unsigned subtraction below would wrap on it.
  if (x_keycode < kKeycodeOffset) return {0, false};
  const uint32_t code = x_keycode - kKeycodeOffset;
  // Keycode 38 gives code 30, which is scan 0x1E as it stands; keycode 105 gives code 97, which
  // the table turns into 0x1D extended.
  return code <= kLastPlainScan ? ScanCode{code, false} : ExtendedScan(code);
}

// The virtual key at a position of the digit row or the punctuation of a US keyboard.
UINT KeyAtPosition(UINT scan) {
  static constexpr std::array<std::pair<UINT, UINT>, 12> kPunctuation{{
      {0x0C, VK_OEM_MINUS}, {0x0D, VK_OEM_PLUS},  {0x1A, VK_OEM_4},     {0x1B, VK_OEM_6},
      {0x27, VK_OEM_1},     {0x28, VK_OEM_7},     {0x29, VK_OEM_3},     {0x2B, VK_OEM_5},
      {0x33, VK_OEM_COMMA}, {0x34, VK_OEM_PERIOD}, {0x35, VK_OEM_2},    {0x56, VK_OEM_102},
  }};
  // The scan codes run from 1 to 9 without a gap, so 0x04 gives '1' + 2 = '3'. The 0 key comes
  // after 9 and needs its own case.
  if (scan >= 0x02 && scan <= 0x0A) return '1' + (scan - 0x02);
  if (scan == 0x0B) return '0';
  const auto found =
      std::find_if(kPunctuation.begin(), kPunctuation.end(), [&](const auto& entry) { return entry.first == scan; });
  return found == kPunctuation.end() ? 0 : found->second;
}

// Keys that make no text, and the space bar.
UINT NamedKey(int key) {
  // Modifiers get their left-hand code here, and SidedModifier corrects it afterwards from the
  // scan code. Backtab is what Qt reports for Tab with Shift held, so it shares Tab's code.
  static constexpr std::array<std::pair<int, UINT>, 28> kKeys{{
      {Qt::Key_Escape, VK_ESCAPE},      {Qt::Key_Tab, VK_TAB},          {Qt::Key_Backtab, VK_TAB},
      {Qt::Key_Backspace, VK_BACK},     {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},
      {Qt::Key_Insert, VK_INSERT},      {Qt::Key_Delete, VK_DELETE},    {Qt::Key_Pause, VK_PAUSE},
      {Qt::Key_Print, VK_SNAPSHOT},     {Qt::Key_Home, VK_HOME},        {Qt::Key_End, VK_END},
      {Qt::Key_Left, VK_LEFT},          {Qt::Key_Up, VK_UP},            {Qt::Key_Right, VK_RIGHT},
      {Qt::Key_Down, VK_DOWN},          {Qt::Key_PageUp, VK_PRIOR},     {Qt::Key_PageDown, VK_NEXT},
      {Qt::Key_Shift, VK_LSHIFT},       {Qt::Key_Control, VK_LCONTROL}, {Qt::Key_Alt, VK_LMENU},
      {Qt::Key_Meta, VK_LWIN},          {Qt::Key_Super_L, VK_LWIN},     {Qt::Key_Super_R, VK_RWIN},
      {Qt::Key_CapsLock, VK_CAPITAL},   {Qt::Key_NumLock, VK_NUMLOCK},  {Qt::Key_ScrollLock, VK_SCROLL},
      {Qt::Key_Space, VK_SPACE},
  }};
  if (key == Qt::Key_Menu) return VK_APPS;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  const auto found = std::find_if(kKeys.begin(), kKeys.end(), [&](const auto& entry) { return entry.first == key; });
  return found == kKeys.end() ? 0 : found->second;
}

// The right-hand modifier keys have their own keycodes.
UINT SidedModifier(UINT vk, UINT scan, bool extended) {
  // Right Shift is not an extended key, so only its scan code tells it from the left one.
  if (vk == VK_LSHIFT && scan == 0x36) return VK_RSHIFT;
  if (vk == VK_LCONTROL && extended) return VK_RCONTROL;
  if (vk == VK_LMENU && extended) return VK_RMENU;
  // Both Windows keys are extended (0x5B and 0x5C), so here too the scan code has to decide.
  if (vk == VK_LWIN && scan == 0x5C) return VK_RWIN;
  return vk;
}

// Returns 0 for keypad keys that are neither digits nor operators, such as Enter, or Home with Num
// Lock off; VirtualKey then looks them up by name.
UINT KeypadKey(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0);
  switch (key) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Period:
    case Qt::Key_Comma: return VK_DECIMAL;
    case Qt::Key_Slash: return VK_DIVIDE;
    default: return 0;
  }
}

// A key without a known position: the US key that makes its character.
UINT KeyOfCharacter(int key) {
  // Shifted and unshifted characters of one US key share an entry, because a virtual key names the
  // key and not the character.
  static constexpr std::array<std::pair<int, UINT>, 22> kKeys{{
      {Qt::Key_Minus, VK_OEM_MINUS},       {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Equal, VK_OEM_PLUS},
      {Qt::Key_Plus, VK_OEM_PLUS},         {Qt::Key_BracketLeft, VK_OEM_4},    {Qt::Key_BraceLeft, VK_OEM_4},
      {Qt::Key_BracketRight, VK_OEM_6},    {Qt::Key_BraceRight, VK_OEM_6},     {Qt::Key_Semicolon, VK_OEM_1},
      {Qt::Key_Colon, VK_OEM_1},           {Qt::Key_Apostrophe, VK_OEM_7},     {Qt::Key_QuoteDbl, VK_OEM_7},
      {Qt::Key_QuoteLeft, VK_OEM_3},       {Qt::Key_AsciiTilde, VK_OEM_3},     {Qt::Key_Backslash, VK_OEM_5},
      {Qt::Key_Bar, VK_OEM_5},             {Qt::Key_Comma, VK_OEM_COMMA},      {Qt::Key_Less, VK_OEM_COMMA},
      {Qt::Key_Period, VK_OEM_PERIOD},     {Qt::Key_Greater, VK_OEM_PERIOD},   {Qt::Key_Slash, VK_OEM_2},
      {Qt::Key_Question, VK_OEM_2},
  }};
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>(key);
  const auto found = std::find_if(kKeys.begin(), kKeys.end(), [&](const auto& entry) { return entry.first == key; });
  return found == kKeys.end() ? 0 : found->second;
}

UINT VirtualKey(int key, bool keypad, UINT scan) {
  // This has to come before the lookup by position, which sees no extended flag: the keypad's
  // slash has scan 0x35, just like the main slash key, and would become VK_OEM_2.
  if (keypad) {
    if (const UINT vk = KeypadKey(key)) return vk;
  }
  if (const UINT vk = NamedKey(key)) return vk;
  // Letters are settled before positions, so an M typed at 0x27 on a French layout stays 'M'
  // instead of becoming VK_OEM_1. Qt's letter codes equal the virtual-key codes.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>(key);
  // The digit row goes by position: the French key at 0x02 types an ampersand but still gives '1'.
  // Scan 0 matches nothing and falls through to the character.
  if (const UINT vk = KeyAtPosition(scan)) return vk;
  return KeyOfCharacter(key);
}

}  // namespace

WindowsKey MapKey(int qt_key, bool keypad, uint32_t x_keycode) {
  // The third-level shift of the layouts that have one (AltGr) is the right Alt key, an
  // extended key, wherever the layout puts it.
  if (qt_key == Qt::Key_AltGr) return WindowsKey{VK_RMENU, 0x38, true};
  const ScanCode scan = ScanOf(x_keycode);
  // The virtual key may be 0 while the scan code is known, and the other way round; neither lookup
  // cancels the other.
  const UINT vk = SidedModifier(VirtualKey(qt_key, keypad, scan.scan), scan.scan, scan.extended);
  return WindowsKey{vk, scan.scan, scan.extended};
}

}  // namespace kp::ui::qt_host
