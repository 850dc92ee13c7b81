// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/filter_queue.h"

#include <algorithm>
#include <cwchar>

#include "kba/kim_batch_steps.h"
#include "kba/kim_depth.h"
#include "kba/kim_effects.h"
#include "kba/kim_pages.h"
#include "kba/kim_prepare.h"
#include "kba/kim_settings.h"
#include "kba/kim_transparency.h"
#include "kba/media_context.h"
#include "kba/thread_calls.h"
#include "klu/filters/filter_helpers.h"
#include "klu/filters/filter_registry.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/queue.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"

namespace {

// Pages of the format preview that say the element's choice changes the file's form.
constexpr uint32_t kPlainBlockingPages[] = {3053, 3057, 3140};

// Passes 0 through as 0, so callers can hand on an absent mask without testing it first.
HIMAGE NewReference(HIMAGE image) { return image != 0 ? KIMCreateImageFrom(image, 1) : 0; }


// A new image converted to the depth code (35 8-bit grey), or 0.
HIMAGE Converted(HIMAGE image, int depthCode) {
  // Code 35 is a conversion code and not a bit count, so its image is created with 8 bits per
  // pixel. Other codes, such as 16, serve both as the depth of the new image and as the code of
  // the conversion.
  HIMAGE copy = KimCreateImageEx(KIMWidth(image), KIMHeight(image), depthCode == 35 ? 8 : depthCode, 0, 1);
  if (copy == 0) return 0;
  if (KimConvertColors(image, copy, 0, static_cast<unsigned long>(depthCode), 0, nullptr, nullptr, 0) == 0) {
    KIMDeleteImage(copy);
    return 0;
  }
  KimTransferExtendedData(image, copy, 0, 0, 0, 0, 0);
  return copy;
}

// An 8-bit image may also hold palette colours, so the depth alone does not decide.
bool IsGrey8(HIMAGE image) { return KIMbpp(image) == 8 && KimIsGrey8(image); }

// A post can fail while the window still exists, for example when its message queue is full, so it
// is repeated every 50 ms. The loop also ends once the window is gone, or the calling thread would
// never get out.
void PostUntilDelivered(HWND window, UINT message) {
  while (PostMessageW(window, message, 0, 0) == FALSE && IsWindow(window)) Sleep(50);
}

}  // namespace

// The progress state of one job. It lives on the stack of ProcessCurrentFile, so RunChain hands
// its address to an element only for the time of one ApplyToImage call.
struct CFilterQueue::Progress {
  HWND notifyWnd = nullptr;
  // Counts from 1 while the chain runs. Setting it to 0 with nothing done brings the display back
  // to the start.
  int step = 1;
  int steps = 0;
  std::atomic<int32_t>* cancel = nullptr;
  // No computed value is -1, so the first report is posted even when it is 0 percent.
  int lastPercent = -1;
  int lastRange = -1;
};

// The count is atomic, so references may be dropped on different threads. The caller must not
// touch the record after its call, since the last release deletes it.
void sFilterResult::Release() {
  if (--references > 0) return;
  if (target != 0) KIMDeleteImage(target);
  if (targetMask != 0) KIMDeleteImage(targetMask);
  delete this;
}

CFilterQueue::CFilterQueue() = default;

// The worker must have ended before the chain is freed, because its job reads the elements.
// StopWorker also tries to move the removed files to their outputs; entries whose move did not
// succeed are dropped with the list.
CFilterQueue::~CFilterQueue() {
  StopWorker();
  ClearChain();
  pendingMoves_.clear();
}

// ---- Worker ----

void CFilterQueue::WorkerThreadProc(void* event) {
  // The thread attaches itself and stores its id before it signals the event, because StartWorker
  // sends it a call by that id as soon as the wait returns.
  tcAttachThread();
  threadId_ = GetCurrentThreadId();
  SetEvent(static_cast<HANDLE>(event));
  while (running_.load() != 0) tcProcessCalls(1);
  tcDetachThread();
  KimKillOpenMPThreads();
}

// Returns 1 once the worker runs and has been asked for its context, and 0 if there is a worker
// already or one can't be created. A queue without a worker still functions: Deliver then runs the
// jobs on the caller's thread.
int CFilterQueue::StartWorker(HWND ownerWnd, tagKdaContext* uiContext) {
  if (thread_ != nullptr) return 0;
  ownerWnd_ = ownerWnd;
  uiContext_ = uiContext;
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) return 0;
  // Set before the thread exists, because its loop tests the flag right after signalling and would
  // otherwise end at once.
  running_ = 1;
  struct Start {
    CFilterQueue* queue;
    HANDLE event;
  };
  static constexpr auto kProc = [](void* data) -> DWORD {
    auto* start = static_cast<Start*>(data);
    start->queue->WorkerThreadProc(start->event);
    return 0;
  };
  // This record is on the stack, and the wait for the event below keeps it alive until the new
  // thread has read it.
  Start start{this, event};
  DWORD id = 0;
  thread_ = CreateThread(nullptr, 0, kProc, &start, 0, &id);
  if (thread_ == nullptr) {
    running_ = 0;
    CloseHandle(event);
    return 0;
  }
  WaitForSingleObject(event, INFINITE);
  // Below normal: nice +5 on the worker's own thread id.
  SetThreadPriority(thread_, THREAD_PRIORITY_BELOW_NORMAL);
  CloseHandle(event);
  int ignored = 0;
  // The context is made by a job, so that it is created on the worker thread itself and not on the
  // caller's.
  tcSyncCall(threadId_, CreateWorkerContextJob, &ignored, this, nullptr);
  return 1;
}

