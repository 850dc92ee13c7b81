// SPDX-License-Identifier: GPL-3.0-or-later
// The page document as the engine's services reach it: the operations the global object and
// the style functions call. The document itself comes with the document model.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"

struct IOrvStyleManager;
struct IOrvUIManager;

DEFINE_GUID(IID_IOrvDocument, 0x99CB2611, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
// The document's class (its identity object).
DEFINE_GUID(CLSID_DocUnknown, 0xBF2E0E26, 0x0910, 0x11D0, 0x94, 0x72, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

struct IOrvDocument : IUnknown {
  // Three flags and two values: 1, 1, 1 makes a document with its base layer, all 0 an empty one.
  virtual HRESULT Initialize(int32_t a, int32_t b, int32_t c, intptr_t d, intptr_t e) = 0;
  // Gives the document its default palette when it has none.
  virtual HRESULT EnsureDefaultPalette() = 0;
  // The document's style manager with a reference added.
  virtual HRESULT GetStyleManager(IOrvStyleManager** manager) = 0;
  // The document's UI manager with a reference added.
  virtual HRESULT GetUIManager(IOrvUIManager** manager) = 0;
  // The thread that owns the document.
  virtual uint32_t GetThreadId() = 0;
  // The document's event operation.
  virtual HRESULT OnEvent(uint32_t code, void* data) = 0;
};
