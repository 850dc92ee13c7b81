// SPDX-License-Identifier: GPL-3.0-or-later
// Filter plug-in modules: the filters a plug-in file declares in its PiPL or PiMI resources, with
// each filter's category, name and 48-bit support, and the host that runs them. A Windows PE
// module cannot run on this system: it is read as bytes, never loaded, so its filters can be
// listed but not run. A native module (an ELF file with its resources in a ".pipl" section) is
// listed the same way and loaded only to run a filter, and only from a folder of the plug-in
// folder list. Paths are narrow strings; every export answers an HRESULT.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kpi_filter_record.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

using KPIEntryPoint = void (*)(int16_t selector, void* parameters, intptr_t* data, int16_t* result);

// The state of one opened plug-in module; the field order is part of the interface.
struct KPIPlugInState {
  HMODULE module;            // the opened module
  const char* resourceType;  // "PiPL" or "PiMI" for the current filter; null when none is current
  uintptr_t resourceName;    // an integer id (below 0x10000) or a copy of the name, owned here
  KPIEntryPoint entryPoint;  // null: found when a native filter is run; a PE module cannot be called
  int32_t flags;             // bit 0: PiPL filter, bit 1: PiMI filter, bit 31: a resource was seen
  const uint8_t* category;   // PiPL: the 'catg' data (length-prefixed); PiMI: the PiMI data
  const uint8_t* propertyList;  // PiPL: the property list header inside the resource
  const uint8_t* name;       // PiPL: the 'name' data (length-prefixed); PiMI: the "_8BFM" data
  int32_t sixteenBit;        // 1 when the filter's 'enbl' mentions "RGB48Mode"
};

// S_OK with a new state on the module of the path, which is made absolute and read without
// running anything; E_INVALIDARG for null; E_OUTOFMEMORY; E_FAIL when the file cannot be read
// or is neither a PE module nor a native one (`*state` stays null).
extern "C" KBA_API HRESULT KPIOpenPlugIn(KPIPlugInState** state, const char* path);
// S_OK after releasing the module reference, the copied name and the state; E_INVALIDARG for null.
extern "C" KBA_API HRESULT KPIClosePlugIn(KPIPlugInState* state);
// S_OK with a copy holding its own module reference and name; E_INVALIDARG; E_OUTOFMEMORY.
extern "C" KBA_API HRESULT KPIDuplicateState(const KPIPlugInState* state, KPIPlugInState** copy);
// S_OK when the state stands on the module's next filter (PiPL filters, or PiMI filters when it
// has none), S_FALSE when none is left; E_INVALIDARG for a state without module.
extern "C" KBA_API HRESULT KPIEnumFilter(KPIPlugInState* state);
// S_OK; the next KPIEnumFilter returns to the first filter. E_INVALIDARG for null.
extern "C" KBA_API HRESULT KPIResetEnum(KPIPlugInState* state);
// S_OK when the filter answered its about selector with 0, S_FALSE when it answered otherwise;
// E_INVALIDARG when the state or its module is missing; E_FAIL when the filter cannot be loaded
// (always for a PE module) or raised an exception.
extern "C" KBA_API HRESULT KPIAboutFilter(const KPIPlugInState* state, HWND parent);

// The caller's callbacks for a filter run; `size` must be 16.
struct KPIHostCallbacks {
  int32_t size;
  void* userData;
  void (*progress)(void* userData, int32_t done, int32_t total);
  int32_t (*colour)(void* userData, int32_t mode, int32_t* first, int32_t* second, int32_t* third);
};

// Runs the state's current filter on the rectangle of a 24- or 48-bit source, with an optional
// 1-bit or 8-bit mask (8 bits: 0 unselected; 1 bit: set bits unselected). S_OK with a new image in
// `*result`, which is null otherwise; S_FALSE when the filter was cancelled (by the user, or the
// Escape key through the abort test); E_INVALIDARG when the state, its module, the source, the
// rectangle or the result pointer is missing, the source has another depth or the mask is neither
// 1-bit nor 8-bit; E_OUTOFMEMORY; E_FAIL when the filter cannot be loaded (always for a PE
// module), reports an error or raises an exception, or another filter is running in the process.
extern "C" KBA_API HRESULT KPIApplyFilter(KPIPlugInState* state, HWND window, HIMAGE source, const RECT* rect,
                                          HIMAGE mask, HIMAGE* result, const KPIHostCallbacks* callbacks);
