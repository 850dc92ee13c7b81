// SPDX-License-Identifier: GPL-3.0-or-later
// The older TIFF forms by path: the row-by-row loader over libtiff's strips and the row-by-row
// saver through the library's stream and libtiff.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "kba/formats/older_forms.h"
#include "kba/formats/tiff_codec.h"
#include "kba/formats/tiff_decode.h"
#include "kba/formats/tiff_predicted_rows.h"
#include "kba/formats/tiff_stream.h"
#include "kba/formats/tiff_write_helpers.h"
#include "kba/formats/tiff_writer.h"
#include "kba/kim/file_access_scopes.h"
#include "kba/kim/icm/profile_files.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_icm.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/metadata/exif_io.h"
#include "platform/ui/bell.h"

namespace {

// Loads and saves TIFF pictures a row at a time through a caller's record. Loading opens the file,
// turns the directory into a RowPlan, fills the record's palette for grey or palette pictures,
// then decodes strip by strip and hands each converted row to rowSink. Saving fixes a SaveLayout
// first, sets the tags from it, pulls rows from rowSource into a strip buffer and writes the
// directory after the last strip. Plan and layout are settled before the first row and stay
// unchanged while rows pass. The row converters do no checks of their own and rely on PlanRows
// having refused what they can't handle.
constexpr char kOlderSoftware[] = "Kelvo Lumiva";
// The compression takes the low six bits of the option word and kSaveCmyk is the next bit up, so
// neither choice disturbs the other.
constexpr uint32_t kCompressionBits = 0x3F;
constexpr uint32_t kSaveCmyk = 0x40;
constexpr float kOlderDpi = 96.0F;

struct TiffHandleCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffHandleCloser>;

// The cast drops the fraction before the clamp, so 240.2 gives 240 and -3.7 gives 0.
BYTE Clamp255(double value) { return static_cast<BYTE>(std::clamp(static_cast<int>(value), 0, 255)); }

// ---- Loading -----------------------------------------------------------------------------------

// How one stored row becomes a row of the record's layout.
struct RowPlan {
  TiffDirectory d;
  int target = 0;            // depth of the record's rows: 1, 4, 8, 24 or 32
  int sampleBytes = 1;       // bytes of one sample, for 8 bits and more
  // Stays 0 unless PlanRows accepts a Lab directory. The plan doesn't release it; LoadRows hands
  // it to a KimImageRef.
  HIMAGE labRow = 0;         // one-row image for the Lab conversion
  bool differences = false;  // the strips hold the horizontal predictor's differences
};

// The value of pixel x of a one-sample row: the sample of up to 8 bits, or the high byte of a
// 16-bit one.
BYTE SampleValue(const RowPlan& plan, const BYTE* stored, uint32_t x) {
  const int bits = plan.d.bits;
  if (bits >= 8) return stored[x * plan.d.pixelBytes + plan.d.highByte];
  // Samples are packed from the high bit down. With 4 bits, pixel 3 starts at bit 12: byte 1,
  // shift 8 - 4 - 4 = 0, so the low half of that byte.
  const uint32_t bit = x * bits;
  return static_cast<BYTE>((stored[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1));
}

// Puts `value` as pixel x into a row of 1, 4 or 8 bits.
void PutIndex(BYTE* row, int depth, uint32_t x, BYTE value) {
  // The depths below 8 only OR their bits in, so the row must be zeroed beforehand, as
  // DeliverStrips does for each row. Pixel 0 takes the high bits of its byte.
  if (depth == 8) row[x] = value;
  else if (depth == 4) row[x / 2] |= static_cast<BYTE>((value & 0x0F) << (x % 2 ? 0 : 4));
  else row[x / 8] |= static_cast<BYTE>((value & 1) << (7 - x % 8));
}

void PutBgr(const RowPlan& plan, BYTE* row, uint32_t x, BYTE blue, BYTE green, BYTE red) {
  // In 32-bit rows the fourth byte of the pixel isn't written here.
  BYTE* pixel = row + static_cast<size_t>(x) * (plan.target == 32 ? 4 : 3);
  pixel[0] = blue;
  pixel[1] = green;
  pixel[2] = red;
}

// Grey, bilevel and palette rows: indexes for records of up to 8 bits, colours through the
// record's palette for deeper ones.
void ConvertIndexedRow(const RowPlan& plan, const tagKimFileRecord& record, const BYTE* stored, BYTE* row) {
  for (uint32_t x = 0; x < plan.d.width; ++x) {
    const BYTE value = SampleValue(plan, stored, x);
    // The index is stored unscaled: a bilevel picture in an 8-bit record gives indexes 0 and 1,
    // and the palette gives them their colours. PlanRows has made sure that the index fits the
    // target depth.
    if (plan.target <= 8) {
      PutIndex(row, plan.target, x, value);
    } else {
      const KimPaletteEntry& colour = record.palette[value];
      PutBgr(plan, row, x, colour.blue, colour.green, colour.red);
    }
  }
}

// Rows of three 8-bit samples into rows of three bytes.
bool ThreeByteRgbRows(const RowPlan& plan) {
  return plan.d.photometric == PHOTOMETRIC_RGB && plan.d.bits == 8 && plan.d.pixelBytes == 3 && plan.target == 24;
}

void ConvertRgbRow(const RowPlan& plan, const BYTE* stored, BYTE* row) {
  // Such rows take one exchange of the outer two samples, or their differences summed on the way.
  if (plan.differences) return TiffSumRgbDifferencesToBgr8(stored, row, plan.d.width);
  if (ThreeByteRgbRows(plan)) return KimSwapRedBlue(stored, row, plan.d.width);
  // The general case covers 16-bit samples, extra samples and 32-bit targets. With three 16-bit
  // samples, red is read at byte high, green at 2 + high and blue at 4 + high; stepping by
  // pixelBytes passes over samples after the third.
  const int high = plan.d.highByte;
  for (uint32_t x = 0; x < plan.d.width; ++x) {
    const BYTE* pixel = stored + static_cast<size_t>(x) * plan.d.pixelBytes;
    PutBgr(plan, row, x, pixel[2 * plan.sampleBytes + high], pixel[plan.sampleBytes + high], pixel[high]);
  }
}

void ConvertCmykRow(const RowPlan& plan, const BYTE* stored, BYTE* row) {
  const int high = plan.d.highByte;
  const int s = plan.sampleBytes;
  for (uint32_t x = 0; x < plan.d.width; ++x) {
    const BYTE* pixel = stored + static_cast<size_t>(x) * plan.d.pixelBytes;
    const int k = pixel[3 * s + high];
    // Ink and black are both taken from 255, with a floor of 0. For k = 55, an ink of 100 leaves
    // 100, while an ink of 220 would give -20 and becomes 0.
    auto channel = [&](int ink) { return static_cast<BYTE>(std::max(0, 255 - k - ink)); };
    // Cyan, magenta and yellow lower red, green and blue in turn, so the third ink comes first in
    // the blue-green-red pixel.
    PutBgr(plan, row, x, channel(pixel[2 * s + high]), channel(pixel[s + high]), channel(pixel[high]));
  }
}

void ConvertYCbCrRow(const RowPlan& plan, const BYTE* stored, BYTE* row) {
  for (uint32_t x = 0; x < plan.d.width; ++x) {
    const BYTE* pixel = stored + static_cast<size_t>(x) * plan.d.pixelBytes;
    const double y = pixel[0];
    // Cb and Cr are centred on 128. For Y = 100, Cb = 128, Cr = 228 the pixel becomes red 240,
    // green 28, blue 100. Reading three bytes per pixel works only without subsampling, which
    // PlanRows checks.
    const double cb = pixel[1] - 128.0;
    const double cr = pixel[2] - 128.0;
    PutBgr(plan, row, x, Clamp255(y + 1.772 * cb), Clamp255(y - (0.34414 * cb + 0.71414 * cr)),
           Clamp255(y + 1.402 * cr));
  }
}

// CIE Lab rows go through the colour layer's Lab conversion, one row image at a time.
bool ConvertLabRow(const RowPlan& plan, const BYTE* stored, BYTE* row) {
  std::vector<BYTE> triplets(static_cast<size_t>(plan.d.width) * 4, 0);
  TiffRow lab{stored, triplets.data(), nullptr, plan.d.width, plan.d.pixelBytes, plan.d.bits, 0, plan.d.highByte};
  TiffRowLabToTriplets(lab);
  // The result lands in plan.labRow, which is one row high and is overwritten for each row, so it
  // has to be copied out before the next call.
  if (!KimAdobeLab2RGB(triplets.data(), 24, plan.labRow, nullptr, 0)) return false;
  const BYTE* bgr = KIMGetBits(plan.labRow);
  for (uint32_t x = 0; x < plan.d.width; ++x) PutBgr(plan, row, x, bgr[3 * x], bgr[3 * x + 1], bgr[3 * x + 2]);
  return true;
}

// A 16-bit colour map level as the nearest 8-bit one.
BYTE Level8(uint16_t level) { return static_cast<BYTE>((level * 255U + 32767U) / 65535U); }

bool IndexedPhotometric(uint16_t photometric) {
  return photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK ||
         photometric == PHOTOMETRIC_PALETTE;
}

// The palette of a grey or palette directory: a ramp over the sample's levels (falling for
// white-is-zero), or the colour map.
void FillRecordPalette(TIFF* tiff, const RowPlan& plan, tagKimFileRecord& record) {
  // A 16-bit grey sample is reduced to its high byte by SampleValue, so its palette has 256 levels
  // like that of an 8-bit one.
  const int bits = std::min<int>(plan.d.bits, 8);
  const int entries = 1 << bits;
  uint16_t* red = nullptr;
  uint16_t* green = nullptr;
  uint16_t* blue = nullptr;
  // A palette directory without a colour map falls back to the rising grey ramp.
  const bool map = plan.d.photometric == PHOTOMETRIC_PALETTE && TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue);
  for (int i = 0; i < entries; ++i) {
    if (map) {
      record.palette[i] = {Level8(red[i]), Level8(green[i]), Level8(blue[i])};
      continue;
    }
    // The ramp spans 0 to 255 at any depth: 4 bits step by 17, so index 5 is 85, or 170 when white
    // is zero.
    int level = entries > 1 ? i * 255 / (entries - 1) : 0;
    if (plan.d.photometric == PHOTOMETRIC_MINISWHITE) level = 255 - level;
    record.palette[i] = {BYTE(level), BYTE(level), BYTE(level)};
  }
  record.variantBits = kKimPaletteChangedWhileLoading;
}

bool SubsampledYCbCr(TIFF* tiff) {
  uint16_t horizontal = 1;
  uint16_t vertical = 1;
  // libtiff's default for a missing tag is 2 by 2, so a directory that doesn't state its
  // subsampling counts as subsampled.
  TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &horizontal, &vertical);
  return horizontal != 1 || vertical != 1;
}

