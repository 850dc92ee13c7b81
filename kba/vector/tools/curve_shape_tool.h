// SPDX-License-Identifier: GPL-3.0-or-later
// The curve tool: a curve object's sub-paths of straight and Bezier segments edited node by
// node, and the commands that close, break and join them. In its sub-tool form it edits the
// path of a blend, which keeps at least one segment and breaks only as one closed sub-path.
#pragma once

#include "kba/vector/tools/node_shape_tool.h"

class CCurveShapeTool final : public CNodeShapeTool {
 public:
  // The standalone form edits a curve object.
  CCurveShapeTool();
  // The sub-tool form for part `part` of a blend (the standalone form for part 0).
  explicit CCurveShapeTool(int part);

 private:
  ~CCurveShapeTool() override = default;

  HRESULT OnAttach(HWND mainframe) override;
  bool NodeMode() const override { return true; }
  void LoadEditor() override;
  void ApplyEdit() override;
  void DeleteSelectedNodes() override;
  bool OwnNodeCommand(uint32_t command) override;

  bool standalone_;
};
