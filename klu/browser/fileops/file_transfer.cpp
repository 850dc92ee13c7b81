// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/fileops/file_transfer.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "kba/media_worker.h"
#include "klu/utils/companion_files.h"
#include "platform/shell/recycle_bin.h"
#include "platform/win/errors.h"
#include "platform/win/file_handles.h"
#include "platform/win/text.h"
#include "platform/win/tree_size.h"

namespace fs = std::filesystem;

namespace {

constexpr off_t kPiece = 8 << 20;  // bytes copied between two steps
constexpr off_t kFlushPiece = 2 << 20;  // the pieces of a copy written out every 2 MB
constexpr off_t kLargeFile = 10 << 20;  // larger copies on one disk bypass the system's cache
constexpr int kSkippedFile = -1;     // a file the user chose to leave out
constexpr int kTryAgain = -2;        // the user asked to try an entry again
constexpr int kDeferred = -3;        // put back until the other entries are done
constexpr int kInUseTries = 3;       // attempts on a source in use in the second pass
constexpr int kDeleteTries = 3;      // attempts to delete a moved source before asking

// Closes a descriptor when it leaves scope.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int value) : fd(value) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

// Whether the path lies inside the folder (or is it).
bool Inside(const fs::path& path, const fs::path& folder) {
  std::error_code error;
  const fs::path a = fs::weakly_canonical(path, error), b = fs::weakly_canonical(folder, error);
  auto mismatch = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return mismatch.first == b.end();
}

// A hidden name beside the target, made exclusively, open for writing. It holds as much of the
// target's name as fits the system's limit on one name, cut between two characters, so that
// a target of a long name that the system takes is not refused for its temporary name.
int CreateTemporary(const fs::path& target, fs::path* temporary) {
  constexpr std::string_view kMark = ".kelvo-XXXXXX";
  std::string name = target.filename().string();
  if (size_t room = NAME_MAX - 1 - kMark.size(); name.size() > room) {
    while (room > 0 && (static_cast<unsigned char>(name[room]) & 0xC0) == 0x80) --room;
    name.resize(room);
  }
  std::string pattern = (target.parent_path() / ("." + name + std::string(kMark))).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) *temporary = pattern;
  return fd;
}

// Copies bytes [from, to) of one descriptor into the other at the same offsets.
bool CopyRange(int in, int out, off_t from, off_t to) {
  off_t inAt = from, outAt = from;
  while (inAt < to) {
    const ssize_t copied = ::copy_file_range(in, &inAt, out, &outAt, static_cast<size_t>(to - inAt), 0);
    if (copied > 0) continue;
    if (copied == 0) {
      errno = EIO;  // the source ended before its size
      return false;
    }
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    // Where the system cannot copy between these files, read and write; a short write goes on
    // with the rest, so that a full disk tells its own error.
    char buffer[1 << 16];
    const ssize_t read = ::pread(in, buffer, static_cast<size_t>(std::min<off_t>(sizeof buffer, to - inAt)), inAt);
    if (read == 0) errno = EIO;  // the source ended before its size
    if (read <= 0) return false;
    for (ssize_t written = 0; written < read;) {
      const ssize_t part = ::pwrite(out, buffer + written, static_cast<size_t>(read - written), outAt + written);
      if (part == 0) errno = ENOSPC;
      if (part <= 0) return false;
      written += part;
    }
    inAt += read;
    outAt += read;
  }
  return true;
}

