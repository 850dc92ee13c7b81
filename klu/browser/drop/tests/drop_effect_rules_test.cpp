// SPDX-License-Identifier: GPL-3.0-or-later
// The effect a drop of files chooses from the keys, the file systems and the target, and the
// drops of files that are refused, over real folders on two file systems.
#include "klu/browser/drop/drop_effect_rules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/keys.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD kAll = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

TEST(DropEffectRules, KeysVolumesAndAlbumsChooseTheEffect) {
  struct Case {
    const char* what;
    DWORD keys;
    DWORD allowed;
    bool sameVolume;
    bool album;
    DWORD effect;
  };
  const Case cases[] = {
      {"another file system copies", 0, kAll, false, false, DROPEFFECT_COPY},
      {"the same file system moves", 0, kAll, true, false, DROPEFFECT_MOVE},
      {"Ctrl copies", MK_CONTROL, kAll, true, false, DROPEFFECT_COPY},
      {"Shift moves", MK_SHIFT, kAll, false, false, DROPEFFECT_MOVE},
      {"Ctrl+Shift links", MK_CONTROL | MK_SHIFT, kAll, false, false, DROPEFFECT_LINK},
      {"Alt links even when links are not allowed", MK_ALT, DROPEFFECT_COPY, false, false, DROPEFFECT_LINK},
      {"Ctrl+Shift without links falls to Ctrl", MK_CONTROL | MK_SHIFT, DROPEFFECT_COPY, true, false, DROPEFFECT_COPY},
      {"Shift without move falls to the rest", MK_SHIFT, DROPEFFECT_COPY | DROPEFFECT_LINK, true, false,
       DROPEFFECT_COPY},
      {"an album links", 0, kAll, true, true, DROPEFFECT_LINK},
      {"an album with Ctrl copies", MK_CONTROL, kAll, false, true, DROPEFFECT_COPY},
      {"an album without links goes by the volume", 0, DROPEFFECT_COPY | DROPEFFECT_MOVE, true, true,
       DROPEFFECT_MOVE},
      {"an album that allows only move", 0, DROPEFFECT_MOVE, false, true, DROPEFFECT_MOVE},
      {"copy alone", 0, DROPEFFECT_COPY, true, false, DROPEFFECT_COPY},
      {"link alone", 0, DROPEFFECT_LINK, true, false, DROPEFFECT_LINK},
      {"an album that allows nothing", 0, 0, true, true, DROPEFFECT_NONE},
      {"nothing allowed", 0, DROPEFFECT_SCROLL, true, false, DROPEFFECT_NONE},
  };
  for (const Case& c : cases) {
    FileDropFacts facts;
    facts.keys = c.keys;
    facts.allowed = c.allowed;
    facts.hasFileList = true;
    facts.sameVolume = c.sameVolume;
    facts.albumTarget = c.album;
    EXPECT_EQ(ChooseFileDropEffect(facts), c.effect) << c.what;
  }
  FileDropFacts noList;
  noList.allowed = kAll;
  noList.sameVolume = true;
  EXPECT_EQ(ChooseFileDropEffect(noList), DROPEFFECT_COPY) << "without a file list the volume does not count";
}

TEST(DropEffectRules, TheFileSystemIsTheDevice) {
  const fs::path work = kelvo::test::MakeTempDir("drop-volume");
  const fs::path shm = fs::path("/dev/shm") / ("kelvo-" + std::to_string(::getpid()) + "-volume");
  fs::create_directories(shm);
  std::ofstream(work / "a.jpg") << "a";
  std::ofstream(shm / "b.jpg") << "b";
  fs::create_directories(work / "sub");
  const std::optional<dev_t> sub = DeviceOf((work / "sub").wstring());
  ASSERT_TRUE(sub);
  EXPECT_EQ(LookAtDraggedFiles({(work / "a.jpg").wstring()}).firstDevice, sub);
  EXPECT_NE(LookAtDraggedFiles({(shm / "b.jpg").wstring()}).firstDevice, sub);
  EXPECT_FALSE(LookAtDraggedFiles({(work / "gone.jpg").wstring(), (work / "a.jpg").wstring()}).firstDevice)
      << "only the first file counts";
  fs::remove_all(shm);
  fs::remove_all(work);
}

TEST(DropEffectRules, FoldersAreNeverDroppedIntoThemselves) {
  const fs::path root = kelvo::test::MakeTempDir("drop-self");
  fs::create_directories(root / "photos" / "2024");
  fs::create_directories(root / "photos 2");
  std::ofstream(root / "photos" / "a.jpg") << "a";
  const std::wstring photos = (root / "photos").wstring();
  const std::wstring file = (root / "photos" / "a.jpg").wstring();
  struct Case {
    const char* what;
    std::wstring entry;
    std::wstring target;
    DWORD effect;
    bool album;
    bool allowed;
  };
  const Case cases[] = {
      {"onto itself", photos, photos, DROPEFFECT_COPY, false, false},
      {"onto itself with a trailing slash", photos + L"/", photos, DROPEFFECT_MOVE, false, false},
      {"into its subfolder", photos, photos + L"/2024", DROPEFFECT_MOVE, false, false},
      {"into a folder that only starts alike", photos, (root / "photos 2").wstring(), DROPEFFECT_MOVE, false, true},
      {"a file into its folder is not this rule's", file, photos, DROPEFFECT_COPY, false, true},
      {"a link outside albums is not checked", photos, photos + L"/2024", DROPEFFECT_LINK, false, true},
      {"a link of the folder inside an album is checked", photos, photos + L"/2024", DROPEFFECT_LINK, true, false},
      {"a link of a file inside an album is not", file, file + L"x", DROPEFFECT_LINK, true, true},
      {"an entry that cannot be read counts as a folder", photos + L"/gone", photos + L"/gone/x", DROPEFFECT_LINK,
       true, false},
      {"an empty target allows", photos, L"", DROPEFFECT_MOVE, false, true},
      {"case matters on this system", (root / "Photos").wstring(), photos + L"/2024", DROPEFFECT_MOVE, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDropAllowedForFiles(LookAtDraggedFiles({file + L"-other", c.entry}), c.target, c.effect, c.album),
              c.allowed)
        << c.what;
  }
  EXPECT_TRUE(LiesInFolder(file, photos));
  EXPECT_TRUE(LiesInFolder(file, photos + L"/"));
  EXPECT_FALSE(LiesInFolder(file, photos + L"/2024"));
  EXPECT_FALSE(LiesInFolder(file, (root / "Photos").wstring()));
  EXPECT_EQ(FolderOfPath(L"/a.jpg"), L"/");
  fs::remove_all(root);
}

TEST(DropEffectRules, EdgesGiveScrollSteps) {
  const struct {
    int at;
    int step;
  } cases[] = {{0, -20}, {19, -20}, {20, 0}, {279, 0}, {280, 20}, {299, 20}};
  for (const auto& c : cases) EXPECT_EQ(AutoScrollStep(0, 300, c.at), c.step) << c.at;
  EXPECT_EQ(AutoScrollStep(0, 30, 15), 20) << "the high edge wins where both are near";
}

}  // namespace
