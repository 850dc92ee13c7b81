// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/fileops/run_file_operation.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "kba/album.h"
#include "kba/drag_drop.h"
#include "kba/kim_settings.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/shell_links.h"
#include "klu/browser/fileops/file_operation_owner.h"
#include "klu/browser/fileops/file_operation_scheduler.h"
#include "klu/browser/fileops/file_transfer.h"
#include "klu/browser/fileops/web_site_names.h"
#include "klu/dialogs/file_operations/cannot_read_dialog.h"
#include "klu/dialogs/file_operations/overwrite_dialog.h"
#include "klu/dialogs/progress/modal_progress.h"
#include "klu/shell/files/file_access.h"
#include "klu/shell/files/file_deletion.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "platform/shell/recycle_bin.h"
#include "platform/ui/bell.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

std::mutex g_runningLock;
std::vector<std::shared_ptr<CFileOperationProgress>> g_running;
std::atomic<int> g_liveThreads{0};  // background threads that have not returned yet

fs::path PathOf(const std::wstring& text) { return fs::path(kp::WideToUtf8(text)); }

bool IsCopyOrMove(int type) { return type == FileOperationCopy || type == FileOperationMove; }

// Where each file goes: one destination per file, or the file's name in the target folder.
std::vector<fs::path> Destinations(const std::vector<std::wstring>& files, const wchar_t* target,
                                   BOOL multiDestination) {
  std::vector<fs::path> destinations;
  if (multiDestination) {
    for (const std::wstring& destination : SplitFileList(target)) destinations.push_back(PathOf(destination));
  } else {
    for (const std::wstring& file : files) destinations.push_back(PathOf(target) / PathOf(file).filename());
  }
  return destinations;
}

std::vector<fs::path> Paths(const std::vector<std::wstring>& files) {
  std::vector<fs::path> paths;
  for (const std::wstring& file : files) paths.push_back(PathOf(file));
  return paths;
}

// While files disappear the folders are not rescanned and the image library writes nothing.
class DeleteBracket {
 public:
  DeleteBracket() {
    KdaContextFolderRescan(GetAppMediaContext(), 0);
    KimFileSyncWriteStart();
  }
  ~DeleteBracket() {
    KimFileSyncAccessEnd();
    KdaContextFolderRescan(GetAppMediaContext(), 1);
  }
  DeleteBracket(const DeleteBracket&) = delete;
  DeleteBracket& operator=(const DeleteBracket&) = delete;
};

// A delete without a window, silently: every listed entry into its volume's trash, or
// (permanently) away; a file whose volume has no trash is left where it is and fails.
int DeleteFiles(const std::vector<std::wstring>& files, bool permanently) {
  const DeleteBracket bracket;
  const DeleteOutcome outcome = DeleteEntries(files, !permanently);
  return outcome.failures + static_cast<int>(outcome.withoutTrash.size());
}

// A delete asked for by a window: the delete dialog confirms it, with the companion files.
bool DeleteAsking(HWND owner, const wchar_t* files, bool permanently) {
  const HWND topLevel = ::GetAncestor(owner, GA_ROOT);
  KluDeleteRequest request{topLevel ? topLevel : owner, files, !permanently, false};
  return RunDeleteDialog(&request) == CFileDeleteDlg::kDeleted && !request.aborted;
}

// An operation that ran longer than this sounds the bell at its end, when the user wants it.
constexpr auto kSignalAfter = std::chrono::seconds(30);
// The captions of a modal copy's and move's progress window.
constexpr int kCopyingCaption = 30536, kMovingCaption = 30537;

// Whether the folder lies on an optical disc, whose files all come read-only.
bool OnOpticalDisc(const fs::path& folder) {
  struct statfs volume {};
  if (::statfs(folder.c_str(), &volume) != 0) return false;
  return volume.f_type == ISOFS_SUPER_MAGIC || volume.f_type == UDF_SUPER_MAGIC;
}

// What a copy or move does beyond its files, as the user's preferences say (each on when
// there are none yet).
struct TransferChoices {
  FileTransferOptions options;
  bool signalAtEnd = true;
};