// Checks that the directory can become rows of the record's depth and prepares the plan.
WORD PlanRows(TIFF* tiff, tagKimFileRecord& record, RowPlan& plan) {
  plan.target = KimFileRecordImageDepth(record.bitsPerPixel);
  // This must come before the checks below. The JPEG colour mode makes the decoder deliver RGB
  // pixels, which changes the row sizes, so the directory is read again; its photometric tag still
  // says YCbCr and is replaced in the plan, which sends the rows to ConvertRgbRow.
  if (plan.d.photometric == PHOTOMETRIC_YCBCR && plan.d.compression == COMPRESSION_JPEG) {
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    plan.d = TiffCurrentDirectory(tiff);
    plan.d.photometric = PHOTOMETRIC_RGB;
  }
  if (plan.d.photometric == PHOTOMETRIC_MASK) {  // a transparency mask is no picture: alert and refuse
    MessageBeep(0xFFFFFFFF);
    return KIM_OLD_READ_ERROR;
  }
  // The record must already carry the directory's exact width and height, since its row buffer is
  // sized from the record while the converters run over the directory's width.
  if (TIFFIsTiled(tiff) || plan.d.planar != PLANARCONFIG_CONTIG || plan.d.width == 0 || plan.d.pixelBytes > 16 ||
      static_cast<int64_t>(plan.d.width) != record.width || static_cast<int64_t>(plan.d.height) != record.height) {
    return KIM_OLD_WRONG_FORMAT;
  }
  plan.sampleBytes = std::max(plan.d.bits / 8, 1);
  if (IndexedPhotometric(plan.d.photometric)) {
    const bool sample_fits = plan.d.samples == 1 && (plan.d.bits <= 8 || plan.d.bits == 16) &&
                             !(plan.d.photometric == PHOTOMETRIC_PALETTE && plan.d.bits > 8);
    // Indexes may be widened but never narrowed: 1 bit fits an 8-bit record, 4 bits don't fit a
    // 1-bit one. Grey of 16 bits counts as 8 here.
    if (!sample_fits || (plan.target <= 8 && std::min<int>(plan.d.bits, 8) > plan.target)) return KIM_OLD_WRONG_FORMAT;
    FillRecordPalette(tiff, plan, record);
    return KIM_OLD_OK;
  }
  // What remains is colour, whose converters write whole blue-green-red pixels from samples of at
  // least a byte.
  if (plan.target < 24 || plan.d.bits < 8) return KIM_OLD_WRONG_FORMAT;
  switch (plan.d.photometric) {
    case PHOTOMETRIC_RGB: return plan.d.samples >= 3 ? KIM_OLD_OK : KIM_OLD_WRONG_FORMAT;
    case PHOTOMETRIC_SEPARATED: return plan.d.samples >= 4 ? KIM_OLD_OK : KIM_OLD_WRONG_FORMAT;
    case PHOTOMETRIC_YCBCR:
      return plan.d.bits == 8 && plan.d.samples >= 3 && !SubsampledYCbCr(tiff) ? KIM_OLD_OK : KIM_OLD_WRONG_FORMAT;
    case PHOTOMETRIC_CIELAB:
      if (plan.d.bits != 8 || plan.d.samples < 3) return KIM_OLD_WRONG_FORMAT;
      // Created last, after the sample checks, so that a refused directory leaves no image behind.
      plan.labRow = KIMCreateImageFast(record.width, 1, 24, 0, nullptr);
      return plan.labRow ? KIM_OLD_OK : KIM_OLD_READ_ERROR;
    default: return KIM_OLD_WRONG_FORMAT;
  }
}

