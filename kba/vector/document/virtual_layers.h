// SPDX-License-Identifier: GPL-3.0-or-later
// `COrvVirtualLayers`: the one place where a document's layers are added, deleted, moved, named
// and switched (on every page at once), and where the settings of the page setup are read and
// written as properties of six virtual layers (grid, guide lines, master-page guide lines,
// master page, display elements, page setup).
#pragma once

#include <cstdint>

#include "kba/orv_document.h"
#include "kba/orv_unknown.h"

class COrvDocument;
class CKWDoc;

// The draw-state bits of the display elements a mask of the page setup selects (registration
// marks, crop marks, page information, date, colour bars).
uint32_t KvdDisplayElementBits(uint32_t mask);

class COrvVirtualLayers final : public COrvUnknown<IOrvVirtualLayers, IID_IOrvVirtualLayers> {
 public:
  explicit COrvVirtualLayers(COrvDocument* document) : document_(document) {}

  HRESULT AddLayer(int32_t after, int32_t* index, const uint32_t* ids, const int64_t* values, uint32_t count) override;
  HRESULT AddLayerFromRecord(int32_t after, int32_t* index, tagORVLAYER_RT* record) override;
  HRESULT DeleteLayer(int32_t index) override;
  HRESULT MoveLayer(int32_t from, int32_t to) override;
  HRESULT GetLayerRange(int32_t* lowest, int32_t* last) override;
  HRESULT IsPropertySupported(int32_t layer, uint32_t id, int32_t* writable) override;
  HRESULT Properties(int32_t set, int32_t layer, const uint32_t* ids, int64_t* values, uint32_t count) override;
  HRESULT PropertiesBatch(int32_t set, const tagORVVLBATCH* batch) override;
  HRESULT SetCurrentLayer(int32_t index) override;
  HRESULT GetCurrentLayer(int32_t* index) override;
  HRESULT GetPageSetup(tagORVPAGESETUP* setup) override;
  HRESULT SetPageSetup(const tagORVPAGESETUP* setup) override;
  HRESULT RestoreLayer(tagORVLAYERHOLD* hold) override;
  HRESULT DetachLayer(int32_t index, tagORVLAYERHOLD** out) override;
  HRESULT FreeDetachedLayer(tagORVLAYERHOLD* hold) override;
  HRESULT BeginEndUpdate(int32_t begin) override;

 private:
  // Tool events 401 to 409 wait while a bulk update is open.
  void Notify(uint32_t code, const void* payload);
  void NotifyLayer(uint32_t code, int32_t layer);
  void NotifyTwo(uint32_t code, int32_t first, int32_t second);
  int32_t LayerCount();
  HRESULT GetReal(int32_t layer, uint32_t id, int64_t* value);
  HRESULT SetReal(int32_t layer, uint32_t id, int64_t value);
  HRESULT GetVirtual(int32_t layer, uint32_t id, int64_t* value);
  // Stores a property of a virtual layer, then shows it in the document's views.
  HRESULT SetVirtual(int32_t layer, uint32_t id, int64_t value);
  HRESULT StoreVirtual(int32_t layer, uint32_t id, int64_t value);
  // The views' draw-state bits or redraws that follow a changed property.
  void ShowInViews(int32_t layer, uint32_t id, const tagORVPAGESETUP& former, const tagORVPAGESETUP& setup);
  // The page and its margin guide lines follow the page setup.
  void ApplyPageSize();
  void PlaceMarginGuides();
  HRESULT TakeOut(int32_t index, tagORVLAYERHOLD** out);

  COrvDocument* const document_;  // the owner; not counted
  int32_t bulk_ = 0;
};
