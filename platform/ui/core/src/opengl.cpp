// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/opengl.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/window.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"

namespace kp::ui {
namespace {

// Answers the GDI pixel-format calls and the wgl calls by passing the real work to a replaceable
// surface host. Formats are fetched from the host anew for a call and named by 1-based index. A
// program chooses an index, SetPixelFormat stores it on the window, and wglCreateContext reads it
// back to have the host make a context. wglMakeCurrent then binds that context to the calling
// thread, which SwapBuffers and wglGetProcAddress require. The host pointer is atomic, while the
// set of live contexts has its own lock.
std::atomic<GlSurfaceHost*> g_gl_host{nullptr};

// A rendering context: the host's record and the window it was made for.
struct GlContext {
  // Opaque here: it is only handed back to the host, which made it and deletes it.
  void* host_context;
  // Fixed at creation; wglMakeCurrent and SwapBuffers refuse a DC that belongs to another window.
  HWND hwnd;
};

// Guards LiveContexts; hold it for each lookup, insertion or removal.
std::mutex& ContextLock() {
  static std::mutex lock;
  return lock;
}
// The live contexts, so that a stale handle is refused instead of read.
std::set<GlContext*>& LiveContexts() {
  static std::set<GlContext*> contexts;
  return contexts;
}

// The calling thread's binding. It changes together with t_current_dc, and only after the host has
// accepted the context.
thread_local GlContext* t_current = nullptr;
thread_local HDC t_current_dc = nullptr;

// Compares the handle as a pointer value and never reads through it, so a deleted or made-up
// handle yields null without touching its memory. The lock is dropped on return.
GlContext* LiveContext(HGLRC handle) {
  auto* context = reinterpret_cast<GlContext*>(handle);
  const std::lock_guard lock(ContextLock());
  return LiveContexts().count(context) ? context : nullptr;
}

// No host and a host without formats look the same to callers: an empty list, mostly reported as
// ERROR_NOT_SUPPORTED.
std::vector<GlFormat> HostFormats() {
  GlSurfaceHost* const host = g_gl_host.load();
  return host ? host->Formats() : std::vector<GlFormat>{};
}

// The format behind a 1-based index, or null.
const GlFormat* FormatAt(const std::vector<GlFormat>& formats, int index) {
  // The result points into the caller's vector, so that vector must outlive it. Index 0, the value
  // of a window with no format set, gives null.
  return index >= 1 && index <= static_cast<int>(formats.size()) ? &formats[index - 1] : nullptr;
}

// Alpha is left out: 8/8/8 with 8 bits of alpha counts as 24.
int ColourBits(const GlFormat& format) { return format.red + format.green + format.blue; }

PIXELFORMATDESCRIPTOR Describe(const GlFormat& format) {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_SWAP_EXCHANGE;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = static_cast<BYTE>(ColourBits(format));
  pfd.cRedBits = static_cast<BYTE>(format.red);
  pfd.cGreenBits = static_cast<BYTE>(format.green);
  pfd.cBlueBits = static_cast<BYTE>(format.blue);
  pfd.cAlphaBits = static_cast<BYTE>(format.alpha);
  // Channels are packed from the lowest bit up as blue, green, red, alpha. With 8 bits each the
  // shifts are 0, 8, 16 and 24.
  pfd.cBlueShift = 0;
  pfd.cGreenShift = static_cast<BYTE>(format.blue);
  pfd.cRedShift = static_cast<BYTE>(format.blue + format.green);
  pfd.cAlphaShift = static_cast<BYTE>(format.blue + format.green + format.red);
  pfd.cDepthBits = static_cast<BYTE>(format.depth);
  pfd.cStencilBits = static_cast<BYTE>(format.stencil);
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

// How far a format is from a request; negative when it lacks something asked for.
int Distance(const GlFormat& format, const PIXELFORMATDESCRIPTOR& want) {
  const DWORD offered = Describe(format).dwFlags;
  DWORD needed = want.dwFlags & (PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER);
  // A caller that doesn't care about double buffering must not be turned away for it, even when it
  // set both flags.
  if (want.dwFlags & PFD_DOUBLEBUFFER_DONTCARE) needed &= ~PFD_DOUBLEBUFFER;
  if ((offered & needed) != needed || want.iPixelType != PFD_TYPE_RGBA) return -1;
  if ((want.dwFlags & (PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_STEREO)) != 0) return -1;
  // Colour counts by its difference either way, while depth, stencil and alpha cost 100 each only
  // when they fall short. A request for 32 colour bits and 24 of depth puts an 8/8/8 format with
  // 16 of depth at 8 + 100 = 108; surplus depth costs nothing.
  int distance = std::abs(ColourBits(format) - want.cColorBits);
  if (format.depth < want.cDepthBits) distance += 100;
  if (format.stencil < want.cStencilBits) distance += 100;
  if (format.alpha < want.cAlphaBits) distance += 100;
  return distance;
}

// Call with WindowLock held, and use the result only while it is. WindowFromDC takes the DC
// table's lock inside it, the same order as in MakeDc. A desktop DC is not in that table and gives
// null.
Window* WindowOfDcLocked(HDC hdc) {
  const HWND hwnd = WindowFromDC(hdc);
  return hwnd ? FindWindowLocked(hwnd) : nullptr;
}

// Returns 0 both for a DC without a window and for a window whose format is not set; FormatAt
// turns either into null.
int WindowFormat(HDC hdc) {
  const WindowGuard guard(WindowLock());
  const Window* const window = WindowOfDcLocked(hdc);
  return window ? window->pixel_format : 0;
}

// The value of one attribute of the pixel-format extension; false for an unknown one.
bool Attribute(const GlFormat& format, int formats, int attribute, int* value) {
  switch (attribute) {
    // Doesn't depend on the format, which lets GetPixelFormatAttribivArb ask for it with an empty
    // GlFormat.
    case WGL_NUMBER_PIXEL_FORMATS_ARB: *value = formats; return true;
    case WGL_DRAW_TO_WINDOW_ARB:
    case WGL_SUPPORT_OPENGL_ARB:
    case WGL_DOUBLE_BUFFER_ARB: *value = 1; return true;
    case WGL_ACCELERATION_ARB: *value = WGL_FULL_ACCELERATION_ARB; return true;
    case WGL_SWAP_METHOD_ARB: *value = WGL_SWAP_EXCHANGE_ARB; return true;
    case WGL_PIXEL_TYPE_ARB: *value = WGL_TYPE_RGBA_ARB; return true;
    case WGL_COLOR_BITS_ARB: *value = ColourBits(format); return true;
    case WGL_RED_BITS_ARB: *value = format.red; return true;
    case WGL_GREEN_BITS_ARB: *value = format.green; return true;
    case WGL_BLUE_BITS_ARB: *value = format.blue; return true;
    case WGL_ALPHA_BITS_ARB: *value = format.alpha; return true;
    case WGL_DEPTH_BITS_ARB: *value = format.depth; return true;
    case WGL_STENCIL_BITS_ARB: *value = format.stencil; return true;
    default: return false;
  }
}

// Whether a format meets an attribute list: sizes as minimums, everything else exactly.
bool Meets(const GlFormat& format, int formats, const int* attributes) {
  // The list is pairs of attribute and value, ended by a 0 attribute. A null or empty list accepts
  // every format, and an attribute unknown to Attribute rejects them all.
  for (const int* pair = attributes; pair && pair[0] != 0; pair += 2) {
    int value = 0;
    if (!Attribute(format, formats, pair[0], &value)) return false;
    // Relies on the numeric order of the WGL constants: the sizes Attribute knows lie between
    // these two. Asking for 24 depth bits therefore accepts 32 and rejects 16.
    const bool size = pair[0] >= WGL_COLOR_BITS_ARB && pair[0] <= WGL_STENCIL_BITS_ARB;
    if (size ? value < pair[1] : value != pair[1]) return false;
  }
  return true;
}

// Keep this list in step with the names that wglGetProcAddress resolves itself.
const char* GetExtensionsString(HDC) { return "WGL_ARB_extensions_string WGL_ARB_pixel_format"; }

// Gives matches in the host's order, not by closeness, and stops at max_formats. Finding none is
// still success, with a count of 0; the float attribute list is not read.
BOOL ChoosePixelFormatArb(HDC, const int* attributes, const float*, UINT max_formats, int* found, UINT* count) {
  if (!count || (max_formats > 0 && !found)) return FALSE;
  const std::vector<GlFormat> formats = HostFormats();
  *count = 0;
  for (int i = 0; i < static_cast<int>(formats.size()) && *count < max_formats; ++i) {
    if (Meets(formats[i], static_cast<int>(formats.size()), attributes)) found[(*count)++] = i + 1;
  }
  return TRUE;
}

BOOL GetPixelFormatAttribivArb(HDC, int index, int, UINT count, const int* attributes, int* values) {
  const std::vector<GlFormat> formats = HostFormats();
  const GlFormat* const format = FormatAt(formats, index);
  if (!attributes || !values) return FALSE;
  for (UINT i = 0; i < count; ++i) {
    const bool number = attributes[i] == WGL_NUMBER_PIXEL_FORMATS_ARB;
    // The number of formats can be asked for without a valid index; any other attribute needs one.
    // Values written before a failing attribute stay written.
    if (!format && !number) return FALSE;
    if (!Attribute(format ? *format : GlFormat{}, static_cast<int>(formats.size()), attributes[i], &values[i])) {
      return FALSE;
    }
  }
  return TRUE;
}

}  // namespace

// Returns the host that was set before. Null switches OpenGL support off for later calls.
GlSurfaceHost* SetGlSurfaceHost(GlSurfaceHost* host) { return g_gl_host.exchange(host); }

}  // namespace kp::ui

using namespace kp::ui;

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd) {
  return RunGuarded<int>(0, [&] {
    const std::vector<GlFormat> formats = HostFormats();
    // Tested before the arguments, so without formats the error is ERROR_NOT_SUPPORTED even for a
    // null descriptor.
    if (formats.empty()) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return 0;
    }
    if (!ppfd || !WindowFromDC(hdc)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    int best = 0, best_distance = -1;
    for (int i = 0; i < static_cast<int>(formats.size()); ++i) {
      const int distance = Distance(formats[i], *ppfd);
      // A best of 0 means nothing suits yet. The strict comparison keeps the earliest of equals:
      // distances 8, -1, 0, 0 choose index 3.
      if (distance >= 0 && (best == 0 || distance < best_distance)) {
        best = i + 1;
        best_distance = distance;
      }
    }
    if (best == 0) SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return best;
  });
}

