// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion of camera RAW files to DNG: LibRaw unpacks the sensor data of any file it
// reads, and the DNG writer stores them unchanged with the file's levels, colour, orientation
// and metadata and a reduced development as the preview.
#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>

#include "kba/formats/codec_contract.h"
#include "kba/formats/dng_writer.h"
#include "kba/formats/raw_decoder.h"
#include "kba/kim/file_replacement.h"
#include "kba/kim/image_object.h"
#include "kba/kim_fills.h"
#include "kba/kim_raw.h"
#include "kba/kim_streams.h"
#include "kba/metadata/exif_data.h"

namespace {

// The longest side of the preview in the first directory.
constexpr int kPreviewSide = 256;
constexpr unsigned kXTransFilters = 9;
// Patterns LibRaw codes in 32 bits repeat every 2 columns and at most 8 rows.
constexpr unsigned kSmallestCodedFilters = 1000;
constexpr int kLongestBlackPattern = 16;
constexpr uint16_t kTagMake = 271;
constexpr int kIlluminantD65 = 21;
// XYZ to linear sRGB (D65): the colour of a camera of which nothing is known.
constexpr double kXyzToSrgb[9] = {3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570};

// The plane of a colour letter of LibRaw's colour description.
int PlaneOfLetter(char letter) {
  switch (letter) {
    case 'R': return 0;
    case 'G': return 1;
    case 'B': return 2;
    default: return -1;
  }
}

// The filter pattern of a mosaic relative to the visible frame: X-Trans 6 x 6, others 2
// columns by 2 rows or, when the pattern needs them, 8.
bool SetPattern(RawDecoder& decoder, DngNegative& n) {
  const unsigned filters = decoder.data().idata.filters;
  if (filters == kXTransFilters) {
    n.cfaRows = n.cfaColumns = 6;
  } else if (filters >= kSmallestCodedFilters) {
    n.cfaColumns = 2;
    n.cfaRows = 2;
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 2; ++column) {
        if (decoder.Colour(row, column) != decoder.Colour(row % 2, column)) n.cfaRows = 8;
      }
    }
  } else {
    return false;
  }
  n.cfaPattern.clear();
  for (int row = 0; row < n.cfaRows; ++row) {
    for (int column = 0; column < n.cfaColumns; ++column) {
      const int colour = decoder.Colour(row, column);
      const int plane = colour >= 0 && colour < 4 ? PlaneOfLetter(decoder.data().idata.cdesc[colour]) : -1;
      if (plane < 0) return false;
      n.cfaPattern.push_back(static_cast<uint8_t>(plane));
    }
  }
  return true;
}

// The sensor frame as LibRaw unpacked it: a mosaic, or three colours a pixel.
bool SetFrame(RawDecoder& decoder, DngNegative& n) {
  const libraw_rawdata_t& data = decoder.data().rawdata;
  const libraw_image_sizes_t& s = decoder.data().sizes;
  n.width = s.raw_width;
  n.height = s.raw_height;
  const size_t pixels = static_cast<size_t>(n.width) * n.height;
  if (data.raw_image && decoder.data().idata.filters != 0) {
    if (!SetPattern(decoder, n)) return false;
    n.samples = 1;
    n.data.resize(pixels);
    for (int y = 0; y < n.height; ++y) {
      std::memcpy(n.data.data() + static_cast<size_t>(y) * n.width,
                  reinterpret_cast<const uint8_t*>(data.raw_image) + static_cast<size_t>(y) * s.raw_pitch,
                  static_cast<size_t>(n.width) * 2);
    }
    return true;
  }
  const int channels = data.color3_image ? 3 : data.color4_image ? 4 : 0;
  if (channels == 0) return false;
  const auto* base = reinterpret_cast<const uint8_t*>(data.color3_image ? static_cast<const void*>(data.color3_image)
                                                                        : static_cast<const void*>(data.color4_image));
  n.samples = 3;
  n.data.resize(pixels * 3);
  for (int y = 0; y < n.height; ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(base + static_cast<size_t>(y) * s.raw_pitch);
    for (int x = 0; x < n.width; ++x) {
      for (int c = 0; c < 3; ++c) n.data[(static_cast<size_t>(y) * n.width + x) * 3 + c] = row[x * channels + c];
    }
  }
  return true;
}

void SetGeometry(RawDecoder& decoder, DngNegative& n) {
  const libraw_image_sizes_t& s = decoder.data().sizes;
  n.activeArea = {s.top_margin, s.left_margin, static_cast<uint32_t>(s.top_margin + s.height),
                  static_cast<uint32_t>(s.left_margin + s.width)};
  n.defaultCrop = {0, 0, static_cast<double>(s.width), static_cast<double>(s.height)};
  if (s.pixel_aspect > 1.001) n.defaultScale = {s.pixel_aspect, 1};
  if (s.pixel_aspect < 0.999 && s.pixel_aspect > 0) n.defaultScale = {1, 1 / s.pixel_aspect};
  n.orientation = RawOrientationOfFlip(decoder.flip());
}

