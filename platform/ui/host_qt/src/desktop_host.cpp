// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/desktop_host.h"

#include <unistd.h>
#include <xcb/xcb.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QMetaObject>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/ui/cursor.h"
#include "platform/ui/monitor.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/src/clipboard_bridge.h"
#include "platform/ui/host_qt/src/drag_bridge.h"
#include "platform/ui/host_qt/src/foreign_windows.h"
#include "platform/ui/host_qt/src/desktop_managers.h"
#include "platform/ui/host_qt/src/desktop_bell.h"
#include "platform/ui/host_qt/src/display_loss.h"
#include "platform/ui/host_qt/src/key_repeat.h"
#include "platform/ui/host_qt/src/geometry.h"
#include "platform/ui/host_qt/src/input_method.h"
#include "platform/ui/host_qt/src/monitor_profile.h"
#include "platform/ui/host_qt/src/native_child.h"
#include "platform/ui/host_qt/src/opengl_bridge.h"
#include "platform/ui/host_qt/src/top_level_window.h"
#include "platform/ui/host_qt/src/web_pages.h"
#include "platform/ui/host_qt/src/x_connection.h"
#include "platform/ui/host_qt/src/x_screen_pixels.h"
#include "platform/icm/icm.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"

namespace kp::ui::qt_host {
namespace {

bool OwnedByThisThread(HWND hwnd) {
  return IsWindow(hwnd) && GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId();
}

// A window rectangle in screen coordinates; the desktop wants at least one pixel each way.
// A window in full screen is where the window manager put it (a new geometry would end the
// manager's full-screen state).
void Place(QWindow& window, const RECT& rect) {
  if (window.windowStates().testFlag(Qt::WindowFullScreen)) return;
  window.setGeometry(rect.left, rect.top, std::max<LONG>(1, rect.right - rect.left),
                     std::max<LONG>(1, rect.bottom - rect.top));
}

// The desktop window's rectangle on the screen as the X server has it: a geometry the window
// manager refused leaves Qt's own idea of it at the request.
std::optional<QRect> ServerGeometry(const QWindow& window) {
  xcb_connection_t* const connection = QtXcbConnection();
  if (!connection) return std::nullopt;
  const auto id = static_cast<xcb_window_t>(window.winId());
  xcb_get_geometry_reply_t* const size = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
  if (!size) return std::nullopt;
  xcb_translate_coordinates_reply_t* const origin =
      xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, size->root, 0, 0), nullptr);
  std::optional<QRect> rect;
  if (origin) rect = QRect(origin->dst_x, origin->dst_y, size->width, size->height);
  std::free(origin);
  std::free(size);
  return rect;
}

// A pop-up handed to another program to embed (a bar of a window it hosts) becomes an ordinary
// desktop window first, as the window it belongs to is: Qt's X11 layer gives a pop-up's kind (a
// tip's, outside the window manager) a stays-on-top hint of its own that it then counts as
// changed, and so makes a new X window, a child of the root window, when it first shows it.
void BecomeOrdinaryWindow(QWindow& window) {
  if (window.type() != Qt::ToolTip) return;
  if (window.handle()) window.destroy();
  window.setFlags((window.flags() & ~Qt::WindowType_Mask) | Qt::Window);
}

HostScreen ToHostScreen(const QScreen& screen, bool primary) {
  return HostScreen{ToRect(screen.geometry()), ToRect(screen.availableGeometry()),
                    static_cast<int>(std::lround(screen.logicalDotsPerInch())), primary};
}

