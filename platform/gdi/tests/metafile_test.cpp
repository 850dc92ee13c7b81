// SPDX-License-Identifier: GPL-3.0-or-later
// Metafiles recorded by metafile DCs, read back by converters this project did not write
// (libwmf's wmf2svg and emf2svg-conv) whose SVG librsvg rasterises: the picture equals the
// one the same drawing makes on a bitmap. Beside it, the records the formats' readers rely
// on, and the calls a metafile refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/font.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/gdi/tests/shape_test_canvas.h"
#include "platform/win/errors.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvo::test;

constexpr LONG kWidth = 400;
constexpr LONG kHeight = 300;
// Where the scene's DIB lies.
constexpr RECT kDibBox{300, 110, 360, 170};

// Draws the scene in logical units of a 400 x 300 page, in colours that SVG names (one of the
// converters writes the nearest named colour): filled and outlined shapes, a polygon
// by the winding rule, a filled and stroked curve path, a brush fill, a stretched DIB and a clip.
void DrawScene(HDC dc) {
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

std::vector<BYTE> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::vector<BYTE>& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The SVG rasterised by librsvg to the page's size, as RGB bytes. The namespace of image links
// is declared where the converter leaves it out.
std::vector<BYTE> RasteriseSvg(const fs::path& svg) {
  std::ifstream in(svg);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.find("xmlns:xlink") == std::string::npos) {
    const size_t root = text.find("<svg");
    if (root != std::string::npos) text.insert(root + 4, " xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
    std::ofstream(svg) << text;
  }
  const fs::path png = fs::path(svg).replace_extension(".png");
  const fs::path rgb = fs::path(svg).replace_extension(".rgb");
  const RunResult drawn = RunProgram("/usr/bin/rsvg-convert", {"-w", std::to_string(kWidth), "-h", std::to_string(kHeight),
                                                                "-b", "white", "-o", png.string(), svg.string()});
  EXPECT_EQ(drawn.exit_code, 0) << drawn.err;
  const RunResult raw = RunProgram("/usr/bin/convert", {png.string(), "-alpha", "off", "-depth", "8", "rgb:" + rgb.string()});
  EXPECT_EQ(raw.exit_code, 0) << raw.err;
  return ReadBytes(rgb);
}

// The pixels of the canvas that no pixel of the RGB bytes (of its size) within one pixel of
// them matches within a tolerance, without those in `left_out`: edges that the converters
// draw with anti-aliasing or half a pixel over match, a shape missing or out of place does not.
int Mismatched(const Canvas& canvas, const std::vector<BYTE>& rgb, const RECT& left_out = {}) {
  if (rgb.size() != static_cast<size_t>(kWidth * kHeight * 3)) return kWidth * kHeight;
  const auto near = [&](COLORREF c, LONG x, LONG y) {
    const BYTE* p = &rgb[static_cast<size_t>((y * kWidth + x) * 3)];
    return std::abs(GetRValue(c) - p[0]) + std::abs(GetGValue(c) - p[1]) + std::abs(GetBValue(c) - p[2]) <= 48;
  };
  int mismatched = 0;
  for (LONG y = 0; y < kHeight; ++y) {
    for (LONG x = 0; x < kWidth; ++x) {
      if (x >= left_out.left && x < left_out.right && y >= left_out.top && y < left_out.bottom) continue;
      bool matched = false;
      for (LONG dy = -1; dy <= 1 && !matched; ++dy) {
        for (LONG dx = -1; dx <= 1 && !matched; ++dx) {
          const LONG nx = x + dx, ny = y + dy;
          matched = nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight && near(canvas.At(x, y), nx, ny);
        }
      }
      mismatched += matched ? 0 : 1;
    }
  }
  return mismatched;
}

// Few enough pixels to be the converters' rounding of a shape's edge, far fewer than the
// smallest shape of the scene.
constexpr int kMismatchLimit = kWidth * kHeight / 500;

// A placeable header before a Windows metafile's bytes: the picture's box in logical units
// at `per_inch` units per inch, as such files on disk carry it.
std::vector<BYTE> WithPlaceableHeader(const std::vector<BYTE>& metafile, int per_inch) {
  const uint16_t words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, uint16_t(kWidth), uint16_t(kHeight), uint16_t(per_inch), 0, 0};
  uint16_t checksum = 0;
  for (const uint16_t w : words) checksum ^= w;
  std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(words), reinterpret_cast<const BYTE*>(words) + sizeof words);
  bytes.push_back(static_cast<BYTE>(checksum));
  bytes.push_back(static_cast<BYTE>(checksum >> 8));
  bytes.insert(bytes.end(), metafile.begin(), metafile.end());
  return bytes;
}

