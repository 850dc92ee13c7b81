// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic of the rasterize dialog, without windows: the pixel size of a page at a
// resolution, the other side of a typed side at the page's proportions, the resolution a
// width gives, and the page files' names with their counter.
#pragma once

#include <string>

#include "platform/win/types.h"

// A page of the document as the dialog sees it: its rectangle in thousandths of a millimetre.
struct RasterPage {
  explicit RasterPage(const RECT& rect);
  double widthInches = 0;   // |width| / 25400
  double heightInches = 0;  // |height| / 25400
  double aspect = 1;        // |width| / |height|
};

// The resolution of the choice: 0 is 75 dpi, 2 the custom value, anything else 150 dpi.
float ResolutionOfChoice(int dpiType, float custom);
// The page's pixel size at the resolution, each side rounded half up.
SIZE PixelSizeAt(const RasterPage& page, float dpi);
// The height that goes with a typed width at the page's proportions, and the other way round.
int HeightForWidth(const RasterPage& page, int width);
int WidthForHeight(const RasterPage& page, int height);
// The resolution at which the page is `width` pixels wide.
float ResolutionForWidth(const RasterPage& page, int width);

// The naming values of the page files.
struct RasterNaming {
  std::wstring folder;  // as typed: normalised into a folder path with its closing slash
  std::wstring name;
  std::wstring extension;  // with its dot
  int start = 1, step = 1, digits = 3;
  int pageCount = 1;
};
// The folder as typed, normalised: blanks trimmed, a closing slash added.
std::wstring RasterFolder(const RasterNaming& naming);
// The file name of page `page` (from 1): the folder (unless `nameOnly`), the name, the counter
// start + step × (page − 1) with at least `digits` digits (none for a one-page document) and
// the extension.
std::wstring RasterFileName(const RasterNaming& naming, int page, bool nameOnly);
// The first page's name, or for several pages the first's, " ... " and the last's (no folder).
std::wstring RasterNamePreview(const RasterNaming& naming);
