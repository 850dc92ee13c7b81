// SPDX-License-Identifier: GPL-3.0-or-later
// The tool the system starts for a selected text object. It edits nothing itself: it keeps one
// sub-tool of the text mode the tool panel chooses running beside it (the in-place editor, or
// the frame tool) and switches it when the user picks another mode; in the path mode it shows
// the outline of the text's path. Clicks go on to the sub-tool and the tools behind it.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/vector/tools/shape_tool.h"

// The text modes of the tool panel's text-mode item.
enum : int32_t {
  kTextModeEdit = 0,
  kTextModeFrame = 1,
  kTextModePath = 2,
};

class CTextShapeTool : public CShapeTool {
 public:
  int32_t Mode() const { return mode_; }
  IOrvTool* SubTool() const { return sub_tool_; }

 protected:
  ~CTextShapeTool() override;

  HRESULT OnAttach(HWND mainframe) override;
  HRESULT RefreshFromObject(bool redraw) override;
  HRESULT OnLButtonDown(IOrvView*, POINT) override { return S_FALSE; }
  HRESULT OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                      uint32_t command) override;
  void OnPaintMarks(IOrvView* view, IOrvMapper* mapper, HDC dc) override { DrawMarksInView(view, mapper, dc); }
  void DrawMarksInView(IOrvView* view, IOrvMapper* mapper, HDC dc) override;

 private:
  // Ends the running sub-tool and starts the one of mode `mode` (none for an unknown mode); the
  // same mode again changes nothing.
  HRESULT SwitchMode(int32_t mode, bool redraw);
  void EndSubTool();

  std::vector<uint8_t> path_;  // the object's outline record
  int32_t mode_ = -1;
  IOrvTool* sub_tool_ = nullptr;  // counted; the host holds it too
};

// A new text object tool with no reference, for the table of built-in classes.
IUnknown* KvdConstructTextShapeTool(int kind);
