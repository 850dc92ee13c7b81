// SPDX-License-Identifier: GPL-3.0-or-later
// The text, path and geometry rules of the gallery API, free of the script engine so that
// tests and fuzz targets reach them directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win/types.h"

namespace gallery {

// The longest text that replacing may make; scripts could otherwise double a text with each
// pair until the machine runs out of memory inside one native call, where cancel cannot reach.
constexpr size_t kMaxTextLength = size_t{1} << 25;

// Every occurrence of search replaced, scanning on after each inserted replacement; an empty
// search changes nothing. Throws std::length_error when the result would exceed the limit.
std::wstring ReplaceAll(std::wstring text, const std::wstring& search, const std::wstring& replacement);
// "&", "<" and ">" escaped, line breaks (CR LF, then LF) as "<BR>"; quotes stay.
std::wstring SafeHtml(const std::wstring& text);
// The value with at least width characters, zero-filled after a minus sign.
std::wstring IntToStr(int32_t value, int32_t width);
// "#RRGGBB" of a colour with red in the low byte.
std::wstring HexColor(int32_t colour);
int32_t RgbColor(int32_t red, int32_t green, int32_t blue);

// Path rules: "/" separates folders; the extension follows the last full stop of the path.
std::wstring GetFilePath(const std::wstring& path);
std::wstring StripFilePath(const std::wstring& path);
std::wstring GetFileName(const std::wstring& path);
std::wstring GetFileExt(const std::wstring& path);
std::wstring StripFileExt(const std::wstring& path);
std::wstring ForceSlash(const std::wstring& path);
std::wstring StripSlash(const std::wstring& path);
// Each name of a relative folder path as "..", the separators where they stand.
std::wstring ReturnPath(const std::wstring& path);

struct Bounds {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// The bounds of a width x height rectangle turned by the angle (degrees) about its corner.
Bounds RotatedBounds(double angle, int32_t width, int32_t height);
// The size a picture needs before the turn so that its turned bounds come close to the size.
Bounds BoundsBeforeRotate(double angle, int32_t width, int32_t height);
// The image-map polygon "x0,y0,...,x3,y3" of a turned w x h picture placed at (x, y).
std::wstring RotatedImageMap(int32_t width, int32_t height, double angle, int32_t x, int32_t y);

// The character set name of a code page for "#{ENCODING}"; empty when it has none.
std::wstring CharsetName(UINT codePage);

}  // namespace gallery
