// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/app/hand_off.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;
using kelvo::test::WriteFileBytes;

// Checks the hand-off parser on texts in memory, then the command-line reader on real files. The
// second test writes the same valid hand-off text to several places, so that location and file
// type alone decide whether a path is read and deleted as a hand-off or returned as a photo.
std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// The mode is replaced, not added to, so a folder that already existed also ends up open to its
// owner alone.
fs::path PrivateFolder() {
  const fs::path folder = HandOffFolder();
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all);
  return folder;
}

// The declared count limits the paths: the first case lists four files but declares three, so the
// last is dropped. Empty paths do not use up the count, so the second case still yields two.
TEST(HandOffFile, ReadsTheFrameAndTheFirstNonEmptyPaths) {
  const struct {
    std::string text;
    uint64_t window;
    std::vector<std::wstring> paths;
  } cases[] = {
      {"<klu mainframe=\"1a2b3c4d5e6f7081\" />\r\n<files filescount=\"3\" focus=\"/p/b\">"
       "<file path=\"/p/a\"/><file path=\"/p/b\"/><file path=\"/p/c\"/><file path=\"/p/d\"/></files>",
       0x1a2b3c4d5e6f7081, {L"/p/a", L"/p/b", L"/p/c"}},
      {"<klu mainframe=\"\"/><files filescount=\"2\"><file path=\"\"/><file path=\"/p/a\"/><file path=\"/p/b\"/></files>",
       0, {L"/p/a", L"/p/b"}},
      {"<files filescount=\"0\"><file path=\"/p/a\"/></files>", 0, {}},
      {"not a hand-off", 0, {}},
  };
  for (const auto& c : cases) {
    const HandOff hand_off = ParseHandOff(c.text);
    EXPECT_EQ(hand_off.host_window, c.window) << c.text;
    EXPECT_EQ(hand_off.paths, c.paths) << c.text;
  }
  EXPECT_EQ(ParseHandOff(cases[0].text).focus, L"/p/b");

  std::string utf16 = "\xFF\xFE";
  // The braces build a two-byte string, character and zero byte, which gives UTF-16LE after the
  // byte order mark. Appending a C string would lose the zero.
  for (const char c : std::string("<files filescount=\"1\"><file path=\"/x/y\"/></files>")) utf16 += std::string{c, '\0'};
  EXPECT_EQ(ParseHandOff(utf16).paths, std::vector<std::wstring>{L"/x/y"});
}

TEST(HandOffFile, OnlyAFileOfThisUserInTheMainApplicationsFolderIsConsumed) {
  const fs::path folder = PrivateFolder();
  const std::string text = "<klu mainframe=\"ff\"/><files filescount=\"1\"><file path=\"/p/a.dng\"/></files>";

  // The upper-case extension and the quoted path must both be accepted.
  const fs::path hand_off = folder / "kdrkAbC123.TMP";
  WriteFileBytes(hand_off, text);
  const HandOff read = ReadCommandLine(L"\"" + Wide(hand_off) + L"\"");
  EXPECT_EQ(read.host_window, 0xffu);
  EXPECT_EQ(read.paths, std::vector<std::wstring>{L"/p/a.dng"});
  EXPECT_FALSE(fs::exists(hand_off)) << "a hand-off is consumed";

  const fs::path unreadable = folder / "kdrkBroken.tmp";
  WriteFileBytes(unreadable, "\x01\x02");
  EXPECT_TRUE(ReadCommandLine(Wide(unreadable)).paths.empty());
  EXPECT_FALSE(fs::exists(unreadable)) << "deleted whether it could be read or not";

  // A sidecar beside a photo is a photo of its own and stays.
  const fs::path photos = kelvo::test::MakeTempDir("photos");
  const fs::path sidecar = photos / "IMG_0001.xmp";
  // Holds valid hand-off text, so reading it by mistake would return /p/a.dng instead of the
  // sidecar's own path.
  WriteFileBytes(sidecar, text);
  EXPECT_EQ(ReadCommandLine(Wide(sidecar)).paths, std::vector<std::wstring>{Wide(sidecar)});
  EXPECT_TRUE(fs::exists(sidecar));

  // A link in the folder to that sidecar is not a hand-off either.
  const fs::path link = folder / "kdrkLink.xml";
  fs::create_symlink(sidecar, link);
  // The link itself comes back as the photo, and its target's content is not parsed.
  EXPECT_EQ(ReadCommandLine(Wide(link)).paths, std::vector<std::wstring>{Wide(link)});
  EXPECT_TRUE(fs::exists(sidecar));
  // Removes only the link, not the sidecar it points to.
  fs::remove(link);

  const fs::path raw = photos / "IMG_0001.CR2";
  WriteFileBytes(raw, "raw");
  EXPECT_EQ(ReadCommandLine(L"\"" + Wide(raw) + L"\"").paths, std::vector<std::wstring>{Wide(raw)});
  EXPECT_TRUE(fs::exists(raw));
  EXPECT_TRUE(ReadCommandLine(Wide(photos)).paths.empty()) << "a folder is nothing";
  EXPECT_TRUE(ReadCommandLine(L"/nonexistent/x.dng").paths.empty());
}

}  // namespace
}  // namespace kdrk
