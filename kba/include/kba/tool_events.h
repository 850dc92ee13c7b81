// SPDX-License-Identifier: GPL-3.0-or-later
// The input of the interactive tools. The tools never read window messages: a view's messages
// become numbered tool events with small records, sent to the view's tool host. The engine keeps
// the process-wide state of the modifier keys (Shift, left and right Ctrl, left and right Alt,
// the space bar) from two hooks on its main thread, so that a modifier is seen going down or up
// even while no view has the focus, and tells the tracked tool host of every change.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/export.h"
#include "kba/orv_tool_host.h"
#include "platform/win/types.h"

// The modifier bits. The right-hand Ctrl and Alt are the keys whose messages carry the
// extended-key flag (bit 24 of the key message's lParam).
constexpr uint32_t kModifierShift = 0x1;
constexpr uint32_t kModifierLeftCtrl = 0x2;
constexpr uint32_t kModifierLeftAlt = 0x4;
constexpr uint32_t kModifierRightCtrl = 0x20;
constexpr uint32_t kModifierRightAlt = 0x40;
constexpr uint32_t kModifierSpace = 0x80000000u;

// The input events beyond the buttons (codes 1 to 6 and 30 to 32 of orv_tool_host.h).
enum : uint32_t {
  kToolMouseMove = 7,
  kToolMouseWheel = 8,
  kToolSetCursor = 9,
  kToolTimer = 20,
  kToolModifierDown = 21,
  kToolModifierUp = 22,
  kToolKey = 23,
  kToolChar = 24,
  kToolDeadChar = 25,
  kToolViewSized = 412,
};

// The key codes of event 23.
enum : uint32_t {
  kToolKeyEscape = 1,
  kToolKeyReturn = 2,
  kToolKeyBackspace = 3,
  kToolKeyTab = 4,
  kToolKeyPageUp = 5,
  kToolKeyPageDown = 6,
  kToolKeyHome = 7,
  kToolKeyEnd = 8,
  kToolKeyInsert = 9,
  kToolKeyDelete = 10,
  kToolKeyLeft = 11,
  kToolKeyRight = 12,
  kToolKeyUp = 13,
  kToolKeyDown = 14,
  kToolKeyF1 = 15,  // to F12, 26
  kToolKeyApplications = 27,
};

#pragma pack(push, 4)
// Every record begins with its size and its version.
struct tagTOOLEVENT_KEY {  // events 21 to 25
  uint32_t size;           // 12
  uint32_t version;        // 0
  uint32_t value;          // the modifier bit, the key code or the character code
};
struct tagTOOLEVENT_TIMER {  // event 20
  uint32_t size;             // 24
  uint32_t version;          // 1
  IOrvView* view;
  uint64_t timer;
};
struct tagTOOLEVENT_MOUSE {  // events 1 to 7 and 30 to 32
  uint32_t size;             // 24
  uint32_t version;          // 1
  IOrvView* view;
  int32_t x;  // client coordinates of the view's window
  int32_t y;
};
struct tagTOOLEVENT_WHEEL {  // event 8
  uint32_t size;             // 28
  uint32_t version;          // 1
  IOrvView* view;
  int32_t x;  // client coordinates of the view's window
  int32_t y;
  int32_t delta;
};
#pragma pack(pop)
static_assert(sizeof(tagTOOLEVENT_KEY) == 12 && sizeof(tagTOOLEVENT_TIMER) == 24);
static_assert(sizeof(tagTOOLEVENT_MOUSE) == 24 && offsetof(tagTOOLEVENT_MOUSE, x) == 16);
static_assert(sizeof(tagTOOLEVENT_WHEEL) == 28 && offsetof(tagTOOLEVENT_WHEEL, delta) == 24);

// Installs the hook on posted messages and the hook on window-procedure calls on the engine's
// main thread: 0, or E_FAIL when one cannot be installed. The engine's start runs it and its
// stop removes them.
KBA_API HRESULT KvdInstallToolHooks();
KBA_API void KvdRemoveToolHooks();

// A view's messages as tool events sent to the host with the tool as the sender: the event's
// answer, or 1 when the message is not of the translator's kind. The view offers a message to
// the window, the mouse and the character translator in this order.
KBA_API HRESULT KvdTranslateWindowMessage(IOrvView* view, IOrvToolHost* host, IOrvTool* tool, const MSG* message);
KBA_API HRESULT KvdTranslateMouseMessage(IOrvView* view, IOrvToolHost* host, IOrvTool* tool, const MSG* message);
KBA_API HRESULT KvdTranslateCharMessage(IOrvView* view, IOrvToolHost* host, IOrvTool* tool, const MSG* message);
// A view's own key messages: a key with a code goes to the tracked host as event 23 and its
// answer comes back; Alt's system key-up answers 0 (taken, so that the window menu stays shut);
// everything else 1.
KBA_API HRESULT KvdTranslateKeyMessage(const MSG* message);

// The host of the active document receives the modifier events. Setting another one first
// releases every modifier held (the old host sees them go up). Releasing answers 1 when the
// host is not the tracked one.
KBA_API HRESULT KvdSetKeyTrackingHost(IOrvToolHost* host);
KBA_API HRESULT KvdReleaseKeyTracking(IOrvToolHost* host);
// The modifier bits held: 0, or E_INVALIDARG for a null pointer.
KBA_API HRESULT KvdGetModifierState(uint32_t* out);
// 1 when input waits in the calling thread's queue that a long operation should give way to.
KBA_API int KvdIsInputPending();