// A pop-up: a window that never takes the activation, or an owned popup without a caption or
// a sizing frame (a menu level, a tip, a drop-down list, a drag image). The desktop shows it
// outside the window manager, which would otherwise give it the focus on a click: its owner
// would lose the activation and end the menu the click was meant for before the press arrives.
bool IsPopUp(DWORD style, DWORD ex_style, bool owned) {
  if (ex_style & WS_EX_NOACTIVATE) return true;
  return owned && (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION && !(style & WS_THICKFRAME);
}

// Pop-ups, tool windows and the other popups of an owner, and the rest.
Qt::WindowFlags FlagsForStyle(DWORD style, DWORD ex_style, bool owned) {
  Qt::WindowFlags flags = Qt::Window;
  if (IsPopUp(style, ex_style, owned)) {
    flags = Qt::ToolTip | Qt::WindowDoesNotAcceptFocus;
  } else if ((ex_style & WS_EX_TOOLWINDOW) || ((style & WS_POPUP) && owned)) {
    flags = Qt::Tool;
  }
  if (ex_style & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  return flags;
}

Qt::CursorShape SystemShape(UINT id) {
  switch (id) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32640:
    case 32646: return Qt::SizeAllCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    case 32651: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
  }
}

// The pixels of a cursor or icon image (empty for a system cursor).
QImage PixelsOf(const CursorImage& image) {
  if (image.pixels.empty()) return QImage();
  return QImage(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                image.width * static_cast<int>(sizeof(uint32_t)), QImage::Format_ARGB32)
      .copy();
}

QCursor CursorFor(HCURSOR handle) {
  if (!handle) return QCursor(Qt::BlankCursor);
  CursorImage image;
  if (!GetCursorImage(handle, &image)) return QCursor(Qt::ArrowCursor);
  if (image.system_id || image.pixels.empty()) return QCursor(SystemShape(image.system_id));
  return QCursor(QPixmap::fromImage(PixelsOf(image)), image.hotspot.x, image.hotspot.y);
}

}  // namespace

DesktopHost::DesktopHost() {
  for (QScreen* screen : QGuiApplication::screens()) FollowScreen(screen);
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
    FollowScreen(screen);
    UpdateScreens();
  });
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { UpdateScreens(); });
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this] { UpdateScreens(); });
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) { FollowDesktopFocus(window); });
  UpdateScreens();
  cursor_pos_ = ToPoint(QCursor::pos());
}

DesktopHost::~DesktopHost() = default;

bool DesktopHost::OnHostThread() const { return QThread::currentThread() == thread(); }

void DesktopHost::RunOnHostThread(std::function<void()> action) {
  if (OnHostThread()) {
    action();
    return;
  }
  QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

void DesktopHost::FollowScreen(QScreen* screen) {
  connect(screen, &QScreen::geometryChanged, this, [this] { UpdateScreens(); });
  connect(screen, &QScreen::availableGeometryChanged, this, [this] { UpdateScreens(); });
}

void DesktopHost::UpdateScreens() {
  std::vector<HostScreen> screens;
  QScreen* const primary = QGuiApplication::primaryScreen();
  if (primary) screens.push_back(ToHostScreen(*primary, true));
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) screens.push_back(ToHostScreen(*screen, false));
  }
  const std::lock_guard lock(mutex_);
  screens_ = std::move(screens);
}

std::vector<HostScreen> DesktopHost::Screens() {
  const std::lock_guard lock(mutex_);
  return screens_;
}

uint64_t DesktopHost::NowMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// The desktop is asked on the host's thread; other threads get the last position known.
POINT DesktopHost::CursorPos() {
  if (OnHostThread() && !in_mouse_event_) NoteCursorPos(ToPoint(QCursor::pos()));
  const std::lock_guard lock(mutex_);
  return cursor_pos_;
}

void DesktopHost::NoteCursorPos(POINT pos) {
  const std::lock_guard lock(mutex_);
  cursor_pos_ = pos;
  ++cursor_pos_notes_;
}

// The server is asked where CursorPos() would ask it. A question holds the server's number for
// it in its low half and the count of positions noted so far in its high half.
std::optional<uint64_t> DesktopHost::AskCursorPos() {
  if (!OnHostThread() || in_mouse_event_) return std::nullopt;
  const std::optional<uint32_t> sequence = pointer_query_.Ask();
  if (!sequence) return std::nullopt;
  const std::lock_guard lock(mutex_);
  return uint64_t{cursor_pos_notes_} << 32 | *sequence;
}

// The answer becomes the last position known unless a newer one was noted since the question.
POINT DesktopHost::CursorPosAnswer(uint64_t question) {
  const std::optional<POINT> answer = pointer_query_.Answer(static_cast<uint32_t>(question));
  const std::lock_guard lock(mutex_);
  if (!answer) return cursor_pos_;
  if (cursor_pos_notes_ == static_cast<uint32_t>(question >> 32)) cursor_pos_ = *answer;
  return *answer;
}

void DesktopHost::DropCursorQuestion(uint64_t question) { pointer_query_.Drop(static_cast<uint32_t>(question)); }

void DesktopHost::MouseEventBegins(POINT screen) {
  in_mouse_event_ = true;
  NoteCursorPos(screen);
}