std::vector<BYTE> EnhancedBytes(HENHMETAFILE metafile) {
  std::vector<BYTE> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  EXPECT_EQ(GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data()), bytes.size());
  return bytes;
}

std::vector<BYTE> WindowsBytes(HMETAFILE metafile) {
  std::vector<BYTE> bytes(GetMetaFileBitsEx(metafile, 0, nullptr));
  EXPECT_EQ(GetMetaFileBitsEx(metafile, static_cast<UINT>(bytes.size()), bytes.data()), bytes.size());
  return bytes;
}

// The scene recorded in a metafile whose logical page is the canvas's, mapped by the
// converter onto its picture.
HDC ScaledPage(HDC dc) {
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, kWidth, kHeight, nullptr);
  SetViewportExtEx(dc, kWidth, kHeight, nullptr);
  return dc;
}

class Metafiles : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"/usr/bin/wmf2svg", "/usr/bin/emf2svg-conv", "/usr/bin/rsvg-convert", "/usr/bin/convert"}) {
      ASSERT_TRUE(fs::exists(tool)) << tool << " is missing: run tools/install-deps";
    }
    dir_ = MakeTempDir("metafile");
    DrawScene(reference_.dc());
  }

  Canvas reference_{kWidth, kHeight};
  fs::path dir_;
};

TEST_F(Metafiles, AnEnhancedMetafileShowsWhatTheBitmapShows) {
  const RECT frame{0, 0, 10583, 7938};  // 400 x 300 pixels at 96 dpi, in hundredths of a millimetre
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, L"Kelvo\0scene\0");
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetObjectType(dc), OBJ_ENHMETADC);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_METAFILE);
  DrawScene(ScaledPage(dc));
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(GetObjectType(dc), 0u);  // the DC is gone
  const std::vector<BYTE> bytes = EnhancedBytes(metafile);
  ASSERT_TRUE(DeleteEnhMetaFile(metafile));

  WriteBytes(dir_ / "scene.emf", bytes);
  const RunResult converted = RunProgram("/usr/bin/emf2svg-conv", {"-i", (dir_ / "scene.emf").string(), "-o", (dir_ / "scene.svg").string()});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  EXPECT_LT(Mismatched(reference_, RasteriseSvg(dir_ / "scene.svg")), kMismatchLimit);
}

TEST_F(Metafiles, AWindowsMetafileShowsWhatTheBitmapShows) {
  HDC dc = CreateMetaFileW(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetObjectType(dc), OBJ_METADC);
  DrawScene(ScaledPage(dc));
  HMETAFILE metafile = CloseMetaFile(dc);
  ASSERT_NE(metafile, nullptr);
  const std::vector<BYTE> bytes = WindowsBytes(metafile);
  ASSERT_TRUE(DeleteMetaFile(metafile));

  WriteBytes(dir_ / "scene.wmf", WithPlaceableHeader(bytes, 96));
  const RunResult converted = RunProgram("/usr/bin/wmf2svg", {"-o", (dir_ / "scene.svg").string(), (dir_ / "scene.wmf").string()});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  // This converter places images twice over (at their place and moved by it again): the
  // image's own attributes are checked instead of its pixels.
  std::ifstream svg(dir_ / "scene.svg");
  const std::string text((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<image x=\"300.000000\" y=\"110.000000\" width=\"60.000000\" height=\"60.000000\""), std::string::npos);
  EXPECT_LT(Mismatched(reference_, RasteriseSvg(dir_ / "scene.svg"), kDibBox), kMismatchLimit);
}

