// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's indexing thread: it indexes the files that the browser marks, follows the
// suite's change journal (one thread in all running programs does), answers the matched-word
// requests of query results and retries the deletion of temporary files. Its lists are
// lock-free: any thread pushes, and the indexing thread takes a whole list at once, so no
// entry is ever taken alone and a pushed entry cannot be lost or taken twice.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/com/hresult.h"

// A matched-word request of a query result. The owner keeps it alive until its state turns 1.
struct KluMatchRequest {
  KluMatchRequest* next = nullptr;
  std::atomic<int32_t> state{0};  // 0 queued, 1 answered
  int64_t image_id = 0;
  wchar_t search_text[512] = {};
  wchar_t result[512] = {};  // words, each ended by a zero, one more at the end; empty when none
};

// Queues a request for the process's indexing thread: S_OK; E_INVALIDARG for null;
// E_UNEXPECTED when no indexing thread runs (nothing will answer it).
HRESULT KluQueueMatchRequest(KluMatchRequest* request);

// The name of the mutex whose holder follows the change journal.
inline constexpr wchar_t kKluJournalFollowerMutex[] = L"{8F5CBEF6-263D-4029-979D-F2FC45AF3C97}KLU13.0";
