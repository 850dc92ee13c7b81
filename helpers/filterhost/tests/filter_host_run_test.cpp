// SPDX-License-Identifier: GPL-3.0-or-later
// The filter host program run by the editor's side of the hand-off with the tests' one-filter
// plug-ins: the inverted image under the mask against ImageMagick's negation of the same
// picture, the progress that reaches the editor, cancelled and failed filters; and the host
// run directly on exchange files it must refuse.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_image_ref.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/editor/filter_host.h"
#include "klu/wizards/plugin_exchange_bitmap.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 40, kHeight = 30;
const fs::path kPlugins = KELVO_HOST_PLUGINS;

// A picture of seeded noise, `bits` deep.
HIMAGE Noise(int width, int height, int bits, uint32_t seed) {
  const HIMAGE image = KIMCreateImage(width, height, bits);
  uint8_t* bytes = KIMGetBits(image);
  for (size_t i = 0; i < static_cast<size_t>(KIMGetScanBytes(image)) * height; ++i) {
    seed = seed * 1664525u + 1013904223u;
    bytes[i] = static_cast<uint8_t>(seed >> 24);
  }
  return image;
}

// The pixel's first byte at column x of row y counted from the top.
uint8_t* At(HIMAGE image, int x, int y) {
  const int bytes = KIMbpp(image) / 8;
  return KIMGetBits(image) + static_cast<size_t>(KIMGetScanBytes(image)) * (KIMHeight(image) - 1 - y) + x * bytes;
}

// The picture as ImageMagick negates it, through a binary PPM.
std::vector<uint8_t> NegatedByImageMagick(HIMAGE image, const fs::path& folder) {
  std::string ppm = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* bgr = At(image, x, y);
      ppm += {static_cast<char>(bgr[2]), static_cast<char>(bgr[1]), static_cast<char>(bgr[0])};
    }
  }
  kelvo::test::WriteFileBytes(folder / "source.ppm", ppm);
  const auto run = kelvo::test::RunProgram("/usr/bin/convert", {(folder / "source.ppm").string(), "-negate",
                                                                (folder / "negated.ppm").string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string out = kelvo::test::ReadFileBytes(folder / "negated.ppm");
  const size_t pixels = static_cast<size_t>(kWidth) * kHeight * 3;
  return out.size() >= pixels ? std::vector<uint8_t>(out.end() - static_cast<long>(pixels), out.end()) : std::vector<uint8_t>{};
}

struct Heard {
  std::vector<std::pair<int, int>> steps;
};

void Hear(void* user, int done, int total) { static_cast<Heard*>(user)->steps.emplace_back(done, total); }

class FilterHostProgram : public ::testing::Test {
 protected:
  // The host works under the main application's settings, where the plug-in folder list is.
  void SetUp() override {
    KbaSetRegRoot("Software\\KELVO\\Kelvo Lumiva 13");
    KbaInit();
    const std::wstring list = kp::Utf8ToWide(kPlugins.string()) + L'\0' + L'\0';
    KbaSaveRegDNTStringW(L"Preferences\\General", L"8bfPluginPathList", list.c_str(), 0);
  }
  void TearDown() override { KbaDone(); }
  fs::path dir_ = kelvo::test::MakeTempDir("filterhost");
};

// Inside the rectangle and the mask the pixels are ImageMagick's negation; outside either,
// and in the mask's hole, they are the source's. The progress reaches the editor at its marks.
TEST_F(FilterHostProgram, TheFilterRunsUnderTheMaskAndItsProgressReachesTheEditor) {
  const KimImageRef image(Noise(kWidth, kHeight, 24, 11));
  const KimImageRef mask(KIMCreateImage(kWidth, kHeight, 8));
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) *At(mask.Get(), x, y) = (x >= 10 && x < 16 && y >= 8 && y < 12) ? 0 : 255;
  }
  const RECT rect{3, 2, 33, 25};
  Heard heard;
  HIMAGE out = 0;
  ASSERT_EQ(RunFilterHost((kPlugins / "host_invert.8bf").c_str(), image.Get(), rect, mask.Get(), nullptr, Hear, &heard, &out),
            kFilterHostDone);
  const KimImageRef result(out);
  ASSERT_TRUE(result);
  const std::vector<uint8_t> negated = NegatedByImageMagick(image.Get(), dir_);
  ASSERT_EQ(negated.size(), static_cast<size_t>(kWidth) * kHeight * 3);
  int changed = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool open = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom && *At(mask.Get(), x, y);
      const uint8_t* got = At(result.Get(), x, y);
      const uint8_t* source = At(image.Get(), x, y);
      for (int c = 0; c < 3; ++c) {
        const uint8_t expected = open ? negated[(static_cast<size_t>(y) * kWidth + x) * 3 + 2 - c] : source[c];
        ASSERT_EQ(got[c], expected) << x << "," << y;
      }
      changed += open;
    }
  }
  EXPECT_EQ(changed, 30 * 23 - 6 * 4);
  EXPECT_EQ(heard.steps, (std::vector<std::pair<int, int>>{{0, 200}, {10, 200}, {20, 200}, {9, 200}, {200, 200}}));
}

