// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every drawing object of the older document: the pen, fill and shadow it always
// owns and the optional transparency ramp, the rotation angle, a block of caller data, the
// cached bounds and outline, the links to an owning group and the member flags of compound
// objects, and the key state of interactive editing. Style changes record undo while the
// document records; the stored form carries the styles as object blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/types.h"
#include "vexport/model/server.h"
#include "vexport/model/styles.h"
#include "vexport/objects/bound_rect.h"

struct IOrvTransportCore;
struct tagORVTRANSPORTHEADER_RT;

namespace vexport {

class CKWDoc;
class XOrvaneObject;
struct IOrvaneObject;

namespace view {
class CMapper;
struct ShapeContext;
}


constexpr uint32_t kTypeKWObject = 5;
constexpr uint32_t kTypeKWObject4P = 6;
constexpr uint32_t kTypeKWObject2P = 7;
constexpr uint32_t kTypeGroup = 30;
constexpr uint32_t kTypePathGroup = 31;
constexpr uint32_t kTypeBlendGroup = 32;

// Where an object lies in its document, for the undo records of an edit; an edit records
// nothing unless all three are given.
struct UndoLocation {
  CNode* page;
  CNode* layer;
  CNode* object;
};

// Objects of each drawing type, as a selection counts them.
struct tagTYPECOUNTS {
  uint32_t polylines, rectangles, ellipses, stars, polygons, bitmaps, metafiles, ole_objects, tables,
      paragraph_texts, artistic_texts, groups, path_groups, blend_groups;
};

// What a selection learns of the objects selected into it.
struct tagSELECTINFO {
  float angle;
  uint32_t blend_members;
  // Selected groups that lie in no group / that are members of a group, and the leaf members
  // of the selected groups.
  uint32_t groups;
  uint32_t grouped_groups;
  uint32_t group_members;
  // The selected shapes by type, and the ends of a path of exactly one segment (then set).
  tagTYPECOUNTS shapes;
  int32_t single_segment;
  POINT segment_start, segment_end;
};

// The angle parameter of a fill (0 for none).
int32_t FillAngleOf(const CFillStyle* fill);

class CKWObject : public CObjBase {
 public:
  static constexpr uint32_t kVersion = 3;
  // The load result after the progress sink asked to cancel.
  static constexpr int32_t kLoadCancelled = 0x10009;

  CKWObject();
  ~CKWObject() override;

  // The document, handed on to the styles.
  void SetParent(CObjBase* document) override;
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;
  uint32_t GetVersion() override { return kVersion; }
  uint32_t GetType() override { return kTypeKWObject; }

  // The object's face for the page engine, with a reference added; null when memory runs out.
  IOrvaneObject* GetInterface();

  // Non-zero for an object with nothing to show, which export skips.
  virtual int32_t IsDegenerate() { return 0; }
  // Sends the object's records to the transport core over the running export's style map,
  // moved by the origin; the base sends nothing. 0, or the first failure.
  virtual int32_t Export(IOrvTransportCore* core, void* style_map, const POINT* origin);
  // The record's four style references at its two array offsets: the fill, the transparency
  // ramp, the pen and the shadow as sent (-1 where nothing was); a silhouette sends the ramp
  // alone. 0.
  int32_t ExportStyleRefs(IOrvTransportCore* core, void* style_map, tagORVTRANSPORTHEADER_RT* record,
                          int32_t silhouette);

  // Adds one to the counter of the object's drawing type; answers the type code.
  virtual uint32_t CountTypes(tagTYPECOUNTS* counts);
  // Base: frees the outline and marks it computed (the shapes build their polygon here).
  virtual void ComputeOutline();
  virtual void FreeOutline();
  // Base: marks the bounds computed, both rectangles empty (the shapes compute them here).
  virtual void ComputeBounds();
  // The bounds are computed again when next asked for; a member of a compound object tells
  // its group too.
  virtual void InvalidateBounds();
  // Unite the geometry (the points alone) / the bounds (with pen, arrows and shadow) into
  // `rect`.
  virtual void GetGeometryRect(tagBOUNDRECT* rect);
  virtual void GetBoundingRect(tagBOUNDRECT* rect);
  // 0 without a ramp; else 1 and, when asked, the bounds.
  virtual int32_t GetTransparencyRect(tagBOUNDRECT* rect);

