// SPDX-License-Identifier: GPL-3.0-or-later
// Icons, cursors and bitmaps compiled from .ico, .cur and .bmp files by the resource compiler
// and loaded back from the module.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/win/errors.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

void Put(std::string& out, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 32-bit image of an icon file: header (doubled height), bottom-up colour rows, an AND mask
// of zeros. `pixels` are 0xAARRGGBB, top-down.
std::string IconImage(int size, const std::vector<uint32_t>& pixels) {
  std::string out;
  for (uint32_t v : {40u, static_cast<uint32_t>(size), static_cast<uint32_t>(2 * size)}) Put(out, v, 4);
  Put(out, 1, 2);
  Put(out, 32, 2);
  for (int i = 0; i < 6; ++i) Put(out, 0, 4);
  for (int y = size - 1; y >= 0; --y)
    for (int x = 0; x < size; ++x) Put(out, pixels[static_cast<size_t>(y * size + x)], 4);
  out.append(static_cast<size_t>(4 * size), '\0');  // mask rows of 4 bytes
  return out;
}

// An .ico (type 1) or .cur (type 2) file; for a cursor each image's hot spot is (1, 2).
std::string IconFile(int type, const std::vector<std::pair<int, std::string>>& images) {
  std::string out;
  Put(out, 0, 2);
  Put(out, static_cast<uint32_t>(type), 2);
  Put(out, static_cast<uint32_t>(images.size()), 2);
  size_t offset = 6 + 16 * images.size();
  for (const auto& [size, image] : images) {
    Put(out, static_cast<uint32_t>(size), 1);
    Put(out, static_cast<uint32_t>(size), 1);
    Put(out, 0, 2);
    Put(out, 1, 2);                    // planes, or the hot spot's x
    Put(out, type == 2 ? 2 : 32, 2);  // bit count, or the hot spot's y
    Put(out, static_cast<uint32_t>(image.size()), 4);
    Put(out, static_cast<uint32_t>(offset), 4);
    offset += image.size();
  }
  for (const auto& entry : images) out += entry.second;
  return out;
}

// A 2 x 2 24-bit .bmp file: top row red, blue; bottom row green, white.
std::string BitmapFile() {
  std::string info;
  for (uint32_t v : {40u, 2u, 2u}) Put(info, v, 4);
  Put(info, 1, 2);
  Put(info, 24, 2);
  for (int i = 0; i < 6; ++i) Put(info, 0, 4);
  const std::string rows = std::string("\x00\xFF\x00\xFF\xFF\xFF\x00\x00", 8) +  // bottom row, padded
                           std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);
  std::string out = "BM";
  Put(out, static_cast<uint32_t>(14 + info.size() + rows.size()), 4);
  Put(out, 0, 4);
  Put(out, 54, 4);
  return out + info + rows;
}

// A PNG picture of size by size pixels, 0xAARRGGBB top-down, as large icons hold them.
std::string PngImage(int size, const std::vector<uint32_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t bytes = 0;
  png_image_write_to_memory(&image, nullptr, &bytes, 0, pixels.data(), 0, nullptr);
  std::string out(bytes, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &bytes, 0, pixels.data(), 0, nullptr));
  out.resize(bytes);
  return out;
}

std::vector<uint32_t> Filled(int size, uint32_t corner) {
  std::vector<uint32_t> pixels(static_cast<size_t>(size * size), 0xFF101010u);
  pixels[0] = corner;
  return pixels;
}