int CFilterQueue::CreateWorkerContextJob(void* queue, void*) {
  auto* self = static_cast<CFilterQueue*>(queue);
  std::lock_guard lock(self->lock_);
  self->workerContext_ = self->uiContext_ != nullptr ? KdaContextCreate_ThreadTransfer(self->uiContext_) : nullptr;
  return 0;
}

// Runs on the worker. Clearing the run flag ends the loop in WorkerThreadProc once this call has
// returned.
int CFilterQueue::StopWorkerJob(void* queue, void*) {
  auto* self = static_cast<CFilterQueue*>(queue);
  self->running_ = 0;
  tagKdaContext* context = nullptr;
  {
    std::lock_guard lock(self->lock_);
    context = self->workerContext_;
    self->workerContext_ = nullptr;
  }
  // Closed on the thread that created it, and after the lock is released, so that closing does not
  // hold up a thread waiting for the lock.
  if (context != nullptr) KdaContextClose(context);
  tcBreakPC();
  return 0;
}

int CFilterQueue::StopWorker() {
  if (thread_ != nullptr) {
    // The running job gives up at its next check; the worker is waited for without a limit,
    // since its job reads the chain and the files that this queue frees afterwards.
    cancel_ = 1;
    tcAsyncCall(threadId_, StopWorkerJob, this, nullptr);
    // Calls sent to this thread are still served during the wait; otherwise a worker in the middle
    // of a synchronous call to it would never end, and neither would the wait.
    tcWaitForObjectAndProcessCalls(thread_);
    CloseHandle(thread_);
    tcProcessCalls(0);
    thread_ = nullptr;
    threadId_ = 0;
  }
  // Reached without a worker too, so files taken off the list earlier are still moved.
  CommitPendingMoves();
  return 1;
}

// Does nothing itself; its arrival is what counts. WaitingCall notices it and makes a running job
// give up, and the return of a synchronous one shows that the worker has got past its earlier job.
int CFilterQueue::NothingJob(void*, void*) { return 0; }

// The flag makes ProgressCallback answer -1 and RunChain stop, and the empty synchronous call then
// returns after that job. Call it before taking the lock: a job holds the lock while it runs, so a
// thread that waited here with the lock in hand would block the very job it waits for.
void CFilterQueue::WaitIdle() {
  cancel_ = 1;
  if (thread_ == nullptr) return;
  int ignored = 0;
  tcSyncCall(threadId_, NothingJob, &ignored, nullptr, nullptr);
}

// Returns at once and leaves the cancel flag alone. RunChain looks for a waiting call before each
// element, so an element that has already started is not stopped by this.
void CFilterQueue::AbortJob() {
  if (thread_ != nullptr) tcAsyncCall(threadId_, NothingJob, nullptr, nullptr);
}

// Answers 1 only on the worker thread. A job that runs directly on another thread, for want of a
// worker, therefore does not give way to waiting calls.
int CFilterQueue::WaitingCall() const {
  return thread_ != nullptr && GetCurrentThreadId() == threadId_ && tcCallAvaiable(0) != 0 ? 1 : 0;
}

// Returns whether the job was delivered, not what it returned. On 0 the job has not taken over its
// argument, which the caller must then free.
int CFilterQueue::Deliver(int sync, int (*job)(void*, void*), void* argument) {
  if (thread_ == nullptr) {
    job(this, argument);
    return 1;
  }
  if (sync != 0) {
    int ignored = 0;
    return tcSyncCall(threadId_, job, &ignored, this, argument);
  }
  return tcAsyncCall(threadId_, job, this, argument);
}

// ---- Files ----

void CFilterQueue::SetFileList(FilterFileList* list) {
  std::lock_guard lock(lock_);
  fileList_ = list;
  // A file that is already selected stays selected; only a queue without one takes the first of
  // the list. The queue keeps plain pointers here, so the list has to outlive their use.
  if (current_ == nullptr && list != nullptr && !list->empty()) {
    current_ = list->front().get();
    currentIndex_ = 0;
  }
}

int CFilterQueue::SelectFile(int index) {
  if (fileList_ == nullptr || index < 0 || index >= static_cast<int>(fileList_->size())) return 0;
  WaitIdle();
  std::lock_guard lock(lock_);
  if (current_ != nullptr) current_->ReleaseImages(1);
  current_ = std::next(fileList_->begin(), index)->get();
  currentIndex_ = index;
  // Makes EnsureProcessed and SaveCurrent run the chain on the new file before its result is used.
  current_->SetNeedsFullRun(1);
  return 1;
}

// A file without a final path is destroyed on return. One with a final path still has to be moved,
// so it waits in the pending list for CommitPendingMoves, without its images, which the move does
// not need.
void CFilterQueue::DestroyOrKeep(std::unique_ptr<CFilterFileObject> file) {
  if (file->GetFinalPath().empty()) return;
  file->ReleaseImages(1);
  pendingMoves_.push_back(std::move(file));
}

