// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's numeric field with spin buttons. CExtSliderSpin is the edit field; its
// CExtSliderFloatSpin buttons hold the value model (a float clamped to a range, a step, an
// optional value shown as an empty field, and a printf format) and let the user step the
// value with the arrows, the arrow keys or the wheel, or drag it up and down on their middle
// band. Every change of the text carries a change reason to the field's parent, so that a
// slider or an angle dial knows where a value came from. CExtSpinEdit is the stand-alone
// form that a dialog puts over a placeholder control of its template: the placeholder
// (CExtSpinParent) reports typed and spun values to the dialog as EN_CHANGE commands of its
// own id, held back until they rest for the notification delay. The field and its buttons
// are drawn as the suite's themed edit in the colour scheme that useScheme chooses.
#pragma once

#include "klu/controls/themed/theme_edit.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/afx/afxspin.h"
#include "platform/ui/afx/afxstr.h"

// Delivers a held-back change notification of a value control at once.
constexpr UINT WM_EXT_FLUSHCHANGE = 0x8083;
// The id of a value control's edit field inside its host window.
constexpr UINT kValueEditId = 1000;

// Why the text of a value field changed.
enum SliderChangeReason {
  SCR_NONE = 0,      // a program set the value; also after every change
  SCR_DRAG = 1,      // the middle band of the spin buttons was dragged
  SCR_SPIN = 2,      // an arrow, an arrow key or the wheel
  SCR_ENTER = 3,
  SCR_TAB = 4,
  SCR_TYPING = 5,    // a typed character, a format change or the spin buttons' creation
  SCR_FOCUSOUT = 6,  // the text written back in the normal form on leaving the field
  SCR_ESCAPE = 7,
};

class CExtSliderFloatSpin;
class CExtSpinParent;

class CExtSliderSpin : public CThemeEdit {
 public:
  CExtSliderSpin() = default;
  ~CExtSliderSpin() override;

  // The first call creates the spin buttons and stores the Enter-sends-OK flag; later calls
  // change the range (sorted), the step when not 0, and clamp and rewrite the value. The
  // fourth value has no effect.
  virtual void SetRangeEx(float minimum, float maximum, float step, float unused, BOOL enterSendsOk);
  // Nothing when equal to GetValue; never notifies a CExtSpinParent's dialog.
  virtual void SetValue(float value);
  virtual float GetValue();
  virtual void SetFormat(const wchar_t* format);
  virtual void SetFocusTarget(HWND target) { focusTarget = target; }
  virtual HWND GetFocusTarget() const { return focusTarget; }
  virtual void SetChangeReason(int reason) { changeReason = reason; }
  virtual int GetChangeReason() const { return changeReason; }

  CExtSliderFloatSpin* GetSpin() const { return spin; }
  // The edit, its CExtSpinParent host (when the parent is one) and the buttons; answers the
  // edit's previous state as EnableWindow does.
  BOOL Enable(BOOL enable);
  // Selects the whole text and scrolls the caret into view.
  void FocusWithSelection();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The host placeholder, or null when the edit's parent is of another kind.
  CExtSpinParent* SpinParent() const;
  // Whether losing the focus to that window takes the focus back.
  virtual bool KeepsFocusFrom(HWND) const { return false; }

 private:
  friend class CExtSliderFloatSpin;
  bool HandleKey(UINT key);
  void OnFocusLost(HWND newFocus);

  CExtSliderFloatSpin* spin = nullptr;
  int enterSendsOk = 0;
  HWND focusTarget = nullptr;
  int changeReason = SCR_NONE;
};

class CExtSliderFloatSpin : public CSpinButtonCtrl {
 public:
  // The buttons in the parent, with the buddy edit's model set; the fourth value has no
  // effect.
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, CExtSliderSpin* buddy, float minimum,
                      float maximum, float step, float unused, const wchar_t* format);

  // Reads the buddy's text into the value (the empty value for an empty field when set).
  float ReadText();
  // Writes the value into the buddy with the reason; an empty field for the empty value.
  void WriteText(int reason);
  void SetMinMax(float minimum, float maximum);
  // One step up (forward) or down, written with SCR_SPIN; nothing while a drag runs.
  void StepByWheel(BOOL forward);

  float value = 0, minimum = 0, maximum = 0, step = 1;
  float emptyValue = 0;
  int hasEmptyValue = 0;
  CString format;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  float Clamped(float v) const;
  bool InDragBand(int y) const;
  void StepBy(float amount, int reason);
  // The two arrows as the themed spin draws them, in the buddy's scheme.
  void Paint(HDC dc);
  RECT UpArrow() const;

  // The arrow held down with the mouse: 0 none, 1 up, 2 down.
  int pressedArrow = 0;
  int overBand = 0;
  int previousY = 0;
  int dragging = 0;
  CExtSliderSpin* buddy = nullptr;
};

class CExtSpinEdit;

// The placeholder control of a spin edit, subclassed: it reports the field's changes to the
// dialog.
class CExtSpinParent : public CWnd {
 public:
  CExtSpinParent();

  int inUpdate = 0;
  CExtSpinEdit* spinEdit = nullptr;
  UINT_PTR timer = 0;
  int notifyDelay;
  float pendingValue;
  float lastNotified;

  // Sends the dialog EN_CHANGE when the value differs from the last one notified.
  void Notify(float value);
  // A pending notification at once (WM_EXT_FLUSHCHANGE).
  void Flush();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnFieldChange();
  void SendChange();
  void CancelTimer();
};

class CExtSpinEdit : public CExtSliderSpin {
 public:
  CExtSpinEdit() = default;

  // Puts the field over the dialog's control of that id (its client rectangle, or with
  // windowRect its window rectangle so that the border is covered too), with the range, the
  // step and the format; nothing of that reaches the dialog. FALSE when the dialog has no
  // such control or the field cannot be made.
  BOOL CreateFromPlaceholder(UINT id, CWnd* dialog, float minimum, float maximum, float step, const wchar_t* format,
                             int unused, BOOL windowRect);
  BOOL CreateFromPlaceholderInt(UINT id, CWnd* dialog, int minimum, int maximum, int step, const wchar_t* format,
                                int unused, BOOL windowRect);
  // These three never notify the dialog.
  void SetRange(float minimum, float maximum);
  void SetStepAndFormat(float step, const wchar_t* format);
  void SetEmptyValue(float value, BOOL enable);
  // 0 notifies at once.
  void SetNotifyDelay(int ms) { parent.notifyDelay = ms; }
  UINT GetCtrlId() const { return ctrlId; }

  // Keep the focus when it moves to an embedded control's window.
  int keepFocusForEmbedded = 0;

 protected:
  bool KeepsFocusFrom(HWND window) const override;

 private:
  CWnd* dialog = nullptr;
  CExtSpinParent parent;
  UINT ctrlId = 0;
};

// Dialog data exchange; nothing for a field that is not a window or has no spin buttons.
void DDX_ExtSpinEditFloat(CDataExchange* pDX, CExtSpinEdit& edit, float& value);
void DDX_ExtSpinEditInt(CDataExchange* pDX, CExtSpinEdit& edit, int& value);
