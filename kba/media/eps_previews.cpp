// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/eps_previews.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "kba/kim_codecs.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_loading.h"
#include "kba/kim_streams.h"
#include "kba/media/preview_files.h"
#include "kba/media_streams.h"
#include "platform/win/text.h"

namespace {

constexpr uint8_t kBinaryMagic[4] = {0xC5, 0xD0, 0xD3, 0xC6};
constexpr size_t kBinaryHeaderSize = 30;
constexpr size_t kLineLimit = 1023;
constexpr long kCommentScanLimit = 50001;
constexpr int kCreatorLineLimit = 51;
constexpr int kPreviewSideLimit = 500;
constexpr size_t kPaletteBytes = 768;
constexpr uint8_t kRunMark = 0xFD;

// One line: it ends at LF, CR or CR LF and is cut at 1023 characters. Nothing at the end of
// the file.
std::optional<std::string> ReadLine(std::FILE* file) {
  std::string line;
  int c = std::fgetc(file);
  if (c == EOF) return std::nullopt;
  for (; c != EOF && c != '\n' && c != '\r'; c = std::fgetc(file)) {
    if (line.size() < kLineLimit) line.push_back(static_cast<char>(c));
  }
  if (c == '\r') {
    const int next = std::fgetc(file);
    if (next != '\n' && next != EOF) std::ungetc(next, file);
  }
  return line;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool StartsWithLower(const std::string& line, const char* prefix) { return Lower(line).rfind(prefix, 0) == 0; }

// The integers after the prefix, only when there are exactly `count` of them (more when
// `exact` is false).
std::optional<std::vector<long>> Integers(const std::string& line, size_t prefixLength, size_t count, bool exact) {
  std::istringstream in(line.substr(prefixLength));
  std::vector<long> values;
  long value = 0;
  while (values.size() < count && in >> value) values.push_back(value);
  if (values.size() != count) return std::nullopt;
  std::string rest;
  if (exact && in >> rest) return std::nullopt;
  return values;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Hex data lines after a preview comment: each begins with "%" and is not the end comment;
// their hex digits after the first character are taken in pairs, other characters skipped.
class HexLines {
 public:
  HexLines(std::FILE* file, const char* endComment) : file_(file), endComment_(endComment) {}

  // Calls sink(byte) for every byte until the data ends.
  template <typename Sink>
  void Read(Sink sink) {
    while (const std::optional<std::string> line = ReadLine(file_)) {
      if (line->empty() || (*line)[0] != '%' || StartsWithLower(*line, endComment_) ||
          StartsWithLower(*line, "%%endimage")) {
        return;
      }
      int high = -1;
      for (size_t i = 1; i < line->size(); ++i) {
        const int digit = HexValue((*line)[i]);
        if (digit < 0) continue;
        if (high < 0) {
          high = digit;
          continue;
        }
        if (!sink(static_cast<uint8_t>(high << 4 | digit))) return;
        high = -1;
      }
    }
  }

 private:
  std::FILE* file_;
  const char* endComment_;
};

QIMAGE View(HIMAGE image) { return HIMAGE2QIMAGE(image); }

void GreyPalette(HIMAGE image, int levels) {
  const QIMAGE view = View(image);
  for (int i = 0; i < levels && view.palette; ++i) {
    const auto grey = static_cast<BYTE>(i * 255 / (levels - 1));
    view.palette[i] = RGBQUAD{grey, grey, grey, 0};
  }
}

// The interchange preview: rows of (width x depth + 7) / 8 inverted bytes, stored from the
// first scan line of the pixel memory on. A preview whose data ends before its last row is
// refused.
HIMAGE DecodeInterchange(std::FILE* file, int width, int height, int depth) {
  const size_t rowBytes = (static_cast<size_t>(width) * depth + 7) / 8;
  std::vector<uint8_t> rows;
  rows.reserve(rowBytes * height);
  HexLines(file, "%%endpreview").Read([&](uint8_t byte) {
    rows.push_back(static_cast<uint8_t>(~byte));
    return rows.size() < rowBytes * height;
  });
  if (rows.size() < rowBytes * height) return 0;
  const int imageDepth = depth == 2 ? 4 : depth;
  const HIMAGE image = KIMCreateImage(width, height, imageDepth);
  if (!image) return 0;
  GreyPalette(image, 1 << depth);
  const QIMAGE view = View(image);
  for (int y = 0; y < height; ++y) {
    const uint8_t* source = rows.data() + rowBytes * y;
    BYTE* target = view.bits + static_cast<size_t>(view.stride) * y;
    if (depth != 2) {
      std::memcpy(target, source, rowBytes);
      continue;
    }
    // Two-bit samples widened to four bits, two samples per byte.
    for (int x = 0; x < width; ++x) {
      const int sample = (source[x / 4] >> (6 - 2 * (x % 4))) & 3;
      target[x / 2] |= static_cast<BYTE>(x % 2 == 0 ? sample << 4 : sample);
    }
  }
  return image;
}

HIMAGE LoadInterchange(std::FILE* file) {
  while (const std::optional<std::string> line = ReadLine(file)) {
    if (!StartsWithLower(*line, "%%beginpreview:")) continue;
    const auto values = Integers(*line, std::strlen("%%beginpreview:"), 4, false);
    if (!values) continue;
    const long width = (*values)[0], height = (*values)[1], depth = (*values)[2];
    const bool sizeOk = width >= 15 && width <= kPreviewSideLimit && height >= 15 && height <= kPreviewSideLimit;
    if (!sizeOk || (depth != 1 && depth != 2 && depth != 4 && depth != 8)) continue;
    return DecodeInterchange(file, static_cast<int>(width), static_cast<int>(height), static_cast<int>(depth));
  }
  return 0;
}

// The pixels of a thumbnail: run-length coded after "RLE" or raw, exactly width x height.
std::optional<std::vector<uint8_t>> ThumbnailPixels(const std::vector<uint8_t>& data, size_t count) {
  if (data.size() >= kPaletteBytes + 3 && std::memcmp(data.data() + kPaletteBytes, "RLE", 3) == 0) {
    std::vector<uint8_t> pixels;
    for (size_t i = kPaletteBytes + 3; i < data.size();) {
      if (data[i] != kRunMark) {
        pixels.push_back(data[i++]);
      } else {
        if (i + 2 >= data.size()) return std::nullopt;
        pixels.insert(pixels.end(), data[i + 1], data[i + 2]);
        i += 3;
      }
      if (pixels.size() > count) return std::nullopt;
    }
    if (pixels.size() != count) return std::nullopt;
    return pixels;
  }
  if (data.size() < kPaletteBytes + count) return std::nullopt;
  return std::vector<uint8_t>(data.begin() + kPaletteBytes, data.begin() + kPaletteBytes + count);
}

HIMAGE DecodeThumbnail(std::FILE* file, int width, int height) {
  const std::optional<std::string> begin = ReadLine(file);
  if (!begin || begin->rfind("%%BeginData: ", 0) != 0) return 0;
  char* end = nullptr;
  const long digits = std::strtol(begin->c_str() + std::strlen("%%BeginData: "), &end, 0);
  if (end == begin->c_str() + std::strlen("%%BeginData: ") || digits < 0) return 0;
  const size_t declared = (static_cast<size_t>(digits) + 1) / 2;
  if (declared < kPaletteBytes) return 0;
  std::vector<uint8_t> data;
  bool overflow = false;
  HexLines(file, "%%enddata").Read([&](uint8_t byte) {
    overflow = data.size() >= declared;
    if (!overflow) data.push_back(byte);
    return !overflow;
  });
  // Data that ends before its declared size is refused, as is more than declared.
  if (overflow || data.size() < declared) return 0;
  const size_t count = static_cast<size_t>(width) * height;
  const std::optional<std::vector<uint8_t>> pixels = ThumbnailPixels(data, count);
  if (!pixels) return 0;
  const HIMAGE image = KIMCreateImage(width, height, 8);
  if (!image) return 0;
  const QIMAGE view = View(image);
  for (int i = 0; i < 256; ++i) {
    view.palette[i] = RGBQUAD{data[3 * i + 2], data[3 * i + 1], data[3 * i], 0};
  }
  for (int row = 0; row < height; ++row) {
    BYTE* target = view.bits + static_cast<size_t>(view.stride) * (height - 1 - row);
    std::memcpy(target, pixels->data() + static_cast<size_t>(width) * row, width);
  }
  return image;
}

HIMAGE LoadThumbnail(std::FILE* file) {
  while (const std::optional<std::string> line = ReadLine(file)) {
    if (!StartsWithLower(*line, "%ai7_thumbnail:")) continue;
    const auto values = Integers(*line, std::strlen("%ai7_thumbnail:"), 3, true);
    if (!values) continue;
    const long width = (*values)[0], height = (*values)[1], depth = (*values)[2];
    if (width < 1 || width > kPreviewSideLimit || height < 1 || height > kPreviewSideLimit || depth != 8) continue;
    return DecodeThumbnail(file, static_cast<int>(width), static_cast<int>(height));
  }
  return 0;
}

// The TIFF preview from its offset to the end of the file, read from memory: its own offsets
// count from its start.
HIMAGE LoadTiff(std::FILE* file, uint32_t offset) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long end = std::ftell(file);
  if (end <= static_cast<long>(offset) || std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return 0;
  std::vector<uint8_t> tiff(static_cast<size_t>(end - offset));
  if (std::fread(tiff.data(), 1, tiff.size(), file) != tiff.size()) return 0;
  tagSTREAMCB stream{};
  if (KdaOpenStreamOnMemory(&stream, tiff.data(), tiff.size()) != S_OK) return 0;
  const HIMAGE image = KimLoadImageFromStream(&stream, kKimFormatTIFF, KIMLOAD_PIXELS | KIMLOAD_SIZE | KIMLOAD_FORMAT_INFO,
                                              nullptr, nullptr, nullptr);
  KdaGetHGlobalInStream(&stream, nullptr, nullptr);
  return image;
}

}  // namespace

EpsPreviewKind KdaClassifyEps(const std::string& path, EpsBinaryHeader* header) {
  *header = EpsBinaryHeader{};
  const PreviewFile file = OpenPreviewFile(path);
  if (!file) return EpsPreviewKind::None;
  uint8_t start[kBinaryHeaderSize];
  if (std::fread(start, 1, sizeof start, file.get()) != sizeof start) return EpsPreviewKind::None;
  if (std::memcmp(start, kBinaryMagic, sizeof kBinaryMagic) == 0) {
    *header = EpsBinaryHeader{ReadLe32(start + 4), ReadLe32(start + 8), ReadLe32(start + 12), ReadLe32(start + 16),
                              ReadLe32(start + 20), ReadLe32(start + 24)};
    if (header->tiffOffset && header->tiffLength) return EpsPreviewKind::Tiff;
    if (header->metafileOffset && header->metafileLength) return EpsPreviewKind::Metafile;
    return EpsPreviewKind::None;
  }
  if (std::memcmp(start, "%!", 2) != 0 && std::memcmp(start, "%PDF", 4) != 0) return EpsPreviewKind::None;
  std::rewind(file.get());
  while (std::ftell(file.get()) < kCommentScanLimit) {
    const std::optional<std::string> line = ReadLine(file.get());
    if (!line) break;
    if (StartsWithLower(*line, "%%beginpreview:")) return EpsPreviewKind::Interchange;
    if (StartsWithLower(*line, "%ai7_thumbnail:")) return EpsPreviewKind::Thumbnail;
  }
  return EpsPreviewKind::None;
}

HIMAGE KdaLoadEpsPreview(const std::string& path) {
  EpsBinaryHeader header;
  const EpsPreviewKind kind = KdaClassifyEps(path, &header);
  if (kind != EpsPreviewKind::Tiff && kind != EpsPreviewKind::Interchange && kind != EpsPreviewKind::Thumbnail) {
    return 0;
  }
  const PreviewFile file = OpenPreviewFile(path);
  if (!file) return 0;
  if (kind == EpsPreviewKind::Tiff) return LoadTiff(file.get(), header.tiffOffset);
  return kind == EpsPreviewKind::Interchange ? LoadInterchange(file.get()) : LoadThumbnail(file.get());
}

bool KdaEpsCreator(const std::string& path, std::string* creator) {
  EpsBinaryHeader header;
  if (KdaClassifyEps(path, &header) == EpsPreviewKind::None) return false;
  const PreviewFile file = OpenPreviewFile(path);
  if (!file || std::fseek(file.get(), static_cast<long>(header.postScriptOffset), SEEK_SET) != 0) return false;
  for (int i = 0; i < kCreatorLineLimit; ++i) {
    const std::optional<std::string> line = ReadLine(file.get());
    if (!line) return false;
    if (!StartsWithLower(*line, "%%creator:")) continue;
    const size_t start = line->find_first_not_of(" \t", std::strlen("%%creator:"));
    *creator = start == std::string::npos ? std::string() : line->substr(start);
    return true;
  }
  return false;
}
