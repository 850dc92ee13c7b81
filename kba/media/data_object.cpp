// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/data_object.h"

#include <cstring>
#include <memory>
#include <new>

#include "kba/media/clipboard_formats.h"
#include "platform/win/global_memory.h"

namespace Kda {
namespace {

// A fresh copy of a global block (movable, zero-filled); null without memory.
HGLOBAL CopyBlock(HGLOBAL block) {
  const size_t size = GlobalSize(block);
  const void* from = GlobalLock(block);
  if (!from) return nullptr;
  const HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (copy) {
    std::memcpy(GlobalLock(copy), from, size);
    GlobalUnlock(copy);
  }
  GlobalUnlock(block);
  return copy;
}

void AddRefInterface(STGMEDIUM& medium) {
  if (medium.tymed == TYMED_ISTREAM && medium.pstm) medium.pstm->AddRef();
  if (medium.tymed == TYMED_ISTORAGE && medium.pstg) medium.pstg->AddRef();
}

}  // namespace

CDataObject::~CDataObject() {
  for (Entry& entry : entries_) Free(entry);
}

void CDataObject::Free(Entry& entry) {
  if (entry.owned) ReleaseStgMedium(&entry.medium);
}

const CDataObject::Entry* CDataObject::Find(const FORMATETC* format) const {
  if (!format) return nullptr;
  for (const Entry& entry : entries_) {
    // A request for one index (the contents of one of several virtual files) takes that entry
    // or one kept for every index; -1 takes the first of the format.
    if (entry.format.cfFormat == format->cfFormat && (entry.medium.tymed & format->tymed) != 0 &&
        entry.format.dwAspect == format->dwAspect &&
        (format->lindex == -1 || entry.format.lindex == -1 || entry.format.lindex == format->lindex)) {
      return &entry;
    }
  }
  return nullptr;
}

HRESULT CDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
  const Entry* entry = medium ? Find(format) : nullptr;
  if (!entry) return DV_E_FORMATETC;
  if (entry->format.cfFormat == CF_HDROP && entry->medium.tymed == TYMED_HGLOBAL) {
    // A file drop goes out as a copy that the receiver frees.
    *medium = STGMEDIUM{};
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = CopyBlock(entry->medium.hGlobal);
    return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
  }
  *medium = entry->medium;
  AddRefInterface(*medium);
  medium->pUnkForRelease = static_cast<IDataObject*>(this);
  AddRef();
  return S_OK;
}

HRESULT CDataObject::GetDataHere(FORMATETC* format, STGMEDIUM* medium) {
  if (!format || !medium || (format->tymed & (TYMED_ISTREAM | TYMED_ISTORAGE)) == 0) return DV_E_FORMATETC;
  const Entry* entry = Find(format);
  if (!entry) return DV_E_FORMATETC;
  if (entry->medium.tymed != TYMED_ISTREAM || medium->tymed != TYMED_ISTREAM || !medium->pstm) {
    return DV_E_TYMED;  // storages are copied by nothing here
  }
  STATSTG stat{};
  if (const HRESULT hr = entry->medium.pstm->Stat(&stat, STATFLAG_NONAME); FAILED(hr)) return hr;
  return entry->medium.pstm->CopyTo(medium->pstm, stat.cbSize, nullptr, nullptr);
}

HRESULT CDataObject::QueryGetData(FORMATETC* format) { return Find(format) ? S_OK : DV_E_FORMATETC; }

HRESULT CDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) { return DATA_S_SAMEFORMATETC; }

HRESULT CDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
  if (!release) return E_FAIL;
  return Store(format, medium);
}

HRESULT CDataObject::Store(FORMATETC* format, STGMEDIUM* medium) {
  if (!format || !medium) {
    for (Entry& entry : entries_) Free(entry);
    entries_.clear();
    return S_OK;
  }
  return Keep(Entry{*format, *medium});
}

HRESULT CDataObject::Keep(const Entry& kept) {
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    if (entry->format.cfFormat == kept.format.cfFormat && entry->medium.tymed == kept.medium.tymed &&
        entry->format.dwAspect == kept.format.dwAspect && entry->format.lindex == kept.format.lindex) {
      Free(*entry);
      entries_.erase(entry);
      break;
    }
  }
  Entry entry = kept;
  entry.format.ptd = nullptr;  // the caller's target device is not kept past the call
  try {
    entries_.push_back(entry);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) {
  if (!enumerator) return E_INVALIDARG;
  *enumerator = nullptr;
  if (direction != DATADIR_GET) return E_FAIL;
  std::vector<FORMATETC> formats;
  try {
    for (const Entry& entry : entries_) formats.push_back(entry.format);
  } catch (const std::bad_alloc&) {
    return E_FAIL;
  }
  return SUCCEEDED(SHCreateStdEnumFmtEtc(static_cast<UINT>(formats.size()), formats.data(), enumerator)) ? S_OK
                                                                                                         : E_FAIL;
}

HRESULT CDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return E_FAIL; }
HRESULT CDataObject::DUnadvise(DWORD) { return E_FAIL; }
HRESULT CDataObject::EnumDAdvise(IEnumSTATDATA**) { return E_FAIL; }

HRESULT CFileCutDataObject::Store(FORMATETC* format, STGMEDIUM* medium) {
  const HRESULT hr = CDataObject::Store(format, medium);
  const KdaClipboardFormats& formats = KdaFormats();
  if (FAILED(hr) || !format || format->cfFormat != formats.pasteSucceeded || medium->tymed != TYMED_HGLOBAL ||
      DataObj_GetDWORD(this, formats.pasteSucceeded, 0) != DROPEFFECT_MOVE ||
      DataObj_GetDWORD(this, formats.performedDropEffect, 0) != DROPEFFECT_MOVE) {
    return hr;
  }
  FORMATETC drop{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM files{};
  if (GetData(&drop, &files) != S_OK) return hr;
  if (const auto* block = static_cast<const DROPFILES*>(GlobalLock(files.hGlobal))) {
    const std::unique_ptr<DROPFILES[]> wide(DuplicateDROPFILESInUnicode(block, GlobalSize(files.hGlobal)));
    GlobalUnlock(files.hGlobal);
    if (wide) {
      callback_(reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(wide.get()) + wide[0].pFiles));
    }
  }
  ReleaseStgMedium(&files);
  return hr;
}

}  // namespace Kda
