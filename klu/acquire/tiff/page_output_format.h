// SPDX-License-Identifier: GPL-3.0-or-later
// The output format of page files that a dialog lets the user choose in the format dialog and
// keeps under its registry key: the save settings, the bit depth, the palette and dithering
// of the conversion, and the format's name and default extension.
#pragma once

#include <string>

#include "kba/kim_formats.h"
#include "platform/ui/afx/afxwnd.h"

struct PageOutputFormat {
  tagKbaFormatInfo info{100, 0, 0, 0, 0, 0, 0};
  int bitDepth = 24, palette = 0, dithering = 0;

  // The values "Format", "CompressionType", "CompressionQuality", "ColorConfig", "Flags",
  // "BitDepth", "Palette" and "Dithering" of the key, not clamped; the quality is stored as an
  // integer. A caller may keep the format under another name, with its own default.
  void Load(const wchar_t* key, const wchar_t* formatName = L"Format", int defaultFormat = 100);
  void Save(const wchar_t* key, const wchar_t* formatName = L"Format") const;
  // The format dialog preset with the values; after its OK they are taken back (true).
  bool Choose(CWnd* parent);
  std::wstring Name() const;
  // With its dot; empty when the format has none.
  std::wstring Extension() const;
};
