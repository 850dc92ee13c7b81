// SPDX-License-Identifier: GPL-3.0-or-later
// Which mounts the location chooser lists as drives: the fixed-drive and floppy rules over
// tables of mounts, the machine's own fixed drives against findmnt, and the drive sections
// built from a mount table (the fixed-drives group, floppies left out, the first optical disc).
#include "klu/controls/drive_combo/mounted_drives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "klu/controls/drive_combo/tests/drive_combo_fixture.h"
#include "platform/win/text.h"

namespace {

using namespace drive_combo_test;

kp::MountedVolume Mount(const std::wstring& folder, UINT type, const char* source, bool block) {
  kp::MountedVolume volume;
  volume.root = folder == L"/" ? folder : folder + L"/";
  volume.drive_type = type;
  volume.source = source;
  volume.block_device = block;
  return volume;
}

TEST_F(DriveComboBoxTest, FixedDrivesAreDiskFileSystemsMountedOnFolders) {
  const std::wstring a = Folder("a"), b = Folder("b"), c = Folder("c");
  const fs::path file = root_ / "hosts";
  std::ofstream(file) << "127.0.0.1 localhost\n";
  const std::vector<kp::MountedVolume> table = {
      Mount(a, DRIVE_FIXED, "/dev/sdb1", true),          // a second disk
      Mount(L"/", DRIVE_FIXED, "/dev/sda2", true),       // the root, listed first
      Mount(b, DRIVE_FIXED, "/dev/sdc1", true),          // covered by the network mount below
      Mount(b, DRIVE_REMOTE, "server:/photos", false),
      Mount(c, DRIVE_FIXED, "/dev/loop3", true),         // a disk image or packaged program
      Mount(c + L"/sub", DRIVE_FIXED, "/dev/sdd1", true),  // no such folder
      Mount(file.wstring(), DRIVE_FIXED, "/dev/sda2", true),  // one file bound in
      Mount(L"/proc", DRIVE_FIXED, "proc", false),
      Mount(L"/dev/shm", DRIVE_RAMDISK, "tmpfs", false),
      Mount(L"/media/disc", DRIVE_CDROM, "/dev/sr0", true),
      Mount(L"/media/stick", DRIVE_REMOVABLE, "/dev/sde1", true),
      Mount(a, DRIVE_FIXED, "/dev/sdb1", true),          // mounted there again: one drive
  };
  EXPECT_EQ(FixedDriveRoots(table), (std::vector<std::wstring>{L"/", a}));
  EXPECT_EQ(VolumeMountedAt(table, b + L"/")->drive_type, DRIVE_REMOTE);
  EXPECT_EQ(VolumeMountedAt(table, Folder("missing")), nullptr);

  const struct {
    kp::MountedVolume volume;
    bool floppy;
  } floppies[] = {
      {Mount(L"/media/floppy", DRIVE_REMOVABLE, "/dev/fd0", true), true},
      {Mount(L"/media/floppy", DRIVE_REMOVABLE, "/dev/fd12", true), true},
      {Mount(L"/media/floppy", DRIVE_FIXED, "/dev/fd0", true), false},
      {Mount(L"/media/stick", DRIVE_REMOVABLE, "/dev/sdb1", true), false},
      {Mount(L"/media/stick", DRIVE_REMOVABLE, "/dev/fd", true), false},
      {Mount(L"/media/stick", DRIVE_REMOVABLE, "/dev/fdisk", true), false},
  };
  for (const auto& c : floppies) EXPECT_EQ(IsFloppyVolume(c.volume), c.floppy) << c.volume.source;
}

// findmnt prints spaces and other bytes of a target as \xHH in its raw output.
std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\x") == 0 && i + 3 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

TEST_F(DriveComboBoxTest, TheMachinesFixedDrivesAreBlockDeviceMountsAsFindmntListsThem) {
  std::map<std::string, std::string> devices;  // target -> MAJ:MIN of the covering mount
  for (const std::string& line : Lines(Output("findmnt -rn -o TARGET,MAJ:MIN"))) {
    const size_t space = line.rfind(' ');
    if (space != std::string::npos) devices[Unescaped(line.substr(0, space))] = line.substr(space + 1);
  }
  ASSERT_FALSE(devices.empty()) << "findmnt listed no mounts";
  for (const std::wstring& root : FixedDriveRoots(kp::CurrentMountedVolumes())) {
    ASSERT_TRUE(devices.count(Narrow(root))) << Narrow(root);
    EXPECT_NE(devices[Narrow(root)].rfind("0:", 0), 0u) << Narrow(root) << " has no block device";
    EXPECT_TRUE(fs::is_directory(fs::path(root))) << Narrow(root);
  }
}

TEST_F(DriveComboBoxTest, TwoFixedDrivesMakeOneGroupEntryOneMakesNone) {
  const std::wstring a = Folder("a"), b = Folder("b");
  Make(combo_);
  EXPECT_EQ(combo_.AddDrives(L"Computer", L"Fixed drives",
                             {Mount(a, DRIVE_FIXED, "/dev/sdb1", true), Mount(b, DRIVE_FIXED, "/dev/sdc1", true)}),
            1);
  CString text;
  combo_.GetLBText(1, text);
  EXPECT_EQ(std::wstring(text.GetString()), L"Fixed drives (" + a + L";" + b + L")");
  const SDriveComboEntry* group = combo_.Entry(1);
  ASSERT_EQ(group->items.size(), 2u);
  EXPECT_EQ(LocationOfEntry(group, 0)->IsEqual(Path("a").Get()), S_OK);
  EXPECT_EQ(LocationOfEntry(group, 1)->IsEqual(Path("b").Get()), S_OK);
  EXPECT_EQ(combo_.Entry(2)->items.size(), 1u) << "the computer's volumes follow";

  combo_.ResetContent();
  EXPECT_EQ(combo_.AddDrives(L"Computer", L"Fixed drives", {Mount(a, DRIVE_FIXED, "/dev/sdb1", true)}), 1);
  for (int i = 1; i < combo_.GetCount(); ++i) EXPECT_EQ(combo_.Entry(i)->items.size(), 1u) << i;
}

// A table that stands for a machine whose root is an optical disc and whose home folder is a
// floppy disk: the floppy is left out and the disc is the first optical one.
TEST_F(DriveComboBoxTest, TheComputerSectionLeavesFloppiesOutAndFindsTheFirstDisc) {
  const std::wstring home = kp::Utf8ToWide(std::getenv("HOME"));
  Make(combo_);
  int cd = -2;
  EXPECT_EQ(combo_.AddMyComputer(L"Computer", &cd,
                                 {Mount(L"/", DRIVE_CDROM, "/dev/sr0", true),
                                  Mount(home, DRIVE_REMOVABLE, "/dev/fd0", true)}),
            1);
  EXPECT_EQ(cd, 1);
  for (int i = 1; i < combo_.GetCount(); ++i) EXPECT_NE(EntryFilePath(combo_, i), home);

  combo_.ResetContent();
  EXPECT_EQ(combo_.AddMyComputer(L"Computer", &cd, {}), 1);
  EXPECT_EQ(cd, -1);
  EXPECT_EQ(EntryFilePath(combo_, 2), home) << "a folder that is no mount point stays";
}

}  // namespace
