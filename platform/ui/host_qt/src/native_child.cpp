// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/native_child.h"

#include <dlfcn.h>
#include <link.h>

#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/ui/host_qt/src/desktop_host.h"
#include "platform/ui/host_qt/src/geometry.h"
#include "platform/ui/user.h"

namespace kp::ui::qt_host {
namespace {

// The client area of a window in its top-level window's coordinates.
QRect ClientInTopLevel(HWND hwnd, HWND top) {
  RECT client{}, frame{};
  GetClientRect(hwnd, &client);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  GetWindowRect(top, &frame);
  OffsetRect(&client, -frame.left, -frame.top);
  return ToQRect(client);
}

// Whether the window and every parent up to its top-level window take input.
bool EnabledUpToTop(HWND hwnd) {
  for (HWND window = hwnd; window; window = GetAncestor(window, GA_PARENT)) {
    if (!IsWindowEnabled(window)) return false;
    if (window == GetAncestor(window, GA_ROOT)) break;
  }
  return true;
}

struct Attached {
  HWND hwnd;
  QPointer<QWindow> window;
  ChildPlacement placed;
  bool takes_input;
};

std::vector<Attached> g_attached;  // the host's thread only

}  // namespace

void KeepLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0] == '/') {
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}

ChildPlacement PlacementOf(HWND hwnd) {
  const HWND top = GetAncestor(hwnd, GA_ROOT);
  const QRect place = ClientInTopLevel(hwnd, top);
  QRect visible = place;
  for (HWND parent = GetAncestor(hwnd, GA_PARENT); parent && parent != top; parent = GetAncestor(parent, GA_PARENT)) {
    visible &= ClientInTopLevel(parent, top);
  }
  if (top != hwnd) visible &= ClientInTopLevel(top, top);
  return ChildPlacement{place, visible.translated(-place.topLeft()), IsWindowVisible(hwnd) != FALSE,
                        EnabledUpToTop(hwnd)};
}

void ApplyPlacement(QWindow& window, const ChildPlacement& placement, bool takes_input) {
  if (window.geometry() != placement.place) window.setGeometry(placement.place);
  const QRegion mask = placement.visible == QRect(QPoint(), placement.place.size()) ? QRegion() : QRegion(placement.visible);
  if (window.mask() != mask) window.setMask(mask);
  const bool blind = !takes_input || !placement.enabled;
  if (window.flags().testFlag(Qt::WindowTransparentForInput) != blind) window.setFlag(Qt::WindowTransparentForInput, blind);
  const bool shown = placement.shown && !placement.visible.isEmpty();
  if (window.isVisible() != shown) window.setVisible(shown);
}

bool AttachNativeChild(DesktopHost& host, HWND hwnd, QWindow& window, bool takes_input) {
  QWindow* const parent = host.DesktopWindow(GetAncestor(hwnd, GA_ROOT));
  if (!parent) return false;
  window.setParent(parent);
  const ChildPlacement placement = PlacementOf(hwnd);
  ApplyPlacement(window, placement, takes_input);
  g_attached.push_back(Attached{hwnd, &window, placement, takes_input});
  return true;
}

void DetachNativeChild(QWindow& window) {
  std::erase_if(g_attached, [&](const Attached& child) { return child.window == &window; });
}

void FollowNativeChildren() {
  std::erase_if(g_attached, [](const Attached& child) { return !child.window || !IsWindow(child.hwnd); });
  for (Attached& child : g_attached) {
    const ChildPlacement now = PlacementOf(child.hwnd);
    if (now == child.placed) continue;
    child.placed = now;
    ApplyPlacement(*child.window, now, child.takes_input);
  }
}

}  // namespace kp::ui::qt_host
