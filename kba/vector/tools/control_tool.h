// SPDX-License-Identifier: GPL-3.0-or-later
// The select-and-transform tool: a press picks an object, a handle, the rotation centre or a
// corner; the drag moves, resizes, rotates, skews, turns or mirrors the selection along a drawn
// line, or distorts it by its corners, previewed in exclusive-or; the release hands the
// selection one matrix inside one undo step. It also forwards the editing commands and keys to
// the selection and hands a single object to the tool that edits it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kba/vector/engine/matrices.h"
#include "kba/vector/tools/base_tool.h"
#include "kba/vector/tools/mark_hide_counter.h"

struct IOrvMapper;
struct IOrvSelection;
struct tagORVTRANSPORTHEADER_RT;

class CControlTool : public CBaseTool {
 public:
  enum class Mode { kResize, kRotate, kShapeEditing, kFourCorners };
  enum class State {
    kIdle,
    kPressOnSelected,
    kPressOnUnselected,
    kPressOnEmpty,
    kClickSelect,
    kRubberBand,
    kMove,
    kClickOnEmpty,
    kPressOnResizeHandle,
    kResize,
    kPressOnLineStart,
    kPressOnLineEnd,
    kDragLineStart,
    kDragLineEnd,
    kPressOnRotateHandle,
    kRotate,
    kPressOnSkewHandle,
    kSkew,
    kPressOnCentre,
    kMoveCentre,
    kClickToRotateMode,
    kClickToResizeMode,
    kShapeEditingEntered,
    kRotateByLineArmed,
    kRotateByLine,
    kMirrorByLineArmed,
    kMirrorByLine,
    kPressOnCorner,
    kCornerDrag,
  };

  CControlTool();

  Mode mode() const { return mode_; }
  State state() const { return state_; }
  POINT centre() const { return centre_; }

 protected:
  ~CControlTool() override;

  HRESULT OnAttach(HWND mainframe) override;
  HRESULT OnSetCursor(IOrvView* view) override;
  HRESULT OnMouseMove(IOrvView* view, POINT at) override;
  HRESULT OnLButtonDown(IOrvView* view, POINT at) override;
  HRESULT OnLButtonUp(IOrvView* view, POINT at) override;
  HRESULT OnLButtonDblClk(IOrvView* view, POINT at) override;
  void OnViewDeactivate(IOrvView* view) override;
  void OnShowMarks() override;
  void OnHideMarks() override;
  void OnPaintMarks(IOrvView* view, IOrvMapper* mapper, HDC dc) override;
  HRESULT OnModifierDown(uint32_t key) override;
  HRESULT OnModifierUp(uint32_t key) override;
  HRESULT OnKeyDown(uint32_t key) override;
  HRESULT OnChar(uint32_t character) override;
  // Whether the shortcut keys are on: only in the page engine's own drawing program.
  virtual bool HostIsDrawingProgram() const;
  void OnSelectionChanging(int32_t filled) override;
  void OnSelectionChanged(int32_t filled) override;
  HRESULT OnUICommand(void* first, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                      uint32_t command) override;
  void OnRangeEvent(IOrvTool* sender, uint32_t code, void* record) override;
  HRESULT OnOtherEvent(IOrvTool* sender, uint32_t code, void* record) override;

 private:
  // control_tool.cpp: the press and its hit test, handle hiding, the modes.
  void HitTest(POINT pixel, uint32_t page, uint32_t keys);
  bool HitHandles(POINT pixel, uint32_t keys);
  void FindObjectUnder(uint32_t keys);
  bool SelectionOnPage(uint32_t page);
  void TakeBounds();
  void HideHandles();
  void ShowHandles();
  void SetMode(Mode mode);
  void LeaveSpecialModes();
  bool DisarmLine();
  void ArmLine(State armed, uint32_t command);
  void EnterFourCorners();
  void CornersFromBounds();
  void CheckViewCommand(uint32_t command, bool checked);
  void TellViews(uint32_t command);
  uint32_t KeyState();
  int32_t Tolerance();

  // control_tool_drag.cpp: the steps of a drag, the matrices, the release and the commit.
  HRESULT DragTo(POINT pixel);
  void Step(bool releasing);
  void StepMove();
  void StepResize(uint32_t keys);
  void StepSkew(uint32_t keys);
  void StepCorner();
  HRESULT Commit(uint32_t keys);
  HRESULT Transform(const tagTRANSFORMMATRIX2D& matrix, uint32_t undo_name, bool copy);
  HRESULT EndDrag(POINT pixel, bool cancelled);
  bool CopySwitchOn();
  POINT Snap(POINT point, uint32_t flags, POINT* shifts = nullptr);
  tagTRANSFORMMATRIX2D ResizeMatrix() const;
  tagTRANSFORMMATRIX2D SkewMatrix(uint32_t keys) const;
  tagTRANSFORMMATRIX2D LineMatrix() const;
  bool Moved() const;

