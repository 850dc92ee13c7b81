// SPDX-License-Identifier: GPL-3.0-or-later
// The pack's capability plug-in and the six capability records it registers with the page
// engine's global object, one per format the pack reads or writes: what the format is called,
// its file patterns and filter text, the clipboard formats it reads, whether it can read a
// given file, stream or data object, and the class of the plug-in that does the work.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "kba/orv_filters.h"
#include "kba/orv_global.h"
#include "kba/orv_unknown.h"
#include "platform/com/guid.h"
#include "vexport/plugins/plugin_server.h"

namespace vexport {

// Registers the six records with the engine's global object.
class CIECapsPlugIn final : public COrvUnknown<IOrvPlugIn, IID_IOrvPlugIn>, CModuleObject {
 public:
  // Records BMP, WMF/EMF, KVD40, KVD30, KBR1X and HDROP in this order; the engine releases the
  // plug-in afterwards. E_OUTOFMEMORY when a record cannot be made (those before it stay
  // registered), else the registrar's first failure or S_OK.
  HRESULT Register(IOrvGlobal* registrar, int32_t* release_after) override;
  HRESULT Done(IOrvGlobal*) override { return E_NOTIMPL; }
  HRESULT InstallTools(IUnknown*, void**) override { return E_NOTIMPL; }
  HRESULT GetStdShapeCount() override { return S_OK; }
  HRESULT GetStdShapeInfo(uint32_t, void**, const char**) override { return E_NOTIMPL; }
  HRESULT GetStdShapeIndex(uint32_t*, const CLSID*) override { return E_NOTIMPL; }
  HRESULT StartStdShapeTool(IUnknown*, uint32_t, void*, int32_t, void**) override { return E_NOTIMPL; }
  HRESULT Reserved1() override { return S_OK; }
  HRESULT Reserved2(void*) override { return E_INVALIDARG; }
  HRESULT Reserved3(void*) override { return E_INVALIDARG; }
};

// One numbered text of the engine's language module, held until destruction; null when it is
// missing or none was loaded.
class CLoadedText {
 public:
  CLoadedText() = default;
  CLoadedText(const CLoadedText&) = delete;
  CLoadedText& operator=(const CLoadedText&) = delete;
  ~CLoadedText();
  void Load(uint32_t id);
  const wchar_t* get() const { return text_; }

 private:
  wchar_t* text_ = nullptr;
};

// What a record is: the constants of its format.
struct CapsDescription {
  uint32_t category;
  uint32_t capabilities;
  const wchar_t* name;
  const wchar_t* masks;  // null for none
  uint32_t filter_text;  // a text id, 0 for none
  const CLSID* plugin;
};

// One clipboard format a record reads, with the ids of its two texts.
struct CapsClipboardFormat {
  CLIPFORMAT format;
  DWORD medium;
  uint32_t first_text;
  uint32_t second_text;
};

// The part every record shares: constants, texts and clipboard formats. Records differ in Test
// and, for bitmaps, in the lists of patterns and filter texts.
class CIECapsRecord : public COrvUnknown<IOrvIEFilterCaps, IID_IOrvIEFilterCaps>, CModuleObject {
 public:
  uint32_t GetKind() override { return description_.category; }
  uint32_t GetFlags() override { return description_.capabilities; }
  const wchar_t* GetName() override { return description_.name; }
  const wchar_t* GetExtensions(uint32_t) override { return description_.masks; }
  const wchar_t* GetDescription(uint32_t) override { return filter_text_.get(); }
  HRESULT GetClassId(GUID* id) override;
  uint32_t GetFormats(tagOrvFormatDescriptor* formats, uint32_t room) override;
  HRESULT IsFormat(const FORMATETC* format) override;

 protected:
  CIECapsRecord(const CapsDescription& description, std::initializer_list<CapsClipboardFormat> formats);
  // S_OK when the data object offers the record's first clipboard format.
  HRESULT OffersFirstFormat(IDataObject* data);

 private:
  const CapsDescription& description_;
  CLoadedText filter_text_;
  uint32_t count_;
  CLoadedText texts_[2][2];
  tagOrvFormatDescriptor formats_[2] = {};
};

class CBmpIECaps final : public CIECapsRecord {
 public:
  CBmpIECaps();
  ~CBmpIECaps() override;
  // The image formats of the bitmap core, built on first use per direction (nonzero: export).
  const wchar_t* GetExtensions(uint32_t exporting) override;
  const wchar_t* GetDescription(uint32_t exporting) override;
  // A file the bitmap core can describe, or a data object offering a device-independent bitmap.
  HRESULT Test(const tagORVIESOURCE* source) override;

 private:
  // "*.a;*.b" and "Name A|*.a|Name B|*.b" of one direction; false when they cannot be made.
  bool BuildLists(bool exporting);
  wchar_t* masks_[2] = {};
  wchar_t* filters_[2] = {};
};

class CWmfIECaps final : public CIECapsRecord {
 public:
  CWmfIECaps();
  // Any file name; a data object offering an enhanced metafile.
  HRESULT Test(const tagORVIESOURCE* source) override;
};

class CKbrIECaps final : public CIECapsRecord {
 public:
  CKbrIECaps();
  // Any file name.
  HRESULT Test(const tagORVIESOURCE* source) override;
};

class CKvd30IECaps final : public CIECapsRecord {
 public:
  CKvd30IECaps();
  // A file that is a compound file.
  HRESULT Test(const tagORVIESOURCE* source) override;
};

class CKvd40IECaps final : public CIECapsRecord {
 public:
  CKvd40IECaps();
  // A zip file; a stream whose next 92 bytes are a valid package header (the stream is left
  // after them); a data object offering the package clipboard format.
  HRESULT Test(const tagORVIESOURCE* source) override;
};

class CHDropIECaps final : public CIECapsRecord {
 public:
  CHDropIECaps();
  // A data object offering a dropped-file list.
  HRESULT Test(const tagORVIESOURCE* source) override;
};

}  // namespace vexport