// Returns the index of the current file after the removal, which is -1 if none is left. An index
// outside the list also gives -1 and changes nothing.
int CFilterQueue::RemoveFile(int index) {
  if (fileList_ == nullptr || index < 0 || index >= static_cast<int>(fileList_->size())) return -1;
  WaitIdle();
  std::lock_guard lock(lock_);
  const int count = static_cast<int>(fileList_->size());
  auto it = std::next(fileList_->begin(), index);
  const bool wasCurrent = it->get() == current_;
  std::unique_ptr<CFilterFileObject> removed = std::move(*it);
  fileList_->erase(it);
  if (wasCurrent) {
    // The count still includes the removed file, so count - 2 is the last index afterwards. With
    // three files, removing current file 2 selects min(2, 1) = 1, and removing current file 1
    // keeps index 1, now the file that followed. With one file the result is -1 and nothing is
    // selected.
    const int next = std::min(currentIndex_, count - 2);
    current_ = nullptr;
    currentIndex_ = -1;
    if (next >= 0 && next < static_cast<int>(fileList_->size())) {
      current_ = std::next(fileList_->begin(), next)->get();
      currentIndex_ = next;
    }
  } else if (currentIndex_ > index) {
    --currentIndex_;
  }
  DestroyOrKeep(std::move(removed));
  return currentIndex_;
}

void CFilterQueue::SetNotifyWindow(HWND hwnd) {
  // ProcessCurrentFile posts its done message after it has released the lock, so the lock alone
  // would not keep a job from posting while the window changes.
  WaitIdle();
  std::lock_guard lock(lock_);
  notifyWnd_ = hwnd;
}

// ---- Chain ----

CFilterBaseClass* CFilterQueue::GetElement(int index) const {
  return index >= 0 && index < static_cast<int>(chain_.size()) ? chain_[index].get() : nullptr;
}

// A position outside the chain, such as -1, appends the element. Returns 0 if the row yields no
// element.
int CFilterQueue::AddElement(int row, int position) {
  WaitIdle();
  std::lock_guard lock(lock_);
  std::unique_ptr<CFilterBaseClass> element(CreateFilterElementByRow(row));
  if (element == nullptr) return 0;
  if (position >= 0 && position < static_cast<int>(chain_.size())) {
    chain_.insert(chain_.begin() + position, std::move(element));
  } else {
    chain_.push_back(std::move(element));
  }
  return 1;
}

int CFilterQueue::RemoveElement(int index) {
  WaitIdle();
  std::lock_guard lock(lock_);
  if (GetElement(index) == nullptr) return 0;
  chain_.erase(chain_.begin() + index);
  return 1;
}

int CFilterQueue::MoveElementUp(int index) {
  WaitIdle();
  std::lock_guard lock(lock_);
  if (index < 1 || index >= static_cast<int>(chain_.size())) return 0;
  std::swap(chain_[index], chain_[index - 1]);
  return 1;
}

int CFilterQueue::MoveElementDown(int index) {
  WaitIdle();
  std::lock_guard lock(lock_);
  if (index < 0 || index >= static_cast<int>(chain_.size()) - 1) return 0;
  std::swap(chain_[index], chain_[index + 1]);
  return 1;
}

// The target is the place before which the element goes, counted in the chain as it was before the
// move; anything outside the chain means the end. In A B C D, moving 0 to 2 gives B A C D, and
// moving 3 to 1 gives A D B C. Moving an element to the place right after its own leaves the order
// as it was.
int CFilterQueue::MoveElement(int from, int to) {
  if (from == to) return 1;
  WaitIdle();
  std::lock_guard lock(lock_);
  const int count = static_cast<int>(chain_.size());
  if (from < 0 || from >= count) return 0;
  std::unique_ptr<CFilterBaseClass> element = std::move(chain_[from]);
  chain_.erase(chain_.begin() + from);
  int target = to >= 0 && to < count ? to : count;
  // Erasing the element has shifted everything behind it down by one.
  if (from < target) --target;
  chain_.insert(chain_.begin() + std::min(target, static_cast<int>(chain_.size())), std::move(element));
  return 1;
}

// Does not ask a running job to stop as the other edits do. The lock keeps it out until that job,
// which holds the lock for its whole chain, has let go.
void CFilterQueue::ClearChain() {
  std::lock_guard lock(lock_);
  chain_.clear();
}

// A null UID leaves the chain as it is, while one that yields no element leaves it empty.
void CFilterQueue::SetSingleElement(const wchar_t* uid) {
  if (uid == nullptr) return;
  ClearChain();
  std::unique_ptr<CFilterBaseClass> element(CreateFilterElement(this, uid));
  std::lock_guard lock(lock_);
  if (element != nullptr) chain_.push_back(std::move(element));
}

// The caller frees the array with delete[]. An empty chain gives null and a count of 0.
int* CFilterQueue::GetRegistryRows(int* count) {
  *count = static_cast<int>(chain_.size());
  if (chain_.empty()) return nullptr;
  int* rows = new int[chain_.size()];
  for (size_t i = 0; i < chain_.size(); ++i) rows[i] = chain_[i]->GetRegistryIndex();
  return rows;
}

int CFilterQueue::GetCommandId(int index) {
  const CFilterBaseClass* element = GetElement(index);
  const sFilterRegistryEntry* row = element != nullptr ? GetFilterRegistryEntry(element->GetRegistryIndex()) : nullptr;
  return row != nullptr ? static_cast<int>(row->commandId) : -1;
}

