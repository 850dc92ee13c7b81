// SPDX-License-Identifier: GPL-3.0-or-later
// The TIFF stream writer: every depth, compression and colour model read back by libtiff, its
// tools and ImageMagick; bilevel and palette conventions; several pages with their metadata
// (EXIF and GPS sub-directories, XMP, IPTC, resolution, Software, DateTime); the settings
// form; failures.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/formats/tests/memory_stream.h"
#include "kba/formats/tests/png_test_support.h"
#include "kba/formats/tiff_codec.h"
#include "kba/formats/tiff_writer.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "tests/support/started_library.h"
#include "kba/kim_formats.h"
#include "kba/kim_metadata.h"
#include "kba/kim_pages.h"
#include "kba/kim_settings.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/iptc_record.h"
#include "kba/runtime/last_error.h"
#include "kba/formats/tests/reference_tools.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

// Drives the TIFF writer and judges the bytes by other readers. PatternImage builds an image, Save
// or SaveFile runs the stream writer over a MemoryStream, and the result goes to TiffFile,
// FirstScanline or a command-line tool. The tags, raw samples or decoded colours found there are
// compared with values taken from the source image or written into the test. A tool that fails to
// run fails its test.
class TiffWriter : public StartedLibrary {};

// 21 is deliberately not a multiple of 8: a bilevel row takes 3 bytes and leaves 3 unused bits in
// the last one, which the bit comparisons have to mask off.
constexpr int kWidth = 21;
constexpr int kHeight = 11;

// An image whose rows hold a pattern; palettes are the grey ramp, black and white at 1 bit, or
// distinct colours.
HIMAGE PatternImage(int bits, bool grey_ramp = false, int seed = 1, int width = kWidth, int height = kHeight) {
  const HIMAGE image = KimCreateImageEx(width, height, bits, 1, 0);
  BYTE* pixels = KIMGetBits(image);
  // Fills the row padding too, since the loop runs over whole scan lines. The sum wraps at 256,
  // and `seed` shifts the start of the pattern so that pages or masks differ from one another.
  for (int i = 0; i < KIMGetScanBytes(image) * height; ++i) pixels[i] = static_cast<BYTE>(i * 37 + seed * 11);
  if (bits <= 8) {
    RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
    for (int i = 0; i < (1 << bits); ++i) {
      // At 1 bit the two entries are 0 and 255; at 8 bits the level equals the index, which is the
      // ramp that the writer is expected to store as plain grey.
      const BYTE level = bits == 1 ? BYTE(i * 255) : BYTE(i);
      // RGBQUAD runs blue, green, red, so index 5 becomes blue 15, green 250, red 35. Blue and red
      // may wrap at 256, but green alone keeps every entry distinct.
      const RGBQUAD colour{BYTE(i * 3), BYTE(255 - i), BYTE(i * 7), 0};
      table[i] = grey_ramp || bits == 1 ? RGBQUAD{level, level, level, 0} : colour;
    }
  }
  return image;
}

// A `mask_bits` of 0 leaves the image without a mask. The mask has the default size, so the image
// must be kWidth by kHeight as well; seed 5 keeps its bytes different from those of an image with
// seed 1.
HIMAGE WithMask(HIMAGE image, int mask_bits) {
  if (mask_bits) KIMSetImageTransparentEx(image, PatternImage(mask_bits, true, 5));
  return image;
}

std::string Save(const std::vector<HIMAGE>& images, int code, int model = kTiffWriteRgb, int quality = 80,
                 KimProgressCallback progress = nullptr, void* user = nullptr) {
  MemoryStream stream;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value. After a failure the caller still gets whatever bytes reached the stream.
  EXPECT_EQ(KimSaveTIFFToStream(stream.stream(), images.data(), static_cast<int>(images.size()), code, quality, model,
                                0, progress, user),
            kKbaOk);
  return stream.bytes();
}

fs::path SaveFile(const std::vector<HIMAGE>& images, int code, int model = kTiffWriteRgb) {
  const fs::path file = MakeTempDir() / "written.tif";
  WriteFileBytes(file, Save(images, code, model));
  return file;
}

// libtiff's own reading of a written file, one directory at a time.
class TiffFile {
 public:
  // A file that libtiff rejects leaves a null handle; get() exposes it so that a test can assert
  // on it before reading fields.
  explicit TiffFile(const fs::path& file) : tiff_(TIFFOpen(file.c_str(), "r")) {}
  ~TiffFile() {
    if (tiff_) TIFFClose(tiff_);
  }
  TIFF* get() const { return tiff_; }

