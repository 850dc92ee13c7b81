// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts of the drawing layer: the logical font that callers describe and persist.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win/export.h"
#include "platform/win/types.h"

constexpr int LF_FACESIZE = 32;

// The face name is wide text in memory (wchar_t), so the structure is larger than its
// Windows form; where it is persisted, it is written field by field.
struct LOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  wchar_t lfFaceName[LF_FACESIZE];
};
using PLOGFONTW = LOGFONTW*;
using LPLOGFONTW = LOGFONTW*;
static_assert(offsetof(LOGFONTW, lfFaceName) == 28);

namespace kp::gdi {

// Loads the font configuration anew when a font folder or a configuration file changed since it
// was loaded, so that fonts installed or removed since then are found; true when it did. Fonts
// made before keep their faces. Whoever calls it announces a change with WM_FONTCHANGE to the
// top-level windows, as a program that installs a font does.
KPLATFORM_API bool BringFontsUpToDate();

// The file of the face that the font selected into a device context draws with: its path, its
// index in the file (a collection holds several) and whether the bold or the slant asked for is
// made by the drawing layer because the face has none. False when the context or its font is
// not valid.
struct SelectedFontFile {
  std::string path;
  int index = 0;
  bool synthetic_bold = false;
  bool synthetic_italic = false;
};
KPLATFORM_API bool GetSelectedFontFile(HDC dc, SelectedFontFile* file);

}  // namespace kp::gdi
