// SPDX-License-Identifier: GPL-3.0-or-later
// A value field with floating-point values: a themed edit with up and down buttons at its
// right edge. The value steps through the buttons (with auto-repeat), the Up and Down keys and
// the wheel, or moves by dragging the band between the buttons (the pointer wraps at the
// screen's top and bottom). The text is the value in a printf format ("%3.0f" by default);
// typed text is read back with a comma accepted as the decimal point.
#pragma once

#include "klu/controls/themed/theme_edit.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/afx/afxwnd.h"

class CThemeSpin : public CWnd {
 public:
  // Hit codes: the edit area, the buttons and the drag band between them.
  enum Part { kPartNone = 0, kPartUp = 2, kPartDown = 3, kPartBand = 4 };

  CThemeSpin();
  ~CThemeSpin() override;

  // The spin (hidden until the owner shows it) and its edit, id 1000, in the dialog font.
  BOOL Create(CWnd* parent, const RECT* rect, UINT id, float minimum, float maximum, float step, const CString& format);
  // Replaces the dialog's item `id` by a spin in its place, shown without activation.
  BOOL CreateFromPlaceholder(CWnd* dialog, UINT id, float minimum, float maximum, float step, const CString& format,
                             BOOL useSchemeColours);
  // Clamps to the range; writes the text when the value changed or when forced, reporting the
  // text change to the owner only when notifying.
  void SetValue(float value, BOOL notifyOwner, BOOL force);
  // The typed value: at most 18 characters, the first comma read as a point, clamped and stored.
  float GetValueFromEdit();
  float GetValue() const { return value; }
  void SetRange(float minimum, float maximum, float step);
  void SetFormat(const CString& format);
  HWND GetEditWindow() const { return edit && edit->m_hWnd ? edit->m_hWnd : nullptr; }
  // The value as the format shows it, trimmed.
  CString FormatValue(float value) const;
  // The state handed to the look object for the up (kPartUp) or down button.
  int ButtonState(int part) const;
  int HitTest(POINT point) const;
  RECT UpButton() const;
  RECT DownButton() const;

  int useScheme = 0;
  HWND focusWindow = nullptr;
  // 1: a change of the edit's text is reported to the owner.
  int notify = 1;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  void Paint(HDC target);
  void Repaint();
  // Writes the text of the value with the notify flag set as given for that write.
  void WriteText(BOOL notifyOwner);
  void Step(float delta);
  void MouseDown(POINT point);
  void MouseMove(POINT point);
  void MouseUp();
  void DragTo(POINT point);
  void EndPress();
  bool HandleKey(const MSG& msg);
  void NotifyOwner();

  int hover = 0;
  int pressed = 0;
  float minimum = 0, maximum = 0;
  float value = 4294967296.0f;
  float step = 1.0f;
  CThemeEdit* edit = nullptr;
  int buttonWidth = 0;
  CString format = L"%3.0f";
  UINT_PTR repeatTimer = 0;
  int repeatCount = 0;
  int pressedPart = kPartNone;
  int hotPart = kPartNone;
  int keyPart = kPartNone;
  int keyReleased = 1;
  int dragging = 0;
  POINT dragPoint{};
};

// Dialog data exchange with a spin: saving reads the typed value, loading writes a changed
// value without notifying; nothing without a window.
void DDX_ThemeSpin(CDataExchange* dx, CThemeSpin& spin, double& value);
