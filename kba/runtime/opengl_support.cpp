// SPDX-License-Identifier: GPL-3.0-or-later
// The shared OpenGL context through EGL: a one-pixel pixel-buffer surface stands for the hidden
// window, so the context needs no window system. The display is the default one, or Mesa's
// surfaceless display when there is no window system to reach.
#include "kba/opengl_support.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <new>

namespace {

struct OpenGLLock {
  EGLDisplay display;
  EGLSurface surface;
  EGLContext context;
};

EGLDisplay InitialisedDisplay() {
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
  display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
  return EGL_NO_DISPLAY;
}

// The standard request: 8-bit RGBA with depth and stencil; or 10 bits per colour channel.
EGLConfig ChooseConfig(EGLDisplay display, int colourBits) {
  const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                               EGL_RED_SIZE,     colourBits,      EGL_GREEN_SIZE,      colourBits,
                               EGL_BLUE_SIZE,    colourBits,      EGL_DEPTH_SIZE,      colourBits == 8 ? 24 : 0,
                               EGL_STENCIL_SIZE, 1,               EGL_NONE};
  EGLConfig config = nullptr;
  EGLint found = 0;
  if (!eglChooseConfig(display, attributes, &config, 1, &found) || found != 1) return nullptr;
  EGLint red = 0;
  eglGetConfigAttrib(display, config, EGL_RED_SIZE, &red);
  return red == colourBits ? config : nullptr;
}

}  // namespace

namespace Kba {

void* AllocateOpenGLLock(bool want10Bits) {
  const EGLDisplay display = InitialisedDisplay();
  if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API)) return nullptr;
  EGLConfig config = want10Bits ? ChooseConfig(display, 10) : nullptr;
  if (!config) config = ChooseConfig(display, 8);
  if (!config) return nullptr;
  const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
  const EGLSurface surface = eglCreatePbufferSurface(display, config, size);
  if (surface == EGL_NO_SURFACE) return nullptr;
  const EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
  auto* lock = context == EGL_NO_CONTEXT ? nullptr : new (std::nothrow) OpenGLLock{display, surface, context};
  if (!lock) {
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    eglDestroySurface(display, surface);
  }
  return lock;
}

void ReleaseOpenGLLock(void* lock) {
  auto* held = static_cast<OpenGLLock*>(lock);
  if (!held) return;
  if (eglGetCurrentContext() == held->context) {
    eglMakeCurrent(held->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  eglDestroyContext(held->display, held->context);
  eglDestroySurface(held->display, held->surface);
  delete held;
}

}  // namespace Kba
