// SPDX-License-Identifier: GPL-3.0-or-later
// What the window core asks of a host (screens, the clock, the cursor, showing top-level
// windows and their pixels) and the entry points through which a host hands it input.
// Without a host the core runs in memory: one 1920x1080 screen at 96 DPI, the real
// monotonic clock, a cursor that stays where it was put.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/foreign_window.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

namespace kp::ui {

// One monitor: its rectangle and work area in virtual-screen coordinates.
struct HostScreen {
  RECT monitor;
  RECT work;
  int dpi = 96;
  bool primary = false;
};

// The desktop's pixels within `area` (virtual-screen coordinates) as the core knows them: the
// shown top-level windows' surfaces stacked in their order over black.
KPLATFORM_API void ComposeTopLevelSurfaces(const RECT& area, uint32_t* pixels);

// A view of the 32-bit pixels (0x00RRGGBB, top-down rows) of a top-level window's surface.
// It keeps those pixels alive while it lives, so the window's own thread may resize or destroy
// the window while another thread still copies them. A thread may draw on the surface through
// a window DC while another copies it: a copy is made while Hold() holds, which no drawing call
// on the surface overlaps, so no copy shows half of one.
struct SurfaceView {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // in pixels
  std::shared_ptr<const void> keeper;
  std::recursive_mutex* lock = nullptr;  // the surface's, kept alive by `keeper`

  std::unique_lock<std::recursive_mutex> Hold() const {
    return lock ? std::unique_lock(*lock) : std::unique_lock<std::recursive_mutex>();
  }
};

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // The screens, the primary first.
  virtual std::vector<HostScreen> Screens() = 0;
  // Milliseconds on a monotonic clock; timers and message times follow it.
  virtual uint64_t NowMs() = 0;
  // The cursor's screen position and moving it (SetCursorPos).
  virtual POINT CursorPos() = 0;
  virtual void SetCursorPos(POINT screen) = 0;
  // The cursor's position now, for a message posted now and read later (GetMessagePos): a host
  // whose position takes a round trip to the desktop sends the question and answers its number
  // at once, so that the post does not wait; CursorPosAnswer(question) reads the answer when the
  // message is read, on any thread, and a message dropped unread gives its question to
  // DropCursorQuestion. nullopt: CursorPos() gives the position now (the default).
  virtual std::optional<uint64_t> AskCursorPos() { return std::nullopt; }
  virtual POINT CursorPosAnswer(uint64_t /*question*/) { return CursorPos(); }
  virtual void DropCursorQuestion(uint64_t /*question*/) {}
  // The cursor shape shown now (null: none).
  virtual void SetCursorShape(HCURSOR cursor) = 0;