  // `T` must be exactly the type libtiff stores for the tag, because TIFFGetField takes an untyped
  // pointer: uint16_t for the photometric tag, float for a resolution, uint64_t for a directory
  // offset. An absent tag leaves the zero value, which is why tests compare with 0 to show that a
  // tag was not written.
  template <typename T>
  T Field(uint32_t tag) const {
    T value{};
    TIFFGetField(tiff_, tag, &value);
    return value;
  }
  bool Has(uint32_t tag) const {
    uint32_t count = 0;
    const void* data = nullptr;
    return TIFFGetField(tiff_, tag, &count, &data) == 1;
  }
  // Copies the text, as libtiff owns the memory behind the pointer. The result therefore outlives
  // a temporary TiffFile and a change of directory. An absent tag gives an empty string.
  std::string Text(uint32_t tag) const {
    const char* text = nullptr;
    return TIFFGetField(tiff_, tag, &text) ? text : "";
  }
  // For tags that libtiff returns as a count and a pointer. The count sets the length, so zero
  // bytes inside the data are kept.
  std::string Bytes(uint32_t tag) const {
    uint32_t count = 0;
    const char* data = nullptr;
    return TIFFGetField(tiff_, tag, &count, &data) ? std::string(data, count) : "";
  }

 private:
  TIFF* tiff_;
};

// libtiff's tool reads every strip of every directory without complaint.
void ExpectTiffinfoReadsData(const fs::path& file) {
  const auto run = RunProgram(ReferenceTool("tiffinfo"), {"-D", file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Messages on the error stream are checked as well, so a reported decoding error fails the test
  // even if the tool exits with 0.
  EXPECT_EQ(run.err.find("Error"), std::string::npos) << run.err;
}

// The fields up to `model` are the input: the source image, its mask and the writer's arguments.
// Those from `photometric` on are what the file must then show.
struct DepthCase {
  const char* name;
  int bits;
  bool greyRamp;
  int maskBits;
  // What a code yields can depend on the depth: 15 gives JPEG for 24-bit colour but no compression
  // for 8-bit grey and 48-bit images, while 16 gives JPEG for 8-bit grey.
  int code;
  int model;
  uint16_t photometric;
  // Counts an alpha sample as well, so 4 means either RGB with a mask or CMYK; the photometric
  // value tells them apart.
  uint16_t samples;
  uint16_t bitsPerSample;
  uint16_t compression;
  bool lossless;  // ImageMagick gives back the image's colours exactly
};

class TiffWriteDepth : public StartedLibrary, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(TiffWriteDepth, WritesTheColourModelAndCompressionThatTheReadersDecode) {
  const DepthCase& c = GetParam();
  ASSERT_FALSE(ReferenceTool("convert").empty() || ReferenceTool("tiffinfo").empty()) << "reference tools are missing";
  const KimImageRef image(WithMask(PatternImage(c.bits, c.greyRamp), c.maskBits));
  const fs::path file = SaveFile({image.Get()}, c.code, c.model);
  ExpectTiffinfoReadsData(file);
  {
    // The inner scope closes libtiff's handle before ImageMagick opens the same file.
    const TiffFile tiff(file);
    ASSERT_TRUE(tiff.get());
    EXPECT_EQ(tiff.Field<uint16_t>(TIFFTAG_PHOTOMETRIC), c.photometric);
    EXPECT_EQ(tiff.Field<uint16_t>(TIFFTAG_SAMPLESPERPIXEL), c.samples);
    EXPECT_EQ(tiff.Field<uint16_t>(TIFFTAG_BITSPERSAMPLE), c.bitsPerSample);
    EXPECT_EQ(tiff.Field<uint16_t>(TIFFTAG_COMPRESSION), c.compression);
    const bool dictionary = c.compression == COMPRESSION_LZW || c.compression == COMPRESSION_ADOBE_DEFLATE;
    // The predictor is expected only with LZW or Deflate and at least 8 bits per pixel.
    // Palette4Lzw thus expects 0, meaning no such tag, while Grey8Deflate expects horizontal
    // differencing.
    EXPECT_EQ(tiff.Field<uint16_t>(TIFFTAG_PREDICTOR), dictionary && c.bits >= 8 ? PREDICTOR_HORIZONTAL : 0);
    uint16_t extra_count = 0;
    const uint16_t* extra = nullptr;
    TIFFGetField(tiff.get(), TIFFTAG_EXTRASAMPLES, &extra_count, &extra);
    // Four samples imply an extra one only for RGB; in CMYK the fourth is black, so Cmyk24 expects
    // none although its image has a mask. The assertion is fatal because extra[0] is read next.
    ASSERT_EQ(extra_count, c.samples == 4 && c.photometric == PHOTOMETRIC_RGB ? 1 : 0);
    if (extra_count) {
      // Unassociated alpha means that the colours are stored without being multiplied by the mask,
      // which the exact colour comparison below also relies on.
      EXPECT_EQ(extra[0], EXTRASAMPLE_UNASSALPHA);
    }
    EXPECT_EQ(tiff.Has(TIFFTAG_COLORMAP), c.photometric == PHOTOMETRIC_PALETTE);
  }
  const std::vector<int> theirs = DecodeWithImageMagick(file);
  // Four values per pixel, 4 * 21 * 11 = 924 in all. A wrong size has to stop the test here, since
  // the loop below indexes the vector unchecked.
  ASSERT_EQ(theirs.size(), static_cast<size_t>(4 * kWidth * kHeight));
  // For JPEG, CMYK and Lab the check ends with a successful decode of the right size, as exact
  // colours can't be expected from them.
  if (!c.lossless) return;
  const HIMAGE mask = c.photometric == PHOTOMETRIC_RGB ? KIMGetImageTransparentImageEx(image.Get()) : 0;
  const bool deep = c.bits == 16 || c.bits == 48;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::array<int, 3> expected = PixelRgb(image.Get(), x, y);
      const int* magick = &theirs[static_cast<size_t>(4 * (y * kWidth + x))];
      for (int channel = 0; channel < 3; ++channel) {
        // The decoded values are on a 16-bit scale. An 8-bit value is widened by 257, so 255
        // becomes 65535, while values from 16-bit channels are compared as they are.
        EXPECT_EQ(magick[channel], expected[channel] * (deep ? 1 : 257)) << x << "," << y;
      }
      // Among the lossless cases four samples occur only with RGB and a mask, so the fourth value
      // is the mask's.
      if (c.samples == 4) {
        EXPECT_EQ(magick[3], MaskValue(mask, x, y) * (deep ? 1 : 257));
      }
    }
  }
}

