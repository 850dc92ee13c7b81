// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/burn_log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// The private folder, opened without following a link; -1 with errno when it is not ours.
int OpenPrivateFolder(const std::string& path) {
  // A folder that exists already is fine here; whether it may be used is decided below on the
  // opened descriptor.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return -1;
  struct stat status {};
  // Asks the open descriptor, not the path, so the answer holds for the very folder used later.
  // Any right for group or others refuses it: 0755 fails, 0700 passes.
  if (fstat(folder, &status) != 0 || status.st_uid != geteuid() || (status.st_mode & 077) != 0) {
    close(folder);
    errno = EPERM;
    return -1;
  }
  return folder;
}

}  // namespace

BurnLogFile::~BurnLogFile() {
  if (file_ >= 0) close(file_);
}

bool BurnLogFile::Open() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') {
    errno = ENOENT;
    return false;
  }
  const std::string folderPath = std::string(runtime) + "/kelvo";
  const int folder = OpenPrivateFolder(folderPath);
  if (folder < 0) return false;
  const std::string name = "kdisc_" + std::to_string(getpid()) + ".log";
  // Opened relative to the checked folder. O_EXCL makes an existing file of that name a failure
  // instead of appending to it.
  file_ = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND | O_CLOEXEC, 0600);
  // Closing the folder may change errno, and the caller is promised the reason of openat.
  const int error = errno;
  close(folder);
  errno = error;
  if (file_ < 0) return false;
  path_ = folderPath + "/" + name;
  return true;
}

void BurnLogFile::Write(const std::string& line) {
  if (file_ < 0) return;
  const std::string text = line + "\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = write(file_, text.data() + done, text.size() - done);
    // An interrupted write is tried again, and a partial one goes on from the bytes already
    // written.
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;  // a full disc loses log lines, never the burn
    done += static_cast<size_t>(count);
  }
}