// Writes the copied piece out and lets the system's cache forget it, so that a large copy on
// one disk does not push out of the cache what the user is working with.
void LeaveCache(int out, off_t from, off_t to) {
  ::sync_file_range(out, from, to - from,
                    SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
  ::posix_fadvise(out, from, to - from, POSIX_FADV_DONTNEED);
}

bool OnOneDisk(int in, int out) {
  struct stat from {}, into {};
  return ::fstat(in, &from) == 0 && ::fstat(out, &into) == 0 && from.st_dev == into.st_dev;
}

// When a copy's target is written out to its disk, by the flush mode (FileTransferOptions).
class FlushSchedule {
 public:
  enum { kNever = 0, kEvery2MB = 1, kAtEnd = 2, kEveryPiece = 3 };
  FlushSchedule(int mode, bool oneDisk) : mode_(mode), oneDisk_(oneDisk) {}

  off_t Piece() const { return mode_ == kEvery2MB && oneDisk_ ? kFlushPiece : kPiece; }
  // After a piece copied: whether to write out now. Up to 2 MB waiting, more is let wait.
  bool AfterPiece(off_t bytes) {
    waiting_ += bytes;
    bool now = mode_ == kEveryPiece;
    if (!now && unflushed_ <= kFlushPiece) {
      unflushed_ += bytes;
    } else if (oneDisk_ && mode_ == kEvery2MB) {
      now = true;
    }
    if (now) unflushed_ = waiting_ = 0;
    return now;
  }
  // At the file's end: whether what still waits is written out.
  bool AtEnd() const {
    return waiting_ > 0 && (mode_ == kEveryPiece || (oneDisk_ && (mode_ == kEvery2MB || mode_ == kAtEnd)));
  }

 private:
  int mode_;
  bool oneDisk_;
  off_t unflushed_ = 0, waiting_ = 0;
};

// "name (2).ext" for number 2: the names a taken one is counted up through.
fs::path NumberedName(const fs::path& path, int number) {
  return path.parent_path() / (path.stem().string() + " (" + std::to_string(number) + ")" + path.extension().string());
}

// A file moved out of the trash is restored: the trash forgets it.
void LeftTrash(const fs::path& source) { kp::shell::ForgetTrashEntry(kp::Utf8ToWide(source.string())); }

// The file operation's error code for an error of the transfer of the source.
DWORD OperationCode(int error, const fs::path& source) {
  if (error == EBUSY) return ERROR_SHARING_VIOLATION;
  std::error_code ignored;
  if (error == ENOENT && !fs::exists(source.parent_path(), ignored)) return ERROR_PATH_NOT_FOUND;
  return kp::Win32ErrorFromErrno(error);
}

// Gives the media worker, which may be reading the file, up to about six seconds to go on to
// its next request, dispatching between the waits while `dispatch` answers true. Whether the
// worker went on in time.
bool WaitForMediaWorker(const std::function<bool()>& dispatch) {
  constexpr DWORD kWait = 300;
  DWORD batch = KdaThreadSpeculativeWaitForRequestChangeFirst(kWait, nullptr);
  for (int wait = 0; batch != 0 && wait < 20 && dispatch(); ++wait) {
    batch = KdaThreadSpeculativeWaitForRequestChangeNext(kWait, batch, nullptr);
  }
  return batch == 0;
}

// Deletes a file, or a folder with what it holds: 0 or the error.
int Delete(const fs::path& entry, bool folder) {
  if (!folder) return ::unlink(entry.c_str()) == 0 ? 0 : errno;
  std::error_code error;
  fs::remove_all(entry, error);
  return error.value();
}

// Removes what a move copied out of the source folder: every file and link except those kept,
// and the folders that are empty then. What is kept stays with the folders that hold it.
void RemoveMovedSource(const fs::path& folder, const std::vector<fs::path>& kept) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (std::find(kept.begin(), kept.end(), entry.path()) != kept.end()) continue;
    if (entry.is_directory(error) && !entry.is_symlink(error)) {
      RemoveMovedSource(entry.path(), kept);
    } else {
      ::unlink(entry.path().c_str());
    }
  }
  ::rmdir(folder.c_str());
}

// Whether the two paths name one entry.
bool SamePath(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::weakly_canonical(a, error) == fs::weakly_canonical(b, error);
}

