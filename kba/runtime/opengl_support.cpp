// SPDX-License-Identifier: GPL-3.0-or-later
// OpenGL support on the window layer's pixel formats and rendering contexts. Each probe makes
// a hidden check window of its own, a context on it made current for the probe's questions,
// and releases all of it again, leaving no context current on the calling thread.
#include "kba/opengl_support.h"

#include <GL/gl.h>

#include <cwchar>
#include <new>

#include "kba/media_util.h"
#include "kba/runtime/opengl_texts.h"
#include "platform/ui/user.h"
#include "platform/win/library_functions.h"
#include "platform/win/module.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"

namespace Kba {
namespace {

constexpr wchar_t kCheckClass[] = L"{6A3FA9AF-F46C-4d28-A151-AD20AC817CAB}";
constexpr wchar_t kCheckProgram[] = L"gfxcheck";
constexpr DWORD kPathLength = 260;

// What the process found out, each once (written without a lock: the first calls come from
// the user-interface thread during start-up).
int g_verdict = -1;  // 0 OpenGL may be used, 1 it must not; -1 not asked yet
int g_ten_bit_format = -1;  // the format, 0 when there is none; -1 not asked yet
OglProvider g_provider = static_cast<OglProvider>(0);

// The system's OpenGL library, loaded on first use: of its functions the support library calls
// only the vendor question itself (contexts come from the window layer).
#define KBA_OPENGL_FUNCTIONS(X) X(glGetString)
struct OpenGLFunctions {
  KBA_OPENGL_FUNCTIONS(KP_FUNCTION_SLOT)
};
KP_FUNCTION_TABLE(OpenGLFunctions, OpenGL, KBA_OPENGL_FUNCTIONS, L"" KBA_OPENGL_FILE)

// The vendor of the current context; null without one or without the library.
const char* CurrentVendor() {
  const OpenGLFunctions* const gl = OpenGL();
  return gl ? reinterpret_cast<const char*>(gl->glGetString(GL_VENDOR)) : nullptr;
}

struct OpenGLLock {
  HWND window;
  HDC dc;
  HGLRC context;
};

// Runs the check program from the main program's folder and waits for it.
int RunCheckProgram() {
  wchar_t path[kPathLength] = {};
  if (!GetModuleFileNameW(nullptr, path, kPathLength)) return 0;
  if (wchar_t* const slash = std::wcsrchr(path, L'/')) slash[1] = 0;
  KdaUtilAddBackslash(path, kPathLength);
  KdaUtilWcsCatN(path, kCheckProgram, kPathLength);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_FORCEOFFFEEDBACK;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(path, path, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return 0;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  const bool ended = GetExitCodeProcess(process.hProcess, &status) != FALSE;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ended && status == kGraphicsCheckPassed ? 0 : 1;
}

bool Allowed() {
  if (g_verdict < 0) g_verdict = RunCheckProgram();
  return g_verdict == 0;
}

HWND CreateCheckWindow() {
  WNDCLASSW wc{};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = kCheckClass;
  RegisterClassW(&wc);  // already registered by an earlier probe: that class serves
  return CreateWindowExW(0, kCheckClass, L"10bpp check window", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                         nullptr, nullptr);
}

PIXELFORMATDESCRIPTOR StandardRequest() {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_SWAP_EXCHANGE;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 24;
  pfd.cDepthBits = 24;
  pfd.cStencilBits = 1;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

// A check window whose device context has the standard format, refused when that format has
// no hardware driver; a temporary context on it is current while `ask` runs.
template <typename Ask>
void WithCheckContext(Ask&& ask) {
  const HWND window = CreateCheckWindow();
  if (!window) return;
  const HDC dc = GetDC(window);
  const PIXELFORMATDESCRIPTOR request = StandardRequest();
  const int format = dc ? ChoosePixelFormat(dc, &request) : 0;
  PIXELFORMATDESCRIPTOR described{};
  if (format && DescribePixelFormat(dc, format, sizeof described, &described) &&
      !(described.dwFlags & PFD_GENERIC_FORMAT) && SetPixelFormat(dc, format, &described)) {
    if (const HGLRC context = wglCreateContext(dc)) {
      if (wglMakeCurrent(dc, context)) ask(dc);
      wglMakeCurrent(nullptr, nullptr);
      wglDeleteContext(context);
    }
  }
  if (dc) ReleaseDC(window, dc);
  DestroyWindow(window);
}

// The first format with 10 bits per colour channel that the pixel-format extension offers.
int FindTenBitFormat(HDC dc) {
  const auto extensions =
      reinterpret_cast<PFNWGLGETEXTENSIONSSTRINGARBPROC>(wglGetProcAddress("wglGetExtensionsStringARB"));
  if (!extensions || !ListsExtension(extensions(dc), "WGL_ARB_pixel_format")) return 0;
  const auto choose = reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(wglGetProcAddress("wglChoosePixelFormatARB"));
  const auto attributes =
      reinterpret_cast<PFNWGLGETPIXELFORMATATTRIBIVARBPROC>(wglGetProcAddress("wglGetPixelFormatAttribivARB"));
  if (!choose || !attributes) return 0;
  const int request[] = {WGL_DRAW_TO_WINDOW_ARB, 1, WGL_SUPPORT_OPENGL_ARB, 1, WGL_ACCELERATION_ARB,
                         WGL_FULL_ACCELERATION_ARB, WGL_DOUBLE_BUFFER_ARB, 1, WGL_SWAP_METHOD_ARB,
                         WGL_SWAP_EXCHANGE_ARB, WGL_RED_BITS_ARB, 10, WGL_GREEN_BITS_ARB, 10, WGL_BLUE_BITS_ARB, 10,
                         WGL_STENCIL_BITS_ARB, 1, 0};
  int format = 0;
  UINT count = 0;
  if (!choose(dc, request, nullptr, 1, &format, &count) || count == 0) return 0;
  const int asked[] = {WGL_RED_BITS_ARB, WGL_STENCIL_BITS_ARB};
  int values[2] = {};
  if (!attributes(dc, format, 0, 2, asked, values)) return 0;
  return values[0] == 10 && values[1] != 0 ? format : 0;
}

int TenBitFormat() {
  if (g_ten_bit_format < 0) {
    // Asked once: a machine without such a format (or without a check window) has none later either.
    g_ten_bit_format = 0;
    WithCheckContext([](HDC dc) { g_ten_bit_format = FindTenBitFormat(dc); });
  }
  return g_ten_bit_format;
}

}  // namespace

bool IsOpenGLSupportAvailable() { return Allowed(); }

bool Is10BitColorSupportAvailable() { return Allowed() && TenBitFormat() != 0; }

OglProvider DetermineCardProvider() {
  if (g_provider == 0) {
    g_provider = OglProviderOther;
    WithCheckContext([](HDC) {
      g_provider = ProviderOfVendor(CurrentVendor());
    });
  }
  return g_provider;
}

HGLRC AllocateGLContext(HWND, HDC hdc, bool want10Bits) {
  if (!Allowed()) return nullptr;
  int format = want10Bits ? TenBitFormat() : 0;
  if (format == 0) {
    const PIXELFORMATDESCRIPTOR request = StandardRequest();
    format = ChoosePixelFormat(hdc, &request);
    if (format == 0) return nullptr;
  }
  PIXELFORMATDESCRIPTOR described{};
  DescribePixelFormat(hdc, format, sizeof described, &described);
  if (!SetPixelFormat(hdc, format, &described)) return nullptr;
  return wglCreateContext(hdc);
}

void* AllocateOpenGLLock(bool want10Bits) {
  if (!Allowed()) return nullptr;
  auto* lock = new (std::nothrow) OpenGLLock{};
  if (!lock) return nullptr;
  lock->window = CreateCheckWindow();
  lock->dc = lock->window ? GetDC(lock->window) : nullptr;
  lock->context = lock->dc ? AllocateGLContext(lock->window, lock->dc, want10Bits) : nullptr;
  if (lock->context) return lock;
  if (lock->dc) ReleaseDC(lock->window, lock->dc);
  if (lock->window) DestroyWindow(lock->window);
  delete lock;
  return nullptr;
}

void ReleaseOpenGLLock(void* handle) {
  auto* const lock = static_cast<OpenGLLock*>(handle);
  if (!lock || !Allowed()) return;
  wglMakeCurrent(lock->dc, nullptr);
  wglDeleteContext(lock->context);
  ReleaseDC(lock->window, lock->dc);
  DestroyWindow(lock->window);
  delete lock;
}

}  // namespace Kba
