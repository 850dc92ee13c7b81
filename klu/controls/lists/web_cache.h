// SPDX-License-Identifier: GPL-3.0-or-later
// A cache in memory of web answers keyed by address (compared without case), filled by at most
// four short-lived download threads, each of which serves one queued address and ends. The
// owner looks addresses up (a miss queues the address), takes the finished results on its own
// thread when it polls, and can stop every running download, which then stores nothing.
// Results stay until the cache goes, failures too: an address is downloaded once. A download
// in progress is not queued again. When Shift is held as an answer arrives, its header lines
// are kept for the owner's window, which the cache tells by posting kShowHeadersMessage.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kba/kim.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

// One finished request. The body belongs to the cache and lives as long as it does.
struct SWebCacheItem {
  std::wstring address;
  DWORD error = 0;      // the transfer's error, 0 when it completed
  DWORD status = 0;     // the HTTP status, 0 when no answer arrived
  std::wstring text;    // always empty
  DWORD size = 0;       // the body's bytes: those read for a whole 200 answer, else 0
  const BYTE* body = nullptr;  // null unless the status was 200 and the body arrived whole
};

class CWebCache {
 public:
  static constexpr int kWorkers = 4;
  // Posted to the owner's window when header lines wait for it (TakeHeaderTexts).
  static constexpr UINT kShowHeadersMessage = 0x8000 + 0x3A1;

  CWebCache() = default;
  virtual ~CWebCache();
  CWebCache(const CWebCache&) = delete;
  CWebCache& operator=(const CWebCache&) = delete;

  // S_OK with the result copied (the body shared); E_PENDING after queueing the address (once)
  // and starting a worker; E_INVALIDARG for an empty address. Also lets downloads run again
  // after StopDownloads.
  HRESULT GetItem(const wchar_t* address, SWebCacheItem& out);
  // The picture of a stored answer, decoded anew on every call (the caller owns it): S_OK with
  // a null picture while pending, E_FAIL for a failed answer or a body that does not decode.
  HRESULT LoadImage(const wchar_t* address, HIMAGE* image);
  // Starts one worker for the queue when a slot is free; E_FAIL when no thread can start (the
  // queue keeps the address for the next try).
  HRESULT StartWorker();
  // Called by the owner on its own thread to take the finished results (TakeFinished).
  virtual void OnDownloadsFinished() = 0;

  // Ends the running downloads at their next read without a result and empties the queue.
  void StopDownloads();
  // Whether two addresses are the same, letter case aside.
  static bool SameAddress(const wchar_t* a, const wchar_t* b);
  // Workers whose download has not ended.
  int RunningWorkers() const;
  // The window that header lines are posted to (null: none).
  void SetHeaderWindow(HWND window) { m_headerWindow = window; }

 protected:
  // The results finished since the last call, oldest first.
  std::vector<SWebCacheItem> TakeFinished();
  // Header texts waiting to be shown, oldest first.
  std::vector<std::wstring> TakeHeaderTexts();

 private:
  struct Result {
    SWebCacheItem item;
    std::vector<uint8_t> bytes;
  };
  struct Slot {
    std::thread thread;
    std::atomic<bool> ended{true};
  };
  // Under the lock.
  const Result* Find(const std::wstring& address) const;
  bool IsWaiting(const std::wstring& address) const;
  void Work(Slot& slot);
  void Download(const std::wstring& address);
  void ReportFailedAnswer(long status, const std::vector<uint8_t>& text);

  mutable std::mutex m_lock;
  std::list<Result> m_results;
  std::deque<std::wstring> m_queue;
  std::vector<std::wstring> m_downloading;
  std::vector<const Result*> m_finished;
  std::vector<std::wstring> m_headerTexts;
  Slot m_slots[kWorkers];
  std::atomic<bool> m_cancel{false};
  std::atomic<HWND> m_headerWindow{nullptr};
};