// Whether a source lies on the file system of the folder its target goes into, and what the
// source is. The folder asked about last is remembered, since a transfer's targets mostly
// share one.
class FileSystems {
 public:
  bool Same(const fs::path& source, const fs::path& target, struct stat* from) {
    if (!known_ || target.parent_path() != folder_) {
      known_ = true;
      folder_ = target.parent_path();
      struct stat into {};
      device_ = ::stat(folder_.c_str(), &into) == 0 ? std::optional<dev_t>(into.st_dev) : std::nullopt;
    }
    return device_ && ::lstat(source.c_str(), from) == 0 && from->st_dev == *device_;
  }

 private:
  bool known_ = false;
  fs::path folder_;
  std::optional<dev_t> device_;
};

}  // namespace

CFileTransfer::CFileTransfer(bool move, bool renameOnCollision, Step step)
    : move_(move), renameOnCollision_(renameOnCollision), step_(std::move(step)) {}


bool CFileTransfer::Tick() {
  if (!aborted_ && step_ && !step_(done_, total_)) aborted_ = true;
  return !aborted_;
}

void CFileTransfer::FileDone() {
  ++filesDone_;
  if (countStep_) countStep_(filesDone_, files_);
}

bool CFileTransfer::RoomFor(const fs::path& target) const {
  if (!askSpace_ || total_ == 0) return true;
  // The nearest folder of the target that exists tells the room on its file system.
  for (fs::path folder = target.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    struct statvfs room {};
    if (::statvfs(folder.c_str(), &room) != 0) {
      if (folder == folder.parent_path()) return true;
      continue;
    }
    const uint64_t available = static_cast<uint64_t>(room.f_bavail) * room.f_frsize;
    return available >= total_ || askSpace_(total_, available);
  }
  return true;
}

void CFileTransfer::AddCompanions(std::vector<fs::path>* sources, std::vector<fs::path>* targets) const {
  const tagKdaSideFileKinds every{TRUE, TRUE, TRUE, TRUE, TRUE};
  const size_t listed = std::min(sources->size(), targets->size());
  for (size_t i = 0; i < listed; ++i) {
    const size_t before = sources->size();
    CollectCompanionFiles((*sources)[i], sources, &every);
    for (size_t added = before; added < sources->size(); ++added)
      targets->push_back((*targets)[i].parent_path() / (*sources)[added].filename());
  }
}

bool CFileTransfer::Run(const std::vector<fs::path>& listedSources, const std::vector<fs::path>& listedTargets) {
  std::vector<fs::path> sources = listedSources, targets = listedTargets;
  if (options_.companions) AddCompanions(&sources, &targets);
  total_ = 0;
  std::vector<std::optional<uint64_t>> bytes;
  bytes.reserve(sources.size());
  // What a rename's source was when it was measured, so that its move need not read it again.
  std::vector<struct stat> measured(move_ ? sources.size() : 0);
  FileSystems fileSystems;
  for (size_t i = 0; i < sources.size() && i < targets.size(); ++i) {
    // A move within one file system is a rename and needs no sizes; it counts as one file, or
    // none for a folder.
    if (move_ && fileSystems.Same(sources[i], targets[i], &measured[i])) {
      bytes.emplace_back();
      files_ += S_ISDIR(measured[i].st_mode) ? 0 : 1;
    } else {
      const kp::TreeContent content = kp::TreeContentOf(sources[i], examineStep_);
      total_ += *bytes.emplace_back(content.bytes);
      files_ += content.files;
    }
  }
  if (countStep_) countStep_(0, files_);
  if (!bytes.empty() && !RoomFor(targets.front())) {
    aborted_ = true;
    return false;
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (!Tick()) break;
    // A second try reads the source afresh.
    const struct stat* known = bytes[i] ? nullptr : &measured[i];
    const int error = move_ ? WhileUnreadable(sources[i], targets[i],
                                              [&] { return MoveEntry(sources[i], targets[i], bytes[i],
                                                                     std::exchange(known, nullptr)); })
                            : CopyEntry(sources[i], targets[i]);
    if (error == kDeferred) {
      deferred_.push_back({sources[i], targets[i], move_, bytes[i]});
    } else if (!Account(sources[i], error)) {
      break;
    }
  }
  if (!aborted_ && (!deferred_.empty() || !emptiedFolders_.empty())) RunSecondPass();
  Tick();
  return failures_.empty() && !aborted_ && skipped_ == 0;
}

