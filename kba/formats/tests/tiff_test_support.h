// SPDX-License-Identifier: GPL-3.0-or-later
// Making TIFF files with the reference tools, loading them through the TIFF stream reader and
// reading the colours of the resulting images.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kba/formats/tests/memory_stream.h"
#include "kba/formats/tiff_codec.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_pages.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/iptc_record.h"
#include "kba/metadata/xmp_packet.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace tiff_test {

namespace fs = std::filesystem;

constexpr uint32_t kPixels = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT | KIMLOAD_PIXELS;

// A reference tool: the distribution's copy first, then the search path.
inline fs::path FindTool(const std::string& name) {
  if (fs::exists("/usr/bin/" + name)) return "/usr/bin/" + name;
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && fs::exists(fs::path(folder) / name)) return fs::path(folder) / name;
  }
  return {};
}

// Runs a reference tool in `folder`; a failure fails the test.
inline void RunTool(const std::string& tool, const std::vector<std::string>& args, const fs::path& folder) {
  const fs::path program = FindTool(tool);
  ASSERT_FALSE(program.empty()) << tool << " is missing (tools/install-deps installs it)";
  const auto run = kelvo::test::RunProgram(program, args, {}, folder);
  ASSERT_EQ(run.exit_code, 0) << tool << ": " << run.err;
}

struct LoadResult {
  int32_t code = 0;
  tagKimLoadContext context{};
  int64_t endPosition = 0;

  LoadResult() = default;
  LoadResult(const LoadResult&) = delete;
  LoadResult& operator=(const LoadResult&) = delete;
  ~LoadResult() {
    KIMDeleteImage(context.image);
    delete context.exif;
    delete context.iptc;
    delete context.xmp;
    delete[] context.iccProfileName;
  }
  HIMAGE image() const { return context.image; }
};

inline void LoadTiff(LoadResult& result, const std::string& bytes, uint32_t flags = kPixels,
                     KimProgressCallback progress = nullptr, void* user = nullptr) {
  MemoryStream stream(bytes);
  result.context.flags = flags;
  result.code = KimLoadTIFFFromStream(stream.stream(), &result.context, progress, user);
  result.endPosition = stream.position();
}

inline const BYTE* RowFromTop(HIMAGE image, int y) {
  return KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image);
}

// The colour of a pixel as 0xRRGGBB at 8 bits a channel (high bytes of 16-bit samples).
inline uint32_t ColourAt(HIMAGE image, int x, int y) {
  const int bits = KIMbpp(image);
  const BYTE* row = RowFromTop(image, y);
  if (bits == 48) return static_cast<uint32_t>(row[6 * x + 5]) << 16 | row[6 * x + 3] << 8 | row[6 * x + 1];
  if (bits == 24) return static_cast<uint32_t>(row[3 * x + 2]) << 16 | row[3 * x + 1] << 8 | row[3 * x];
  if (bits == 16) return 0x010101u * row[2 * x + 1];
  int index = row[x * bits / 8];
  if (bits == 1) index = index >> (7 - x % 8) & 1;
  const RGBQUAD entry = KimColorTable(KIMGetBitmapInfoHeader(image))[index];
  return static_cast<uint32_t>(entry.rgbRed) << 16 | entry.rgbGreen << 8 | entry.rgbBlue;
}

// A 16-bit sample: channel 0 red, 1 green, 2 blue of a 48-bit image, or the grey of a 16-bit one.
inline uint16_t Sample16At(HIMAGE image, int x, int y, int channel) {
  const BYTE* row = RowFromTop(image, y);
  const BYTE* sample = KIMbpp(image) == 16 ? row + 2 * x : row + 6 * x + 2 * (2 - channel);
  return static_cast<uint16_t>(sample[0] | sample[1] << 8);
}

struct Reference {
  int width = 0;
  int height = 0;
  int maximum = 0;
  std::string samples;  // red, green, blue from the top; 16-bit samples big-endian
};

// ImageMagick's decoding of a file (page `page`) as 8- or 16-bit red, green, blue.
inline Reference Decode(const fs::path& file, int page = 0, int depth = 8) {
  const fs::path out = file.parent_path() / (file.stem().string() + "_" + std::to_string(page) + ".ppm");
  RunTool("convert", {file.string() + "[" + std::to_string(page) + "]", "-depth", std::to_string(depth), "-type",
                  "TrueColor", "ppm:" + out.string()},
      file.parent_path());
  std::istringstream ppm(kelvo::test::ReadFileBytes(out));
  std::string magic;
  Reference reference;
  ppm >> magic >> reference.width >> reference.height >> reference.maximum;
  ppm.get();
  reference.samples.assign(std::istreambuf_iterator<char>(ppm), {});
  return reference;
}

// Compares every pixel of an image with the reference, allowing `tolerance` per channel.
inline void ExpectPixels(HIMAGE image, const Reference& reference, int tolerance) {
  ASSERT_NE(image, 0);
  ASSERT_EQ(KIMWidth(image), reference.width);
  ASSERT_EQ(KIMHeight(image), reference.height);
  int mismatches = 0;
  for (int y = 0; y < reference.height; ++y) {
    for (int x = 0; x < reference.width; ++x) {
      const uint32_t ours = ColourAt(image, x, y);
      const auto* theirs = reinterpret_cast<const uint8_t*>(reference.samples.data() + 3 * (y * reference.width + x));
      for (int channel = 0; channel < 3; ++channel) {
        const int value = static_cast<int>(ours >> (16 - 8 * channel) & 0xFF);
        if (std::abs(value - theirs[channel]) > tolerance && mismatches++ < 3) {
          ADD_FAILURE() << "pixel " << x << "," << y << " channel " << channel << ": " << value << " vs "
                        << int(theirs[channel]);
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Tests on files that ImageMagick makes in a temporary folder of their own.
class TiffFileTest : public StartedLibrary {
 protected:
  // Runs convert with `args` and the output file `name` in the folder; answers its path.
  fs::path Make(const std::string& name, std::vector<std::string> args) {
    const fs::path file = folder_ / name;
    args.push_back(file.string());
    RunTool("convert", args, folder_);
    return file;
  }

  fs::path folder_ = kelvo::test::MakeTempDir("tiff");
};

}  // namespace tiff_test
