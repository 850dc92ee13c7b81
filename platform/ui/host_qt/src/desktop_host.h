// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop host: the window core's host and queue host on Qt. Every Qt call runs on the
// thread that installed it; calls from other threads are queued to it.
#pragma once

#include <QObject>
#include <QCursor>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "platform/ui/foreign_window.h"
#include "platform/ui/host.h"
#include "platform/ui/host_qt/src/desktop_hot_keys.h"
#include "platform/ui/host_qt/src/early_putter.h"
#include "platform/ui/host_qt/src/foreign_focus.h"
#include "platform/ui/host_qt/src/native_child.h"
#include "platform/ui/host_qt/src/pointer_query.h"
#include "platform/ui/host_qt/src/screen_saver_inhibitor.h"
#include "platform/ui/window_host.h"

class QSocketNotifier;
class QWindow;

namespace kp::ui::qt_host {

class TopLevelWindow;

class DesktopHost final : public QObject, public WindowHost, public QueueHost {
 public:
  DesktopHost();
  ~DesktopHost() override;
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  std::vector<HostScreen> Screens() override;
  uint64_t NowMs() override;
  POINT CursorPos() override;
  void SetCursorPos(POINT screen) override;
  std::optional<uint64_t> AskCursorPos() override;
  POINT CursorPosAnswer(uint64_t question) override;
  void DropCursorQuestion(uint64_t question) override;
  void SetCursorShape(HCURSOR cursor) override;
  void TopLevelCreated(HWND hwnd) override;
  void TopLevelMoved(HWND hwnd, const RECT& window) override;
  void TopLevelShown(HWND hwnd, bool visible) override;
  void TopLevelRaised(HWND hwnd) override;
  void TopLevelDestroyed(HWND hwnd) override;
  void Present(HWND hwnd, const RECT& dirty) override;
  bool BeginSystemMove(HWND hwnd, LRESULT hit) override;
  void TopLevelZoomed(HWND hwnd, WPARAM size_type) override;
  RECT MaximizedRect(HWND hwnd, const RECT& rect) override;
  void TopLevelStatesChanged(HWND hwnd, bool above, bool full_screen) override;
  void TopLevelShapeChanged(HWND hwnd, const std::vector<RECT>& rects) override;
  void TopLevelIconChanged(HWND hwnd, HICON big, HICON small) override;
  void TopLevelTextChanged(HWND hwnd, const wchar_t* text) override;
  void TopLevelMinimumMayChange(HWND hwnd, const std::function<SIZE()>& ask) override;
  void SetOpacity(HWND hwnd, BYTE alpha) override;
  bool CompositionEnabled() override;
  bool Bell(DWORD frequency, DWORD duration) override;
  void InhibitScreenSaver(bool inhibit) override;
  void KeyboardFocusMoved(HWND focus) override;
  void ForegroundChanged() override;
  std::unique_ptr<ForeignWindow> EmbedForeignWindow(HWND child, uint32_t window_id) override;
  uint64_t DesktopWindowForEmbedding(HWND top) override;
  bool GrabHotKey(UINT modifiers, UINT vk, bool grab) override;
  bool ReadScreen(const RECT& area, uint32_t* pixels) override;

  // On the host's thread: Qt's event processing until wake_fd is readable, input went to
  // the core, or the time is up. Other threads poll.
  bool WaitForWork(int wake_fd, int timeout_ms) override;
  // A window shown whose showing Qt has not heard of yet gets its first frame put on the
  // screen as soon as the X server shows it (host's thread).
  void PresentWaitingWindows() override;
  // A window whose early frame is on the screen painted more before Qt heard of it: it is put
  // when the thread next reads its queue (host's thread).
  void EarlyAreaPainted(HWND hwnd);
  // Qt heard that the desktop shows the window: it presents it from now on (host's thread).
  void Exposed(HWND hwnd) { unexposed_.erase(hwnd); }

  // What puts the windows' early frames (host's thread).
  EarlyPutter& Putter() { return putter_; }
  // The cursor the core shows over its windows (host's thread).
  const QCursor& Cursor() const { return cursor_; }

  bool OnHostThread() const;
  // The desktop window that shows a top-level window, null for another one (host's thread).
  QWindow* DesktopWindow(HWND top) const;

