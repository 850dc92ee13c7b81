// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/engine_thread.h"

#include <sched.h>


#include "kba/kim_settings.h"
#include "kdrk/develop/debug_timer.h"
#include "kdrk/develop/dng_conversion.h"
#include "kdrk/develop/thread_calls.h"
#include "kdrk/settings/param_lib.h"
#include "platform/ui/queue.h"
#include "platform/win/debug_output.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"

namespace kdrk {
namespace {

// True when another call waits for the calling worker: the job at hand is stale.
bool NewerWorkWaits() { return Calls().WaitForCall(0) != 0; }

// Runs on the worker like other queued calls, so the event is signalled only after the calls
// queued before it have run; Start and Sync build their waiting on that.
int SetEventCall(void* event, void*) {
  SetEvent(static_cast<HANDLE>(event));
  return 0;
}

int PreviewProgress(int done, int total, void* context) {
  const auto* request = static_cast<const tagPreviewRequest*>(context);
  return request->moved_progress ? request->moved_progress(done, total, request->moved_progress_context) : 0;
}

int OutputProgressOf(int done, int total, void* context) {
  const auto* request = static_cast<const tagOutputRequest*>(context);
  return request->progress ? request->progress(request->slot, done, total, request->progress_context) : 0;
}

// Runs on the worker and owns the request, so each way out deletes it. Staleness is tested twice:
// before developing, to save the work, and after it, to keep an outdated picture from reaching
// done.
int PreviewJob(void* engine_pointer, void* request_pointer) {
  auto* request = static_cast<tagPreviewRequest*>(request_pointer);
  auto* engine = static_cast<CBaseEngine*>(engine_pointer);
  if (NewerWorkWaits() || !request->done || !engine) {
    delete request;
    return 0;
  }
  // A region counts only when roi[2] is greater than roi[0]; four zeros, for instance, pass null
  // to DevelopPreview.
  const float* roi = request->roi[2] > request->roi[0] ? request->roi : nullptr;
  HIMAGE image = 0;
  {
    const DebugTimer timer("GotPreviewIn %.3f sec\n");
    image = engine->DevelopPreview(PreviewProgress, request, request->scale, roi);
  }
  if (NewerWorkWaits()) {
    // The image has not been handed on yet, so it is deleted here. In the other branch done
    // receives it, even when it is 0, and this job does not delete it.
    DeletePreviewImage(image);
  } else {
    request->done(request->done_context, request->slot, image, request->scale);
  }
  delete request;
  return 0;
}

// Ends the output job with its debug line; the request is freed.
int DropOutput(tagOutputRequest* request, const char* line) {
  OutputDebugStringA(line);
  delete request;
  return 0;
}

// A dropped output never reaches done, so the poster gets no notice of it. A develop that fails
// does reach done, with result set to kOutputFailed.
int OutputJob(void* engine_pointer, void* request_pointer) {
  auto* request = static_cast<tagOutputRequest*>(request_pointer);
  auto* engine = static_cast<CBaseEngine*>(engine_pointer);
  OutputDebugStringA("FCWT_A_DEVELOP\n");
  if (!engine || !request) return DropOutput(request, "FCWT_A_DEVELOP - invalid param\n");
  if (NewerWorkWaits()) return DropOutput(request, "FCWT_A_DEVELOP - call available\n");
  if (!request->done) return DropOutput(request, "FCWT_A_DEVELOP - no callback\n");
  const BOOL ok = engine->DevelopToFile(OutputProgressOf, request);
  if (NewerWorkWaits()) return DropOutput(request, "FCWT_A_DEVELOP - calls waiting, drop result\n");
  OutputDebugStringA("FCWT_A_DEVELOP - callback\n");
  request->result = ok ? kOutputSucceeded : kOutputFailed;
  // The request is deleted right after this call, so the callback must copy what it wants to keep.
  request->done(request->done_context, request);
  delete request;
  return 0;
}

// The job pointer comes as the first argument, as no engine is involved. Once done has received
// the job, it is not deleted here, unlike an output request.
int ConversionJob(void* job_pointer, void*) {
  auto* job = static_cast<tagConversionJob*>(job_pointer);
  if (NewerWorkWaits() || !job->done) {
    delete job;
    return 0;
  }
  const ConverterPreferences preferences = LoadConverterPreferences();
  ConvertToDng(job->source.c_str(), job->dng_path, preferences.converter_path.c_str(), preferences.linear);
  job->done(job->done_context, job);
  return 0;
}

int TurnCall(void* window, void*) {
  PostMessageW(static_cast<HWND>(window), WM_DEVELOP_TURN, 0, 0);
  return 0;
}

// Executes on the worker itself, so run_ changes between two jobs and not in the middle of one;
// the loop in Body sees the 0 once ProcessCalls returns.
int StopCall(void* run, void*) {
  *static_cast<std::atomic<int>*>(run) = 0;
  Calls().RequestBreak();
  return 0;
}

// The idle class runs a thread only when nothing else wants the processor; leaving it for a
// higher priority may be refused without the privilege, which leaves the thread idle.
void ApplySchedulingClass(DWORD thread_id, int priority) {
  // Both classes demand a static priority of 0, which the zeroed struct supplies. The result is
  // ignored, so a refusal leaves the class as it was.
  sched_param none{};
  sched_setscheduler(static_cast<pid_t>(thread_id), priority == THREAD_PRIORITY_IDLE ? SCHED_IDLE : SCHED_OTHER, &none);
}

}  // namespace

CEngineThread::~CEngineThread() { Stop(); }

// attached_ must be written before the event is set, because Start reads it as soon as its wait
// ends. Attach, ProcessCalls and Detach all run on this thread.
DWORD CEngineThread::Body(void* self_pointer) {
  auto* self = static_cast<CEngineThread*>(self_pointer);
  self->attached_ = Calls().Attach();
  SetEvent(self->start_event_);
  if (!self->attached_) return 1;
  while (self->run_) Calls().ProcessCalls(1);
  Calls().Detach();
  KimKillOpenMPThreads();
  return 0;
}

BOOL CEngineThread::Start(int priority) {
  if (thread_) return FALSE;
  start_event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!start_event_) return FALSE;
  run_ = 1;
  DWORD id = 0;
  thread_ = CreateThread(nullptr, 0, Body, this, 0, &id);
  if (!thread_) {
    CloseHandle(start_event_);
    start_event_ = nullptr;
    return FALSE;
  }
  WaitForSingleObject(start_event_, INFINITE);
  if (!attached_) {
    // The converter's call service is not running: the thread ended at once.
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(start_event_);
    thread_ = start_event_ = nullptr;
    return FALSE;
  }
  thread_id_ = id;
  SetPriority(priority);
  // The event is manual-reset and still signalled from Body, so it must be reset before it can
  // serve a second time. The round trip through AsyncCall then shows that the loop takes calls
  // before Start returns.
  ResetEvent(start_event_);
  if (Calls().AsyncCall(thread_id_, SetEventCall, start_event_, nullptr)) WaitForSingleObject(start_event_, INFINITE);
  CloseHandle(start_event_);
  start_event_ = nullptr;
  return TRUE;
}

