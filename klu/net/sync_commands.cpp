// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/sync_commands.h"

#include <cstdarg>
#include <vector>

#include "klu/net/disk_sync_layer.h"
#include "klu/net/ftp_sync_layer.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"

namespace {

// Status texts of the language module.
enum : UINT {
  // Carries out the steps of a synchronization as command objects, each working on one side's
  // layer. Execute does the step and leaves 1 or 0 in `result`, sending status texts to the window
  // on the way; Finish then reports the result and sets the done event. Messages go through
  // Notify, and the window's answer comes back as its return value, which the two copy commands
  // use to learn that they should stop. A copy is a read command and a write command running
  // against one shared CFileCopySynchronizer, which passes the blocks between them.
  kEntered = 31482,
  kCannotEnter = 31483,
  kEntering = 31484,
  kClosing = 31485,
  kConnected = 31486,
  kConnecting = 31487,
  kCannotConnect = 31488,
  kDeleted = 31489,
  kCannotDelete = 31490,
  kDeleting = 31491,
  kMadeFolder = 31492,
  kDisconnected = 31494,
  kCannotDisconnect = 31495,
  kDisconnecting = 31496,
  kClosed = 31497,
  kCannotClose = 31498,
  kOpenedToRead = 31499,
  kOpenedToWrite = 31500,
  kCannotOpenToRead = 31501,
  kCannotOpenToWrite = 31502,
  kRead = 31503,
  kCannotRead = 31504,
  kCannotWrite = 31505,
  kWrote = 31506,
  kCopying = 31509,
  kListed = 31510,
  kCannotList = 31511,
  kListing = 31512,
  kMakingFolder = 31513,
  kSavedState = 31514,
  kCannotMakeFolder = 31515,
  kOpeningToRead = 31516,
  kOpeningToWrite = 31517,
  kReading = 31518,
  kReadProgress = 31519,
  kCannotSaveState = 31522,
  kSavingState = 31523,
  kWriting = 31524,
};

// Where each folder of a path ends: a component runs from its start to the next "/" after its
// first character, and the next starts after that "/" (a leading "/" stays with the first
// component, a doubled one goes with the next, a trailing one adds nothing).
std::vector<size_t> ComponentEnds(const std::wstring& path, std::vector<size_t>& starts) {
  // "/a/b" gives the starts 0 and 3 and the ends 2 and 4, so its parts are "/a" and "b". An empty
  // path gives none. `starts` is added to, so it has to come in empty for the two lists to match.
  std::vector<size_t> ends;
  for (size_t start = 0; start < path.size();) {
    const size_t separator = path.find(L'/', start + 1);
    starts.push_back(start);
    ends.push_back(separator == std::wstring::npos ? path.size() : separator);
    if (separator == std::wstring::npos) break;
    start = separator + 1;
  }
  return ends;
}

// The layer hands back the pointer registered by Attach. The sender is filled in here, so a
// layer's notification reaches the window looking like one of the command's own.
int LayerCallback(CSyncNot& notification, void* command, int) {
  if (command == nullptr) return 0;
  auto* self = static_cast<CSyncCmd*>(command);
  notification.command = self;
  return self->Notify(notification);
}

}  // namespace

CSyncCmd::CSyncCmd(int side, int operation, HWND notifyWindow, CSyncLayer* layer)
    : side(side),
      operation(operation),
      notifyWindow(notifyWindow),
      layer(layer),
      doneEvent(std::make_shared<kp::Event>(kp::Event::Mode::kAutoReset, false)) {}

CSyncCmd::~CSyncCmd() = default;

// The layer keeps a pointer to this command from here on, so the command must outlive the layer's
// use of it or another must be attached.
bool CSyncCmd::Attach() {
  if (layer != nullptr) layer->SetCallback(&LayerCallback, this);
  return true;
}

// The base does no work and reports failure; the real steps override it.
bool CSyncCmd::Execute() {
  result = 0;
  return false;
}

