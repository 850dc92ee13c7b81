// SPDX-License-Identifier: GPL-3.0-or-later
// Named mutexes shared by the user's processes. Each name has a lock file in the runtime
// folder. Within a process the mutex is an ordinary MutexObject (owner thread, recursion);
// between processes the owning process holds a write lock on byte 0 of the file. The locks
// are open-file-description locks: they belong to the one descriptor of this process and
// the kernel drops them when the process dies. Classic POSIX record locks would be per
// process and vanish when any descriptor of the file is closed; flock cannot lock a byte.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/win/errors.h"
#include "platform/win/src/kernel_objects.h"

namespace kp::kernel {
namespace {

// Byte 0 is the mutex itself. While owned it also holds kOwnedMark, written after the lock
// is taken and cleared before it is released, so a process that takes the lock and finds the
// mark knows that the previous owner ended while holding it. Every process that has the
// mutex open read-locks byte 1, which tells whether the mutex exists elsewhere.
constexpr off_t kOwnerByte = 0;
constexpr off_t kPresenceByte = 1;
constexpr char kOwnedMark = 1;
constexpr char kFreeMark = 0;

// Longest lock file name we make; longer names are cut and get a hash of the whole name.
constexpr size_t kLongestFileName = 200;

struct flock ByteRange(short type, off_t byte) {
  struct flock range = {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = byte;
  range.l_len = 1;
  return range;
}

bool LockByte(int fd, short type, off_t byte) {
  struct flock range = ByteRange(type, byte);
  return fcntl(fd, F_OFD_SETLK, &range) == 0;
}

// Whether another open file description holds a lock on `byte`.
bool LockedElsewhere(int fd, off_t byte) {
  struct flock range = ByteRange(F_WRLCK, byte);
  return fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

class NamedMutexObject final : public MutexObject {
 public:
  explicit NamedMutexObject(UniqueFd file) : file_(std::move(file)) {}

  bool Reserve(pid_t tid) override { return owner() == tid || LockByte(file_.get(), F_WRLCK, kOwnerByte); }
  void CancelReservation(pid_t tid) override {
    if (owner() != tid) LockByte(file_.get(), F_UNLCK, kOwnerByte);
  }
  bool ChangesUnseen() const override { return true; }

 protected:
  bool TakeOwnership() override {
    char mark = kFreeMark;
    const bool abandoned = pread(file_.get(), &mark, 1, kOwnerByte) == 1 && mark == kOwnedMark;
    WriteMark(kOwnedMark);
    return abandoned;
  }

  void GiveUpOwnership(bool abandoned) override {
    if (!abandoned) WriteMark(kFreeMark);
    LockByte(file_.get(), F_UNLCK, kOwnerByte);
  }

 private:
  // A failed write (a full disk) only costs the abandonment report of this ownership.
  void WriteMark(char mark) { [[maybe_unused]] const ssize_t written = pwrite(file_.get(), &mark, 1, kOwnerByte); }

  UniqueFd file_;
};

// Makes (or checks) a folder that only this user can enter. A folder that another user
// owns, or that others may enter, is refused: in a shared temporary folder it could be a
// trap laid by someone else.
std::optional<std::string> PrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    SetLastErrorFromErrno();
    return std::nullopt;
  }
  struct stat info = {};
  if (lstat(path.c_str(), &info) != 0) {
    SetLastErrorFromErrno();
    return std::nullopt;
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  return path;
}


bool IsPlainFileCharacter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '{' || c == '}';
}

// "mutex-" and the name with every other byte written as %XX, so each name has its own file
// and no name can leave the folder.
std::string LockFileName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string file = "mutex-";
  for (const unsigned char c : name) {
    if (IsPlainFileCharacter(c)) {
      file += static_cast<char>(c);
    } else {
      file += '%';
      file += kHex[c >> 4];
      file += kHex[c & 15];
    }
  }
  if (file.size() <= kLongestFileName) return file;
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
  char tail[18];
  std::snprintf(tail, sizeof tail, "#%016llx", static_cast<unsigned long long>(hash));
  return file.substr(0, kLongestFileName - (sizeof tail - 1)) + tail;
}

}  // namespace

std::shared_ptr<MutexObject> OpenNamedMutex(const std::string& name, bool create, bool* existed_elsewhere) {
  const auto folder = PrivateRuntimeFolder();
  if (!folder) return nullptr;
  const std::string path = *folder + "/" + LockFileName(name);
  UniqueFd file(open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600));
  if (!file.valid()) {
    SetLastErrorFromErrno();
    return nullptr;
  }
  *existed_elsewhere = LockedElsewhere(file.get(), kPresenceByte);
  if (!create && !*existed_elsewhere) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  if (!LockByte(file.get(), F_RDLCK, kPresenceByte)) {
    SetLastErrorFromErrno();
    return nullptr;
  }
  return std::make_shared<NamedMutexObject>(std::move(file));
}

}  // namespace kp::kernel

namespace kp {

// $XDG_RUNTIME_DIR/kelvo, or kelvo-<uid> in the temporary folder when there is no runtime folder.
std::optional<std::string> PrivateRuntimeFolder() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return kernel::PrivateFolder(std::string(runtime) + "/kelvo");
  const char* temp = getenv("TMPDIR");
  const std::string base = temp && *temp ? temp : "/tmp";
  return kernel::PrivateFolder(base + "/kelvo-" + std::to_string(geteuid()));
}

}  // namespace kp