bool CFileTransfer::Account(const fs::path& source, int error) {
  if (error == kSkippedFile) {
    ++skipped_;
    FileDone();
  } else if (error == ECANCELED && aborted_) {
    return false;
  } else if (error && !aborted_) {
    failures_.push_back({source, error, OperationCode(error, source)});
  }
  return true;
}

void CFileTransfer::RunSecondPass() {
  secondPass_ = true;
  std::vector<fs::path> putBack;
  for (const Deferred& entry : deferred_) {
    putBack.push_back(entry.source);
    if (!Tick()) break;
    const auto move = [&] { return MoveEntry(entry.source, entry.target, entry.bytes); };
    if (!Account(entry.source, entry.move ? WhileUnreadable(entry.source, entry.target, move)
                                          : CopyEntry(entry.source, entry.target))) {
      break;
    }
  }
  if (aborted_) return;
  // What could not go stays in its source folder; the rest of each moved folder goes now.
  for (auto folder = emptiedFolders_.rbegin(); folder != emptiedFolders_.rend(); ++folder) {
    RemoveMovedSource(*folder, putBack);
    if (!fs::exists(fs::symlink_status(*folder))) LeftTrash(*folder);
  }
}

int CFileTransfer::SettleTakenName(const fs::path& source, fs::path* target, Taken* taken) {
  *taken = renameOnCollision_ ? Taken::kCountUp : Taken::kFail;
  if (!ask_) return 0;
  // A file copied onto itself takes a free name beside itself without a question.
  if (!move_ && SamePath(source, *target)) {
    *taken = Taken::kCountUp;
    return 0;
  }
  for (;;) {
    struct stat info {};
    // A free name, or a folder of that name, is left to the placing.
    if (::lstat(target->c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return 0;
    const bool readOnly = !S_ISLNK(info.st_mode) && (info.st_mode & 0222) == 0;
    if (skipAll_ || (readOnly && skipAllReadOnly_)) return kSkippedFile;
    int answer = kTakenReplace;
    if (renameAll_) {
      answer = kTakenRenameAll;
    } else if (!replaceAll_) {
      answer = ask_(source, target, false);
    }
    if (answer == kTakenReplace || answer == kTakenReplaceAll) {
      if (answer == kTakenReplaceAll) replaceAll_ = true;
      // A read-only target is asked about once more, in the read-only form.
      if (readOnly && !replaceAllReadOnly_) {
        answer = ask_(source, target, true);
        if (answer == kTakenReplaceAll) replaceAllReadOnly_ = true;
        if (answer == kTakenSkipAll) skipAllReadOnly_ = true;
      }
    } else if (answer == kTakenSkipAll) {
      skipAll_ = true;
    }
    switch (answer) {
      case kTakenReplace:
      case kTakenReplaceAll:
        *taken = Taken::kReplace;
        return 0;
      case kTakenSkip:
      case kTakenSkipAll:
        return kSkippedFile;
      case kTakenRename:
        continue;  // the chosen name may be taken too
      case kTakenRenameAll:
        renameAll_ = true;
        *taken = Taken::kCountUp;
        return 0;
      default:
        aborted_ = true;
        return ECANCELED;
    }
  }
}

int CFileTransfer::Place(const fs::path& temporary, fs::path* target, Taken taken) {
  if (taken == Taken::kReplace) {
    // The whole new file takes the name at once; the file it replaces stays whole until then.
    if (::rename(temporary.c_str(), target->c_str()) == 0) return 0;
    const int error = errno;
    ::unlink(temporary.c_str());
    return error;
  }
  // Each name is tried by the rename itself, which never replaces, so a name another program
  // takes meanwhile only moves the count on.
  const fs::path wanted = *target;
  for (int number = 2;
       ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) != 0; ++number) {
    const int error = errno;
    if (error != EEXIST || taken != Taken::kCountUp) {
      ::unlink(temporary.c_str());
      return error;
    }
    *target = NumberedName(wanted, number);
  }
  return 0;
}

int CFileTransfer::TakeSettled(const fs::path& source, fs::path* target, std::optional<Taken> settled, Taken* taken) {
  if (!settled) return SettleTakenName(source, target, taken);
  *taken = *settled;
  return 0;
}

int CFileTransfer::CopyFile(const fs::path& source, fs::path target, int in, std::optional<Taken> settled) {
  Taken taken = Taken::kFail;
  if (const int answer = TakeSettled(source, &target, settled, &taken)) return answer;
  struct stat info {};
  if (::fstat(in, &info) != 0) return errno;
  fs::path temporary;
  Descriptor out(CreateTemporary(target, &temporary));
  // A target folder that is missing is made, with the folders it lies in.
  while (out.fd < 0) {
    const int error = errno;
    std::error_code ignored;
    if (error != ENOENT || fs::exists(target.parent_path(), ignored)) return error;
    if (!fs::create_directories(target.parent_path(), ignored) && !RetryFolder(target.parent_path())) {
      return aborted_ ? ECANCELED : error;
    }
    out.fd = CreateTemporary(target, &temporary);
  }
  off_t at = 0;
  int error = 0;
  const auto fileStep = [&](off_t done) {
    if (fileStep_) fileStep_(static_cast<uint64_t>(done), static_cast<uint64_t>(info.st_size));
  };
  fileStep(0);
  // Only the stretches that hold data are copied; the holes between them stay holes. A file
  // with as many blocks as bytes has none, and is copied whole without looking for them.
  const bool sparse = info.st_blocks * 512 < info.st_size;
  const bool oneDisk = OnOneDisk(in, out.fd);
  const bool uncached = oneDisk && info.st_size > kLargeFile;
  // A large copy on one disk leaves the cache as it goes; the others follow the flush mode.
  FlushSchedule flush(uncached ? FlushSchedule::kNever : options_.flushMode, oneDisk);
  const off_t piece = flush.Piece();
  while (at < info.st_size && !error) {
    const off_t data = sparse ? ::lseek(in, at, SEEK_DATA) : at;
    if (data < 0) break;  // only a hole up to the end
    const off_t hole = sparse ? std::min<off_t>(::lseek(in, data, SEEK_HOLE), info.st_size) : info.st_size;
    done_ += static_cast<uint64_t>(data - at);
    for (at = data; at < hole && !error; at = std::min<off_t>(at + piece, hole)) {
      const off_t end = std::min<off_t>(at + piece, hole);
      if (!CopyRange(in, out.fd, at, end)) error = errno ? errno : EIO;
      if (!error && uncached) LeaveCache(out.fd, at, end);
      if (!error && flush.AfterPiece(end - at) && ::fdatasync(out.fd) != 0) error = errno;
      done_ += static_cast<uint64_t>(end - at);
      fileStep(end);
      if (!error && !Tick()) error = ECANCELED;
    }
  }
  if (!error) done_ += static_cast<uint64_t>(info.st_size - std::min(at, info.st_size));
  if (!error && flush.AtEnd() && ::fdatasync(out.fd) != 0) error = errno;
  // The access time is taken again after the reading, which may itself have moved it, so that
  // the copy and its source show the same times.
  if (!error && ::fstat(in, &info) != 0) error = errno;
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  // A hole at the end is made by the size alone.
  if (!error && ((at < info.st_size && ::ftruncate(out.fd, info.st_size) != 0) ||
                 ::fchmod(out.fd, CopyMode(info.st_mode)) != 0 || ::futimens(out.fd, times) != 0 ||
                 (move_ && ::fsync(out.fd) != 0))) {
    error = errno;
  }
  if (error) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    return error;
  }
  fs::path placed = target;
  if (const int placing = Place(temporary, &placed, taken)) return placing;
  arrived_.push_back(placed);
  FileDone();
  return 0;
}

