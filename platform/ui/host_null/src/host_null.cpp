// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_null.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "platform/ui/clipboard.h"
#include "platform/ui/host.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"

namespace kp::ui::null_host {
namespace {

// Stands in for a desktop entirely in memory: the core's host calls only record state, and tests
// read it back through free functions. One NullHost serves as both window host and queue host; a
// Scope installs it, and the free functions that need it throw std::logic_error when none is
// installed. Recorded state is guarded by a mutex, while the clock is atomic. Scripted input is
// injected into the core and the calling thread's messages are pumped straight after. When the
// user-interface thread would wait, a queued action runs first; failing that, the clock jumps to
// the timeout.
constexpr RECT kScreen{0, 0, 1920, 1080};
// The two-monitor setting: the primary screen keeps a 40-pixel task bar at its bottom, and a
// smaller screen stands to its right, its top edge 100 pixels lower.
constexpr RECT kPrimaryWork{0, 0, 1920, 1040};
// Spans x from 1920 to 3200 and y from 100 to 1124.
constexpr RECT kSecondScreen{1920, 100, 1920 + 1280, 100 + 1024};
constexpr int kDpi = 96;
// The clock starts well above zero, so that "now minus something" never wraps.
constexpr uint64_t kClockStart = 1'000'000;

class NullHost final : public WindowHost, public QueueHost {
 public:
  explicit NullHost(DWORD ui_thread) : ui_thread_(ui_thread) {}

  std::vector<HostScreen> Screens() override {
    const std::lock_guard lock(mutex_);
    return screens_;
  }
  void SetScreens(std::vector<HostScreen> screens) {
    const std::lock_guard lock(mutex_);
    screens_ = std::move(screens);
  }
  uint64_t NowMs() override { return clock_.load(); }
  POINT CursorPos() override {
    const std::lock_guard lock(mutex_);
    return cursor_;
  }
  void SetCursorPos(POINT screen) override {
    const std::lock_guard lock(mutex_);
    cursor_ = screen;
  }
  void SetCursorShape(HCURSOR cursor) override {
    const std::lock_guard lock(mutex_);
    cursor_shape_ = cursor;
  }
  void TopLevelCreated(HWND hwnd) override {
    const std::lock_guard lock(mutex_);
    top_levels_.push_back(hwnd);
    // A new window counts as hidden until the core reports it shown.
    shown_[hwnd] = false;
  }
  void TopLevelMoved(HWND, const RECT&) override {}
  void TopLevelShown(HWND hwnd, bool visible) override {
    const std::lock_guard lock(mutex_);
    shown_[hwnd] = visible;
  }
  void TopLevelStatesChanged(HWND hwnd, bool above, bool full_screen) override {
    const std::lock_guard lock(mutex_);
    states_[hwnd] = WindowStates{above, full_screen};
  }
  // Everything kept under the handle goes, so a later window that gets the same handle value does
  // not inherit old state.
  void TopLevelDestroyed(HWND hwnd) override {
    const std::lock_guard lock(mutex_);
    std::erase(top_levels_, hwnd);
    shown_.erase(hwnd);
    states_.erase(hwnd);
    presented_.erase(hwnd);
  }
  void Present(HWND hwnd, const RECT& dirty) override {
    const std::lock_guard lock(mutex_);
    presented_[hwnd].push_back(dirty);
  }
  // The tone is noted and its duration passes on the virtual clock.
  bool Bell(DWORD frequency, DWORD duration) override {
    {
      const std::lock_guard lock(mutex_);
      tones_.push_back(Tone{frequency, duration});
    }
    // Added after the lock is released; the clock is atomic and needs no mutex.
    clock_ += duration;
    return true;
  }

