// SPDX-License-Identifier: GPL-3.0-or-later
// The marks a view shows over the rendered document: grid points, the guide lines of the page
// and of the master page, the selection and the edit cursor, each drawn in XOR on the window so
// that showing and hiding needs no new rendering; and the grid lines, drawn into the view's
// off-screen buffer while it renders. The view's counted switches decide when a mark is drawn;
// these are the drawings.
#pragma once

#include <cstdint>

#include "platform/win/types.h"
#include "vexport/view/view_marks.h"

namespace vexport {

class CNode;

class CDrawMarks final : public view::CViewMarks {
 public:
  void SetPages(CNode* page, CNode* master) override;

  // Every shown XOR mark drawn again on the window, within the region when one is given.
  void DrawMarks(HRGN region, int32_t flag) override;
  // The grid lines into the device's buffer while they are shown and a step is 4 pixels or more.
  void DrawGrid(HRGN region) override;

  // One XOR pass of the mark.
  void DrawGridPoints(HDC dc);
  void DrawPageGuides(HDC dc);
  void DrawMasterGuides(HDC dc);

 protected:
  void DrawKind(view::MarkKind kind) override;

 private:
  bool OnScreen() const;
  void Draw(view::MarkKind kind, HDC dc);
  // The page the selection and the edit cursor are drawn for.
  CNode* ShownPage() const;

  CNode* page_ = nullptr;
  CNode* master_ = nullptr;
};

}  // namespace vexport
