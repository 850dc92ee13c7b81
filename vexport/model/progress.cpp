// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/progress.h"

#include <new>

#include "platform/win/sync.h"
#include "vexport/plugins/module_controls.h"

namespace vexport {
namespace {

// The interface of the sink installed now (with a reference), or null.
template <typename Interface>
Interface* Sink(IUnknown* installed, REFIID iid) {
  Interface* sink = nullptr;
  if (installed == nullptr || FAILED(installed->QueryInterface(iid, reinterpret_cast<void**>(&sink)))) return nullptr;
  return sink;
}

IOrvaneProgressCtrl* ProgressSink() { return Sink<IOrvaneProgressCtrl>(ModuleProgressCtrl(), IID_IOrvaneProgressCtrl); }
IOrvaneStatusCtrl* StatusSink() { return Sink<IOrvaneStatusCtrl>(ModuleStatusCtrl(), IID_IOrvaneStatusCtrl); }

// IUnknown and the object's own interface, with a reference.
template <typename Object>
HRESULT Answer(Object* object, REFIID own, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == own) {
    *out = object;
    object->AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// The count after a plain decrement; at 0 the object is deleted.
template <typename Object>
ULONG Drop(Object* object, int32_t& references) {
  // The count is copied to a local first because the reference parameter is a member of the object
  // and is gone after the delete.
  const int32_t left = --references;
  if (left <= 0) delete object;
  // An object whose count is still 0 goes to -1 here and is deleted too; the answer then stays 0
  // instead of wrapping to a huge ULONG.
  return static_cast<ULONG>(left > 0 ? left : 0);
}

}  // namespace

HRESULT COrvaneProgress::QueryInterface(REFIID iid, void** object) {
  return Answer(this, IID_IOrvaneProgress, iid, object);
}

ULONG COrvaneProgress::Release() { return Drop(this, references_); }

HRESULT COrvaneProgress::SetRange(int32_t minimum, int32_t maximum) {
  IOrvaneProgressCtrl* sink = ProgressSink();
  if (sink == nullptr) return E_NOTIMPL;
  // The sink was asked for just to learn whether one is installed; SetPos below fetches its own
  // reference.
  sink->Release();
  minimum_ = minimum;
  maximum_ = maximum;
  // Must be set before SetPos, which refuses with E_UNEXPECTED while it is 0; the limits must be
  // in place as well, since SetPos computes with them.
  started_ = 1;
  SetPos(2, minimum, 0);
  return S_OK;
}

HRESULT COrvaneProgress::SetText(const char* caption) {
  IOrvaneProgressCtrl* sink = ProgressSink();
  if (sink == nullptr) return E_NOTIMPL;
  const HRESULT result = sink->SetText(caption);
  sink->Release();
  return result;
}

HRESULT COrvaneProgress::Show(int32_t on) {
  IOrvaneProgressCtrl* sink = ProgressSink();
  if (sink == nullptr) return E_NOTIMPL;
  const HRESULT result = sink->Show(on);
  sink->Release();
  return result;
}

HRESULT COrvaneProgress::SetPos(int32_t mode, int32_t value, int32_t pass_through) {
  IOrvaneProgressCtrl* sink = ProgressSink();
  if (sink == nullptr) return E_NOTIMPL;
  if (started_ == 0) {
    // Each way out after a successful lookup has to give the sink's reference back, this early one
    // included.
    sink->Release();
    return E_UNEXPECTED;
  }
  // A mode other than 1 or 2 leaves the position alone and just reports the current percentage
  // again.
  if (mode == 1) position_ += value;
  else if (mode == 2) position_ = value;
  if (position_ > maximum_) position_ = maximum_;
  // An empty range such as 5..5 gets a span of 1, which avoids a division by zero: position 5 then
  // gives 0 percent.
  const int64_t span = maximum_ != minimum_ ? static_cast<int64_t>(maximum_) - minimum_ : 1;
  // The product is formed in 64 bits because 50,000,000 * 100 would not fit in 32. The division
  // drops the fraction: in the range 10..60 position 35 gives 25 * 100 / 50 = 50, in the range
  // 0..3 position 2 gives 66.
  const auto percent = static_cast<int32_t>((static_cast<int64_t>(position_) - minimum_) * 100 / span);
  const HRESULT result = sink->SetPercent(percent, pass_through);
  sink->Release();
  return result;
}

COrvaneProgress* CreateProgress() {
  auto* progress = new (std::nothrow) COrvaneProgress();
  // The count starts at 0, so this makes it 1 and a single Release by the caller deletes the
  // object.
  if (progress != nullptr) progress->AddRef();
  return progress;
}

HRESULT CCancelProgressCtrl::QueryInterface(REFIID iid, void** object) {
  return Answer(this, IID_IOrvaneProgressCtrl, iid, object);
}

ULONG CCancelProgressCtrl::Release() { return Drop(this, references_); }

HRESULT CCancelProgressCtrl::SetPercent(int32_t, int32_t) {
  if (event_ == nullptr) return S_FALSE;
  // A timeout of 0 polls the event, so the worker is not held up. A successful wait resets an
  // auto-reset event, which therefore asks to cancel once per signal; a manual-reset event keeps
  // asking until it is reset.
  return WaitForSingleObject(event_, 0) == WAIT_OBJECT_0 ? kProgressCancel : S_FALSE;
}

HRESULT COrvaneStatus::QueryInterface(REFIID iid, void** object) { return Answer(this, IID_IOrvaneStatusCtrl, iid, object); }

ULONG COrvaneStatus::Release() { return Drop(this, references_); }

HRESULT COrvaneStatus::Reserved(intptr_t value) {
  IOrvaneStatusCtrl* sink = StatusSink();
  // S_FALSE passes a SUCCEEDED test, so a missing status sink is no failure to the caller, unlike
  // the E_NOTIMPL of the progress object.
  if (sink == nullptr) return S_FALSE;
  const HRESULT result = sink->Reserved(value);
  sink->Release();
  return result;
}

HRESULT COrvaneStatus::SetPaneText(int32_t pane, const char* text) {
  IOrvaneStatusCtrl* sink = StatusSink();
  if (sink == nullptr) return S_FALSE;
  const HRESULT result = sink->SetPaneText(pane, text);
  sink->Release();
  return result;
}

COrvaneStatus* CreateStatus() {
  auto* status = new (std::nothrow) COrvaneStatus();
  if (status != nullptr) status->AddRef();
  return status;
}

void ProgressStepCallback(void* link) {
  const auto* steps = static_cast<const tagORVPROGRESSLINK*>(link);
  // The link must really point to a tagORVPROGRESSLINK. The step counts only once SetRange has
  // run, and the sink's answer, a cancel request included, does not reach the caller of this
  // function.
  if (steps != nullptr && steps->progress != nullptr) steps->progress->SetPos(1, 1, 1);
}

}  // namespace vexport