  // Life of top-level windows (children live only on their top-level's surface).
  virtual void TopLevelCreated(HWND hwnd) = 0;
  // The window rectangle in screen coordinates after a move or size.
  virtual void TopLevelMoved(HWND hwnd, const RECT& window) = 0;
  virtual void TopLevelShown(HWND hwnd, bool visible) = 0;
  // A top-level window was placed at the top of its band (SetWindowPos with HWND_TOP or
  // HWND_TOPMOST, showing or activating it): a host stacks its desktop window over the others.
  // The default does nothing.
  virtual void TopLevelRaised(HWND /*hwnd*/) {}
  virtual void TopLevelDestroyed(HWND hwnd) = 0;
  // Pixels changed in `dirty` (window coordinates) of the window's surface.
  virtual void Present(HWND hwnd, const RECT& dirty) = 0;
  // The user presses the mouse on the caption (HTCAPTION) or a sizing border (HTLEFT to
  // HTBOTTOMRIGHT) of a top-level window: a host with a window manager hands the move or size
  // to it and answers true; the new rectangle then comes back through SetWindowPos. The
  // default does nothing.
  virtual bool BeginSystemMove(HWND /*hwnd*/, LRESULT /*hit*/) { return false; }
  // A top-level window was maximised (SIZE_MAXIMIZED), minimised (SIZE_MINIMIZED) or
  // restored (SIZE_RESTORED) by the core, after it took its new place: a host with a window
  // manager tells it. The default does nothing.
  virtual void TopLevelZoomed(HWND /*hwnd*/, WPARAM /*size_type*/) {}
  // Where a top-level window that the core would maximise at `rect` (screen coordinates) ends
  // up: a host whose window manager gives maximised windows a rectangle of its own answers that
  // one, so that the window is laid out and painted there once instead of again when the
  // manager's rectangle comes back. The default keeps the core's.
  virtual RECT MaximizedRect(HWND /*hwnd*/, const RECT& rect) { return rect; }
  // After every move, size, frame change or change of band of a shown top-level window: whether
  // it is in the top-most band (WS_EX_TOPMOST) and whether it covers a whole screen without
  // caption and sizing border, as a window does in full screen. A host with a window manager
  // keeps the manager's above and full-screen states to them; it is told before the window's
  // new rectangle, so that the manager's own restore comes first. The default does nothing.
  virtual void TopLevelStatesChanged(HWND /*hwnd*/, bool /*above*/, bool /*full_screen*/) {}
  // A top-level window's region changed (SetWindowRgn): the rectangles (window coordinates)
  // that show, none for the whole window. A host shapes the desktop window to them. The
  // default does nothing.
  virtual void TopLevelShapeChanged(HWND /*hwnd*/, const std::vector<RECT>& /*rects*/) {}
  // A top-level window's icons changed (WM_SETICON; either may be null): a host shows them as
  // the desktop window's icon. Called on the thread that set them, which still owns the
  // handles. The default shows none.
  virtual void TopLevelIconChanged(HWND /*hwnd*/, HICON /*big*/, HICON /*small*/) {}
  // A top-level window's text changed (WM_SETTEXT): a host shows it as the desktop window's
  // title. The default shows none.
  virtual void TopLevelTextChanged(HWND /*hwnd*/, const wchar_t* /*text*/) {}
  // A top-level window was shown or its frame changed (SWP_FRAMECHANGED), so the smallest size it
  // takes may have changed: a host with a window manager asks minimum() (which sends the window
  // WM_GETMINMAXINFO) and tells the manager, so that sizing by the user keeps to it. The default
  // asks nothing, so the window gets no message.
  virtual void TopLevelMinimumMayChange(HWND /*hwnd*/, const std::function<SIZE()>& /*minimum*/) {}
  // The calling thread's keyboard focus moved to `focus` (null: to none of its windows), after
  // the window got WM_SETFOCUS. A host that shows some child windows through desktop windows of
  // their own moves the desktop's focus with it. The default does nothing.
  virtual void KeyboardFocusMoved(HWND /*focus*/) {}
  // The process's foreground window changed (GetForegroundWindow), on any thread: a host with a
  // desktop gives the desktop's focus to it. The default does nothing.
  virtual void ForegroundChanged() {}
  // A layered top-level window's opacity (255: opaque). The default shows none.
  virtual void SetOpacity(HWND /*hwnd*/, BYTE /*alpha*/) {}
  // Whether the desktop composes windows, so opacity shows. The default answers no.
  virtual bool CompositionEnabled() { return false; }
  // Sounds a tone of `frequency` hertz on the desktop's bell and returns when its `duration`
  // in milliseconds has passed; false when the desktop has no bell. The default has none.
  virtual bool Bell(DWORD /*frequency*/, DWORD /*duration*/) { return false; }
  // Keeps the desktop's screen saver from starting while `inhibit` holds, and lets it start
  // again when it no longer does. The desktop ends the inhibition with the process, so a crash
  // never leaves the screen saver off. The default (no desktop session) does nothing.
  virtual void InhibitScreenSaver(bool /*inhibit*/) {}
  // Embeds another program's desktop window into a child window (see foreign_window.h), on the
  // child's thread; `child` is a window and `window_id` non-zero. Null with the last error set
  // on failure; the default shows no desktop windows (the caller's ERROR_NOT_SUPPORTED stands).
  virtual std::unique_ptr<ForeignWindow> EmbedForeignWindow(HWND /*child*/, uint32_t /*window_id*/) { return nullptr; }
  // Hands a hidden top-level window's desktop window over for another program to embed: once the
  // window manager has let it go (it is unmapped and a child of the root window again, waited
  // for a short while), its id (the X window id). 0 when it has none (the default).
  virtual uint64_t DesktopWindowForEmbedding(HWND /*top*/) { return 0; }
  // A hot key was registered (grab) or released: a host with a desktop grabs the combination
  // of MOD_* modifiers and virtual key there and reports its presses through InjectHotKey
  // (hot_keys.h); false when another program holds it. The default grabs nothing: keys given to
  // the core are matched by the core.
  virtual bool GrabHotKey(UINT /*modifiers*/, UINT /*vk*/, bool /*grab*/) { return true; }
  // Copies the screen's pixels within `area` (virtual-screen coordinates, not empty) as
  // 0x00RRGGBB top-down rows of the area's width into `pixels`, black outside every screen;
  // false when the desktop cannot be read. The default gives what the core composes.
  virtual bool ReadScreen(const RECT& area, uint32_t* pixels) {
    ComposeTopLevelSurfaces(area, pixels);
    return true;
  }
};

