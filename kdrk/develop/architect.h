// SPDX-License-Identifier: GPL-3.0-or-later
// The develop orchestrator: two develop slots (an engine each, with its worker thread), the
// queue of photos to develop to files in the background, and the storage through which
// previews pass from the workers to the user-interface thread. It owns an invisible window
// that receives the workers' completion messages and forwards them to the owner's window.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "kdrk/develop/base_engine.h"
#include "kdrk/develop/converted_files.h"
#include "kdrk/develop/engine_thread.h"
#include "kdrk/settings/param_lib.h"
#include "platform/win/sync.h"

namespace kdrk {

constexpr UINT WM_DEVELOP_PREVIEW_READY = 0x81F4;
constexpr UINT WM_DEVELOP_PREVIEW_PROGRESS = 0x81F6;
constexpr UINT WM_DEVELOP_QUEUE_PROGRESS = 0x81F8;
constexpr UINT WM_DEVELOP_OUTPUT_PROGRESS = 0x81FB;

constexpr int kSlots = 2;
constexpr int kStoragePlaces = 32;  // place 0 is never used
constexpr int kEngineKindSystemCodec = 1;
// The longest the user-interface thread waits for a background conversion.
constexpr DWORD kConversionWaitMilliseconds = 10000;

class CArchitect {
 public:
  CArchitect();
  ~CArchitect();
  CArchitect(const CArchitect&) = delete;
  CArchitect& operator=(const CArchitect&) = delete;

  // Makes the invisible window, owned by the owner's window, to which forwarded messages go.
  BOOL Create(HWND owner);
  HWND Window() const { return window_; }

  int OpenEngine(const wchar_t* source, const wchar_t* dng_path, int engine_kind, int priority);
  BOOL CloseEngine(int slot);
  BOOL WaitForEngine(int slot);
  BOOL PingEngine(int slot);
  BOOL RequestPreview(int slot, DevelopProgress progress, void* context, int scale, const float* roi);
  void ApplyParams(CParamLib& params, int slot);
  void UpdateParamAvailability(CParamLib& params, int slot);
  void FetchWhiteBalance(CParamLib& params, int slot);
  std::wstring GetSourcePath(int slot);
  void ResetOrientation(int slot);
  BOOL DevelopCurrentToFile(int slot);
  BOOL StartFileDevelop(int slot, OutputProgress progress, OutputDone done);
  HIMAGE TakePreview(int index);
  // Puts a developed preview into the lowest free place 1..31 and answers it; a full storage
  // deletes the preview and answers -1.
  int StorePreview(HIMAGE image);

  int QueueDevelop(const wchar_t* source, const wchar_t* dng_path, CParamLib* params, int engine_kind);
  void StartNextQueued();
  void RunQueue(BOOL run);
  void RemoveQueued(int id);
  void MoveQueuedToFront(int id);
  BOOL IsQueuePaused() const { return paused_; }
  int GetQueueLength();
  BOOL IsIdle(int slot);
  void CloseAll();

  // The settings file of a queued photo, for callers that show the queue.
  std::wstring QueuedSettingsFile(int id);

  // Converts a RAW photo into a DNG on the conversion worker at idle priority, so that it is
  // ready when the user opens it; nothing for a DNG or a photo converted already. Only the
  // newest prefetch is converted: one still waiting is dropped.
  void PrefetchConversion(const wchar_t* path);
  // The photo's converted DNG, or empty. With `wait`, a background conversion of the photo
  // under way is waited for, at most kConversionWaitMilliseconds, the worker raised meanwhile.
  std::wstring GetConvertedFile(const wchar_t* path, BOOL wait);
  // Remembers a DNG the caller converted itself; the cache owns it from then on.
  void RememberConvertedFile(const wchar_t* path, const wchar_t* dng_path);
  // The photo whose background conversion is under way, empty when none.
  std::wstring CurrentConversion();

 private:
  struct QueueItem {
    std::wstring source, settings_file, dng_path;
    int engine_kind = 0;
    int id = 0;
  };

  static LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  static void PreviewDoneOf(void* self, int slot, HIMAGE image, int scale);
  static int QueuedProgress(int slot, int done, int total, void* self);
  static void QueuedDone(void* self, tagOutputRequest* request);
  static int ForegroundProgress(int slot, int done, int total, void* self);
  static void ForegroundDone(void* self, tagOutputRequest* request);
  static void OnConversionDone(void* self, tagConversionJob* job);
  bool IsOpen(int slot) const;
  bool ValidSlot(int slot) const { return slot >= 0 && slot < kSlots; }

  HWND owner_ = nullptr;
  HWND window_ = nullptr;
  std::unique_ptr<CEngineThread> workers_[kSlots];
  std::unique_ptr<CBaseEngine> engines_[kSlots];
  kp::CriticalSection slot_lock_, queue_lock_, storage_lock_;
  int next_id_ = 1;
  std::list<QueueItem> queue_;
  BOOL paused_ = TRUE;
  std::wstring settings_folder_;
  HIMAGE storage_[kStoragePlaces] = {};
  bool calls_started_ = false;

  // The conversion lock guards the cache and the photo being converted.
  kp::CriticalSection conversion_lock_;
  tagConvertedFiles converted_;
  std::wstring converting_;
  kp::Event conversion_event_{kp::Event::Mode::kManualReset};  // set when a conversion ends
  std::unique_ptr<CEngineThread> converter_;
};

}  // namespace kdrk
