// SPDX-License-Identifier: GPL-3.0-or-later
// What the program reads at start: the main application's thumbnail settings (clamped), its
// shared cache file, the local data folder below $XDG_CACHE_HOME (the temporary folder when
// that cannot be made), and when the media layer's file locking stays on.
#include "kmo/app/kmo_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kba/registry.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Each test under a registry root of its own; the root's name must outlive its use.
class StartSettings : public testing::Test {
 protected:
  void SetUp() override { KbaSetRegRoot(root_.c_str()); }

  const std::string root_ = "Software\\KmoStartTest\\" + kelvo::test::MakeTempDir("root").filename().string();
};

TEST_F(StartSettings, TheThumbnailSettingsAreClampedAndDefaultWhenMissing) {
  const SKmoSharedCache defaults = ReadSharedCacheSettings();
  EXPECT_EQ(defaults.thumbnailWidth, 120);
  EXPECT_EQ(defaults.thumbnailHeight, 90);
  EXPECT_EQ(defaults.cacheSize, 5000);
  EXPECT_EQ(defaults.cacheFormat, 0);
  EXPECT_EQ(defaults.cacheCompression, 75);
  EXPECT_EQ(defaults.cacheFile, L"");
  KbaSaveRegIntW(L"Preferences\\Thumbnails", L"SizeX", 400, 0);
  KbaSaveRegIntW(L"Preferences\\Thumbnails", L"SizeY", 10, 0);
  KbaSaveRegIntW(L"Preferences\\Cache", L"CacheSize", 500, 0);
  KbaSaveRegIntW(L"Preferences\\Cache", L"CacheFormat", 2, 0);
  KbaSaveRegIntW(L"Preferences\\Cache", L"CacheCompression", 90, 0);
  const SKmoSharedCache stored = ReadSharedCacheSettings();
  EXPECT_EQ(stored.thumbnailWidth, 250);
  EXPECT_EQ(stored.thumbnailHeight, 48);
  EXPECT_EQ(stored.cacheSize, 1000);
  EXPECT_EQ(stored.cacheFormat, 2);
  EXPECT_EQ(stored.cacheCompression, 90);
}

TEST_F(StartSettings, TheSharedCacheFileLiesInTheMainApplicationsCacheFolder) {
  const std::wstring home = kp::Utf8ToWide(std::getenv("HOME"));
  KbaSaveRegStringW(L"Preferences\\Cache", L"CachePathEx", L"%USERPROFILE%/cache", 0);
  const std::wstring expected = home + L"/cache/KLUCache.dat";
  EXPECT_EQ(ReadSharedCacheSettings().cacheFile, expected);
  wchar_t cut[8];
  GetMainCacheFilePath(cut, 8);
  EXPECT_EQ(std::wstring(cut), expected.substr(0, 7));
  wchar_t untouched[4] = L"abc";
  GetMainCacheFilePath(untouched, 0);
  GetMainCacheFilePath(nullptr, 4);
  EXPECT_EQ(std::wstring(untouched), L"abc");
}

TEST_F(StartSettings, LocalDataFilesLieInTheKelvoCacheFolderOrElseTheTemporaryFolder) {
  const fs::path cache = kelvo::test::MakeTempDir("cache");
  setenv("XDG_CACHE_HOME", (cache / "not yet").c_str(), 1);
  wchar_t path[260];
  GetLocalDataFilePath(path, 260, L"KmoImagesCache.dat");
  EXPECT_EQ(std::wstring(path), kp::Utf8ToWide((cache / "not yet/kelvo/KmoImagesCache.dat").string()));
  EXPECT_TRUE(fs::is_directory(cache / "not yet/kelvo"));
  // Below a plain file no folder can be made.
  kelvo::test::WriteFileBytes(cache / "file", "x");
  setenv("XDG_CACHE_HOME", (cache / "file").c_str(), 1);
  GetLocalDataFilePath(path, 260, L"KmoThumbnailsCache.dat");
  EXPECT_EQ(fs::path(path), fs::path(std::getenv("TMPDIR")) / "KmoThumbnailsCache.dat");
}

TEST(FileLocking, StaysOnWhenAskedAndWhileTheMainApplicationsCacheIsShared) {
  const struct {
    int forceSync;
    const wchar_t* sharedCache;
    bool keeps;
  } cases[] = {{0, L"", false}, {1, L"", true}, {0, L"/home/me/cache/KLUCache.dat", true}, {1, L"/c/KLUCache.dat", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.forceSync) + " " + kp::WideToUtf8(c.sharedCache));
    EXPECT_EQ(KeepsFileLocking(c.forceSync, c.sharedCache), c.keeps);
  }
}

}  // namespace