// Sets the process-wide window host (null: none) and answers the previous one. Set it before
// the first window is made and clear it after the last one is gone.
KPLATFORM_API WindowHost* SetWindowHost(WindowHost* host);
KPLATFORM_API WindowHost* CurrentWindowHost();

// The host's screens (the built-in screen without a host), its clock and cursor.
KPLATFORM_API std::vector<HostScreen> HostScreens();
KPLATFORM_API uint64_t HostNowMs();
KPLATFORM_API POINT HostCursorPos();

// The pixels of a top-level window's surface; empty for another window.
KPLATFORM_API SurfaceView TopLevelSurface(HWND hwnd);

// When the calling thread's next timer is due on the host clock; false when it has none.
KPLATFORM_API bool NextTimerDue(uint64_t* due_ms);

// Input from the host, in screen coordinates. Mouse input goes to the window with the
// capture, else to the window under the point; keys go to the focus window (else the
// active window as WM_SYS*). Each call queues the messages on the owning thread and wakes it.
enum class MouseButton { kLeft, kRight, kMiddle, kX1, kX2 };
KPLATFORM_API void InjectMouseMove(POINT screen);
KPLATFORM_API void InjectMouseButton(MouseButton button, bool down, POINT screen);
// The same with the time the input device gave the button event (its own clock in milliseconds,
// wrapping at 2^32), by which two presses are judged a double click or not.
KPLATFORM_API void InjectMouseButtonAt(MouseButton button, bool down, POINT screen, uint32_t device_ms);
// delta in WHEEL_DELTA units (120 per notch); horizontal: WM_MOUSEHWHEEL.
KPLATFORM_API void InjectMouseWheel(POINT screen, int delta, bool horizontal);
// A key press or release with its virtual-key code and scan code (0: a default per key).
KPLATFORM_API void InjectKey(UINT vk, bool down, UINT scan_code = 0, bool extended = false);
// A key press with the text the host's keyboard layout makes of it (empty: none, as for a
// dead key). TranslateMessage turns that key message into WM_CHAR (WM_SYSCHAR) with this
// text instead of the US table; control characters (Enter, Tab, Backspace, Escape, keys with
// Ctrl but not Alt) still come from the table, as Windows makes them.
KPLATFORM_API void InjectKeyWithText(UINT vk, std::wstring_view text, UINT scan_code = 0, bool extended = false);
// A character from an input method: WM_CHAR to the focus window.
KPLATFORM_API void InjectChar(wchar_t ch);

}  // namespace kp::ui
