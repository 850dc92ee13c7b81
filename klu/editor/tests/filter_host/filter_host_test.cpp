// SPDX-License-Identifier: GPL-3.0-or-later
// The run of the filter host, with the tests' stand-in host (host_double.cpp)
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
#include "klu/wizards/plugin_exchange_bitmap.h"
#include "platform/win/text.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

HIMAGE ReadBack(const fs::path& path) { return PluginExchangeBitmap::LoadImage(kp::Utf8ToWide(path.string()).c_str()); }

class FilterHost : public testing::Test {
 protected:
  void SetUp() override { KbaInit(); }
  void TearDown() override { KbaDone(); }
};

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