  // Each records the old style (when the document records undo) and copies the new one in.
  virtual void SetFillStyle(const CFillStyle* fill, const UndoLocation* where);
  virtual void SetPenStyle(const CPenStyle* pen, const UndoLocation* where);
  // Null: no pen (kind 99); a colour on a pen without line first makes it a solid one.
  virtual void SetPenColor(const CColor* color, const UndoLocation* where);
  virtual void SetShadowStyle(const CShadowStyle* shadow, const UndoLocation* where);
  // Null removes the ramp.
  virtual void SetTransparencyStyle(const CFillStyle* ramp, const UndoLocation* where);
  // A non-zero toggle suspends or resumes the notifications. Kind 1: the fill changed.
  virtual void NotifyChange(int32_t kind, int32_t toggle);
  // Mode 0: the object is copied within its document (a bitmap fill takes a further use of its
  // image); mode 1: it moves from `from` to `to`, which becomes its parent, the images of its
  // fill and ramp copied into `to`'s store.
  virtual void OnDocumentChange(int32_t mode, CKWDoc* from, CKWDoc* to);
  // The pen colour, the fill's colours and stops that refer to deleted palette entries take the
  // entries' own values.
  void ResolveDeletedColors();

  // 1 when the point is on the object: inside its closed, filled outline (or inside the outline
  // of a compound path's member), else on its pen. The bounds, and the reach of the pen, grow by
  // 3 pixels of the mapper.
  virtual int32_t HitTest(POINT point, const view::CMapper* mapper, uint32_t flags);
  // The same with what was hit: 72 the outline, 1 inside a filled outline (or an object without
  // outline), 129 inside an unfilled one, which counts only with flags bit 0; 0 for none.
  virtual int32_t HitTestEx(POINT point, const view::CMapper* mapper, uint32_t flags, int32_t* code);
  // Draws the object when it is valid, drawn by itself and its bounds meet the update rectangle
  // (edges included): 1 then, else 0.
  virtual int32_t Draw(HDC dc, const view::CMapper* mapper, const RECT* update, const view::ShapeContext* context);
  // The shadow (when there is one) and then the object through the shape renderer; with `mode`
  // 1 everything in black, a silhouette. 1.
  virtual int32_t DrawContent(HDC dc, const view::CMapper* mapper, const RECT* update,
                              const view::ShapeContext* context, int32_t mode);
  // The outline in plain colours: with `mode` 1 only its line in black, else filled with the
  // fill's colour (grey for fills that are not solid) and lined in the pen's colour one pixel
  // wide. A closed outline is drawn as a polygon.
  virtual void DrawDraft(HDC dc, const view::CMapper* mapper, const RECT* clip, int32_t count, int32_t mode);
  // A small picture kept for DrawDraft from here until FreeDraftCache, for objects that draw
  // their draft from one; the base keeps none.
  virtual void BuildDraftCache(const view::CMapper*, int32_t) {}
  virtual void FreeDraftCache() {}
  // The mark of a selected object: a small square at the first point of its outline, with the
  // device context's pen and brush; none for a grouped object.
  virtual void DrawHighlight(HDC dc, const view::CMapper* mapper);
  // The handles an edit drags, each a 7 x 7 pixel square drawn with NOT-XOR, so that drawing
  // them again takes them away; the base has none.
  virtual void DrawHandles(HDC, const view::CMapper*, int32_t) {}
  // The feedback of a creation while it is tracked; the base draws none.
  virtual void DrawTrack(HDC, const view::CMapper*, int32_t) {}
  // 0 when a new object is too small to keep.
  virtual int32_t IsBigEnough(const view::CMapper*) { return 1; }

  // Records the object's data (without geometry) while the document records undo.
  virtual void SaveUndo(const UndoLocation* where);
  // The transformations. The base records its data and forgets its bounds and outline; the
  // shapes move their points.
  virtual void Move(POINT offset, const UndoLocation* where);
  virtual void Scale(const RECT& from, const RECT& to, const UndoLocation* where);
  // About the line through a and b.
  virtual void Mirror(POINT a, POINT b, const UndoLocation* where);
  virtual void Rotate(POINT centre, float angle, const UndoLocation* where);
  // Sheared with the side `handle` of `before`, whose corners are now `corners`.
  virtual void Skew(int32_t handle, const RECT& before, const POINT corners[4], const UndoLocation* where);
  // From the quadrilateral `from` onto `to`.
  virtual void Distort(const POINT from[4], const POINT to[4], const UndoLocation* where);
  // Turns the object back by its angle about the centre of its geometry, recording nothing.
  void ResetRotation();
  // The poly-line that took the object's place in its node (the node holds it), or null; the
  // base has none.
  virtual CKWObject* ConvertToCurve(const UndoLocation*) { return nullptr; }