// Black levels over the filter pattern, or over LibRaw's own black pattern where that is
// longer; white is LibRaw's maximum.
void SetLevels(RawDecoder& decoder, DngNegative& n) {
  const libraw_colordata_t& colour = decoder.data().color;
  n.white = colour.maximum;
  n.black.clear();
  if (n.samples == 3) {
    n.blackRows = n.blackColumns = 1;
    for (int c = 0; c < 3; ++c) n.black.push_back(colour.black + colour.cblack[c]);
    return;
  }
  const int pattern_rows = colour.cblack[4] > 0 ? static_cast<int>(colour.cblack[4]) : 1;
  const int pattern_columns = colour.cblack[5] > 0 ? static_cast<int>(colour.cblack[5]) : 1;
  n.blackRows = std::lcm(n.cfaRows, pattern_rows);
  n.blackColumns = std::lcm(n.cfaColumns, pattern_columns);
  if (n.blackRows > kLongestBlackPattern || n.blackColumns > kLongestBlackPattern) {
    n.blackRows = n.cfaRows;
    n.blackColumns = n.cfaColumns;
  }
  for (int row = 0; row < n.blackRows; ++row) {
    for (int column = 0; column < n.blackColumns; ++column) {
      n.black.push_back(decoder.BlackAt(row, column, decoder.Colour(row, column)));
    }
  }
  // One level serves a sensor whose positions all have it.
  if (std::all_of(n.black.begin(), n.black.end(), [&n](double level) { return level == n.black[0]; })) {
    n.blackRows = n.blackColumns = 1;
    n.black.resize(1);
  }
}

void SetColour(RawDecoder& decoder, DngNegative& n) {
  const libraw_colordata_t& colour = decoder.data().color;
  const RawMatrix matrix = decoder.XyzToCamera(&n.illuminant);
  bool known = false;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      n.colorMatrix[3 * i + j] = matrix[i][j];
      known = known || matrix[i][j] != 0;
    }
  }
  if (!known) {
    std::copy(std::begin(kXyzToSrgb), std::end(kXyzToSrgb), n.colorMatrix.begin());
    n.illuminant = kIlluminantD65;
  }
  const float* multipliers = colour.cam_mul[0] > 0 && colour.cam_mul[1] > 0 && colour.cam_mul[2] > 0 ? colour.cam_mul
                                                                                                    : colour.pre_mul;
  if (multipliers[0] > 0 && multipliers[1] > 0 && multipliers[2] > 0) {
    for (int c = 0; c < 3; ++c) n.asShotNeutral[c] = multipliers[1] / multipliers[c];
  }
}

void SetNames(RawDecoder& decoder, const CExifData* exif, DngNegative& n) {
  const libraw_iparams_t& id = decoder.data().idata;
  n.uniqueCameraModel = std::string(id.make) + " " + id.model;
  // The file's own names stand when its EXIF block has them.
  if (exif && exif->FindMainTag(kTagMake)) return;
  n.make = id.make;
  n.model = id.model;
}

// A half-size development reduced to the preview's size.
KimImageRef MakePreview(RawDecoder& decoder) {
  RawDevelopSettings settings;
  settings.scale = 2;
  const KimImageRef developed(decoder.Develop(settings, true, nullptr, nullptr));
  const int width = KIMWidth(developed.Get());
  const int height = KIMHeight(developed.Get());
  const double factor = std::min(1.0, static_cast<double>(kPreviewSide) / std::max(width, height));
  const int preview_width = std::max(1, static_cast<int>(width * factor + 0.5));
  const int preview_height = std::max(1, static_cast<int>(height * factor + 0.5));
  if (preview_width == width && preview_height == height) return KimImageRef(KimCreateImageFromEx(developed.Get(), 1));
  return KimImageRef(KIMNewSizeImage(developed.Get(), preview_width, preview_height, nullptr));
}

int32_t Convert(const wchar_t* source_path, const wchar_t* target_path) {
  tagSTREAMCB stream{};
  if (!KimOpenFileStream(source_path, L"rb", 0, &stream, 0)) return kKbaCannotOpen;
  struct Closer {
    tagSTREAMCB& stream;
    ~Closer() { KimCloseFileStream(&stream, 0); }
  } closer{stream};
  CodecStream source(stream);
  RawDecoder decoder(source, 0);
  decoder.EnsureUnpacked();
  if (decoder.data().idata.colors != 3 || decoder.FujiRotated()) return kKbaUnsupported;
  DngNegative negative;
  if (!SetFrame(decoder, negative)) return kKbaUnsupported;
  SetGeometry(decoder, negative);
  SetLevels(decoder, negative);
  SetColour(decoder, negative);
  const std::unique_ptr<CExifData> exif = RawReadExif(source, 0, decoder.kind());
  negative.exif = exif.get();
  SetNames(decoder, exif.get(), negative);
  negative.xmp = RawReadXmp(source, 0);
  // Developing comes last: LibRaw's sensor data were copied above.
  const KimImageRef preview = MakePreview(decoder);
  if (!preview) return kKbaOutOfMemory;
  negative.preview = preview.Get();
  int32_t written = kKbaWriteError;
  const KimReplaceResult replaced = KimReplaceFileContent(target_path, [&](const wchar_t* path) {
    tagSTREAMCB target{};
    if (!KimOpenFileStream(path, L"w+b", 0, &target, 0)) return false;
    written = DngWrite(&target, negative);
    KimCloseFileStream(&target, 0);
    return written == kKbaOk;
  });
  if (replaced == KimReplaceResult::kCannotOpen) return kKbaCannotOpen;
  return replaced == KimReplaceResult::kReplaced ? kKbaOk : written;
}

}  // namespace

BOOL KimConvertRawToDNG(const wchar_t* raw_path, const wchar_t* dng_path, int, int, int) {
  const int32_t result = KimRunStreamCodec([&] {
    return raw_path && dng_path ? Convert(raw_path, dng_path) : kKbaBadArgument;
  });
  return result == kKbaOk ? TRUE : FALSE;
}
