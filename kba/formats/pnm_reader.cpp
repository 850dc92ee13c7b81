// SPDX-License-Identifier: GPL-3.0-or-later
// The portable anymap reader: the header of P1 to P6 (whitespace-separated numbers with
// comments) and of P7 (keyword lines up to ENDHDR), then the samples in plain (decimal text)
// or raw (bytes, two big-endian bytes above a maximum of 255) form.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "kba/formats/codec_file_info.h"
#include "kba/formats/codec_palette.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/pnm_codec.h"
#include "kba/imageops/kim/true_color.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/res/resource_ids.h"

namespace {

// The header must lie within this many bytes after the magic number.
constexpr int64_t kHeaderBytes = 1024;
// Sides beyond this are refused.
constexpr int64_t kLargestSide = 32768;
// Numbers in a header are clamped here, far beyond any side or maximum that is accepted.
constexpr int64_t kLargestNumber = int64_t{1} << 40;
// Rows between two progress reports.
constexpr int kProgressRows = 32;

enum class PnmKind { kBitmap, kGreymap, kPixmap, kPam };

struct PnmHeader {
  int number = 0;  // 1 to 7 for "P1" to "P7"
  int64_t width = 0;
  int64_t height = 0;
  int64_t depth = 0;  // PAM only
  int64_t maxval = 1;
  int64_t dataOffset = 0;  // from the byte after the magic number