int DescribePixelFormat(HDC, int iPixelFormat, UINT nBytes, LPPIXELFORMATDESCRIPTOR ppfd) {
  return RunGuarded<int>(0, [&] {
    const std::vector<GlFormat> formats = HostFormats();
    const GlFormat* const format = FormatAt(formats, iPixelFormat);
    if (!format) {
      SetLastError(formats.empty() ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PIXEL_FORMAT);
      return 0;
    }
    // A null or too small buffer is left untouched, and the call still returns the number of
    // formats, which is also the highest valid index.
    if (ppfd && nBytes >= sizeof(PIXELFORMATDESCRIPTOR)) *ppfd = Describe(*format);
    return static_cast<int>(formats.size());
  });
}

BOOL SetPixelFormat(HDC hdc, int iPixelFormat, const PIXELFORMATDESCRIPTOR*) {
  return RunGuarded<BOOL>(FALSE, [&] {
    // The host is asked before WindowLock is taken, so its code doesn't run under that lock here.
    const std::vector<GlFormat> formats = HostFormats();
    const WindowGuard guard(WindowLock());
    Window* const window = WindowOfDcLocked(hdc);
    // A window's format can be set once: repeating the same index succeeds, a different one is
    // refused. It is kept on the window, so all its DCs share it.
    const bool taken = window && window->pixel_format != 0 && window->pixel_format != iPixelFormat;
    if (!window || !FormatAt(formats, iPixelFormat) || taken) {
      SetLastError(formats.empty() ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PIXEL_FORMAT);
      return FALSE;
    }
    window->pixel_format = iPixelFormat;
    return TRUE;
  });
}

