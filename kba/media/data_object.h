// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's data object: it keeps every format put into it, in the order they came, and
// hands them out again; the variant for cut files calls back when a paste target moved them,
// and the page engine's variant makes files of its documents on request. Its format
// enumerator is the window layer's standard one.
#pragma once

#include <new>
#include <vector>

#include "kba/drag_drop.h"
#include "kba/orv_unknown.h"

namespace Kda {

class CDataObject : public COrvUnknown<IDataObject, IID_IDataObject> {
 public:
  ~CDataObject() override;

  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT QueryGetData(FORMATETC* format) override;
  HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
  HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override;
  HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
  HRESULT DUnadvise(DWORD connection) override;
  HRESULT EnumDAdvise(IEnumSTATDATA** enumerator) override;

 protected:
  struct Entry {
    FORMATETC format;
    STGMEDIUM medium;     // its release object is the caller's
    bool owned = true;    // false: a format answered on request, whose medium is empty
  };

  // Keeps the medium under the format (SetData's work).
  virtual HRESULT Store(FORMATETC* format, STGMEDIUM* medium);
  // Keeps the entry in place of one of the same format, medium, aspect and index.
  HRESULT Keep(const Entry& entry);
  // The first entry of the format number and aspect whose medium is among the asked ones; an
  // entry of index -1 answers every index.
  const Entry* Find(const FORMATETC* format) const;

 private:
  static void Free(Entry& entry);

  std::vector<Entry> entries_;
};

// A new data object of the class, made from the arguments, with one reference; E_INVALIDARG
// for a null out pointer, E_OUTOFMEMORY.
template <typename Object, typename... Arguments>
HRESULT MakeDataObject(IDataObject** out, Arguments... arguments) {
  if (!out) return E_INVALIDARG;
  *out = new (std::nothrow) Object(arguments...);
  if (!*out) return E_OUTOFMEMORY;
  (*out)->AddRef();
  return S_OK;
}

class CFileCutDataObject : public CDataObject {
 public:
  explicit CFileCutDataObject(PasteCallback callback) : callback_(callback) {}

 protected:
  HRESULT Store(FORMATETC* format, STGMEDIUM* medium) override;

 private:
  PasteCallback callback_;
};

}  // namespace Kda