  PnmKind kind() const {
    if (number == 7) return PnmKind::kPam;
    const int family = (number - 1) % 3;
    return family == 0 ? PnmKind::kBitmap : family == 1 ? PnmKind::kGreymap : PnmKind::kPixmap;
  }
  bool plain() const { return number <= 3; }
  // Samples per pixel: 3 for pixmaps, DEPTH for PAM files (1 when it is missing), else 1.
  int64_t channels() const {
    if (kind() == PnmKind::kPixmap) return 3;
    return kind() == PnmKind::kPam ? std::max<int64_t>(depth, 1) : 1;
  }
};

// Bits of a sample: how often maxval + 1 halves before it reaches 1. Maximums from 256 to 510
// are stored in two bytes, as every file with a maximum above 255 is, and count as 16 bits;
// 0 for a maximum outside 1 to 65535.
int SampleBits(int64_t maxval) {
  if (maxval < 1 || maxval > 65535) return 0;
  if (maxval >= 256 && maxval <= 510) return 16;
  int bits = 0;
  for (int64_t value = maxval + 1; value > 1; value /= 2) ++bits;
  return bits;
}

int BitsPerPixel(const PnmHeader& header) {
  if (header.kind() == PnmKind::kBitmap) return 1;
  const int64_t bits = SampleBits(header.maxval) * header.channels();
  return bits > 64 ? 0 : static_cast<int>(bits);
}

// Depth of the image that the file's bits per pixel make, 0 for depths the reader refuses.
int ImageDepth(int bits_per_pixel) {
  switch (bits_per_pixel) {
    case 1: return 1;
    case 8:
    case 12: return 8;
    case 16: return 16;
    case 24: return 24;
    case 30:
    case 36:
    case 48: return 48;
    default: return 0;
  }
}

// The header text after the magic number: it ends at its first zero byte.
class HeaderText {
 public:
  explicit HeaderText(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

  size_t position() const { return position_; }
  bool AtEnd() const { return position_ >= text_.size(); }

  // Passes whitespace and comments ("#" to the end of its line).
  void SkipBlanks() {
    while (!AtEnd()) {
      if (text_[position_] == '#') {
        PassLine();
      } else if (IsSpace(text_[position_])) {
        ++position_;
      } else {
        return;
      }
    }
  }
  // Passes the rest of the line and its line end.
  void PassLine() {
    while (!AtEnd() && text_[position_] != '\n' && text_[position_] != '\r') ++position_;
    if (!AtEnd() && text_[position_] == '\r') ++position_;
    if (!AtEnd() && text_[position_] == '\n') ++position_;
  }
  void SkipSpacesInLine() {
    while (!AtEnd() && (text_[position_] == ' ' || text_[position_] == '\t')) ++position_;
  }
  // A run of non-blank characters.
  std::string_view Word() {
    const size_t start = position_;
    while (!AtEnd() && !IsSpace(text_[position_])) ++position_;
    return text_.substr(start, position_ - start);
  }
  // A run of decimal digits; 0 when there is none.
  int64_t Number() {
    int64_t value = 0;
    while (!AtEnd() && text_[position_] >= '0' && text_[position_] <= '9') {
      value = std::min(kLargestNumber, value * 10 + (text_[position_] - '0'));
      ++position_;
    }
    return value;
  }
  // After the last number of the header: the one whitespace character before the data, or
  // a carriage return and line feed together.
  void PassDataSeparator() {
    if (text_.substr(position_, 2) == "\r\n") {
      position_ += 2;
    } else if (!AtEnd() && IsSpace(text_[position_])) {
      ++position_;
    }
  }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

  std::string_view text_;
  size_t position_ = 0;
};

void ParseNumbers(HeaderText& text, PnmHeader& header) {
  text.SkipBlanks();
  header.width = text.Number();
  text.SkipBlanks();
  header.height = text.Number();
  if (header.kind() != PnmKind::kBitmap) {
    text.SkipBlanks();
    header.maxval = text.Number();
  }
  text.PassDataSeparator();
}

void ParsePamLines(HeaderText& text, PnmHeader& header) {
  while (!text.AtEnd()) {
    text.SkipSpacesInLine();
    const std::string_view key = text.Word();
    if (key == "ENDHDR") {
      text.PassLine();
      return;
    }
    int64_t* field = key == "WIDTH" ? &header.width
                     : key == "HEIGHT" ? &header.height
                     : key == "DEPTH"  ? &header.depth
                     : key == "MAXVAL" ? &header.maxval
                                       : nullptr;
    if (field) {
      text.SkipSpacesInLine();
      *field = text.Number();
    }
    text.PassLine();
  }
}

PnmHeader ReadHeader(CodecStream& stream, int number) {
  std::array<char, kHeaderBytes> buffer = {};
  const int64_t got = stream.ReadSome(buffer.data(), kHeaderBytes);
  HeaderText text(std::string_view(buffer.data(), static_cast<size_t>(got)));
  PnmHeader header;
  header.number = number;
  if (number == 7) {
    header.maxval = 1;
    ParsePamLines(text, header);
  } else {
    ParseNumbers(text, header);
  }
  header.dataOffset = static_cast<int64_t>(text.position());
  return header;
}

// The magic number "P1" to "P7" as 1 to 7; 0 for anything else.
int MagicNumber(const uint8_t (&magic)[2]) {
  return magic[0] == 'P' && magic[1] >= '1' && magic[1] <= '7' ? magic[1] - '0' : 0;
}

// Widens a two-byte sample of `bits` bits (maximum `maxval`) to 16 bits: by repeating its top
// bits for maximums of 2^bits - 1 and by proportion for the two-byte maximums below 511.
uint16_t Widen(uint32_t value, int bits, int64_t maxval) {
  if (maxval >= 256 && maxval <= 510) {
    const int64_t clamped = std::min<int64_t>(value, maxval);
    return static_cast<uint16_t>((clamped * 65535 + maxval / 2) / maxval);
  }
  if (bits >= 16) return static_cast<uint16_t>(value);
  const uint32_t top = (1u << bits) - 1;
  const uint32_t clamped = std::min(value, top);
  return static_cast<uint16_t>(clamped << (16 - bits) | clamped >> (2 * bits - 16));
}

// How a decoded sample value becomes the image's sample.
struct SampleRule {
  int bits = 8;  // bits of a sample in the file
  int64_t maxval = 255;
  int imageDepth = 8;

  uint32_t Store(uint32_t value) const {
    if (imageDepth >= 16) return Widen(value, bits, maxval);
    if (bits == 12) return std::min<uint32_t>(value, 4095) >> 4;
    return value & 0xFF;
  }
};

// Writes one decoded pixel row into the image from its samples (one or three per pixel).
class RowWriter {
 public:
  RowWriter(HIMAGE image, const SampleRule& rule) : image_(image), rule_(rule) {}

  BYTE* Row(int64_t row_from_top) const {
    return KIMGetBits(image_) + (KIMHeight(image_) - 1 - row_from_top) * static_cast<int64_t>(KIMGetScanBytes(image_));
  }
  // Samples of one row in file order (red, green, blue for colour).
  void Put(int64_t row_from_top, const std::vector<uint32_t>& samples, int64_t channels) const {
    BYTE* row = Row(row_from_top);
    const int64_t width = KIMWidth(image_);
    for (int64_t x = 0; x < width; ++x) {
      const uint32_t* pixel = samples.data() + x * channels;
      switch (rule_.imageDepth) {
        case 1:
          if (pixel[0]) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
          break;
        case 8: row[x] = static_cast<BYTE>(rule_.Store(pixel[0])); break;
        case 16: StoreLE16(row + 2 * x, static_cast<uint16_t>(rule_.Store(pixel[0]))); break;
        case 24:
          for (int c = 0; c < 3; ++c) row[3 * x + c] = static_cast<BYTE>(rule_.Store(pixel[2 - c]));
          break;
        default:
          for (int c = 0; c < 3; ++c) StoreLE16(row + 6 * x + 2 * c, static_cast<uint16_t>(rule_.Store(pixel[2 - c])));
          break;
      }
    }
  }

