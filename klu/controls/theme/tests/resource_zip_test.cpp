// SPDX-License-Identifier: GPL-3.0-or-later
// The picture archives: items by name, their sizes, damaged items and decoding in memory.
#include "klu/controls/theme/resource_zip.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_formats.h"
#include "platform/win/module.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The name under which CResourceZip finds `path`: relative to the program's folder.
std::wstring NameFromProgramFolder(const fs::path& path) {
  wchar_t module[260]{};
  GetModuleFileNameW(nullptr, module, 260);
  // CResourceZip::Open puts the program's folder in front of any name, so a file elsewhere needs a
  // relative path: for a program in /opt/t, /tmp/z/good.zip becomes ../../tmp/z/good.zip.
  return fs::relative(path, fs::path(module).parent_path()).wstring();
}

// A zip archive of one stored (uncompressed) item.
void WriteStoredZip(const fs::path& path, const char* name, const std::string& bytes) {
  zipFile zip = zipOpen(path.string().c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  zip_fileinfo info{};
  // The two zeros at the end choose method 0, stored, and level 0. The item's bytes then stand
  // unchanged in the archive, where a test can find and alter them.
  ASSERT_EQ(zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0), ZIP_OK);
  zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
  zipCloseFileInZip(zip);
  zipClose(zip, nullptr);
}

TEST(ResourceZip, TheIconArchiveHoldsTheStripsTheLookLoads) {
  CResourceZip archive;
  ASSERT_TRUE(archive.Open(L"icons.ksi"));
  const HIMAGE strip = archive.LoadImage(L"icons16.png", 0);
  ASSERT_NE(strip, 0u);
  // The strip is one row of 253 cells, each 16 pixels wide, 4048 in all.
  EXPECT_EQ(KIMWidth(strip), 253 * 16);
  EXPECT_EQ(KIMHeight(strip), 16);
  KIMDeleteImage(strip);
  const HIMAGE overlay = archive.LoadImage(L"overlay.png", 0);
  ASSERT_NE(overlay, 0u);
  // Nineteen overlay marks of 14 pixels each, 266 in all.
  EXPECT_EQ(KIMWidth(overlay), 19 * 14);
  KIMDeleteImage(overlay);
  EXPECT_EQ(archive.GetItemSize(L"no-such.png"), -1);
  EXPECT_EQ(archive.LoadImage(L"no-such.png", 0), 0u);
  archive.Close();
  // The same name was readable before Close; now the closed archive answers as if it lacked the
  // item.
  EXPECT_EQ(archive.GetItemSize(L"icons16.png"), -1);
  CResourceZip pictures;
  ASSERT_TRUE(pictures.Open(L"kluimgs.dat"));
  EXPECT_GT(pictures.GetItemSize(L"calibrate.png"), 0);
}

TEST(ResourceZip, MissingArchivesAndDamagedItemsGiveNothing) {
  CResourceZip missing;
  EXPECT_FALSE(missing.Open(L"no-such-archive.ksi"));
  EXPECT_FALSE(missing.Open(nullptr));
  EXPECT_EQ(missing.LoadImage(L"icons16.png", 0), 0u);
  char buffer[64]{};
  // Open failed twice on this object, so it holds no handle, and the read returns 0 without
  // touching the buffer.
  EXPECT_EQ(missing.ReadItem(L"icons16.png", buffer, sizeof buffer), 0);

  const fs::path folder = kelvo::test::MakeTempDir("zip");
  const std::string text = "the stored bytes of one item";
  WriteStoredZip(folder / "good.zip", "item.txt", text);
  std::string damaged = kelvo::test::ReadFileBytes(folder / "good.zip");
  // Searches the raw archive; the word occurs in the item's text but not in its name, so the
  // change below hits the data and leaves the headers intact.
  const size_t at = damaged.find("stored");
  ASSERT_NE(at, std::string::npos);
  damaged[at] = 'S';  // the data no longer matches its CRC
  kelvo::test::WriteFileBytes(folder / "damaged.zip", damaged);

  CResourceZip good;
  ASSERT_TRUE(good.Open(NameFromProgramFolder(folder / "good.zip").c_str()));
  EXPECT_EQ(good.GetItemSize(L"item.txt"), static_cast<int>(text.size()));
  // The buffer holds 64 bytes and the text has 28, so the result is the item's length and not the
  // size asked for.
  EXPECT_EQ(good.ReadItem(L"item.txt", buffer, sizeof buffer), static_cast<int>(text.size()));
  EXPECT_EQ(std::string(buffer, text.size()), text);
  CResourceZip bad;
  ASSERT_TRUE(bad.Open(NameFromProgramFolder(folder / "damaged.zip").c_str()));
  // The size comes from the archive's directory, which the damage did not touch, so only reading
  // the item reveals it.
  EXPECT_EQ(bad.GetItemSize(L"item.txt"), static_cast<int>(text.size()));
  // All 28 bytes can be read, but the checksum fails when the item is closed, and that turns the
  // result into 0.
  EXPECT_EQ(bad.ReadItem(L"item.txt", buffer, sizeof buffer), 0);
}

TEST(ResourceZip, MemoryBlocksDecodeAndRefuseGarbage) {
  CResourceZip archive;
  ASSERT_TRUE(archive.Open(L"icons.ksi"));
  const int size = archive.GetItemSize(L"menu_help.png");
  ASSERT_GT(size, 0);
  std::vector<BYTE> bytes(static_cast<size_t>(size));
  ASSERT_EQ(archive.ReadItem(L"menu_help.png", bytes.data(), size), size);
  // The format is chosen by the name's extension, so a name that belongs to no file will do.
  const UINT png = KIMGetFormatFileNDAW(L"x.png");
  const HIMAGE image = LoadImageFromMemory(bytes.data(), size, png, 0);
  ASSERT_NE(image, 0u);
  EXPECT_EQ(KIMWidth(image), 16);
  KIMDeleteImage(image);
  // A cut block ends the decoding without reading beyond it.
  EXPECT_EQ(LoadImageFromMemory(bytes.data(), 40, png, 0), 0u);
  EXPECT_EQ(LoadImageFromMemory(nullptr, 10, png, 0), 0u);
  EXPECT_EQ(LoadImageFromMemory(bytes.data(), 0, png, 0), 0u);
}

}  // namespace
