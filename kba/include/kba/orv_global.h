// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's process-wide service object: per-thread event listeners, the creation of
// page documents, reserved-name texts and the loading of tool plug-ins. It is a stock object:
// every creation of its classes while the engine runs hands out the one instance.
#pragma once

#include <cstdint>

#include "kba/orv_filters.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"

DEFINE_GUID(CLSID_OrvGlobal, 0x83D40FC6, 0x18B7, 0x11D2, 0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
// The second class of the same object, which the main program creates to test the component engine.
DEFINE_GUID(CLSID_OrvGlobalTest, 0xD592BB10, 0x3737, 0x4D19, 0xAA, 0x2F, 0x29, 0x01, 0xFF, 0x9C, 0x5C, 0x8B);
DEFINE_GUID(IID_IOrvGlobal, 0x7C0FE423, 0x1733, 0x11D2, 0x9F, 0xD6, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
// The page engine's start object, whose life brackets the engine's start.
DEFINE_GUID(CLSID_CKvdModuleInit, 0xF49B545D, 0x0938, 0x462B, 0x8F, 0xAD, 0xB4, 0xD4, 0x46, 0x26, 0x93, 0x58);

// Receives the events fired on its thread: context, source (may be null), code, data.
using KvdEventListener = void (*)(void* context, IUnknown* source, uint32_t code, void* data);
// A listener's flag: it also receives event 12.
constexpr uint32_t kListenerWantsEvent12 = 1;

struct IOrvGlobal : IUnknown {
  // Registers the calling thread (nested): 0 or E_OUTOFMEMORY.
  virtual HRESULT EnterThread() = 0;
  // Undoes one registration; the last frees the thread's listeners. E_UNEXPECTED when none.
  virtual HRESULT LeaveThread() = 0;
  // Adds an import or export filter (taking a reference), on the engine's main thread only:
  // 0 with the registry's entry when asked for; E_UNEXPECTED on another thread, E_INVALIDARG
  // for null, E_OUTOFMEMORY. The engine's stop lets every filter go.
  virtual HRESULT RegisterFilter(IOrvIEFilterCaps* filter, void** entry) = 0;
  // The pattern lists of the filters whose kind shares a bit with `kinds` and whose flags hold
  // all of `flags`, in priority order, each followed by ';'. Without a buffer *size receives
  // the characters needed (the terminator counted); with one, too small a size is
  // E_INVALIDARG. 0 when a list was written, S_FALSE otherwise.
  virtual HRESULT GetFilterExtensions(uint32_t language, uint32_t kinds, uint32_t flags, wchar_t* buffer,
                                      uint32_t* size) = 0;
  // The same with the filters' descriptions, each followed by '|'.
  virtual HRESULT GetFilterDescriptions(uint32_t language, uint32_t kinds, uint32_t flags, wchar_t* buffer,
                                        uint32_t* size) = 0;
  virtual HRESULT ReservedOperation(void*, void*, void*, void*, void*, void*, void*) = 0;
  // The native filter's plug-in class; E_FAIL when it is not registered.
  virtual HRESULT GetNativeFilterId(GUID* id) = 0;
  // Enumerators (each may be null) of the filters a KvdFilterSelection code picks that accept
  // the endpoint when one is given, in priority order: 0 or E_OUTOFMEMORY.
  virtual HRESULT EnumFilters(uint32_t selection, const tagORVIESOURCE* endpoint, IOrvEnumFilter** ids,
                              IOrvEnumFilterCaps** filters) = 0;
  // A new page document with its base layer, one reference for the caller.
  virtual HRESULT CreateDocument(IUnknown** document, intptr_t a, intptr_t b) = 0;
  virtual HRESULT LoadDocument(const GUID* import, const wchar_t* path, IUnknown** document, intptr_t a, intptr_t b,
                               intptr_t c, intptr_t d, intptr_t e) = 0;
  virtual HRESULT AddListener(KvdEventListener callback, void* context, void** node) = 0;
  // 0; E_INVALIDARG for null or a node of no list of this thread; E_UNEXPECTED without a
  // registration. Inside a delivery the node goes when the outermost delivery ends.
  virtual HRESULT RemoveListener(void* node) = 0;
  // 0, or 1 when the thread is not registered.
  virtual HRESULT FireEvent(IUnknown* source, uint32_t code, void* data) = 0;
  virtual HRESULT TranslateSpecialName(const char* name, const char** text) = 0;
  virtual HRESULT LoadToolPlugins(const char* element) = 0;
  virtual HRESULT AddListenerEx(KvdEventListener callback, void* context, uint32_t flags, void** node) = 0;
};