void DesktopHost::SetCursorPos(POINT screen) {
  NoteCursorPos(screen);
  if (OnHostThread() && in_mouse_event_) return;
  RunOnHostThread([screen] { QCursor::setPos(screen.x, screen.y); });
}

void DesktopHost::SetCursorShape(HCURSOR cursor) {
  RunOnHostThread([this, cursor] { ApplyCursor(cursor); });
}

void DesktopHost::ApplyCursor(HCURSOR cursor) {
  if (cursor == cursor_handle_) return;
  cursor_handle_ = cursor;
  cursor_ = CursorFor(cursor);
  for (const auto& [hwnd, window] : windows_) window->GiveCursor(cursor_);
}

TopLevelWindow* DesktopHost::Find(HWND hwnd) const {
  const auto found = windows_.find(hwnd);
  return found == windows_.end() ? nullptr : found->second.get();
}

QWindow* DesktopHost::DesktopWindow(HWND top) const { return Find(top); }

void DesktopHost::TopLevelCreated(HWND hwnd) {
  RunOnHostThread([this, hwnd] { Create(hwnd); });
}

void DesktopHost::Create(HWND hwnd) {
  if (!IsWindow(hwnd)) return;
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  TopLevelWindow* const owner = Find(GetWindow(hwnd, GW_OWNER));
  auto window = std::make_unique<TopLevelWindow>(*this, hwnd, FlagsForStyle(style, ex_style, owner != nullptr));
  if (owner) window->setTransientParent(owner);
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  Place(*window, rect);
  windows_[hwnd] = std::move(window);
}

// A maximised window's geometry is the window manager's: a placement it refuses sends no
// notice back, so the core takes the X server's rectangle once the request is out.
void DesktopHost::TopLevelMoved(HWND hwnd, const RECT& rect) {
  RunOnHostThread([this, hwnd, rect] {
    TopLevelWindow* const window = Find(hwnd);
    if (!window) return;
    Place(*window, rect);
    if (window->windowStates() == Qt::WindowMaximized) Defer([this, hwnd] { FollowGeometry(hwnd, true); });
  });
}

void DesktopHost::TopLevelShown(HWND hwnd, bool visible) {
  RunOnHostThread([this, hwnd, visible] {
    if (!visible && requested_active_ == hwnd) requested_active_ = nullptr;
    TopLevelWindow* const window = Find(hwnd);
    if (!window) return;
    // Creation may have changed the rectangle without a move (the frame's minimum size).
    RECT rect{};
    if (visible && GetWindowRect(hwnd, &rect)) Place(*window, rect);
    window->setVisible(visible);
    if (visible && !window->isExposed()) {
      unexposed_.emplace(hwnd, NowMs());
      // Its early frame's buffer is made while the server gets round to showing it.
      putter_.Prepare(static_cast<size_t>(rect.right - rect.left) * static_cast<size_t>(rect.bottom - rect.top));
    } else {
      unexposed_.erase(hwnd);
    }
    if (!visible) window->EndEarlyFrames();
  });
}

void DesktopHost::TopLevelRaised(HWND hwnd) {
  RunOnHostThread([this, hwnd] {
    if (TopLevelWindow* const window = Find(hwnd)) window->raise();
  });
}

// The desktop learns the core's state, so that a window manager shows the window maximised
// (or minimised) and offers to restore it; the core has already placed the window.
void DesktopHost::TopLevelZoomed(HWND hwnd, WPARAM size_type) {
  RunOnHostThread([this, hwnd, size_type] {
    TopLevelWindow* const window = Find(hwnd);
    // A window restored over a whole screen stays full screen (TopLevelStatesChanged came first).
    if (!window || (size_type == SIZE_RESTORED && window->windowStates().testFlag(Qt::WindowFullScreen))) return;
    ForgetGivenStates(hwnd);
    // Out of full screen (or maximised again) the manager may keep the window's rectangle and
    // tell of no move: the core takes the server's now, and a later move if the manager makes one.
    const bool managed_size = window->windowStates() & (Qt::WindowFullScreen | Qt::WindowMaximized);
    if (size_type == SIZE_MAXIMIZED && managed_size) Defer([this, hwnd] { FollowGeometry(hwnd, true); });
    window->setWindowStates(size_type == SIZE_MAXIMIZED   ? Qt::WindowMaximized
                            : size_type == SIZE_MINIMIZED ? Qt::WindowMinimized
                                                          : Qt::WindowNoState);
  });
}

