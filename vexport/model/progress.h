// SPDX-License-Identifier: GPL-3.0-or-later
// The progress and status objects of the older document: the progress its workers step, which
// turns positions into percentages for the process-wide progress sink; a progress sink that
// answers a cancel request while a Windows event is signalled; and the status object that passes
// texts to the process-wide status sink.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

DEFINE_GUID(IID_IOrvaneProgress, 0x99CB2613, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvaneProgressCtrl, 0x99CB2614, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvaneStatusCtrl, 0x99CB2617, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

// What a progress sink answers to ask the worker to stop.
constexpr HRESULT kProgressCancel = 0x20000100;

// The sink a client installs for the whole process.
struct IOrvaneProgressCtrl : IUnknown {
  virtual HRESULT Show(int32_t on) = 0;
  virtual HRESULT SetText(const char* caption) = 0;
  // S_OK or S_FALSE to go on, kProgressCancel to stop.
  virtual HRESULT SetPercent(int32_t percent, int32_t value) = 0;
};

struct IOrvaneStatusCtrl : IUnknown {
  virtual HRESULT Reserved(intptr_t value) = 0;
  virtual HRESULT SetPaneText(int32_t pane, const char* text) = 0;
};

struct IOrvaneProgress : IUnknown {
  virtual HRESULT SetRange(int32_t minimum, int32_t maximum) = 0;
  virtual HRESULT SetText(const char* caption) = 0;
  virtual HRESULT Show(int32_t on) = 0;
  // Mode 1 steps by the value, mode 2 moves to it; the sink's answer.
  virtual HRESULT SetPos(int32_t mode, int32_t value, int32_t pass_through) = 0;
};

namespace vexport {

class COrvaneProgress final : public IOrvaneProgress {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return static_cast<ULONG>(++references_); }
  ULONG Release() override;
  // E_NOTIMPL without a sink installed.
  HRESULT SetRange(int32_t minimum, int32_t maximum) override;
  HRESULT SetText(const char* caption) override;
  HRESULT Show(int32_t on) override;
  // E_NOTIMPL without a sink, E_UNEXPECTED before a range; the position stays at most the
  // maximum.
  HRESULT SetPos(int32_t mode, int32_t value, int32_t pass_through) override;
  int32_t Position() const { return position_; }

 private:
  int32_t references_ = 0;
  int32_t minimum_ = 0;
  int32_t maximum_ = 0;
  int32_t position_ = 0;
  int32_t started_ = 0;
};

// A new progress object, not started, with one reference; null when memory runs out.
COrvaneProgress* CreateProgress();

// What drawing and printing step once per object drawn: the total and the progress.
struct tagORVPROGRESSLINK {
  uint32_t total;
  IOrvaneProgress* progress;
};
// One relative step of the link's progress (nothing for a null link).
void ProgressStepCallback(void* link);

// A progress sink over an event that the caller owns: a signalled event asks to cancel.
class CCancelProgressCtrl final : public IOrvaneProgressCtrl {
 public:
  explicit CCancelProgressCtrl(HANDLE event) : event_(event) {}
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return static_cast<ULONG>(++references_); }
  ULONG Release() override;
  HRESULT Show(int32_t) override { return S_FALSE; }
  HRESULT SetText(const char*) override { return S_FALSE; }
  HRESULT SetPercent(int32_t percent, int32_t value) override;

 private:
  int32_t references_ = 0;
  HANDLE event_;
};

// Passes both calls to the process-wide status sink; S_FALSE without one.
class COrvaneStatus final : public IOrvaneStatusCtrl {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return static_cast<ULONG>(++references_); }
  ULONG Release() override;
  HRESULT Reserved(intptr_t value) override;
  HRESULT SetPaneText(int32_t pane, const char* text) override;

 private:
  int32_t references_ = 0;
};

// A new status object with one reference; null when memory runs out.
COrvaneStatus* CreateStatus();

}  // namespace vexport
