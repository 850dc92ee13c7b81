// SPDX-License-Identifier: GPL-3.0-or-later
// The developer driver over a real photo in every depth and channel count, with and without
// alpha: each script must succeed and write pictures of the expected sizes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

std::string Identify(const std::filesystem::path& file) {
  const auto run = kelvo::test::RunProgram("/usr/bin/identify", {"-format", "%w %h", file.string()});
  return run.exit_code == 0 ? run.out : "unreadable: " + run.err;
}

TEST(TIEDriver, ScriptsOverARealPhoto) {
  KELVO_NEED_CORPORA();
  const std::filesystem::path corpora = std::getenv("KELVO_CORPORA_DIR");
  const std::filesystem::path scripts = std::filesystem::path(std::getenv("KELVO_SOURCE_DIR")) / "kba/tie/driver/scripts";
  const std::string photo = (corpora / "exiftool-images" / "NikonD70.jpg").string();
  struct Input { const char* name; std::vector<std::string> arguments; };
  const std::vector<Input> inputs = {
      {"photo8.ppm", {photo, "-depth", "8"}},
      {"photo16.ppm", {photo, "-depth", "16"}},
      {"grey8.pgm", {photo, "-colorspace", "Gray", "-depth", "8"}},
      {"grey16.pgm", {photo, "-colorspace", "Gray", "-depth", "16"}},
      {"alpha8.pgm", {"-size", "47x71", "gradient:", "-rotate", "90", "-depth", "8"}},
      {"alpha16.pgm", {"-size", "47x71", "gradient:", "-rotate", "90", "-depth", "16"}}};
  struct Script { const char* name; std::vector<std::pair<const char*, const char*>> outputs; };
  for (const Script& script : {Script{"colour8.txt", {{"blended.png", "71 47"}, {"zoomed.png", "40 27"}}},
                               Script{"colour16_alpha.txt", {{"zoomed.png", "60 40"}, {"flattened.png", "71 47"}}},
                               Script{"grey8_alpha.txt", {{"blended.png", "71 47"}, {"zoomed.png", "60 40"}}},
                               Script{"grey16.txt", {{"zoomed.png", "71 47"}}}}) {
    const auto dir = kelvo::test::MakeTempDir("tie-driver");
    for (const Input& input : inputs) {
      std::vector<std::string> arguments = input.arguments;
      arguments.push_back((dir / input.name).string());
      ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", arguments).exit_code, 0) << input.name;
    }
    const auto run = kelvo::test::RunProgram(std::filesystem::path(KELVO_TEST_DIR) / "tie_driver",
                                             {(scripts / script.name).string(), dir.string()});
    ASSERT_EQ(run.exit_code, 0) << script.name << ": " << run.err;
    for (const auto& [file, size] : script.outputs) EXPECT_EQ(Identify(dir / file), size) << script.name << " " << file;
  }
}

}  // namespace