bool ConvertRow(const RowPlan& plan, const tagKimFileRecord& record, const BYTE* stored, BYTE* row) {
  switch (plan.d.photometric) {
    case PHOTOMETRIC_RGB: ConvertRgbRow(plan, stored, row); return true;
    case PHOTOMETRIC_SEPARATED: ConvertCmykRow(plan, stored, row); return true;
    case PHOTOMETRIC_YCBCR: ConvertYCbCrRow(plan, stored, row); return true;
    case PHOTOMETRIC_CIELAB: return ConvertLabRow(plan, stored, row);
    // Only the three indexed photometrics get here, because PlanRows refuses the others.
    default: ConvertIndexedRow(plan, record, stored, row); return true;
  }
}

// Reads the strips in order and hands each row on, top row first.
WORD DeliverStrips(TIFF* tiff, const RowPlan& plan, tagKimFileRecord& record, KimRowCallback per_row) {
  uint32_t rows_per_strip = 0;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
  // A single-strip file may give a huge value, libtiff's default among them. Cutting it to the
  // height keeps the size check below and the row position within the strip meaningful.
  if (rows_per_strip == 0 || rows_per_strip > plan.d.height) rows_per_strip = plan.d.height;
  const tmsize_t strip_size = TIFFStripSize(tiff);
  const int64_t scanline = plan.d.scanline;
  // A full strip's rows must fit the decoded size, or the row pointer computed in the loop would
  // run past the buffer.
  if (strip_size <= 0 || scanline <= 0 || scanline * rows_per_strip > strip_size ||
      strip_size > kKimMaxPixelBytes) {
    return KIM_OLD_READ_ERROR;
  }
  std::vector<BYTE> strip(static_cast<size_t>(strip_size) + 10, 0);
  std::vector<BYTE> row(static_cast<size_t>(KimFileRecordRowLength(record.width, record.bitsPerPixel)), 0);
  // No strip is loaded yet; the first row therefore always reads one.
  uint32_t loaded = UINT32_MAX;
  for (uint32_t y = 0; y < plan.d.height; ++y) {
    // Each strip is decoded once and serves all its rows. With 30 rows a strip, row 95 comes from
    // strip 3 and is row 5 within it.
    const uint32_t index = TIFFComputeStrip(tiff, y, 0);
    if (index != loaded) {
      if (TIFFReadEncodedStrip(tiff, index, strip.data(), strip_size) < 0) return KIM_OLD_READ_ERROR;
      loaded = index;
    }
    // Rows of up to 8 bits are put together bit by bit; deeper rows are written whole.
    if (plan.target <= 8) std::fill(row.begin(), row.end(), BYTE{0});
    if (!ConvertRow(plan, record, strip.data() + (y % rows_per_strip) * scanline, row.data())) {
      return KIM_OLD_READ_ERROR;
    }
    // A sink that returns anything but KIM_OLD_OK ends the load, and the caller sees a read error.
    // per_row runs only after the sink has accepted the row.
    if (record.rowSink(&record, row.data(), static_cast<int32_t>(y)) != KIM_OLD_OK) return KIM_OLD_READ_ERROR;
    if (per_row) per_row();
  }
  return KIM_OLD_OK;
}

