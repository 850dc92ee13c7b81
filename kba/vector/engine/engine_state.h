// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's process-wide state: what its start leaves for the rest of the engine.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/win/tls.h"
#include "platform/win/types.h"

struct KvdEngineState {
  uint32_t start_count = 0;       // outstanding starts
  uint32_t steps_done = 0;        // start steps in effect, undone backwards by the last stop
  DWORD main_thread = 0;          // the thread of the first start
  HMODULE resource_module = nullptr;    // the engine's reference to the language module
  HMODULE kba_module = nullptr;         // the support library itself
  DWORD dc_slot = TLS_OUT_OF_INDEXES;              // thread slot of the threads' screen device contexts
  HWND clipboard_viewer = nullptr;      // the hidden window in the clipboard viewer chain
  HWND next_viewer = nullptr;           // the viewer after it
  IUnknown* ui_manager = nullptr;       // made on first request
  uint32_t redraw_quality = 0;
  IUnknown* active_document = nullptr;  // one reference held
  std::vector<IUnknown*> documents;     // registered, in order, no reference held
  IUnknown* transport_document = nullptr;
  HWND mainframe = nullptr;             // the host's main window
  char start_texts[6][32] = {};         // texts 2328 to 2333 of the language module
};

extern KvdEngineState g_kvd_engine;

// Sets the record to its first values before the support library's first start, so the engine's own
// reference-counted start finds its count at 0.
void KvdClearGlobalState();
// Empties the document list and lets the active document go.
void KvdForgetDocuments();
