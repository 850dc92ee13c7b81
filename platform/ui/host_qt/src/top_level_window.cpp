// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/top_level_window.h"

#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <iterator>
#include <optional>

#include "platform/ui/host_qt/src/desktop_host.h"
#include "platform/ui/host_qt/src/drag_bridge.h"
#include "platform/ui/host_qt/src/geometry.h"
#include "platform/ui/host_qt/src/input_method.h"
#include "platform/ui/host_qt/src/key_map.h"
#include "platform/ui/host_qt/src/opaque_copy.h"
#include "platform/ui/host_qt/src/x_connection.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"

namespace kp::ui::qt_host {
namespace {

std::optional<kp::ui::MouseButton> ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return kp::ui::MouseButton::kLeft;
    case Qt::RightButton: return kp::ui::MouseButton::kRight;
    case Qt::MiddleButton: return kp::ui::MouseButton::kMiddle;
    case Qt::BackButton: return kp::ui::MouseButton::kX1;
    case Qt::ForwardButton: return kp::ui::MouseButton::kX2;
    default: return std::nullopt;
  }
}

// The backing store's own image when it holds `area` one pixel a pixel in the surface's 32-bit
// form, which then takes the pixels straight; a deeper or scaled store is painted instead.
QImage* DirectImage(QPaintDevice* device, const QRect& area) {
  if (device->devType() != QInternal::Image) return nullptr;
  auto* const image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  const bool same_form = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                         format == QImage::Format_ARGB32_Premultiplied;
  return same_form && image->devicePixelRatio() == 1.0 && image->rect().contains(area) ? image : nullptr;
}

// Puts `area` of the surface into the backing store's device, made opaque.
void PutOpaque(const SurfaceView& surface, const QRect& area, QPaintDevice* device) {
  if (QImage* const image = DirectImage(device, area)) {
    const auto hold = surface.Hold();
    auto* const origin = reinterpret_cast<uint32_t*>(image->scanLine(area.y())) + area.x();
    CopyOpaque(surface, area, origin, static_cast<size_t>(image->bytesPerLine()) / sizeof(uint32_t));
    return;
  }
  QImage part(area.size(), QImage::Format_RGB32);
  {
    const auto hold = surface.Hold();
    CopyOpaque(surface, area, reinterpret_cast<uint32_t*>(part.bits()),
               static_cast<size_t>(part.bytesPerLine()) / sizeof(uint32_t));
  }
  QPainter painter(device);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(area.topLeft(), part);
}

// The sided modifier keys with the desktop's flags that tell each held; the right ones are
// extended keys. Right Alt is held as Alt, or as the third-level shift (AltGr) that it is on
// the layouts that have one.
struct ModifierKey {
  UINT vk;
  Qt::KeyboardModifiers flags;
  bool extended;
};
const ModifierKey kModifierKeys[] = {
    {VK_LSHIFT, Qt::ShiftModifier, false},
    {VK_RSHIFT, Qt::ShiftModifier, false},
    {VK_LCONTROL, Qt::ControlModifier, false},
    {VK_RCONTROL, Qt::ControlModifier, true},
    {VK_LMENU, Qt::AltModifier, false},
    {VK_RMENU, Qt::AltModifier | Qt::GroupSwitchModifier, true},
};

bool IsModifierKey(UINT vk) {
  return std::any_of(std::begin(kModifierKeys), std::end(kModifierKeys),
                     [vk](const ModifierKey& key) { return key.vk == vk; });
}

// The desktop may keep a modifier's release from the window (a window manager's shortcut such
// as Alt+F4 takes the keyboard until the keys are up; another window had the focus): an input
// event's own modifier state tells which are held, and one the core still holds that it does
// not is released first. Held on, Alt would make every later key a system key and Ctrl every
// click a Ctrl+click.
void ReleaseModifiersNotHeld(Qt::KeyboardModifiers held) {
  for (const ModifierKey& key : kModifierKeys) {
    if (!(held & key.flags) && (GetAsyncKeyState(static_cast<int>(key.vk)) & 0x8000) != 0) {
      InjectKey(key.vk, false, 0, key.extended);
    }
  }
}

}  // namespace