bool CSyncCmd::Finish() {
  // The event and the outcome are copied first, because the window may free the command while it
  // handles the result. After NotifyResult no member is touched.
  const std::shared_ptr<kp::Event> done = doneEvent;
  const bool succeeded = result != 0;
  NotifyResult(result);
  // Set after the window has dealt with the result, so whoever waits on the event wakes when that
  // is done.
  done->Set();
  return succeeded;
}

// SendMessageW returns after the window has handled the message, which is why notifications can
// live on the caller's stack. Without a living window the answer is 0, and the copy loops take
// that as "go on".
int CSyncCmd::Notify(CSyncNot& notification) {
  if (notifyWindow == nullptr || !IsWindow(notifyWindow)) return 0;
  return static_cast<int>(
      SendMessageW(notifyWindow, kSyncNotifyMessage, reinterpret_cast<WPARAM>(&notification), 0));
}

// Has nothing to tell; the copy loops send it to ask the window whether to stop.
int CSyncCmd::NotifyVoid() {
  CSyncNot notification;
  notification.command = this;
  return Notify(notification);
}

int CSyncCmd::NotifyPerc(int percent) {
  CSyncNot notification;
  notification.kind = CSyncNot::kPercent;
  notification.percent = percent;
  notification.command = this;
  return Notify(notification);
}

int CSyncCmd::NotifyLog(const wchar_t* text) {
  CSyncNot notification;
  notification.kind = CSyncNot::kLog;
  notification.text = text;
  notification.command = this;
  return Notify(notification);
}

int CSyncCmd::NotifyResult(int value) {
  CSyncNot notification;
  notification.kind = CSyncNot::kResult;
  notification.result = value;
  notification.command = this;
  return Notify(notification);
}

int CSyncCmd::SendStatus(bool isError, std::wstring text) {
  if (isError) {
    // The first error is kept for good, while the last one is replaced each time. Both copies are
    // made before the text is moved away below.
    if (firstErrorText.empty()) firstErrorText = text;
    lastErrorText = text;
  }
  statusText = std::move(text);
  CSyncNot notification;
  notification.kind = CSyncNot::kStatus;
  // Points into the member and not into the argument, which has been moved from.
  notification.text = statusText.c_str();
  notification.command = this;
  return Notify(notification);
}

// The arguments are read as the loaded text's placeholders demand, so a translated text must keep
// their order and types.
int CSyncCmd::NotifyStatus(bool isError, UINT textId, ...) {
  const std::wstring format = LoadText(textId);
  va_list arguments;
  va_start(arguments, textId);
  std::wstring text = kp::VFormatW(format.c_str(), arguments);
  va_end(arguments);
  return SendStatus(isError, std::move(text));
}

int CSyncCmd::NotifyStatusText(bool isError, const wchar_t* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::wstring text = kp::VFormatW(format, arguments);
  va_end(arguments);
  return SendStatus(isError, std::move(text));
}

// Gathers one "../" per folder entered. If "a/b/c" fails at "c", the layer stands in "a/b" and
// `wayBack` holds "../../", which still leads back to the start.
bool CSyncCmd::WalkInto(const std::wstring& path, bool create, std::wstring& wayBack) {
  std::vector<size_t> starts;
  const std::vector<size_t> ends = ComponentEnds(path, starts);
  for (size_t i = 0; i < ends.size(); ++i) {
    const std::wstring folder = path.substr(starts[i], ends[i] - starts[i]);
    // The answer is ignored since the folder may exist already; whether it can be entered decides.
    if (create) layer->MakeDir(folder);
    if (!layer->ChangeDir(folder)) return false;
    wayBack += L"../";
  }
  return true;
}

CSyncConnectCmd::CSyncConnectCmd(int side, HWND notifyWindow, CSyncLayer* layer, const SSyncSideSettings* settings)
    : CSyncCmd(side, kConnect, notifyWindow, layer), settings(settings) {}

