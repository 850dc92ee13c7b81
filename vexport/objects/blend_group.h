// SPDX-License-Identifier: GPL-3.0-or-later
// A blend: a group of two drawing objects, the start and the end, between which intermediate
// shapes are drawn and hit-tested, never stored: outline, fill and pen move step by step from
// the start to the end along a path (the spine) that runs from the start's centroid to the
// end's, turning as they go. It is exported as a blend-begin record, the start, the spine and
// the end, and a group-end record.
#pragma once

#include <cstdint>

#include "vexport/model/multi_color.h"
#include "vexport/model/undo.h"
#include "vexport/objects/obj_group.h"
#include "vexport/objects/pline.h"

namespace vexport {

constexpr uint32_t kRecordBlendBegin = 67;

class CBlendGroup : public CObjGroup {
 public:
  CBlendGroup();
  // Lets the spine and the ramp go.
  ~CBlendGroup() override;

  void SetParent(CObjBase* document) override;
  // The group's form, the steps and the angle, then the ramp and the spine as object blocks;
  // a loaded spine does not join its ends by itself.
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;
  uint32_t GetType() override { return kTypeBlendGroup; }
  // With exactly two members: the blend-begin record, the start, the spine and the end, each
  // on its own, and the group-end record (0). A degenerate member sends the other alone (0);
  // a blend that may not go alone or has not two members sends nothing (1).
  int32_t Export(IOrvTransportCore* core, void* style_map, const POINT* origin) override;
  // The start, the intermediate shapes and the end (mode 1: all black). 1.
  int32_t DrawContent(HDC dc, const view::CMapper* mapper, const RECT* update, const view::ShapeContext* context,
                      int32_t mode) override;
  // Misses within 3 pixels outside the bounds and on the end object (which takes the hit
  // itself); else 1 on an intermediate shape.
  int32_t HitTest(POINT point, const view::CMapper* mapper, uint32_t flags) override;
  int32_t HitTestEx(POINT, const view::CMapper*, uint32_t, int32_t* code) override {
    if (code != nullptr) *code = 0;
    return 0;
  }
  // The spine anchored first; then its bounds grown by half the larger member diagonal and by
  // the pens; the geometry the members' union.
  void ComputeBounds() override;
  // With two members, theirs too.
  void InvalidateBounds() override;
  // Counted as a grouped object inside a group, else as a group and as a blend.
  void Select(int32_t on, tagSELECTINFO* selection) override;
  // Records the spine's nodes (an edit of the blend is an edit of its spine).
  void SaveUndo(const UndoLocation* where) override;

  // Node editing goes to the spine; when a release leaves the spine's ends off the centroids
  // of the start and the end, those objects move onto them, each move recorded for undo at
  // the member's place when the document records undo.
  int32_t EditMouseDown(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                        CNode* page) override;
  void EditMouseMove(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                     CNode* page) override;
  void EditMouseUp(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                   CNode* page) override;

  // Each change below records how to undo it while the document records and the location is
  // whole. New steps and angle; the bounds computed again.
  void SetParams(int32_t steps, int32_t angle, const UndoLocation* where);
  // A deep copy of the ramp.
  void SetColorRamp(const CMultiColorData& ramp, const UndoLocation* where);
  // The ramp's first stop takes the start's solid fill colour and its last stop the end's (an
  // end whose fill is not solid leaves its stop).
  void UpdateRampEnds();
  // The spine's nodes become copies of the given ones, with its two closed flags.
  void SetPathNodes(CStdServer* nodes, int32_t closed, int32_t closed_path, const UndoLocation* where);
  // The start and the end change places, the spine and the ramp run the other way.
  void Reverse(const UndoLocation* where);
  // Takes the spine (owned from now on), replacing any held.
  void SetPath(CPLine* path);
  CPLine* GetPath() const { return path_; }
  // Moves the spine's ends onto the centroids of the start and the end, scaling it between them.
  void AnchorPath();
  int32_t Steps() const { return steps_; }
  int32_t Angle() const { return angle_; }
  const CMultiColorData* Ramp() const { return ramp_; }

 private:
  // The start and the end, or false without exactly two members.
  bool Ends(CKWObject** start, CKWObject** end);
  // An undo record of `kind` (1 reverse, 2 steps and angle, 3 ramp) with the present values.
  void PushUndo(const UndoLocation* where, int32_t kind);

  int32_t steps_ = 5;
  int32_t angle_ = 0;
  CMultiColorData* ramp_;
  CPLine* path_ = nullptr;
};

// Undoes a change of a blend: kind 1 reverses it again, kind 2 puts its steps and angle back,
// kind 3 its ramp; each through the blend's own change, which records the inverse.
class CUndoBlendParam : public CUndoBase {
 public:
  ~CUndoBlendParam() override;
  uint32_t GetType() override { return kTypeUndoBlendParam; }
  void Apply(tagBOUNDRECT* redraw, int32_t* changed) override;
  // The ramp is copied.
  void Set(int32_t kind, int32_t steps, int32_t angle, const CMultiColorData* ramp);

 private:
  int32_t kind_ = 0;
  int32_t steps_ = 0;
  int32_t angle_ = 0;
  CMultiColorData* ramp_ = nullptr;
};

}  // namespace vexport
