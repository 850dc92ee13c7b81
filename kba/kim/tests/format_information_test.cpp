// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim/format_recognition.h"
#include "kba/kim/tests/format_test_support.h"
#include "kba/kim_formats.h"

namespace {

using FormatInformation = kim_test::StartedFormats;
using kelvo::test::RunProgram;
using kim_test::WriteTempFile;

}  // namespace

// Checks that a file's format, size and depth can be described, by KIMGetInfoFileW for a whole
// file and by its offset form for an image inside a container. Each test writes a temporary file,
// passes a zeroed tagKimFileInfo and expects 1 with the fields filled, or 0 when the file cannot
// be described. Small BMP files built in memory serve most cases. The last test instead has
// ImageMagick's convert make the files and its identify supply the expected sizes, so it needs
// both programs under /usr/bin.
TEST_F(FormatInformation, DescribesBmpWithoutPixels) {
  const std::wstring path = WriteTempFile("picture.bmp", kim_test::BmpFile(5, 3));
  tagKimFileInfo info = {};
  ASSERT_EQ(KIMGetInfoFileW(path.c_str(), &info), 1);
  EXPECT_EQ(info.format_id, kKimFormatBMP);
  EXPECT_EQ(info.width, 5);
  EXPECT_EQ(info.height, 3);
  EXPECT_EQ(info.bits_per_pixel, 24u);
  EXPECT_EQ(info.page_count, 1u);
  EXPECT_EQ(info.rotation, 0u);
}

TEST_F(FormatInformation, FindsBmpBySignatureAndAtAnOffset) {
  // The content wins over the name: a BMP called .tif is still described as a BMP.
  const std::wstring misnamed = WriteTempFile("picture.tif", kim_test::BmpFile(4, 7));
  tagKimFileInfo info = {};
  ASSERT_EQ(KIMGetInfoFileW(misnamed.c_str(), &info), 1);
  EXPECT_EQ(info.format_id, kKimFormatBMP);
  EXPECT_EQ(info.height, 7);
  const std::wstring embedded = WriteTempFile("container.bin", "0123456789ab" + kim_test::BmpFile(6, 2));
  // Cleared so that values left from the first file cannot satisfy the checks on the second.
  info = {};
  // The offset 12 is the length of the "0123456789ab" prefix, so reading starts exactly at the BMP
  // header.
  ASSERT_EQ(KIMGetInfoFileOffsetW(embedded.c_str(), 12, &info), 1);
  EXPECT_EQ(info.format_id, kKimFormatBMP);
  EXPECT_EQ(info.width, 6);
  EXPECT_EQ(KIMGetInfoFileW(embedded.c_str(), &info), 0);  // no extension, no offset
}

TEST_F(FormatInformation, BrokenFilesAndFormatsWithoutReaderAreNotDescribed) {
  // The length 16 is passed because the literal holds zero bytes, at which a plain conversion
  // would stop. It covers the 8-byte signature, the 4-byte chunk length and "IHDR"; the zeros that
  // follow make width and height 0, so the signature matches but the header is unusable.
  const std::string png = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) + std::string(32, '\0');
  // A valid start of image and an APP0 marker, followed by a segment length of 0, which is below
  // the minimum of 2.
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(32, '\0');
  struct Case {
    const char* name;
    std::string bytes;
  };
  for (const Case& c : {Case{"a.png", png}, Case{"a.jpg", jpeg}, Case{"a.tga", std::string(32, '\0')},
                        Case{"a.psd", "8BPS" + std::string(32, '\0')}, Case{"a.nef", std::string(32, '\0')},
                        Case{"a.dcm", std::string(200, '\0')}, Case{"a.xyz", std::string(32, '\0')}}) {
    const std::wstring path = WriteTempFile(c.name, c.bytes);
    tagKimFileInfo info = {};
    EXPECT_EQ(KIMGetInfoFileW(path.c_str(), &info), 0) << c.name;
  }
}