// The text of ExtTextOut reaches both converters' pictures as text.
TEST_F(Metafiles, TextReachesBothFormats) {
  LOGFONTW font{};
  font.lfHeight = -24;
  std::wcscpy(font.lfFaceName, L"DejaVu Sans");
  const auto write = [&](HDC dc) {
    HFONT face = CreateFontIndirectW(&font);
    HGDIOBJ old = SelectObject(ScaledPage(dc), face);
    EXPECT_TRUE(TextOutW(dc, 20, 250, L"Kelvo page", 10));
    SelectObject(dc, old);
    DeleteObject(face);
  };
  HDC enhanced = CreateEnhMetaFileW(nullptr, (dir_ / "text.emf").wstring().c_str(), nullptr, nullptr);
  write(enhanced);
  HENHMETAFILE emf = CloseEnhMetaFile(enhanced);
  ASSERT_NE(emf, nullptr);
  EXPECT_EQ(ReadBytes(dir_ / "text.emf"), EnhancedBytes(emf));  // the file holds what the handle does
  DeleteEnhMetaFile(emf);
  HDC windows = CreateMetaFileW(nullptr);
  write(windows);
  HMETAFILE wmf = CloseMetaFile(windows);
  WriteBytes(dir_ / "text.wmf", WithPlaceableHeader(WindowsBytes(wmf), 96));
  DeleteMetaFile(wmf);

  for (const auto& [tool, args] : {std::pair{"/usr/bin/emf2svg-conv", std::vector<std::string>{"-i", "text.emf", "-o", "emf.svg"}},
                                   std::pair{"/usr/bin/wmf2svg", std::vector<std::string>{"-o", "wmf.svg", "text.wmf"}}}) {
    const RunResult converted = RunProgram(tool, args, {}, dir_);
    ASSERT_EQ(converted.exit_code, 0) << tool << ": " << converted.err;
  }
  // One converter writes a text element per character, placed by the advances, the other
  // its text as character data.
  for (const char* svg : {"emf.svg", "wmf.svg"}) {
    std::ifstream in(dir_ / svg);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string mark : {"<![CDATA[", "]]>"}) {
      for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) text.erase(at, mark.size());
    }
    std::string shown;
    for (size_t end = text.find("</text>"); end != std::string::npos; end = text.find("</text>", end + 1)) {
      shown += text.substr(text.rfind('>', end) + 1, end - text.rfind('>', end) - 1);
    }
    EXPECT_EQ(shown, "Kelvo page") << svg;
  }
}

// What a metafile cannot hold fails, and a metafile that cannot be written leaves no DC.
TEST_F(Metafiles, WhatAFormatCannotHoldFails) {
  HDC windows = CreateMetaFileW(nullptr);
  Canvas source(4, 4);
  SetLastError(0);
  EXPECT_FALSE(BitBlt(windows, 0, 0, 4, 4, source.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_FALSE(LineTo(windows, 40000, 0));  // beyond 16-bit coordinates
  ASSERT_TRUE(BeginPath(windows));
  Rectangle(windows, 0, 0, 10, 10);
  ASSERT_TRUE(EndPath(windows));
  SetLastError(0);
  EXPECT_FALSE(SelectClipPath(windows, RGN_COPY));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(CloseEnhMetaFile(windows), nullptr);  // not an enhanced metafile DC
  HMETAFILE wmf = CloseMetaFile(windows);
  ASSERT_NE(wmf, nullptr);
  EXPECT_FALSE(DeleteEnhMetaFile(reinterpret_cast<HENHMETAFILE>(wmf)));
  EXPECT_TRUE(DeleteMetaFile(wmf));

  HDC unwritable = CreateEnhMetaFileW(nullptr, (dir_ / "missing" / "folder.emf").wstring().c_str(), nullptr, nullptr);
  ASSERT_NE(unwritable, nullptr);
  EXPECT_TRUE(Rectangle(unwritable, 0, 0, 10, 10));
  EXPECT_EQ(CloseEnhMetaFile(unwritable), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetObjectType(unwritable), 0u);
}

}  // namespace
