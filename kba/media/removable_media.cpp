// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/removable_media.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "kba/removable_media.h"
#include "kba/media/removable_media_volumes.h"
#include "kba/media/util.h"
#include "platform/win/text.h"
#include "platform/win/volumes.h"

namespace {

constexpr DWORD kDriveBits = (1u << 26) - 1;

int KindOfDriveType(UINT type) {
  switch (type) {
    case DRIVE_REMOVABLE: return kKdaMediumRemovable;
    case DRIVE_FIXED: return kKdaMediumFixed;
    case DRIVE_REMOTE: return kKdaMediumRemote;
    case DRIVE_CDROM: return kKdaMediumCdRom;
    case DRIVE_RAMDISK: return kKdaMediumRamDisk;
    default: return kKdaMediumUnknown;
  }
}

// Cuts the last element of a path that ends in a separator ("/a/b/" becomes "/a/"); false
// when no separator is left.
bool CutLastElement(std::wstring& path) {
  path.pop_back();
  const size_t separator = path.find_last_of(L"/\\");
  if (separator == std::wstring::npos) return false;
  path.resize(separator + 1);
  return true;
}

// The file system id of the nearest existing folder of the path, folded to 32 bits.
DWORD SerialOf(std::wstring path) {
  for (;;) {
    struct statfs info {};
    if (statfs(kp::WideToUtf8(path).c_str(), &info) == 0) {
      int halves[2];
      std::memcpy(halves, &info.f_fsid, sizeof halves);
      return static_cast<DWORD>(halves[0]) ^ static_cast<DWORD>(halves[1]);
    }
    if (path.size() <= 1 || !CutLastElement(path)) return 0;
  }
}

int MediumType(const wchar_t* path, DWORD* serial, wchar_t* label, int labelLength) {
  std::wstring root = path;
  if (root.empty() || !kba::media::IsPathSeparator(root.back())) root.push_back(L'/');
  if (serial) *serial = SerialOf(root);
  // The walk up stops at the first folder that is a volume's root, with that volume's type:
  // each asking reads the mount table, so the answer that ends the walk is kept, not asked again.
  UINT type = DRIVE_NO_ROOT_DIR;
  while ((type = GetDriveTypeW(root.c_str())) == DRIVE_NO_ROOT_DIR) {
    if (!CutLastElement(root)) return kKdaMediumUnknown;
  }
  if (label && labelLength > 0) {
    const auto mounted = kba::media::CurrentMountTable();
    const auto volume = mounted.find(root);
    if (volume != mounted.end() && volume->second.block_device) {
      const std::wstring name = kba::media::VolumeLabelOf(volume->second.source).substr(0, labelLength - 1);
      std::wmemcpy(label, name.c_str(), name.size() + 1);
    }
  }
  return KindOfDriveType(type);
}

// Opens the tray of an optical drive.
bool EjectDisc(const std::string& device) {
  const int fd = open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ejected = ioctl(fd, CDROMEJECT, 0) == 0;
  close(fd);
  return ejected;
}

bool Eject(wchar_t letter) {
  const auto slot = kba::media::VolumeOfDriveSlot(kba::media::DriveSlotOfLetter(letter));
  if (!slot) return false;
  const auto mounted = kba::media::CurrentMountTable();
  const auto volume = mounted.find(slot->root);
  if (volume == mounted.end()) return false;
  const UINT type = volume->second.drive_type;
  if (type != DRIVE_REMOVABLE && type != DRIVE_CDROM) return false;
  if (umount2(kp::WideToUtf8(volume->first).c_str(), 0) != 0) return false;
  return type != DRIVE_CDROM || EjectDisc(volume->second.source);
}

}  // namespace

wchar_t KdaDriveFromMask(DWORD* mask) {
  if (!mask || (*mask & kDriveBits) == 0) return 0;
  const int bit = __builtin_ctz(*mask & kDriveBits);
  *mask &= ~(1u << bit);
  return static_cast<wchar_t>(L'A' + bit);
}

int KdaMediumGetTypeW(const wchar_t* path, DWORD* serial, wchar_t* label, int labelLength) {
  if (serial) *serial = 0;
  if (label && labelLength > 0) label[0] = L'\0';
  if (!path) return kKdaMediumUnknown;
  try {
    return MediumType(path, serial, label, labelLength);
  } catch (...) {
    return kKdaMediumUnknown;
  }
}

BOOL KdaMediumEjectW(wchar_t letter) {
  try {
    return Eject(letter) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

wchar_t KdaMediumDriveFromRoot(const wchar_t* root) {
  if (!root || !*root) return 0;
  try {
    std::wstring key = root;
    if (key.back() != L'/') key.push_back(L'/');
    const int slot = kba::media::DriveSlotOf(key);
    return slot < 0 ? 0 : static_cast<wchar_t>(L'A' + slot);
  } catch (...) {
    return 0;
  }
}