constexpr int kRgb = kTiffWriteRgb;
// Several rows pin down a fallback rather than a plain match. A 16-bit mask on a 24-bit image adds
// no sample, a 32-bit image is written with three samples, and a 48-bit image stays RGB although
// CMYK was asked for.
INSTANTIATE_TEST_SUITE_P(
    Depths, TiffWriteDepth,
    ::testing::Values(
        DepthCase{"Bilevel", 1, false, 0, 1, kRgb, PHOTOMETRIC_MINISBLACK, 1, 1, COMPRESSION_NONE, true},
        DepthCase{"BilevelGroup4", 1, false, 0, 14, kRgb, PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4, true},
        DepthCase{"Palette4Lzw", 4, false, 0, 4, kRgb, PHOTOMETRIC_PALETTE, 1, 4, COMPRESSION_LZW, true},
        DepthCase{"Palette8PackBits", 8, false, 0, 2, kRgb, PHOTOMETRIC_PALETTE, 1, 8, COMPRESSION_PACKBITS, true},
        DepthCase{"Grey8Deflate", 8, true, 0, 6, kRgb, PHOTOMETRIC_MINISBLACK, 1, 8, COMPRESSION_ADOBE_DEFLATE, true},
        DepthCase{"Grey8Code15", 8, true, 0, 15, kRgb, PHOTOMETRIC_MINISBLACK, 1, 8, COMPRESSION_NONE, true},
        DepthCase{"Grey8Jpeg", 8, true, 0, 16, kRgb, PHOTOMETRIC_MINISBLACK, 1, 8, COMPRESSION_JPEG, false},
        DepthCase{"Grey16Lzw", 16, false, 0, 3, kRgb, PHOTOMETRIC_MINISBLACK, 1, 16, COMPRESSION_LZW, true},
        DepthCase{"Rgb24", 24, false, 0, 1, kRgb, PHOTOMETRIC_RGB, 3, 8, COMPRESSION_NONE, true},
        DepthCase{"Rgb24Mask8Lzw", 24, false, 8, 5, kRgb, PHOTOMETRIC_RGB, 4, 8, COMPRESSION_LZW, true},
        DepthCase{"Rgb24Mask16Ignored", 24, false, 16, 1, kRgb, PHOTOMETRIC_RGB, 3, 8, COMPRESSION_NONE, true},
        DepthCase{"Rgb24Jpeg", 24, false, 0, 15, kRgb, PHOTOMETRIC_RGB, 3, 8, COMPRESSION_JPEG, false},
        DepthCase{"Rgb32PackBits", 32, false, 0, 17, kRgb, PHOTOMETRIC_RGB, 3, 8, COMPRESSION_PACKBITS, true},
        DepthCase{"Rgb48Deflate", 48, false, 0, 6, kRgb, PHOTOMETRIC_RGB, 3, 16, COMPRESSION_ADOBE_DEFLATE, true},
        DepthCase{"Rgb48Mask16", 48, false, 16, 1, kRgb, PHOTOMETRIC_RGB, 4, 16, COMPRESSION_NONE, true},
        DepthCase{"Rgb48Code15", 48, false, 0, 15, kRgb, PHOTOMETRIC_RGB, 3, 16, COMPRESSION_NONE, true},
        DepthCase{"Rgb48AsCmyk", 48, false, 0, 1, kTiffWriteCmyk, PHOTOMETRIC_RGB, 3, 16, COMPRESSION_NONE, true},
        DepthCase{"Cmyk24", 24, false, 8, 4, kTiffWriteCmyk, PHOTOMETRIC_SEPARATED, 4, 8, COMPRESSION_LZW, false},
        DepthCase{"Lab24", 24, false, 0, 1, kTiffWriteCieLab, PHOTOMETRIC_CIELAB, 3, 8, COMPRESSION_NONE, false},
        DepthCase{"Lab48", 48, false, 0, 4, kTiffWriteCieLab, PHOTOMETRIC_CIELAB, 3, 16, COMPRESSION_LZW, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The raw samples of the first row of the first directory.
std::vector<BYTE> FirstScanline(const fs::path& file) {
  const TiffFile tiff(file);
  // libtiff gives the size of a decoded row, including a partly used last byte: 3 bytes for 21
  // bilevel pixels, 84 for 21 CMYK pixels.
  std::vector<BYTE> row(static_cast<size_t>(TIFFScanlineSize(tiff.get())));
  // The scanline call undoes the compression but converts no colours, so callers see the samples
  // in the file's own colour model. 16-bit samples arrive in the byte order of the machine.
  EXPECT_EQ(TIFFReadScanline(tiff.get(), row.data(), 0, 0), 1);
  return row;
}

TEST_F(TiffWriter, CmykSamplesGiveTheColoursBackByTheSubtractiveRule) {
  const KimImageRef image(PatternImage(24));
  const std::vector<BYTE> row = FirstScanline(SaveFile({image.Get()}, 1, kTiffWriteCmyk));
  for (int x = 0; x < kWidth; ++x) {
    const std::array<int, 3> expected = PixelRgb(image.Get(), x, 0);
    const BYTE* cmyk = &row[static_cast<size_t>(4 * x)];
    // Each colour must come back exactly as 255 minus its ink minus black: with an ink of 20 and a
    // black of 55 the channel has to be 180. One unit of rounding in the writer would fail this.
    for (int channel = 0; channel < 3; ++channel) EXPECT_EQ(255 - cmyk[channel] - cmyk[3], expected[channel]);
  }
}

TEST_F(TiffWriter, LabSamplesOfGreysHaveNoChromaAndFollowTheLightness) {
  // One row of three pixels: black, middle grey and white. Pixel 0 is not filled in here, so the
  // test counts on a new image being black.
  for (const int bits : {24, 48}) {
    const KimImageRef image(KimCreateImageEx(3, 1, bits, 1, 0));
    BYTE* pixels = KIMGetBits(image.Get());
    // Filling bytes gives 0x80 per channel at 24 bits and 0x8080 at 48 bits. Both are the same
    // share of full scale, 128/255 = 32896/65535, so one expected lightness serves both depths.
    std::memset(pixels + bits / 8, 0x80, static_cast<size_t>(bits / 8));   // middle grey
    std::memset(pixels + bits / 4, 0xFF, static_cast<size_t>(bits / 8));   // white
    const std::vector<BYTE> row = FirstScanline(SaveFile({image.Get()}, 1, kTiffWriteCieLab));
    const int sample = bits / 24;
    // Samples are read as signed because a* and b* are two's complement. Lightness is unsigned, so
    // its checks mask the result with `full`: at 8 bits white reads as -1, and -1 & 255 gives 255
    // again.
    auto value = [&](int pixel, int channel) {
      const BYTE* at = &row[static_cast<size_t>((3 * pixel + channel) * sample)];
      if (sample == 1) return static_cast<int>(static_cast<int8_t>(at[0]));
      return static_cast<int>(static_cast<int16_t>(at[0] | at[1] << 8));
    };
    const int full = sample == 1 ? 255 : 65535;
    EXPECT_EQ(value(0, 0) & full, 0) << bits;
    EXPECT_NEAR(static_cast<double>(value(1, 0) & full) / full, 0.54, 0.01) << bits;  // L* of sRGB 128 is 54
    EXPECT_EQ(value(2, 0) & full, full) << bits;
    for (int pixel = 0; pixel < 3; ++pixel) {
      // A neutral colour may be off by one 8-bit step through rounding. 16-bit chroma is scaled by
      // 256, so the same allowance is 256 there.
      EXPECT_LE(std::abs(value(pixel, 1)), sample == 1 ? 1 : 256) << bits;
      EXPECT_LE(std::abs(value(pixel, 2)), sample == 1 ? 1 : 256) << bits;
    }
  }
}

TEST_F(TiffWriter, BilevelBitsFollowThePhotometricConvention) {
  const KimImageRef image(PatternImage(1));
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image.Get()));
  // With the entries swapped a 0 bit is white. That already matches min-is-white, so the Group 4
  // file must hold the bits unchanged, while the min-is-black file must hold them inverted or the
  // picture would turn negative.
  std::swap(table[0], table[1]);  // white first
  // Takes only the 3 bytes that hold pixels and leaves out the padding of the scan line, to line
  // up with libtiff's row.
  const std::vector<BYTE> packed(RowFromTop(image.Get(), 0), RowFromTop(image.Get(), 0) + (kWidth + 7) / 8);
  struct Case {
    int code;
    uint16_t photometric;
    bool inverted;
  };
  for (const Case c : {Case{14, PHOTOMETRIC_MINISWHITE, false}, Case{1, PHOTOMETRIC_MINISBLACK, true}}) {
    const fs::path file = SaveFile({image.Get()}, c.code);
    EXPECT_EQ(TiffFile(file).Field<uint16_t>(TIFFTAG_PHOTOMETRIC), c.photometric);
    const std::vector<BYTE> row = FirstScanline(file);
    for (size_t i = 0; i < row.size(); ++i) {
      // In the last byte only 21 % 8 = 5 pixels count, so the mask is 0xFF << 3, cut to 0xF8. This
      // needs a width that is not a multiple of 8; otherwise the shift would be 8 and the last
      // byte would go unchecked.
      const BYTE mask = i + 1 < row.size() ? 0xFF : static_cast<BYTE>(0xFF << (8 - kWidth % 8));
      EXPECT_EQ(row[i] & mask, (c.inverted ? ~packed[i] : packed[i]) & mask) << c.code << " byte " << i;
    }
  }
}

TEST_F(TiffWriter, AGreyRampWithOneEntryChangedIsWrittenAsAPalette) {
  const KimImageRef image(PatternImage(8, true));
  // Only red changes, so entry 200 becomes (7, 200, 200). A check that looked at one channel, or
  // only at the ends of the ramp, could still take the table for grey.
  KimColorTable(KIMGetBitmapInfoHeader(image.Get()))[200].rgbRed = 7;
  // The handle is kept in a variable because the colour map pointers fetched below point into
  // libtiff's memory and end with it.
  const TiffFile tiff(SaveFile({image.Get()}, 1));
  EXPECT_EQ(tiff.Field<uint16_t>(TIFFTAG_PHOTOMETRIC), PHOTOMETRIC_PALETTE);
  uint16_t* red = nullptr;
  uint16_t* green = nullptr;
  uint16_t* blue = nullptr;
  ASSERT_TRUE(TIFFGetField(tiff.get(), TIFFTAG_COLORMAP, &red, &green, &blue));
  // TIFF colour maps have 16-bit entries, so 8-bit levels are widened by 257: 7 becomes 1799 and
  // 255 becomes 65535.
  EXPECT_EQ(red[200], 7 * 257);
  EXPECT_EQ(green[200], 200 * 257);
  EXPECT_EQ(blue[255], 255 * 257);
}

TEST_F(TiffWriter, LumaChromaPagesAreWrittenAsColourAndLeftAsTheyAre) {
  const KimImageRef image(KimCreateImageEx(1, 1, 24, 1, 0));
  BYTE* pixel = KIMGetBits(image.Get());
  pixel[0] = 100;  // Y
  pixel[1] = 150;  // Cb
  pixel[2] = 90;   // Cr
  // Marks the three bytes as luma and chroma; without this they would be taken for blue, green and
  // red.
  KimLockImage(image.Get(), kKimLockRead)->color_space = 3;
  const std::vector<BYTE> row = FirstScanline(SaveFile({image.Get()}, 1));
  // In file order red, green, blue. Red is 100 + 1.402 * (90 - 128), about 46.7, and blue is 100 +
  // 1.772 * (150 - 128), about 138.98, yet 138 is expected: the exact values also pin down the
  // converter's rounding.
  EXPECT_EQ(row, (std::vector<BYTE>{47, 119, 138}));
  // The conversion must work on a copy; the caller's pixels keep their luma and chroma.
  EXPECT_EQ(pixel[0], 100);
  BYTE triple[3] = {100, 150, 90};
  TiffYCbCrToBGR(triple);
  // The helper converts in place to blue, green, red, so blue comes first here, whereas it is last
  // in the file.
  EXPECT_EQ(triple[0], 138);
}

// A 3-page image: the first page with EXIF (and GPS), XMP and a resolution per metre, the
// second with IPTC and a resolution per inch, the third with XMP.
struct PagedImage {
  KimImageRef first{PatternImage(24)};

  PagedImage() {
    CExifData exif;
    const char make[] = "Maker of cameras";
    const uint16_t orientation = 6;
    const uint32_t exposure[2] = {1, 250};
    const BYTE latitude_ref[2] = {'N', 0};
    exif.SetEntry(ExifEntry(0x010F, kExifTypeAscii, sizeof(make), make));
    exif.SetEntry(ExifEntry(kExifTagOrientation, kExifTypeShort, 1, &orientation));
    exif.SetEntry(ExifEntry(0x829A, kExifTypeRational, 1, exposure));
    // The value 1 is merely borrowed from `exposure` and is no real offset; the content of the GPS
    // directory is in `sub`, which is filled before the entry is moved into the block.
    ExifEntry gps(kExifTagGPSIFD, kExifTypeLong, 1, &exposure[0]);
    gps.sub = std::make_unique<CVirtualIFD>();
    gps.sub->Set(ExifEntry(1, kExifTypeAscii, 2, latitude_ref));
    exif.main().Set(std::move(gps));
    const KimImageRef second(PatternImage(8, true, 2));
    const KimImageRef third(PatternImage(1, false, 3));
    {
      const KimImageLock object(first.Get(), kKimLockWrite);
      // The image gets a heap copy because `exif` is local to the constructor.
      object->exif_data = new CExifData(exif);
      object->resolution_unit = 3;
      // 11811 per metre is 118.11 per centimetre, the form in which the test expects to find it in
      // the file.
      object->x_resolution = 11811;
      object->y_resolution = 11811;
    }
    {
      const KimImageLock object(second.Get(), kKimLockWrite);
      object->resolution_unit = 1;
      object->x_resolution = 300;
      object->y_resolution = 150;
      object->iptc_data = new PhotoInfo;
      object->iptc_data->datasets.push_back(IPTCDataSet{2, 120, {'c', 'a', 'p'}});
    }
    // Attached before the pages are added: the third page is added as a copy made from `third`, so
    // its metadata has to be in place by then.
    AttachXmp(first.Get(), kXmp);
    AttachXmp(third.Get(), kXmp);
    // Using the current page count as the position appends, which keeps the order first, second,
    // third.
    KimAddPage(first.Get(), KIMCreateImageFrom(second.Get(), 1), KimGetPageCount(first.Get()));
    KimAddPage(first.Get(), KIMCreateImageFrom(third.Get(), 1), KimGetPageCount(first.Get()));
  }

  static constexpr char kXmp[] = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>";
};

TEST_F(TiffWriter, WritesEveryPageWithItsOwnMetadataAndTheExifOfTheFirstOnly) {
  ASSERT_FALSE(ReferenceTool("tiffdump").empty() || ReferenceTool("identify").empty()) << "reference tools are missing";
  KimSetApplicationName(L"Tester");
  const PagedImage image;
  ASSERT_EQ(KimGetPageCount(image.first.Get()), 3);
  // A single handle is passed, so the three directories have to come from the pages inside the
  // image.
  const fs::path file = SaveFile({image.first.Get()}, 4);
  ExpectTiffinfoReadsData(file);
  // The bar ends the text for each page, so the part before the first one belongs to page one. Its
  // exposure of 1/250 reads as 0.004.
  const auto identified = RunProgram(ReferenceTool("identify"), {"-format", "%[EXIF:ExposureTime]|", file.string()});
  EXPECT_EQ(identified.exit_code, 0) << identified.err;
  EXPECT_EQ(identified.out.substr(0, identified.out.find('|')), "0.004");
  const auto dumped = RunProgram(ReferenceTool("tiffdump"), {file.string()});
  EXPECT_NE(dumped.out.find("34665 (0x8769) LONG (4) 1<"), std::string::npos) << dumped.out;
  EXPECT_NE(dumped.out.find("34853 (0x8825) LONG (4) 1<"), std::string::npos) << dumped.out;
  // The image's own block was updated for the file.
  EXPECT_EQ(KbaExifGetDataPtr(image.first.Get())->GetEntry(kExifTagOrientation)->Number(), 1u);

  const TiffFile tiff(file);
  ASSERT_TRUE(tiff.get());
  ASSERT_EQ(TIFFNumberOfDirectories(tiff.get()), 3);
  // "YYYY:MM:DD HH:MM:SS"
  auto is_date_time = [](const std::string& text) {
    // A `d` stands for any digit; the colons and the space must match literally.
    const std::string shape = "dddd:dd:dd dd:dd:dd";
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
      if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
    }
    return true;
  };
  // One row per page. Zeros for the third page mean that it has no resolution tags, so its unit is
  // not compared.
  const struct {
    bool exif;
    bool xmp;
    bool iptc;
    float x;
    float y;
    uint16_t unit;
  } pages[] = {{true, true, false, 118.11f, 118.11f, RESUNIT_CENTIMETER},
               {false, false, true, 300, 150, RESUNIT_INCH},
               {false, true, false, 0, 0, RESUNIT_INCH}};
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(TIFFSetDirectory(tiff.get(), static_cast<tdir_t>(index)));
    const auto& page = pages[index];
    EXPECT_EQ(tiff.Field<uint64_t>(TIFFTAG_EXIFIFD) != 0, page.exif);
    EXPECT_EQ(tiff.Field<uint64_t>(TIFFTAG_GPSIFD) != 0, page.exif);
    EXPECT_EQ(tiff.Text(TIFFTAG_MAKE), page.exif ? "Maker of cameras" : "");
    // The source orientation was 6, but the file must say 1, and only where there is EXIF data.
    EXPECT_EQ(tiff.Field<uint16_t>(TIFFTAG_ORIENTATION), page.exif ? 1 : 0);
    EXPECT_EQ(tiff.Text(TIFFTAG_SOFTWARE), "Tester");
    EXPECT_TRUE(is_date_time(tiff.Text(TIFFTAG_DATETIME))) << tiff.Text(TIFFTAG_DATETIME);
    EXPECT_EQ(tiff.Bytes(TIFFTAG_XMLPACKET).find("xmpmeta") != std::string::npos, page.xmp);
    // The dataset is the marker 0x1C, record 2, dataset 120 (0x78), a two-byte length of 3 and the
    // text. The literal is split because `c` and `a` would otherwise continue the hex escape, and
    // the length 8 is given because of the zero byte inside.
    EXPECT_EQ(tiff.Bytes(TIFFTAG_RICHTIFFIPTC), page.iptc ? std::string("\x1C\x02\x78\x00\x03" "cap", 8) : "");
    EXPECT_FLOAT_EQ(tiff.Field<float>(TIFFTAG_XRESOLUTION), page.x);
    EXPECT_FLOAT_EQ(tiff.Field<float>(TIFFTAG_YRESOLUTION), page.y);
    if (page.x > 0) {
      EXPECT_EQ(tiff.Field<uint16_t>(TIFFTAG_RESOLUTIONUNIT), page.unit);
    }
  }
  // The sub-directories hold the block's entries.
  ASSERT_TRUE(TIFFSetDirectory(tiff.get(), 0));
  // The offset must be read while directory 0 is current, hence the step back after the loop. This
  // call then makes the EXIF directory current, so the Field calls below read from there.
  ASSERT_TRUE(TIFFReadEXIFDirectory(tiff.get(), tiff.Field<uint64_t>(TIFFTAG_EXIFIFD)));
  EXPECT_FLOAT_EQ(tiff.Field<float>(EXIFTAG_EXPOSURETIME), 1.0f / 250);
  // PagedImage sets neither the colour space nor the pixel width, so both entries must come from
  // the writer; 0xFFFF is EXIF's value for uncalibrated.
  EXPECT_EQ(tiff.Field<uint16_t>(EXIFTAG_COLORSPACE), 0xFFFF);
  EXPECT_EQ(tiff.Field<uint32_t>(EXIFTAG_PIXELXDIMENSION), static_cast<uint32_t>(kWidth));
}