void CFilterQueue::SetElementEnabled(int index, int on) {
  WaitIdle();
  std::lock_guard lock(lock_);
  if (CFilterBaseClass* element = GetElement(index)) element->SetEnabled(on);
}

// Does not stop a running job, so the call may have to wait until that job releases the lock.
int CFilterQueue::IsElementEnabled(int index) {
  std::lock_guard lock(lock_);
  const CFilterBaseClass* element = GetElement(index);
  return element != nullptr ? element->IsEnabled() : 0;
}

int CFilterQueue::AnyUsesSelection() {
  std::lock_guard lock(lock_);
  return std::any_of(chain_.begin(), chain_.end(), [](const auto& e) { return e->UsesSelection(); }) ? 1 : 0;
}

// Answers 1 if no element has one of the blocking pages and the current file does not borrow its
// source image. Switched-off elements count as well, and an empty chain without a current file is
// plain.
int CFilterQueue::IsPlainChain() {
  WaitIdle();
  std::lock_guard lock(lock_);
  for (const auto& element : chain_) {
    const sFilterRegistryEntry* row = GetFilterRegistryEntry(element->GetRegistryIndex());
    if (row != nullptr && std::find(std::begin(kPlainBlockingPages), std::end(kPlainBlockingPages), row->pageId) !=
                              std::end(kPlainBlockingPages))
      return 0;
  }
  return current_ != nullptr && current_->IsSourceBorrowed() != 0 ? 0 : 1;
}

int CFilterQueue::AdvanceCounters() {
  WaitIdle();
  std::lock_guard lock(lock_);
  int any = 0;
  // The call stands on the right of |= and not behind ||, so each counter advances even after one
  // has already answered.
  for (const auto& element : chain_) any |= element->AdvanceCounter() != 0 ? 1 : 0;
  return any;
}

void CFilterQueue::CollectOverwriteMode() {
  WaitIdle();
  std::lock_guard lock(lock_);
  // The same variable goes through the chain in order, so a later element meets what an earlier
  // one left. Saving and the pending moves use it afterwards.
  for (const auto& element : chain_) element->GetOverwriteMode(&overwriteMode_);
}

// ---- Parameters ----
// A write waits for the worker to be idle (the running job gives up), so that no job reads an
// element while its parameters change; reads go beside a job, which only reads them too.

int CFilterQueue::SetIntParam(int index, const wchar_t* name, int value) {
  WaitIdle();
  std::lock_guard lock(lock_);
  chain_[index]->SetInt(name, value);
  return 1;
}
int CFilterQueue::GetIntParam(int index, const wchar_t* name, int* out, int useDefault) {
  return chain_[index]->GetInt(name, out, useDefault);
}
int CFilterQueue::GetUIntParam(int index, const wchar_t* name, unsigned* out, int useDefault) {
  return chain_[index]->GetUInt(name, out, useDefault);
}
int CFilterQueue::SetFloatParam(int index, const wchar_t* name, float value) {
  WaitIdle();
  std::lock_guard lock(lock_);
  chain_[index]->SetFloat(name, value);
  return 1;
}
int CFilterQueue::GetFloatParam(int index, const wchar_t* name, float* out, int useDefault) {
  return chain_[index]->GetFloat(name, out, useDefault);
}
int CFilterQueue::SetStringParam(int index, const wchar_t* name, const wchar_t* text) {
  WaitIdle();
  std::lock_guard lock(lock_);
  chain_[index]->SetString(name, text);
  return 1;
}
void CFilterQueue::GetStringParam(int index, const wchar_t* name, const wchar_t** out, int useDefault) {
  chain_[index]->GetString(name, out, useDefault);
}
void* CFilterQueue::SetBinaryParam(int index, const wchar_t* name, const void* data, int length) {
  WaitIdle();
  std::lock_guard lock(lock_);
  return chain_[index]->SetBinary(name, data, length);
}
void CFilterQueue::GetBinaryParam(int index, const wchar_t* name, void** data, int* length, int useDefault) {
  chain_[index]->GetBinary(name, data, length, useDefault);
}

// ---- Facts and images for the dialog ----

int CFilterQueue::GetContextInt(const wchar_t* name, int* out) {
  *out = 0;
  // The output has been set to 0 before this test, so it is defined even when the call returns 0
  // for an unknown name or a missing image.
  if (name == nullptr) return 0;
  if (wcscasecmp(name, L"SingleImage") == 0) {
    // Without a list the fact is unknown, whereas an empty list counts as a single image.
    if (fileList_ == nullptr) return 0;
    *out = fileList_->size() < 2 ? 1 : 0;
    return 1;
  }
  const bool width = wcscasecmp(name, L"ImageWidth") == 0;
  if (!width && wcscasecmp(name, L"ImageHeight") != 0) return 0;
  HIMAGE source = GetSourceImage();
  if (source == 0) return 0;
  *out = width ? KIMWidth(source) : KIMHeight(source);
  return 1;
}

