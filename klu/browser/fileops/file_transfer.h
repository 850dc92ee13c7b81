// SPDX-License-Identifier: GPL-3.0-or-later
// Copies and moves of files and folders, done by this program itself: a copy is written under
// a hidden temporary name beside its target and takes its name only when complete, keeps the
// holes of sparse files, the permissions and the access and modification times; a move is a
// rename that never replaces anything, or a copy followed by the deletion of the source when
// the target lies on another file system.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/types.h"

// How links, read-only sources and the files that travel with a photo are handled.
struct FileTransferOptions {
  // A symbolic link is entered like what it leads to: a linked folder becomes a plain new
  // folder with the linked content, a linked file a copy of its bytes. Off, links are made
  // again as links.
  bool followLinks = false;
  // Copies get their owner's write permission back (files read from an optical disc), and
  // read-only copies are not made.
  bool writableCopies = false;
  // The side files of each listed photo (its XMP side file, EXIF backup, camera thumbnail,
  // voice note and the other files of its name) travel with it into its target folder.
  bool companions = false;
  // How often a copy writes its target out to the disk while copying it (the setting
  // "FlushFileBuffers", 0 to 4): 3 after every piece; when source and target share the disk, 1
  // after 2 MB pieces once more than 2 MB wait and at the file's end, 2 at the file's end; 0
  // and 4 never. A large copy on one disk writes out as it goes whatever the mode.
  int flushMode = 0;
};

// The answers to the question on a file whose target name is taken, in the overwrite
// question's own numbers.
enum TakenNameAnswer {
  kTakenCancel = 0,      // stop the whole transfer
  kTakenReplace = 1,     // replace this target
  kTakenReplaceAll = 2,  // replace this and every further one without asking
  kTakenSkip = 3,        // leave this file out
  kTakenSkipAll = 4,     // leave out this and every further file whose name is taken
  kTakenRename = 5,      // the file goes under the name the user chose
  kTakenRenameAll = 6,   // this and every further file takes the next free name
};

// The answers to the question on a source that cannot be read.
enum UnreadableAnswer {
  kUnreadableCancel = 0,   // stop the whole transfer
  kUnreadableRetry = 1,    // try the file again
  kUnreadableSkip = 2,     // leave this file out
  kUnreadableSkipAll = 3,  // leave out this and every further file that cannot be read
};

// The answers to the question on a target that cannot be written.
enum UnwritableAnswer {
  kUnwritableAbort = 0,   // stop the whole transfer
  kUnwritableRetry = 1,   // try the entry again
  kUnwritableIgnore = 2,  // leave this entry out
};

class CFileTransfer {
 public:
  // Called between pieces of work with the bytes done and the bytes in all; false stops the
  // transfer (what is half copied is removed, what is done stays).
  using Step = std::function<bool(uint64_t done, uint64_t total)>;

  struct Failure {
    std::filesystem::path source;
    int error;   // the system's error number; EBUSY for a file another open of the suite writes
    DWORD code;  // the same as a file operation's error code
  };