// Both resolutions are written as the image has them, as tiffinfo and exiftool read them; the
// first directory of unequal ones carries the special-data field, so the file reopens at its
// own size, while equal ones add no field.
TEST_F(TiffWriter, WritesBothResolutionsAndReopensAtItsOwnSize) {
  struct Case {
    double y;
    bool marked;
    const char* shown;
  };
  for (const Case& c :
       {Case{150, true, "Resolution: 300, 150 pixels/inch"}, Case{300, false, "Resolution: 300, 300 pixels/inch"}}) {
    SCOPED_TRACE(c.shown);
    const KimImageRef image(PatternImage(24));
    {
      const KimImageLock object(image.Get(), kKimLockWrite);
      object->resolution_unit = 1;
      object->x_resolution = 300;
      object->y_resolution = c.y;
    }
    const fs::path file = SaveFile({image.Get()}, 1);
    const auto info = RunProgram(ReferenceTool("tiffinfo"), {file.string()});
    EXPECT_NE(info.out.find(c.shown), std::string::npos) << info.out;
    // With -s3 exiftool prints bare values, one per line, so the whole output can be compared.
    const auto exif = RunProgram(ReferenceTool("exiftool"), {"-s3", "-XResolution", "-YResolution", file.string()});
    EXPECT_EQ(exif.out, "300\n" + std::to_string(static_cast<int>(c.y)) + "\n") << exif.err;
    const auto dumped = RunProgram(ReferenceTool("tiffdump"), {file.string()});
    EXPECT_EQ(dumped.out.find("50776 (0xc658)") != std::string::npos, c.marked) << dumped.out;

    MemoryStream stream(ReadFileBytes(file));
    tagKimLoadContext context{};
    context.flags = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_PIXELS;
    ASSERT_EQ(KimLoadTIFFFromStream(stream.stream(), &context, nullptr, nullptr), kKbaOk);
    const KimImageRef reopened(context.image);
    // Unequal resolutions must not make the reader stretch the picture: it is still 21 by 11 at
    // 300 by 150.
    EXPECT_EQ(KIMWidth(reopened.Get()), kWidth);
    EXPECT_EQ(KIMHeight(reopened.Get()), kHeight);
    EXPECT_EQ(context.yResolution, c.y);
  }
}