int CFilterQueue::GetContextFloat(const wchar_t* name, float* out) {
  *out = 0.0f;
  if (name == nullptr || wcscasecmp(name, L"ImageResolution") != 0) return 0;
  HIMAGE source = GetSourceImage();
  if (source == 0) return 0;
  double x = 0.0, y = 0.0;
  // Only the horizontal value is used. One of 1.0 or less is treated as not set and becomes 72,
  // while 300 is passed on as 300.
  KimGetImageResolution(source, x, y);
  *out = x <= 1.0 ? 72.0f : static_cast<float>(x);
  return 1;
}

HIMAGE CFilterQueue::GetSourceImage() {
  std::lock_guard lock(lock_);
  return current_ != nullptr ? current_->GetSourceImage() : 0;
}

HIMAGE CFilterQueue::GetSourceMask() {
  std::lock_guard lock(lock_);
  return current_ != nullptr ? current_->GetSourceMask() : 0;
}

// The caller receives a reference of its own, or 0 without a result. A masked target is copied
// first and the mask is set on the copy, so the file's own target and mask stay separate.
HIMAGE CFilterQueue::GetPreviewImage() {
  std::lock_guard lock(lock_);
  if (current_ == nullptr || current_->GetTarget() == 0) return 0;
  HIMAGE target = current_->GetTarget();
  HIMAGE mask = current_->GetTargetMask();
  if (!HasPixels(mask)) return NewReference(target);
  HIMAGE copy = KIMCreateImageFrom(target, 0);
  if (copy != 0) KIMSetImageTransparentEx(copy, KimCreateImageFromEx(mask, 1));
  return copy;
}

int CFilterQueue::HasFinalResult() {
  std::lock_guard lock(lock_);
  return current_ != nullptr && current_->GetTarget() != 0 && current_->NeedsFullRun() == 0 ? 1 : 0;
}

// Takes no lock and does not ask for a target, unlike HasFinalResult. After SaveCurrentNameOnly it
// can answer 1 although no image was made.
int CFilterQueue::IsCurrentFinal() const { return current_ != nullptr && current_->NeedsFullRun() == 0 ? 1 : 0; }

void CFilterQueue::SetNeedsFullRun(int flag) {
  std::lock_guard lock(lock_);
  if (current_ != nullptr) current_->SetNeedsFullRun(flag);
}

HIMAGE CFilterQueue::GetSelectionMask() {
  std::lock_guard lock(lock_);
  return current_ != nullptr ? current_->GetSelectionMask() : 0;
}

int CFilterQueue::SetSelectionMask(HIMAGE mask, int owned) {
  // When this returns 0 the mask has not been handed on, so it still belongs to the caller even if
  // it was passed as owned.
  if (fileList_ == nullptr || current_ == nullptr) return 0;
  WaitIdle();
  std::lock_guard lock(lock_);
  // Images computed with the old mask are dropped only if an element says that its result depends
  // on the selection; otherwise they remain valid for the display.
  if (std::any_of(chain_.begin(), chain_.end(), [](const auto& e) { return e->SelectionAffectsResult(); })) {
    current_->SetTarget(0);
    current_->SetWorkSource(0);
    current_->SetTargetMask(0);
    current_->SetWorkMask(0);
  }
  current_->SetSelectionMask(mask, owned);
  return 1;
}

// ---- Processing ----

struct CFilterQueue::Job {
  int flags = 0;
  RECT rect{};
};

int CFilterQueue::RequestProcess(int sync, int flags) {
  if (current_ == nullptr || chain_.empty()) return 0;
  // Stops the job that is running now, so that this newer one gets its turn. ProcessCurrentFile
  // clears the flag again when it starts.
  cancel_ = 1;
  auto* job = new Job{sync != 0 ? flags | kFilterJobSync : flags, RECT{}};
  const int delivered = Deliver(sync, ProcessCurrentFileJob, job);
  // Freed here only if it was not delivered. After delivery ProcessCurrentFileJob owns the record
  // and may already have deleted it.
  if (delivered == 0) delete job;
  return delivered;
}

int CFilterQueue::RequestUpdateTargets(int sync) {
  if (current_ == nullptr || chain_.empty()) return 0;
  return Deliver(sync, UpdateTargetsJob, nullptr);
}

// With async set, the window gets WM_FILTER_DONE either from the job or, if the result is already
// final, from here, so the caller can wait for the message in both cases. Otherwise the call
// returns after the job. The answer 1 means that the request was delivered, not that the chain
// succeeded.
int CFilterQueue::EnsureProcessed(int async) {
  if (current_ == nullptr) return 0;
  if (current_->NeedsFullRun() != 0) {
    if (RequestProcess(async == 0 ? 1 : 0, kFilterJobPostDone) == 0) return 0;
    if (async == 0) WaitIdle();
  } else if (async != 0 && notifyWnd_ != nullptr) {
    PostMessageW(notifyWnd_, WM_FILTER_DONE, 0, 0);
  }
  return 1;
}

int CFilterQueue::SaveCurrent() {
  if (current_ == nullptr) return 0;
  if (current_->NeedsFullRun() != 0) {
    if (RequestProcess(1, kFilterJobPostDone) == 0) return 0;
    WaitIdle();
  }
  std::lock_guard lock(lock_);
  return current_->SaveResult(this, uiContext_, ownerWnd_, &overwriteMode_, 0, &saveFlags_);
}

