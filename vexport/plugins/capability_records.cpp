// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/capability_records.h"

#include <cstdio>
#include <cwchar>
#include <new>
#include <string>

#include "kba/engine_services.h"
#include "kba/kim_formats.h"
#include "platform/com/storage.h"
#include "platform/ui/clipboard.h"
#include "platform/win/text.h"
#include "vexport/plugins/package_header.h"

namespace vexport {
namespace {

// Capability bits as the engine selects records by them.
constexpr uint32_t kOpensDocuments = 0x1;
constexpr uint32_t kImportsFiles = 0x4;
constexpr uint32_t kImportsDataObjects = 0x8;
constexpr uint32_t kExportsFiles = 0x100;
constexpr uint32_t kReadsFiles = 0x400;
constexpr uint32_t kExportsDataObjects = 0x800;
constexpr uint32_t kSelectedByCaller = 0x40000000;
constexpr uint32_t kTakesStreams = 0x80000000;

// Categories: bitmaps, vector documents and drawings, dropped file lists.
constexpr uint32_t kBitmaps = 1;
constexpr uint32_t kDocuments = 2;
constexpr uint32_t kDroppedFiles = 8;

// The bytes 'P', 'K', 3, 4 read as a little-endian number.
constexpr uint32_t kZipLocalHeader = 0x04034B50;

// Masks and filter text stay empty here because CBmpIECaps overrides both getters with lists built
// from the bitmap library's formats.
const CapsDescription kBmp{kBitmaps, kReadsFiles | kImportsDataObjects | kImportsFiles, L"BMP", nullptr, 0,
                           &CLSID_CIEBmpPlugin};
const CapsDescription kWmf{kDocuments, kReadsFiles | kImportsDataObjects | kImportsFiles, L"WMF/EMF", L"*.wmf;*.emf",
                           2416, &CLSID_CIEWmfPlugin};
const CapsDescription kKbr{kDocuments, kReadsFiles | kImportsFiles, L"KBR1X", L"*.kbr", 2419, &CLSID_CIEKbrPlugin};
const CapsDescription kKvd30{kDocuments, kReadsFiles | kImportsFiles | kOpensDocuments, L"KVD30", L"*.kvd;*.kwg",
                             2420, &CLSID_CIEKvd30Plugin};
// The only description with export bits, and the only one that takes streams; CKvd40IECaps::Test
// has the matching stream branch.
const CapsDescription kKvd40{kDocuments,
                             kTakesStreams | kSelectedByCaller | kExportsDataObjects | kReadsFiles | kExportsFiles |
                                 kImportsDataObjects | kImportsFiles | kOpensDocuments,
                             L"KVD40", L"*.kvd;*.kvs;*.kvp", 2423, &CLSID_CIEKvd40Plugin};
const CapsDescription kHDrop{kDroppedFiles, kImportsDataObjects, L"HDROP", nullptr, 0, &CLSID_CIEHDropPlugin};

// An exact comparison: `ptd` is compared as a pointer and `tymed` as a whole value, so a request
// for TYMED_HGLOBAL combined with another medium does not match a format listed with TYMED_HGLOBAL
// alone.
bool SameFormat(const FORMATETC& a, const FORMATETC& b) {
  return a.cfFormat == b.cfFormat && a.ptd == b.ptd && a.dwAspect == b.dwAspect && a.lindex == b.lindex &&
         a.tymed == b.tymed;
}

bool IsPath(const tagORVIESOURCE* source) { return source && source->kind == kEndpointPath && source->path; }
bool IsStream(const tagORVIESOURCE* source) { return source && source->kind == kEndpointStream && source->stream; }
bool IsDataObject(const tagORVIESOURCE* source) {
  return source && source->kind == kEndpointDataObject && source->data_object;
}

// Whether the file begins with a zip archive's local header.
bool StartsAsZip(const wchar_t* path) {
  FILE* file = std::fopen(kp::WideToUtf8(path).c_str(), "rb");
  if (!file) return false;
  uint8_t bytes[4] = {};
  const bool read = std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
  std::fclose(file);
  // 50 4B 03 04 in the file gives 0x04034B50. The last byte is widened to unsigned first, since
  // shifting an int of 0x80 or more by 24 would reach the sign bit. A file shorter than four bytes
  // is rejected through `read`.
  const uint32_t signature = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24;
  return read && signature == kZipLocalHeader;
}

// Whether the stream's next bytes are a package header; the stream stays after what was read.
bool ReadsAsPackage(IOrvStream* stream) {
  uint8_t header[kPackageHeaderSize] = {};
  uint32_t count = 0;
  // A stream may succeed with fewer bytes than asked for, so the count is checked too before the
  // header is examined.
  if (FAILED(stream->Read(header, sizeof header, &count)) || count != sizeof header) return false;
  return IsPackageHeader(header);
}

// "*.a;*.b" and "Name A|*.a|Name B|*.b" of the formats as new texts.
struct FormatLists {
  std::wstring masks;
  std::wstring filters;
};
// Formats named A and B with extensions ".a" and ".b" give the masks "*.a;*.b" and the filters
// "A|*.a|B|*.b".
FormatLists ListFormats(bool exporting) {
  FormatLists lists;
  const int count = exporting ? KIMCountExportFormats() : KIMCountImportFormats();
  for (int index = 0; index < count; ++index) {
    KimFormatEnumRecord record{};
    const int found = exporting ? KIMEnumerateExportFormatsW(index, &record) : KIMEnumerateImportFormatsW(index, &record);
    if (!found) continue;
    const std::wstring mask = std::wstring(L"*") + record.extension;
    // The separator depends on what is already in the list, not on the index, so a skipped first
    // format leaves no leading ';' or '|'.
    if (!lists.masks.empty()) {
      lists.masks += L';';
      lists.filters += L'|';
    }
    lists.masks += mask;
    lists.filters += record.name + (L"|" + mask);
  }
  return lists;
}

// The caller owns the copy and frees it with delete[]; the extra element holds the terminating
// zero.
wchar_t* CopyText(const std::wstring& text) {
  auto* copy = new wchar_t[text.size() + 1];
  std::wmemcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

template <typename Record>
IOrvIEFilterCaps* NewRecord() {
  return new (std::nothrow) Record;
}

}  // namespace

HRESULT CIECapsPlugIn::Register(IOrvGlobal* registrar, int32_t* release_after) {
  if (!registrar || !release_after) return E_INVALIDARG;
  *release_after = 1;
  using Make = IOrvIEFilterCaps* (*)();
  static constexpr Make kRecords[] = {NewRecord<CBmpIECaps>,   NewRecord<CWmfIECaps>, NewRecord<CKvd40IECaps>,
                                      NewRecord<CKvd30IECaps>, NewRecord<CKbrIECaps>, NewRecord<CHDropIECaps>};
  HRESULT result = S_OK;
  for (Make make : kRecords) {
    IOrvIEFilterCaps* record = make();
    if (!record) return E_OUTOFMEMORY;
    // This reference keeps the record alive during the registration; after the Release below, it
    // lives on only through references the registrar took.
    record->AddRef();
    const HRESULT registered = registrar->RegisterFilter(record, nullptr);
    record->Release();
    // A refused record does not stop the later ones from being registered; only the first failure
    // is kept for the answer.
    if (FAILED(registered) && SUCCEEDED(result)) result = registered;
  }
  return result;
}

void CLoadedText::Load(uint32_t id) {
  // The text held so far is given back first, so an object can be loaded again; pointers obtained
  // from get() before that are no longer valid.
  KvdFreeLoadedStringW(text_);
  text_ = KvdLoadStringW(nullptr, id);
}

CLoadedText::~CLoadedText() { KvdFreeLoadedStringW(text_); }

// `formats` may have at most two entries, the size of texts_ and formats_. The description is kept
// by reference and must outlive the record, as the constants above do.
CIECapsRecord::CIECapsRecord(const CapsDescription& description, std::initializer_list<CapsClipboardFormat> formats)
    : description_(description), count_(static_cast<uint32_t>(formats.size())) {
  if (description.filter_text) filter_text_.Load(description.filter_text);
  uint32_t index = 0;
  for (const CapsClipboardFormat& format : formats) {
    texts_[index][0].Load(format.first_text);
    texts_[index][1].Load(format.second_text);
    // The descriptor points into texts_, so these texts must not be loaded again while the record
    // is in use. Aspect, index and medium are set here to the values that IsFormat later compares
    // field by field.
    formats_[index] = {{format.format, nullptr, DVASPECT_CONTENT, -1, format.medium},
                       {texts_[index][0].get(), texts_[index][1].get()}};
    ++index;
  }
}

HRESULT CIECapsRecord::GetClassId(GUID* id) {
  if (!id) return E_POINTER;
  *id = *description_.plugin;
  return S_OK;
}

// Callers ask twice: a null array gives the number of descriptors, a second call fills them in.
// With too little room nothing is written; the metafile record answers 2 to the first call and 0
// to a call with room for 1.
uint32_t CIECapsRecord::GetFormats(tagOrvFormatDescriptor* formats, uint32_t room) {
  if (!formats) return count_;
  if (room < count_) return 0;
  for (uint32_t index = 0; index < count_; ++index) formats[index] = formats_[index];
  return count_;
}

HRESULT CIECapsRecord::IsFormat(const FORMATETC* format) {
  if (!format) return S_FALSE;
  for (uint32_t index = 0; index < count_; ++index) {
    if (SameFormat(*format, formats_[index].format)) return S_OK;
  }
  return S_FALSE;
}

HRESULT CIECapsRecord::OffersFirstFormat(IDataObject* data) {
  FORMATETC format = formats_[0].format;
  // The count guards records without clipboard formats, whose first descriptor is all zeros.
  // QueryGetData is compared with S_OK because S_FALSE also counts as success.
  return count_ > 0 && data->QueryGetData(&format) == S_OK ? S_OK : S_FALSE;
}

CBmpIECaps::CBmpIECaps() : CIECapsRecord(kBmp, {{CF_DIB, TYMED_HGLOBAL, 2411, 2410}}) {}

CBmpIECaps::~CBmpIECaps() {
  for (wchar_t* list : masks_) delete[] list;
  for (wchar_t* list : filters_) delete[] list;
}

// masks_ is the mark that a direction is built and is therefore set last. If the filter text
// cannot be copied, the masks are freed and the mark stays null, so the next call tries again
// instead of returning half a pair.
bool CBmpIECaps::BuildLists(bool exporting) {
  if (masks_[exporting]) return true;
  try {
    const FormatLists lists = ListFormats(exporting);
    wchar_t* masks = CopyText(lists.masks);
    try {
      filters_[exporting] = CopyText(lists.filters);
    } catch (const std::bad_alloc&) {
      delete[] masks;
      throw;
    }
    masks_[exporting] = masks;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The text belongs to the record and stays valid until the record is destroyed; null means that
// memory ran out.
const wchar_t* CBmpIECaps::GetExtensions(uint32_t exporting) {
  return BuildLists(exporting != 0) ? masks_[exporting != 0] : nullptr;
}

const wchar_t* CBmpIECaps::GetDescription(uint32_t exporting) {
  return BuildLists(exporting != 0) ? filters_[exporting != 0] : nullptr;
}

HRESULT CBmpIECaps::Test(const tagORVIESOURCE* source) {
  if (IsPath(source)) {
    tagKimFileInfo info{};
    return KIMGetInfoFileW(source->path, &info) ? S_OK : S_FALSE;
  }
  return IsDataObject(source) ? OffersFirstFormat(source->data_object) : S_FALSE;
}

// The order matters: Test asks a data object only for the first entry, so one offering just a
// metafile picture is answered with S_FALSE, although IsFormat accepts both formats.
CWmfIECaps::CWmfIECaps()
    : CIECapsRecord(kWmf, {{kClipboardEnhancedMetafile, TYMED_ENHMF, 2413, 2412},
                           {kClipboardMetafilePicture, TYMED_MFPICT, 2418, 2417}}) {}

HRESULT CWmfIECaps::Test(const tagORVIESOURCE* source) {
  if (IsPath(source)) return S_OK;
  return IsDataObject(source) ? OffersFirstFormat(source->data_object) : S_FALSE;
}

CKbrIECaps::CKbrIECaps() : CIECapsRecord(kKbr, {}) {}

HRESULT CKbrIECaps::Test(const tagORVIESOURCE* source) { return IsPath(source) ? S_OK : S_FALSE; }

CKvd30IECaps::CKvd30IECaps() : CIECapsRecord(kKvd30, {}) {}

HRESULT CKvd30IECaps::Test(const tagORVIESOURCE* source) {
  // StgIsStorageFile answers S_FALSE for a file that is no compound file, which SUCCEEDED would
  // let through.
  return IsPath(source) && StgIsStorageFile(source->path) == S_OK ? S_OK : S_FALSE;
}

// The number of a registered clipboard format is assigned at run time, so it is looked up by name
// when the record is made.
CKvd40IECaps::CKvd40IECaps()
    : CIECapsRecord(kKvd40, {{static_cast<CLIPFORMAT>(RegisterClipboardFormatW(kPackageClipboardFormat)),
                              TYMED_HGLOBAL, 2422, 2421}}) {}

HRESULT CKvd40IECaps::Test(const tagORVIESOURCE* source) {
  if (IsPath(source)) return StartsAsZip(source->path) ? S_OK : S_FALSE;
  if (IsStream(source)) return ReadsAsPackage(source->stream) ? S_OK : S_FALSE;
  return IsDataObject(source) ? OffersFirstFormat(source->data_object) : S_FALSE;
}

CHDropIECaps::CHDropIECaps() : CIECapsRecord(kHDrop, {{CF_HDROP, TYMED_HGLOBAL, 2415, 2414}}) {}

HRESULT CHDropIECaps::Test(const tagORVIESOURCE* source) {
  return IsDataObject(source) ? OffersFirstFormat(source->data_object) : S_FALSE;
}

}  // namespace vexport
