// SPDX-License-Identifier: GPL-3.0-or-later
// The text editor of one table cell: the in-place text editor over the cell's text rectangle,
// started by the table tool in front of itself. It shares two fields with the table tool: the
// place of its host entry and the id of the edited text style. At its start it makes an empty
// text style when the id is -1 (and stores the new id) or adds a use to the given one; each
// store request replaces the id by a style of the current text; when it goes it gives back its
// use and clears both fields. The table tool lets go of an editor before it removes it, so that
// an editor whose removal waits for the host's dispatch leaves the fields of a newer edit
// alone. Escape, and Enter with Shift or Ctrl, go on to the table tool.
#pragma once

#include <cstdint>

#include "kba/vector/tools/text_edit_shape_tool.h"

#pragma pack(push, 4)
// The cell's text frame: the vertical placement in the flags, the text rectangle's origin and
// the ends of its axes, document units.
struct TableCellTextFrame {
  uint32_t flags;
  uint32_t reserved[2];
  POINT origin;
  POINT x_end;
  POINT y_end;
  uint32_t tail[2];
};
#pragma pack(pop)
static_assert(sizeof(TableCellTextFrame) == 44);

class CTableCellEditTool : public CTextEditShapeTool {
 public:
  CTableCellEditTool(tagORVTOOLPOSITION** slot, const TableCellTextFrame& frame, int32_t* text_style,
                     bool caret_at_end);
  // The shared fields are no longer this editor's.
  void Forget() {
    slot_ = nullptr;
    shared_style_ = nullptr;
  }

 protected:
  HRESULT RefreshFromObject(bool redraw) override;
  HRESULT RebuildLines(bool redraw) override;
  bool EditsObject() const override { return false; }
  void TakeEditedText(uint32_t style) override;
  HRESULT OnKeyDown(uint32_t key) override;
  void OnFinalRelease() override;

 private:
  tagORVTOOLPOSITION** slot_;
  TableCellTextFrame frame_;
  int32_t* shared_style_;
  uint32_t own_style_ = 0xFFFFFFFF;  // one use held
  bool caret_at_end_;
};