  CFileTransfer(bool move, bool renameOnCollision, Step step);
  // Copied files lose every write permission (the camera import's read-only copies).
  void SetReadOnlyCopies(bool readOnly) { readOnlyCopies_ = readOnly; }
  void SetOptions(const FileTransferOptions& options) { options_ = options; }
  // Asked for every file whose target name is taken (a TakenNameAnswer): the source, the target
  // (which kTakenRename changes) and whether the target is read-only (then asked once more, in
  // the read-only form, before a read-only file is replaced). Without it a taken name is never
  // replaced: a copy counts up to a free name, a move fails for that entry.
  using TakenNameQuestion = std::function<int(const std::filesystem::path& source, std::filesystem::path* target,
                                              bool readOnly)>;
  void SetTakenNameQuestion(TakenNameQuestion ask) { ask_ = std::move(ask); }
  // Asked before anything is transferred when the first target's file system has less room
  // for the user than the files to copy hold: false stops the transfer with nothing done.
  using SpaceQuestion = std::function<bool(uint64_t needed, uint64_t available)>;
  void SetSpaceQuestion(SpaceQuestion ask) { askSpace_ = std::move(ask); }
  // Asked for a source that is gone or cannot be read (an UnreadableAnswer). Without it such a
  // file is a failure of its entry.
  using UnreadableQuestion = std::function<int(const std::filesystem::path& source)>;
  void SetUnreadableQuestion(UnreadableQuestion ask) { askUnreadable_ = std::move(ask); }
  // Asked when the target's file system is full (the bytes of the entry and its target): true
  // tries the entry again, false stops the transfer. Without it the entry fails with ENOSPC.
  using DiskFullQuestion = std::function<bool(uint64_t bytes, const std::filesystem::path& target)>;
  void SetDiskFullQuestion(DiskFullQuestion ask) { askDiskFull_ = std::move(ask); }
  // Asked (an UnwritableAnswer) when the target cannot be written: a read-only file system, or
  // no permission to write there. Without it the entry fails with that error.
  using UnwritableQuestion = std::function<int(const std::filesystem::path& target)>;
  void SetUnwritableQuestion(UnwritableQuestion ask) { askUnwritable_ = std::move(ask); }
  // Asked (an UnwritableAnswer) about a source that another open of the suite still writes
  // after it was put back until the other files were done and tried three times more. Without
  // it the entry fails with EBUSY.
  using InUseQuestion = std::function<int(const std::filesystem::path& source)>;
  void SetInUseQuestion(InUseQuestion ask) { askInUse_ = std::move(ask); }
  // Asked (an UnwritableAnswer) when the source of a move cannot be deleted after its copy
  // arrived whole and the delete was tried three times, waiting for the media worker between.
  // The copy stays whatever the answer; Ignore keeps the source too. Without it the entry fails
  // with the error, both kept.
  void SetUndeletableQuestion(InUseQuestion ask) { askUndeletable_ = std::move(ask); }
  // Asked when a target folder cannot be made: true tries again, false stops the transfer.
  // Without it the entry fails with the error.
  using FolderQuestion = std::function<bool(const std::filesystem::path& folder)>;
  void SetFolderQuestion(FolderQuestion ask) { askFolder_ = std::move(ask); }
  // Told how many files (entries that are not folders) are done, skipped ones included, of how
  // many: once the sources are counted and after each file.
  using CountStep = std::function<void(uint64_t filesDone, uint64_t files)>;
  void SetCountStep(CountStep step) { countStep_ = std::move(step); }
  // Each folder the transfer enters while it measures the sources, before it copies.
  using ExamineStep = std::function<void(const std::filesystem::path& folder)>;
  void SetExamineStep(ExamineStep step) { examineStep_ = std::move(step); }
  // Told the bytes done of the file being copied and its size, before each step.
  using FileStep = std::function<void(uint64_t done, uint64_t size)>;
  void SetFileStep(FileStep step) { fileStep_ = std::move(step); }

  // Copies or moves each source to the target at the same index. Answers true when every one
  // arrived; Failures() tells what did not, Aborted() whether the step stopped it.
  bool Run(const std::vector<std::filesystem::path>& sources, const std::vector<std::filesystem::path>& targets);

  const std::vector<Failure>& Failures() const { return failures_; }
  bool Aborted() const { return aborted_; }
  // How many files were left out because the user chose to skip them.
  size_t Skipped() const { return skipped_; }
  // The name each arrived entry finally took (another one than asked on a collision).
  const std::vector<std::filesystem::path>& Arrived() const { return arrived_; }