TEST_F(TiffWriter, SoftwareFallsBackToTheSuiteNameForAnEmptyApplicationName) {
  KimSetApplicationName(L"");
  const KimImageRef image(PatternImage(24));
  EXPECT_EQ(TiffFile(SaveFile({image.Get()}, 1)).Text(TIFFTAG_SOFTWARE), "Kelvo Lumiva");
}

TEST_F(TiffWriter, DateTimeTextHasAFourDigitYearAndZeroFilledParts) {
  std::tm moment{};
  // Years count from 1900 and months from 0, so 111 and 1 give 2011 and 02; the day is used as it
  // is.
  moment.tm_year = 111;
  moment.tm_mon = 1;
  moment.tm_mday = 3;
  moment.tm_hour = 7;
  moment.tm_min = 5;
  moment.tm_sec = 9;
  EXPECT_EQ(TiffDateTimeText(moment), "2011:02:03 07:05:09");
}

TEST_F(TiffWriter, SeveralImagesGiveOneDirectoryPerPageSkippingEmptyEntries) {
  const KimImageRef first(PatternImage(24));
  const KimImageRef second(PatternImage(8, true));
  // The empty handle sits in the middle, so stopping at it would give one directory and writing it
  // would give three.
  const TiffFile tiff(SaveFile({first.Get(), 0, second.Get()}, 1));
  EXPECT_EQ(TIFFNumberOfDirectories(tiff.get()), 2);
}