WORD LoadRows(tagKimFileRecord& record, const char* path, DWORD offset, KimRowCallback per_row) {
  tagSTREAMCB stream = {};
  if (!KimOpenFileStreamA(path, "rb", static_cast<int32_t>(offset), &stream, 0)) return KIM_OLD_CANNOT_OPEN;
  // Declared before the TIFF handle so that it is destroyed after it: libtiff may still use the
  // stream while closing.
  const KimFileStreamScope closer(&stream);
  const TiffHandle tiff(KimTIFFStreamOpen(&stream, "ru"));
  if (!tiff) return KIM_OLD_CANNOT_OPEN;
  RowPlan plan;
  plan.d = TiffCurrentDirectory(tiff.get());
  const WORD planned = PlanRows(tiff.get(), record, plan);
  // Takes the Lab image before the result is looked at, so the early return is covered too.
  const KimImageRef lab_row(plan.labRow);
  if (planned != KIM_OLD_OK) return planned;
  // Needs the finished plan and must precede the first strip read, since it restarts libtiff's
  // coder. It is destroyed before the handle it refers to.
  const TiffPredictorTakenOver predictor(tiff.get(), ThreeByteRgbRows(plan));
  plan.differences = predictor.active();
  return DeliverStrips(tiff.get(), plan, record, per_row);
}

