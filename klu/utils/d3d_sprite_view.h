// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's hardware view: a device on the window with a system-memory surface and a
// textured sprite. No such device exists for this system, so creation stops with the valid
// flag clear, every operation does nothing or answers null, and the slide show draws with GDI.
#pragma once

#include "platform/win/types.h"

struct QIMAGE;

class CD3DSpriteView {
 public:
  // Clears every member; with no device to create, the view stays invalid.
  void CreateD3DSprite(HWND window);
  void Release() {}
  BOOL IsValid() const { return m_bValid; }
  // Null: not valid.
  void* LockSurfaceBits(BOOL, DWORD) { return nullptr; }
  void UnlockSurfaceBits(BOOL) {}
  HDC GetSurfaceDC(BOOL) { return nullptr; }
  void ReleaseSurfaceDC(BOOL) {}
  void SetImage(const QIMAGE*) {}
  void DrawZoomed(const float[4], BOOL, int, COLORREF) {}

 private:
  BOOL m_bValid = FALSE;
  RECT m_windowRect{};
};