int CFilterQueue::SaveCurrentNameOnly() {
  if (current_ == nullptr) return 0;
  if (current_->NeedsFullRun() != 0) {
    if (chain_.empty()) return 0;
    // Only the output name is needed here, so the elements update the target names and no pixels
    // are processed. Clearing the flag afterwards makes the file count as done.
    if (Deliver(1, UpdateTargetsJob, nullptr) == 0) return 0;
    WaitIdle();
    current_->SetNeedsFullRun(0);
  }
  std::lock_guard lock(lock_);
  return current_->SaveResult(this, uiContext_, ownerWnd_, &overwriteMode_, 1, &saveFlags_);
}

int CFilterQueue::ProcessCurrentFileJob(void* queue, void* data) {
  std::unique_ptr<Job> job(static_cast<Job*>(data));
  return static_cast<CFilterQueue*>(queue)->ProcessCurrentFile(job->flags, job->rect);
}

// Elements call this with their own count; the result -1 tells them to stop. The count is scaled
// to the whole job: 5 of 10 in step 2 of 4 gives 5 + 10 = 15 of 40, which is posted as 38 of 100
// after rounding.
int CFilterQueue::ProgressCallback(int done, int total, void* data) {
  auto& record = *static_cast<Progress*>(data);
  if (record.notifyWnd != nullptr) {
    int overall = done + total * std::max(record.step - 1, 0);
    int range = total * record.steps;
    // With no steps or a total of 0 there is nothing to divide by, so the plain count is posted
    // with a range of 0.
    if (range != 0) {
      overall = static_cast<int>(static_cast<float>(overall) * (100.0f / static_cast<float>(range)) + 0.5f);
      range = 100;
    }
    // Repeated reports of the same percentage are not posted, which keeps a busy element from
    // filling the window's message queue.
    if (overall != record.lastPercent || range != record.lastRange) {
      PostMessageW(record.notifyWnd, WM_FILTER_PROGRESS, static_cast<WPARAM>(overall), range);
      record.lastPercent = overall;
      record.lastRange = range;
    }
  }
  return record.cancel != nullptr && record.cancel->load() != 0 ? -1 : 0;
}

// Each run starts from the fixed path and without a format, so that what the elements set in an
// earlier run does not carry over.
void CFilterQueue::ResetOutput(CFilterFileObject* file) {
  file->SetFormatInfo(nullptr);
  file->SetOutputPath(file->GetFixedOutputPath().c_str());
}

// Each element reads the work source and writes the target, which then becomes the work source of
// the next. Returns -1 when an element fails or the job has to give way. The final flag is only
// ever lowered here, so the caller must set it to 1 beforehand.
int CFilterQueue::RunChain(int preview, void* mediaContext, const RECT& rect, Progress& progress, int* final) {
  CFilterFileObject* file = current_;
  const int count = static_cast<int>(chain_.size());
  int unchanged = 1;
  for (int i = 0; i < count; ++i) {
    CFilterBaseClass* element = chain_[i].get();
    if (WaitingCall() != 0) {
      progress.step = 0;
      ProgressCallback(0, count, &progress);
      return -1;
    }
    element->SetProgress(ProgressCallback, &progress);
    const int applied = element->ApplyToImage(file, preview, mediaContext, &rect);
    element->SetProgress(nullptr, nullptr);
    if (applied == 0 || cancel_.load() != 0) return -1;
    // The target of the last element stays where it is, as the result of the chain. For the others
    // the new reference keeps the image alive when the target slot is emptied for the next
    // element.
    if (i != count - 1) {
      file->SetWorkSource(NewReference(file->GetTarget()));
      file->SetWorkMask(NewReference(file->GetTargetMask()));
      file->SetTarget(0);
      file->SetTargetMask(0);
    }
    ++progress.step;
    // Reports the start of the next step: after the first of four steps this is 1 of 4, or 25
    // percent.
    ProgressCallback(0, 1, &progress);
    if (preview != 0 && !element->PreviewIsFinal()) *final = 0;
    if (!element->LeavesPixelsUnchanged()) unchanged = 0;
  }
  // Added to the flags that are there already, so those set while the elements ran are kept.
  if (unchanged != 0) file->SetFlags(file->GetFlags() | CFilterFileObject::kPixelsUnchanged);
  return 0;
}

// Replaces the target by the image as the chosen output format would show it, and stores the size
// that the format call reports. Without a format or a target nothing changes.
void CFilterQueue::MakeFormatPreview(Progress& progress, int* final) {
  CFilterFileObject* file = current_;
  tagKbaFormatInfo format{};
  file->GetFormatInfo(&format);
  if (format.format_id == 0 || file->GetTarget() == 0) return;
  int reload = format.format_id == 90 || format.format_id == 210 || format.format_id == 290 ||
               (format.format_id == 30 && format.compression == 16);
  HIMAGE target = file->GetTarget();
  const bool masked = HasPixels(file->GetTargetMask());
  if (masked) {
    reload = 1;
    KIMSetImageTransparentEx(target, NewReference(file->GetTargetMask()));
  }
  DWORD size = 0;
  HIMAGE preview = KimGetFormatPreview(target, &format, &size, reload, ProgressCallback, &progress);
  // The mask was attached only for the format call. It is taken off again because the file keeps
  // target and mask apart.
  if (masked) KIMSetImageTransparentEx(target, 0);
  file->SetOutputSize(static_cast<int>(size));
  if (preview == 0) return;
  int owned = 0;
  HIMAGE alpha = KIMIsImageTransparent(preview) != 0 ? KimGetTransparencyAsAlpha(preview, 0, &owned) : 0;
  // Unowned alpha still belongs to the preview, whose transparency is cleared next, so it needs a
  // reference of its own before that.
  if (alpha != 0 && owned == 0) alpha = NewReference(alpha);
  KIMSetImageTransparent(preview, nullptr, 0);
  KIMSetImageTransparentEx(preview, 0);
  file->SetTarget(preview);
  file->SetTargetMask(alpha);
  *final = 0;
}

