// SPDX-License-Identifier: GPL-3.0-or-later
// The decoding side of a whole-process decoder benchmark: one file read through a stream reader
// or a codec's row-by-row path forms, its pixels written to a file, as the peer program it is
// timed beside does with the same input and output. Decoding children include it, and so do
// the benchmark programs that start themselves again as their child.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/kim.h"
#include "kba/kim/icm/profile_files.h"
#include "kba/kim_streams.h"

// The path forms of a codec for a wanted size (0 wide: full size): its information reader and
// its row-by-row loader, whose rows go to the output a strip at a time as they come, without
// an image of the whole picture.
struct PathForms {
  WORD (*info)(tagKimFileRecord* record, const wchar_t* path, DWORD offset, int wanted_width, int wanted_height);
  WORD (*load)(tagKimFileRecord* record, const char* path, DWORD offset, int wanted_width, int wanted_height,
               KimRowCallback per_row);
};

// One way a child decodes: the reader, its load flags and how the image's pixels are written
// out; the size wanted of a preview, if any. With `rows`, the path forms decode instead (at
// that wanted size), their 24-bit rows written to a PPM file in strips as they come.
struct ProcessDecoder {
  const char* name;
  KimStreamReader reader;
  uint32_t flags;
  bool (*write)(HIMAGE image, FILE* out);
  int width = 0;
  int height = 0;
  const PathForms* rows = nullptr;
};

// Each row of the image from the top, through `row` (the row's bytes, its length); false when
// a write fails.
template <typename WriteRow>
bool WriteRowsFromTop(HIMAGE image, int64_t row_bytes, WriteRow row) {
  const int stride = KIMGetScanBytes(image);
  const BYTE* bits = KIMGetBits(image);
  for (int y = KIMHeight(image) - 1; y >= 0; --y) {
    if (!row(bits + static_cast<size_t>(y) * stride, row_bytes)) return false;
  }
  return true;
}

// The red, green, blue rows of a PPM file, gathered in strips of 16 rows and written a strip at
// a time, as the peers write whole strips, instead of a write or two a row.
class PpmStrips {
 public:
  PpmStrips(FILE* out, int width)
      : out_(out), width_(static_cast<unsigned>(width)), rowBytes_(size_t{width_} * 3), strip_(rowBytes_ * kRows) {}

  // Adds one row of blue, green, red pixels; false when a write fails.
  bool Add(const BYTE* row) {
    KimSwapRedBlue(row, strip_.data() + filled_, width_);
    filled_ += rowBytes_;
    return filled_ < strip_.size() || Flush();
  }

  // Writes the rows gathered so far; false when the write fails.
  bool Flush() {
    const size_t length = std::exchange(filled_, 0);
    return std::fwrite(strip_.data(), 1, length, out_) == length;
  }

 private:
  static constexpr size_t kRows = 16;
  FILE* out_;
  unsigned width_;
  size_t rowBytes_;
  std::vector<BYTE> strip_;
  size_t filled_ = 0;
};

// A 24-bit image as a binary PPM, as opj_decompress and JxrDecApp write one.
inline bool WriteRgbPpm(HIMAGE image, FILE* out) {
  if (KIMbpp(image) != 24) return false;
  const int width = KIMWidth(image);
  std::fprintf(out, "P6\n%d %d\n255\n", width, KIMHeight(image));
  PpmStrips strips(out, width);
  return WriteRowsFromTop(image, int64_t{width} * 3, [&](const BYTE* row, int64_t) { return strips.Add(row); }) &&
         strips.Flush();
}

// The path forms' rows of a 24-bit picture for the decoder's wanted size as a binary PPM, each
// row gathered as it comes.
inline bool WriteRowsAsPpm(const ProcessDecoder& decoder, const std::filesystem::path& input, FILE* out) {
  const PathForms& forms = *decoder.rows;
  tagKimFileRecord record{};
  if (forms.info(&record, input.wstring().c_str(), 0, decoder.width, decoder.height) != KIM_OLD_OK ||
      record.bitsPerPixel != 24) {
    return false;
  }
  std::fprintf(out, "P6\n%d %d\n255\n", record.width, record.height);
  PpmStrips strips(out, record.width);
  record.rowUser = &strips;
  record.rowSink = [](tagKimFileRecord* owner, const BYTE* row, int32_t) -> WORD {
    return static_cast<PpmStrips*>(owner->rowUser)->Add(row) ? KIM_OLD_OK : KIM_OLD_CANCELLED;
  };
  return forms.load(&record, input.c_str(), 0, decoder.width, decoder.height, nullptr) == KIM_OLD_OK && strips.Flush();
}

// The samples of a 16-bit grey image as they stand, as gdcmraw writes the pixel data.
inline bool WriteRawSamples(HIMAGE image, FILE* out) {
  if (KIMbpp(image) != 16) return false;
  return WriteRowsFromTop(image, int64_t{KIMWidth(image)} * 2, [&](const BYTE* row, int64_t length) {
    return std::fwrite(row, 1, static_cast<size_t>(length), out) == static_cast<size_t>(length);
  });
}

// Decodes `input` and writes its pixels to `output`; true when both went through.
inline bool DecodeToFile(const ProcessDecoder& decoder, const std::filesystem::path& input,
                         const std::filesystem::path& output) {
  if (decoder.rows) {
    const std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(output.c_str(), "wb"), &std::fclose);
    return out && WriteRowsAsPpm(decoder, input, out.get());
  }
  tagSTREAMCB stream{};
  if (!KimOpenFileStream(input.wstring().c_str(), L"rb", 0, &stream, 1)) return false;
  tagKimLoadContext context{};
  context.flags = decoder.flags;
  context.width = decoder.width;
  context.height = decoder.height;
  const bool decoded = decoder.reader(&stream, &context, nullptr, nullptr) == 0 && context.image;
  KimCloseFileStream(&stream, 1);
  const std::unique_ptr<FILE, int (*)(FILE*)> out(decoded ? std::fopen(output.c_str(), "wb") : nullptr, &std::fclose);
  const bool written = out && decoder.write(context.image, out.get());
  KIMDeleteImage(context.image);
  return written;
}

// The decoder of that name decoding `input` into `output`: the child's exit status (0 done,
// 1 failed, 2 no such decoder).
inline int DecodeNamed(std::span<const ProcessDecoder> decoders, const char* name, const char* input,
                       const char* output) {
  for (const ProcessDecoder& decoder : decoders) {
    if (std::strcmp(decoder.name, name) == 0) return DecodeToFile(decoder, input, output) ? 0 : 1;
  }
  return 2;
}
