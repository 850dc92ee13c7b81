// SPDX-License-Identifier: GPL-3.0-or-later
// The older TIFF forms: the information reader against tiffinfo, the row-by-row loader through
// the core's older path against ImageMagick, and the row-by-row saver's files read by tiffinfo
// and ImageMagick.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <string>

#include "kba/formats/tests/older_form_test_support.h"
#include "kba/formats/tests/reader_test_support.h"
#include "kba/formats/tiff_codec.h"
#include "kba/kim/older_loader.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;

class TiffOlderForms : public StartedLibrary {};

std::string TiffInfoText(const fs::path& file) {
  const auto run = kelvo::test::RunProgram(ReferenceTool("tiffinfo"), {file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

// A number that tiffinfo prints after `label`.
int TiffInfoNumber(const std::string& text, const std::string& label) {
  const size_t at = text.find(label);
  return at == std::string::npos ? -1 : std::stoi(text.substr(at + label.size()));
}

struct LoadCase {
  const char* name;
  const char* command;   // makes `name` in the folder
  int bitsPerPixel;      // the information reader's depth
  int tolerance;         // against ImageMagick, in 16-bit steps
};

// The core's older path runs the information reader and then the loader, whose rows fill the
// image; the pixels are ImageMagick's.
TEST_F(TiffOlderForms, LoadsRowsLikeImageMagickAndReportsWhatTiffinfoSays) {
  const LoadCase cases[] = {
      {"rgb.tif", "convert -size 37x21 plasma:fractal -seed 3 -depth 8 -compress lzw rgb.tif", 24, 0},
      {"predicted.tif", "convert -size 37x21 plasma:fractal -seed 5 -depth 8 -compress zip -define tiff:predictor=2 "
                        "predicted.tif", 24, 0},
      {"rgb16.tif", "convert -size 37x21 gradient:red-blue -depth 16 -compress none rgb16.tif", 48, 257},
      {"grey.tif", "convert -size 37x21 gradient: -type grayscale -depth 8 -compress none grey.tif", 8, 0},
      {"grey16.tif", "convert -size 37x21 gradient: -type grayscale -depth 16 -compress zip grey16.tif", 16, 257},
      {"bits.tif", "convert -size 37x21 pattern:checkerboard -monochrome -depth 1 -compress none bits.tif", 1, 0},
      {"white.tif", "convert -size 37x21 gradient: -type grayscale -depth 8 -define tiff:photometric=min-is-white "
                    "-compress none white.tif", 8, 0},
      {"palette.tif", "convert -size 37x21 plasma:fractal -seed 4 -depth 8 -colors 16 -type palette -compress rle palette.tif",
       4, 128},
      {"ycc.tif", "convert -size 32x16 xc:'rgb(200,40,90)' -compress jpeg -quality 95 ycc.tif", 24, 4 * 257},
  };
  const fs::path folder = MakeTempDir();
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunShell(folder, c.command);
    const fs::path file = folder / c.name;
    const std::string info = TiffInfoText(file);
    tagKimFileRecord record{};
    ASSERT_EQ(KimGetTIFFFileInfoW(&record, file.wstring().c_str(), 0), KIM_OLD_OK);
    EXPECT_EQ(record.width, TiffInfoNumber(info, "Image Width: "));
    EXPECT_EQ(record.height, TiffInfoNumber(info, "Image Length: "));
    EXPECT_EQ(record.bitsPerPixel, c.bitsPerPixel);
    const int samples = std::max(TiffInfoNumber(info, "Samples/Pixel: "), 1);
    EXPECT_EQ(record.bitsPerPixel, TiffInfoNumber(info, "Bits/Sample: ") * samples);

    tagKimFileRecord older{};
    const KimImageRef image(KimLoadImageFileOld(nullptr, file.string().c_str(), 0, 0, &older, -3, nullptr));
    ASSERT_NE(image.Get(), 0u);
    ExpectPixelsLikeImageMagick(image.Get(), file, c.tolerance);
  }
}

// A TIFF of one row, written by libtiff.
void WriteOneRowTiff(const fs::path& file, uint32_t width, uint16_t photometric, uint16_t bits, uint16_t samples,
                     const BYTE* row) {
  TIFF* tiff = TIFFOpen(file.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  EXPECT_EQ(TIFFWriteScanline(tiff, const_cast<BYTE*>(row), 0, 0), 1);
  TIFFClose(tiff);
}

// CMYK rows by the plain formula: no ink is white, full black black, cyan alone red-less.
TEST_F(TiffOlderForms, LoadsCmykByTheFormula) {
  const fs::path folder = MakeTempDir();
  const fs::path file = folder / "cmyk.tif";
  const BYTE row[12] = {0, 0, 0, 0, 0, 0, 0, 255, 200, 0, 0, 30};
  WriteOneRowTiff(file, 3, PHOTOMETRIC_SEPARATED, 8, 4, row);
  tagKimFileRecord record{};
  const KimImageRef image(KimLoadImageFileOld(nullptr, file.string().c_str(), 0, 0, &record, -3, nullptr));
  ASSERT_NE(image.Get(), 0u);
  EXPECT_EQ(PixelRgb16(image.Get(), 0, 0), (std::array<int, 3>{255 * 257, 255 * 257, 255 * 257}));
  EXPECT_EQ(PixelRgb16(image.Get(), 1, 0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(PixelRgb16(image.Get(), 2, 0), (std::array<int, 3>{25 * 257, 225 * 257, 225 * 257}));
}

WORD TakeRow(tagKimFileRecord*, const BYTE*, int32_t) { return KIM_OLD_OK; }
WORD StopAtOnce(tagKimFileRecord*, const BYTE*, int32_t) { return KIM_OLD_CANCELLED; }

TEST_F(TiffOlderForms, LoaderRefusals) {
  const fs::path folder = MakeTempDir();
  const fs::path mask = folder / "mask.tif";
  const BYTE row[1] = {0xF0};
  WriteOneRowTiff(mask, 8, PHOTOMETRIC_MASK, 1, 1, row);
  RunShell(folder, "convert -size 8x2 xc:red -compress none rgb.tif");
  const auto load = [](const fs::path& file, int bits, KimRowSink sink) {
    tagKimFileRecord record{};
    EXPECT_EQ(KimGetTIFFFileInfoW(&record, file.wstring().c_str(), 0), KIM_OLD_OK);
    if (bits) record.bitsPerPixel = static_cast<int16_t>(bits);
    record.rowSink = sink;
    return KimLoadTIFFFileA(&record, file.string().c_str(), 0, nullptr);
  };
  EXPECT_EQ(load(mask, 0, &TakeRow), KIM_OLD_READ_ERROR);
  EXPECT_EQ(load(folder / "rgb.tif", 0, &StopAtOnce), KIM_OLD_READ_ERROR);
  EXPECT_EQ(load(folder / "rgb.tif", 8, &TakeRow), KIM_OLD_WRONG_FORMAT);
  EXPECT_EQ(load(folder / "rgb.tif", 0, &TakeRow), KIM_OLD_OK);
  tagKimFileRecord record{};
  record.rowSink = &TakeRow;
  EXPECT_EQ(KimLoadTIFFFileA(&record, (folder / "missing.tif").string().c_str(), 0, nullptr), KIM_OLD_CANNOT_OPEN);
}

struct SaveCase {
  const char* name;
  int bits;
  uint32_t option;
  const char* scheme;    // as tiffinfo names it
  bool lossless;
};

TEST_F(TiffOlderForms, SavesWithTheCompressionOfTheOptionWord) {
  const SaveCase cases[] = {
      {"jpeg-on-8.tif", 8, 16, "Compression Scheme: None", true},
      {"packbits.tif", 8, 2, "Compression Scheme: PackBits", true},
      {"lzw.tif", 8, 4, "Compression Scheme: LZW", true},
      {"none.tif", 24, 1, "Compression Scheme: None", true},
      {"jpeg.tif", 24, 16, "Compression Scheme: JPEG", false},
      {"g4.tif", 1, 8, "Compression Scheme: CCITT Group 4", true},
      {"four.tif", 4, 1, "Compression Scheme: None", true},
  };
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 41x23 plasma:fractal -seed 5 -type truecolor BMP3:rgb.bmp && "
                   "convert rgb.bmp -colors 200 -type palette BMP3:p8.bmp && "
                   "convert rgb.bmp -colors 16 -type palette BMP3:p4.bmp && "
                   "convert rgb.bmp -monochrome BMP3:p1.bmp");
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const char* source = c.bits == 24 ? "rgb.bmp" : c.bits == 8 ? "p8.bmp" : c.bits == 4 ? "p4.bmp" : "p1.bmp";
    const KimImageRef image(KimLoadImageFromFileW((folder / source).wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr,
                                                  nullptr, nullptr));
    ASSERT_NE(image.Get(), 0u);
    ASSERT_EQ(KIMbpp(image.Get()), c.bits);
    tagKimFileRecord record = RecordOfImage(image.Get());
    record.saveOption = c.option;
    record.saveQuality = 95;
    const fs::path file = folder / c.name;
    ASSERT_EQ(KimSaveTIFFFileA(&record, file.string().c_str(), nullptr), KIM_OLD_OK);
    const std::string info = TiffInfoText(file);
    EXPECT_NE(info.find(c.scheme), std::string::npos) << info;
    EXPECT_NE(info.find("Software: Kelvo Lumiva"), std::string::npos);
    EXPECT_NE(info.find("Resolution: 96, 96 pixels/inch"), std::string::npos) << info;
    if (c.option == 4) {
      EXPECT_NE(info.find("Predictor: none 1"), std::string::npos) << info;
    }
    ExpectPixelsLikeImageMagick(image.Get(), file, c.lossless ? 0 : 12 * 257);
  }
}

TEST_F(TiffOlderForms, SavesCmykByTheFormulaAndRemovesAStoppedFile) {
  const fs::path folder = MakeTempDir();
  const KimImageRef image(KIMCreateImageFast(2, 1, 24, 0, nullptr));
  BYTE* bits = KIMGetBits(image.Get());
  const BYTE pixels[6] = {255, 255, 255, 40, 100, 200};  // white; blue 40, green 100, red 200
  std::memcpy(bits, pixels, sizeof pixels);
  tagKimFileRecord record = RecordOfImage(image.Get());
  record.saveOption = 0x40 | 1;
  const fs::path file = folder / "cmyk.tif";
  ASSERT_EQ(KimSaveTIFFFileA(&record, file.string().c_str(), nullptr), KIM_OLD_OK);
  TIFF* tiff = TIFFOpen(file.c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  uint16_t photometric = 0;
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  EXPECT_EQ(photometric, PHOTOMETRIC_SEPARATED);
  BYTE row[8] = {};
  ASSERT_EQ(TIFFReadScanline(tiff, row, 0, 0), 1);
  TIFFClose(tiff);
  // K = min(55, 155, 215) = 55; C = 255 - 200 - 55, M = 255 - 100 - 55, Y = 255 - 40 - 55.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(row), 8), std::string("\0\0\0\0\0\x64\xA0\x37", 8));

  record.rowSource = [](tagKimFileRecord*, BYTE*, int32_t) -> WORD { return KIM_OLD_CANCELLED; };
  const fs::path stopped = folder / "stopped.tif";
  EXPECT_EQ(KimSaveTIFFFileA(&record, stopped.string().c_str(), nullptr), KIM_OLD_CANCELLED);
  EXPECT_FALSE(fs::exists(stopped));
  record.rowSource = &RowOfImage;
  EXPECT_EQ(KimSaveTIFFFileA(&record, (folder / "no" / "such.tif").string().c_str(), nullptr), KIM_OLD_CANNOT_CREATE);
}

}  // namespace
