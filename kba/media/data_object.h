// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's data object: it keeps every format put into it, in the order they came, and
// hands them out again; the variant for cut files calls back when a paste target moved them.
// Its format enumerator is the window layer's standard one.
#pragma once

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
  // Keeps the medium under the format (SetData's work).
  virtual HRESULT Store(FORMATETC* format, STGMEDIUM* medium);

 private:
  struct Entry {
    FORMATETC format;
    STGMEDIUM medium;          // its release object is the caller's
  };
  // The first entry of the format number and aspect whose medium is among the asked ones.
  const Entry* Find(const FORMATETC* format) const;
  static void Free(Entry& entry);

  std::vector<Entry> entries_;
};

class CFileCutDataObject : public CDataObject {
 public:
  explicit CFileCutDataObject(PasteCallback callback) : callback_(callback) {}

 protected:
  HRESULT Store(FORMATETC* format, STGMEDIUM* medium) override;

 private:
  PasteCallback callback_;
};

}  // namespace Kda
