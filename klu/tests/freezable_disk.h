// SPDX-License-Identifier: GPL-3.0-or-later
// A small ext4 image of a window program's own, mounted through a loop device, that the program
// freezes and thaws: a write to a frozen disk waits in the kernel until the thaw, so a copy onto
// it stands still at its next write whatever the machine's speed.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace window_program {

// The disk image lies beside `at`; thawed and unmounted when the object goes.
class FreezableDisk {
 public:
  explicit FreezableDisk(const std::filesystem::path& at, const std::string& size = "32M") : at_(at) {
    const std::filesystem::path image = at.parent_path() / "disk.img";
    std::filesystem::create_directories(at);
    const std::string made = "truncate -s " + size + " '" + image.string() + "' && mkfs.ext4 -q -F '" +
                             image.string() + "' && mount -o loop '" + image.string() + "' '" + at.string() + "'";
    mounted_ = std::system(made.c_str()) == 0;
    if (mounted_) folder_ = ::open(at.c_str(), O_RDONLY | O_DIRECTORY);
  }
  ~FreezableDisk() {
    Thaw();
    if (folder_ >= 0) ::close(folder_);
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  FreezableDisk(const FreezableDisk&) = delete;
  FreezableDisk& operator=(const FreezableDisk&) = delete;

  bool Ready() const { return folder_ >= 0; }
  bool Freeze() { return frozen_ = folder_ >= 0 && ::ioctl(folder_, FIFREEZE, 0) == 0; }
  void Thaw() {
    if (frozen_) ::ioctl(folder_, FITHAW, 0);
    frozen_ = false;
  }

 private:
  std::filesystem::path at_;
  bool mounted_ = false, frozen_ = false;
  int folder_ = -1;
};

}  // namespace window_program