// Brings the target back to the kind of depth the source has, as far as the file's image flags ask
// for it. A conversion that fails leaves the target as it was.
void CFilterQueue::RestoreDepth() {
  CFilterFileObject* file = current_;
  const int flags = file->GetImageFlags();
  HIMAGE source = file->GetSourceImage();
  HIMAGE target = file->GetTarget();
  if (source == 0 || target == 0) return;
  const auto replace = [&](int code) {
    if (HIMAGE converted = Converted(file->GetTarget(), code)) file->SetTarget(converted);
  };
  if ((flags & CFilterFileObject::kKeepGreyOr16Bit) != 0) {
    if (IsGrey8(source) && !IsGrey8(target)) replace(35);
    if (KIMbpp(source) == 16 && KIMbpp(target) != 16) replace(16);
  }
  if ((flags & (CFilterFileObject::kKeepGreyOr16Bit | CFilterFileObject::kKeepPaletteOut)) != 0) {
    // Read again, because the step above may have replaced the target and released the old image.
    target = file->GetTarget();
    // A target of 8 bits or less that is not grey holds palette colours. It becomes grey for a
    // grey source and otherwise takes the source's depth, so an 8-bit palette result of a 24-bit
    // source goes back to 24 bits.
    if (KIMbpp(target) <= 8 && !IsGrey8(target)) replace(IsGrey8(source) ? 35 : KIMbpp(source));
  }
}

void CFilterQueue::PostResult(int failed) {
  // With a newer request waiting this result is already out of date and is not posted.
  if (WaitingCall() != 0 || notifyWnd_ == nullptr) return;
  if (failed != 0) {
    PostMessageW(notifyWnd_, WM_FILTER_RESULT, 0, 0);
    return;
  }
  auto* result = new sFilterResult;
  // The message carries references of its own, so the next job may replace the file's images while
  // the window still shows these.
  result->target = NewReference(current_->GetTarget());
  result->targetMask = NewReference(current_->GetTargetMask());
  result->sourceSize = current_->GetSourceSize();
  result->outputSize = current_->GetOutputSize();
  result->sourcePath = current_->GetSourcePath() != nullptr ? current_->GetSourcePath() : L"";
  result->outputPath = current_->GetOutputPath().empty() ? result->sourcePath : current_->GetOutputPath();
  // If the post fails no receiver will release the record, so it is released here.
  if (PostMessageW(notifyWnd_, WM_FILTER_RESULT, 0, reinterpret_cast<LPARAM>(result)) == FALSE) result->Release();
}

int CFilterQueue::ProcessCurrentFile(int flags, const RECT& rect) {
  const int preview = flags & kFilterJobPreview;
  const bool postDone = (flags & kFilterJobPostDone) != 0;
  // A newer request replaces this job before it starts. The done message is still posted, so that
  // a caller waiting for it is not left hanging.
  if (WaitingCall() != 0) {
    if (postDone && notifyWnd_ != nullptr) PostUntilDelivered(notifyWnd_, WM_FILTER_DONE);
    return -1;
  }
  int result = 0;
  {
    std::lock_guard lock(lock_);
    CFilterFileObject* file = current_;
    if (file == nullptr) return -1;
    const int count = static_cast<int>(chain_.size());
    file->SetTarget(0);
    file->SetWorkSource(0);
    file->SetTargetMask(0);
    file->SetWorkMask(0);
    ResetOutput(file);
    file->SetOutputSize(0);
    file->SetFlags(0);
    // The request itself raised this flag to stop the job before it; left set, it would stop this
    // one as well.
    cancel_ = 0;
    Progress progress;
    progress.notifyWnd = notifyWnd_;
    progress.steps = count;
    progress.cancel = &cancel_;
    ProgressCallback(0, count, &progress);
    int final = 1;
    if (preview != 0) {
      HIMAGE source = file->GetSourceImage();
      // A preview of a source with several pages does not count as the final result.
      if (source != 0 && KimGetPageCount(source) >= 2) final = 0;
    }
    // Making the format preview takes one more step, counted once however many elements name an
    // output format.
    for (const auto& element : chain_) {
      tagKbaFormatInfo format{};
      if (element->GetOutputFormat(&format) != 0 && format.format_id != 0) {
        ++progress.steps;
        break;
      }
    }
    // Each thread works with its own context: the worker with the one made for it, any other
    // thread with that of the user interface.
    void* mediaContext = thread_ != nullptr && GetCurrentThreadId() == threadId_ ? static_cast<void*>(workerContext_)
                                                                                 : static_cast<void*>(uiContext_);
    if (chain_.empty()) {
      file->SetFlags(CFilterFileObject::kPixelsUnchanged);
    } else {
      result = RunChain(preview, mediaContext, rect, progress, &final);
    }
    if (result == -1) {
      file->SetNeedsFullRun(1);
    } else {
      if (preview != 0) MakeFormatPreview(progress, &final);
      RestoreDepth();
      // Only a result that nothing has marked as provisional spares the file a full run before it
      // is saved.
      file->SetNeedsFullRun(final != 0 ? 0 : 1);
    }
    PostResult(result == -1 ? 1 : 0);
    progress.step = 0;
    ProgressCallback(0, count, &progress);
  }
  // Posted after the lock is released, because the call may repeat for as long as the window
  // exists and would keep other threads from the queue meanwhile.
  if (postDone && notifyWnd_ != nullptr) PostUntilDelivered(notifyWnd_, WM_FILTER_DONE);
  return result;
}