  CFillStyle* GetFillStyle() { return &fill_; }
  CPenStyle* GetPenStyle() { return &pen_; }
  CShadowStyle* GetShadowStyle() { return &shadow_; }
  CFillStyle* GetTransparencyStyle() { return ramp_; }

  virtual void Select(int32_t on, tagSELECTINFO* selection);
  bool IsSelected() const { return selected_ != 0; }
  // The group's own node, its layer and its page (none is counted); all null for no group.
  void SetGroupLink(CNode* group, CNode* member, CNode* layer);
  void GetGroupLink(CNode** group, CNode** member, CNode** layer) const;
  bool IsGrouped() const { return group_node_ != nullptr; }
  // The object (the location's node, in the location's layer) leaves its group.
  void LeaveGroup(const UndoLocation* where);
  void SetPathMember(int32_t on) { path_member_ = on; }
  bool IsPathMember() const { return path_member_ != 0; }
  void SetBlendMember(int32_t on) { blend_member_ = on; }
  bool IsBlendMember() const { return blend_member_ != 0; }
  void SetExportAlone(int32_t on) { export_alone_ = on; }
  // Exported on its own: set to, or not part of a compound object or (unless grouped objects
  // export themselves) of a group.
  bool IsExportable(bool export_grouped) const;

  void SetAngle(float degrees) { angle_ = degrees; }
  float GetAngle() const { return angle_; }

  // The caller's block, copied; null with size 0 clears it. False for a block without size
  // (or a size without block) and when memory runs out.
  bool SetUserData(const void* data, uint32_t size);
  const std::vector<uint8_t>& GetUserData() const { return user_data_; }

  // Grows `rect` by the shadow's offsets and by the pen: with `arrows`, when the pen has a
  // line end, by 5 pen widths and 1/8 inch on all sides; else, with `include_pen`, by the pen
  // width.
  void ExtendBoundsByStyles(tagBOUNDRECT* rect, bool include_pen, bool arrows);
  // The outline (computed when needed) and its point count.
  const POINT* GetOutline(int32_t* count);
  // Replace `rect` with the bounds / the geometry.
  void GetBoundsCopy(tagBOUNDRECT* rect);
  void GetGeometryCopy(tagBOUNDRECT* rect);

  // Interactive creation on a window: the window's device context draws the feedback with the
  // black pen in NOT-XOR until the track ends, which gives the context and the mouse capture
  // back and makes the object valid.
  virtual void BeginTrack(HWND window, const view::CMapper* mapper);
  virtual void EndTrack();
  bool IsTracking() const { return tracking_ != 0; }
  bool IsTrackFinished() const { return track_finished_ != 0; }
  // A new creation starts / one is given up (which leaves the object valid as it is).
  virtual void ResetCreate();
  virtual void CancelCreate();
  bool IsCreating() const { return creation_step_ != 0; }
  // The right button's state, then the key state of the mouse message.
  virtual void CreateRightDown(UINT mouse_keys);
  virtual void CreateRightUp(UINT mouse_keys);
  bool RightButtonDown() const { return right_down_ != 0; }
  HWND GetWindow() const { return window_; }

