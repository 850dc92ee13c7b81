// SPDX-License-Identifier: GPL-3.0-or-later
// OpenGL on windows: pixel formats chosen and set on a window's device context, rendering
// contexts made current on it and buffer swaps, in the shape the window layer's callers know.
// The drawing itself calls the system's OpenGL library (GL 1.1 fixed function and what the
// context offers beyond it) directly.
//
// A host offers the formats and makes the surfaces (GlSurfaceHost): the desktop host gives a
// window a native surface over its client area with a compatibility-profile context; without
// an OpenGL host (the headless host) there is no format, so ChoosePixelFormat answers 0 and
// callers take their drawing path without OpenGL. A window keeps the format set on it for its
// life, as a second SetPixelFormat with another format is refused.
//
// wglGetProcAddress answers the pixel-format extension (wglGetExtensionsStringARB,
// wglChoosePixelFormatARB, wglGetPixelFormatAttribivARB) itself and every other name from the
// current context.
#pragma once

#include <vector>

#include "platform/win/export.h"
#include "platform/win/types.h"

// An opaque handle, a distinct pointer type as the window layer's other handles are.
struct HGLRC__ {
  int unused;
};
using HGLRC = HGLRC__*;

struct PIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits;
  BYTE cRedShift;
  BYTE cGreenBits;
  BYTE cGreenShift;
  BYTE cBlueBits;
  BYTE cBlueShift;
  BYTE cAlphaBits;
  BYTE cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits;
  BYTE cAccumGreenBits;
  BYTE cAccumBlueBits;
  BYTE cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
};
using LPPIXELFORMATDESCRIPTOR = PIXELFORMATDESCRIPTOR*;
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

constexpr DWORD PFD_DOUBLEBUFFER = 0x1;
constexpr DWORD PFD_STEREO = 0x2;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x4;
constexpr DWORD PFD_DRAW_TO_BITMAP = 0x8;
constexpr DWORD PFD_SUPPORT_GDI = 0x10;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x20;
constexpr DWORD PFD_GENERIC_FORMAT = 0x40;
constexpr DWORD PFD_SWAP_EXCHANGE = 0x200;
constexpr DWORD PFD_SWAP_COPY = 0x400;
constexpr DWORD PFD_GENERIC_ACCELERATED = 0x1000;
constexpr DWORD PFD_DOUBLEBUFFER_DONTCARE = 0x40000000;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_TYPE_COLORINDEX = 1;
constexpr BYTE PFD_MAIN_PLANE = 0;

constexpr DWORD ERROR_INVALID_PIXEL_FORMAT = 2000;

// The attributes of the pixel-format extension.
constexpr int WGL_NUMBER_PIXEL_FORMATS_ARB = 0x2000;
constexpr int WGL_DRAW_TO_WINDOW_ARB = 0x2001;
constexpr int WGL_ACCELERATION_ARB = 0x2003;
constexpr int WGL_SWAP_METHOD_ARB = 0x2007;
constexpr int WGL_SUPPORT_OPENGL_ARB = 0x2010;
constexpr int WGL_DOUBLE_BUFFER_ARB = 0x2011;
constexpr int WGL_PIXEL_TYPE_ARB = 0x2013;
constexpr int WGL_COLOR_BITS_ARB = 0x2014;
constexpr int WGL_RED_BITS_ARB = 0x2015;
constexpr int WGL_GREEN_BITS_ARB = 0x2017;
constexpr int WGL_BLUE_BITS_ARB = 0x2019;
constexpr int WGL_ALPHA_BITS_ARB = 0x201B;
constexpr int WGL_DEPTH_BITS_ARB = 0x2022;
constexpr int WGL_STENCIL_BITS_ARB = 0x2023;
constexpr int WGL_FULL_ACCELERATION_ARB = 0x2027;
constexpr int WGL_SWAP_EXCHANGE_ARB = 0x2028;
constexpr int WGL_TYPE_RGBA_ARB = 0x202B;

