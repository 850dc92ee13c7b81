// SPDX-License-Identifier: GPL-3.0-or-later
// A page of the older document: its layers bottom first, its guide lines in the order they were
// put, the active layer, whether the master page shows under it, and a stored view.
#pragma once

#include <cstdint>

#include "platform/win/types.h"
#include "vexport/model/obj_base.h"

struct IOrvProgress;
struct IOrvTransportCore;

namespace vexport {

class CGLine;
struct tagBOUNDRECT;
class CKWLayer;
class CNode;
class CStdServer;

namespace view {
class CMapper;
}

constexpr uint32_t kTypePage = 3;

// A view kept with a page: a rectangle in document units and a switch of the client's.
struct tagPAGEVIEW {
  int32_t left, top, right, bottom, view_switch;
};

class CKWPage : public CObjBase {
 public:
  static constexpr uint32_t kVersion = 1;

  CKWPage();
  // Releases the layers (with their objects) and the guide lines.
  ~CKWPage() override;

  uint32_t GetType() override { return kTypePage; }
  uint32_t GetVersion() override { return kVersion; }
  // The layers and guide lines (their parent the page's), the master switch, the view's validity
  // and the view; a record of version 0 keeps the view among seven integers. The result of
  // reading the layers.
  int32_t Load(CStream* stream, LoadContext* context) override;
  // The same fields; with selected-only an empty guide list. The context's value goes to the
  // layers. 0, or the error of a layer that could not be written.
  int32_t Save(CStream* stream, SaveContext* context) override;

  // Passed on to every layer.
  void SetSaveSelected(int32_t on);
  // The first layer of exactly that name becomes active: 1; 0 (nothing changes) for none.
  int32_t SetActiveLayer(const char* name);
  CNode* GetActiveLayer() const { return active_layer_; }
  // The active layer was taken off the page.
  void ClearActiveLayer() { active_layer_ = nullptr; }
  CStdServer* GetLayerList() const { return layers_; }
  CStdServer* GetGuideList() const { return guides_; }

  // A new segment at the end of the guide list; its node, null without memory.
  CNode* AddHorizontalGuide(int32_t position, int32_t from, int32_t to, int32_t highlighted, int32_t locked);
  CNode* AddVerticalGuide(int32_t position, int32_t from, int32_t to, int32_t highlighted, int32_t locked);
  CNode* GetFirstGuide();
  CNode* GetNextGuide(CNode* guide);
  // Kind (1 horizontal) and position; from and to for a segment.
  int32_t MoveGuide(CNode* guide, int32_t kind, int32_t position, int32_t from, int32_t to);
  // Every guide line draws itself within the area, highlighted with `mode`.
  void DrawGuides(HDC dc, const view::CMapper* mapper, const tagBOUNDRECT* area, int32_t mode);
  // Offers the point to every guide in order with `snap_distance` pixels of the mapper as the
  // tolerance; the nearest guide of each axis wins. 1 when one pulled.
  int32_t SnapToGuides(const view::CMapper* mapper, const POINT* point, POINT* out, int32_t* best_x, int32_t* best_y,
                       int32_t snap_distance);

  // The page for the transport: a begin record with the view (the given record, or the page's
  // own while valid, moved by the canvas offset), the guides record, every layer from the
  // bottom, the end record. The first failure of a layer, else the result of sending the end.
  int32_t ExportToTransport(IOrvTransportCore* core, void* style_map, const POINT* origin, IOrvProgress* progress,
                            uint32_t* counter, uint32_t total, const int32_t* view_record, POINT canvas_offset);

  int32_t master_shown = 1;
  int32_t view_valid = 0;
  tagPAGEVIEW view{};

 private:
  CNode* AddGuide(CGLine* line);
  HRESULT SendBegin(IOrvTransportCore* core, void* style_map, const int32_t* view_record, POINT canvas_offset);
  // Nothing without guide lines.
  HRESULT SendGuides(IOrvTransportCore* core, void* style_map, POINT canvas_offset);

  CStdServer* layers_;
  CStdServer* guides_;
  CNode* active_layer_ = nullptr;
  int32_t selected_only_ = 0;
};

// The page and layer objects a node holds, or null.
CKWPage* PageOf(CNode* node);
CKWLayer* LayerOf(CNode* node);

}  // namespace vexport