mode_t CFileTransfer::CopyMode(mode_t mode) const {
  if (options_.writableCopies) return (mode & 07777) | S_IWUSR;
  return mode & (readOnlyCopies_ ? 07555 : 07777);
}

bool CFileTransfer::RetryFolder(const fs::path& folder) {
  if (!askFolder_) return false;
  if (askFolder_(folder)) return true;
  aborted_ = true;
  return false;
}

int CFileTransfer::CopyFolder(const fs::path& source, const fs::path& wanted, const struct stat& info) {
  // A folder copied into the folder that holds it takes a free name beside itself; it never
  // goes into itself.
  const bool ontoItself = SamePath(source, wanted);
  if (!ontoItself && Inside(wanted, source)) return EINVAL;
  fs::path target = wanted;
  // Where the user is asked about taken names, a folder of the name takes the copied files
  // in, each file settling its own name; what it held stays whatever happens to the copy.
  bool merged = false;
  for (int number = 2; !merged && ::mkdir(target.c_str(), 0700) != 0; ++number) {
    if (errno != EEXIST) {
      const int error = errno;
      if (!RetryFolder(target)) return aborted_ ? ECANCELED : error;
      --number;  // the same name once more
      continue;
    }
    merged = !ontoItself && ask_ && fs::is_directory(fs::symlink_status(target));
    if (merged) break;
    if (!ontoItself && !renameOnCollision_) return EEXIST;
    target = NumberedName(wanted, number);
  }
  const size_t arrivedBefore = arrived_.size();
  std::error_code listing;
  int error = 0;
  walk_.push_back(fs::weakly_canonical(source, listing));
  for (const fs::directory_entry& entry : fs::directory_iterator(source, listing)) {
    error = CopyEntry(entry.path(), target / entry.path().filename());
    if (error == kDeferred) {
      // The file's size was counted with its folder's.
      deferred_.push_back({entry.path(), target / entry.path().filename(), move_, kp::TreeFileBytes(entry.path())});
      error = 0;
    }
    if (error == kSkippedFile) {
      ++skipped_;
      FileDone();
      error = 0;
    }
    if (error) break;
  }
  walk_.pop_back();
  if (!error && listing) error = listing.value();
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  const mode_t mode = options_.writableCopies ? (info.st_mode & 07777) | S_IWUSR : info.st_mode & 07777;
  if (!error && !merged && (::chmod(target.c_str(), mode) != 0 ||
                 ::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)) {
    error = errno;
  }
  arrived_.resize(arrivedBefore);
  if (error) {
    std::erase_if(deferred_, [&](const Deferred& entry) { return Inside(entry.target, target); });
    std::error_code ignored;
    if (!merged) fs::remove_all(target, ignored);  // only what this copy made
    return error;
  }
  arrived_.push_back(target);
  return 0;
}