  // Key state of an edit: Shift and Ctrl from the keys and from the mouse message's MK_ bits
  // (telling the object of each change), Alt from a system key's flags.
  void KeyDown(UINT key);
  void KeyUp(UINT key);
  void SysKey(UINT key, UINT repeat, UINT flags);
  void UpdateKeys(UINT mouse_keys);
  virtual void OnShiftDown(int32_t) {}
  virtual void OnShiftUp(int32_t) {}
  virtual void OnCtrlDown(int32_t) {}
  virtual void OnCtrlUp(int32_t) {}
  // Interactive creation: the base presses (capturing the mouse), follows the key state and
  // releases; the placed objects track their points, snapped by the document on the page.
  virtual void CreateMouseDown(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                               CNode* page);
  virtual void CreateMouseMove(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                               CNode* page);
  virtual void CreateMouseUp(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                             CNode* page);
  // Handle edits: hovering chooses the cursor, pressing on a handle starts a drag (1), moving
  // follows it and releasing applies it. The base has no handles.
  virtual void EditMouseMove(UINT, POINT, HWND, const view::CMapper*, CKWDoc*, CNode*) {}
  virtual int32_t EditMouseDown(UINT, POINT, HWND, const view::CMapper*, CKWDoc*, CNode*) { return 0; }
  virtual void EditMouseUp(UINT, POINT, HWND, const view::CMapper*, CKWDoc*, CNode*) {}
  HCURSOR GetEditCursor() const { return cursor_; }
  // 1 once after an edit changed the object, with what it covered before and after.
  int32_t GetChangedRect(tagBOUNDRECT* rect);
  // While the button is down: 1 and the screen ends of the line the creation draws; else 0.
  virtual void GetTrackLine(POINT*, POINT*, int32_t* flag) { *flag = 0; }
  bool ButtonDown() const { return button_down_ != 0; }

  bool ShiftDown() const { return shift_ != 0; }
  bool CtrlDown() const { return ctrl_ != 0; }
  bool AltDown() const { return alt_ != 0; }

 protected:
  // The owning document while it records undo and the location is whole; null otherwise.
  CKWDoc* RecordingDocument(const UndoLocation* where);
  // The outline the shapes build; replaces any held.
  void SetOutline(std::vector<POINT> points);
  // The device context the feedback of a creation is drawn on, while it is tracked.
  HDC TrackDC() const { return track_dc_; }
  const view::CMapper* TrackMapper() const { return mapper_; }
  bool IsFirstMove() const { return first_move_ != 0; }
  tagBOUNDRECT& Bounds() { return bounds_; }
  tagBOUNDRECT& Geometry() { return geometry_; }
  bool BoundsComputed() const { return bounds_computed_ != 0; }
  bool OutlineComputed() const { return outline_computed_ != 0; }
  // A member of a blend group takes the group's bounds as its own; true when it did.
  bool TakeBlendGroupBounds();
  // Whether the diagonal from a to b is more than 10 document units and, on the mapper's screen,
  // more than 4 pixels long on one axis at least.
  static bool FarEnoughApart(POINT a, POINT b, const view::CMapper* mapper);
  // Squares of 7 x 7 pixels (3 left and up, 4 right and down of each point on screen) drawn with
  // NOT-XOR in the device context's pen and brush; its mix mode is given back.
  static void DrawHandleSquares(HDC dc, const view::CMapper* mapper, const POINT* points, int32_t count);
  // The 1-based number of the first of the handles within 3 pixels of the point on the mapper's
  // screen, or 0.
  static int32_t HandleUnder(POINT point, const view::CMapper* mapper, const POINT* handles, int32_t count);
  // Presses the first of the handles under the point (1), or none (0): a handle drag on the
  // window begins, where the changed rectangle starts as the bounds, the window's device context
  // draws the handles in NOT-XOR with a dotted blue pen, and the mouse is captured.
  int32_t PressHandle(UINT keys, POINT point, HWND window, const view::CMapper* mapper, const POINT* handles,
                      int32_t count);
  // The drag from `at` begins without drawing: the changed rectangle starts as the bounds, the
  // window's device context takes NOT-XOR and the dotted blue pen, the mouse is captured.
  void StartHandleDrag(HWND window, const view::CMapper* mapper, POINT at);
  // A drag that moved nothing reports no change.
  void ForgetChange() { changed_ = 0; }
  // Whether a creation's mouse move counts (the button down and the point new, or the first
  // move); when it does, the feedback is taken away and the point becomes the current one.
  bool BeginTrackMove(POINT point);
  // The mapper of the handle drag.
  const view::CMapper* EditMapper() const { return edit_mapper_; }
  // The screen points of a and b as the track line while the button is down.
  void TrackLineOf(POINT a, POINT b, POINT* first, POINT* second, int32_t* flag);
  // Gives the pen, mix mode, capture and context back; the object is computed again and the
  // changed rectangle grows by its new bounds (a compound path's member: its group's).
  void EndHandleDrag();
  bool IsDragging() const { return dragging_ != 0; }
  int32_t ActiveHandle() const { return active_handle_; }
  HDC DragDC() const { return drag_dc_; }
  // The cursor of the first handle under the point, or none.
  void ChooseCursor(int32_t handle, int32_t move_handle);
  // Where the mouse was pressed, last was and is.
  POINT start_{}, previous_{}, current_{};
  void SetButtonDown(int32_t down) { button_down_ = down; }
  void SetTrackFinished() { track_finished_ = 1; }
  // The point snapped by the document on the page (the point itself without one).
  static POINT SnapPoint(POINT point, CKWDoc* document, const view::CMapper* mapper, CNode* page);

