// SPDX-License-Identifier: GPL-3.0-or-later
// The small value classes of the gallery API: CFont (a text style), CPoint and CRect.
#pragma once

#include <jsapi.h>

#include <string>

#include "klu/publish/html/script/script_base_class.h"

class CJSFont : public CJSBaseClass {
 public:
  static const JSClass kClass;
  std::wstring m_name;
  int32_t m_height = 0;
  int32_t m_style = 0;
  int32_t m_color = 0;
  // A new GDI font of the face, height and style (the caller deletes it); null when none can be
  // made.
  HFONT CreateGdiFont() const;
};

class CJSPoint : public CJSBaseClass {
 public:
  static const JSClass kClass;
  int32_t m_x = 0;
  int32_t m_y = 0;
  // Turns the point about (x, y) by the angle in degrees.
  void Rotate(int32_t x, int32_t y, double angle);
};

class CJSRect : public CJSBaseClass {
 public:
  static const JSClass kClass;
  int32_t m_left = 0;
  int32_t m_top = 0;
  int32_t m_right = 0;
  int32_t m_bottom = 0;
  void CropRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void NormalizeRect();
};

using jsCJSFont = CJSFont;
using jsCJSPoint = CJSPoint;
using jsCJSRect = CJSRect;

// Registers CPoint, CRect and CFont on the global object; their constructors through out.
bool InitValueClasses(JSContext* cx, JS::HandleObject global, JSObject** point, JSObject** rect, JSObject** font);