// The callers hold the lock. Only the file's output data is worked out, without running the chain
// on the image.
void CFilterQueue::UpdateTargets(CFilterFileObject* file) {
  ResetOutput(file);
  for (const auto& element : chain_) {
    element->SetProgress(nullptr, nullptr);
    element->UpdateTarget(file);
  }
}

int CFilterQueue::UpdateTargetsJob(void* queue, void*) {
  auto* self = static_cast<CFilterQueue*>(queue);
  if (self->WaitingCall() != 0) return -1;
  std::lock_guard lock(self->lock_);
  if (self->current_ == nullptr) return -1;
  self->UpdateTargets(self->current_);
  if (self->WaitingCall() == 0 && self->notifyWnd_ != nullptr) {
    auto* result = new sFilterResult;
    result->sourceSize = -1;
    result->sourcePath = self->current_->GetSourcePath() != nullptr ? self->current_->GetSourcePath() : L"";
    result->outputPath =
        self->current_->GetOutputPath().empty() ? result->sourcePath : self->current_->GetOutputPath();
    if (PostMessageW(self->notifyWnd_, WM_FILTER_NAMES, 0, reinterpret_cast<LPARAM>(result)) == FALSE)
      result->Release();
  }
  return 1;
}

// Moves the removed files in order. A file leaves the list only after its move succeeded, so a
// failure returns 0 and keeps that file and the ones behind it for a later call.
int CFilterQueue::CommitPendingMoves() {
  if (pendingMoves_.empty()) return 1;
  std::lock_guard lock(lock_);
  CKluCoordinator* coordinator = GetCoordinator();
  if (coordinator != nullptr) coordinator->NotifyBatchOperation(true);
  if (uiContext_ != nullptr) KdaContextFolderRescan(uiContext_, 0);
  int result = 1;
  while (!pendingMoves_.empty()) {
    if (pendingMoves_.front()->MoveToOutput(ownerWnd_, &overwriteMode_) == 0) {
      result = 0;
      break;
    }
    pendingMoves_.pop_front();
  }
  // The loop is left by break and not by return, so the rescan and batch calls made before it get
  // their counterparts after a failure too.
  if (uiContext_ != nullptr) KdaContextFolderRescan(uiContext_, 1);
  if (coordinator != nullptr) coordinator->NotifyBatchOperation(false);
  return result;
}

// Plays the run through for the whole list, names only. Returns 1 if the names differ or there are
// fewer than two files; otherwise 0, with the source path of the later file in the first text and
// that of the earlier one in the second.
int CFilterQueue::CheckOutputNameCollisions(int currentFirst, std::wstring& first, std::wstring& second) {
  first.clear();
  second.clear();
  WaitIdle();
  std::lock_guard lock(lock_);
  if (fileList_ == nullptr || fileList_->size() < 2) return 1;
  for (const auto& element : chain_) {
    element->SetProgress(nullptr, nullptr);
    // Working out the names advances the elements' counters, so their parameters are saved here
    // and restored at the end, after a clash as well.
    element->BackupParams();
  }
  std::vector<CFilterFileObject*> order;
  if (currentFirst != 0 && current_ != nullptr) order.push_back(current_);
  for (const auto& file : *fileList_) {
    // The front is the current file if it was put first, and it must not enter the list twice.
    if (order.empty() || file.get() != order.front()) order.push_back(file.get());
  }
  std::vector<std::pair<std::wstring, CFilterFileObject*>> names;
  int answer = 1;
  for (CFilterFileObject* file : order) {
    UpdateTargets(file);
    // Advanced after each file, so that a numbered name differs from one file to the next.
    for (const auto& element : chain_) element->AdvanceCounter();
    const std::wstring name = file->GetOutputPath().empty() ? (file->GetSourcePath() ? file->GetSourcePath() : L"")
                                                            : file->GetOutputPath();
    // Names that differ only in case count as the same file. A file without an output path takes
    // part with its source path.
    const auto clash = std::find_if(names.begin(), names.end(), [&](const auto& earlier) {
      return earlier.first.size() == name.size() && wcscasecmp(earlier.first.c_str(), name.c_str()) == 0;
    });
    if (clash != names.end()) {
      first = file->GetSourcePath() != nullptr ? file->GetSourcePath() : L"";
      second = clash->second->GetSourcePath() != nullptr ? clash->second->GetSourcePath() : L"";
      answer = 0;
      break;
    }
    names.emplace_back(name, file);
  }
  for (const auto& element : chain_) element->RestoreParams(1);
  return answer;
}
