// SPDX-License-Identifier: GPL-3.0-or-later
// An angle in degrees on a round dial with a pointer, and a numeric field under it, put over a
// placeholder control of a dialog. A click or a drag on the dial points it at the mouse; a
// typed or spun value turns the dial at once and reaches the dialog (EN_CHANGE with the
// placeholder's id) once it rests. In half-circle mode angles run from 0 to 180 and the
// pointer is a whole diameter.
#pragma once

#include "klu/controls/values/spin_edit.h"
#include "klu/controls/values/value_parent.h"
#include "platform/ui/afx/afxdd.h"

class CExtAngleCtrl;

// Takes the placeholder's place and id, and hosts the dial and the field.
class CExtAngleParent : public CExtValueParent {
 public:
  CExtAngleCtrl* angle = nullptr;

 protected:
  HWND ControlWindow() const override;
  void ShowInControl(float value) override;
  void EnableParts(BOOL enable) override;
};

class CExtAngleCtrl : public CWnd {
 public:
  // Creation flags.
  static constexpr int kHalfCircle = 0x2;
  static constexpr int kOneDecimal = 0x20;

  CExtAngleCtrl() = default;
  ~CExtAngleCtrl() override;

  // FALSE when the dialog has no such control or a window cannot be made (the placeholder
  // then stays hidden).
  BOOL CreateFromPlaceholder(UINT id, CWnd* dialog, float angle, int zeroOffset, int flags);
  // Turns the dial, shows the value in the field and tells the dialog when it changed.
  void SetAngle(float value);
  float GetAngle() const { return value; }

  CExtSliderSpin* GetEdit() const { return edit; }
  CExtAngleParent& GetHost() { return parent; }
  POINT Centre() const { return POINT{centreX, centreY}; }
  int Radius() const { return radius; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class CExtAngleParent;
  void Paint(HDC target);
  void DrawDial(HDC dc, int w, int h) const;
  void SetFromPoint(POINT point);
  void RedrawNow();

  int halfCircle = 0;
  int zeroOffset = 0;
  CWnd* dialog = nullptr;
  int hasEdit = 1;
  CExtSliderSpin* edit = nullptr;
  CExtAngleParent parent;
  float value = 0;
  int flags = 0;
  int centreX = 0, centreY = 0, radius = 0;
  int dragging = 0;
  int oneDecimal = 0;
  int ctrlId = -1;
};

// Only while the dial exists; saving cuts the angle to an integer.
void DDX_ExtAngleCtrl(CDataExchange* pDX, CExtAngleCtrl& control, int& value);
