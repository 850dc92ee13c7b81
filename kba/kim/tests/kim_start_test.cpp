// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cwchar>
#include <filesystem>
#include <thread>

#include "kba/kim/codec_texts.h"
#include "kba/kim/core_locks.h"
#include "kba/kim/kim_init.h"
#include "kba/kim/shared_palette.h"
#include "kba/kim/system_version.h"
#include "kba/kim/temp_files.h"
#include "kba/kim_settings.h"
#include "kba/metadata/primary_sources.h"
#include "kba/runtime.h"
#include "platform/gdi/palette.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using KimStart = StartedLibrary;

// Checks what starting the library sets up and what stopping it takes down again. Some tests call
// KbaInit and KbaDone themselves to see the state on both sides, while the KimStart tests run in a
// library that is already started. The settings, hooks and callback are shared by the whole
// process, so values are changed on purpose before a restart to prove that it resets them. The
// counter below records whether an old hook still runs.
int g_hook_calls = 0;
void CountHookCall() { ++g_hook_calls; }
int IgnoreMessage(MSG*) { return 0; }

// A critical section can be entered again by the thread that owns it, so a try from the test's own
// thread would succeed even while it is held. The join ends the helper thread before its result is
// read.
bool TryEnterFromOtherThread(CRITICAL_SECTION& lock) {
  bool entered = false;
  std::thread([&] {
    entered = TryEnterCriticalSection(&lock);
    if (entered) LeaveCriticalSection(&lock);
  }).join();
  return entered;
}

}  // namespace

TEST(KimStartStop, StartsAndStopsTwice) {
  for (int round = 0; round < 2; ++round) {
    KbaInit();
    EXPECT_EQ(KimGetOperatingMode(), 1) << round;
    EXPECT_NE(KimGetSharedPalette(), nullptr) << round;
    EXPECT_EQ(KimGetDefaultJpegQuality(), 95) << round;
    EXPECT_EQ(KimGetCpuAccel(), kKimCpuAccelSse2) << round;
    // Changing the default makes the second round meaningful: 95 can be read there only if the
    // start sets it again.
    KimSetDefaultJpegQuality(50);
    KbaDone();
    EXPECT_EQ(KimGetSharedPalette(), nullptr) << round;
  }
}

// The index is split as rrrgggbb, and each part is scaled to 0..255 with integer division. Entry
// 32 has red part 1, so its red is 255 / 7 = 36; entry 255 is white.
TEST_F(KimStart, SharedPaletteHoldsThe332ColourTable) {
  std::array<PALETTEENTRY, 256> entries = {};
  ASSERT_EQ(GetPaletteEntries(KimGetSharedPalette(), 0, 256, entries.data()), 256u);
  for (int i = 0; i < 256; ++i) {
    const PALETTEENTRY& entry = entries[i];
    EXPECT_EQ(entry.peRed, (i >> 5) * 255 / 7) << i;
    EXPECT_EQ(entry.peGreen, ((i >> 2) & 7) * 255 / 7) << i;
    EXPECT_EQ(entry.peBlue, (i & 3) * 85) << i;
    EXPECT_EQ(entry.peFlags, 0) << i;
  }
  EXPECT_EQ(entries[32].peRed, 36);
  EXPECT_EQ(entries[255].peRed + entries[255].peGreen + entries[255].peBlue, 3 * 255);
}

TEST(KimColorCube, RedVariesSlowest) {
  const auto& cube = KimColorCube64();
  for (int r = 0; r < 4; ++r) {
    for (int g = 0; g < 4; ++g) {
      for (int b = 0; b < 4; ++b) {
        // Red 1, green 2 and blue 3 give entry 16 + 8 + 3 = 27, which holds 85, 170, 255.
        const RGBQUAD& entry = cube[16 * r + 4 * g + b];
        EXPECT_EQ(entry.rgbRed, r * 85);
        EXPECT_EQ(entry.rgbGreen, g * 85);
        EXPECT_EQ(entry.rgbBlue, b * 85);
        EXPECT_EQ(entry.rgbReserved, 0);
      }
    }
  }
}

TEST_F(KimStart, CoreLocksWorkBetweenStartAndStop) {
  for (KimCoreLock which : {KimCoreLock::kGifCollector, KimCoreLock::kJpeg2000Decoding, KimCoreLock::kCanonLibrary,
                            KimCoreLock::kRwzLibrary}) {
    CRITICAL_SECTION& lock = KimGetCoreLock(which);
    EnterCriticalSection(&lock);
    // Checked from another thread both while held and after release, so a lock that excludes
    // nobody fails, and so does one that stays held.
    EXPECT_FALSE(TryEnterFromOtherThread(lock));
    LeaveCriticalSection(&lock);
    EXPECT_TRUE(TryEnterFromOtherThread(lock));
  }
}