bool CSyncConnectCmd::Execute() {
  result = 0;
  if (settings == nullptr) return false;
  NotifyStatus(false, kConnecting);
  if (layer == nullptr) {
    // Kind 0 is the disk and other kinds use FTP. A layer given by the caller is used as it is.
    if (settings->kind == 0) {
      createdLayer = std::make_unique<CDiskSyncLayer>();
    } else {
      createdLayer = std::make_unique<CFTPSyncLayer>();
    }
    // createdLayer owns the new layer and `layer` only points to it. It has to be set before
    // Attach, which does nothing without a layer.
    layer = createdLayer.get();
  }
  Attach();
  result = layer->Connect(*settings) ? 1 : 0;
  if (result && !settings->startFolder.empty()) {
    std::wstring wayBack;
    // The start folder is made where it is missing. Failing to enter it turns the whole connect
    // into a failure, although Connect itself succeeded.
    result = WalkInto(settings->startFolder, true, wayBack) ? 1 : 0;
    NotifyStatus(!result, result ? kEntered : kCannotEnter, settings->startFolder.c_str());
  }
  NotifyStatus(!result, result ? kConnected : kCannotConnect);
  return result != 0;
}

CSyncDisconnectCmd::CSyncDisconnectCmd(int side, HWND notifyWindow, CSyncLayer* layer)
    : CSyncCmd(side, kDisconnect, notifyWindow, layer) {}

bool CSyncDisconnectCmd::Execute() {
  result = 0;
  if (layer == nullptr) return false;
  NotifyStatus(false, kDisconnecting);
  result = layer->Disconnect() ? 1 : 0;
  NotifyStatus(!result, result ? kDisconnected : kCannotDisconnect);
  return result != 0;
}

CSyncGetFileListCmd::CSyncGetFileListCmd(int side, HWND notifyWindow, CSyncLayer* layer, SSyncFileList* list)
    : CSyncCmd(side, kGetFileList, notifyWindow, layer), list(list) {}

bool CSyncGetFileListCmd::Execute() {
  result = 0;
  if (layer == nullptr || list == nullptr) return false;
  NotifyStatus(false, kListing);
  result = layer->GetFileList(*list, withChecksums != 0, false) ? 1 : 0;
  NotifyStatus(!result, result ? kListed : kCannotList);
  return result != 0;
}

CSyncChDirCmd::CSyncChDirCmd(int side, HWND notifyWindow, CSyncLayer* layer, std::wstring path, bool create)
    : CSyncCmd(side, kChangeDir, notifyWindow, layer), path(std::move(path)), create(create ? 1 : 0) {}

bool CSyncChDirCmd::Execute() {
  result = 0;
  if (layer == nullptr) return false;
  NotifyStatus(false, kEntering, path.c_str());
  // `wayBack` is kept in the command, so the caller can later return to the folder it came from.
  result = WalkInto(path, create != 0, wayBack) ? 1 : 0;
  NotifyStatus(!result, result ? kEntered : kCannotEnter, path.c_str());
  return result != 0;
}

CSyncMkDirCmd::CSyncMkDirCmd(int side, HWND notifyWindow, CSyncLayer* layer, std::wstring path)
    : CSyncCmd(side, kMakeDir, notifyWindow, layer), path(std::move(path)) {}

bool CSyncMkDirCmd::Execute() {
  result = 0;
  if (layer == nullptr) return false;
  NotifyStatus(false, kMakingFolder, path.c_str());
  std::vector<size_t> starts;
  result = 1;
  // Makes the path by growing prefixes and does not change the current folder: "a/b/c" is made as
  // "a", "a/b" and "a/b/c". The first refusal ends it, while an empty path succeeds with nothing
  // made.
  for (const size_t end : ComponentEnds(path, starts)) {
    if (!layer->MakeDir(path.substr(0, end))) {
      result = 0;
      break;
    }
  }
  NotifyStatus(!result, result ? kMadeFolder : kCannotMakeFolder, path.c_str());
  return result != 0;
}

CSyncDeleteCmd::CSyncDeleteCmd(int side, HWND notifyWindow, CSyncLayer* layer, std::wstring name)
    : CSyncCmd(side, kDelete, notifyWindow, layer), name(std::move(name)) {}

