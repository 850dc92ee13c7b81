// SPDX-License-Identifier: GPL-3.0-or-later
// The scene that the metafile tests record and read back, and how pictures of it are compared:
// the SVG of an outside converter rasterised by librsvg, and a canvas matched pixel by pixel
// within a pixel's reach.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/region.h"
#include "platform/gdi/tests/shape_test_canvas.h"
#include "tests/support/test_support.h"

namespace metafile_scene {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;
using kelvo::test::RunResult;
using kelvo::test::Canvas;

constexpr LONG kWidth = 400;
constexpr LONG kHeight = 300;
// Where the scene's DIB lies.
constexpr RECT kDibBox{300, 110, 360, 170};

// Draws the scene in logical units of a 400 x 300 page, in colours that SVG names (one of the
// converters writes the nearest named colour): filled and outlined shapes, a polygon
// by the winding rule, a filled and stroked curve path, a brush fill, a stretched DIB and a clip.
inline void DrawScene(HDC dc) {
  PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
  HPEN thick = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ old_pen = SelectObject(dc, thick);
  HGDIOBJ old_brush = SelectObject(dc, blue);
  Rectangle(dc, 20, 20, 180, 120);

  SelectObject(dc, GetStockObject(NULL_PEN));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(dc, red);
  Ellipse(dc, 200, 20, 380, 140);

  HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
  SelectObject(dc, green);
  SetPolyFillMode(dc, WINDING);
  const POINT star[] = {{100, 140}, {130, 230}, {50, 175}, {150, 175}, {70, 230}};
  Polygon(dc, star, 5);

  HPEN dark = CreatePen(PS_SOLID, 3, RGB(128, 0, 0));
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  SelectObject(dc, dark);
  SelectObject(dc, yellow);
  BeginPath(dc);
  MoveToEx(dc, 170, 280, nullptr);
  const POINT curve[] = {{190, 160}, {260, 160}, {280, 280}};
  PolyBezierTo(dc, curve, 3);
  CloseFigure(dc);
  EndPath(dc);
  StrokeAndFillPath(dc);

  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  const RECT box{300, 180, 380, 280};
  FillRect(dc, &box, magenta);

  // A 60 x 60 DIB of four coloured quarters, bottom row first, with the clip cutting its
  // right half.
  std::vector<BYTE> pixels(60 * 60 * 3);
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 60; ++x) {
      BYTE* p = &pixels[static_cast<size_t>((y * 60 + x) * 3)];
      p[0] = x < 30 ? 255 : 0;
      p[1] = y < 30 ? 200 : 40;
      p[2] = (x < 30) == (y < 30) ? 0 : 255;
    }
  }
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 60, 60, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  SaveDC(dc);
  IntersectClipRect(dc, 0, 0, 330, kHeight);
  StretchDIBits(dc, kDibBox.left, kDibBox.top, 60, 60, 0, 0, 60, 60, pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  RestoreDC(dc, -1);

  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  for (HGDIOBJ object : {HGDIOBJ(thick), HGDIOBJ(blue), HGDIOBJ(red), HGDIOBJ(green), HGDIOBJ(dark),
                         HGDIOBJ(yellow), HGDIOBJ(magenta)}) {
    DeleteObject(object);
  }
}

inline std::vector<BYTE> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& file, const std::vector<BYTE>& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The SVG rasterised by librsvg to the page's size, as RGB bytes. The namespace of image links
// is declared where the converter leaves it out.
inline std::vector<BYTE> RasteriseSvg(const fs::path& svg, LONG width = kWidth, LONG height = kHeight) {
  std::ifstream in(svg);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.find("xmlns:xlink") == std::string::npos) {
    const size_t root = text.find("<svg");
    if (root != std::string::npos) text.insert(root + 4, " xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
    std::ofstream(svg) << text;
  }
  const fs::path png = fs::path(svg).replace_extension(".png");
  const fs::path rgb = fs::path(svg).replace_extension(".rgb");
  const RunResult drawn = RunProgram("/usr/bin/rsvg-convert", {"-w", std::to_string(width), "-h", std::to_string(height),
                                                                "-b", "white", "-o", png.string(), svg.string()});
  EXPECT_EQ(drawn.exit_code, 0) << drawn.err;
  const RunResult raw = RunProgram("/usr/bin/convert", {png.string(), "-alpha", "off", "-depth", "8", "rgb:" + rgb.string()});
  EXPECT_EQ(raw.exit_code, 0) << raw.err;
  return ReadBytes(rgb);
}