int CFileTransfer::AfterUnwritable(int error, const fs::path& source, const fs::path& target) {
  if ((error == ENOSPC || error == EDQUOT) && askDiskFull_) {
    if (askDiskFull_(kp::TreeFileBytes(source), target)) return kTryAgain;
    aborted_ = true;
    return ECANCELED;
  }
  // A source that cannot be read fails on its own opening; these come from the target's side.
  const bool unwritable = error == EROFS || ((error == EACCES || error == EPERM) && ::access(source.c_str(), R_OK) == 0);
  if (!unwritable || !askUnwritable_) return error;
  return Obey(askUnwritable_(target));
}

int CFileTransfer::Obey(int answer) {
  switch (answer) {
    case kUnwritableRetry:
      return kTryAgain;
    case kUnwritableIgnore:
      return kSkippedFile;
    default:
      aborted_ = true;
      return ECANCELED;
  }
}

int CFileTransfer::AfterInUse(const fs::path& source, int* tries) {
  if (!secondPass_) return kDeferred;
  if (++*tries < kInUseTries) {
    WaitForMediaWorker([this] { return Tick(); });
    return Tick() ? kTryAgain : ECANCELED;
  }
  if (!askInUse_) return EBUSY;
  *tries = kInUseTries - 1;  // after Retry one more attempt, then the question again
  return Obey(askInUse_(source));
}