 private:
  void AddCompanions(std::vector<std::filesystem::path>* sources, std::vector<std::filesystem::path>* targets) const;
  // What is done with a target name that is taken.
  enum class Taken { kFail, kCountUp, kReplace };
  // settled: how a move across file systems already settled the entry's taken name (then not
  // asked again); it holds for that entry only, never for the files inside a folder.
  int CopyEntry(const std::filesystem::path& source, const std::filesystem::path& target,
                std::optional<Taken> settled = std::nullopt);
  int CopyEntryOnce(const std::filesystem::path& source, std::filesystem::path target, std::optional<Taken> settled);
  // Runs the attempt again while the source cannot be read, or the target cannot be written or
  // has no room, and the user asks to retry: its result, kSkippedFile or ECANCELED.
  int WhileUnreadable(const std::filesystem::path& source, const std::filesystem::path& target,
                      const std::function<int()>& attempt);
  // The answer to a failed attempt that cannot write the target: kTryAgain, or the result (the
  // error itself when nobody is asked).
  int AfterUnwritable(int error, const std::filesystem::path& source, const std::filesystem::path& target);
  // What an UnwritableAnswer asks for: kTryAgain, kSkippedFile, or ECANCELED (stopping).
  int Obey(int answer);
  int CopyLink(const std::filesystem::path& source, std::filesystem::path target, std::optional<Taken> settled);
  int CopyFile(const std::filesystem::path& source, std::filesystem::path target, int sourceFd,
               std::optional<Taken> settled);
  // Whether to try again to make the folder: false when nobody is asked or the user stops.
  bool RetryFolder(const std::filesystem::path& folder);
  int CopyFolder(const std::filesystem::path& source, const std::filesystem::path& target, const struct stat& info);
  // bytes: what the source holds, as Run sized it before the transfer began; none for an entry
  // Run took for a rename. measured: the source's lstat as Run read it just before, when it did.
  int MoveEntry(const std::filesystem::path& source, const std::filesystem::path& target,
                std::optional<uint64_t> bytes, const struct stat* measured = nullptr);
  // Deletes the source of a move across file systems once its copy is whole: 0 (also when the
  // source stays, counted as skipped or failed), or ECANCELED.
  int DeleteMovedSource(const std::filesystem::path& source, bool folder);
  // Moves what the source folder holds into the folder of its name on the same file system,
  // each entry settling its own name, and removes the source folder when it is empty then.
  int MoveInto(const std::filesystem::path& source, const std::filesystem::path& folder);
  // Asks about a taken target name until it is settled: 0 with how the name is taken (and the
  // target perhaps renamed), kSkippedFile, or ECANCELED.
  int SettleTakenName(const std::filesystem::path& source, std::filesystem::path* target, Taken* taken);
  // The settled answer when there is one, else SettleTakenName's.
  int TakeSettled(const std::filesystem::path& source, std::filesystem::path* target, std::optional<Taken> settled,
                  Taken* taken);
  // Gives the finished file, written under the hidden temporary name, its name.
  int Place(const std::filesystem::path& temporary, std::filesystem::path* target, Taken taken);
  // Renames the entry to the target as taken says, never replacing; false with errno.
  static bool RenameFree(const std::filesystem::path& source, std::filesystem::path* target, Taken taken);
  // A source another open of the suite writes: put back for the second pass on the first,
  // tried again after waiting for the media worker on the second.
  // kDeferred on the first pass; on the second kTryAgain (after a wait) until the tries are
  // used up, then the question's answer: kTryAgain, kSkippedFile, ECANCELED, or EBUSY unasked.
  int AfterInUse(const std::filesystem::path& source, int* tries);
  // Counts a finished entry's result; false when the transfer stops.
  bool Account(const std::filesystem::path& source, int error);
  // The second pass over the entries put back, then the removal of the moved folders they
  // kept from going.
  void RunSecondPass();
  bool Tick();
  // One more file is done or skipped.
  void FileDone();
  // Whether there is room for what Run sized, or the user goes on anyway.
  bool RoomFor(const std::filesystem::path& target) const;

  mode_t CopyMode(mode_t mode) const;

  bool move_, renameOnCollision_, readOnlyCopies_ = false;
  FileTransferOptions options_;
  std::vector<std::filesystem::path> walk_;  // the folders being copied, outermost first
  Step step_;
  FileStep fileStep_;
  CountStep countStep_;
  ExamineStep examineStep_;
  uint64_t done_ = 0, total_ = 0, filesDone_ = 0, files_ = 0;
  bool aborted_ = false;
  TakenNameQuestion ask_;
  SpaceQuestion askSpace_;
  UnreadableQuestion askUnreadable_;
  DiskFullQuestion askDiskFull_;
  UnwritableQuestion askUnwritable_;
  InUseQuestion askInUse_, askUndeletable_;
  FolderQuestion askFolder_;
  // An entry put back because its source was in use, with how it is done again.
  struct Deferred {
    std::filesystem::path source, target;
    bool move;
    std::optional<uint64_t> bytes;
  };
  std::vector<Deferred> deferred_;
  bool secondPass_ = false;
  // Source folders of a move that are removed once the entries put back have gone.
  std::vector<std::filesystem::path> emptiedFolders_;
  bool skipAllUnreadable_ = false;
  // The answers given for all further files.
  bool replaceAll_ = false, replaceAllReadOnly_ = false, skipAll_ = false, skipAllReadOnly_ = false,
       renameAll_ = false;
  size_t skipped_ = 0;
  std::vector<Failure> failures_;
  std::vector<std::filesystem::path> arrived_;
};
