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
};

class CFileTransfer {
 public:
  // Called between pieces of work with the bytes done and the bytes in all; false stops the
  // transfer (what is half copied is removed, what is done stays).
  using Step = std::function<bool(uint64_t done, uint64_t total)>;

  struct Failure {
    std::filesystem::path source;
    int error;  // the system's error number
  };

  CFileTransfer(bool move, bool renameOnCollision, Step step);
  // Copied files lose every write permission (the camera import's read-only copies).
  void SetReadOnlyCopies(bool readOnly) { readOnlyCopies_ = readOnly; }
  void SetOptions(const FileTransferOptions& options) { options_ = options; }

  // Copies or moves each source to the target at the same index. Answers true when every one
  // arrived; Failures() tells what did not, Aborted() whether the step stopped it.
  bool Run(const std::vector<std::filesystem::path>& sources, const std::vector<std::filesystem::path>& targets);

  const std::vector<Failure>& Failures() const { return failures_; }
  bool Aborted() const { return aborted_; }
  // The name each arrived entry finally took (another one than asked on a collision).
  const std::vector<std::filesystem::path>& Arrived() const { return arrived_; }

 private:
  void AddCompanions(std::vector<std::filesystem::path>* sources, std::vector<std::filesystem::path>* targets) const;
  int CopyEntry(const std::filesystem::path& source, std::filesystem::path target);
  int CopyLink(const std::filesystem::path& source, std::filesystem::path target);
  int CopyFile(const std::filesystem::path& target, int sourceFd);
  int CopyFolder(const std::filesystem::path& source, const std::filesystem::path& target, const struct stat& info);
  // bytes: what the source holds, as Run sized it before the transfer began; none for an entry
  // Run took for a rename.
  int MoveEntry(const std::filesystem::path& source, const std::filesystem::path& target,
                std::optional<uint64_t> bytes);
  int Place(const std::filesystem::path& temporary, std::filesystem::path* target);
  bool Tick();

  mode_t CopyMode(mode_t mode) const;

  bool move_, renameOnCollision_, readOnlyCopies_ = false;
  FileTransferOptions options_;
  std::vector<std::filesystem::path> walk_;  // the folders being copied, outermost first
  Step step_;
  uint64_t done_ = 0, total_ = 0;
  bool aborted_ = false;
  std::vector<Failure> failures_;
  std::vector<std::filesystem::path> arrived_;
};
