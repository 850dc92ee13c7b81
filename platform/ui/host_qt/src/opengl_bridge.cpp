// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/opengl_bridge.h"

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
#include "platform/ui/host_qt/src/native_child.h"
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

struct Context {
  HWND hwnd = nullptr;
  QPointer<QWindow> surface;  // goes with its top-level window
  std::unique_ptr<QOpenGLContext> gl;
  ChildPlacement placed;  // what the surface was last given, read by the drawing thread only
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
    OnHostThread([&] { context->surface = MakeSurface(wanted, hwnd); });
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

  QWindow* MakeSurface(const QSurfaceFormat& format, HWND hwnd) {
    auto surface = std::make_unique<QWindow>();
    surface->setSurfaceType(QSurface::OpenGLSurface);
    surface->setFormat(format);
    if (!AttachNativeChild(host_, hwnd, *surface, false)) return nullptr;
    surface->create();
    return surface.release();
  }

  void DropSurface(Context& context) {
    OnHostThread([&] { delete context.surface.data(); });
  }

  // The surface follows its window's client area and visibility. The window layer is read on
  // the drawing thread; the host's thread is asked only when the placement changed, so that a
  // frame drawn on a window that stays where it is waits for no other thread.
  void Follow(Context& context) {
    if (!IsWindow(context.hwnd)) return;
    const ChildPlacement now = PlacementOf(context.hwnd);
    if (now == context.placed) return;
    context.placed = now;
    OnHostThread([&] {
      if (context.surface) ApplyPlacement(*context.surface, now, false);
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
