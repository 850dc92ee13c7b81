// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail list of the chosen photos on the image placement page: pressing a thumbnail and
// leaving it with the button held hands the photo to the drag target (the page's template
// preview), which then drags it onto a frame.
#pragma once

#include "klu/controls/lists/image_list_ctrl.h"

// What the list hands a photo to when a drag starts.
class CPlaceImageDragTarget {
 public:
  virtual void StartImageDrag(int index, const wchar_t* path) = 0;

 protected:
  ~CPlaceImageDragTarget() = default;
};

class CPlaceImageListCtrl : public CImageListCtrl {
 public:
  // Null: a drag starts nothing.
  void SetDragTarget(CPlaceImageDragTarget* target) { m_dragTarget = target; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnMouseMove(POINT point);
  int ItemAt(POINT point);
  void ForgetPress();

  int m_pressedItem = -1;
  POINT m_pressPoint{};
  CPlaceImageDragTarget* m_dragTarget = nullptr;
};