  // The user-interface thread never sleeps while the test drives it: it runs the next idle
  // action, or jumps the clock to its next timer. Other threads wait for real.
  bool WaitForWork(int wake_fd, int timeout_ms) override {
    if (GetCurrentThreadId() != ui_thread_) return PollWakeFd(wake_fd, timeout_ms);
    // The action is taken from the queue under the lock but runs without it, because it may call
    // back into this host and the mutex is not recursive.
    if (std::function<void()> action = NextIdleAction()) {
      action();
      return true;
    }
    // Nothing really sleeps here: a wait of 250 ms adds 250 to the clock and reports that the time
    // ran out.
    if (timeout_ms > 0) {
      clock_ += static_cast<uint64_t>(timeout_ms);
      return false;
    }
    // Reached with a timeout of zero or below and no action queued; only the wake descriptor can
    // report work then.
    return PollWakeFd(wake_fd, timeout_ms);
  }

  void Advance(uint64_t ms) { clock_ += ms; }
  // Never moves the clock back. If a handler's Beep has already carried it to 1,000,500, a request
  // for 1,000,300 changes nothing.
  void SetClock(uint64_t now) { clock_ = std::max(clock_.load(), now); }

  void AddIdleAction(std::function<void()> action) {
    const std::lock_guard lock(mutex_);
    idle_actions_.push_back(std::move(action));
  }

  HCURSOR Shape() {
    const std::lock_guard lock(mutex_);
    return cursor_shape_;
  }
  std::vector<RECT> TakePresentedOf(HWND hwnd) {
    const std::lock_guard lock(mutex_);
    std::vector<RECT> taken;
    // Swapping empties the stored list, so the next call returns only what is presented after this
    // one. A window with nothing presented gives an empty list.
    taken.swap(presented_[hwnd]);
    return taken;
  }
  std::vector<Tone> TakeTones() {
    const std::lock_guard lock(mutex_);
    return std::exchange(tones_, {});
  }
  std::vector<HWND> TopLevels() {
    const std::lock_guard lock(mutex_);
    return top_levels_;
  }
  bool Shown(HWND hwnd) {
    const std::lock_guard lock(mutex_);
    const auto found = shown_.find(hwnd);
    return found != shown_.end() && found->second;
  }
  WindowStates States(HWND hwnd) {
    const std::lock_guard lock(mutex_);
    const auto found = states_.find(hwnd);
    return found == states_.end() ? WindowStates{} : found->second;
  }

 private:
  std::function<void()> NextIdleAction() {
    const std::lock_guard lock(mutex_);
    if (idle_actions_.empty()) return {};
    std::function<void()> action = std::move(idle_actions_.front());
    // The front entry has been moved from and must go before the action runs, or a nested wait
    // would meet it again.
    idle_actions_.pop_front();
    return action;
  }