class ImageResources : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kelvo::test::MakeTempDir("images");
    kelvo::test::WriteFileBytes(dir_ / "pair.ico", IconFile(1, {{2, IconImage(2, Filled(2, 0xFF0000FFu))},
                                                                  {4, IconImage(4, Filled(4, 0x80FF0000u))}}));
    kelvo::test::WriteFileBytes(dir_ / "point.cur", IconFile(2, {{4, IconImage(4, Filled(4, 0xFF00FF00u))}}));
    kelvo::test::WriteFileBytes(dir_ / "tile.bmp", BitmapFile());
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    std::filesystem::remove_all(dir_);
  }

  kelvo::test::RunResult Compile(const std::string& script) {
    return kelvo::test::CompileResources(dir_, script, "images");
  }

  void Load() {
    module_ = LoadLibraryW(kp::Utf8ToWide((dir_ / "images.res").string()).c_str());
    ASSERT_NE(module_, nullptr);
  }

  std::filesystem::path dir_;
  HMODULE module_ = nullptr;
};

kp::ui::CursorImage ImageOf(HICON icon) {
  kp::ui::CursorImage image;
  EXPECT_TRUE(kp::ui::GetCursorImage(icon, &image));
  return image;
}

TEST_F(ImageResources, OneOfEachCompilesAndLoadsByIdAndName) {
  ASSERT_EQ(Compile("1 ICON \"pair.ico\"\n2 CURSOR DISCARDABLE \"point.cur\"\n3 BITMAP \"tile.bmp\"\n").exit_code, 0);
  Load();

  // The icon nearest the system size is the 4 x 4 one; asked for 2 wide, the 2 x 2 one.
  const HICON icon = LoadIconW(module_, MAKEINTRESOURCEW(1));
  ASSERT_NE(icon, nullptr);
  kp::ui::CursorImage image = ImageOf(icon);
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 4);
  EXPECT_EQ(image.pixels[0], 0x80FF0000u);
  EXPECT_EQ(image.pixels[15], 0xFF101010u);
  const auto small = static_cast<HICON>(LoadImageW(module_, L"#1", IMAGE_ICON, 2, 2, 0));
  ASSERT_NE(small, nullptr);
  image = ImageOf(small);
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.pixels[0], 0xFF0000FFu);

  const HCURSOR cursor = LoadCursorW(module_, MAKEINTRESOURCEW(2));
  ASSERT_NE(cursor, nullptr);
  image = ImageOf(cursor);
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.hotspot.x, 1);
  EXPECT_EQ(image.hotspot.y, 2);
  EXPECT_EQ(image.pixels[0], 0xFF00FF00u);

  const HBITMAP bitmap = LoadBitmapW(module_, L"#3");
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 2);
  EXPECT_EQ(info.bmHeight, 2);
  {
    const kp::gdi::BitmapDC dc(bitmap);
    EXPECT_EQ(GetPixel(dc.Get(), 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc.Get(), 1, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc.Get(), 0, 1), RGB(0, 255, 0));
  }
  DeleteObject(bitmap);
  for (HICON made : {icon, small, cursor}) EXPECT_TRUE(DestroyIcon(made));
}

