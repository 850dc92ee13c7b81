// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>

#include "platform/win/src/file_marks.h"

namespace kp {
namespace {

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can always be opened as
// a folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}


// Forces the folder's entries (a rename in it) to the disk.
bool SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  // close may change errno, and the caller reports the error of fsync.
  const int error = errno;
  close(fd);
  errno = error;
  return synced;
}

// A hidden new file beside the target that is removed again unless it replaced the target.
class TemporaryFile {
 public:
  ~TemporaryFile() {
    const int error = errno;
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
    errno = error;
  }
  // Created with the permissions and marks of the file it replaces, or those new files get.
  bool Create(const std::string& target, const struct stat* replaced) {
    // Shared by all threads, so no two of them try the same name; the process id keeps processes
    // apart. Target "/data/a.txt" in process 42 gives "/data/.a.txt.42-0.tmp" first.
    static std::atomic<unsigned> counter{0};
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string path = folder + "." + name + "." + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
      fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      // A file left by an earlier process with the same id can hold the name; the next count is
      // tried, up to 100 times.
      if (fd_ < 0 && errno == EEXIST) continue;
      if (fd_ < 0) return false;
      // Set only after the file was created here, so the destructor never unlinks a file that
      // someone else made.
      path_ = std::move(path);
      if (!replaced) return true;
      CopyFileMarks(target, fd_);
      // Comes after the marks, because a read-only mode would forbid writing them. fchmod is not
      // subject to the umask, unlike the mode given to open.
      return fchmod(fd_, replaced->st_mode & 07777) == 0;
    }
    return false;
  }
  // Writes the content, forces it to the disk when durable and closes the file; every step
  // checked.
  bool Fill(const std::function<bool(int fd)>& fill, bool durable) {
    // The content must reach the disk before the rename, or a crash could leave the target's name
    // on a file without its data.
    if (!fill(fd_) || (durable && fsync(fd_) != 0)) return false;
    const int fd = fd_;
    // Given up before close, so the destructor does not close the number a second time even if
    // close reports an error.
    fd_ = -1;
    return close(fd) == 0;
  }
  bool ReplaceTarget(const std::string& target) {
    if (rename(path_.c_str(), target.c_str()) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    if (written == 0) {
      // A write of 0 bytes sets no errno, and callers need a code for the failure.
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

std::string LinkChainEnd(std::string path) {
  // The limit ends a circle of links; the path reached by then is returned.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    // readlink adds no null and cuts silently, so a result that fills the buffer may be incomplete
    // and is not followed.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return path;
    std::string next(target, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    // A relative target counts from the link's folder: "/a/b/link" to "../c" becomes "/a/b/../c".
    if (next.front() != '/' && slash != std::string::npos) next.insert(0, path, 0, slash + 1);
    path = std::move(next);
  }
  return path;
}

namespace {

// The steps run in this order and stop at the first failure. If only the last one, syncing the
// folder, fails, an error is returned although the target already has the new content.
int Replace(const std::string& target, const struct stat* replaced, const std::function<bool(int fd)>& fill,
            bool durable = true) {
  // Cleared so that a fill that fails without setting errno is reported as EIO and not as an old,
  // unrelated error.
  errno = 0;
  TemporaryFile temporary;
  if (!temporary.Create(target, replaced) || !temporary.Fill(fill, durable) || !temporary.ReplaceTarget(target) ||
      (durable && !SyncFolder(FolderOf(target)))) {
    return errno ? errno : EIO;
  }
  return 0;
}

int ReplaceWithBytes(const std::string& target, std::string_view bytes, bool durable) {
  struct stat info {};
  const bool existed = stat(target.c_str(), &info) == 0;
  return Replace(target, existed ? &info : nullptr, [bytes](int fd) { return WriteAll(fd, bytes); }, durable);
}

}  // namespace

int ReplaceFileContent(const std::string& target, std::string_view bytes) {
  return ReplaceWithBytes(target, bytes, true);
}

// Readers see the old or the new content whole, thanks to the rename, but nothing is forced to the
// disk.
int ReplaceFileContentForReaders(const std::string& target, std::string_view bytes) {
  return ReplaceWithBytes(target, bytes, false);
}

int ReplaceFileContentWith(const std::string& target, const std::function<bool(int fd)>& fill) {
  struct stat info {};
  // lstat does not follow links, so only a regular file hands on its mode and marks. The callback
  // must leave the descriptor open, since Fill closes it.
  const bool file = lstat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  return Replace(target, file ? &info : nullptr, fill);
}

}  // namespace kp