  const DWORD ui_thread_;
  std::atomic<uint64_t> clock_{kClockStart};
  std::mutex mutex_;
  std::vector<HostScreen> screens_{HostScreen{kScreen, kScreen, kDpi, true}};
  POINT cursor_{};
  HCURSOR cursor_shape_ = nullptr;
  std::vector<HWND> top_levels_;
  std::map<HWND, bool> shown_;
  std::map<HWND, WindowStates> states_;
  std::map<HWND, std::vector<RECT>> presented_;
  std::vector<Tone> tones_;
  std::deque<std::function<void()>> idle_actions_;
};

// A plain pointer for quick reads without the install lock; g_installed owns the object.
std::atomic<NullHost*> g_host{nullptr};
std::mutex g_install_lock;
std::unique_ptr<NullHost> g_installed;

// The reference is good only while the Scope lives, so callers use it at once and do not keep it.
NullHost& Host() {
  NullHost* const host = g_host.load();
  if (!host) throw std::logic_error("the headless host is not installed");
  return *host;
}

}  // namespace

Scope::Scope() {
  const std::lock_guard lock(g_install_lock);
  if (g_installed) throw std::logic_error("a headless host is already installed");
  // The thread that runs this constructor becomes the one whose waits are simulated.
  g_installed = std::make_unique<NullHost>(GetCurrentThreadId());
  g_host = g_installed.get();
  SetWindowHost(g_installed.get());
  SetQueueHost(g_installed.get());
}

Scope::~Scope() {
  const std::lock_guard lock(g_install_lock);
  // The core is detached from both roles before the object is freed; otherwise it would keep
  // pointers to a destroyed host.
  SetQueueHost(nullptr);
  SetWindowHost(nullptr);
  g_host = nullptr;
  g_installed.reset();
}

uint64_t Now() { return Host().NowMs(); }

void PumpMessages() {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Put back for an outer message loop, which would otherwise never learn that it should end.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void AdvanceClock(uint32_t ms) {
  NullHost& host = Host();
  const uint64_t target = host.NowMs() + ms;
  uint64_t due = 0;
  // Starting at 1,000,000 with ms = 100, a timer due at 1,000,040 stops the clock there and its
  // messages are handled at that time. The next due time is then asked for afresh, since a handler
  // may set or kill timers.
  while (NextTimerDue(&due) && due <= target) {
    host.SetClock(due);
    PumpMessages();
    uint64_t next = 0;
    // A due timer that nobody reads (its window filtered out) must not stop the clock.
    if (NextTimerDue(&next) && next <= host.NowMs()) break;
  }
  // Covers the stretch after the last timer; it has no effect if the handlers moved the clock past
  // the target.
  host.SetClock(target);
  PumpMessages();
}

void WhenIdle(std::function<void()> action) { Host().AddIdleAction(std::move(action)); }

void MoveMouse(POINT screen) {
  InjectMouseMove(screen);
  PumpMessages();
}

void MouseDown(POINT screen, MouseButton button) {
  // The move comes first, so the pointer is already at the point when the button goes down.
  InjectMouseMove(screen);
  InjectMouseButton(button, true, screen);
  PumpMessages();
}

void MouseUp(POINT screen, MouseButton button) {
  InjectMouseButton(button, false, screen);
  PumpMessages();
}

void Click(POINT screen, MouseButton button) {
  MouseDown(screen, button);
  MouseUp(screen, button);
}

void DoubleClick(POINT screen) {
  // The virtual clock does not run on its own between the two clicks, so they fall within the
  // double-click time.
  Click(screen);
  Click(screen);
}

void Wheel(POINT screen, int delta, bool horizontal) {
  InjectMouseWheel(screen, delta, horizontal);
  PumpMessages();
}

void KeyDown(UINT vk) {
  InjectKey(vk, true);
  PumpMessages();
}

void KeyUp(UINT vk) {
  InjectKey(vk, false);
  PumpMessages();
}

void PressKey(UINT vk) {
  KeyDown(vk);
  KeyUp(vk);
}

void TypeText(std::wstring_view text) {
  for (const wchar_t ch : text) {
    // Control characters would need Ctrl or a key of their own: they come as characters.
    const SHORT key = ch < L' ' ? SHORT{-1} : VkKeyScanW(ch);
    // -1 means that no key of the layout gives this character, so it is sent as a character.
    if (key == -1) {
      InjectChar(ch);
      PumpMessages();
      continue;
    }
    // The high byte holds the modifiers, with 0x100 for Shift, and the low byte the virtual key.
    // For 'A' the value is 0x141: Shift is held around key 0x41.
    const bool shift = (key & 0x100) != 0;
    if (shift) KeyDown(VK_SHIFT);
    PressKey(static_cast<UINT>(key & 0xFF));
    if (shift) KeyUp(VK_SHIFT);
  }
}

HCURSOR CursorShape() { return Host().Shape(); }

std::vector<RECT> TakePresented(HWND hwnd) { return Host().TakePresentedOf(hwnd); }

std::vector<Tone> TakeTones() { return Host().TakeTones(); }

std::vector<HWND> TopLevelWindows() { return Host().TopLevels(); }

bool IsShownByHost(HWND hwnd) { return Host().Shown(hwnd); }

WindowStates StatesOf(HWND hwnd) { return Host().States(hwnd); }

void UseTwoMonitors() {
  Host().SetScreens({HostScreen{kScreen, kPrimaryWork, kDpi, true}, HostScreen{kSecondScreen, kSecondScreen, kDpi, false}});
}

void UseOneMonitor() { Host().SetScreens({HostScreen{kScreen, kScreen, kDpi, true}}); }

void DesktopClipboardChanged() {
  NotifyClipboardViewers();
  PumpMessages();
}

}  // namespace kp::ui::null_host
