// SPDX-License-Identifier: GPL-3.0-or-later
// The plain numeric field of the dialogs: CSpinEdit is an edit box that owns a CFloatSpin
// up-down button glued to its right edge. The button keeps the value as a float with a range
// and a step, writes it into the edit through a printf format and reads the typed text back;
// besides its arrows, the line between them can be dragged up and down. The edit commits
// its text on Enter, Tab, Escape and loss of focus and records why the value last changed.
#pragma once

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/afx/afxspin.h"
#include "platform/ui/afx/afxstr.h"

// Why the text of a spin edit last changed.
enum SpinChangeReason {
  SPIN_NONE = 0,       // no change under way, or one made by the program
  SPIN_DRAG = 1,       // dragged on the button
  SPIN_ARROW = 2,      // an arrow clicked
  SPIN_ENTER = 3,
  SPIN_TAB = 4,
  SPIN_TYPED = 5,      // a typed character, or a rewrite after a new format
  SPIN_FOCUSOUT = 6,   // the edit lost the focus, or the button's mouse button was released
  SPIN_ESCAPE = 7,
};

class CSpinEdit;

class CFloatSpin : public CSpinButtonCtrl {
 public:
  using CSpinButtonCtrl::Create;
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, CSpinEdit* buddy, float minimum,
                      float maximum, float step, float fourth, const CString& format);
  // The smaller and larger of a and b; step and fourth only when non-zero; the value clamped.
  void SetRange(float a, float b, float stepValue, float fourthValue);
  void SetValue(float v);
  float GetValue();
  void SetFormat(const CString& newFormat);
  // Bit 1: wrap the pointer at the screen edges while dragging; bit 2: do not erase.
  int ModifyFlags(int remove, int add);
  void ParseBuddy();
  void WriteBuddy();
  float GetMinimum() const { return minimum; }
  float GetMaximum() const { return maximum; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  float Clamped(float v) const;
  bool InDragBand(int y) const;
  // Rewrites the text with the reason, then sets the reason back to 0.
  void Rewrite(int reason);
  // Writes the value in the format, at the creation and after a new format: as a typed change
  // when no other change is under way, else under the reason that stands.
  void RewriteInFormat();
  void OnDragMove(int y);

  BOOL overBand = FALSE;
  int lastY = 0;
  BOOL dragging = FALSE;
  float value = 0, minimum = 0, maximum = 0, step = 0, fourth = 0;
  BOOL wrapPointer = FALSE;
  BOOL noErase = FALSE;
  CSpinEdit* buddy = nullptr;
  CString format;
};

class CSpinEdit : public CEdit {
 public:
  CSpinEdit() = default;
  ~CSpinEdit() override;

  using CEdit::Create;
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  virtual void Setup(float minimum, float maximum, float step, float fourth, BOOL enterIsOK, BOOL deferBuddy,
                     BOOL dialogKeys);
  virtual void SetValue(float value);
  virtual float GetValue();
  virtual void SetFormat(const CString& format);
  virtual void SetFocusTarget(HWND target) { focusTarget = target; }
  virtual HWND GetFocusTarget() const { return focusTarget; }
  virtual void SetChangeReason(int reason) { changeReason = reason; }
  virtual int GetChangeReason() const { return changeReason; }
  void SetFocusToTarget();
  CFloatSpin* GetSpin() const { return spin; }
  BOOL PreTranslateMessage(MSG* message) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool CommitKey(UINT key);
  void FollowMove(int x, int y);

  BOOL deferBuddy = FALSE;
  BOOL dialogKeys = FALSE;
  CFloatSpin* spin = nullptr;
  int programSets = 0;
  int rememberedWidth = 100;
  BOOL keepWidth = TRUE;
  HWND focusTarget = nullptr;
  int changeReason = SPIN_NONE;
  BOOL enterIsOK = FALSE;
};

void DDX_SpinEdit(CDataExchange* pDX, CSpinEdit& edit, int& value);
// A dialog's edit made a spin edit of whole numbers from minimum to maximum in steps of 1,
// showing the value in the format; its value rounded; it and its spin enabled together.
void SetupIntSpinEdit(CSpinEdit& spin, CWnd* dialog, int id, int minimum, int maximum, const wchar_t* format,
                      int value);
int IntSpinEditValue(CSpinEdit& spin);
void EnableSpinEdit(CSpinEdit& spin, bool enabled);
void DDX_SpinEdit(CDataExchange* pDX, CSpinEdit& edit, float& value);
