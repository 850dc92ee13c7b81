// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's side of the whole-process JPEG encoding benchmark: a program that links the
// support library and what it needs, nothing of the benchmarks or their peers, so that its
// start is the suite's own.
// jpeg_encode_child <quality> <ppm> <jpeg> encodes the binary PPM file into the JPEG file
// through the row-by-row path saver, each row read from the PPM and turned into blue, green,
// red as the saver asks for it, as cjpeg reads its rows.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "kba/formats/jpeg_writer.h"
#include "kba/kim/icm/profile_files.h"

namespace {

// The PPM file whose rows the path saver asks for, and one row of it as stored.
struct PpmRows {
  FILE* in;
  std::vector<BYTE> rgb;
};

// Encodes `input` into `output` at `quality`; true when it went through.
bool EncodePpmFile(int quality, const char* input, const char* output) {
  const std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(input, "rb"), &std::fclose);
  int width = 0, height = 0, most = 0;
  if (!in || std::fscanf(in.get(), "P6 %d %d %d", &width, &height, &most) != 3 || most != 255 ||
      std::fgetc(in.get()) == EOF) {
    return false;
  }
  PpmRows rows{in.get(), std::vector<BYTE>(static_cast<size_t>(width) * 3)};
  tagKimFileRecord record{};
  record.width = width;
  record.height = height;
  record.bitsPerPixel = 24;
  record.sourceBitsPerPixel = 24;
  record.saveQuality = quality;
  record.rowUser = &rows;
  record.rowSource = [](tagKimFileRecord* owner, BYTE* row, int32_t) -> WORD {
    PpmRows& source = *static_cast<PpmRows*>(owner->rowUser);
    if (std::fread(source.rgb.data(), 1, source.rgb.size(), source.in) != source.rgb.size()) return KIM_OLD_CANCELLED;
    KimSwapRedBlue(source.rgb.data(), row, static_cast<unsigned>(source.rgb.size() / 3));
    return KIM_OLD_OK;
  };
  return KimSaveJPEGToFile(&record, output, nullptr) == KIM_OLD_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  return EncodePpmFile(std::atoi(argv[1]), argv[2], argv[3]) ? 0 : 1;
}
