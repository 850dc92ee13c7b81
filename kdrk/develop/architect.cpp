// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/architect.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "kba/kim_files.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_formats.h"
#include "kdrk/develop/dng_engine.h"
#include "kdrk/develop/photo_settings.h"
#include "kdrk/develop/thread_calls.h"
#include "kdrk/develop/wic_engine.h"
#include "platform/ui/cursor.h"
#include "platform/ui/queue.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/debug_output.h"
#include "platform/win/text.h"

namespace kdrk {
namespace {

// Runs photo engines in numbered slots, each with a worker thread, and carries their results to an
// owner window. Worker callbacks post to a hidden window, whose procedure passes the messages on
// to the owner, so Create has to succeed before results can arrive. Previews travel as an index
// into a small store, while file develops travel as a percentage or a result code. A queue of
// saved settings files feeds free slots one item at a time, and a separate idle-priority thread
// converts photos to DNG ahead of need. Slots, queue, preview store and conversions have a lock
// each; where two are nested, the queue's is taken before the slots'.
constexpr wchar_t kWindowClass[] = L"KdrkArchitect";
constexpr int kStorageWarningPlace = 28;
constexpr int kIdMask = 0xFFFFFF;
constexpr double kReportedWaitSeconds = 0.1;

// Holds a lock for its scope; a wait of more than 100 ms is reported.
class TimedLock {
 public:
  // The wait is measured around Enter, and the early return still leaves the lock held for the
  // destructor to release. A slow wait is reported with the lock already taken.
  explicit TimedLock(kp::CriticalSection& lock) : lock_(lock) {
    const auto start = std::chrono::steady_clock::now();
    lock_.Enter();
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (waited <= kReportedWaitSeconds) return;
    char line[64];
    std::snprintf(line, sizeof(line), "Lock: %.3f\n", waited);
    OutputDebugStringA(line);
  }
  ~TimedLock() { lock_.Leave(); }
  TimedLock(const TimedLock&) = delete;
  TimedLock& operator=(const TimedLock&) = delete;

