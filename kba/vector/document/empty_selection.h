// SPDX-License-Identifier: GPL-3.0-or-later
// `CEmptySelection`, the selection a document makes by class until the editor's selection
// takes its class: it never holds an object. Its figures say so (no entries, no layer, quiet),
// every operation on selected objects finds none (S_FALSE), picking selects nothing (S_FALSE)
// and every command is unavailable.
#pragma once

#include "kba/orv_selection.h"
#include "kba/orv_unknown.h"

class CEmptySelection : public COrvUnknown<IOrvSelection, IID_IOrvSelection> {
 public:
  CEmptySelection();

  HRESULT Init(IUnknown* document) override;
  HRESULT QueryCommandStatus(const uint32_t* ids, void** params, uint32_t count, int32_t argument, int32_t layer,
                             int32_t* status) override;
  HRESULT SelectAll(uint32_t) override { return S_FALSE; }
  HRESULT DeselectAll() override { return S_OK; }
  HRESULT Select(const tagOBJECTDATA*) override { return S_FALSE; }
  HRESULT Deselect(const tagOBJECTDATA*) override { return S_FALSE; }
  HRESULT InvertSelection() override { return S_FALSE; }
  HRESULT SelectAtPoint(uint32_t, const POINT*, uint32_t, int32_t) override { return S_FALSE; }
  HRESULT SelectInRect(uint32_t, const RECT*, int32_t) override { return S_FALSE; }
  HRESULT SelectLayer(uint32_t, int32_t, int32_t) override { return S_FALSE; }
  HRESULT DeselectLayer(uint32_t, int32_t) override { return S_FALSE; }
  HRESULT SelectByType(uint32_t, uint32_t, uint32_t, const int32_t*) override { return S_FALSE; }
  HRESULT DeleteObjects() override { return S_FALSE; }
  HRESULT ArrangeObjects(uint32_t, uint32_t, uint32_t) override { return S_FALSE; }
  HRESULT DuplicateObjects(const tagTRANSFORMMATRIX2D*) override { return S_FALSE; }
  HRESULT ArrayCopy(IOrvEnumTransformPath*) override { return S_FALSE; }
  HRESULT CopyAlongCurve(int32_t, int32_t, int32_t) override { return S_FALSE; }
  HRESULT MoveToLayer(int32_t) override { return S_FALSE; }
  HRESULT ConvertToCurves() override { return S_FALSE; }
  HRESULT BringToFront() override { return S_FALSE; }
  HRESULT BringForward() override { return S_FALSE; }
  HRESULT SendToBack() override { return S_FALSE; }
  HRESULT SendBackward() override { return S_FALSE; }
  HRESULT Group() override { return S_FALSE; }
  HRESULT Ungroup() override { return S_FALSE; }
  HRESULT Combine() override { return S_FALSE; }
  HRESULT BreakApart() override { return S_FALSE; }
  HRESULT CreateBlend(int32_t, float, int32_t) override { return S_FALSE; }
  HRESULT RemoveBlend() override { return S_FALSE; }
  HRESULT ReverseBlend() override { return S_FALSE; }
  HRESULT PackObjects(tagORVTRANSPORTHEADER_RT*** out, uint32_t* count, uint32_t record_type,
                      int32_t no_styles) override;
  HRESULT FreePackedObjects(tagORVTRANSPORTHEADER_RT** records, uint32_t count) override;
  HRESULT CombinePolygons(int32_t, int32_t, tagORVTRANSPORTHEADER_RT**, uint32_t) override { return S_FALSE; }
  HRESULT LockObjects() override { return S_FALSE; }
  HRESULT UnlockObjects() override { return S_FALSE; }
  HRESULT UnlockPage(uint32_t) override { return S_FALSE; }
  HRESULT GetInfo(const tagSELECTIONINFO** out) override;

 protected:
  tagSELECTIONINFO info_{};
};

// The selection's constructor for the engine's table of classes (no reference).
IUnknown* KvdConstructSelection(int kind);