int CountCall(int, int, void* user) {
  ++*static_cast<int*>(user);
  return -1;  // writers are not stopped
}

TEST_F(TiffWriter, ReportsColourRowsEvery64thRowAndOtherRowsEachAndIsNotStopped) {
  // 130 rows are two groups of 64 and a rest of 2, which makes 3 calls for colour; the 8-bit image
  // reports all 130 rows. Save also expects success, which shows that the callback's -1 is
  // ignored.
  for (const auto& [bits, calls] : {std::pair{24, 3}, std::pair{8, 130}}) {
    const KimImageRef image(PatternImage(bits, true, 1, 5, 130));
    int count = 0;
    Save({image.Get()}, 1, kTiffWriteRgb, 80, &CountCall, &count);
    EXPECT_EQ(count, calls) << bits;
  }
}

TEST_F(TiffWriter, SettingsChooseCompressionQualityAndColourModel) {
  const KimImageRef image(PatternImage(24));
  struct Case {
    UINT compression;
    double quality;
    UINT mode;
    uint16_t written;
    uint16_t photometric;
  };
  // 0, 19 and 25 end up uncompressed, and quality 0 still gives JPEG. Modes 5 and 7 select CMYK
  // and Lab, while mode 4 falls back to RGB.
  const Case cases[] = {
      {19, 80, 0, COMPRESSION_NONE, PHOTOMETRIC_RGB},       {25, 80, 0, COMPRESSION_NONE, PHOTOMETRIC_RGB},
      {0, 80, 0, COMPRESSION_NONE, PHOTOMETRIC_RGB},        {20, 80, 0, COMPRESSION_LZW, PHOTOMETRIC_RGB},
      {16, 0, 0, COMPRESSION_JPEG, PHOTOMETRIC_RGB},        {1, 80, 5, COMPRESSION_NONE, PHOTOMETRIC_SEPARATED},
      {1, 80, 7, COMPRESSION_NONE, PHOTOMETRIC_CIELAB},     {1, 80, 4, COMPRESSION_NONE, PHOTOMETRIC_RGB}};
  for (const Case& c : cases) {
    tagKbaFormatInfo settings{};
    settings.format_id = kKimFormatTIFF;
    settings.compression = c.compression;
    settings.quality = c.quality;
    settings.mode = c.mode;
    MemoryStream stream;
    ASSERT_EQ(KimWriteTIFFToStream(stream.stream(), image.Get(), &settings, nullptr, nullptr), kKbaOk);
    const fs::path file = MakeTempDir() / "settings.tif";
    WriteFileBytes(file, stream.bytes());
    const TiffFile tiff(file);
    EXPECT_EQ(tiff.Field<uint16_t>(TIFFTAG_COMPRESSION), c.written) << c.compression;
    EXPECT_EQ(tiff.Field<uint16_t>(TIFFTAG_PHOTOMETRIC), c.photometric) << c.mode;
  }
}

