// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange files and the run of the filter host, with the tests' stand-in host (host_double.cpp)
// in this program's folder: what the host is given, what comes back, and the host's progress.
#include "klu/editor/filter_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kba/kim_image_ref.h"
#include "kba/runtime.h"
#include "klu/editor/filter_exchange.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// The header and rows of a file by the format's own rules, for files the reader must refuse.
std::vector<uint8_t> ExchangeBytes(uint32_t width, uint32_t height, uint32_t bits, uint32_t stride, size_t rowBytes) {
  std::vector<uint8_t> bytes(20 + rowBytes, 7);
  const uint32_t header[] = {1, width, height, bits, stride};
  std::memcpy(bytes.data(), header, sizeof(header));
  return bytes;
}

// The same bytes under another format version.
std::vector<uint8_t> WithVersion(std::vector<uint8_t> bytes, uint32_t version) {
  std::memcpy(bytes.data(), &version, 4);
  return bytes;
}

HIMAGE ReadBack(const fs::path& path) {
  const int file = open(path.c_str(), O_RDONLY);
  const HIMAGE image = filter_exchange::ReadImage(file);
  close(file);
  return image;
}

class FilterHost : public testing::Test {
 protected:
  void SetUp() override { KbaInit(); }
  void TearDown() override { KbaDone(); }
};

// A 3 by 2 picture at 24 bits has stride 12 and makes a file of 44 bytes, its rows as the
// image's memory holds them; 8 and 48 bits go through alike and read back unchanged.
TEST_F(FilterHost, ExchangeFilesHoldTheHeaderAndTheRowsInMemoryOrder) {
  const fs::path dir = kelvo::test::MakeTempDir("exchange");
  const struct {
    int width, height, bits;
    uint32_t stride;
  } cases[] = {{3, 2, 24, 12}, {5, 3, 8, 8}, {3, 2, 48, 20}, {1, 1, 24, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    const KimImageRef image(imageops_test::RandomPicture(c.width, c.height, c.bits, 9));
    ASSERT_TRUE(image);
    const fs::path path = dir / (std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits));
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(file, 0);
    ASSERT_TRUE(filter_exchange::WriteImage(file, image.Get()));
    close(file);
    const std::vector<uint8_t> bytes = FileBytes(path);
    ASSERT_EQ(bytes.size(), 20u + c.stride * c.height);
    EXPECT_EQ(Word(bytes, 0), 1u);
    EXPECT_EQ(Word(bytes, 4), static_cast<uint32_t>(c.width));
    EXPECT_EQ(Word(bytes, 8), static_cast<uint32_t>(c.height));
    EXPECT_EQ(Word(bytes, 12), static_cast<uint32_t>(c.bits));
    EXPECT_EQ(Word(bytes, 16), c.stride);
    for (int y = 0; y < c.height; ++y) {
      const uint8_t* row = KIMGetBits(image.Get()) + static_cast<size_t>(y) * KIMGetScanBytes(image.Get());
      const size_t meaningful = static_cast<size_t>(c.width) * c.bits / 8;
      EXPECT_EQ(std::memcmp(bytes.data() + 20 + y * c.stride, row, meaningful), 0) << y;
    }
    const KimImageRef back(ReadBack(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(KIMbpp(back.Get()), c.bits);
    EXPECT_EQ(imageops_test::PixelBytes(back.Get()), imageops_test::PixelBytes(image.Get()));
  }
}

// The reader refuses every file that is not exactly one sound exchange file.
TEST_F(FilterHost, TheReaderRefusesFilesThatBreakTheFormat) {
  const fs::path dir = kelvo::test::MakeTempDir("exchange_refused");
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"sound", ExchangeBytes(3, 2, 24, 12, 24)},
      {"depth 32", ExchangeBytes(3, 2, 32, 12, 24)},
      {"depth 16", ExchangeBytes(3, 2, 16, 8, 16)},
      {"stride too small", ExchangeBytes(3, 2, 24, 8, 16)},
      {"stride too large", ExchangeBytes(3, 2, 24, 16, 32)},
      {"one byte short", ExchangeBytes(3, 2, 24, 12, 23)},
      {"one byte more", ExchangeBytes(3, 2, 24, 12, 25)},
      {"no width", ExchangeBytes(0, 2, 24, 0, 0)},
      {"no height", ExchangeBytes(3, 0, 24, 12, 0)},
      {"side past the limit", ExchangeBytes(65536, 1, 8, 65536, 65536)},
      // 4 × 0x40000001 overflows 32 bits to 4: the length must not be checked in 32 bits.
      {"stride times height past 32 bits", ExchangeBytes(4, 0x40000001u, 8, 4, 4)},
      {"version 0", WithVersion(ExchangeBytes(3, 2, 24, 12, 24), 0)},
      {"version 2", WithVersion(ExchangeBytes(3, 2, 24, 12, 24), 2)},
      {"header cut", std::vector<uint8_t>(19, 1)},
      {"empty", {}},
  };
  for (const auto& c : cases) {
    const fs::path path = dir / c.name;
    WriteBytes(path, c.bytes);
    const KimImageRef image(ReadBack(path));
    EXPECT_EQ(static_cast<bool>(image), std::string(c.name) == "sound") << c.name;
  }
}