int CFileTransfer::WhileUnreadable(const fs::path& source, const fs::path& target, const std::function<int()>& attempt) {
  int inUseTries = 0;
  for (;;) {
    const int error = attempt();
    if (error == 0 || error == kSkippedFile || error == kDeferred || error == ECANCELED) return error;
    if (error == EBUSY) {
      const int answer = AfterInUse(source, &inUseTries);
      if (answer == kTryAgain) continue;
      return answer;
    }
    struct stat info {};
    const bool unreadable = error == EIO || (error == ENOENT && ::lstat(source.c_str(), &info) != 0);
    if (!unreadable) {
      const int answer = AfterUnwritable(error, source, target);
      if (answer == kTryAgain) continue;
      return answer;
    }
    if (!askUnreadable_) return error;
    if (skipAllUnreadable_) return kSkippedFile;
    switch (askUnreadable_(source)) {
      case kUnreadableRetry:
        continue;
      case kUnreadableSkipAll:
        skipAllUnreadable_ = true;
        return kSkippedFile;
      case kUnreadableSkip:
        return kSkippedFile;
      default:
        aborted_ = true;
        return ECANCELED;
    }
  }
}

int CFileTransfer::CopyEntry(const fs::path& source, const fs::path& target, std::optional<Taken> settled) {
  return WhileUnreadable(source, target, [&] { return CopyEntryOnce(source, target, settled); });
}

int CFileTransfer::CopyEntryOnce(const fs::path& source, fs::path target, std::optional<Taken> settled) {
  struct stat info {};
  if (::lstat(source.c_str(), &info) != 0) return errno;
  struct stat led {};
  if (S_ISLNK(info.st_mode) && options_.followLinks && ::stat(source.c_str(), &led) == 0) {
    // A link that leads back to a folder this copy is inside of is left out, so that the
    // copy ends. A link that leads nowhere is made again as a link.
    std::error_code error;
    const fs::path to = fs::canonical(source, error);
    if (std::any_of(walk_.begin(), walk_.end(), [&](const fs::path& folder) { return Inside(folder, to); })) return 0;
    info = led;
  }
  if (S_ISDIR(info.st_mode)) return CopyFolder(source, target, info);
  if (S_ISLNK(info.st_mode)) return CopyLink(source, target, settled);
  if (!S_ISREG(info.st_mode)) return EOPNOTSUPP;
  Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | (options_.followLinks ? 0 : O_NOFOLLOW)));
  if (in.fd < 0) return errno;
  // A file another open of the suite is writing is copied only once it is whole.
  if (!kp::KeepWritersOut(in.fd)) return EBUSY;
  return CopyFile(source, target, in.fd, settled);
}

int CFileTransfer::CopyLink(const fs::path& source, fs::path target, std::optional<Taken> settled) {
  Taken taken = Taken::kFail;
  if (const int answer = TakeSettled(source, &target, settled, &taken)) return answer;
  std::error_code error;
  const fs::path link = fs::read_symlink(source, error);
  if (error) return error.value();
  fs::path temporary;
  {
    Descriptor reserved(CreateTemporary(target, &temporary));
    if (reserved.fd < 0) return errno;
  }
  ::unlink(temporary.c_str());
  if (::symlink(link.c_str(), temporary.c_str()) != 0) return errno;
  if (const int placing = Place(temporary, &target, taken)) return placing;
  arrived_.push_back(target);
  FileDone();
  return 0;
}

bool CFileTransfer::RenameFree(const fs::path& source, fs::path* target, Taken taken) {
  const fs::path wanted = *target;
  for (int number = 2; ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) != 0;
       ++number) {
    if (errno != EEXIST || taken != Taken::kCountUp) return false;
    *target = NumberedName(wanted, number);
  }
  return true;
}

