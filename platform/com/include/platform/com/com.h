// SPDX-License-Identifier: GPL-3.0-or-later
// COM library initialisation and object creation. There are no apartments and no system
// class registry here: initialisation only keeps the per-thread results Windows gives, and
// only the class objects the process registered itself (CoRegisterClassObject) can be
// created; any other class answers "class not registered", so callers take the direct path
// they have for that case.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

// Concurrency models of CoInitializeEx (the model is bit 1 of the flags).
constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

// Class contexts of CoCreateInstance and CoGetClassObject.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// Per thread: the first call answers S_OK, later ones S_FALSE, each to be balanced by
// CoUninitialize. Asking for the other concurrency model while initialised answers
// RPC_E_CHANGED_MODE, which is not counted and must not be balanced.
extern "C" KPLATFORM_API HRESULT CoInitialize(LPVOID reserved);
extern "C" KPLATFORM_API HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
extern "C" KPLATFORM_API void CoUninitialize();
// CoInitialize with the apartment model; shares its per-thread count.
extern "C" KPLATFORM_API HRESULT OleInitialize(LPVOID reserved);
extern "C" KPLATFORM_API void OleUninitialize();

// Ways a class object is registered; the process-wide table treats them all alike.
constexpr DWORD REGCLS_SINGLEUSE = 0x0;
constexpr DWORD REGCLS_MULTIPLEUSE = 0x1;

// Adds the class object (a class factory) for the class to the process's table, holding a
// reference until CoRevokeClassObject with the cookie; the latest registration of a class
// wins. E_INVALIDARG for a null object or cookie.
extern "C" KPLATFORM_API HRESULT CoRegisterClassObject(REFCLSID clsid, LPUNKNOWN object, DWORD context, DWORD flags,
                                                       DWORD* cookie);
// CO_E_OBJNOTREG for a cookie that is not registered.
extern "C" KPLATFORM_API HRESULT CoRevokeClassObject(DWORD cookie);
// A class of the process's table is made by its class factory (CLASS_E_NOAGGREGATION with an
// outer object); any other class sets *object to null and answers REGDB_E_CLASSNOTREG
// (E_POINTER for a null `object`).
extern "C" KPLATFORM_API HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid,
                                                  LPVOID* object);
extern "C" KPLATFORM_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID server_info, REFIID iid,
                                                  LPVOID* object);

// ---- Embedded objects of other programs ----
// Embedding needs the object servers of the programs that made the objects, and this system
// has none: creating or loading an embedded object answers REGDB_E_CLASSNOTREG with a null
// object (E_POINTER for a null `object`), and no data can make one.
struct FORMATETC;
struct IDataObject;
struct IOleClientSite;
struct IStorage;

// How a new embedded object caches its picture.
constexpr DWORD OLERENDER_NONE = 0;
constexpr DWORD OLERENDER_DRAW = 1;
constexpr DWORD OLERENDER_FORMAT = 2;
constexpr DWORD OLERENDER_ASIS = 3;

extern "C" KPLATFORM_API HRESULT OleCreate(REFCLSID clsid, REFIID iid, DWORD render, FORMATETC* format,
                                           IOleClientSite* site, IStorage* storage, LPVOID* object);
extern "C" KPLATFORM_API HRESULT OleCreateFromFile(REFCLSID clsid, LPCOLESTR file, REFIID iid, DWORD render,
                                                   FORMATETC* format, IOleClientSite* site, IStorage* storage,
                                                   LPVOID* object);
extern "C" KPLATFORM_API HRESULT OleCreateFromData(IDataObject* data, REFIID iid, DWORD render, FORMATETC* format,
                                                   IOleClientSite* site, IStorage* storage, LPVOID* object);
extern "C" KPLATFORM_API HRESULT OleLoad(IStorage* storage, REFIID iid, IOleClientSite* site, LPVOID* object);
// S_FALSE: no embedded object can be made from the data.
extern "C" KPLATFORM_API HRESULT OleQueryCreateFromData(IDataObject* data);
