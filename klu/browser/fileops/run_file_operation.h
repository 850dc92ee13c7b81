// SPDX-License-Identifier: GPL-3.0-or-later
// The single road by which the browser and the other windows copy, move, delete and rename
// files and make links in albums. Copies and moves run on their own threads, queued by the
// process's scheduler; deletes go into the trash of each file's volume.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "klu/browser/fileops/file_operation_cookie.h"
#include "klu/dialogs/delete/delete_dialog.h"
#include "klu/dialogs/file_operations/file_operation_dialog.h"
#include "platform/ui/ole.h"
#include "platform/win/types.h"

// One background copy or move as its progress sees it.
class CFileOperationProgress : public IFileOperationControl {
 public:
  // Registers the operation with the scheduler: it runs at once, the running one waits.
  explicit CFileOperationProgress(CFileOperationCookieImpl* cookie);
  int Index() const { return index_; }
  CFileOperationCookieImpl* Cookie() const { return cookie_; }
  // Does what the pause button does now: pause the running operation, run a waiting or
  // paused one at once, or queue a paused one behind the running one.
  void PressPauseButton() override;
  int ButtonAction() const override;
  int State() const override;
  // Stops the operation at its next step; what is half copied is removed.
  void Cancel() override { cancel_ = true; }
  bool Cancelled() const override { return cancel_; }
  // A step of the work: notes the bytes and waits while the operation is paused or waiting;
  // false once it was cancelled.
  bool Step(uint64_t done, uint64_t total);
  // Called at every step and every 20 ms while the operation waits (the progress window's
  // refresh and its thread's messages); the steps then wait by polling.
  void SetPump(std::function<void()> pump) { pump_ = std::move(pump); }
  // Told each folder the operation examines while it measures its sources.
  using Examine = std::function<void(const std::filesystem::path& folder)>;
  void SetExamine(Examine examine) { examine_ = std::move(examine); }
  void Examined(const std::filesystem::path& folder) {
    if (examine_) examine_(folder);
  }
  // Leaves the scheduler; the next waiting operation runs.
  void Finish();
  bool Finished() const { return finished_; }
  // The operation's progress window, null while it has none (a silent operation, or before the
  // window is made and after it is gone).
  HWND ProgressWindow() const { return window_; }
  void SetProgressWindow(HWND window) { window_ = window; }
  uint64_t BytesDone() const override { return done_; }
  uint64_t BytesTotal() const override { return total_; }
  uint64_t FileBytesDone() const override { return fileDone_; }
  uint64_t FileBytesSize() const override { return fileSize_; }
  uint64_t FilesDone() const override { return filesDone_; }
  uint64_t FilesTotal() const override { return files_; }
  void CountFiles(uint64_t done, uint64_t files) {
    filesDone_ = done;
    files_ = files;
  }
  // The bytes done of the file being copied now, and its size.
  void StepFile(uint64_t done, uint64_t size) {
    fileDone_ = done;
    fileSize_ = size;
  }

 private:
  std::function<void()> pump_;
  Examine examine_;
  std::atomic<HWND> window_{nullptr};
  CFileOperationCookieImpl* cookie_;
  int index_ = -1;
  std::atomic<bool> cancel_{false}, finished_{false};
  std::atomic<uint64_t> done_{0}, total_{0}, fileDone_{0}, fileSize_{0}, filesDone_{0}, files_{0};
};

// The background operations that have not finished yet, oldest first.
std::vector<std::shared_ptr<CFileOperationProgress>> RunningFileOperations();
// For the main window's end: cancels every background operation (what is half copied is
// removed) and returns once their threads have ended, dispatching the calling thread's
// messages meanwhile, since the operations hand their last events to it.
void EndFileOperations();

// Runs the delete dialog on the request while folder rescans are suspended and the image
// library's write section is open; 0 when everything checked was deleted.
int RunDeleteDialog(KluDeleteRequest* request);

// Nonzero on success; for a background copy or move, that it started. A delete with an owner
// window is confirmed in the delete dialog; without one it runs silently. The target is the
// destination folder (a list of one destination path per file with multiDestination), the
// new path of a rename, null for a delete; files is a double-zero-terminated list.
BOOL RunFileOperation(HWND owner, const wchar_t* target, const wchar_t* files, int type, BOOL multiDestination,
                      BOOL makeCopiesReadOnly);
// The same, but a copy or move is finished on return: with an owner its progress shows in a modal
// window over the owner, whose Cancel stops it; without one it runs silently on the calling thread.
BOOL RunFileOperationModal(HWND owner, const wchar_t* target, const wchar_t* files, int type, BOOL multiDestination,
                           BOOL makeCopiesReadOnly);
BOOL RunFileOperationWithCookie(CFileOperationCookieImpl* cookie, HWND owner, const wchar_t* target,
                                const wchar_t* files, int type, BOOL multiDestination, BOOL makeCopiesReadOnly,
                                BOOL modal);
// The drop effect performed (copy 1, move 2, link 4; the first of them set in effects) or 0.
// A copy or move into an album published as a web site asks about each name that is not
// web-safe first; a cancelled question performs nothing.
DWORD RunDropEffectOperation(CFileOperationCookieImpl* cookie, HWND owner, const wchar_t* targetFolder,
                             const wchar_t* files, DWORD effects, BOOL albumLinks);
// The same for a DROPFILES block of blockSize bytes (wide or narrow names); nothing is read
// past the block.
DWORD RunDropFilesOperation(CFileOperationCookieImpl* cookie, HWND owner, const wchar_t* targetFolder,
                            const DROPFILES* drop, size_t blockSize, DWORD effects, BOOL albumLinks);

// The listed paths whose volume has no usable trash: a delete of them can only be permanent,
// which the caller asks the user about first.
std::vector<std::wstring> FilesWithoutTrash(const wchar_t* files);
