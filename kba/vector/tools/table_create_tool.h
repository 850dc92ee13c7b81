// SPDX-License-Identifier: GPL-3.0-or-later
// The table creation tool: a drag or a click, then the table dialog of the host application
// asks for rows and columns (and for the size after a click); the new table's cells get an
// empty text in the user interface's current text settings, its lines the current pen. A
// one-shot tool; the new table is handed on for editing.
#pragma once

#include "kba/vector/tools/base_create_tool.h"

class CTableCreateTool : public CBaseCreateTool {
 public:
  CTableCreateTool();

 protected:
  HRESULT BeginMarks(HDC dc) override { return BeginFrameMarks(dc); }
  void EndMarks(HDC dc) override { EndFrameMarks(dc); }
  void DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) override {
    DrawFrameMarks(dc, mapper, start, current);
  }
  HRESULT Finish(IOrvMapper* mapper, POINT start, POINT end) override;

 private:
  HRESULT CreateTable(const POINT (&corners)[4], uint32_t rows, uint32_t columns);
};