 private:
  HIMAGE image_;
  SampleRule rule_;
};

void ReportRow(int64_t row, int64_t height, KimProgressCallback progress, void* user) {
  if (row % kProgressRows == 0 && KimProgressStops(progress, static_cast<int>(row), static_cast<int>(height), user)) {
    KimFail(kKbaCancelled);
  }
}

// Raw samples: rows are read one by one from the data start; what the file lacks reads as
// zeros.
void DecodeRaw(CodecStream& stream, const PnmHeader& header, const RowWriter& writer, KimProgressCallback progress,
               void* user) {
  const int bits = SampleBits(header.maxval);
  const bool packed = header.kind() == PnmKind::kBitmap;
  const int64_t channels = header.channels();
  const int64_t sample_bytes = bits > 8 ? 2 : 1;
  const int64_t row_bytes = packed ? (header.width + 7) / 8 : header.width * channels * sample_bytes;
  std::vector<uint8_t> bytes(static_cast<size_t>(row_bytes));
  std::vector<uint32_t> samples(static_cast<size_t>(header.width * channels));
  for (int64_t y = 0; y < header.height; ++y) {
    ReportRow(y, header.height, progress, user);
    const int64_t got = stream.ReadSome(bytes.data(), row_bytes);
    std::fill(bytes.begin() + got, bytes.end(), 0);
    if (packed) {
      // File 1 is black, which is index 0 of the black-and-white table.
      BYTE* row = writer.Row(y);
      for (int64_t i = 0; i < row_bytes; ++i) row[i] = static_cast<BYTE>(~bytes[static_cast<size_t>(i)]);
      continue;
    }
    for (size_t i = 0; i < samples.size(); ++i) {
      samples[i] = sample_bytes == 2 ? LoadBE16(bytes.data() + 2 * i) : bytes[i];
    }
    writer.Put(y, samples, channels);
  }
}

// The text of a plain file's samples.
class PlainSamples {
 public:
  explicit PlainSamples(std::vector<char> text) : text_(std::move(text)) {}

  bool AtEnd() {
    SkipSeparators(false);
    return position_ >= text_.size();
  }
  // The next "0" or "1" of a plain bitmap; other characters separate them.
  bool NextBit(uint32_t& value) {
    SkipSeparators(true);
    if (position_ >= text_.size()) return false;
    value = text_[position_++] == '1' ? 1 : 0;
    return true;
  }
  // The next run of decimal digits; 0 at the end of the data.
  uint32_t NextNumber() {
    SkipSeparators(false);
    uint64_t value = 0;
    while (position_ < text_.size() && IsDigit(text_[position_])) {
      value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(text_[position_] - '0'), 0xFFFFFFFF);
      ++position_;
    }
    return static_cast<uint32_t>(value);
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  void SkipSeparators(bool bits) {
    while (position_ < text_.size()) {
      const char c = text_[position_];
      if (c == '#') {
        while (position_ < text_.size() && text_[position_] != '\n' && text_[position_] != '\r') ++position_;
      } else if (bits ? (c == '0' || c == '1') : IsDigit(c)) {
        return;
      } else {
        ++position_;
      }
    }
  }