 private:
  kp::CriticalSection& lock_;
};

// False for an empty path and for a folder, since only a regular file counts. A symbolic link is
// judged by its target, as stat follows it.
bool FileExists(const std::wstring& path) {
  struct stat info {};
  return !path.empty() && stat(kp::WideToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whole percent, rounded down: 1 of 3 gives 33. A total of 0 gives 0 instead of a division by
// zero.
int Percent(int done, int total) { return total == 0 ? 0 : done * 100 / total; }

// Parameter kinds of the ids the engine is handed.
bool IsStringParam(UINT id) { return id == 24 || id == 34 || id == 35; }
// Ids in neither list are handled as plain values by ApplyParams, so a new string or block
// parameter has to be entered here too.
bool IsBlockParam(UINT id) { return id == 41 || id == 46 || id == 50 || id == 84; }

}  // namespace

CArchitect::CArchitect() : settings_folder_(GetSettingsFolder()) { calls_started_ = StartCalls(); }

// The order matters: the slots and the converter are shut down before the window their callbacks
// post to is destroyed, and the preview store is emptied last, when those threads can no longer
// add to it.
CArchitect::~CArchitect() {
  CloseAll();
  // The conversion ends before the cache deletes its files.
  if (converter_) converter_->Stop();
  converter_.reset();
  if (window_) DestroyWindow(window_);
  if (calls_started_) StopCalls();
  int left = 0;
  for (HIMAGE& image : storage_) {
    if (!image) continue;
    DeletePreviewImage(image);
    image = 0;
    ++left;
  }
  if (left == 0) return;
  char line[64];
  std::snprintf(line, sizeof(line), "RAW previews not picked up: %d\n", left);
  OutputDebugStringA(line);
}

// The window lacks WS_VISIBLE, so it never shows and just receives messages. The object's pointer
// is stored after creation, which is why WindowProcedure must cope with a null pointer during the
// creation messages. owner_ stays unset if creation fails.
BOOL CArchitect::Create(HWND owner) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = WindowProcedure;
  window_class.lpszClassName = kWindowClass;
  RegisterClassW(&window_class);
  window_ = CreateWindowExW(0, kWindowClass, nullptr, WS_POPUP, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
  if (!window_) return FALSE;
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  owner_ = owner;
  return TRUE;
}

LRESULT CArchitect::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CArchitect*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && (message == WM_DEVELOP_PREVIEW_READY || message == WM_DEVELOP_QUEUE_PROGRESS ||
               message == WM_DEVELOP_OUTPUT_PROGRESS)) {
    return self->OnMessage(message, wParam, lParam);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CArchitect::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DEVELOP_PREVIEW_READY:
      // The store still owns the image until the owner takes it by index. If there is no owner or
      // the post fails, nobody would collect it, so it is taken out and deleted here.
      if (!owner_ || !PostMessageW(owner_, message, wParam, lParam)) DeletePreviewImage(TakePreview(static_cast<int>(lParam)));
      return 0;
    case WM_DEVELOP_QUEUE_PROGRESS: {
      // Sent, not posted: the owner has handled the message before the slot is closed below, so it
      // can still ask about the slot's engine while it does.
      if (owner_) SendMessageW(owner_, message, wParam, lParam);
      const int slot = static_cast<int>(wParam);
      if (lParam == kOutputSucceeded || lParam == kOutputFailed) CloseEngine(slot);
      if (lParam == kOutputSucceeded && !paused_) StartNextQueued();
      return 0;
    }
    default:
      if (owner_) SendMessageW(owner_, message, wParam, lParam);
      return 0;
  }
}

bool CArchitect::IsOpen(int slot) const { return ValidSlot(slot) && workers_[slot] && engines_[slot]; }

// Returns the first free slot, or -1 if there is no source, no free slot, or the thread or engine
// fails to start. The lock is held throughout, so two callers cannot pick the same slot.
int CArchitect::OpenEngine(const wchar_t* source, const wchar_t* dng_path, int engine_kind, int priority) {
  if (!source) return -1;
  const TimedLock lock(slot_lock_);
  int slot = 0;
  while (slot < kSlots && engines_[slot]) ++slot;
  if (slot == kSlots) return -1;
  std::unique_ptr<CBaseEngine> engine;
  if (engine_kind == kEngineKindSystemCodec) {
    engine = std::make_unique<CWICEngine>();
  } else {
    engine = std::make_unique<CDNGEngine>();
  }
  auto worker = std::make_unique<CEngineThread>();
  // Both objects are still local here, so a failure destroys them and leaves the slot free. They
  // enter the arrays only once both are ready.
  if (!worker->Start(priority) || !engine->Open(source, dng_path)) return -1;
  engines_[slot] = std::move(engine);
  workers_[slot] = std::move(worker);
  return slot;
}

BOOL CArchitect::CloseEngine(int slot) {
  const TimedLock lock(slot_lock_);
  if (!IsOpen(slot)) return FALSE;
  // The worker is stopped and dropped before its engine is closed, because jobs posted to the
  // worker hold a bare pointer to that engine.
  workers_[slot]->Stop();
  workers_[slot].reset();
  engines_[slot]->Close();
  engines_[slot].reset();
  return TRUE;
}

// The slot lock is held during Sync, so CloseEngine cannot remove the worker meanwhile. The
// callbacks in this file take other locks or none, so they do not block on this one.
BOOL CArchitect::WaitForEngine(int slot) {
  const TimedLock lock(slot_lock_);
  return IsOpen(slot) && workers_[slot]->Sync();
}

BOOL CArchitect::PingEngine(int slot) {
  if (!IsOpen(slot)) return FALSE;
  return workers_[slot]->PostTurn(engines_[slot].get(), owner_);
}

// Takes over the image. Index 0 tells the owner that there is no picture, and -1 that the store
// was full; TakePreview answers 0 for both. If the post fails, the image is taken back out and
// deleted.
void CArchitect::PreviewDoneOf(void* self_pointer, int, HIMAGE image, int scale) {
  auto* self = static_cast<CArchitect*>(self_pointer);
  if (!self->window_) {
    DeletePreviewImage(image);
    return;
  }
  const int index = image ? self->StorePreview(image) : 0;
  if (!PostMessageW(self->window_, WM_DEVELOP_PREVIEW_READY, static_cast<WPARAM>(scale), index)) {
    DeletePreviewImage(self->TakePreview(index));
  }
}

// Place 0 is never filled, as index 0 stands for no image. From place 28 on, a warning is written
// while the image is still stored. With all places taken the image is deleted and -1 returned, so
// the caller must not use it afterwards.
int CArchitect::StorePreview(HIMAGE image) {
  const TimedLock lock(storage_lock_);
  for (int place = 1; place < kStoragePlaces; ++place) {
    if (storage_[place]) continue;
    storage_[place] = image;
    if (place >= kStorageWarningPlace) OutputDebugStringA("Warning: increase size of Kdrk preview storage\n");
    return place;
  }
  DeletePreviewImage(image);
  return -1;
}

HIMAGE CArchitect::TakePreview(int index) {
  // The cast turns a negative index into a huge one: -1 becomes 4294967295 and is refused by the
  // same test as an index past the end.
  if (static_cast<unsigned>(index) >= kStoragePlaces) return 0;
  const TimedLock lock(storage_lock_);
  const HIMAGE image = storage_[index];
  // Emptying the place hands ownership to the caller and frees it for the next preview. A second
  // call with the same index gets 0.
  storage_[index] = 0;
  return image;
}

BOOL CArchitect::RequestPreview(int slot, DevelopProgress progress, void* context, int scale, const float* roi) {
  if (!IsOpen(slot)) return FALSE;
  auto* request = new tagPreviewRequest;
  request->slot = slot;
  request->done = PreviewDoneOf;
  request->done_context = this;
  request->progress = progress;
  request->progress_context = context;
  request->scale = scale;
  // The region is copied, so the caller's array need not outlive the call. It is left out for
  // scales of 4 and above and for an empty or inverted rectangle: left 0.5 with right 0.5 fails
  // the test.
  if (scale < 4 && roi && roi[2] > roi[0] && roi[3] > roi[1]) std::copy(roi, roi + 4, request->roi);
  workers_[slot]->PostPreview(engines_[slot].get(), request);
  return TRUE;
}

// Copies the parameters this engine supports, picking the getter by kind: id 34 goes as a string,
// id 41 as a block, id 12 as a value. A closed slot changes nothing.
void CArchitect::ApplyParams(CParamLib& params, int slot) {
  const TimedLock lock(slot_lock_);
  if (!IsOpen(slot)) return;
  CBaseEngine& engine = *engines_[slot];
  for (UINT id = 0; id <= kLastDevelopParam; ++id) {
    if (!engine.IsParamSupported(static_cast<int>(id))) continue;
    if (IsStringParam(id)) {
      engine.SetParamString(static_cast<int>(id), params.GetString(id));
    } else if (IsBlockParam(id)) {
      engine.SetParamBlock(static_cast<int>(id), params.GetBlock(id));
    } else {
      engine.SetParamValue(static_cast<int>(id), params.GetValue(id));
    }
  }
}

void CArchitect::UpdateParamAvailability(CParamLib& params, int slot) {
  const TimedLock lock(slot_lock_);
  const bool open = IsOpen(slot);
  for (UINT id = 0; id <= kLastDevelopParam; ++id) {
    // With the slot closed, the test on open comes first and spares the null engine, so all the
    // parameters are disabled.
    params.EnableParam(id, open && engines_[slot]->IsParamSupported(static_cast<int>(id)));
  }
  if (!open) return;
  for (const UINT id : {kParamCamTemperature, kParamCamTint}) {
    if (engines_[slot]->IsParamSupported(static_cast<int>(id))) {
      // The camera's values flow from the engine back to the parameters. This has to follow the
      // loop above, since the value is set only on an enabled parameter.
      params.SetValueIfEnabled(id, engines_[slot]->GetParamValue(static_cast<int>(id)));
    }
  }
}

void CArchitect::FetchWhiteBalance(CParamLib& params, int slot) {
  const TimedLock lock(slot_lock_);
  if (!IsOpen(slot)) return;
  for (const UINT id : {kParamWbX, kParamWbY, kParamMeasuredX, kParamMeasuredY}) {
    params.SetValueIfEnabled(id, engines_[slot]->GetParamValue(static_cast<int>(id)));
  }
}

std::wstring CArchitect::GetSourcePath(int slot) {
  const TimedLock lock(slot_lock_);
  return IsOpen(slot) ? engines_[slot]->GetSourcePath() : std::wstring();
}

void CArchitect::ResetOrientation(int slot) {
  const TimedLock lock(slot_lock_);
  if (IsOpen(slot)) engines_[slot]->ResetOrientation();
}

int CArchitect::QueuedProgress(int slot, int done, int total, void* self) {
  PostMessageW(static_cast<CArchitect*>(self)->window_, WM_DEVELOP_QUEUE_PROGRESS, slot, Percent(done, total));
  return 0;
}

void CArchitect::QueuedDone(void* self, tagOutputRequest* request) {
  PostMessageW(static_cast<CArchitect*>(self)->window_, WM_DEVELOP_QUEUE_PROGRESS, request->slot, request->result);
}

int CArchitect::ForegroundProgress(int slot, int done, int total, void* self) {
  // Held to 100 even if done runs past total: 11 of 10 gives 110 and is posted as 100. The same
  // message carries the result code at the end.
  PostMessageW(static_cast<CArchitect*>(self)->window_, WM_DEVELOP_OUTPUT_PROGRESS, slot,
               std::min(Percent(done, total), 100));
  return 0;
}

void CArchitect::ForegroundDone(void* self, tagOutputRequest* request) {
  PostMessageW(static_cast<CArchitect*>(self)->window_, WM_DEVELOP_OUTPUT_PROGRESS, request->slot, request->result);
}

// Shares StartFileDevelop with the queue but reports through the output message, which OnMessage
// merely passes on. The slot therefore stays open afterwards, unlike a queued one.
BOOL CArchitect::DevelopCurrentToFile(int slot) { return StartFileDevelop(slot, ForegroundProgress, ForegroundDone); }

BOOL CArchitect::StartFileDevelop(int slot, OutputProgress progress, OutputDone done) {
  const TimedLock lock(slot_lock_);
  if (!IsOpen(slot)) return FALSE;
  auto* request = new tagOutputRequest;
  request->slot = slot;
  request->done = done;
  request->done_context = this;
  request->progress = progress;
  request->progress_context = this;
  return workers_[slot]->PostFileDevelop(engines_[slot].get(), request);
}

// Saves the parameters to a file at once, so later edits do not alter the queued job. Returns the
// item's id, or -1 if the source is missing or the settings cannot be saved. A DNG path that names
// no file is treated as none.
int CArchitect::QueueDevelop(const wchar_t* source, const wchar_t* dng_path, CParamLib* params, int engine_kind) {
  if (!source || !params || !FileExists(source)) return -1;
  const std::wstring dng = dng_path && FileExists(dng_path) ? dng_path : L"";
  const TimedLock lock(queue_lock_);
  const std::wstring settings_file = GetSettingsFilePath(settings_folder_.c_str(), source);
  if (FileExists(settings_file)) {
    // Queuing a photo again replaces its waiting item: both would use the same settings file, and
    // the first to run would delete it.
    queue_.remove_if([&](const QueueItem& item) { return item.settings_file == settings_file; });
  }
  if (!params->SaveToFile(settings_file.c_str(), kAllGroups) || !FileExists(settings_file)) return -1;
  StoreSettingsInPhoto(source, settings_file.c_str(), nullptr, 0);
  const int id = next_id_;
  // The mask wraps the id from 16777215 to 0, so it never turns negative and cannot be mistaken
  // for the -1 of a failure.
  next_id_ = (next_id_ + 1) & kIdMask;
  queue_.push_back(QueueItem{source, settings_file, dng, engine_kind, id});
  return id;
}

void CArchitect::StartNextQueued() {
  if (paused_) return;
  const TimedLock lock(queue_lock_);
  if (queue_.empty()) return;
  // A copy, because pop_front destroys the original while its paths are still needed below.
  const QueueItem item = queue_.front();
  const int slot = OpenEngine(item.source.c_str(), item.dng_path.empty() ? nullptr : item.dng_path.c_str(),
                              item.engine_kind, THREAD_PRIORITY_BELOW_NORMAL);
  // The item is still at the front of the queue, so when no slot is free it waits for a later
  // call.
  if (slot < 0) return;
  queue_.pop_front();
  CParamLib params;
  params.LoadFromFile(item.settings_file.c_str(), kAllGroups, 0);
  KDeleteFileW(item.settings_file.c_str(), 1);
  // The parameters must reach the engine before the develop job is posted. The settings file is
  // already loaded by now and no longer needed.
  ApplyParams(params, slot);
  StartFileDevelop(slot, QueuedProgress, QueuedDone);
}

void CArchitect::RunQueue(BOOL run) {
  // Set before StartNextQueued, which returns at once while paused. Pausing does not stop a
  // develop under way; it keeps the next item from following it.
  paused_ = !run;
  if (run) StartNextQueued();
}

void CArchitect::RemoveQueued(int id) {
  const TimedLock lock(queue_lock_);
  const auto found = std::find_if(queue_.begin(), queue_.end(), [id](const QueueItem& item) { return item.id == id; });
  if (found == queue_.end()) return;
  // The file was written for this item by QueueDevelop and would otherwise be left behind. An id
  // that is no longer queued is ignored.
  if (FileExists(found->settings_file)) KDeleteFileW(found->settings_file.c_str(), 1);
  queue_.erase(found);
}

void CArchitect::MoveQueuedToFront(int id) {
  const TimedLock lock(queue_lock_);
  const auto found = std::find_if(queue_.begin(), queue_.end(), [id](const QueueItem& item) { return item.id == id; });
  // splice relinks the node without copying it, and does no harm if the item is already first.
  if (found != queue_.end()) queue_.splice(queue_.begin(), queue_, found);
}

int CArchitect::GetQueueLength() {
  const TimedLock lock(queue_lock_);
  return static_cast<int>(queue_.size());
}

std::wstring CArchitect::QueuedSettingsFile(int id) {
  const TimedLock lock(queue_lock_);
  for (const QueueItem& item : queue_) {
    if (item.id == id) return item.settings_file;
  }
  return {};
}

// Idle means an empty queue and no open slot apart from the given one, which lets a caller leave
// its own photo out of the count.
BOOL CArchitect::IsIdle(int slot) {
  if (GetQueueLength() > 0) return FALSE;
  const TimedLock lock(slot_lock_);
  for (int other = 0; other < kSlots; ++other) {
    if (other != slot && IsOpen(other)) return FALSE;
  }
  return TRUE;
}

void CArchitect::CloseAll() {
  // Paused first, so that a queued develop that finishes while the slots close does not start
  // another.
  paused_ = TRUE;
  for (int slot = 0; slot < kSlots; ++slot) CloseEngine(slot);
  const TimedLock lock(queue_lock_);
  for (const QueueItem& item : queue_) {
    if (FileExists(item.settings_file)) KDeleteFileW(item.settings_file.c_str(), 1);
  }
  queue_.clear();
}

void CArchitect::OnConversionDone(void* self_pointer, tagConversionJob* job) {
  auto* self = static_cast<CArchitect*>(self_pointer);
  {
    const TimedLock lock(self->conversion_lock_);
    // converting_ names the latest prefetch. If a newer one has replaced this job's path, it is
    // left alone, so that a caller waiting for the newer photo goes on waiting.
    if (self->converting_ == job->source) self->converting_.clear();
    if (!job->dng_path.empty()) self->converted_.Add(job->source, job->dng_path);
  }
  delete job;
  // Set last, after the result is stored and the name cleared, so a woken waiter finds both up to
  // date.
  self->conversion_event_.Set();
}

// Does nothing for a photo that is already a DNG or already converted. The converter thread is
// created on first use, and a failed start is undone so that a later call tries again.
void CArchitect::PrefetchConversion(const wchar_t* path) {
  if (!path || !*path || KIMGetFormatFileExtW(path) == kKimFormatDNG) return;
  {
    const TimedLock lock(conversion_lock_);
    if (!converted_.Lookup(path).empty()) return;
  }
  if (!converter_) {
    converter_ = std::make_unique<CEngineThread>();
    if (!converter_->Start(THREAD_PRIORITY_IDLE)) {
      converter_.reset();
      return;
    }
  }
  auto* job = new tagConversionJob{path, {}, OnConversionDone, this};
  conversion_event_.Reset();
  // Named before the job is queued, so that a quick job finds its own path to clear.
  std::wstring earlier;
  {
    const TimedLock lock(conversion_lock_);
    earlier = std::exchange(converting_, path);
  }
  if (converter_->PostConversion(job)) return;
  const TimedLock lock(conversion_lock_);
  converting_ = earlier;
}

// Gives the known DNG path or an empty string. It waits only if asked to and only if this photo is
// the one named in converting_; an earlier prefetch still queued behind that name is not waited
// for.
std::wstring CArchitect::GetConvertedFile(const wchar_t* path, BOOL wait) {
  if (!path || !*path) return {};
  bool under_way = false;
  {
    const TimedLock lock(conversion_lock_);
    const std::wstring found = converted_.Lookup(path);
    if (!found.empty()) return found;
    under_way = converting_ == path;
  }
  if (!under_way || !wait || !converter_ || !conversion_event_.Handle()) return {};
  const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  converter_->SetPriority(THREAD_PRIORITY_ABOVE_NORMAL);
  const auto start = std::chrono::steady_clock::now();
  // Fixed once before the loop, so wake-ups for other photos use up the time and do not extend it.
  const auto deadline = start + std::chrono::milliseconds(kConversionWaitMilliseconds);
  // The event tells of every conversion that ends, an older prefetch's too: wait on until
  // this photo's has.
  while (CurrentConversion() == path) {
    using std::chrono::milliseconds;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    conversion_event_.Wait(static_cast<DWORD>(left));
    // A signal wiped out here is not lost: OnConversionDone clears converting_ before it sets the
    // event, so the loop's test already sees the change.
    conversion_event_.Reset();
  }
  converter_->SetPriority(THREAD_PRIORITY_IDLE);
  char line[64];
  std::snprintf(line, sizeof(line), "Waited %fs\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  OutputDebugStringA(line);
  SetCursor(before);
  // Looks again without waiting, which keeps the recursion one level deep. After a timeout or a
  // conversion without a result it comes back empty.
  std::wstring found = GetConvertedFile(path, FALSE);
  if (found.empty()) OutputDebugStringA("!!! WAIT FAILED !!!");
  return found;
}

void CArchitect::RememberConvertedFile(const wchar_t* path, const wchar_t* dng_path) {
  if (!path || !*path || !dng_path || !*dng_path) return;
  const TimedLock lock(conversion_lock_);
  converted_.Add(path, dng_path);
}

// Returns a copy made under the lock, so the waiting loop does not hold the lock that
// OnConversionDone needs to finish.
std::wstring CArchitect::CurrentConversion() {
  const TimedLock lock(conversion_lock_);
  return converting_;
}

}  // namespace kdrk