BOOL CEngineThread::Queue(int (*call)(void*, void*), void* first, void* second) {
  return thread_ && Calls().AsyncCall(thread_id_, call, first, second) ? TRUE : FALSE;
}

// The event is local, so the wait has no time-out: leaving early would close a handle the worker
// still signals. Called on the worker itself this would block for good, as the call it waits for
// could not run.
BOOL CEngineThread::Sync() {
  if (!thread_) return FALSE;
  const kp::Event done(kp::Event::Mode::kAutoReset);
  if (!done.Handle() || !Queue(SetEventCall, done.Handle(), nullptr)) return FALSE;
  WaitForSingleObject(done.Handle(), INFINITE);
  return TRUE;
}

void CEngineThread::Stop() {
  if (thread_) {
    // Like other queued calls, the one from Sync makes NewerWorkWaits true, so develop jobs still
    // pending at this point drop themselves or their result.
    Sync();
    Queue(StopCall, &run_, nullptr);
    Calls().WaitForObject(thread_, std::nullopt);
    CloseHandle(thread_);
    Calls().ProcessCalls(0);
  }
  thread_ = nullptr;
  thread_id_ = 0;
}

BOOL CEngineThread::SetPriority(int priority) {
  if (!thread_) return FALSE;
  ApplySchedulingClass(thread_id_, priority);
  return SetThreadPriority(thread_, priority);
}

BOOL CEngineThread::PostPreview(CBaseEngine* engine, tagPreviewRequest* request) {
  if (!request) return FALSE;
  request->moved_progress = request->progress;
  request->moved_progress_context = request->progress_context;
  request->progress = nullptr;
  request->progress_context = nullptr;
  if (Queue(PreviewJob, engine, request)) return TRUE;
  delete request;
  return FALSE;
}

BOOL CEngineThread::PostFileDevelop(CBaseEngine* engine, tagOutputRequest* request) {
  OutputDebugStringA("DevelopAsync\n");
  if (!thread_) {
    OutputDebugStringA("DevelopAsync - No WT\n");
    delete request;
    return FALSE;
  }
  if (Queue(OutputJob, engine, request)) return TRUE;
  OutputDebugStringA("DevelopAsync - AsyncCall failed\n");
  delete request;
  return FALSE;
}

BOOL CEngineThread::PostConversion(tagConversionJob* job) {
  if (!job) return FALSE;
  if (Queue(ConversionJob, job, nullptr)) return TRUE;
  delete job;
  return FALSE;
}

BOOL CEngineThread::PostTurn(CBaseEngine*, HWND window) { return Queue(TurnCall, window, nullptr); }

}  // namespace kdrk
