// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_result_info.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "kba/catalog/catalogue_indexing_thread.h"
#include "kba/kim_info.h"
#include "kba/orv_unknown.h"
#include "platform/com/unknown.h"

namespace {

// Answers three questions about one photo found by a search: its rank, its distance and the words
// that matched. Rank and distance are handed in at creation, while the words are looked up when
// first asked for and then kept in the object. That lookup is queued for the indexing thread when
// the caller accepts a pending answer, and otherwise runs on the calling thread. A caller told
// E_PENDING asks again until the answer has arrived.
constexpr size_t kWordUnits = 512;
constexpr uint8_t kDistanceFormat = 5;
constexpr auto kAnswerPoll = std::chrono::milliseconds(20);

// Units of a double-zero-terminated list, its two closing zeros included.
size_t ListUnits(const wchar_t* list) {
  // For "ab", "cd" the steps give 3, then 6, and the closing zero makes 7; an empty list counts as
  // 2.
  size_t units = 0;
  while (list[units]) units += std::wcslen(list + units) + 1;
  return units + (units ? 1 : 2);
}

// Blocks with no time limit, so it may be called only for a request that was really queued. The
// acquire load keeps reads of the result from moving ahead of the check.
void WaitForAnswer(const KluMatchRequest& request) {
  while (request.state.load(std::memory_order_acquire) != 1) std::this_thread::sleep_for(kAnswerPoll);
}

class CKluItemRuntimeInfoSourceForFTSIndexQuery final
    : public COrvUnknown<IKluItemRuntimeInfoSource, IID_IKluItemRuntimeInfoSource> {
 public:
  CKluItemRuntimeInfoSourceForFTSIndexQuery(IKluIndex* index, const std::wstring& search_text, int64_t image_id,
                                           float rank, float distance)
      : index_(index), search_(search_text.substr(0, kWordUnits - 1)), image_id_(image_id), rank_(rank),
        distance_(distance) {}
  // The indexing thread may still write into an outstanding request: it is waited for. Every
  // queued request is answered, at the latest when the indexing thread stops.
  ~CKluItemRuntimeInfoSourceForFTSIndexQuery() override {
    if (request_) WaitForAnswer(*request_);
    delete request_;
  }

  HRESULT GetInfo(void* buffer, InfoItemDetails* details, int32_t allowPending) override {
    if (!details) return E_INVALIDARG;
    switch (details->id) {
      case kKluInfoSearchRank:
        return Number(details, rank_, 0);
      case kKluInfoGpsDistance:
        return Number(details, distance_, kDistanceFormat);
      case kKluInfoMatchedWords:
        return MatchedWords(buffer, details, allowPending != 0);
      default:
        return S_FALSE;
    }
  }

 private:
  static HRESULT Number(InfoItemDetails* details, float value, uint8_t format) {
    // A negative value means the search gave none; zero is a real value and is reported.
    if (value < 0) return S_FALSE;
    details->type = kInfoTypeFloat;
    details->format = format;
    details->flags = kInfoFlagPresent;
    details->value.real = value;
    return S_OK;
  }

  HRESULT MatchedWords(void* buffer, InfoItemDetails* details, bool allowPending) {
    if (search_.empty()) return S_FALSE;
    if (!index_ || image_id_ == 0) return E_UNEXPECTED;
    // Once a lookup has succeeded, even with no words found, later calls answer from the kept
    // list.
    if (!done_) {
      if (const HRESULT found = LookUpWords(allowPending); found != S_OK) return found;
    }
    details->type = kInfoTypeTextList;
    details->flags = kInfoFlagPresent | kInfoFlagBuffered;
    if (!words_[0]) return S_FALSE;
    const size_t units = ListUnits(words_);
    // Without a buffer the caller learns only the size in bytes, closing zeros included.
    if (!buffer) {
      details->size = static_cast<uint32_t>(units * sizeof(wchar_t));
      return S_OK;
    }
    // A list cut to the caller's buffer still ends in two zeros.
    const size_t room = details->size / sizeof(wchar_t);
    if (room < 2) return S_OK;
    auto* out = static_cast<wchar_t*>(buffer);
    const size_t copied = std::min(units, room);
    std::memcpy(out, words_, copied * sizeof(wchar_t));
    // With "ab", "cd" (7 units) and room for 5, the last two copied units become zeros and only
    // "ab" remains; a cut may also shorten a word.
    if (copied < units) out[copied - 2] = out[copied - 1] = L'\0';
    return S_OK;
  }

  // S_OK once the words are known; E_PENDING while the indexing thread looks them up.
  HRESULT LookUpWords(bool allowPending) {
    if (!request_) {
      if (allowPending && Queue()) return E_PENDING;
      // Reached when the caller cannot wait for a later answer or the request could not be queued.
      // A failure leaves done_ unset, so the next call tries again.
      const HRESULT found = index_->GetMatchOffsets(search_.c_str(), image_id_, words_, kWordUnits);
      if (FAILED(found)) return found;
      done_ = true;
      return S_OK;
    }
    if (request_->state.load(std::memory_order_acquire) != 1) {
      if (allowPending) return E_PENDING;
      // A request already queued is waited for rather than looked up a second time.
      WaitForAnswer(*request_);
    }
    std::memcpy(words_, request_->result, sizeof words_);
    // Forces the end of the list, so that ListUnits stops within the array.
    words_[kWordUnits - 2] = words_[kWordUnits - 1] = L'\0';
    delete request_;
    request_ = nullptr;
    done_ = true;
    return S_OK;
  }

  // Hands the lookup to the indexing thread; false when none runs (nothing would answer).
  bool Queue() {
    auto* request = new (std::nothrow) KluMatchRequest();
    if (!request) return false;
    request->image_id = image_id_;
    std::wmemcpy(request->search_text, search_.c_str(), search_.size());
    if (KluQueueMatchRequest(request) != S_OK) {
      delete request;
      return false;
    }
    // Kept only once the queue has accepted it; from here this object frees the request, and only
    // after it is answered.
    request_ = request;
    return true;
  }

  kp::ComPtr<IKluIndex> index_;
  std::wstring search_;
  int64_t image_id_;
  float rank_;
  float distance_;
  bool done_ = false;
  KluMatchRequest* request_ = nullptr;
  wchar_t words_[kWordUnits] = {};
};

}  // namespace

HRESULT KluCreateResultInfo(IKluIndex* index, const std::wstring& search_text, int64_t image_id, float rank,
                            float distance, IKluItemRuntimeInfoSource** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // The nothrow new covers the object alone; copying the search text in the constructor can still
  // throw.
  try {
    auto* made = new (std::nothrow)
        CKluItemRuntimeInfoSourceForFTSIndexQuery(index, search_text, image_id, rank, distance);
    if (!made) return E_OUTOFMEMORY;
    made->AddRef();
    *out = made;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
