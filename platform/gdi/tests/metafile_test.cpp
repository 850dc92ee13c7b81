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
#include "platform/gdi/tests/metafile_scene.h"
#include "platform/gdi/tests/shape_test_canvas.h"
#include "platform/win/errors.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvo::test;
using namespace metafile_scene;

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