TopLevelWindow::TopLevelWindow(DesktopHost& host, HWND hwnd, Qt::WindowFlags flags)
    : host_(host), hwnd_(hwnd), store_(this) {
  setFlags(flags | Qt::FramelessWindowHint);
  setSurfaceType(QSurface::RasterSurface);
}

TopLevelWindow::~TopLevelWindow() { EndEarlyFrames(); }

void TopLevelWindow::Present(const RECT& dirty) {
  if (!isExposed()) {
    PresentBeforeQt(dirty);
    return;
  }
  const SurfaceView surface = TopLevelSurface(hwnd_);
  if (!surface.pixels || surface.width <= 0 || surface.height <= 0) return;
  const QSize size(surface.width, surface.height);
  QRect area = ToQRect(dirty) & QRect(QPoint(), size);
  if (store_.size() != size) {
    store_.resize(size);
    area = QRect(QPoint(), size);
  }
  if (area.isEmpty()) return;
  store_.beginPaint(area);
  PutOpaque(surface, area, store_.paintDevice());
  store_.endPaint();
  store_.flush(area);
}

EarlyFrame TopLevelWindow::PresentEarly() {
  if (isExposed()) return EarlyFrame::kLeftToQt;
  xcb_connection_t* const connection = QtXcbConnection();
  if (!connection) return EarlyFrame::kLeftToQt;
  const EarlyFrame state =
      PutEarlyFrame(connection, static_cast<xcb_window_t>(winId()), TopLevelSurface(hwnd_), host_.Putter());
  early_frame_put_ = state == EarlyFrame::kPut;
  return state;
}

// After the early frame and until Qt hears of the window, what is painted goes to the screen the
// same way (a start paints its first thumbnails while the thread is still busy), gathered until
// the thread next reads its queue: a view's many paints between two reads are one put.
void TopLevelWindow::PresentBeforeQt(const RECT& dirty) {
  if (!early_frame_put_) return;
  UnionRect(&early_area_, &early_area_, &dirty);
  host_.EarlyAreaPainted(hwnd_);
}

void TopLevelWindow::PutEarlyArea() {
  if (!early_frame_put_ || IsRectEmpty(&early_area_)) return;
  xcb_connection_t* const connection = QtXcbConnection();
  const auto window = static_cast<xcb_window_t>(winId());
  if (!connection || !host_.Putter().Put(connection, window, TopLevelSurface(hwnd_), ToQRect(early_area_))) {
    EndEarlyFrames();
  }
  early_area_ = RECT{};
}

void TopLevelWindow::EndEarlyFrames() {
  if (early_frame_put_) host_.Putter().Finish(static_cast<xcb_window_t>(winId()));
  early_frame_put_ = false;
  early_area_ = RECT{};
}

void TopLevelWindow::PresentAll() {
  const SurfaceView surface = TopLevelSurface(hwnd_);
  Present(RECT{0, 0, surface.width, surface.height});
}

void TopLevelWindow::GiveCursor(const QCursor& cursor) {
  setCursor(cursor);
  cursor_given_ = true;
}

