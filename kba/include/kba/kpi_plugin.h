// SPDX-License-Identifier: GPL-3.0-or-later
// Filter plug-in modules: the filters a plug-in file declares in its PiPL or PiMI resources, with
// each filter's category, name and 48-bit support. A plug-in file is a Windows PE module, which
// this system cannot run: it is read as bytes, never loaded or executed, so its filters can be
// listed but have no entry point. Paths are narrow strings; every export answers an HRESULT.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

using KPIEntryPoint = void (*)(int16_t selector, void* parameters, intptr_t* data, int16_t* result);

// The state of one opened plug-in module; the field order is part of the interface.
struct KPIPlugInState {
  HMODULE module;            // the opened module
  const char* resourceType;  // "PiPL" or "PiMI" for the current filter; null when none is current
  uintptr_t resourceName;    // an integer id (below 0x10000) or a copy of the name, owned here
  KPIEntryPoint entryPoint;  // null: a PE module cannot be called here
  int32_t flags;             // bit 0: PiPL filter, bit 1: PiMI filter, bit 31: a resource was seen
  const uint8_t* category;   // PiPL: the 'catg' data (length-prefixed); PiMI: the PiMI data
  const uint8_t* propertyList;  // PiPL: the property list header inside the resource
  const uint8_t* name;       // PiPL: the 'name' data (length-prefixed); PiMI: the "_8BFM" data
  int32_t sixteenBit;        // 1 when the filter's 'enbl' mentions "RGB48Mode"
};

// S_OK with a new state on the module of the path, which is made absolute and read without
// running anything; E_INVALIDARG for null; E_OUTOFMEMORY; E_FAIL when the file cannot be read
// or is not a PE module (`*state` stays null).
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
// E_INVALIDARG when the state or its module is missing; otherwise E_FAIL: plug-in modules are
// read, never loaded, so their about boxes cannot be shown.
extern "C" KBA_API HRESULT KPIAboutFilter(const KPIPlugInState* state, HWND parent);

// The caller's callbacks for a filter run; `size` must be 16.
struct KPIHostCallbacks {
  int32_t size;
  void* userData;
  void (*progress)(void* userData, int32_t done, int32_t total);
  int32_t (*colour)(void* userData, int32_t mode, int32_t* first, int32_t* second, int32_t* third);
};

// Runs the state's current filter on the rectangle of a 24- or 48-bit source. `*result` is null
// unless the answer is S_OK. E_INVALIDARG when the state, its module, the source, the rectangle or
// the result pointer is missing, the source has another depth or the mask is neither 1-bit nor
// 8-bit; otherwise E_FAIL: plug-in modules are read, never loaded, so no filter is ever run.
extern "C" KBA_API HRESULT KPIApplyFilter(KPIPlugInState* state, HWND window, HIMAGE source, const RECT* rect,
                                          HIMAGE mask, HIMAGE* result, const KPIHostCallbacks* callbacks);
