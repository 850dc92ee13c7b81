// SPDX-License-Identifier: GPL-3.0-or-later
// The progress of long page-engine operations (imports, exports, transfers, some tools). The
// object shows nothing itself: it writes a percentage into item 4 and a status text into item 5
// of the UI manager's progress group, whose host controls draw them, perhaps only after a delay
// and with the wait cursor. Sub-ranges nest, so that a step reports its own 0 to 1 progress;
// cancellation comes through an event the creator gives. One object serves one thread.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

DEFINE_GUID(IID_IOrvProgress, 0x7C0FE424, 0x1733, 0x11D2, 0x9F, 0xD6, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
// The UI manager's group whose controls show progress.
DEFINE_GUID(GUID_UIProgress, 0xD0A0A0F1, 0x9672, 0x11D2, 0xAC, 0xE1, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
constexpr uint32_t kUIProgressBar = 4;
constexpr uint32_t kUIProgressText = 5;

struct IOrvProgress : IUnknown {
  // Reports the fraction (0 to 1 of the current sub-range; null: none) and a text: a narrow
  // string, or below 0x10000 a string id of the module (null: the language module); null: no
  // text. 1 when cancellation was asked for, else 0.
  virtual HRESULT Step(const float* fraction, HINSTANCE module, const char* text) = 0;
  virtual HRESULT ShowBar(int show) = 0;
  // Splits the current range into `count` sub-ranges, by the weights or evenly; `quiet` keeps
  // their texts from showing.
  virtual HRESULT PushRange(uint32_t count, const float* weights, int quiet) = 0;
  // Completes the current sub-range and moves to the next; 1 when there is none.
  virtual HRESULT NextRange() = 0;
  // Shows the bar (and the wait cursor) only after `milliseconds` (0: 150; -1 cancels a pending
  // delay); 1 when the request changes nothing.
  virtual HRESULT SetDelay(int32_t milliseconds, int wait_cursor) = 0;
};

// A new progress object with one reference, reporting to the process's UI manager when there is
// one; `cancel` (may be null) is an event whose signal makes Step answer 1. E_OUTOFMEMORY.
extern "C" KBA_API HRESULT KvdCreateProgressControl(IOrvProgress** progress, HANDLE cancel);