using PFNWGLGETEXTENSIONSSTRINGARBPROC = const char* (*)(HDC hdc);
using PFNWGLCHOOSEPIXELFORMATARBPROC = BOOL (*)(HDC hdc, const int* piAttribIList, const float* pfAttribFList,
                                                UINT nMaxFormats, int* piFormats, UINT* nNumFormats);
using PFNWGLGETPIXELFORMATATTRIBIVARBPROC = BOOL (*)(HDC hdc, int iPixelFormat, int iLayerPlane, UINT nAttributes,
                                                     const int* piAttributes, int* piValues);

// The host's format closest to the request (1-based); 0 when none fits or there is no
// OpenGL host (ERROR_NOT_SUPPORTED).
extern "C" KPLATFORM_API int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd);
// Describes format iPixelFormat into ppfd (when not null, nBytes at least its size) and
// answers the number of formats; 0 for an unknown format (ERROR_INVALID_PIXEL_FORMAT).
extern "C" KPLATFORM_API int DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, LPPIXELFORMATDESCRIPTOR ppfd);
// Gives the device context's window the format; the same format again succeeds, another one
// fails (ERROR_INVALID_PIXEL_FORMAT). ppfd is not read.
extern "C" KPLATFORM_API BOOL SetPixelFormat(HDC hdc, int iPixelFormat, const PIXELFORMATDESCRIPTOR* ppfd);
// The format set on the device context's window, 0 for none.
extern "C" KPLATFORM_API int GetPixelFormat(HDC hdc);

// A rendering context for the device context's window, whose format must be set; null
// otherwise (ERROR_INVALID_PIXEL_FORMAT). It is not made current.
extern "C" KPLATFORM_API HGLRC wglCreateContext(HDC hdc);
// Deletes a context; one current on the calling thread is made not current first.
extern "C" KPLATFORM_API BOOL wglDeleteContext(HGLRC hglrc);
// Makes the context current on the calling thread, drawing on the device context's window;
// null for hglrc makes no context current (hdc is then not read).
extern "C" KPLATFORM_API BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc);
extern "C" KPLATFORM_API HGLRC wglGetCurrentContext();
extern "C" KPLATFORM_API HDC wglGetCurrentDC();
// An extension function by name, null when there is none (or no current context).
extern "C" KPLATFORM_API FARPROC wglGetProcAddress(LPCSTR lpszProc);
// Shows the back buffer of the window's surface (the context current on it).
extern "C" KPLATFORM_API BOOL SwapBuffers(HDC hdc);

namespace kp::ui {

// One pixel format a host offers: bits per channel, depth and stencil bits; every one is
// double-buffered, drawn to windows and accelerated as far as the host knows.
struct GlFormat {
  int red = 8, green = 8, blue = 8, alpha = 8;
  int depth = 24, stencil = 8;
};

// What the window layer asks of a host with OpenGL. Contexts are the host's own records.
class GlSurfaceHost {
 public:
  virtual ~GlSurfaceHost() = default;
  // The formats, index 0 first (the callers' format 1); asked on any thread, so a host answers
  // from what it found when it was installed.
  virtual std::vector<GlFormat> Formats() = 0;
  // A context of the format drawing on a surface over the window's client area; null when
  // none can be made.
  virtual void* CreateContext(HWND hwnd, const GlFormat& format) = 0;
  virtual void DeleteContext(void* context) = 0;
  // Makes the context current on the calling thread (null: none current).
  virtual bool MakeCurrent(void* context) = 0;
  virtual bool SwapBuffers(void* context) = 0;
  // A function of the current context's library by name.
  virtual FARPROC ProcAddress(void* context, const char* name) = 0;
};

// Sets the process-wide OpenGL host (null: none) and answers the previous one.
KPLATFORM_API GlSurfaceHost* SetGlSurfaceHost(GlSurfaceHost* host);

}  // namespace kp::ui