  // control_tool_marks.cpp: the selection's handles and the drag preview.
  void HidePreview();
  void ShowPreview();
  void DrawPreview();
  void DrawPreviewLine(POINT from, POINT to, COLORREF colour);
  void DrawTransformedBounds(const tagTRANSFORMMATRIX2D& matrix, bool as_rectangle);
  void DrawHandles(IOrvView* view, IOrvMapper* mapper, HDC dc);
  void DrawSelectedFrames(const tagTRANSFORMMATRIX2D& matrix);
  void TakeSelectedFrames();

  // control_tool_cursors.cpp: the cursor for the drag or for what lies under the pointer.
  HCURSOR ChooseCursor(IOrvView* view);
  HCURSOR DragCursor();
  HCURSOR HoverCursor(IOrvView* view);

  // control_tool_commands.cpp: commands, keys and the hand-over to an object's own tool.
  HRESULT ViewCommand(IOrvView* view, uint32_t command);
  HRESULT DocumentCommand(uint32_t command);
  HRESULT Mirror(bool top_to_bottom);
  HRESULT Nudge(uint32_t key);
  HRESULT EnterShapeEditing();
  HRESULT HandOver();
  HRESULT PickAndHandOver(POINT point);
  HRESULT ForwardedClickAt(IOrvView* view, POINT pixel);
  HRESULT Escape();

  // control_tool_selection_commands.cpp: the view commands bound to the selection's operations.
  HRESULT SelectionCommand(IOrvView* view, uint32_t command);
  bool NotifiesFirst(uint32_t command) const;
  void InvertOnPage(uint32_t page);
  bool DuplicateByOffset();
  void ConvertWhileEditingShape();
  int32_t CurrentLayerNumber();
  template <typename T>
  T DocumentValue(uint32_t item, T fallback);

  // control_tool_shortcuts.cpp: the single-key shortcuts.
  HRESULT RunShortcut(int action, uint32_t code, uint32_t variants);
  void StepVariant(uint32_t item, uint32_t variants);
  void FireDocumentCommand(uint32_t command);
  void ToggleLayerShown(bool grid);

  // control_tool_styles.cpp: the current style of a kind applied to the selection.
  static bool IsStyleCommand(uint32_t command);
  HRESULT ApplyCurrentStyle(uint32_t command);

  // control_tool_outlines.cpp: outlines combined, picked as a cutter and cut out.
  HRESULT OutlineCommand(uint32_t command);
  void CombineOutlines(int32_t operation, uint32_t undo_name, tagORVTRANSPORTHEADER_RT** clips, uint32_t clip_count);
  void EnableDocumentCommand(uint32_t command, bool enabled);
  void PickOutlines();
  void CutWithPickedOutlines();
  void FreePickedOutlines();
  void DrawPickedOutlines(IOrvView* view, IOrvMapper* mapper, HDC dc);

  int dragging_ = 0;
  IOrvMapper* mapper_ = nullptr;
  IOrvView* drag_view_ = nullptr;
  HDC drag_dc_ = nullptr;
  HPEN dotted_pen_ = nullptr;
  HGDIOBJ replaced_pen_ = nullptr;
  HGDIOBJ replaced_brush_ = nullptr;
  int replaced_mode_ = 0;
  bool views_paused_ = false;
  POINT last_pixel_{};
  POINT start_{};
  POINT current_{};
  POINT previous_{};
  int first_move_ = 0;
  int press_ignored_ = 0;
  Mode mode_ = Mode::kResize;
  State state_ = State::kIdle;
  uint32_t page_ = 0;
  RECT bounds_{};
  tagOBJECTDATA hit_{};
  int handle_ = 0;
  uint32_t preview_keys_ = 0;
  POINT handle_at_{};
  POINT centre_{};
  double start_angle_ = 0;
  double angle_ = 0;
  float aspect_ = 0;
  int handles_hidden_ = 0;
  MarkHideCounter preview_{2};
  IOrvSelection* selection_ = nullptr;
  POINT corners_[4]{};
  POINT moved_corners_[4]{};
  int corner_ = 0;
  POINT line_ends_[2]{};
  // The selected objects' frames, taken for the drag's preview at its first drawing.
  std::vector<std::array<POINT, 4>> frames_;
  bool frames_taken_ = false;
  std::vector<POINT> frame_points_;
  // The outlines picked as a cutter, packed by the selection, and their page.
  tagORVTRANSPORTHEADER_RT** picked_ = nullptr;
  uint32_t picked_count_ = 0;
  uint32_t picked_page_ = 0;
};