bool CSyncDeleteCmd::Execute() {
  result = 0;
  if (layer == nullptr) return false;
  NotifyStatus(false, kDeleting, name.c_str());
  // Tries the cheapest way first: as a file, as an empty folder, then as a tree. The connection is
  // tested before the later tries, since a lost one would fail them too. An empty name counts as
  // done.
  result = name.empty() || layer->DeleteFile(name) || (layer->IsConnected() && layer->RemoveDir(name)) ||
                   (layer->IsConnected() && DeleteTree(name))
               ? 1
               : 0;
  NotifyStatus(!result, result ? kDeleted : kCannotDelete, name.c_str());
  return result != 0;
}

// Empties the folder from within and then removes it from its parent. On success the layer is back
// where it started; on failure each level returns to the folder it remembered, so the outermost
// call ends in its own.
bool CSyncDeleteCmd::DeleteTree(const std::wstring& folder) {
  std::wstring remembered;
  if (!layer->GetCurrentDir(remembered, true)) return false;
  bool deleted = false;
  if (!layer->ChangeDir(folder)) {
    // What cannot be entered may still be a file, so it is tried as one.
    deleted = layer->DeleteFile(folder);
  } else {
    SSyncFileList entries;
    deleted = layer->GetFileList(entries, false, true);
    for (const SSyncFileEntry& entry : entries) {
      if (!deleted) break;
      // An entry that is not a plain file, or whose deletion as a file fails, goes through the
      // recursion. One failure stops the remaining entries.
      deleted = (entry.file && !entry.folder && layer->DeleteFile(entry.name)) || DeleteTree(entry.name);
    }
    // The folder has to be left before it is removed, and its name is relative to the parent.
    deleted = deleted && layer->ChangeDir(L"..") && layer->RemoveDir(folder);
  }
  if (!deleted) layer->ChangeDir(remembered);
  return deleted;
}

CSyncSaveCRCCmd::CSyncSaveCRCCmd(int side, HWND notifyWindow, CSyncLayer* layer, std::wstring folder,
                                 const SSyncFileList* list)
    : CSyncCmd(side, kSaveCRC, notifyWindow, layer), folder(std::move(folder)), list(list) {}

bool CSyncSaveCRCCmd::Execute() {
  result = 0;
  if (layer == nullptr || list == nullptr) return false;
  NotifyStatus(false, kSavingState, folder.c_str());
  result = layer->SaveCRC(folder, *list) ? 1 : 0;
  NotifyStatus(!result, result ? kSavedState : kCannotSaveState, folder.c_str());
  return result != 0;
}

CSyncReadFileCmd::CSyncReadFileCmd(int side, HWND notifyWindow, CSyncLayer* layer,
                                   CFileCopySynchronizer* synchronizer)
    : CSyncCmd(side, kReadFile, notifyWindow, layer), synchronizer(synchronizer) {}

// The reading half of a copy. A failed open or read calls Abort on the shared synchronizer, so the
// writing half is not left to carry on alone.
bool CSyncReadFileCmd::Execute() {
  result = 0;
  if (layer == nullptr || synchronizer == nullptr) return false;
  const std::wstring& name = synchronizer->SourceName();
  NotifyStatus(false, kCopying, name.c_str());
  SSyncFileEntry info;
  // The size serves the progress display only. When it is not above 0 no progress is sent, which
  // also keeps the division below from meeting a zero.
  layer->GetFileInfo(name, info);
  NotifyStatus(false, kOpeningToRead, name.c_str());
  result = layer->OpenFile(name, false) ? 1 : 0;
  NotifyStatus(!result, result ? kOpenedToRead : kCannotOpenToRead, name.c_str());
  if (!result) {
    synchronizer->Abort();
  } else {
    NotifyStatus(false, kReading, name.c_str());
    std::vector<uint8_t> buffer(synchronizer->Capacity());
    int32_t total = 0;
    for (int read = 0;;) {
      if (!layer->ReadFile(buffer.data(), static_cast<int>(buffer.size()), read)) result = 0;
      if (read > 0) {
        if (info.size > 0) {
          total += read;
          NotifyStatus(false, kReadProgress, name.c_str(), total, static_cast<int64_t>(info.size));
          NotifyPerc(static_cast<int>(static_cast<double>(total) / static_cast<double>(info.size) * 100.0));
        }
        if (!synchronizer->Put(buffer.data(), static_cast<unsigned>(read))) result = 0;
      }
      if (NotifyVoid() != 0) synchronizer->Abort();
      // A block that is not full marks the end. With a capacity of 1000, a file of 2500 bytes is
      // read as 1000, 1000 and 500; one of 2000 needs a third read that gives 0.
      if (!result || read != static_cast<int>(buffer.size())) break;
    }
    // The empty block is put after a failure too. On the writing side a length short of the full
    // buffer is what ends the loop.
    synchronizer->Put(buffer.data(), 0);
    NotifyStatus(!result, result ? kRead : kCannotRead, name.c_str());
    NotifyStatus(false, kClosing, name.c_str());
    const bool closed = layer->CloseFile();
    NotifyStatus(!closed, closed ? kClosed : kCannotClose, name.c_str());
  }
  // The window is asked once more after the last block, so a stop at the very end still aborts the
  // copy.
  if (!result || NotifyVoid() != 0) synchronizer->Abort();
  NotifyPerc(0);
  return result != 0;
}