int CFileTransfer::MoveInto(const fs::path& source, const fs::path& folder) {
  std::error_code listing;
  std::vector<fs::path> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(source, listing)) {
    entries.push_back(entry.path());
    if (!entry.is_directory(listing)) ++files_;  // a folder moved whole counts none
  }
  if (listing) return listing.value();
  if (countStep_) countStep_(filesDone_, files_);
  for (const fs::path& entry : entries) {
    const fs::path target = folder / entry.filename();
    const int error = WhileUnreadable(entry, target, [&] { return MoveEntry(entry, target, std::nullopt); });
    if (error == kSkippedFile) {
      ++skipped_;
      FileDone();
    } else if (error) {
      return error;
    }
  }
  ::rmdir(source.c_str());  // what was left out stays in it
  arrived_.push_back(folder);
  return 0;
}

int CFileTransfer::MoveEntry(const fs::path& source, const fs::path& wanted, std::optional<uint64_t> bytes,
                             const struct stat* measured) {
  struct stat info {};
  if (measured) {
    info = *measured;
  } else if (::lstat(source.c_str(), &info) != 0) {
    return errno;
  }
  fs::path target = wanted;
  Taken taken = Taken::kFail;
  if (!S_ISDIR(info.st_mode)) {
    if (const int settled = SettleTakenName(source, &target, &taken)) return settled;
  }
  if (taken == Taken::kReplace ? ::rename(source.c_str(), target.c_str()) == 0 : RenameFree(source, &target, taken)) {
    done_ += bytes.value_or(0);
    arrived_.push_back(target);
    if (!S_ISDIR(info.st_mode)) FileDone();
    LeftTrash(source);
    return 0;
  }
  const int renaming = errno;
  if ((renaming == EEXIST || renaming == ENOTEMPTY) && S_ISDIR(info.st_mode) && ask_ &&
      fs::is_directory(fs::symlink_status(target))) {
    return MoveInto(source, target);
  }
  if (renaming != EXDEV) return renaming;
  // Two mounts of one file system: what was taken for a rename is copied after all.
  if (!bytes) {
    const kp::TreeContent content = kp::TreeContentOf(source);
    total_ += content.bytes;
    files_ += content.files - (S_ISDIR(info.st_mode) ? 0 : 1);  // a file was counted already
  }
  // Another file system: the source goes only when its copy is whole.
  const size_t skippedBefore = skipped_, deferredBefore = deferred_.size();
  // The copy takes the name as settled here; a folder's files settle their own names.
  const int copied = CopyEntry(source, target, S_ISDIR(info.st_mode) ? std::nullopt : std::optional<Taken>(taken));
  if (copied) return copied;
  // A file skipped inside a folder was never copied: the folder stays where it was, whole.
  if (skipped_ != skippedBefore) return 0;
  // Files put back for the second pass go then; the rest of the folder goes after them.
  if (deferred_.size() != deferredBefore) {
    emptiedFolders_.push_back(source);
    return 0;
  }
  const int deleted = DeleteMovedSource(source, S_ISDIR(info.st_mode));
  if (deleted == 0) LeftTrash(source);
  return deleted;
}

int CFileTransfer::DeleteMovedSource(const fs::path& source, bool folder) {
  for (int tries = 1;; ++tries) {
    const int error = Delete(source, folder);
    if (error == 0) return 0;
    if (tries < kDeleteTries && WaitForMediaWorker([this] { return Tick(); })) {
      if (!Tick()) return ECANCELED;
      continue;
    }
    if (!Tick()) return ECANCELED;
    if (!askUndeletable_) {
      failures_.push_back({source, error, OperationCode(error, source)});
      return 0;
    }
    const int answer = Obey(askUndeletable_(source));
    if (answer == kSkippedFile) {
      ++skipped_;  // the file was counted done with its copy
      return 0;
    }
    if (answer != kTryAgain) return answer;
    tries = kDeleteTries - 1;  // after Retry one more attempt, then the question again
  }
}