TEST_F(FilterHostProgram, CancelledAndFailedFiltersGiveNoImage) {
  const KimImageRef image(Noise(kWidth, kHeight, 24, 3));
  const KimImageRef mask(KIMCreateImage(kWidth, kHeight, 8));
  std::fill_n(KIMGetBits(mask.Get()), static_cast<size_t>(KIMGetScanBytes(mask.Get())) * kHeight, 255);
  for (const auto& [name, code] : {std::pair{"host_cancel.8bf", kFilterHostCancelled}, std::pair{"host_fail.8bf", kFilterHostFilterFailed}}) {
    HIMAGE out = 0;
    EXPECT_EQ(RunFilterHost((kPlugins / name).c_str(), image.Get(), RECT{0, 0, kWidth, kHeight}, mask.Get(), nullptr,
                            nullptr, nullptr, &out),
              code)
        << name;
    EXPECT_EQ(out, 0u);
  }
}

// Exchange files the host refuses, and a result it cannot write, each with its exit code; an
// empty rectangle gives the source back unchanged.
TEST_F(FilterHostProgram, TheHostRefusesWhatItCannotRunAndSaysSoInItsExitCode) {
  const auto write = [this](const std::string& name, HIMAGE image) {
    const fs::path path = dir_ / name;
    EXPECT_TRUE(PluginExchangeBitmap::SaveImage(kp::Utf8ToWide(path.string()).c_str(), image));
    return path.string();
  };
  const KimImageRef image(Noise(kWidth, kHeight, 24, 5)), mask(Noise(kWidth, kHeight, 8, 6)),
      smallMask(Noise(kWidth - 1, kHeight, 8, 7)), deepMask(Noise(kWidth, kHeight, 24, 8));
  const std::string source = write("source", image.Get()), maskFile = write("mask", mask.Get()),
                    smallFile = write("small-mask", smallMask.Get()), deepFile = write("deep-mask", deepMask.Get());
  const std::string plugin = "pluginPath:" + (kPlugins / "host_invert.8bf").string();
  const std::string result = (dir_ / "result").string();
  struct Case {
    const char* why;
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
      {"no mask", {plugin, "srcPath:" + source, "destPath:" + result}, kFilterHostCancelled},
      {"a name in other case", {plugin, "SrcPath:" + source, "destPath:" + result, "maskPath:" + maskFile}, kFilterHostCancelled},
      {"a mask of another size", {plugin, "srcPath:" + source, "destPath:" + result, "maskPath:" + smallFile}, kFilterHostCancelled},
      {"a 24-bit mask", {plugin, "srcPath:" + source, "destPath:" + result, "maskPath:" + deepFile}, kFilterHostBadArguments},
      {"a rectangle past the right edge",
       {plugin, "srcPath:" + source, "destPath:" + result, "maskPath:" + maskFile, "maskrectLeft:0", "maskrectTop:0",
        "maskrectRight:41", "maskrectBottom:30"},
       kFilterHostBadArguments},
      {"a result that cannot be written",
       {plugin, "srcPath:" + source, "destPath:" + (dir_ / "gone" / "result").string(), "maskPath:" + maskFile},
       kFilterHostCancelled},
      {"no plug-in", {"pluginPath:" + (dir_ / "none.8bf").string(), "srcPath:" + source, "destPath:" + result, "maskPath:" + maskFile},
       kFilterHostCancelled},
  };
  const fs::path host = kelvo::test::TestBinDir() / "filterhost" / "filterhost";
  for (const Case& c : cases) {
    EXPECT_EQ(kelvo::test::RunProgram(host, c.args).exit_code, c.code) << c.why;
    EXPECT_FALSE(fs::exists(result)) << c.why;
  }
  EXPECT_FALSE(fs::exists(dir_ / "gone"));

  const auto empty = kelvo::test::RunProgram(host, {plugin, "srcPath:" + source, "destPath:" + result, "maskPath:" + maskFile,
                                                    "maskrectLeft:0", "maskrectTop:0", "maskrectRight:0", "maskrectBottom:0"});
  ASSERT_EQ(empty.exit_code, kFilterHostDone);
  EXPECT_EQ(kelvo::test::ReadFileBytes(result), kelvo::test::ReadFileBytes(source));
}

}  // namespace