  std::vector<char> text_;
  size_t position_ = 0;
};

std::vector<char> ReadRest(CodecStream& stream) {
  std::vector<char> text;
  constexpr int64_t kPiece = 1 << 16;
  for (;;) {
    const size_t used = text.size();
    text.resize(used + kPiece);
    const int64_t got = stream.ReadSome(text.data() + used, kPiece);
    text.resize(used + static_cast<size_t>(got));
    if (got < kPiece) return text;
  }
}

// Plain samples: a bitmap's "1" is black (a clear bit), numbers of greymaps and pixmaps are
// stored by the sample rule; a row that the data does not complete stays as it was made.
void DecodePlain(CodecStream& stream, const PnmHeader& header, const RowWriter& writer, KimProgressCallback progress,
                 void* user) {
  PlainSamples text(ReadRest(stream));
  const int64_t channels = header.channels();
  std::vector<uint32_t> samples(static_cast<size_t>(header.width * channels));
  for (int64_t y = 0; y < header.height; ++y) {
    ReportRow(y, header.height, progress, user);
    std::fill(samples.begin(), samples.end(), 0);
    if (header.kind() == PnmKind::kBitmap) {
      for (uint32_t& sample : samples) {
        if (!text.NextBit(sample)) break;
        sample = 1 - sample;
      }
    } else {
      for (uint32_t& sample : samples) sample = text.NextNumber();
    }
    writer.Put(y, samples, channels);
    if (text.AtEnd()) return;
  }
}

// Refuses what the reader cannot decode: depths outside its list, plain files of another
// depth than their kind carries, PAM files other than grey and colour, and bad sizes.
void CheckDecodable(const PnmHeader& header, int bits_per_pixel) {
  if (ImageDepth(bits_per_pixel) == 0) KimFail(kKbaUnsupported);
  const PnmKind kind = header.kind();
  if (header.plain()) {
    const bool carried = kind == PnmKind::kBitmap   ? bits_per_pixel == 1
                         : kind == PnmKind::kGreymap ? bits_per_pixel == 8 || bits_per_pixel == 12
                                                     : bits_per_pixel == 24;
    if (!carried) KimFail(kKbaUnsupported);
  }
  if (kind == PnmKind::kPam && header.channels() != 1 && header.channels() != 3) KimFail(kKbaUnsupported);
  if (header.width < 1 || header.width > kLargestSide || header.height < 1 || header.height > kLargestSide) {
    KimFail(kKbaNoImageData);
  }
}

HIMAGE Decode(CodecStream& stream, const PnmHeader& header, int bits_per_pixel, uint32_t flags,
              KimProgressCallback progress, void* user) {
  CheckDecodable(header, bits_per_pixel);
  const int depth = ImageDepth(bits_per_pixel);
  const int32_t verdict = KimCheckImageLimit(header.width, header.height, depth, stream.BytesAfter(stream.Tell()));
  if (verdict != kKbaOk) KimFail(verdict);
  KimImageRef image(KimCreateImageEx(static_cast<int>(header.width), static_cast<int>(header.height), depth,
                                     depth < 24 ? 1 : 0, (flags & KIMLOAD_PLAIN_MEMORY) ? 1 : 0));
  if (!image) KimFail(kKbaOutOfMemory);
  if (depth == 48) std::memset(KIMGetBits(image.Get()), 0, KIMSizeImage(image.Get()));
  const RowWriter writer(image.Get(), SampleRule{SampleBits(header.maxval), header.maxval, depth});
  if (header.plain()) {
    DecodePlain(stream, header, writer, progress, user);
  } else {
    DecodeRaw(stream, header, writer, progress, user);
  }
  if (depth <= 8) KimSetGreyRamp(image.Get(), 1 << depth);
  if (depth == 48 && !(flags & KIMLOAD_16BIT)) {
    if (const HIMAGE true_colour = KimMakeTrueColor(image.Get(), -1)) return true_colour;
  }
  return image.Detach();
}

}  // namespace

int32_t KimLoadPNMFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user) {
  return KimReadImageStream(stream, context, [&](CodecStream& source, int64_t start) -> int32_t {
    uint8_t magic[2];
    source.Read(magic, sizeof magic);
    const int number = MagicNumber(magic);
    const uint32_t flags = context->flags;
    *context = tagKimLoadContext{};
    context->flags = flags;
    if (number == 0) return kKbaFailed;
    context->formatId = kKimFormatPNM;
    if (flags == KIMLOAD_FORMAT_INFO) return kKbaOk;
    const PnmHeader header = ReadHeader(source, number);
    const int bits_per_pixel = BitsPerPixel(header);
    context->width = static_cast<int32_t>(std::min<int64_t>(header.width, kLargestSide + 1));
    context->height = static_cast<int32_t>(std::min<int64_t>(header.height, kLargestSide + 1));
    context->bitsPerPixel = bits_per_pixel;
    source.SeekTo(start + 2 + header.dataOffset);
    if (flags & (KIMLOAD_PIXELS | KIMLOAD_PREVIEW)) {
      context->image = Decode(source, header, bits_per_pixel, flags, progress, user);
    }
    return kKbaOk;
  });
}

WORD KimGetPNMFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return KimStreamReaderFileInfo(record, path, offset, &KimLoadPNMFromStream, IDS_COMPRESSION_NONE);
}