TransferChoices CurrentChoices(const std::vector<std::wstring>& files) {
  const CKluCoordinator* coordinator = GetCoordinator();
  TransferChoices choices;
  choices.options.followLinks = !coordinator || coordinator->bIgnoreSymbolicLinks;
  choices.options.companions = !coordinator || coordinator->bTransferAuxFiles;
  choices.options.writableCopies = (!coordinator || coordinator->bFileOperationClearRO) && !files.empty() &&
                                   OnOpticalDisc(PathOf(files.front()).parent_path());
  choices.signalAtEnd = !coordinator || coordinator->bFileOperationBeep;
  choices.options.flushMode = KbaLoadRegIntW(L"", L"FlushFileBuffers", 0, 0, 4, 0);
  return choices;
}

// Asks the user over the operation's progress window, shown and brought to the front first,
// what to do with a file whose target name is taken.
int AskTakenName(HWND window, const fs::path& source, fs::path* target, bool readOnly) {
  ::ShowWindow(window, SW_SHOW);
  ::SetForegroundWindow(window);
  CFileOperationOverwriteDlg question(CWnd::FromHandle(window), source.wstring(), target->wstring(), readOnly);
  const INT_PTR answer = question.DoModal();
  *target = fs::path(question.TargetPath());
  switch (answer) {
    case CFileOperationOverwriteDlg::kReplaceId: return kTakenReplace;
    case CFileOperationOverwriteDlg::kReplaceAllId: return kTakenReplaceAll;
    case CFileOperationOverwriteDlg::kSkipId: return kTakenSkip;
    case CFileOperationOverwriteDlg::kSkipAllId: return kTakenSkipAll;
    case CFileOperationOverwriteDlg::kRenameId: return kTakenRename;
    case CFileOperationOverwriteDlg::kRenameAllId: return kTakenRenameAll;
    default: return kTakenCancel;
  }
}

// Asks the same way what to do with a file that is gone or cannot be read.
int AskUnreadable(HWND window, const fs::path& source) {
  ::ShowWindow(window, SW_SHOW);
  ::SetForegroundWindow(window);
  CFileOperationCannotReadDlg question(source.wstring(), CWnd::FromHandle(window));
  switch (question.DoModal()) {
    case CFileOperationCannotReadDlg::kRetryId: return kUnreadableRetry;
    case CFileOperationCannotReadDlg::kSkipId: return kUnreadableSkip;
    case CFileOperationCannotReadDlg::kSkipAllId: return kUnreadableSkipAll;
    default: return kUnreadableCancel;
  }
}

// The transfer's answer for the button that closed an Abort, Retry and Ignore question.
int UnwritableAnswerOf(int button) {
  switch (button) {
    case IDRETRY: return kUnwritableRetry;
    case IDIGNORE: return kUnwritableIgnore;
    default: return kUnwritableAbort;
  }
}

// Asks the same way what to do with a target that cannot be written.
int AskUnwritable(HWND window, const fs::path& target) {
  ::ShowWindow(window, SW_SHOW);
  return UnwritableAnswerOf(AskAfterWriteFailure(window, target.wstring()));
}

// Asks the same way what to do with a source another program still writes.
int AskInUse(HWND window, const fs::path& source) {
  ::ShowWindow(window, SW_SHOW);
  return UnwritableAnswerOf(AskWhileInUse(window, source.wstring()));
}

// Asks the same way what to do with the source of a move that arrived but cannot be deleted.
int AskUndeletable(HWND window, const fs::path& source) {
  ::ShowWindow(window, SW_SHOW);
  return UnwritableAnswerOf(AskWhileUndeletable(window, source.wstring()));
}

// Asks a question (given the window to ask over) on the thread of that window and answers
// its answer.
using AskOver = std::function<int(const std::function<int(HWND)>&)>;

// The questions of a transfer asked over its own progress window, on this thread.
AskOver OverProgressWindow(CFileOperationProgress* progress) {
  if (!progress || !progress->ProgressWindow()) return nullptr;
  return [progress](const std::function<int(HWND)>& question) { return question(progress->ProgressWindow()); };
}