TEST_F(KimStart, StartClearsHooksAndMessageCallback) {
  KimSetFileSyncHandlers(CountHookCall, CountHookCall, CountHookCall);
  KimSetMessageCallback(IgnoreMessage);
  KIMDone();
  KIMInit();
  // Reset after the restart, so calls made while stopping or starting do not count.
  g_hook_calls = 0;
  KimFileSyncReadStart();
  KimFileSyncWriteStart();
  KimFileSyncAccessEnd();
  EXPECT_EQ(g_hook_calls, 0);
  EXPECT_EQ(KimGetMessageCallback(), nullptr);
}

TEST_F(KimStart, SetsSystemFlagAndMetadataSources) {
  EXPECT_EQ(KimGetSystemFlag(), 1);
  EXPECT_EQ(KimInfoGetPrimarySourceRead(), 4);
  EXPECT_EQ(KimInfoGetPrimarySourceWrite(), 7);
}

// Reading accepts 1, 2 and 4, writing accepts 7 alone. Both are set to known values in each round,
// so a refused value must leave the previous one: after 3 the read source is still 1.
TEST(KimMetadataSources, AcceptOnlyTheirValues) {
  struct Case {
    int value;
    int read_answer;
    int write_answer;
  };
  for (const Case& c : {Case{1, 1, 0}, Case{2, 1, 0}, Case{4, 1, 0}, Case{7, 0, 1}, Case{3, 0, 0}, Case{0, 0, 0}}) {
    KimInfoSetPrimarySourceRead(1);
    KimInfoSetPrimarySourceWrite(7);
    EXPECT_EQ(KimInfoSetPrimarySourceRead(c.value), c.read_answer) << c.value;
    EXPECT_EQ(KimInfoGetPrimarySourceRead(), c.read_answer ? c.value : 1) << c.value;
    EXPECT_EQ(KimInfoSetPrimarySourceWrite(c.value), c.write_answer) << c.value;
    EXPECT_EQ(KimInfoGetPrimarySourceWrite(), 7) << c.value;
  }
}

TEST_F(KimStart, CodecTextsAreTerminatedAndUnknownIdsEmpty) {
  for (UINT id : {2002u, 2000u, 2522u}) EXPECT_LE(std::wcslen(KimGetCodecText(id)), 49u) << id;
  EXPECT_STREQ(KimGetCodecText(1), L"");
}

TEST(KimTempFiles, FolderIsTheTemporaryFolder) {
  const std::wstring folder = KimTempFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), L'/');
  // Compares which folder the two paths lead to, not their text, so the trailing slash makes no
  // difference.
  EXPECT_TRUE(fs::equivalent(kp::WideToUtf8(folder), fs::temp_directory_path()));
}

// The temporary folder is shared: files named like the core's but made by another process
// stay, and a link put in place of one of ours is removed without touching what it names.
TEST(KimTempFiles, StopDeletesThisProcesssOwnTemporaryFilesOnly) {
  const fs::path temp = kp::WideToUtf8(KimTempFolder());
  for (const char* name : {"kim1A2B.tmp", "KIMDATA", "other.tmp"}) kelvo::test::WriteFileBytes(temp / name, "data");
  const fs::path outside = kelvo::test::MakeTempDir("outside") / "photo.jpg";
  kelvo::test::WriteFileBytes(outside, "photo");

  KbaInit();
  const fs::path own = kp::WideToUtf8(KimReserveTempFile());
  const fs::path linked = kp::WideToUtf8(KimReserveTempFile());
  const fs::path extra = own.string() + ".jpg";
  // A name derived from a reserved one is not covered by the reservation, so it is registered
  // separately, here even before the file exists.
  KimRegisterTempFile(kp::Utf8ToWide(extra.string()));
  kelvo::test::WriteFileBytes(extra, "x");
  fs::remove(linked);
  fs::create_symlink(outside, linked);
  // The folder path ends in a slash, so parent_path() just strips that and yields the folder
  // itself.
  ASSERT_EQ(own.parent_path(), temp.parent_path());
  KbaDone();

  // exists() follows links, so is_symlink() is needed to notice a link that was left behind with
  // nothing at its end.
  for (const fs::path& path : {own, linked, extra}) EXPECT_FALSE(fs::is_symlink(path) || fs::exists(path)) << path;
  for (const char* name : {"kim1A2B.tmp", "KIMDATA", "other.tmp"}) {
    EXPECT_TRUE(fs::exists(temp / name)) << name;
    // The planted files lie directly in the shared temporary folder, so the test has to remove
    // them itself.
    fs::remove(temp / name);
  }
  EXPECT_EQ(kelvo::test::ReadFileBytes(outside), "photo");
}
