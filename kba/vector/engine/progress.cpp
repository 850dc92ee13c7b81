// SPDX-License-Identifier: GPL-3.0-or-later
// The progress object: fractions of nested sub-ranges mapped onto one 0 to 1 scale and reported
// to the UI manager's progress group in steps above 5 %, status texts, a delayed bar with the
// wait cursor, and the creator's cancel event.
#include "kba/orv_progress.h"

#include <algorithm>
#include <new>
#include <vector>

#include "kba/engine_services.h"
#include "kba/orv_unknown.h"
#include "kba/vector/engine/ui_manager.h"
#include "platform/com/hresult.h"
#include "platform/ui/cursor.h"
#include "platform/win/clock.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"

namespace {

// Far below the 0 to 1 scale, so that the first value, even 0, counts as forward and as more than
// a report step.
constexpr float kUnset = -1000.0f;
constexpr float kReportStep = 0.05f;
// Anything above this is taken as 1. Otherwise a bar last reported at 0.96 would never reach its
// end, as the remaining 0.04 is less than a report step.
constexpr float kNearlyDone = 0.94f;
constexpr int32_t kNoDelay = -1;
constexpr int32_t kDefaultDelay = 150;
constexpr DWORD kFinalPause = 100;
// A text pointer with a value up to this is a string resource's identifier and not an address.
constexpr uintptr_t kMostStringId = 0xFFFF;

class COrvProgress final : public COrvUnknown<IOrvProgress, IID_IOrvProgress> {
 public:
  explicit COrvProgress(HANDLE cancel) : cancel_(cancel) {
    manager_ = KvdGetGlobalUIManager(0);
    int32_t group = -1;
    if (manager_ && manager_->FindGroup(&GUID_UIProgress, &group) == S_OK) group_ = static_cast<uint32_t>(group);
    scales_.push_back(1.0f);
    const float start = 0.0f;
    Step(&start, nullptr, "");
  }

  ~COrvProgress() override {
    // With the base at 1 the final step lands at the end of the scale, however many sub-ranges
    // were left unfinished.
    base_ = 1.0f;
    const float done = 1.0f;
    Step(&done, nullptr, nullptr);
    Sleep(kFinalPause);  // lets the full bar be seen
    if (bar_shown_) ShowBar(0);
    const float start = 0.0f;
    Step(&start, nullptr, "");
    if (manager_) manager_->Release();
    if (cursor_set_) SetCursor(previous_cursor_);
  }

  HRESULT Step(const float* fraction, HINSTANCE module, const char* text) override {
    // No timer runs: a delay is noticed to be over just when the next step comes in.
    EndDelayWhenDue();
    if (manager_ && fraction) Report(*fraction);
    if (manager_ && text && !quiet_) ShowText(module, text);
    // A wait of zero merely polls the event. S_FALSE tells the caller that cancelling was asked
    // for; stopping the work is up to the caller.
    return cancel_ && WaitForSingleObject(cancel_, 0) == WAIT_OBJECT_0 ? S_FALSE : S_OK;
  }

  HRESULT ShowBar(int show) override {
    const bool wanted = show != 0;
    if (!manager_ || wanted == bar_shown_) return S_OK;
    // Records the wish even while a delay is pending; EndDelayWhenDue then shows the bar. Hiding
    // is passed on at once.
    bar_shown_ = wanted;
    if (!wanted || delay_ == kNoDelay) manager_->SetState(group_, kUIProgressBar, wanted ? kUIStateShown : 0, 1);
    return S_OK;
  }