TEST_F(ImageResources, MissingImagesFailWithTheirReason) {
  ASSERT_EQ(Compile("1 ICON \"pair.ico\"\n3 BITMAP \"tile.bmp\"\n").exit_code, 0);
  Load();
  struct Case {
    HANDLE (*load)(HMODULE);
    DWORD error;
  };
  const Case cases[] = {
      {[](HMODULE m) -> HANDLE { return LoadIconW(m, MAKEINTRESOURCEW(9)); }, ERROR_RESOURCE_NAME_NOT_FOUND},
      {[](HMODULE m) -> HANDLE { return LoadBitmapW(m, MAKEINTRESOURCEW(1)); }, ERROR_RESOURCE_NAME_NOT_FOUND},
      {[](HMODULE m) -> HANDLE { return LoadCursorW(m, MAKEINTRESOURCEW(1)); }, ERROR_RESOURCE_TYPE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(c.load(module_), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(ImageResources, FilesLoadAsTheirResourcesDo) {
  const auto path = [&](const char* name) { return kp::Utf8ToWide((dir_ / name).string()); };
  const auto small = static_cast<HICON>(LoadImageW(nullptr, path("pair.ico").c_str(), IMAGE_ICON, 2, 2, LR_LOADFROMFILE));
  ASSERT_NE(small, nullptr);
  kp::ui::CursorImage image = ImageOf(small);
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.pixels[0], 0xFF0000FFu);
  const auto large = static_cast<HICON>(LoadImageW(nullptr, path("pair.ico").c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(ImageOf(large).width, 4) << "nearest the system size";
  const auto cursor =
      static_cast<HCURSOR>(LoadImageW(nullptr, path("point.cur").c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(cursor, nullptr);
  image = ImageOf(cursor);
  EXPECT_EQ(image.hotspot.x, 1);
  EXPECT_EQ(image.hotspot.y, 2);
  EXPECT_EQ(image.pixels[0], 0xFF00FF00u);
  const auto bitmap =
      static_cast<HBITMAP>(LoadImageW(nullptr, path("tile.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(bitmap, nullptr);
  {
    const kp::gdi::BitmapDC dc(bitmap);
    EXPECT_EQ(GetPixel(dc.Get(), 1, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc.Get(), 0, 1), RGB(0, 255, 0));
  }
  DeleteObject(bitmap);
  for (HICON made : {small, large, cursor}) EXPECT_TRUE(DestroyIcon(made));

  // A large icon whose image is a PNG picture, in a file and compiled into a module.
  kelvo::test::WriteFileBytes(dir_ / "large.ico", IconFile(1, {{64, PngImage(64, Filled(64, 0x8000FF00u))}}));
  const auto png_icon =
      static_cast<HICON>(LoadImageW(nullptr, path("large.ico").c_str(), IMAGE_ICON, 64, 64, LR_LOADFROMFILE));
  ASSERT_NE(png_icon, nullptr);
  image = ImageOf(png_icon);
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.pixels[0], 0x8000FF00u) << "the picture's alpha is kept";
  EXPECT_EQ(image.pixels[64 * 64 - 1], 0xFF101010u);
  EXPECT_TRUE(DestroyIcon(png_icon));
  ASSERT_EQ(Compile("5 ICON \"large.ico\"\n").exit_code, 0);
  Load();
  const auto compiled = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(5), IMAGE_ICON, 64, 64, 0));
  ASSERT_NE(compiled, nullptr);
  EXPECT_EQ(ImageOf(compiled).pixels[0], 0x8000FF00u);
  EXPECT_TRUE(DestroyIcon(compiled));

  kelvo::test::WriteFileBytes(dir_ / "cut.ico", IconFile(1, {{4, IconImage(4, Filled(4, 0))}}).substr(0, 30));
  struct Case {
    const char* file;
    UINT type;
    DWORD error;
  };
  const Case cases[] = {
      {"absent.ico", IMAGE_ICON, ERROR_FILE_NOT_FOUND},
      {"pair.ico", IMAGE_CURSOR, ERROR_INVALID_DATA},
      {"tile.bmp", IMAGE_ICON, ERROR_INVALID_DATA},
      {"pair.ico", IMAGE_BITMAP, ERROR_INVALID_DATA},
      {"cut.ico", IMAGE_ICON, ERROR_INVALID_DATA},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(LoadImageW(nullptr, path(c.file).c_str(), c.type, 0, 0, LR_LOADFROMFILE), nullptr) << c.file;
    EXPECT_EQ(GetLastError(), c.error) << c.file;
  }
}

TEST_F(ImageResources, TheCompilerRefusesFilesThatAreMissingOrOfAnotherKind) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"1 ICON \"absent.ico\"\n", "cannot open"},
      {"1 ICON \"tile.bmp\"\n", "is not an icon file"},
      {"1 CURSOR \"pair.ico\"\n", "is not a cursor file"},
      {"1 BITMAP \"pair.ico\"\n", "is not a bitmap file"},
  };
  for (const Case& c : cases) {
    const kelvo::test::RunResult result = Compile(c.script);
    EXPECT_NE(result.exit_code, 0) << c.script;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.script << result.err;
  }
}

}  // namespace
