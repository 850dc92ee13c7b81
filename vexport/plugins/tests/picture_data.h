// SPDX-License-Identifier: GPL-3.0-or-later
// A data object offering one metafile picture (CF_METAFILEPICT in a block it keeps and frees);
// the metafile stays its creator's.
#pragma once

#include "kba/orv_unknown.h"
#include "platform/gdi/metafile.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"

namespace vexport::test {

// Handed-out media share the one block instead of getting copies, so a receiver must not free or
// change it. The object's reference count decides how long the block lives.
class PictureData final : public COrvUnknown<IDataObject, IID_IDataObject> {
 public:
  // Copies the METAFILEPICT but only the handle of its metafile, so the creator must keep the
  // metafile alive for as long as the picture is used.
  explicit PictureData(const METAFILEPICT& picture) : block_(GlobalAlloc(GMEM_MOVEABLE, sizeof picture)) {
    *static_cast<METAFILEPICT*>(GlobalLock(block_)) = picture;
    GlobalUnlock(block_);
  }
  ~PictureData() override { GlobalFree(block_); }
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    medium->tymed = TYMED_MFPICT;
    medium->hGlobal = block_;
    // With pUnkForRelease set, ReleaseStgMedium calls Release on this object instead of freeing
    // the block. The AddRef below pays for that call and keeps the block valid while the medium is
    // out.
    medium->pUnkForRelease = this;
    AddRef();
    return S_OK;
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(FORMATETC* format) override {
    // tymed is a set of bits, so a request that accepts other media as well is still answered.
    return format->cfFormat == 3 && (format->tymed & TYMED_MFPICT) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  HGLOBAL block_;
};

}  // namespace vexport::test