// ---- Saving ------------------------------------------------------------------------------------

// The compression of the option word for a record depth.
uint16_t SavedCompression(uint32_t option, int depth) {
  // The six bits are compared as one number, not flag by flag: 0 and 3 both end at LZW. A choice
  // that doesn't suit the depth, such as 16 for a palette picture, is stored uncompressed.
  switch (option & kCompressionBits) {
    case 1: return COMPRESSION_NONE;
    case 2: return COMPRESSION_PACKBITS;
    case 8: return depth == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE;
    case 16: return depth >= 24 ? COMPRESSION_JPEG : COMPRESSION_NONE;
    default: return COMPRESSION_LZW;
  }
}

struct SaveLayout {
  int depth = 0;             // of the record's rows: 1, 4, 8, 24 or 32
  bool cmyk = false;
  uint16_t compression = COMPRESSION_NONE;
  int64_t scanline = 0;      // bytes of one stored row
};

void SetSaveFields(TIFF* tiff, const tagKimFileRecord& record, const SaveLayout& layout) {
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(record.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(record.height));
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // The compression goes in before the predictor and the JPEG quality, because libtiff knows those
  // tags only once their codec is set.
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
  if (layout.compression == COMPRESSION_LZW) TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_NONE);
  if (layout.depth >= 24) {
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.cmyk ? PHOTOMETRIC_SEPARATED : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.cmyk ? 4 : 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  } else {
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.depth);
    std::vector<uint16_t> map(3 * 256, 0);
    for (int i = 0; i < 256; ++i) {
      // Multiplying by 257 spreads 0..255 over 0..65535, and Level8 reverses it exactly: 128
      // becomes 32896 and loads as 128 again.
      map[i] = static_cast<uint16_t>(record.palette[i].red * 257);
      map[256 + i] = static_cast<uint16_t>(record.palette[i].green * 257);
      map[512 + i] = static_cast<uint16_t>(record.palette[i].blue * 257);
    }
    // libtiff takes as many entries as the depth has levels.
    const size_t levels = size_t{1} << layout.depth;
    std::vector<uint16_t> red(map.begin(), map.begin() + levels);
    std::vector<uint16_t> green(map.begin() + 256, map.begin() + 256 + levels);
    std::vector<uint16_t> blue(map.begin() + 512, map.begin() + 512 + levels);
    // Needs BitsPerSample set, from which libtiff takes the array length. libtiff copies the
    // arrays, so the local vectors may go.
    TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }
  if (layout.compression == COMPRESSION_JPEG) {
    const int quality = record.saveQuality >= 1 && record.saveQuality <= 100 ? record.saveQuality
                                                                              : KimGetDefaultJpegQuality();
    TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, quality);
  }
  // libtiff works out the default from the row size and the codec, so width, samples, bits and
  // compression must be set by now.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, kOlderDpi);
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, kOlderDpi);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tiff, TIFFTAG_SOFTWARE, kOlderSoftware);
  TiffSetDateTime(tiff);
}