// A window manager gives a maximised desktop window, which has no frame of its own, the work
// area it announces for the screen that holds the window; without a manager the window stays
// where the core puts it.
RECT DesktopHost::MaximizedRect(HWND hwnd, const RECT& rect) {
  RECT now{};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  const bool placed =
      GetWindowRect(hwnd, &now) && GetMonitorInfoW(MonitorFromRect(&now, MONITOR_DEFAULTTOPRIMARY), &monitor);
  return placed && DesktopManagesWindows() ? monitor.rcWork : rect;
}

// The window manager's above and full-screen states follow the core's; a state the desktop
// window already has is not asked for again, and a placement that changes neither state since
// they were last given posts nothing to the host's thread.
void DesktopHost::TopLevelStatesChanged(HWND hwnd, bool above, bool full_screen) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto given = given_states_.find(hwnd);
    if (given != given_states_.end() && given->second == std::pair(above, full_screen)) return;
  }
  RunOnHostThread([this, hwnd, above, full_screen] {
    TopLevelWindow* const window = Find(hwnd);
    if (!window) return;
    const Qt::WindowStates states = window->windowStates();
    if (states.testFlag(Qt::WindowFullScreen) != full_screen) {
      window->setWindowStates(full_screen ? Qt::WindowFullScreen : states & ~Qt::WindowFullScreen);
    }
    if (window->flags().testFlag(Qt::WindowStaysOnTopHint) != above) window->setFlag(Qt::WindowStaysOnTopHint, above);
    const std::lock_guard<std::mutex> lock(mutex_);
    given_states_[hwnd] = {above, full_screen};
  });
}

// The desktop window's states changed otherwise (a zoom, the window manager, its end): the
// core's next placement gives them again.
void DesktopHost::ForgetGivenStates(HWND hwnd) {
  const std::lock_guard<std::mutex> lock(mutex_);
  given_states_.erase(hwnd);
}

// The desktop window shows only the window's region (no region: all of it).
void DesktopHost::TopLevelShapeChanged(HWND hwnd, const std::vector<RECT>& rects) {
  QRegion shape;
  for (const RECT& rect : rects) shape += ToQRect(rect);
  RunOnHostThread([this, hwnd, shape] {
    if (TopLevelWindow* const window = Find(hwnd)) window->setMask(shape);
  });
}

// The pictures are read here, while the caller still owns the icons; the host's thread makes
// the desktop's icon of them.
void DesktopHost::TopLevelIconChanged(HWND hwnd, HICON big, HICON small) {
  std::vector<QImage> pictures;
  for (HICON icon : {big, small}) {
    CursorImage image;
    if (icon && GetCursorImage(icon, &image) && !image.pixels.empty()) pictures.push_back(PixelsOf(image));
  }
  RunOnHostThread([this, hwnd, pictures] {
    TopLevelWindow* const window = Find(hwnd);
    if (!window) return;
    QIcon icon;
    for (const QImage& picture : pictures) icon.addPixmap(QPixmap::fromImage(picture));
    window->setIcon(icon);
  });
}

void DesktopHost::SetOpacity(HWND hwnd, BYTE alpha) {
  RunOnHostThread([this, hwnd, alpha] {
    if (TopLevelWindow* window = Find(hwnd)) window->setOpacity(alpha / 255.0);
  });
}

// xcb connections serve any thread: the question needs no trip to the host's thread.
bool DesktopHost::CompositionEnabled() { return DesktopComposes(); }

bool DesktopHost::Bell(DWORD frequency, DWORD duration) { return RingDesktopBell(frequency, duration); }

void DesktopHost::InhibitScreenSaver(bool inhibit) {
  RunOnHostThread([this, inhibit] { screen_saver_.Set(inhibit); });
}

void DesktopHost::TopLevelTextChanged(HWND hwnd, const wchar_t* text) {
  RunOnHostThread([this, hwnd, title = QString::fromWCharArray(text)] {
    if (TopLevelWindow* const window = Find(hwnd)) window->setTitle(title);
  });
}

void DesktopHost::TopLevelMinimumMayChange(HWND hwnd, const std::function<SIZE()>& ask) {
  const SIZE minimum = ask();
  RunOnHostThread([this, hwnd, minimum] {
    if (TopLevelWindow* const window = Find(hwnd)) window->setMinimumSize(QSize(minimum.cx, minimum.cy));
  });
}