// The pixels of the canvas (its first `width` x `height`) that no pixel of the RGB bytes (of that size) within one pixel of
// them matches within a tolerance, without those in `left_out`: edges that the converters
// draw with anti-aliasing or half a pixel over match, a shape missing or out of place does not.
inline int Mismatched(const Canvas& canvas, const std::vector<BYTE>& rgb, const RECT& left_out = {}, LONG width = kWidth,
                      LONG height = kHeight) {
  if (rgb.size() != static_cast<size_t>(width * height * 3)) return width * height;
  const auto near = [&](COLORREF c, LONG x, LONG y) {
    const BYTE* p = &rgb[static_cast<size_t>((y * width + x) * 3)];
    return std::abs(GetRValue(c) - p[0]) + std::abs(GetGValue(c) - p[1]) + std::abs(GetBValue(c) - p[2]) <= 48;
  };
  int mismatched = 0;
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      if (x >= left_out.left && x < left_out.right && y >= left_out.top && y < left_out.bottom) continue;
      bool matched = false;
      for (LONG dy = -1; dy <= 1 && !matched; ++dy) {
        for (LONG dx = -1; dx <= 1 && !matched; ++dx) {
          const LONG nx = x + dx, ny = y + dy;
          matched = nx >= 0 && ny >= 0 && nx < width && ny < height && near(canvas.At(x, y), nx, ny);
        }
      }
      mismatched += matched ? 0 : 1;
    }
  }
  return mismatched;
}

// The root mean square difference of the canvas's first `width` x `height` pixels from RGB
// bytes of that size, over all channels, 0 (equal) to 1; 1 when the sizes differ.
inline double Rmse(const Canvas& canvas, const std::vector<BYTE>& rgb, LONG width, LONG height) {
  if (rgb.size() != static_cast<size_t>(width * height * 3)) return 1;
  double sum = 0;
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      const COLORREF c = canvas.At(x, y);
      const BYTE* p = &rgb[static_cast<size_t>((y * width + x) * 3)];
      for (const int d : {GetRValue(c) - p[0], GetGValue(c) - p[1], GetBValue(c) - p[2]}) sum += double(d) * d;
    }
  }
  return std::sqrt(sum / (3.0 * width * height)) / 255;
}

// Few enough pixels to be the converters' rounding of a shape's edge, far fewer than the
// smallest shape of the scene.
constexpr int kMismatchLimit = kWidth * kHeight / 500;

// A placeable header before a Windows metafile's bytes: the picture's box in logical units
// at `per_inch` units per inch, as such files on disk carry it.
inline std::vector<BYTE> WithPlaceableHeader(const std::vector<BYTE>& metafile, int per_inch) {
  const uint16_t words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, uint16_t(kWidth), uint16_t(kHeight), uint16_t(per_inch), 0, 0};
  uint16_t checksum = 0;
  for (const uint16_t w : words) checksum ^= w;
  std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(words), reinterpret_cast<const BYTE*>(words) + sizeof words);
  bytes.push_back(static_cast<BYTE>(checksum));
  bytes.push_back(static_cast<BYTE>(checksum >> 8));
  bytes.insert(bytes.end(), metafile.begin(), metafile.end());
  return bytes;
}

inline std::vector<BYTE> EnhancedBytes(HENHMETAFILE metafile) {
  std::vector<BYTE> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  EXPECT_EQ(GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data()), bytes.size());
  return bytes;
}

inline std::vector<BYTE> WindowsBytes(HMETAFILE metafile) {
  std::vector<BYTE> bytes(GetMetaFileBitsEx(metafile, 0, nullptr));
  EXPECT_EQ(GetMetaFileBitsEx(metafile, static_cast<UINT>(bytes.size()), bytes.data()), bytes.size());
  return bytes;
}

// The scene recorded in a metafile whose logical page is the canvas's, mapped by the
// converter onto its picture.
inline HDC ScaledPage(HDC dc) {
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, kWidth, kHeight, nullptr);
  SetViewportExtEx(dc, kWidth, kHeight, nullptr);
  return dc;
}

}  // namespace metafile_scene