// One record row as a stored row: palette rows as they are, blue-green-red as red-green-blue,
// or CMYK from the colour.
void StoreRow(const SaveLayout& layout, int32_t width, const BYTE* row, BYTE* out) {
  if (layout.depth < 24) {
    // Packed rows have the same bit order on both sides. Copying only scanline bytes leaves out
    // whatever the record's row holds beyond them.
    std::memcpy(out, row, static_cast<size_t>(layout.scanline));
    return;
  }
  const int step = layout.depth == 32 ? 4 : 3;
  for (int32_t x = 0; x < width; ++x) {
    const BYTE* pixel = row + static_cast<size_t>(x) * step;
    const int red = pixel[2];
    const int green = pixel[1];
    const int blue = pixel[0];
    if (!layout.cmyk) {
      BYTE* target = out + 3 * static_cast<size_t>(x);
      target[0] = static_cast<BYTE>(red);
      target[1] = static_cast<BYTE>(green);
      target[2] = static_cast<BYTE>(blue);
      continue;
    }
    // Black takes all that the three inks share. Red 200, green 100, blue 50 gives k = 55 and inks
    // 0, 100, 150, which ConvertCmykRow turns back into the same colour.
    const int k = std::min({255 - red, 255 - green, 255 - blue});
    BYTE* target = out + 4 * static_cast<size_t>(x);
    target[0] = static_cast<BYTE>(255 - red - k);
    target[1] = static_cast<BYTE>(255 - green - k);
    target[2] = static_cast<BYTE>(255 - blue - k);
    target[3] = static_cast<BYTE>(k);
  }
}