std::unique_ptr<ForeignWindow> DesktopHost::EmbedForeignWindow(HWND child, uint32_t window_id) {
  return EmbedDesktopForeignWindow(*this, child, window_id);
}

uint64_t DesktopHost::DesktopWindowForEmbedding(HWND top) {
  QWindow* const window = OnHostThread() ? Find(top) : nullptr;
  if (!window) return 0;
  BecomeOrdinaryWindow(*window);
  const auto id = static_cast<uint64_t>(window->winId());
  WaitUntilWithdrawn(static_cast<uint32_t>(id));
  return id;
}

bool DesktopHost::GrabHotKey(UINT modifiers, UINT vk, bool grab) { return hot_keys_.Grab(modifiers, vk, grab); }

bool DesktopHost::ReadScreen(const RECT& area, uint32_t* pixels) {
  xcb_connection_t* const connection = QtXcbConnection();
  return connection && ReadRootPixels(connection, area, pixels);
}

void DesktopHost::TopLevelDestroyed(HWND hwnd) {
  RunOnHostThread([this, hwnd] { Destroy(hwnd); });
}

void DesktopHost::Destroy(HWND hwnd) {
  ForgetGivenStates(hwnd);
  unexposed_.erase(hwnd);
  early_areas_.erase(hwnd);
  const auto found = windows_.find(hwnd);
  if (found == windows_.end()) return;
  for (const auto& [other, window] : windows_) {
    if (window->transientParent() == found->second.get()) window->setTransientParent(nullptr);
  }
  if (requested_active_ == hwnd) requested_active_ = nullptr;
  ReleaseNativeChildrenOf(*found->second);
  windows_.erase(found);
}

// Another thread may present faster than the host's thread shows: its rectangles are joined
// until the host's thread takes them, so that one present a window waits at the most.
void DesktopHost::Present(HWND hwnd, const RECT& dirty) {
  if (OnHostThread()) {
    if (TopLevelWindow* window = Find(hwnd)) window->Present(dirty);
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    const auto [pending, added] = pending_presents_.try_emplace(hwnd, dirty);
    if (!added) {
      UnionRect(&pending->second, &pending->second, &dirty);
      return;
    }
  }
  QMetaObject::invokeMethod(this, [this, hwnd] { PresentPending(hwnd); }, Qt::QueuedConnection);
}

void DesktopHost::PresentPending(HWND hwnd) {
  RECT dirty{};
  {
    const std::lock_guard lock(mutex_);
    const auto pending = pending_presents_.extract(hwnd);
    if (pending.empty()) return;
    dirty = pending.mapped();
  }
  if (TopLevelWindow* window = Find(hwnd)) window->Present(dirty);
}

bool DesktopHost::BeginSystemMove(HWND hwnd, LRESULT hit) {
  TopLevelWindow* const window = OnHostThread() ? Find(hwnd) : nullptr;
  if (!window) return false;
  if (hit == HTCAPTION) return window->startSystemMove();
  static constexpr Qt::Edges kEdges[] = {Qt::LeftEdge,
                                         Qt::RightEdge,
                                         Qt::TopEdge,
                                         Qt::TopEdge | Qt::LeftEdge,
                                         Qt::TopEdge | Qt::RightEdge,
                                         Qt::BottomEdge,
                                         Qt::BottomEdge | Qt::LeftEdge,
                                         Qt::BottomEdge | Qt::RightEdge};
  if (hit < HTLEFT || hit > HTBOTTOMRIGHT) return false;
  return window->startSystemResize(kEdges[hit - HTLEFT]);
}

void DesktopHost::FocusChanged(HWND hwnd, bool in) {
  // A focus that moves to another of our windows, or a native child of one, is that window's
  // focus-in.
  QWindow* const now = QGuiApplication::focusWindow();
  if (!in && (dynamic_cast<TopLevelWindow*>(now) || NativeChildWindow(now))) return;
  Defer([this, hwnd, in] { FollowFocus(hwnd, in); });
}

// The host's thread wakes to give the desktop's focus to the new foreground window
// (SyncActivation), when another thread made it.
void DesktopHost::ForegroundChanged() {
  RunOnHostThread([this] { Defer([] {}); });
}

void DesktopHost::KeyboardFocusMoved(HWND focus) {
  if (!OnHostThread()) return;
  FollowForeignFocus(focus);
  FollowKeyboardFocus(focus);
}

