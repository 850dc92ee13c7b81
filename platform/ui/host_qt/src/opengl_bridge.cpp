// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/opengl_bridge.h"

#include <dlfcn.h>
#include <link.h>

#include <QGuiApplication>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QPointer>
#include <QScreen>
#include <QSurfaceFormat>
#include <QWindow>
#include <functional>
#include <memory>

#include "platform/ui/host_qt/src/desktop_host.h"
#include "platform/ui/host_qt/src/geometry.h"
#include "platform/ui/opengl.h"
#include "platform/ui/user.h"

namespace kp::ui::qt_host {
namespace {

// A screen of this depth has a visual with 10 bits per colour channel.
constexpr int kTenBitDepth = 30;

QSurfaceFormat SurfaceFormat(const GlFormat& format) {
  QSurfaceFormat surface;
  surface.setRenderableType(QSurfaceFormat::OpenGL);
  surface.setProfile(QSurfaceFormat::CompatibilityProfile);
  surface.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  surface.setRedBufferSize(format.red);
  surface.setGreenBufferSize(format.green);
  surface.setBlueBufferSize(format.blue);
  surface.setAlphaBufferSize(format.alpha);
  surface.setDepthBufferSize(format.depth);
  surface.setStencilBufferSize(format.stencil);
  return surface;
}

// The client area of a window in its top-level window's coordinates.
QRect ClientInTopLevel(HWND hwnd, HWND top) {
  RECT client{}, frame{};
  GetClientRect(hwnd, &client);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  GetWindowRect(top, &frame);
  OffsetRect(&client, -frame.left, -frame.top);
  return ToQRect(client);
}

// Keeps every library loaded now for the rest of the process. The OpenGL driver that the
// first context loads would otherwise be unloaded when the display closes at exit, and what
// it set up once per process would then count as lost memory in leak checks.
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

// Where a surface stands: its window's client area in the top-level window, and whether shown.
struct Placement {
  QRect place;
  bool shown = false;
  bool operator==(const Placement&) const = default;
};

// The placement the window asks for now, read from the window layer on any thread.
Placement PlacementOf(HWND hwnd) {
  return Placement{ClientInTopLevel(hwnd, GetAncestor(hwnd, GA_ROOT)), IsWindowVisible(hwnd) != FALSE};
}

struct Context {
  HWND hwnd = nullptr;
  QPointer<QWindow> surface;  // goes with its top-level window
  std::unique_ptr<QOpenGLContext> gl;
  Placement placed;  // what the surface was last given, read by the drawing thread only
};

// The formats the primary screen offers.
std::vector<GlFormat> ScreenFormats() {
  std::vector<GlFormat> formats{GlFormat{}};
  QScreen* const screen = QGuiApplication::primaryScreen();
  if (screen && screen->depth() >= kTenBitDepth) formats.push_back(GlFormat{10, 10, 10, 0, 24, 8});
  return formats;
}

class DesktopOpenGL final : public GlSurfaceHost {
 public:
  // Made on the host's thread, where the screen is read once.
  explicit DesktopOpenGL(DesktopHost& host) : host_(host), formats_(ScreenFormats()) {}

  std::vector<GlFormat> Formats() override { return formats_; }

  void* CreateContext(HWND hwnd, const GlFormat& format) override {
    auto context = std::make_unique<Context>();
    context->hwnd = hwnd;
    context->placed = PlacementOf(hwnd);
    const QSurfaceFormat wanted = SurfaceFormat(format);
    OnHostThread([&] { context->surface = MakeSurface(context->placed, wanted, hwnd); });
    if (!context->surface) return nullptr;
    context->gl = std::make_unique<QOpenGLContext>();
    context->gl->setFormat(wanted);
    if (!context->gl->create()) {
      DropSurface(*context);
      return nullptr;
    }
    static const bool kept = (KeepLoadedLibraries(), true);
    (void)kept;
    return context.release();
  }

  void DeleteContext(void* handle) override {
    std::unique_ptr<Context> context(static_cast<Context*>(handle));
    if (QOpenGLContext::currentContext() == context->gl.get()) context->gl->doneCurrent();
    context->gl.reset();
    DropSurface(*context);
  }

  bool MakeCurrent(void* handle) override {
    auto* const context = static_cast<Context*>(handle);
    if (!context) {
      if (QOpenGLContext* current = QOpenGLContext::currentContext()) current->doneCurrent();
      return true;
    }
    if (!context->surface) return false;
    Follow(*context);
    return context->gl->makeCurrent(context->surface);
  }

  bool SwapBuffers(void* handle) override {
    auto* const context = static_cast<Context*>(handle);
    if (!context->surface) return false;
    Follow(*context);
    context->gl->swapBuffers(context->surface);
    return true;
  }

  FARPROC ProcAddress(void* handle, const char* name) override {
    return reinterpret_cast<FARPROC>(static_cast<Context*>(handle)->gl->getProcAddress(name));
  }

 private:
  // Qt's windows are made, moved and destroyed on the host's thread only.
  void OnHostThread(const std::function<void()>& action) {
    if (host_.OnHostThread()) {
      action();
    } else {
      QMetaObject::invokeMethod(&host_, action, Qt::BlockingQueuedConnection);
    }
  }

  QWindow* MakeSurface(const Placement& placement, const QSurfaceFormat& format, HWND hwnd) {
    const HWND top = GetAncestor(hwnd, GA_ROOT);
    QWindow* const parent = host_.DesktopWindow(top);
    if (!parent) return nullptr;
    auto* surface = new QWindow(parent);
    surface->setSurfaceType(QSurface::OpenGLSurface);
    surface->setFormat(format);
    // Input goes through it to the top-level window, which hands it to the window layer.
    surface->setFlag(Qt::WindowTransparentForInput);
    surface->setGeometry(placement.place);
    surface->create();
    surface->setVisible(placement.shown);
    return surface;
  }

  void DropSurface(Context& context) {
    OnHostThread([&] { delete context.surface.data(); });
  }

  // The surface follows its window's client area and visibility. The window layer is read on
  // the drawing thread; the host's thread is asked only when the placement changed, so that a
  // frame drawn on a window that stays where it is waits for no other thread.
  void Follow(Context& context) {
    if (!IsWindow(context.hwnd)) return;
    const Placement now = PlacementOf(context.hwnd);
    if (now == context.placed) return;
    context.placed = now;
    OnHostThread([&] {
      if (!context.surface) return;
      if (context.surface->geometry() != now.place) context.surface->setGeometry(now.place);
      if (context.surface->isVisible() != now.shown) context.surface->setVisible(now.shown);
    });
  }

  DesktopHost& host_;
  const std::vector<GlFormat> formats_;
};

std::unique_ptr<DesktopOpenGL> g_opengl;

}  // namespace

void InstallDesktopOpenGL(DesktopHost& host) {
  if (g_opengl) return;
  g_opengl = std::make_unique<DesktopOpenGL>(host);
  SetGlSurfaceHost(g_opengl.get());
}

void RemoveDesktopOpenGL() {
  SetGlSurfaceHost(nullptr);
  g_opengl.reset();
}

}  // namespace kp::ui::qt_host