int GetPixelFormat(HDC hdc) {
  return RunGuarded<int>(0, [&] { return WindowFormat(hdc); });
}

HGLRC wglCreateContext(HDC hdc) {
  return RunGuarded<HGLRC>(nullptr, [&]() -> HGLRC {
    GlSurfaceHost* const host = g_gl_host.load();
    const std::vector<GlFormat> formats = HostFormats();
    const GlFormat* const format = FormatAt(formats, WindowFormat(hdc));
    if (!host || !format) {
      SetLastError(host ? ERROR_INVALID_PIXEL_FORMAT : ERROR_NOT_SUPPORTED);
      return nullptr;
    }
    const HWND hwnd = WindowFromDC(hdc);
    // Runs with neither WindowLock nor ContextLock held.
    void* const host_context = host->CreateContext(hwnd, *format);
    if (!host_context) {
      SetLastError(ERROR_INVALID_PIXEL_FORMAT);
      return nullptr;
    }
    auto* context = new GlContext{host_context, hwnd};
    const std::lock_guard lock(ContextLock());
    // The handle is the record's address, and it must be in the set before the caller gets it, or
    // wglMakeCurrent would refuse it.
    LiveContexts().insert(context);
    return reinterpret_cast<HGLRC>(context);
  });
}

BOOL wglDeleteContext(HGLRC hglrc) {
  return RunGuarded<BOOL>(FALSE, [&] {
    auto* const context = reinterpret_cast<GlContext*>(hglrc);
    GlSurfaceHost* const host = g_gl_host.load();
    bool taken = false;
    // Without a host nothing could free the host's part, so the handle stays in the live set and
    // the call fails.
    if (host) {
      // Taken out of the live set in one step, so that of two threads deleting one handle only
      // the first deletes it.
      const std::lock_guard lock(ContextLock());
      taken = LiveContexts().erase(context) == 1;
    }
    if (!taken) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Unbinds first, while the host's context still exists, so that this thread isn't left with a
    // pointer to the freed record.
    if (t_current == context) wglMakeCurrent(nullptr, nullptr);
    host->DeleteContext(context->host_context);
    delete context;
    return TRUE;
  });
}

BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc) {
  return RunGuarded<BOOL>(FALSE, [&] {
    GlSurfaceHost* const host = g_gl_host.load();
    // A null context releases the current one and succeeds whatever the DC is; the host is told
    // only if this thread had one bound.
    if (!hglrc) {
      if (host && t_current) host->MakeCurrent(nullptr);
      t_current = nullptr;
      t_current_dc = nullptr;
      return TRUE;
    }
    GlContext* const context = LiveContext(hglrc);
    if (!context || !host) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // The window is compared first, so the host never sees a mismatched DC. On failure the
    // thread's recorded context and DC stay as they were.
    if (WindowFromDC(hdc) != context->hwnd || !host->MakeCurrent(context->host_context)) {
      SetLastError(ERROR_INVALID_PIXEL_FORMAT);
      return FALSE;
    }
    t_current = context;
    t_current_dc = hdc;
    return TRUE;
  });
}

HGLRC wglGetCurrentContext() { return reinterpret_cast<HGLRC>(t_current); }

HDC wglGetCurrentDC() { return t_current_dc; }

FARPROC wglGetProcAddress(LPCSTR lpszProc) {
  return RunGuarded<FARPROC>(nullptr, [&]() -> FARPROC {
    GlSurfaceHost* const host = g_gl_host.load();
    // Even the names answered here need a current context. Null is returned without setting an
    // error.
    if (!lpszProc || !host || !t_current) return nullptr;
    const std::string_view name(lpszProc);
    if (name == "wglGetExtensionsStringARB") return reinterpret_cast<FARPROC>(&GetExtensionsString);
    if (name == "wglChoosePixelFormatARB") return reinterpret_cast<FARPROC>(&ChoosePixelFormatArb);
    if (name == "wglGetPixelFormatAttribivARB") return reinterpret_cast<FARPROC>(&GetPixelFormatAttribivArb);
    return host->ProcAddress(t_current->host_context, lpszProc);
  });
}

BOOL SwapBuffers(HDC hdc) {
  return RunGuarded<BOOL>(FALSE, [&] {
    GlSurfaceHost* const host = g_gl_host.load();
    // Compares windows rather than DCs, so another DC of the same window will do as well as the
    // one given to wglMakeCurrent.
    if (!host || !t_current || WindowFromDC(hdc) != t_current->hwnd) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    return host->SwapBuffers(t_current->host_context) ? TRUE : FALSE;
  });
}
