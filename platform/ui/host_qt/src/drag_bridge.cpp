// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/drag_bridge.h"

#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QWindow>
#include <memory>
#include <vector>

#include "platform/ui/host_qt/src/geometry.h"
#include "platform/ui/host_qt/src/mime_formats.h"
#include "platform/ui/keys.h"
#include "platform/ui/ole.h"

namespace kp::ui::qt_host {
namespace {

Qt::DropActions ActionsOf(DWORD effects) {
  Qt::DropActions actions;
  if (effects & DROPEFFECT_COPY) actions |= Qt::CopyAction;
  if (effects & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
  if (effects & DROPEFFECT_LINK) actions |= Qt::LinkAction;
  return actions;
}

DWORD EffectsOf(Qt::DropActions actions) {
  DWORD effects = DROPEFFECT_NONE;
  if (actions & Qt::CopyAction) effects |= DROPEFFECT_COPY;
  if (actions & Qt::MoveAction) effects |= DROPEFFECT_MOVE;
  if (actions & Qt::LinkAction) effects |= DROPEFFECT_LINK;
  return effects;
}

// The one action an effect names, the first of copy, move and link.
Qt::DropAction ActionOf(DWORD effect) {
  if (effect & DROPEFFECT_COPY) return Qt::CopyAction;
  if (effect & DROPEFFECT_MOVE) return Qt::MoveAction;
  if (effect & DROPEFFECT_LINK) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

DWORD KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  DWORD keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
  if (modifiers & Qt::AltModifier) keys |= MK_ALT;
  return keys;
}

// The drag image of the data object as a pixmap with its hot spot; false without one.
bool PixmapOf(IDataObject* data, QPixmap* pixmap, QPoint* hot_spot) {
  DragImageHeader header{};
  std::vector<uint32_t> pixels;
  if (!ReadDragImage(data, &header, &pixels)) return false;
  QImage image(header.size.cx, header.size.cy, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(image.scanLine(y), pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width()),
                static_cast<size_t>(image.width()) * 4);
  }
  *pixmap = QPixmap::fromImage(image);
  *hot_spot = QPoint(header.offset.x, header.offset.y);
  return true;
}

class DesktopDrag final : public QObject, public DragHost {
 public:
  DWORD RunDrag(IDataObject* data, DWORD allowed, bool* dropped) override {
    auto* drag = new QDrag(this);  // Qt deletes it when the drag ends
    drag->setMimeData(MimeOf(DataObjectItems(data)).release());
    QPixmap pixmap;
    QPoint hot_spot;
    if (PixmapOf(data, &pixmap, &hot_spot)) {
      drag->setPixmap(pixmap);
      drag->setHotSpot(hot_spot);
    }
    const Qt::DropActions actions = ActionsOf(allowed);
    const Qt::DropAction action = drag->exec(actions, ActionOf(allowed));
    *dropped = action != Qt::IgnoreAction;
    return EffectsOf(action) & allowed;
  }
};

std::unique_ptr<DesktopDrag> g_drag;

}  // namespace

void InstallDesktopDrag() {
  if (g_drag) return;
  g_drag = std::make_unique<DesktopDrag>();
  SetDragHost(g_drag.get());
}

void RemoveDesktopDrag() {
  if (!g_drag) return;
  SetDragHost(nullptr);
  g_drag.reset();
}

bool HandleDragEvent(QWindow* window, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::DragLeave) {
    HostDragLeave();
    return true;
  }
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  auto* drop = static_cast<QDropEvent*>(event);
  const POINT screen = ToPoint(window->mapToGlobal(drop->position().toPoint()));
  const DWORD keys = KeyStateOf(drop->buttons(), drop->modifiers());
  const DWORD allowed = EffectsOf(drop->possibleActions());
  const QMimeData* mime = drop->mimeData();
  const auto items = [mime] { return mime ? ItemsOf(*mime) : std::vector<ClipboardItem>{}; };
  const DWORD effect = type == QEvent::Drop ? HostDrop(screen, keys, allowed, items)
                                            : HostDragOver(screen, keys, allowed, items);
  if (effect == DROPEFFECT_NONE) {
    // Entering is always taken, so that the moves over the window keep coming.
    if (type == QEvent::DragEnter) drop->accept();
    else drop->ignore();
    return true;
  }
  drop->setDropAction(ActionOf(effect));
  drop->accept();
  return true;
}

}  // namespace kp::ui::qt_host
