// SPDX-License-Identifier: GPL-3.0-or-later
// "CImage", the picture object of the gallery API: load, make, copy, resize, compose and save
// one picture.
#pragma once

#include <jsapi.h>

#include <string>

#include "kba/kim.h"
#include "klu/publish/html/script/script_base_class.h"

class CJSImage : public CJSBaseClass {
 public:
  static const JSClass kClass;
  CJSImage() = default;
  ~CJSImage() override { Release(); }

  HIMAGE GetImage() const { return m_image; }
  // Takes ownership of the picture, releasing the one held before.
  void Replace(HIMAGE image);
  void Release() { Replace(0); }
  // Gives up the picture to the caller, leaving the object empty.
  HIMAGE Detach() {
    const HIMAGE image = m_image;
    m_image = 0;
    return image;
  }
  // A new picture of the colour, with a constant alpha of the opacity (clamped to 0..255) unless
  // it is 255; false, and no picture, when it cannot be made.
  bool CreateNew(int width, int height, int colour, int opacity);
  // Loads the file whole as the picture, 24 bits with its transparency, showing the status
  // line meanwhile; no picture when it cannot be loaded. The caller has checked the path.
  void LoadFile(const std::wstring& path);
  // Resamples to width x height with the flags of the gallery API; true also when a smaller
  // picture is left as it is.
  bool Resize(int width, int height, int flags);

 private:
  // Gives the resized picture the held picture's alpha at its size; true also without alpha.
  bool ResizeAlpha(HIMAGE resized, int code) const;

  HIMAGE m_image = 0;
};

using jsCJSImage = CJSImage;

// A loaded picture converted to 24 bits with its transparency and extended data (released
// after the conversion); 24-bit pictures and 0 pass unchanged.
HIMAGE As24Bits(HIMAGE loaded);

JSObject* InitImageClass(JSContext* cx, JS::HandleObject global);