  // From the windows' event handlers (host's thread). Input went to the core: the wait ends.
  void NoteInjected() { ++injected_; }
  // The desktop moved its focus into or out of a window, or its window manager moved or sized
  // one. The core follows once the event handlers are done, so that no window procedure
  // runs inside them.
  void FocusChanged(HWND hwnd, bool in);
  void GeometryChanged(HWND hwnd);
  // The desktop maximised, minimised or restored the window.
  void StateChanged(HWND hwnd, Qt::WindowStates states);
  // Around the core's handling of a mouse event: the pointer is where the event says, so the
  // core's SetCursorPos then only notes the position instead of moving the pointer back.
  void MouseEventBegins(POINT screen);
  void MouseEventEnds() { in_mouse_event_ = false; }
  // Runs the action once the event handlers are done, before the wait for work returns, so that
  // no window procedure runs inside them (host's thread).
  void Defer(std::function<void()> action) { deferred_.push_back(std::move(action)); }

 private:
  struct FdWatch {
    std::unique_ptr<QSocketNotifier> notifier;
    uint64_t fired = 0;
  };

  void RunOnHostThread(std::function<void()> action);
  TopLevelWindow* Find(HWND hwnd) const;
  void Create(HWND hwnd);
  void Destroy(HWND hwnd);
  void PresentPending(HWND hwnd);
  void PutEarlyAreas();
  void ApplyCursor(HCURSOR cursor);
  FdWatch& Watch(int fd);
  bool RunDeferred();
  void FollowFocus(HWND hwnd, bool in);
  HWND ActiveOnDesktop() const;
  void FollowDesktopFocus(QWindow* window);
  void FollowChildFocus(HWND child);
  void FollowForeignFocus(HWND focus);
  uint32_t ForeignWindowClicked(uint32_t window_id);
  void ForeignFocusLost(uint32_t window_id);
  void FollowGeometry(HWND hwnd, bool fromServer);
  void FollowState(HWND hwnd, Qt::WindowStates states);
  void SyncActivation();
  void UpdateScreens();
  void FollowScreen(class QScreen* screen);
  void ForgetGivenStates(HWND hwnd);
  void NoteCursorPos(POINT pos);

  // Before the windows, so that it outlives them: a window going waits for its early puts.
  EarlyPutter putter_;
  std::map<HWND, std::unique_ptr<TopLevelWindow>> windows_;
  std::map<int, FdWatch> watches_;
  std::vector<std::function<void()>> deferred_;
  HWND requested_active_ = nullptr;
  HWND child_focus_ = nullptr;  // the window whose native child has the desktop's focus
  uint64_t injected_ = 0;
  // The windows shown whose showing Qt has not heard of, with when they were shown (ms).
  std::map<HWND, uint64_t> unexposed_;
  uint64_t waiting_looked_at_ms_ = 0;
  // The windows with areas painted since their last early put.
  std::set<HWND> early_areas_;
  bool in_mouse_event_ = false;
  HCURSOR cursor_handle_ = nullptr;
  PointerQuery pointer_query_;
  QCursor cursor_;
  ScreenSaverInhibitor screen_saver_;
  DesktopHotKeys hot_keys_;
  ForeignFocus foreign_focus_{{.embedded = [](uint32_t id) { return ForeignChildWindow(id) != nullptr; },
                               .clicked = [this](uint32_t id) { return ForeignWindowClicked(id); },
                               .lost = [this](uint32_t id) { ForeignFocusLost(id); }}};

  // Guards what other threads read or write: the screens, the cursor position, the
  // rectangles other threads presented that the host's thread has not shown yet and the above
  // and full-screen states each desktop window was last given.
  mutable std::mutex mutex_;
  std::vector<HostScreen> screens_;
  POINT cursor_pos_{};
  uint32_t cursor_pos_notes_ = 0;  // how often cursor_pos_ was set, so that no older answer replaces it
  std::map<HWND, RECT> pending_presents_;
  std::map<HWND, std::pair<bool, bool>> given_states_;
};

// The installed host when the calling thread is its thread, else null.
DesktopHost* HostOnThisThread();

// Ends the application object. It runs at the process's exit, registered when the application
// is made; a library loaded later whose own objects the application's end still reaches
// registers it again, and exit handlers run in the reverse order of their registration: the
// later turn ends the application before those objects, the earlier one finds it gone.
void EndApplication();

}  // namespace kp::ui::qt_host