  // Replaces the current range by `count` parts of it, pushed last first so that the first part
  // ends up on top. Weights 0.25 and 0.75 on a whole of 1 leave 0.75 below 0.25, and Step(0.5)
  // then stands at 0.125. Without weights the parts are equal.
  HRESULT PushRange(uint32_t count, const float* weights, int quiet) override {
    float whole = 0.0f;
    if (!scales_.empty()) {
      whole = scales_.back();
      scales_.pop_back();
    }
    try {
      for (uint32_t i = 0; i < count; ++i) {
        quiet_ = quiet != 0;
        scale_ = weights ? whole * weights[count - 1 - i] : whole / static_cast<float>(count);
        scales_.push_back(scale_);
      }
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  // Completes the current part and moves the base past it. After parts 0.25 and 0.75, the first
  // call reports 0.25 and sets base_ to 0.25, so Step(0.5) stands at 0.625.
  HRESULT NextRange() override {
    const float done = 1.0f;
    Step(&done, nullptr, nullptr);
    const float finished = scales_.empty() ? scale_ : scales_.back();
    if (!scales_.empty()) scales_.pop_back();
    if (scales_.empty()) {
      // The last part goes back, so that the stack keeps a range for a later PushRange to divide.
      scales_.push_back(finished);
      return S_FALSE;
    }
    scale_ = scales_.back();
    base_ += finished;
    return S_OK;
  }

  HRESULT SetDelay(int32_t milliseconds, int wait_cursor) override {
    HRESULT result = S_OK;
    if (milliseconds == kNoDelay) {
      if (delay_ == kNoDelay) result = S_FALSE;
      delay_ = kNoDelay;
    } else {
      // A pending delay is not restarted, and its cursor choice stays as it was.
      if (delay_ != kNoDelay) return S_FALSE;
      delay_start_ = GetTickCount();
      delay_ = milliseconds ? milliseconds : kDefaultDelay;
    }
    wait_cursor_ = wait_cursor != 0;
    return result;
  }

 private:
  // A pending delay that has run out brings the wait cursor and the bar that was asked for.
  void EndDelayWhenDue() {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // milliseconds.
    if (delay_ == kNoDelay || GetTickCount() - delay_start_ <= static_cast<DWORD>(delay_)) return;
    // The cursor is saved once; a second delay would otherwise save the wait cursor as the one to
    // restore.
    if (wait_cursor_ && !cursor_set_) {
      previous_cursor_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      cursor_set_ = true;
    }
    if (bar_shown_ && manager_) manager_->SetState(group_, kUIProgressBar, kUIStateShown, 1);
    delay_ = kNoDelay;
  }

  // Progress only moves forward, and is reported once it has moved by more than a step.
  void Report(float fraction) {
    const float value = std::clamp(fraction, 0.0f, 1.0f) * scale_ + base_;
    if (value > current_) {
      current_ = value;
      if (value > kNearlyDone) current_ = 1.0f;
    }
    if (current_ - last_reported_ <= kReportStep) return;
    last_reported_ = current_;
    // Sent as a whole percentage, cut off and not rounded: 0.375 goes out as 37.
    manager_->Invoke(group_, kUIProgressBar, static_cast<intptr_t>(current_ * 100.0f), 1);
  }

  void ShowText(HINSTANCE module, const char* text) {
    const auto id = reinterpret_cast<uintptr_t>(text);
    if (id > kMostStringId) {
      manager_->Invoke(group_, kUIProgressText, reinterpret_cast<intptr_t>(text), 1);
      return;
    }
    char* loaded = KvdLoadString(module, static_cast<uint32_t>(id));
    manager_->Invoke(group_, kUIProgressText, reinterpret_cast<intptr_t>(loaded), 1);
    KvdFreeLoadedString(loaded);
  }

  IOrvUIManager* manager_ = nullptr;
  uint32_t group_ = kUINoGroup;
  float last_reported_ = kUnset;
  float current_ = kUnset;
  // Where the current sub-range begins on the 0 to 1 scale; scale_ is that sub-range's length.
  float base_ = 0.0f;
  float scale_ = 1.0f;
  bool quiet_ = false;
  DWORD delay_start_ = 0;
  int32_t delay_ = kNoDelay;
  bool wait_cursor_ = false;
  bool cursor_set_ = false;
  HCURSOR previous_cursor_ = nullptr;
  bool bar_shown_ = false;
  HANDLE cancel_ = nullptr;
  std::vector<float> scales_;
};

}  // namespace

extern "C" HRESULT KvdCreateProgressControl(IOrvProgress** progress, HANDLE cancel) {
  if (!progress) return E_INVALIDARG;
  *progress = nullptr;
  COrvProgress* made = nullptr;
  try {
    made = new COrvProgress(cancel);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  made->AddRef();
  *progress = made;
  return S_OK;
}