bool TopLevelWindow::event(QEvent* event) {
  if (!cursor_given_ && (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)) {
    GiveCursor(host_.Cursor());
  }
  switch (event->type()) {
    case QEvent::Expose:
      EndEarlyFrames();  // from the first expose on, Qt presents the window
      if (isExposed()) host_.Exposed(hwnd_);
      PresentAll();
      return true;
    case QEvent::MouseButtonPress:
      MouseButton(static_cast<QMouseEvent*>(event), true, false);
      return true;
    case QEvent::MouseButtonDblClick:
      MouseButton(static_cast<QMouseEvent*>(event), true, true);
      return true;
    case QEvent::MouseButtonRelease:
      MouseButton(static_cast<QMouseEvent*>(event), false, false);
      return true;
    case QEvent::MouseMove:
      MouseMove(static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::Wheel:
      Wheel(static_cast<QWheelEvent*>(event));
      return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      Key(static_cast<QKeyEvent*>(event), event->type() == QEvent::KeyPress);
      return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      host_.FocusChanged(hwnd_, event->type() == QEvent::FocusIn);
      return QWindow::event(event);
    case QEvent::Move:
    case QEvent::Resize:
      host_.GeometryChanged(hwnd_);
      return QWindow::event(event);
    case QEvent::WindowStateChange:
      host_.StateChanged(hwnd_, windowStates());
      return QWindow::event(event);
    case QEvent::InputMethod:
      HandleInputMethodEvent(static_cast<QInputMethodEvent*>(event));
      host_.NoteInjected();
      return true;
    case QEvent::InputMethodQuery:
      AnswerQueries(event);
      return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
      HandleDragEvent(this, event);
      host_.NoteInjected();
      return true;
    case QEvent::Close:
      // The desktop asks to close the window: the window decides, as for its own close box.
      event->ignore();
      PostMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    default: return QWindow::event(event);
  }
}

// Qt sends a second press of a double click as a double-click event, after or instead of
// the press: the core makes double clicks itself and wants presses only.
void TopLevelWindow::MouseButton(QMouseEvent* event, bool down, bool double_click) {
  const std::optional<kp::ui::MouseButton> button = ButtonOf(event->button());
  if (!button) return;
  const size_t bit = static_cast<size_t>(*button);
  if (down && double_click && pressed_.test(bit)) return;
  pressed_.set(bit, down);
  ReleaseModifiersNotHeld(event->modifiers());
  const POINT screen = ToPoint(event->globalPosition().toPoint());
  host_.MouseEventBegins(screen);
  InjectMouseMove(screen);
  InjectMouseButtonAt(*button, down, screen, static_cast<uint32_t>(event->timestamp()));
  host_.MouseEventEnds();
  host_.NoteInjected();
}

void TopLevelWindow::MouseMove(QMouseEvent* event) {
  const POINT screen = ToPoint(event->globalPosition().toPoint());
  host_.MouseEventBegins(screen);
  InjectMouseMove(screen);
  host_.MouseEventEnds();
  host_.NoteInjected();
}

// Qt counts the wheel in eighths of a degree, 120 a notch as WHEEL_DELTA does; its
// horizontal wheel counts left as positive, Windows right.
void TopLevelWindow::Wheel(QWheelEvent* event) {
  const POINT screen = ToPoint(event->globalPosition().toPoint());
  const QPoint delta = event->angleDelta();
  host_.MouseEventBegins(screen);
  if (delta.y() != 0) InjectMouseWheel(screen, delta.y(), false);
  if (delta.x() != 0) InjectMouseWheel(screen, -delta.x(), true);
  host_.MouseEventEnds();
  host_.NoteInjected();
}

// A held key repeats on the desktop as release and press pairs; Windows repeats presses only.
void TopLevelWindow::Key(QKeyEvent* event, bool down) {
  if (!down && event->isAutoRepeat()) return;
  const WindowsKey key =
      MapKey(event->key(), event->modifiers().testFlag(Qt::KeypadModifier), event->nativeScanCode());
  const std::wstring text = event->text().toStdWString();
  // A modifier's own event may or may not count itself among the held ones.
  if (!IsModifierKey(key.vk)) ReleaseModifiersNotHeld(event->modifiers());
  if (!key.vk) {
    if (down) {
      for (const wchar_t ch : text) InjectChar(ch);
    }
  } else if (down) {
    InjectKeyWithText(key.vk, text, key.scan, key.extended);
  } else {
    InjectKey(key.vk, false, key.scan, key.extended);
  }
  host_.NoteInjected();
}

void TopLevelWindow::AnswerQueries(QEvent* event) {
  auto* const queries = static_cast<QInputMethodQueryEvent*>(event);
  for (int bit = 0; bit < 32; ++bit) {
    const auto query = static_cast<Qt::InputMethodQuery>(1u << bit);
    if (queries->queries() & query) queries->setValue(query, AnswerInputMethodQuery(query));
  }
  queries->accept();
}

}  // namespace kp::ui::qt_host