TEST_F(FormatInformation, TruncatedOrMissingFilesAreNotDescribed) {
  const std::string bmp = kim_test::BmpFile(2, 2);
  // Ten bytes end inside the 14-byte BMP file header, 20 and 40 get past it without holding a
  // whole image, and the last file is empty.
  for (const std::string& bytes : {bmp.substr(0, 10), bmp.substr(0, 20), bmp.substr(0, 40), std::string()}) {
    const std::wstring path = WriteTempFile("short.bmp", bytes);
    tagKimFileInfo info = {};
    EXPECT_EQ(KIMGetInfoFileW(path.c_str(), &info), 0) << bytes.size();
  }
  tagKimFileInfo info = {};
  EXPECT_EQ(KIMGetInfoFileW(L"/nonexistent/a.bmp", &info), 0);
  EXPECT_EQ(KIMGetInfoFileW(nullptr, &info), 0);
  const std::wstring path = WriteTempFile("picture.bmp", bmp);
  EXPECT_EQ(KIMGetInfoFileW(path.c_str(), nullptr), 0);
}

TEST_F(FormatInformation, OlderInfoDispatchWithoutReaderAnswersWrongFormat) {
  const std::wstring path = WriteTempFile("a.pcx", std::string(32, '\0'));
  // The answer is the same error code for all five ids, including 40, the BMP id that
  // KIMGetInfoFileW does describe.
  for (UINT id : {0u, 10u, 40u, 110u, 999u}) {
    tagKimFileRecord record = {};
    EXPECT_EQ(KimGetFileInfoByFormat(&record, path.c_str(), 0, id), KIM_OLD_WRONG_FORMAT) << id;
  }
}

// Each format's reader reads the one opening of the file: the size that identify reads and the
// file's length (the stream-only GIF path states none) come out as from a file of its own, for
// files within the first block that both read and for headers that run on beyond it (a long
// comment before the JPEG frame, the TIFF directory after the pixels).
TEST_F(FormatInformation, EachFormatIsDescribedFromTheOneOpening) {
  struct Case {
    const char* name;
    UINT format;
    // False only for GIF, where file_size is expected to stay 0.
    bool statesLength;
    std::vector<std::string> options;
  };
  const std::filesystem::path folder = kelvo::test::MakeTempDir("described");
  // Long enough to push the JPEG frame header, which holds the size, out of the first block;
  // long.tif does the same with 61,103 uncompressed pixels.
  const std::string comment(20000, 'c');
  for (const Case& c : {Case{"a.jpg", kKimFormatJPEG, true, {"-size", "37x23"}},
                        Case{"a.png", kKimFormatPNG, true, {"-size", "37x23"}},
                        Case{"a.bmp", kKimFormatBMP, true, {"-size", "37x23"}},
                        Case{"a.tif", kKimFormatTIFF, true, {"-size", "37x23"}},
                        Case{"a.pcx", kKimFormatPCX, true, {"-size", "37x23"}},
                        Case{"a.tga", kKimFormatTGA, true, {"-size", "37x23"}},
                        Case{"a.psd", kKimFormatPSD, true, {"-size", "37x23"}},
                        Case{"a.ppm", kKimFormatPNM, true, {"-size", "37x23"}},
                        Case{"a.gif", kKimFormatGIF, false, {"-size", "37x23"}},
                        Case{"comment.jpg", kKimFormatJPEG, true, {"-size", "37x23", "-set", "comment", comment}},
                        Case{"long.tif", kKimFormatTIFF, true, {"-size", "301x203", "-compress", "none"}}}) {
    const std::filesystem::path path = folder / c.name;
    std::vector<std::string> arguments = c.options;
    // convert applies settings such as -size to the image named after them, so the options must
    // come before "gradient:red-blue" and the output path last.
    arguments.insert(arguments.end(), {"gradient:red-blue", path.string()});
    ASSERT_EQ(RunProgram("/usr/bin/convert", arguments).exit_code, 0) << c.name;
    // identify prints its format string once for each image in a file; "[0]" keeps it to the
    // first, so files holding several images still give a single "37 23".
    const std::string size = RunProgram("/usr/bin/identify", {"-format", "%w %h", path.string() + "[0]"}).out;
    tagKimFileInfo info = {};
    ASSERT_EQ(KIMGetInfoFileW(path.wstring().c_str(), &info), 1) << c.name;
    EXPECT_EQ(info.format_id, c.format) << c.name;
    EXPECT_EQ(std::to_string(info.width) + " " + std::to_string(info.height), size) << c.name;
    EXPECT_EQ(info.file_size, c.statesLength ? std::filesystem::file_size(path) : 0u) << c.name;
  }
}
