// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's import and export filters. Each filter is described by a capability object
// that the import/export pack registers with the global object; the registry keeps them in a
// priority order (the native filter "KVD40" first) and answers which filter reads a file or a
// data object and which one saves to a path. A filter is tested against, and handed, an
// endpoint: a path, a stream or a data object.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/orv_stream.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/ui/ole.h"

DEFINE_GUID(IID_IOrvIEFilterCaps, 0x0099CBF0, 0x343F, 0x11D3, 0x95, 0x38, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(IID_IOrvEnumFilter, 0x0099CBF5, 0x343F, 0x11D3, 0x95, 0x38, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(IID_IOrvEnumFilterCaps, 0x0099CBF6, 0x343F, 0x11D3, 0x95, 0x38, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);

// Capability flags the registry selects filters by.
constexpr uint32_t kFilterOpensFiles = 0x1;            // a file opened as a new document
constexpr uint32_t kFilterImportsFiles = 0x4;          // a file imported into a page
constexpr uint32_t kFilterReadsDataObjects = 0x8;      // clipboard, drag and drop
constexpr uint32_t kFilterSavesFiles = 0x100;
constexpr uint32_t kFilterReadsFiles = 0x400;
constexpr uint32_t kFilterWritesDataObjects = 0x800;
constexpr uint32_t kFilterTestsPathAfterStream = 0x40000000;  // a refused stream test tries the path
constexpr uint32_t kFilterTakesStreams = 0x80000000;          // files are tested and handed as streams

// The selection codes of IOrvGlobal::EnumFilters; any other code selects every filter.
enum KvdFilterSelection : uint32_t {
  kSelectOpeners = 2,
  kSelectFileReaders = 3,
  kSelectDataObjectReaders = 4,
  kSelectDataObjectWriters = 5,
  kSelectImporters = 6,
  kSelectSavers = 7,
  kSelectNative = 8,
};

// What a filter is tested against and handed: kind 1 a wide path (owned, freed with delete[]),
// kind 2 a stream, kind 3 a data object (one reference each). Kind 0 is an empty endpoint.
enum KvdEndpointKind : int32_t { kEndpointNone = 0, kEndpointPath = 1, kEndpointStream = 2, kEndpointDataObject = 3 };
struct tagORVIESOURCE {
  int32_t kind = kEndpointNone;
  union {
    void* pointer = nullptr;
    wchar_t* path;
    IOrvStream* stream;
    IDataObject* data_object;
  };
};

// One clipboard format a filter reads: its FORMATETC, then two texts of the filter's own.
struct tagOrvFormatDescriptor {
  FORMATETC format;
  const wchar_t* texts[2];
};
static_assert(sizeof(tagOrvFormatDescriptor) == 48);

struct IOrvIEFilterCaps : IUnknown {
  virtual uint32_t GetKind() = 0;
  virtual uint32_t GetFlags() = 0;
  virtual const wchar_t* GetName() = 0;
  // The pattern list "*.a;*.b", or null.
  virtual const wchar_t* GetExtensions(uint32_t language) = 0;
  virtual const wchar_t* GetDescription(uint32_t language) = 0;
  // 0 when the filter accepts the endpoint.
  virtual HRESULT Test(const tagORVIESOURCE* endpoint) = 0;
  // The class of the plug-in that imports or exports.
  virtual HRESULT GetClassId(GUID* id) = 0;
  // The descriptors written (none when `room` is too small), or with a null array their number.
  virtual uint32_t GetFormats(tagOrvFormatDescriptor* formats, uint32_t room) = 0;
  // 0 when the filter reads that clipboard format.
  virtual HRESULT IsFormat(const FORMATETC* format) = 0;
};

// Enumerators of a selection of filters: their plug-in classes, or their capability objects
// (each handed out with a reference). Next answers 0 when it gave all that was asked, S_FALSE
// when fewer were left; without a count pointer only one item may be asked for (E_POINTER).
struct IOrvEnumFilter : IUnknown {
  virtual HRESULT Next(uint32_t count, GUID* ids, uint32_t* fetched) = 0;
  virtual HRESULT Skip(uint32_t count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IOrvEnumFilter** clone) = 0;
};
struct IOrvEnumFilterCaps : IUnknown {
  virtual HRESULT Next(uint32_t count, IOrvIEFilterCaps** filters, uint32_t* fetched) = 0;
  virtual HRESULT Skip(uint32_t count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IOrvEnumFilterCaps** clone) = 0;
};

extern "C" {
// Whether the path's extension is in the pattern list, case-insensitively; a path without an
// extension matches every list.
KBA_API bool KvdMatchExtension(const wchar_t* path, const wchar_t* patterns);

// The first filter in priority order that imports (kFilterImportsFiles) or opens
// (kFilterOpensFiles) the file and accepts it: 0 with its plug-in class (and, when asked for,
// the endpoint to hand it: the path, or a new read-only stream for filters that take streams),
// S_FALSE when none does, E_INVALIDARG for a null path or class, or the error of opening the
// file for a filter's stream test.
KBA_API HRESULT KvdFindFileFilter(const wchar_t* path, GUID* id, tagORVIESOURCE* endpoint, uint32_t capability);
// The first filter that reads data objects, accepts this one and, when a format is given,
// reads that format: 0 or S_FALSE; the endpoint gets the data object with a reference.
KBA_API HRESULT KvdFindDataObjectFilter(IDataObject* data, GUID* id, tagORVIESOURCE* endpoint,
                                        const FORMATETC* format);
// The first filter that saves files under the path's extension: 0 or S_FALSE. A filter that
// takes streams gets a stream that writes a new file beside the path: the exporter puts it in
// the path's place with KvdCommitFileStream once the document is written whole, and an
// endpoint freed without that leaves an earlier file at the path as it was.
KBA_API HRESULT KvdFindSaveFilter(const wchar_t* path, GUID* id, tagORVIESOURCE* endpoint);

// Endpoints: a copy of the path; a stream that writes the file at the path (as the save
// filter's, committed with KvdCommitFileStream); the data object with a reference. 0,
// E_INVALIDARG for null arguments, E_OUTOFMEMORY, or the stream's error.
KBA_API HRESULT KvdMakePathEndpoint(tagORVIESOURCE* endpoint, const wchar_t* path);
KBA_API HRESULT KvdMakeFileEndpoint(tagORVIESOURCE* endpoint, const wchar_t* path);
KBA_API HRESULT KvdMakeDataObjectEndpoint(tagORVIESOURCE* endpoint, IDataObject* data);
// Frees the path or releases the interface; the endpoint is empty afterwards.
KBA_API void KvdFreeEndpoint(tagORVIESOURCE* endpoint);

// The clipboard formats of every filter, in priority order, written into `room` descriptors;
// with a null array the number they offer.
KBA_API uint32_t ieGetImportDataObjectFormatArray(tagOrvFormatDescriptor* formats, uint32_t room);
}