// The X focus follows the window layer's inside a top-level window: into another program's
// window embedded over the focused window, back to the top-level window from it.
void DesktopHost::FollowForeignFocus(HWND focus) {
  QWindow* const top = focus ? DesktopWindow(GetAncestor(focus, GA_ROOT)) : nullptr;
  if (!top) return;
  QWindow* const child = NativeChildOver(focus);
  if (child && ForeignChildWindow(child->winId()) && child->isVisible() && QGuiApplication::focusWindow() == top) {
    foreign_focus_.Give(static_cast<uint32_t>(child->winId()), static_cast<uint32_t>(top->winId()));
  } else {
    foreign_focus_.TakeBack(static_cast<uint32_t>(top->winId()));
  }
}

// A press in an embedded window gives it the X focus at once, so that the keys after it reach
// it, and its window the window layer's focus once the event handlers are done; the top-level
// window it is in, or 0.
uint32_t DesktopHost::ForeignWindowClicked(uint32_t window_id) {
  const HWND child = ForeignChildWindow(window_id);
  QWindow* const top = DesktopWindow(GetAncestor(child, GA_ROOT));
  if (!top) return 0;
  Defer([this, child] { FollowChildFocus(child); });
  return static_cast<uint32_t>(top->winId());
}

// The embedded window's focus went back to its top-level window (the window manager focused
// it again, or the window hid): while its window keeps the window layer's focus, it comes back.
void DesktopHost::ForeignFocusLost(uint32_t window_id) {
  Defer([this, window_id] {
    const HWND child = ForeignChildWindow(window_id);
    if (child && GetFocus() == child) FollowForeignFocus(child);
  });
}

// The desktop's focus went into a native child (a click on a page): its window takes the
// keyboard focus. Out of one to another program: its top-level window is deactivated.
void DesktopHost::FollowDesktopFocus(QWindow* window) {
  const HWND child = NativeChildWindow(window);
  const HWND left = std::exchange(child_focus_, child);
  if (child) {
    Defer([this, child] { FollowChildFocus(child); });
  } else if (left && !dynamic_cast<TopLevelWindow*>(window)) {
    Defer([this, left] { FollowFocus(GetAncestor(left, GA_ROOT), false); });
  }
}

void DesktopHost::FollowChildFocus(HWND child) {
  if (!IsWindow(child) || !OwnedByThisThread(child)) return;
  const HWND top = GetAncestor(child, GA_ROOT);
  if (GetActiveWindow() != top && IsWindowEnabled(top)) SetActiveWindow(top);
  requested_active_ = GetActiveWindow();
  if (GetFocus() != child) SetFocus(child);
  // A window that cannot take the focus now (disabled meanwhile) leaves the desktop's focus
  // where the window layer's is.
  if (GetFocus() == child) return;
  if (TopLevelWindow* const active = Find(GetActiveWindow())) active->requestActivate();
}

void DesktopHost::GeometryChanged(HWND hwnd) {
  Defer([this, hwnd] { FollowGeometry(hwnd, false); });
}

void DesktopHost::StateChanged(HWND hwnd, Qt::WindowStates states) {
  ForgetGivenStates(hwnd);
  Defer([this, hwnd, states] { FollowState(hwnd, states); });
}

// The core follows a state the desktop chose (the window manager's maximise or minimise
// button, a restore from the task bar); a state the core already has changes nothing.
void DesktopHost::FollowState(HWND hwnd, Qt::WindowStates states) {
  if (!IsWindow(hwnd)) return;
  const bool zoomed = IsZoomed(hwnd) != FALSE, iconic = IsIconic(hwnd) != FALSE;
  if (states.testFlag(Qt::WindowMinimized)) {
    if (!iconic) ShowWindow(hwnd, SW_MINIMIZE);
  } else if (states.testFlag(Qt::WindowMaximized)) {
    if (!zoomed) ShowWindow(hwnd, SW_MAXIMIZE);
    // The manager's maximised geometry may be the one the window had (full screen over the
    // same screen): then no move tells of it, and the core takes the X server's here.
    FollowGeometry(hwnd, true);
  } else if (zoomed || iconic) {
    ShowWindow(hwnd, SW_RESTORE);
  }
}

bool DesktopHost::RunDeferred() {
  if (deferred_.empty()) return false;
  for (const auto& action : std::exchange(deferred_, {})) action();
  return true;
}

