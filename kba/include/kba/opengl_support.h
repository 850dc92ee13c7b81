// SPDX-License-Identifier: GPL-3.0-or-later
// OpenGL support of the support library: whether the programs may draw with OpenGL at all
// (decided once per process by the graphics check program beside the main program, which
// tries a context in a process of its own, since a broken driver can crash the process that
// tries it), whether the display offers 10 bits per colour channel, which maker's card draws,
// rendering contexts for windows, and the OpenGL lock: a hidden window with a context that a
// program holds while its windows share OpenGL resources. The holder makes it current itself.
// Every failure gives the neutral answer: no context, no lock, no 10 bits, provider 1.
#pragma once

#include "kba/export.h"
#include "platform/ui/opengl.h"

namespace Kba {

// The makers the vendor text names.
enum OglProvider {
  OglProviderOther = 1,
  OglProviderNvidia = 2,
  OglProviderAti = 3,
  OglProviderIntel = 4,
  OglProviderS3 = 5,
};

// The graphics check program ("gfxcheck" in the main program's folder) ends with this status
// when OpenGL works; any other status forbids OpenGL for the rest of the process. A missing
// program permits it. Exit statuses keep 8 bits here, so the value fits in them.
constexpr unsigned long kGraphicsCheckPassed = 0xA7;

// The check program did not forbid OpenGL (it runs at the first call of any function here but
// DetermineCardProvider, which waits for it to end).
KBA_API bool IsOpenGLSupportAvailable();
// OpenGL is allowed and a pixel format with 10 bits per colour channel exists.
KBA_API bool Is10BitColorSupportAvailable();
// The maker of the card from the vendor text of a context on a hardware format; asked once.
KBA_API OglProvider DetermineCardProvider();
// A rendering context for the window's device context with the 10-bit format when asked and
// found, else the standard one; null when OpenGL is forbidden or no format can be set. It is
// not made current.
KBA_API HGLRC AllocateGLContext(HWND hwnd, HDC hdc, bool want10Bits);
// A new lock (hidden window, its device context and a context on it), null when OpenGL is
// forbidden or a step fails.
KBA_API void* AllocateOpenGLLock(bool want10Bits);
// Makes no context current, frees the lock's context, device context and window; nothing for
// null or when OpenGL is forbidden.
KBA_API void ReleaseOpenGLLock(void* lock);

}  // namespace Kba