TEST_F(TiffWriter, FailuresGiveTheirCodesAlsoAsTheThreadsError) {
  const KimImageRef image(PatternImage(24, false, 1, 200, 200));
  const KimImageRef empty(KIMCreateEmptyImage());
  struct Case {
    const char* name;
    HIMAGE image;
    size_t writeLimit;
    int32_t expected;
  };
  // The large image has 120000 bytes of pixels, so a limit of 4096 breaks off in the middle of
  // writing, while a limit of 0 fails at the very first byte and has a code of its own.
  const Case cases[] = {{"no bitmap header", empty.Get(), SIZE_MAX, kKbaFailed},
                        {"short write", image.Get(), 4096, kKbaWriteError},
                        {"nothing written", image.Get(), 0, kKbaCannotOpen}};
  for (const Case& c : cases) {
    MemoryStream stream;
    stream.set_write_limit(c.writeLimit);
    const HIMAGE images[1] = {c.image};
    EXPECT_EQ(KimSaveTIFFToStream(stream.stream(), images, 1, 1, 80, kTiffWriteRgb, 0, nullptr, nullptr), c.expected)
        << c.name;
    // Neighbouring cases expect different codes, so an error left over from the case before can't
    // pass for the new one.
    EXPECT_EQ(KbaGetLastError(), c.expected) << c.name;
  }
  EXPECT_EQ(KimSaveTIFFToStream(nullptr, nullptr, 0, 1, 80, kTiffWriteRgb, 0, nullptr, nullptr), kKbaBadArgument);
}

}  // namespace