// The core follows the desktop: a window that got the focus becomes the foreground window,
// activated by its own thread, and this thread's active window that lost it to another program
// is deactivated. The desktop's focus is then where the core's activation is, so that
// SyncActivation asks for nothing.
void DesktopHost::FollowFocus(HWND hwnd, bool in) {
  if (!IsWindow(hwnd)) return;
  if (in && IsWindowEnabled(hwnd)) SetForegroundWindow(hwnd);
  if (in) FollowForeignFocus(GetFocus());
  if (!in && OwnedByThisThread(hwnd) && GetActiveWindow() == hwnd) SetActiveWindow(nullptr);
  requested_active_ = ActiveOnDesktop();
}

// The window that should have the desktop's focus: the foreground window, which may belong to
// another thread (a background copy's question), else this thread's active window.
HWND DesktopHost::ActiveOnDesktop() const {
  const HWND foreground = GetForegroundWindow();
  return Find(foreground) ? foreground : GetActiveWindow();
}

// A rectangle the window manager gave a shown window; the core's own moves come back here
// unchanged and are left alone. Qt's geometry follows the manager's notices; the X server's
// is asked for where a refused request sends none.
void DesktopHost::FollowGeometry(HWND hwnd, bool fromServer) {
  TopLevelWindow* const window = Find(hwnd);
  if (!window || !window->isVisible() || !OwnedByThisThread(hwnd)) return;
  const std::optional<QRect> now = fromServer ? ServerGeometry(*window) : window->geometry();
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  if (!now || *now == ToQRect(rect)) return;
  SetWindowPos(hwnd, nullptr, now->x(), now->y(), now->width(), now->height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// The desktop follows the core: the window the core made active asks for the focus once.
void DesktopHost::SyncActivation() {
  const HWND active = ActiveOnDesktop();
  TopLevelWindow* const window = Find(active);
  if (!window || !window->isVisible()) {
    if (!active) requested_active_ = nullptr;
    return;
  }
  if (active == requested_active_) return;
  requested_active_ = active;
  // The focus of a window over a native child goes to the child; another program's window gets
  // it from the host once the top-level window has it.
  QWindow* const child = NativeChildOver(GetFocus());
  const bool into_child = child && GetAncestor(GetFocus(), GA_ROOT) == active && !ForeignChildWindow(child->winId());
  QWindow* const target = into_child ? child : window;
  if (QGuiApplication::focusWindow() != target) target->requestActivate();
}

DesktopHost::FdWatch& DesktopHost::Watch(int fd) {
  FdWatch& watch = watches_[fd];
  if (!watch.notifier) {
    watch.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QSocketNotifier* const notifier = watch.notifier.get();
    connect(notifier, &QSocketNotifier::activated, this, [&watch, notifier] {
      ++watch.fired;
      notifier->setEnabled(false);  // the reader empties the eventfd; until then it stays readable
    });
  }
  return watch;
}

// Qt hears that the desktop shows a window only while the thread waits, and a thread is often
// busy after showing its window (a start lists its first folder first). The X server is asked
// at most once a millisecond; a window it does not show within a second (shown minimised, on
// another workspace) is left to Qt.
void DesktopHost::PresentWaitingWindows() {
  constexpr uint64_t kEveryMs = 1, kGiveUpMs = 1000;
  if (!OnHostThread()) return;
  PutEarlyAreas();
  if (unexposed_.empty()) return;
  const uint64_t now = NowMs();
  if (now - waiting_looked_at_ms_ < kEveryMs) return;
  waiting_looked_at_ms_ = now;
  std::erase_if(unexposed_, [&](const auto& entry) {
    TopLevelWindow* const window = Find(entry.first);
    return !window || now - entry.second > kGiveUpMs || window->PresentEarly() != EarlyFrame::kNotYetShown;
  });
}

void DesktopHost::EarlyAreaPainted(HWND hwnd) { early_areas_.insert(hwnd); }

// What the windows painted since the thread last read its queue goes to the putter, which joins
// it to a window's put that the server has not started to take yet.
void DesktopHost::PutEarlyAreas() {
  for (const HWND hwnd : std::exchange(early_areas_, {})) {
    if (TopLevelWindow* const window = Find(hwnd)) window->PutEarlyArea();
  }
}

bool DesktopHost::WaitForWork(int wake_fd, int timeout_ms) {
  if (!OnHostThread()) return PollWakeFd(wake_fd, timeout_ms);
  if (RunDeferred() || PollWakeFd(wake_fd, 0)) return true;
  SyncActivation();
  FollowNativeChildren();
  if (timeout_ms == 0) {
    QCoreApplication::processEvents();
    return RunDeferred() || PollWakeFd(wake_fd, 0);
  }
  FdWatch& watch = Watch(wake_fd);
  const uint64_t fired = watch.fired;
  const uint64_t injected = injected_;
  bool timed_out = false;
  QTimer timer;
  timer.setSingleShot(true);
  if (timeout_ms > 0) {
    connect(&timer, &QTimer::timeout, this, [&timed_out] { timed_out = true; });
    timer.start(timeout_ms);
  }
  watch.notifier->setEnabled(true);
  while (watch.fired == fired && injected_ == injected && deferred_.empty() && !timed_out) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  const bool woken = watch.fired != fired || injected_ != injected;
  return RunDeferred() || woken || !timed_out;
}

namespace {

std::mutex g_install_lock;
std::unique_ptr<DesktopHost> g_installed;

// Qt ends the process when it cannot reach the display; this asks first, so that the caller
// gets an error it can report.
void CheckDisplay() {
  int screen = 0;
  xcb_connection_t* const connection = xcb_connect(nullptr, &screen);
  const bool failed = xcb_connection_has_error(connection) != 0;
  xcb_disconnect(connection);
  if (!failed) return;
  const char* const display = getenv("DISPLAY");
  throw std::runtime_error(std::string("cannot open the X display \"") + (display ? display : "") +
                           "\" (is DISPLAY set and the X server running?)");
}

QGuiApplication* g_application = nullptr;

}  // namespace

void EndApplication() { delete std::exchange(g_application, nullptr); }

namespace {

// The one application object of the process, made on first use and kept until the process
// ends. The host works in device pixels, as the core draws them, and on X11 through xcb.
void EnsureApplication() {
  if (QCoreApplication::instance()) {
    if (!qGuiApp) throw std::runtime_error("the process has a non-graphical Qt application object");
    return;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING")) qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  if (qgetenv("QT_QPA_PLATFORM") == "xcb") CheckDisplay();
  static int argc = 1;
  static char name[] = "kelvo";
  static char* argv[] = {name, nullptr};
  // Qt keeps the current GL context in a process-wide store made on first use. Made before
  // the application it outlives it at exit, when the application deletes the window in which
  // the desktop drew the last drag's image, and that window asks the store.
  QOpenGLContext::currentContext();
  // Under the leak checker, what the application object allocates as it is built is Qt's, and
  // the OpenGL driver's where it loads one: Mesa's software driver holds a block until the
  // application's teardown unloads it, and that would be reported as lost.
  {
#if defined(__SANITIZE_ADDRESS__)
    const __lsan::ScopedDisabler qt_start;
#endif
    g_application = new QGuiApplication(argc, argv);
  }
  std::atexit(EndApplication);
  RequestPressOnlyKeyRepeat();
  WatchDisplayLoss();
}

}  // namespace

Scope::Scope() {
  const std::lock_guard lock(g_install_lock);
  if (g_installed) throw std::logic_error("a desktop host is already installed");
  EnsureApplication();
  g_installed = std::make_unique<DesktopHost>();
  SetWindowHost(g_installed.get());
  SetQueueHost(g_installed.get());
  InstallDesktopClipboard();
  InstallDesktopDrag();
  InstallDesktopOpenGL(*g_installed);
  InstallDesktopWebPages(*g_installed);
  FollowKeyboardLanguage();
  kp::SetMonitorProfileSource(&MonitorProfilePath);
}

Scope::~Scope() {
  const std::lock_guard lock(g_install_lock);
  kp::SetMonitorProfileSource(nullptr);
  ForgetKeyboardLanguage();
  RemoveDesktopWebPages();
  RemoveDesktopOpenGL();
  RemoveDesktopDrag();
  RemoveDesktopClipboard();
  SetQueueHost(nullptr);
  SetWindowHost(nullptr);
  g_installed.reset();
}

// The host on the calling thread, or null.
DesktopHost* HostOnThisThread() {
  DesktopHost* const host = g_installed.get();
  return host && host->OnHostThread() ? host : nullptr;
}

bool GrabScreenPng(const std::string& path) {
  if (!HostOnThisThread()) return false;
  QScreen* const screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  const QPixmap shot = screen->grabWindow(0);
  return !shot.isNull() && shot.save(QString::fromStdString(path), "PNG");
}

}  // namespace kp::ui::qt_host