struct Heard {
  std::vector<std::pair<int, int>> steps;
};

void Hear(void* user, int done, int total) { static_cast<Heard*>(user)->steps.emplace_back(done, total); }

std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ValueOf(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& line : lines) {
    if (line.starts_with(key + ":")) return line.substr(key.size() + 1);
  }
  return "<none>";
}

// The host gets one argument per value, the mask and its rectangle, only the standard
// descriptors, and a private folder as its own; its progress reaches the caller and its
// inverted image comes back; the exchange folder is gone afterwards.
TEST_F(FilterHost, TheHostInvertsTheExchangeImageAndPostsItsProgress) {
  const fs::path plugin = kelvo::test::MakeTempDir("host_invert") / "invert with blanks \"quoted\".8bf";
  std::ofstream(plugin) << "plug-in";
  const KimImageRef image(imageops_test::RandomPicture(13, 9, 24, 4));
  const KimImageRef mask(KIMCreateImage(13, 9, 8));
  std::memset(KIMGetBits(mask.Get()), 255, static_cast<size_t>(KIMGetScanBytes(mask.Get())) * 9);
  const RECT rect{2, 1, 11, 8};
  Heard heard;
  HIMAGE out = 0;
  ASSERT_EQ(RunFilterHost(plugin.c_str(), image.Get(), rect, mask.Get(), nullptr, Hear, &heard, &out), kFilterHostDone);
  const KimImageRef result(out);
  ASSERT_TRUE(result);
  EXPECT_EQ(heard.steps, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
  const std::vector<BYTE> before = imageops_test::PixelBytes(image.Get()), after = imageops_test::PixelBytes(result.Get());
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(after[i], 255 - before[i]) << i;

  const std::vector<std::string> seen = Lines(plugin.string() + ".seen");
  ASSERT_EQ(seen.size(), 13u);
  EXPECT_EQ(ValueOf(seen, "pluginPath"), plugin.string());
  EXPECT_EQ(ValueOf(seen, "maskrectLeft"), "2");
  EXPECT_EQ(ValueOf(seen, "maskrectRight"), "11");
  EXPECT_EQ(ValueOf(seen, "maskrectTop"), "1");
  EXPECT_EQ(ValueOf(seen, "maskrectBottom"), "8");
  EXPECT_EQ(ValueOf(seen, "mainHwnd"), "0");
  EXPECT_EQ(ValueOf(seen, "fds"), "0,1,2");
  const fs::path folder = ValueOf(seen, "cwd");
  EXPECT_EQ(fs::path(ValueOf(seen, "srcPath")).parent_path(), folder);
  EXPECT_EQ(fs::path(ValueOf(seen, "destPath")).parent_path(), folder);
  EXPECT_FALSE(fs::exists(folder)) << "the exchange folder was left behind";
  const KimImageRef maskSeen(ReadBack(plugin.string() + ".mask"));
  ASSERT_TRUE(maskSeen);
  EXPECT_EQ(imageops_test::PixelBytes(maskSeen.Get()), imageops_test::PixelBytes(mask.Get()));
}

// The exchange folder is the user's alone, its files made new with no access for others.
TEST_F(FilterHost, TheExchangeFolderAndItsFilesArePrivate) {
  const fs::path plugin = kelvo::test::MakeTempDir("host_private") / "cancel.8bf";
  std::ofstream(plugin) << "plug-in";
  const KimImageRef image(imageops_test::RandomPicture(4, 4, 24, 2));
  const KimImageRef mask(KIMCreateImage(4, 4, 8));
  HIMAGE out = 0;
  EXPECT_EQ(RunFilterHost(plugin.c_str(), image.Get(), RECT{0, 0, 4, 4}, mask.Get(), nullptr, nullptr, nullptr, &out),
            kFilterHostCancelled);
  const std::vector<std::string> seen = Lines(plugin.string() + ".seen");
  const fs::path folder = ValueOf(seen, "cwd");
  EXPECT_TRUE(folder.filename().string().starts_with("kpi-")) << folder;
  EXPECT_EQ(folder.parent_path(), fs::temp_directory_path());
  EXPECT_EQ(ValueOf(seen, "modes"), "700,600,600,600");
}

// Exit code 1 is a cancel, another code a failure whose result is not taken, and a result file
// that is not sound is no result.
TEST_F(FilterHost, ExitCodesAndUnreadableResults) {
  const fs::path dir = kelvo::test::MakeTempDir("host_codes");
  const struct {
    const char* plugin;
    int answer;
  } cases[] = {{"cancel.8bf", kFilterHostCancelled}, {"fail.8bf", 7}, {"garbage.8bf", kFilterHostUnavailable}};
  const KimImageRef image(imageops_test::RandomPicture(5, 4, 24, 8));
  const KimImageRef mask(KIMCreateImage(5, 4, 8));
  for (const auto& c : cases) {
    const fs::path plugin = dir / c.plugin;
    std::ofstream(plugin) << "plug-in";
    HIMAGE out = 1;
    EXPECT_EQ(RunFilterHost(plugin.c_str(), image.Get(), RECT{0, 0, 5, 4}, mask.Get(), nullptr, nullptr, nullptr, &out),
              c.answer)
        << c.plugin;
    EXPECT_EQ(out, 0u) << c.plugin;
  }
}

}  // namespace
