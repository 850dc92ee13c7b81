// SPDX-License-Identifier: GPL-3.0-or-later
// Import and export plug-ins of the page engine, created by class identifier: an import reads a
// file or a data object and sends its content as transport records into a channel of a
// document's transport core; an export receives a document's records through a transport side
// of its own. The plug-in's job value and state word travel with every call of one transfer.
// Also the placement record of an import placed into an open channel, and the placement flags
// an import's state word carries.
#pragma once

#include <cstdint>

#include "kba/orv_filters.h"
#include "kba/orv_transport.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

DEFINE_GUID(IID_IOrvIEPlugin, 0x0099CBF4, 0x343F, 0x11D3, 0x95, 0x38, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);

// Placement flags of an import (its state word, then the core's changes).
constexpr uint32_t kPlaceFitHalf = 0x10;           // fit into half the target rectangle
constexpr uint32_t kPlaceCentreUnlessOver = 0x20;  // centre on the target unless already over it
constexpr uint32_t kPlaceCentre = 0x40;            // centre on the target
constexpr uint32_t kPlaceNone = 0x100;             // leave where the source put it
constexpr uint32_t kPlaceWholeDocument = 0x20000;  // no placement; guide lines, setup, palettes taken
constexpr uint32_t kPlaceKeepSelection = 0x40000;  // the earlier selection comes back afterwards

// The plug-in option the document model sets on every import.
constexpr uint32_t kImportOptionDialog = 150;

struct IOrvIEPlugin : IUnknown {
  virtual HRESULT BeginExport(IOrvTransportCore* core, IUnknown* progress, tagORVIESOURCE* target, uint32_t pages,
                              const SIZE* page_sizes, uint32_t* state, uint64_t* job) = 0;
  virtual HRESULT PrepareExport(intptr_t value, uint32_t state, uint64_t job) = 0;
  virtual HRESULT GetExportSide(IOrvTransportSide** side, uint32_t state, uint64_t job) = 0;
  virtual HRESULT FinishExport(uint32_t state, uint64_t job) = 0;
  virtual HRESULT AbortExport(uint32_t state, uint64_t job) = 0;
  // `state` receives the import's placement flags.
  virtual HRESULT BeginImport(IUnknown* document, IUnknown* progress, tagORVIESOURCE* source, uint32_t flags,
                              uint32_t* state, uint64_t* job) = 0;
  virtual HRESULT PrepareImport(intptr_t value, uint32_t state, uint64_t job) = 0;
  // The source's pages (the plug-in's own records) and their number.
  virtual HRESULT GetSourcePages(void** pages, uint32_t* count) = 0;
  virtual HRESULT SetImportOption(uint32_t id, intptr_t value, uint32_t state, uint64_t job) = 0;
  // Reads the source and sends its records into the channel of the core.
  virtual HRESULT RunImport(IOrvTransportCore* core, void* channel, const RECT* insertion, void* import,
                            const SIZE* default_extent, uint32_t state, uint64_t job) = 0;
  virtual HRESULT EndImport(uint32_t state, uint64_t job) = 0;
};
