// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in answering the document interface for tests of the engine's services: every
// operation answers E_NOTIMPL (the page count -1) unless a test's own document overrides it.
#pragma once

#include "kba/orv_document.h"
#include "kba/orv_unknown.h"

namespace kelvo::test {

// Supplies a document object that keeps no data and ignores its arguments, so a test derives from
// it and overrides just the operations its service calls. The interface and its identifier go to
// the COrvUnknown base as template arguments, and the class adds no reference counting of its own.
// No call depends on an earlier one, since nothing is stored between calls. Output parameters are
// left unwritten, so a caller must check the result or set its variables beforehand. Each method
// is marked override, so a changed signature in IOrvDocument stops the build here until this class
// follows.
class DocumentDouble : public COrvUnknown<IOrvDocument, IID_IOrvDocument> {
 public:
  HRESULT Create(int32_t, int32_t, int32_t, const GUID*, const SIZE*) override { return E_NOTIMPL; }
  HRESULT Activate() override { return E_NOTIMPL; }
  HRESULT Deactivate() override { return E_NOTIMPL; }
  HRESULT GetGuideLines(struct IOrvGuideLines**) override { return E_NOTIMPL; }
  HRESULT GetVirtualLayers(struct IOrvVirtualLayers**) override { return E_NOTIMPL; }
  // The pointer is not set to null on this failure; a service that looks up styles through the
  // document needs an override that does fill it.
  HRESULT GetStyleManager(IOrvStyleManager**) override { return E_NOTIMPL; }
  HRESULT GetUIManager(IOrvUIManager**) override { return E_NOTIMPL; }
  HRESULT GetSelection(IOrvSelection**) override { return E_NOTIMPL; }
  HRESULT GetZoomStorage(IOrvZoomStorage**) override { return E_NOTIMPL; }
  HRESULT GetPages(struct IOrvPages**) override { return E_NOTIMPL; }
  HRESULT GetUndoManager(IOrvUndoManager**) override { return E_NOTIMPL; }
  HRESULT GetThreadId(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetThread() override { return E_NOTIMPL; }
  // This is a plain number, so FAILED checks do not apply. A signed loop from 0 while i < -1 runs
  // no times, yet -1 stays distinct from the 0 of an empty document; converted to uint32_t it
  // becomes 4294967295.
  int32_t GetPageCount() override { return -1; }
  HRESULT AddPageAfter(int32_t) override { return E_NOTIMPL; }
  HRESULT InsertPage(int32_t, int32_t*, const tagORVPAGE_RT*) override { return E_NOTIMPL; }
  HRESULT LoadGuideLines(int32_t, const tagORVGUIDELINES_RT*) override { return E_NOTIMPL; }
  HRESULT DeletePage(int32_t) override { return E_NOTIMPL; }
  HRESULT RestorePage(tagORVPAGEHOLD*) override { return E_NOTIMPL; }
  // No hold is handed out, so a caller has nothing to pass to RestorePage or FreeDetachedPage
  // after this result.
  HRESULT DetachPage(int32_t, tagORVPAGEHOLD**) override { return E_NOTIMPL; }
  HRESULT FreeDetachedPage(tagORVPAGEHOLD*) override { return E_NOTIMPL; }
  HRESULT DrawPage(HDC, void*, const RECT*, int32_t, const RECT*, const RECT*, HRGN, const void*, int32_t, int32_t, const tagCOLORDATALITE*, int32_t, void*) override { return E_NOTIMPL; }
  HRESULT PrintPages(HDC, const void*, void*, const char*, void*) override { return E_NOTIMPL; }
  HRESULT RenderPageToBitmap(void*, BITMAPINFOHEADER*, const RECT*, int32_t, const RECT*, const RECT*, HRGN, const void*, int32_t, int32_t, const tagCOLORDATALITE*, int32_t, void*) override { return E_NOTIMPL; }
  HRESULT CreateMetafile(void*, int32_t, const RECT*, const RECT*, HRGN, const void*, int32_t, int32_t, int32_t, void*) override { return E_NOTIMPL; }
  HRESULT CreateEnhMetafile(void*, int32_t, const RECT*, const RECT*, HRGN, const void*, int32_t, int32_t, int32_t, void*) override { return E_NOTIMPL; }
  // Neither the callback nor its context is kept, so SetDirty below has nothing to notify.
  HRESULT SetDirtyCallback(KvdDirtyCallback, void*) override { return E_NOTIMPL; }
  HRESULT SetDirty(int32_t) override { return E_NOTIMPL; }
  // No reference is taken on the object, so its lifetime stays wholly with the caller.
  HRESULT InsertObject(IUnknown*, int32_t, int32_t, tagOBJECTDATA*) override { return E_NOTIMPL; }
  HRESULT InsertObjectAt(IUnknown*, const tagOBJECTDATA*, int32_t, tagOBJECTDATA*) override { return E_NOTIMPL; }
  HRESULT InsertObjectInView(IUnknown*, IOrvView*, tagOBJECTDATA*) override { return E_NOTIMPL; }
  HRESULT MoveObject(tagOBJECTDATA*, const tagOBJECTDATA*, int32_t) override { return E_NOTIMPL; }
  HRESULT MoveObjectToLayer(tagOBJECTDATA*, uint32_t) override { return E_NOTIMPL; }
  HRESULT DeleteObjects(tagOBJECTDATA*, uint32_t) override { return E_NOTIMPL; }
  HRESULT RestoreObjects(tagORVDETACHEDOBJECTS*) override { return E_NOTIMPL; }
  HRESULT DetachObjects(const tagOBJECTDATA*, uint32_t, tagORVDETACHEDOBJECTS**) override { return E_NOTIMPL; }
  // Nothing is released here: a record that a test made itself is still the test's to free.
  HRESULT FreeDetachedObjects(tagORVDETACHEDOBJECTS*) override { return E_NOTIMPL; }
  HRESULT GetOutermostGroup(const tagOBJECTDATA*, tagOBJECTDATA*) override { return E_NOTIMPL; }
  HRESULT DissolveSmallGroup(tagOBJECTDATA*, uint32_t*) override { return E_NOTIMPL; }
  HRESULT Ungroup(tagOBJECTDATA*) override { return E_NOTIMPL; }
  // The input point is not copied to the outputs, so a caller that ignores the failure goes on
  // with whatever its own points held.
  HRESULT SnapPoint(IOrvMapper*, int32_t, const POINT*, POINT*, POINT*, uint32_t) override { return E_NOTIMPL; }
  HRESULT SnapPointOnLine(IOrvMapper*, int32_t, const POINT*, POINT*, POINT*, uint32_t, const POINT*, const POINT*) override { return E_NOTIMPL; }
  HRESULT GetUnit(IOrvUnit**) override { return E_NOTIMPL; }
  HRESULT GetPageRect(RECT*) override { return E_NOTIMPL; }
  // E_NOTIMPL is a failure code, so a caller testing with FAILED sees an error here, not a search
  // that found nothing.
  HRESULT FindObjectAtPoint(const POINT*, int32_t, int32_t, int32_t, tagOBJECTDATA*, int32_t*) override { return E_NOTIMPL; }
  HRESULT GetPageBounds(int32_t, uint32_t, RECT*, RECT*, RECT*) override { return E_NOTIMPL; }
  HRESULT GetObjectRects(const tagOBJECTDATA*, RECT*, RECT*, RECT*) override { return E_NOTIMPL; }
  HRESULT GetObjectInterface(const tagOBJECTDATA*, void**) override { return E_NOTIMPL; }
  HRESULT GetStatistics(tagORVSTATISTICS*) override { return E_NOTIMPL; }
  HRESULT RefreshTools() override { return E_NOTIMPL; }
  HRESULT OnToolEvent(uint32_t, const void*) override { return E_NOTIMPL; }
  HRESULT CreateObjectEnum(int32_t, int32_t, IOrvObjectEnum**) override { return E_NOTIMPL; }
};

}  // namespace kelvo::test
