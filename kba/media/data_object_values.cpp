// SPDX-License-Identifier: GPL-3.0-or-later
// Making data objects, small values in any data object, and wide copies of file drops.
#include <cstring>
#include <new>
#include <string>

#include "kba/drag_drop.h"
#include "kba/media/clipboard_formats.h"
#include "kba/media/data_object.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace Kda {
namespace {

FORMATETC GlobalFormat(UINT format) {
  return FORMATETC{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// Hands a new movable block holding the bytes to the data object under the format.
HRESULT SetBlock(IDataObject* data, UINT format, const void* bytes, size_t size) {
  if (!data) return E_INVALIDARG;
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!medium.hGlobal) return E_OUTOFMEMORY;
  void* memory = GlobalLock(medium.hGlobal);
  if (!memory) {
    GlobalFree(medium.hGlobal);
    return E_UNEXPECTED;
  }
  std::memcpy(memory, bytes, size);
  GlobalUnlock(medium.hGlobal);
  FORMATETC etc = GlobalFormat(format);
  const HRESULT hr = data->SetData(&etc, &medium, TRUE);
  if (FAILED(hr)) GlobalFree(medium.hGlobal);
  return hr;
}

// The names of a list of `Char`s from `offset`, up to the double terminator or the block's end.
template <typename Char>
std::basic_string<Char> ListOf(const BYTE* block, size_t size, size_t offset) {
  std::basic_string<Char> list;
  bool after_terminator = true;
  for (size_t at = offset; at + sizeof(Char) <= size; at += sizeof(Char)) {
    Char unit{};
    std::memcpy(&unit, block + at, sizeof unit);
    if (unit == Char{} && after_terminator) break;
    list.push_back(unit);
    after_terminator = unit == Char{};
  }
  if (!list.empty() && list.back() != Char{}) list.push_back(Char{});  // cut at the block's end
  return list;
}

}  // namespace

HRESULT CreateDataObject(IDataObject** out) { return MakeDataObject<CDataObject>(out); }

HRESULT CreateDataObject_FileCut(IDataObject** out, PasteCallback callback) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!callback) return E_INVALIDARG;
  IDataObject* data = new (std::nothrow) CFileCutDataObject(callback);
  if (!data) return E_OUTOFMEMORY;
  data->AddRef();
  if (const HRESULT hr = DataObj_SetDWORD(data, KdaFormats().preferredDropEffect, DROPEFFECT_MOVE); FAILED(hr)) {
    data->Release();
    return hr;
  }
  *out = data;
  return S_OK;
}

DWORD DataObj_GetDWORD(IDataObject* data, UINT format, DWORD defaultValue) {
  if (!data) return defaultValue;
  FORMATETC etc = GlobalFormat(format);
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&etc, &medium))) return defaultValue;
  DWORD value = defaultValue;
  if (medium.tymed == TYMED_HGLOBAL && GlobalSize(medium.hGlobal) >= sizeof value) {
    if (const void* memory = GlobalLock(medium.hGlobal)) {
      std::memcpy(&value, memory, sizeof value);
      GlobalUnlock(medium.hGlobal);
    }
  }
  ReleaseStgMedium(&medium);
  return value;
}

HRESULT DataObj_SetDWORD(IDataObject* data, UINT format, DWORD value) {
  return SetBlock(data, format, &value, sizeof value);
}

BOOL DataObj_QueryGet(IDataObject* data, UINT format, DWORD medium) {
  if (!data) return FALSE;
  FORMATETC etc{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, medium};
  return data->QueryGetData(&etc) == S_OK ? TRUE : FALSE;
}

HRESULT DataObj_SetDropDescription(IDataObject* data, DROPIMAGETYPE type, const wchar_t* message,
                                   const wchar_t* insert) {
  if (!data || !message || !insert) return E_INVALIDARG;
  const KdaClipboardFormats& formats = KdaFormats();
  if (DataObj_GetDWORD(data, formats.dragImageMarker, 0) == 0) return S_FALSE;
  DROPDESCRIPTION description{};
  description.type = type;
  std::wcsncpy(description.szMessage, message, MAX_PATH - 1);
  std::wcsncpy(description.szInsert, insert, MAX_PATH - 1);
  return SetBlock(data, formats.dropDescription, &description, sizeof description);
}

HRESULT DataObj_SetDropUpdatedJournalHint(IDataObject* data, DWORD value) {
  return DataObj_SetDWORD(data, KdaFormats().journalHint, value);
}

DWORD DataObj_GetDropUpdatedJournalHint(IDataObject* data) {
  return DataObj_GetDWORD(data, KdaFormats().journalHint, 0);
}

DROPFILES* DuplicateDROPFILESInUnicode(const DROPFILES* drop, size_t blockSize) {
  if (!drop || blockSize < sizeof(DROPFILES) || drop->pFiles > blockSize) return nullptr;
  const auto* block = reinterpret_cast<const BYTE*>(drop);
  std::wstring list;
  try {
    if (drop->fWide) {
      list = ListOf<wchar_t>(block, blockSize, drop->pFiles);
    } else {
      // Narrow names are in the system's code page (UTF-8 here).
      const std::string narrow = ListOf<char>(block, blockSize, drop->pFiles);
      list = kp::Utf8ToWide(narrow);
    }
    list.push_back(L'\0');  // the list's closing terminator
    const size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    auto* copy = new DROPFILES[(bytes + sizeof(DROPFILES) - 1) / sizeof(DROPFILES)];
    *copy = DROPFILES{sizeof(DROPFILES), drop->pt, drop->fNC, TRUE};
    std::memcpy(reinterpret_cast<BYTE*>(copy) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    return copy;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace Kda