// A copy or move run to its end on the calling thread: nonzero when every file arrived.
// ownStep, when given, is told the steps instead of the progress. With `ask` a taken name and
// the file errors are asked about.
BOOL Transfer(CFileOperationCookieImpl* cookie, int type, const std::vector<std::wstring>& files,
              const std::vector<fs::path>& destinations, bool readOnlyCopies, const TransferChoices& choices,
              CFileOperationProgress* progress, const AskOver& ask, CFileTransfer::Step ownStep = nullptr) {
  const CFileTransfer::Step step = ownStep ? std::move(ownStep) : [progress](uint64_t done, uint64_t total) {
    return !progress || progress->Step(done, total);
  };
  const auto start = std::chrono::steady_clock::now();
  cookie->OnOperationBegin();
  // Asked, a taken name is asked about. Without questions nothing is ever replaced: a copy
  // takes a free name instead, a move leaves the source where the name is taken.
  CFileTransfer transfer(type == FileOperationMove, type == FileOperationCopy, step);
  if (ask) {
    transfer.SetTakenNameQuestion([&ask](const fs::path& source, fs::path* target, bool readOnly) {
      return ask([&](HWND window) { return AskTakenName(window, source, target, readOnly); });
    });
    transfer.SetUnreadableQuestion(
        [&ask](const fs::path& source) { return ask([&](HWND window) { return AskUnreadable(window, source); }); });
    transfer.SetDiskFullQuestion([&ask](uint64_t bytes, const fs::path& target) {
      return ask([&](HWND window) {
        ::ShowWindow(window, SW_SHOW);
        return static_cast<int>(AskRetryOnFullDisk(window, bytes, target.wstring()));
      }) != 0;
    });
    transfer.SetUnwritableQuestion(
        [&ask](const fs::path& target) { return ask([&](HWND window) { return AskUnwritable(window, target); }); });
    transfer.SetFolderQuestion([&ask](const fs::path& folder) {
      return ask([&](HWND window) {
        ::ShowWindow(window, SW_SHOW);
        return static_cast<int>(AskRetryFolder(window, folder.wstring()));
      }) != 0;
    });
    transfer.SetInUseQuestion(
        [&ask](const fs::path& source) { return ask([&](HWND window) { return AskInUse(window, source); }); });
    transfer.SetUndeletableQuestion(
        [&ask](const fs::path& source) { return ask([&](HWND window) { return AskUndeletable(window, source); }); });
    transfer.SetSpaceQuestion([&ask](uint64_t needed, uint64_t available) {
      return ask([&](HWND window) {
        ::ShowWindow(window, SW_SHOW);
        return static_cast<int>(AskCopyDespiteLittleRoom(window, needed, available));
      }) != 0;
    });
  }
  transfer.SetReadOnlyCopies(readOnlyCopies);
  if (progress) {
    transfer.SetFileStep([progress](uint64_t done, uint64_t size) { progress->StepFile(done, size); });
    transfer.SetCountStep([progress](uint64_t done, uint64_t files) { progress->CountFiles(done, files); });
    transfer.SetExamineStep([progress](const fs::path& folder) { progress->Examined(folder); });
  }
  transfer.SetOptions(choices.options);
  const bool whole = transfer.Run(Paths(files), destinations);
  if (choices.signalAtEnd && std::chrono::steady_clock::now() - start > kSignalAfter) PlayCompletionSignal(1);
  cookie->OnOperationEnd(whole);
  return whole;
}

}  // namespace

CFileOperationProgress::CFileOperationProgress(CFileOperationCookieImpl* cookie)
    : cookie_(cookie), index_(CFileOperationScheduler::Instance().Register()) {}

bool CFileOperationProgress::Step(uint64_t done, uint64_t total) {
  done_ = done;
  total_ = total;
  if (!pump_) return CFileOperationScheduler::Instance().WaitUntilRunning(index_, cancel_);
  pump_();
  while (!cancel_ && (State() == FileOperationPaused || State() == FileOperationWaiting)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pump_();
  }
  return !cancel_;
}

int CFileOperationProgress::ButtonAction() const { return CFileOperationScheduler::Instance().GetButtonAction(index_); }

int CFileOperationProgress::State() const { return CFileOperationScheduler::Instance().GetState(index_); }

void CFileOperationProgress::Finish() {
  CFileOperationScheduler::Instance().Finish(index_);
  finished_ = true;
}

