// SPDX-License-Identifier: GPL-3.0-or-later
// The developer driver over a real photo (a colour chart developed from a DNG by dcraw) in 8 and
// 16 bits, grey and colour, with and without alpha: every script reads the background back byte
// for byte, and what it blends and zooms is held to ImageMagick's reading of the same photo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

std::string Identify(const fs::path& file) {
  const auto run = RunProgram("/usr/bin/identify", {"-format", "%w %h", file.string()});
  return run.exit_code == 0 ? run.out : "unreadable: " + run.err;
}

// The 8-bit samples of a picture (grey, or red, green, blue) as ImageMagick reads it after the
// options.
std::string Samples(const fs::path& file, int channels, const std::vector<std::string>& options = {}) {
  std::vector<std::string> arguments = {file.string()};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.insert(arguments.end(), {"-depth", "8", channels == 1 ? "gray:-" : "rgb:-"});
  const auto run = RunProgram("/usr/bin/convert", arguments);
  EXPECT_EQ(run.exit_code, 0) << file << ": " << run.err;
  return run.out;
}

// The largest difference between two sample strings; 256 when their lengths differ.
int LargestDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 256;
  int largest = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    largest = std::max(largest, std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i])));
  }
  return largest;
}

TEST(TIEDriver, ScriptsOverARealPhoto) {
  KELVO_NEED_CORPORA();
  const fs::path dng = kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng";
  const fs::path scripts = fs::path(std::getenv("KELVO_SOURCE_DIR")) / "kba/tie/driver/scripts";
  const fs::path dir = kelvo::test::MakeTempDir("tie-driver");
  // Developed at half size (867 × 578); the crop of 864 × 576 divides by three.
  const auto developed = RunProgram("/usr/bin/dcraw", {"-c", "-w", "-h", "-6", dng.string()});
  ASSERT_EQ(developed.exit_code, 0) << developed.err;
  kelvo::test::WriteFileBytes(dir / "developed.ppm", developed.out);
  const std::string photo = (dir / "developed.ppm").string();
  struct Input { const char* name; std::vector<std::string> arguments; };
  const std::vector<Input> inputs = {
      {"photo8.ppm", {photo, "-crop", "864x576+0+0", "+repage", "-depth", "8"}},
      {"photo16.ppm", {photo, "-crop", "864x576+0+0", "+repage", "-depth", "16"}},
      {"grey8.pgm", {photo, "-crop", "864x576+0+0", "+repage", "-colorspace", "Gray", "-depth", "8"}},
      {"grey16.pgm", {photo, "-crop", "864x576+0+0", "+repage", "-colorspace", "Gray", "-depth", "16"}},
      {"alpha8.pgm", {"-size", "576x864", "gradient:", "-rotate", "90", "-depth", "8"}},
      {"alpha16.pgm", {"-size", "576x864", "gradient:", "-rotate", "90", "-depth", "16"}},
      {"negative8.ppm", {photo, "-crop", "864x576+0+0", "+repage", "-negate", "-depth", "8"}},
      {"patch8.ppm", {photo, "-crop", "200x100+0+0", "+repage", "-negate", "-depth", "8"}}};
  for (const Input& input : inputs) {
    std::vector<std::string> arguments = input.arguments;
    arguments.push_back((dir / input.name).string());
    ASSERT_EQ(RunProgram("/usr/bin/convert", arguments).exit_code, 0) << input.name;
  }

  // Sixteen-bit photos are shown from 8-bit buffers (their high bytes), so they differ from
  // ImageMagick's rounding by one more.
  struct Script {
    const char* name;
    const char* photo;
    int channels;
    const char* zoom_size;  // what the zoomed image must be
    int tolerance;          // of the blended image; the zoomed one may differ by one more
    bool flattened;         // the script ends converting to 8 bits and flattening over white
  };
  for (const Script& script : {Script{"colour8.txt", "photo8.ppm", 3, "288 192", 0, false},
                               Script{"colour16.txt", "photo16.ppm", 3, "288 192", 1, true},
                               Script{"grey8.txt", "grey8.pgm", 1, "288 192", 0, false},
                               Script{"grey16.txt", "grey16.pgm", 1, "864 576", 1, false}}) {
    const auto run =
        RunProgram(fs::path(KELVO_TEST_DIR) / "tie_driver", {(scripts / script.name).string(), dir.string()});
    ASSERT_EQ(run.exit_code, 0) << script.name << ": " << run.err;
    for (const char* file : {"blended.png", "blended_alpha.png"}) EXPECT_EQ(Identify(dir / file), "864 576") << script.name << " " << file;
    for (const char* file : {"zoomed.png", "zoomed_alpha.png"}) {
      EXPECT_EQ(Identify(dir / file), script.zoom_size) << script.name << " " << file;
    }
    const fs::path source = dir / script.photo;
    EXPECT_LE(LargestDifference(Samples(dir / "blended.png", script.channels), Samples(source, script.channels)),
              script.tolerance)
        << script.name;
    std::string zoom = script.zoom_size;
    std::replace(zoom.begin(), zoom.end(), ' ', 'x');
    EXPECT_LE(LargestDifference(Samples(dir / "zoomed.png", script.channels),
                                Samples(source, script.channels, {"-scale", zoom})),
              script.tolerance + 1)
        << script.name;
    if (!script.flattened) continue;
    // Colour and alpha each lose their low bytes before the composition: two steps of rounding.
    const std::vector<std::string> over_white = {(dir / "alpha16.pgm").string(), "-alpha", "off", "-compose",
                                                 "CopyOpacity", "-composite", "-compose", "Over", "-background",
                                                 "white", "-flatten"};
    EXPECT_LE(LargestDifference(Samples(dir / "flattened.png", 3), Samples(source, 3, over_white)), 2);
  }

  // The tools: the negative committed inside the selected rectangle, ImageMagick's composite of
  // the same crop; the undo copy is the photo byte for byte.
  const auto tools =
      RunProgram(fs::path(KELVO_TEST_DIR) / "tie_driver", {(scripts / "tools.txt").string(), dir.string()});
  ASSERT_EQ(tools.exit_code, 0) << tools.err;
  const std::vector<std::string> inside = {"(", (dir / "negative8.ppm").string(), "-crop", "300x200+100+100", ")",
                                           "-geometry", "+100+100", "-composite"};
  const std::string expected = Samples(dir / "photo8.ppm", 3, inside);
  EXPECT_EQ(LargestDifference(Samples(dir / "shown.png", 3), expected), 0);
  EXPECT_EQ(LargestDifference(Samples(dir / "committed.png", 3), expected), 0);
  EXPECT_EQ(LargestDifference(Samples(dir / "undo.png", 3), Samples(dir / "photo8.ppm", 3)), 0);

  // A paste: shown floating and then committed where ImageMagick composites it, the undo copy
  // still the photo.
  const auto paste =
      RunProgram(fs::path(KELVO_TEST_DIR) / "tie_driver", {(scripts / "paste.txt").string(), dir.string()});
  ASSERT_EQ(paste.exit_code, 0) << paste.err;
  const std::string pasted = Samples(dir / "photo8.ppm", 3, {(dir / "patch8.ppm").string(), "-geometry", "+120+90", "-composite"});
  EXPECT_EQ(LargestDifference(Samples(dir / "floating.png", 3), pasted), 0);
  EXPECT_EQ(LargestDifference(Samples(dir / "pasted.png", 3), pasted), 0);
  EXPECT_EQ(LargestDifference(Samples(dir / "undo.png", 3), Samples(dir / "photo8.ppm", 3)), 0);
}

}  // namespace