  // What every transformation of the base does: records the data, forgets bounds and outline.
  void Transformed(const UndoLocation* where);
  // A data undo record of `kind` with `count` points (and, `with_angles`, the object's angle and
  // the angles of fill and ramp) while the document records and the location is whole.
  void PushDataUndo(const UndoLocation* where, uint16_t kind, const POINT* points, int32_t count, bool with_angles);
  // A rotation by `angle` degrees: the fill's and the ramp's angles turn (as whole degrees, in
  // 0..359) and the object's angle turns, kept in 0..360.
  void TurnAngles(float angle);
  // The angles as an undo record held them.
  void RestoreAngles(float angle, int32_t fill_angle, int32_t ramp_angle);
  // Copies of the fill and the pen as the shadow shows them: in its colour or tinted.
  void ShadeLike(CFillStyle* fill, CPenStyle* pen) const;
  // The shadow's offset in pixels: its document offsets mapped, or per cent of the geometry.
  POINT ShadowOffset(const view::CMapper* mapper, int32_t mode) const;
  // The styles in black for a silhouette.
  void MakeSilhouette();

 private:
  void RecordStyle(const UndoLocation* where, int16_t kind);
  // An object with a transparency ramp, on a context with a 24-bit bitmap at a quality of 5 or
  // more: its picture and its silhouette drawn into images of the visible part of its bounds,
  // combined into the context's bitmap weighted by the ramp's grey levels. 1 when they were
  // combined, else 0 (the object is then drawn as it is).
  int32_t DrawThroughRamp(HDC dc, const view::CMapper* mapper, const RECT* update,
                          const view::ShapeContext* context);
  // One step of the owning document's progress; its answer.
  HRESULT StepDocumentProgress();
  // The point lies in the bounds grown by `tolerance`.
  bool NearBounds(POINT point, int32_t tolerance);
  // Shift, Ctrl, Alt and the right button up.
  void ClearCreateState();
  int32_t LoadStyles(CStream* stream);
  int32_t LoadUserData(CStream* stream);

  XOrvaneObject* face_ = nullptr;
  int32_t export_alone_ = 0;
  std::vector<uint8_t> user_data_;
  int32_t path_member_ = 0;
  int32_t blend_member_ = 0;
  int32_t tracking_ = 0;
  int32_t creation_step_ = 0;
  int32_t first_move_ = 0;
  int32_t right_down_ = 0;
  int32_t shift_ = 0;
  int32_t ctrl_ = 0;
  int32_t alt_ = 0;
  CNode* group_node_ = nullptr;
  CNode* group_member_node_ = nullptr;
  CNode* group_layer_node_ = nullptr;
  int32_t selected_ = 0;
  float angle_ = 0;
  CPenStyle pen_;
  CFillStyle fill_;
  CShadowStyle shadow_;
  CFillStyle* ramp_ = nullptr;
  int32_t notify_suspended_ = 0;
  int32_t button_down_ = 0;
  HCURSOR cursor_ = nullptr;
  int32_t changed_ = 0;
  tagBOUNDRECT changed_rect_;
  int32_t dragging_ = 0;
  int32_t active_handle_ = 0;
  HWND drag_window_ = nullptr;
  HDC drag_dc_ = nullptr;
  HPEN drag_pen_ = nullptr;
  const view::CMapper* edit_mapper_ = nullptr;
  HGDIOBJ drag_old_pen_ = nullptr;
  int32_t drag_old_rop_ = 0;
  int32_t track_finished_ = 0;
  const view::CMapper* mapper_ = nullptr;
  HWND window_ = nullptr;
  HDC track_dc_ = nullptr;
  tagBOUNDRECT bounds_;
  tagBOUNDRECT geometry_;
  int32_t outline_computed_ = 0;
  int32_t bounds_computed_ = 0;
  std::vector<POINT> outline_;
};

}  // namespace vexport