void CFileOperationProgress::PressPauseButton() {
  CFileOperationScheduler& scheduler = CFileOperationScheduler::Instance();
  switch (scheduler.GetButtonAction(index_)) {
    case ButtonPause:
      scheduler.Pause(index_);
      cookie_->OnOperationPause();
      break;
    case ButtonRunNow:
      scheduler.RunNow(index_);
      cookie_->OnOperationResume();
      break;
    case ButtonQueue: scheduler.Queue(index_); break;
    default: break;
  }
}

std::vector<std::shared_ptr<CFileOperationProgress>> RunningFileOperations() {
  std::lock_guard<std::mutex> hold(g_runningLock);
  return g_running;
}

void EndFileOperations() {
  for (const std::shared_ptr<CFileOperationProgress>& progress : RunningFileOperations()) progress->Cancel();
  while (g_liveThreads > 0) {
    PumpThreadMessages(nullptr, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  PumpThreadMessages(nullptr, 0, 0);
}

namespace {

// What a background copy or move owns: its own copies of the lists, a cookie reference and
// its progress.
struct FileOperationRequest {
  int type;
  std::vector<std::wstring> files;
  std::vector<fs::path> destinations;
  bool readOnlyCopies;
  bool showProgress;  // in a progress window of its own
  TransferChoices choices;
  std::shared_ptr<CFileOperationProgress> progress;
};

// How the progress window names the sources: the one file, or the first ones and how many.
std::wstring SourcesText(const std::vector<std::wstring>& files) {
  if (files.size() == 1) return files.front();
  std::wstring text = PathOf(files.front()).filename().wstring();
  for (size_t i = 1; i < files.size() && i < 3; ++i) text += L", " + PathOf(files[i]).filename().wstring();
  if (files.size() > 3) text += L", ... (" + std::to_wstring(files.size()) + L")";
  return text;
}

void FileOperationThreadProc(std::unique_ptr<FileOperationRequest> request) {
  // Below the user interface's priority, so that browsing stays quick while files travel.
  setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 5);
  CFileOperationProgress& progress = *request->progress;
  // While it exists the browsers stay open and bring the progress to the front.
  const HWND owner = CreateFileOperationOwner();
  std::optional<CFileOperationExDlg> window;
  if (request->showProgress) {
    const fs::path target = request->destinations.empty() ? fs::path() : request->destinations.front().parent_path();
    window.emplace(&progress, request->type == FileOperationMove, SourcesText(request->files), target.wstring());
    if (!window->CreateHidden(owner)) window.reset();
  }
  if (window) {
    progress.SetProgressWindow(window->m_hWnd);
    progress.SetExamine([&window](const fs::path& folder) {
      window->ShowExamined(folder.wstring());
      PumpThreadMessages(nullptr, 0, 0);
    });
    progress.SetPump([&window] {
      window->Refresh();
      PumpThreadMessages(nullptr, 0, 0);
    });
  }
  // The operation waits before it starts while it is queued or paused.
  if (progress.Step(0, 0)) {
    Transfer(progress.Cookie(), request->type, request->files, request->destinations, request->readOnlyCopies,
             request->choices, &progress, OverProgressWindow(&progress));
  } else {
    progress.Cookie()->OnOperationBegin();
    progress.Cookie()->OnOperationEnd(FALSE);
  }
  progress.Finish();
  if (window) {
    progress.SetPump(nullptr);
    progress.SetExamine(nullptr);
    progress.SetProgressWindow(nullptr);
    window->DestroyWindow();
    window.reset();
  }
  if (owner) ::DestroyWindow(owner);
  {
    std::lock_guard<std::mutex> hold(g_runningLock);
    std::erase(g_running, request->progress);
  }
  progress.Cookie()->Release();
  --g_liveThreads;
}

// A modal copy or move for an owner window: the files travel on a worker thread while this thread
// shows how far they are in a modal progress window, whose Cancel stops the transfer at its next
// step. Returns when the transfer has ended.
BOOL TransferShowingProgress(HWND owner, CFileOperationCookieImpl* cookie, int type,
                             const std::vector<std::wstring>& files, const std::vector<fs::path>& destinations,
                             bool readOnlyCopies, const TransferChoices& choices) {
  constexpr int kUnits = 1000;
  CModalProgress window(CWnd::FromHandle(owner), -1, type == FileOperationMove ? kMovingCaption : kCopyingCaption);
  std::atomic<bool> whole{false}, ended{false};
  // The worker's questions are asked on this thread over the progress window.
  const AskOver ask = [&window](const std::function<int(HWND)>& question) { return window.Ask(question); };
  const auto step = [&window](uint64_t done, uint64_t total) {
    window.SetPos(total ? static_cast<int>(done * kUnits / total) : 0, kUnits);
    return !window.IsCancelled();
  };
  std::thread worker;
  try {
    worker = std::thread([&] {
      whole = Transfer(cookie, type, files, destinations, readOnlyCopies, choices, nullptr, ask, step);
      ended = true;
      window.Finish();
    });
  } catch (...) {
    return FALSE;
  }
  window.DoModal();
  // A cancelled window closes before the transfer has stopped, whose end event this thread
  // still hands to the cookie's handlers.
  while (!ended) {
    PumpThreadMessages(nullptr, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  worker.join();
  return whole;
}

BOOL DispatchCopyOrMove(CFileOperationCookieImpl* cookie, HWND owner, int type, std::vector<std::wstring> files,
                        std::vector<fs::path> destinations, bool readOnlyCopies, BOOL modal) {
  const TransferChoices choices = CurrentChoices(files);
  if (modal && owner) return TransferShowingProgress(owner, cookie, type, files, destinations, readOnlyCopies, choices);
  if (modal) return Transfer(cookie, type, files, destinations, readOnlyCopies, choices, nullptr, nullptr);
  auto request = std::make_unique<FileOperationRequest>();
  request->choices = choices;
  request->type = type;
  request->files = std::move(files);
  request->destinations = std::move(destinations);
  request->readOnlyCopies = readOnlyCopies;
  request->showProgress = owner != nullptr;
  request->progress = std::make_shared<CFileOperationProgress>(cookie);
  cookie->AddRef();
  // Registered here, so that the operation started last runs first whatever the threads do.
  {
    std::lock_guard<std::mutex> hold(g_runningLock);
    g_running.push_back(request->progress);
  }
  const std::shared_ptr<CFileOperationProgress> progress = request->progress;
  ++g_liveThreads;
  try {
    std::thread(FileOperationThreadProc, std::move(request)).detach();
  } catch (...) {
    --g_liveThreads;
    progress->Finish();
    std::lock_guard<std::mutex> hold(g_runningLock);
    std::erase(g_running, progress);
    cookie->Release();
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL RunFileOperationWithCookie(CFileOperationCookieImpl* cookie, HWND owner, const wchar_t* target, const wchar_t* files,
                                int type, BOOL multiDestination, BOOL makeCopiesReadOnly, BOOL modal) {
  const bool isDelete = type == FileOperationDelete || type == FileOperationDeletePermanently;
  const bool hasTarget = target && *target;
  if (!cookie || !files || !*files || isDelete == hasTarget) return FALSE;
  const BOOL inAlbum = KdaAlbumIsAlbumPathW(files);
  // Into an album a copy or move makes links, as a link request does.
  if ((hasTarget && IsCopyOrMove(type) && KdaAlbumIsAlbumPathW(target)) || type == FileOperationCreateLinks) {
    cookie->OnOperationBegin();
    const BOOL linked = KdaUtilCreateMultipleLinksW(GetAppMediaContext(), target, files);
    cookie->OnOperationEnd(linked);
    return linked;
  }
  if (type == FileOperationCopyFiles) type = FileOperationCopy;
  if (type == FileOperationMoveFiles) type = FileOperationMove;
  if (type < FileOperationCopy || type > FileOperationDeletePermanently) return FALSE;
  AddCookieHandler(cookie, CreateForceRescanHandler(type, target, files));
  AddCookieHandler(cookie, CreateCDBurnSizeHandler(type, files, inAlbum));
  std::vector<std::wstring> list = SplitFileList(files);
  if (IsCopyOrMove(type)) {
    std::vector<fs::path> destinations = Destinations(list, target, multiDestination);
    if (destinations.size() != list.size()) return FALSE;
    return DispatchCopyOrMove(cookie, owner, type, std::move(list), std::move(destinations),
                              makeCopiesReadOnly && type == FileOperationCopy, modal);
  }
  cookie->OnOperationBegin();
  BOOL done = FALSE;
  if (isDelete && owner) {
    done = DeleteAsking(owner, files, type == FileOperationDeletePermanently);
  } else if (isDelete) {
    done = DeleteFiles(list, type == FileOperationDeletePermanently) == 0;
  } else {
    // A rename never replaces what has the new name.
    done = ::renameat2(AT_FDCWD, PathOf(list.front()).c_str(), AT_FDCWD, PathOf(target).c_str(),
                       RENAME_NOREPLACE) == 0;
  }
  cookie->OnOperationEnd(done);
  return done;
}

int RunDeleteDialog(KluDeleteRequest* request) {
  const DeleteBracket bracket;
  CFileDeleteDlg dialog(request);
  dialog.DoModal();
  return dialog.Result();
}

namespace {

BOOL RunWithNewCookie(HWND owner, const wchar_t* target, const wchar_t* files, int type, BOOL multiDestination,
                      BOOL makeCopiesReadOnly, BOOL modal) {
  CFileOperationCookieImpl* cookie = CreateFileOperationCookie();
  if (!cookie) return FALSE;
  const BOOL result =
      RunFileOperationWithCookie(cookie, owner, target, files, type, multiDestination, makeCopiesReadOnly, modal);
  cookie->Release();
  return result;
}

}  // namespace

BOOL RunFileOperation(HWND owner, const wchar_t* target, const wchar_t* files, int type, BOOL multiDestination,
                      BOOL makeCopiesReadOnly) {
  return RunWithNewCookie(owner, target, files, type, multiDestination, makeCopiesReadOnly, FALSE);
}

BOOL RunFileOperationModal(HWND owner, const wchar_t* target, const wchar_t* files, int type, BOOL multiDestination,
                           BOOL makeCopiesReadOnly) {
  return RunWithNewCookie(owner, target, files, type, multiDestination, makeCopiesReadOnly, TRUE);
}

DWORD RunDropEffectOperation(CFileOperationCookieImpl* cookie, HWND owner, const wchar_t* targetFolder,
                             const wchar_t* files, DWORD effects, BOOL albumLinks) {
  int type;
  DWORD effect;
  if (effects & DROPEFFECT_COPY) {
    type = albumLinks ? FileOperationCopy : FileOperationCopyFiles, effect = DROPEFFECT_COPY;
  } else if (effects & DROPEFFECT_MOVE) {
    type = albumLinks ? FileOperationMove : FileOperationMoveFiles, effect = DROPEFFECT_MOVE;
  } else if (effects & DROPEFFECT_LINK) {
    type = FileOperationCreateLinks, effect = DROPEFFECT_LINK;
  } else {
    return 0;
  }
  std::wstring destinations;
  if (effect != DROPEFFECT_LINK && targetFolder && !WebSiteDestinations(owner, files, targetFolder, &destinations)) {
    return 0;
  }
  const BOOL started = destinations.empty()
                           ? RunFileOperationWithCookie(cookie, owner, targetFolder, files, type, FALSE, FALSE, FALSE)
                           : RunFileOperationWithCookie(cookie, owner, destinations.c_str(), files, type, TRUE, FALSE,
                                                        FALSE);
  return started ? effect : 0;
}

DWORD RunDropFilesOperation(CFileOperationCookieImpl* cookie, HWND owner, const wchar_t* targetFolder,
                            const DROPFILES* drop, size_t blockSize, DWORD effects, BOOL albumLinks) {
  DROPFILES* wide = drop ? Kda::DuplicateDROPFILESInUnicode(drop, blockSize) : nullptr;
  if (!wide) return 0;
  const wchar_t* files = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(wide) + wide->pFiles);
  const DWORD effect = RunDropEffectOperation(cookie, owner, targetFolder, files, effects, albumLinks);
  delete[] wide;
  return effect;
}

std::vector<std::wstring> FilesWithoutTrash(const wchar_t* files) {
  std::vector<std::wstring> without;
  for (const std::wstring& file : SplitFileList(files)) {
    if (!IsRecycleBinAvailable(file.c_str())) without.push_back(file);
  }
  return without;
}
