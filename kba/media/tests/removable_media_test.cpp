// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/removable_media.h"

#include <gtest/gtest.h>

#include <string>

#include "kba/removable_media.h"
#include "platform/win/volumes.h"
#include "tests/support/test_support.h"

namespace {

TEST(DriveMask, TakesTheLowestDriveBit) {
  struct Case {
    DWORD mask;
    wchar_t letter;
    DWORD left;
  };
  const Case cases[] = {
      {0x14, L'C', 0x10}, {0x1, L'A', 0x0}, {0x2000000, L'Z', 0x0}, {0x4000000, 0, 0x4000000}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    DWORD mask = c.mask;
    EXPECT_EQ(KdaDriveFromMask(&mask), c.letter) << c.mask;
    EXPECT_EQ(mask, c.left) << c.mask;
  }
  EXPECT_EQ(KdaDriveFromMask(nullptr), 0);
}

TEST(MediumType, CutsBackToTheVolumeRoot) {
  const std::wstring folder = kelvo::test::MakeTempDir("medium").wstring();
  wchar_t root[4096];
  ASSERT_TRUE(GetVolumePathNameW(folder.c_str(), root, 4096));
  const UINT type = GetDriveTypeW(root);
  const int expected = type == DRIVE_RAMDISK ? 5 : type == DRIVE_FIXED ? 2 : -1;
  ASSERT_NE(expected, -1) << "the temporary folder lies on neither a fixed disk nor a RAM disk";

  DWORD serial = 0, missing_serial = 0;
  wchar_t label[32] = L"junk";
  EXPECT_EQ(KdaMediumGetTypeW(folder.c_str(), &serial, label, 32), expected);
  EXPECT_STREQ(label, L"");
  EXPECT_EQ(KdaMediumGetTypeW((folder + L"/missing/deeper").c_str(), &missing_serial, nullptr, 0), expected);
  EXPECT_EQ(missing_serial, serial);

  EXPECT_EQ(KdaMediumGetTypeW(L"no-such-volume/x", &serial, nullptr, 0), 0);
  EXPECT_EQ(KdaMediumGetTypeW(nullptr, &serial, nullptr, 0), 0);
  EXPECT_EQ(serial, 0u);
}

}  // namespace
