// SPDX-License-Identifier: GPL-3.0-or-later
// What the text editor and the text frame tool share: a private copy of the text object's frame
// record, its baseline and top line in document units, whether the text overflows at either,
// the text style that lays it out, the two lines drawn as marks (red where the text overflows,
// blue elsewhere), and the record applied back to the object in one undo step.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/object_packers.h"
#include "kba/vector/tools/shape_tool.h"

struct tagMEGAPPLINE_RT;
struct tagTRANSFORMMATRIX2D;

// Undo step names (string ids of the library) of the text tools.
enum : uint32_t {
  kUndoTextFrame = 2380,
  kUndoEditText = 2405,
};
// The text style's kind among a record's style references.
constexpr uint32_t kTextStyleKind = 6;

class CTextBaseShapeTool : public CShapeTool {
 public:
  // The frame record (type 58) this tool holds: empty before the start.
  const std::vector<uint8_t>& Record() const { return record_; }
  uint32_t Overflow() const { return overflow_; }

 protected:
  CTextBaseShapeTool() = default;
  ~CTextBaseShapeTool() override;

  // Recomputes the baseline, the top line, the text style and the overflow from the record.
  virtual HRESULT RebuildLines(bool redraw);
  virtual void FreeLines();
  // Called when the record has been read again.
  virtual void AfterRefresh() {}

  HRESULT OnAttach(HWND mainframe) override;
  HRESULT RefreshFromObject(bool redraw) override;
  HRESULT OnOtherEvent(IOrvTool* sender, uint32_t code, void* record) override;
  // The host's request to draw the marks into a view and the tool's own redraw both land here.
  void OnPaintMarks(IOrvView* view, IOrvMapper* mapper, HDC dc) override { DrawMarksInView(view, mapper, dc); }
  void DrawMarksInView(IOrvView* view, IOrvMapper* mapper, HDC dc) override;

  // Draws the two lines in exclusive-or.
  void DrawLines(HDC dc, IOrvMapper* mapper) const;
  // Applies the record to the object in one undo step (without its style references unless
  // `with_styles`), then rebuilds the lines.
  HRESULT ApplyRecord(bool with_styles);
  // The placement of the record, whose baseline lies inside the record.
  tagTEXTPLACEMENT Placement();

  std::vector<uint8_t> record_;
  tagMEGAPPLINE_RT* baseline_ = nullptr;  // document units
  tagMEGAPPLINE_RT* top_line_ = nullptr;
  uint32_t overflow_ = 0;  // bit 0 the baseline, bit 1 the top line
  int32_t text_style_ = -1;

 private:
  HRESULT ReadRecord();
  // Adds (or gives back) one use of each style the record names.
  void UseRecordStyles(bool add);
  void FreeRecord();
  IOrvStyleManager* Styles() const;
};

// The frame record's style references with the style of a kind: -1 when it has none.
int32_t KvdRecordStyleOfKind(const std::vector<uint8_t>& record, uint32_t kind);
