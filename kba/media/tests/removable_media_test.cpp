// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/removable_media.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/media/notify.h"
#include "kba/media/removable_media_volumes.h"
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

std::vector<std::wstring> Roots(const std::vector<kp::MountedVolume>& volumes) {
  std::vector<std::wstring> roots;
  for (const auto& volume : volumes) roots.push_back(volume.root);
  return roots;
}

TEST(MountDiff, ReportsRemovableAndOpticalVolumesThatCameAndWent) {
  const std::string base =
      "22 28 0:21 / /proc rw - proc proc rw\n"
      "28 1 254:0 / / rw - ext4 /dev/vda rw\n";
  const std::string disc = "40 28 11:0 / /media/disc ro - iso9660 /dev/sr0 ro\n";
  const std::string other_disc = "40 28 11:0 / /media/disc ro - udf /dev/sr1 ro\n";
  const std::string dvd = "41 28 11:1 / /media/dvd ro - udf /dev/sr1 ro\n";
  const std::string ram = "42 28 0:60 / /media/ram rw - tmpfs tmpfs rw\n";
  struct Case {
    std::string before, after;
    std::vector<std::wstring> removed, arrived;
  };
  const Case cases[] = {
      {base, base + disc, {}, {L"/media/disc/"}},
      {base + disc, base, {L"/media/disc/"}, {}},
      {base, base + dvd + disc, {}, {L"/media/disc/", L"/media/dvd/"}},
      {base + disc + dvd, base, {L"/media/disc/", L"/media/dvd/"}, {}},
      {base + disc, base + dvd, {L"/media/disc/"}, {L"/media/dvd/"}},
      {base + disc, base + other_disc, {L"/media/disc/"}, {L"/media/disc/"}},
      {base, base + ram, {}, {}},
      {base + disc, disc + base, {}, {}},
  };
  for (const Case& c : cases) {
    const auto changes = kba::media::DiffMountTables(kba::media::ParseMountTable(c.before), kba::media::ParseMountTable(c.after));
    EXPECT_EQ(Roots(changes.removed), c.removed) << c.before << "->" << c.after;
    EXPECT_EQ(Roots(changes.arrived), c.arrived) << c.before << "->" << c.after;
  }
}

HRESULT CollectRoots(void* user_data, tagKdaContext*, int32_t code, KdaOperation*, void* data) {
  auto* roots = static_cast<std::vector<std::wstring>*>(user_data);
  if (code == KDA_MEDIUM_PRESENT) roots->push_back(static_cast<const KdaMediumEvent*>(data)->root);
  return S_OK;
}

TEST(AbsentMedium, IsAMediaFolderNoVolumeCoversOrADriveThatWentAway) {
  const kba::media::MountTable mounted = kba::media::ParseMountTable(
      "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
      "40 28 8:17 / /media/u/OTHER rw - vfat /dev/sdb1 rw\n"
      "41 28 8:33 / /mnt/data rw - ext4 /dev/sdc1 rw\n"
      "42 28 8:49 / /run/media/u/DISC ro - iso9660 /dev/sr0 ro\n");
  // A camera mounted outside the media folders, seen as a drive and gone since.
  kp::MountedVolume camera;
  camera.root = L"/home/u/camera/";
  camera.source = "/dev/sdd1";
  camera.drive_type = DRIVE_REMOVABLE;
  camera.block_device = true;
  ASSERT_GE(kba::media::AssignDriveSlot(camera, mounted), 0);
  struct Case {
    const wchar_t* path;
    bool absent;
  };
  const Case cases[] = {
      {L"/media/u/CARD/DCIM/a.jpg", true},   // no volume mounted there
      {L"/media/u/CARD", true},
      {L"/media/u/OTHER/a.jpg", false},      // its medium is mounted: the file is gone
      {L"/mnt/data/a.jpg", false},
      {L"/mnt/usb/a.jpg", true},
      {L"/run/media/u/DISC/a.jpg", false},
      {L"/run/media/u/STICK/a.jpg", true},
      {L"/home/u/camera/a.jpg", true},       // the drive that went away
      {L"/home/u/cameras/a.jpg", false},
      {L"/home/u/a.jpg", false},
      {L"/mediafiles/a.jpg", false},
  };
  for (const Case& c : cases) EXPECT_EQ(kba::media::IsOnAbsentMedium(c.path, mounted), c.absent) << c.path;
}

TEST(MediumEject, RefusesFixedVolumesAndUnknownLetters) {
  std::vector<std::wstring> present;
  KdaNotify* listener = KdaNotifyNew(nullptr, CollectRoots, &present);
  ASSERT_NE(listener, nullptr);
  KdaMediumScan(listener, FALSE);
  KdaNotifyRelease(listener);
  int fixed = 0;
  for (const std::wstring& root : present) {
    if (GetDriveTypeW(root.c_str()) != DRIVE_FIXED) continue;
    ++fixed;
    const wchar_t letter = KdaMediumDriveFromRoot(root.c_str());
    ASSERT_NE(letter, 0) << root;
    EXPECT_FALSE(KdaMediumEjectW(letter)) << root;
    EXPECT_FALSE(KdaMediumEjectW(letter - L'A' + L'a')) << root;
    EXPECT_EQ(GetDriveTypeW(root.c_str()), DRIVE_FIXED) << root << " is still mounted";
  }
  for (const wchar_t letter : {L'\0', L'@', L'[', L'\x10041'}) EXPECT_FALSE(KdaMediumEjectW(letter));
  if (fixed == 0) GTEST_SKIP() << "no fixed volume on a block device is mounted";
}

}  // namespace

// A stick pulled out before it was unmounted has no device entry any more when the change
// arrives; the removal is found from the table as it was classified while the stick was there.
TEST(MountDiff, ReportsAStickPulledOutBeforeItWasUnmounted) {
  kp::MountedVolume stick;
  stick.root = L"/media/stick/";
  stick.source = "/dev/sdb1";
  stick.drive_type = DRIVE_REMOVABLE;
  stick.block_device = true;
  const kba::media::MountTable before{{stick.root, stick}};
  const auto changes = kba::media::DiffMountTables(before, kba::media::MountTable{});
  EXPECT_EQ(Roots(changes.removed), std::vector<std::wstring>{L"/media/stick/"});
  EXPECT_TRUE(changes.arrived.empty());
}

TEST(MediumLabel, ComesFromTheLinkThatLeadsToTheDevice) {
  namespace fs = std::filesystem;
  const fs::path dir = kelvo::test::MakeTempDir("medium_labels");
  fs::create_directories(dir / "dev");
  fs::create_directories(dir / "by-label");
  for (const char* device : {"sdb1", "sdc1", "sdd1"}) std::ofstream(dir / "dev" / device).put('x');
  fs::create_symlink("../dev/sdb1", dir / "by-label/CARD");
  fs::create_symlink(dir / "dev/sdc1", dir / "by-label/My\\x20Photos");
  const std::string labels = (dir / "by-label").string();
  struct Case {
    const char* device;
    const wchar_t* label;
  };
  const Case cases[] = {{"dev/sdb1", L"CARD"}, {"dev/sdc1", L"My Photos"}, {"dev/sdd1", L""}, {"dev/none", L""}};
  for (const Case& test : cases) {
    EXPECT_EQ(kba::media::VolumeLabelOf((dir / test.device).string(), labels), test.label) << test.device;
  }
  EXPECT_EQ(kba::media::VolumeLabelOf((dir / "dev/sdb1").string(), (dir / "missing").string()), L"");
}
