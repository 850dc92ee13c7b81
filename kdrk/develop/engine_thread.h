// SPDX-License-Identifier: GPL-3.0-or-later
// The worker thread of a develop slot (and of the background conversion): it only runs the
// calls queued for it through the converter's call service, one after another. Jobs look
// whether newer work already waits and then drop themselves, which is how stale previews die
// while the user keeps moving a slider.
#pragma once

#include <atomic>

#include "kdrk/develop/base_engine.h"
#include "kdrk/develop/develop_requests.h"
#include "platform/win/types.h"

namespace kdrk {

// Posted to a window by PostTurn once every call queued before it has run.
constexpr UINT WM_DEVELOP_TURN = 0x81F9;

class CEngineThread {
 public:
  CEngineThread() = default;
  ~CEngineThread();
  CEngineThread(const CEngineThread&) = delete;
  CEngineThread& operator=(const CEngineThread&) = delete;

  // Starts the thread at the priority; when it returns the thread serves calls. FALSE when
  // running already, the thread cannot be started or the converter's call service
  // (StartCalls) is not running. THREAD_PRIORITY_IDLE runs the thread
  // under the idle scheduling class, other priorities as nice values.
  BOOL Start(int priority);
  // Waits without a time-out until every call queued before has run.
  BOOL Sync();
  // Runs what is queued, ends the thread and waits for it, serving the calling thread's own
  // calls meanwhile. Nothing when not running.
  void Stop();
  BOOL SetPriority(int priority);

  // Hand a request over; it belongs to the worker from then on (freed here when refused).
  BOOL PostPreview(CBaseEngine* engine, tagPreviewRequest* request);
  BOOL PostFileDevelop(CBaseEngine* engine, tagOutputRequest* request);
  // Converts the job's photo with the user's converter settings of that moment, unless newer
  // work already waits or the job has no done function: then the job is freed unrun.
  BOOL PostConversion(tagConversionJob* job);
  // Posts WM_DEVELOP_TURN to the window after everything queued before.
  BOOL PostTurn(CBaseEngine* engine, HWND window);

  bool IsRunning() const { return thread_ != nullptr; }
  DWORD ThreadId() const { return thread_id_; }

 private:
  static DWORD Body(void* self);
  BOOL Queue(int (*call)(void*, void*), void* first, void* second);

  HANDLE thread_ = nullptr;
  DWORD thread_id_ = 0;
  std::atomic<int> run_{1};  // cleared by the stop call on the thread itself
  HANDLE start_event_ = nullptr;
  bool attached_ = false;  // written by the thread before it sets the start event
};

}  // namespace kdrk