bool CSyncReadFileCmd::Finish() {
  // Saved before the base Finish, after which the command may be gone. Reader and writer share the
  // synchronizer, and the half whose Done call returns true deletes it.
  CFileCopySynchronizer* const copy = synchronizer;
  const bool succeeded = CSyncCmd::Finish();
  if (copy != nullptr && copy->ReaderDone()) delete copy;
  return succeeded;
}

CSyncWriteFileCmd::CSyncWriteFileCmd(int side, HWND notifyWindow, CSyncLayer* layer,
                                     CFileCopySynchronizer* synchronizer)
    : CSyncCmd(side, kWriteFile, notifyWindow, layer), synchronizer(synchronizer) {}

// The writing half, the mirror of the read command: it takes blocks from the synchronizer until
// one comes that is not full.
bool CSyncWriteFileCmd::Execute() {
  result = 0;
  if (layer == nullptr || synchronizer == nullptr) return false;
  const std::wstring& name = synchronizer->TargetName();
  NotifyStatus(false, kOpeningToWrite, name.c_str());
  result = layer->OpenFile(name, true) ? 1 : 0;
  NotifyStatus(!result, result ? kOpenedToWrite : kCannotOpenToWrite, name.c_str());
  if (!result) {
    synchronizer->Abort();
  } else {
    NotifyStatus(false, kWriting, name.c_str());
    std::vector<uint8_t> buffer(synchronizer->Capacity());
    for (unsigned length = 0;;) {
      if (!synchronizer->Get(buffer.data(), static_cast<unsigned>(buffer.size()), length)) result = 0;
      int written = 0;
      // A length of 0 writes nothing, so an empty source still leaves a target that was opened and
      // closed.
      if (length > 0 && !layer->WriteFile(buffer.data(), static_cast<int>(length), written)) result = 0;
      if (NotifyVoid() != 0) synchronizer->Abort();
      // Relies on both halves sizing their buffers by the same Capacity; otherwise a full block
      // from the reader would look like the last one here.
      if (!result || length != buffer.size()) break;
    }
    NotifyStatus(!result, result ? kWrote : kCannotWrite, name.c_str());
    NotifyStatus(false, kClosing, name.c_str());
    const bool closed = layer->CloseFile();
    NotifyStatus(!closed, closed ? kClosed : kCannotClose, name.c_str());
  }
  if (!result || NotifyVoid() != 0) synchronizer->Abort();
  return result != 0;
}

bool CSyncWriteFileCmd::Finish() {
  // Held in a local for the same reason as in the read command: the base Finish may cost the
  // command its life.
  CFileCopySynchronizer* const copy = synchronizer;
  const bool succeeded = CSyncCmd::Finish();
  if (copy != nullptr && copy->WriterDone()) delete copy;
  return succeeded;
}