WORD WriteRows(TIFF* tiff, tagKimFileRecord& record, const SaveLayout& layout, KimRowCallback per_row) {
  uint32_t rows_per_strip = 0;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
  // Needs a height of at least 1, as the clamp's upper bound may not lie below its lower one.
  rows_per_strip = std::clamp<uint32_t>(rows_per_strip, 1, static_cast<uint32_t>(record.height));
  std::vector<BYTE> strip(static_cast<size_t>(layout.scanline * rows_per_strip), 0);
  std::vector<BYTE> row(static_cast<size_t>(KimFileRecordRowLength(record.width, record.bitsPerPixel)), 0);
  for (int32_t y = 0; y < record.height; ++y) {
    const uint32_t in_strip = static_cast<uint32_t>(y) % rows_per_strip;
    if (record.rowSource(&record, row.data(), y) != KIM_OLD_OK) return KIM_OLD_CANCELLED;
    StoreRow(layout, record.width, row.data(), strip.data() + in_strip * layout.scanline);
    if (per_row) per_row();
    // A strip is written when it is full or the picture ends. With 100 rows and 30 a strip, that
    // is after rows 29, 59, 89 and 99, the last strip holding 10 rows.
    if (in_strip + 1 != rows_per_strip && y + 1 != record.height) continue;
    const uint32_t index = static_cast<uint32_t>(y) / rows_per_strip;
    if (TIFFWriteEncodedStrip(tiff, index, strip.data(), static_cast<tmsize_t>(in_strip + 1) * layout.scanline) < 0) {
      return KIM_OLD_WRITE_ERROR;
    }
  }
  return KIM_OLD_OK;
}

WORD SaveRows(tagKimFileRecord& record, FILE* file, const SaveLayout& layout, KimRowCallback per_row) {
  tagSTREAMCB stream = KimOlderSourceStream(file);
  // Lives outside the block below because it is filled while the TIFF is open and used after it
  // has closed.
  TiffExifTrees trees;
  {
    std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(KimTIFFOpenForWriting(&stream, "w+u"), &KimTIFFClose);
    if (!tiff) return KIM_OLD_CANNOT_CREATE;
    SetSaveFields(tiff.get(), record, layout);
    if (record.exif) {
      TiffPrepareExif(*record.exif, static_cast<uint32_t>(record.width), static_cast<uint32_t>(record.height),
                      layout.compression != COMPRESSION_NONE, false);
      KimExifWriteTiffTags(tiff.get(), record.exif);
      TiffSetExifSubDirectories(tiff.get(), *record.exif, trees);
    }
    const WORD written = WriteRows(tiff.get(), record, layout, per_row);
    if (written != KIM_OLD_OK) return written;
    if (!TIFFWriteDirectory(tiff.get())) return KIM_OLD_WRITE_ERROR;
  }
  // Runs after the block has closed the TIFF handle, so both don't work on the stream at once.
  // Without Exif, trees is still empty here.
  return TiffPatchExifSubDirectories(&stream, trees) == kKbaOk ? KIM_OLD_OK : KIM_OLD_WRITE_ERROR;
}

}  // namespace

WORD KimLoadTIFFFileA(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row) {
  // rowSink is checked once here and then called unchecked for each row; per_row may be null.
  if (!record || !path || !record->rowSink) return KIM_OLD_CANNOT_OPEN;
  return KimRunOlderForm(KIM_OLD_READ_ERROR, [&] { return LoadRows(*record, path, offset, per_row); });
}

WORD KimSaveTIFFFileA(tagKimFileRecord* record, const char* path, KimRowCallback per_row) {
  if (!KimSavableRecord(record)) return KIM_OLD_WRITE_ERROR;
  SaveLayout layout;
  layout.depth = KimFileRecordImageDepth(record->bitsPerPixel);
  // Rows below 24 bits are copied as they are, so their depth must equal the record's exactly.
  // Deeper rows are converted pixel by pixel.
  if (layout.depth != record->bitsPerPixel && layout.depth < 24) return KIM_OLD_WRITE_ERROR;
  layout.cmyk = layout.depth >= 24 && (record->saveOption & kSaveCmyk) != 0;
  layout.compression = SavedCompression(record->saveOption, layout.depth);
  const int64_t samples = layout.depth >= 24 ? (layout.cmyk ? 4 : 3) * 8 : layout.depth;
  // Rounds up to whole bytes: 10 pixels take 2 bytes at 1 bit, 30 as RGB and 40 as CMYK. The
  // 64-bit product keeps wide rows from overflowing.
  layout.scanline = (static_cast<int64_t>(record->width) * samples + 7) / 8;
  return KimSaveOlderFile(path, [&](FILE* file) { return SaveRows(*record, file, layout, per_row); });
}
