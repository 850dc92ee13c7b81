// SPDX-License-Identifier: GPL-3.0-or-later
// The host window of a value control with a value buddy (a slider, an angle dial): it takes
// the placeholder's place and id in the dialog, keeps the buddy field in step with the
// control, moves the control at once when the user types, spins or drags in the buddy, and
// tells the dialog of a value (EN_CHANGE with its id) once it has rested for the notification
// delay, at the end of a drag, or at once on WM_EXT_FLUSHCHANGE.
#pragma once

#include <cfloat>

#include "klu/controls/values/spin_edit.h"
#include "platform/ui/afx/afxwnd.h"

class CExtValueParent : public CWnd {
 public:
  UINT_PTR timer = 0;
  float currentValue = 0;
  float pendingValue = FLT_MAX;
  float lastNotified = FLT_MAX;
  int inUpdate = 0;
  // The next buddy update is skipped: the buddy is where the value came from.
  int skipNextBuddyUpdate = 0;
  CExtSliderSpin* buddy = nullptr;

  // Shows the value in the buddy (unless skipped), moving the focus into it with its text
  // selected when the focus is on the buddy or the control.
  void SyncBuddy(float value);
  // Tells the dialog when the value differs from the last one told by 0.001 or more.
  void NotifyChange(float value);
  // Restarts the notification delay with the value pending.
  void HoldBack(float value);
  void CancelPending();

 protected:
  // The control's window: the lParam of the EN_CHANGE commands.
  virtual HWND ControlWindow() const = 0;
  // Moves the control to a value that came from the buddy, without notifying.
  virtual void ShowInControl(float value) = 0;
  // Enables or disables the control and the buddy with the host.
  virtual void EnableParts(BOOL enable) = 0;
  // The timer, the buddy's changes, the flush, the focus, enabling, painting and erasing.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void SendChange();
  void OnBuddyChange();
};

// The notification delay of the value controls, in milliseconds.
int ValueNotifyDelay();
// What a value control does on gaining the focus: the buddy takes it with its text selected;
// without a buddy it goes back to the window that had it.
void PassFocusToBuddy(CExtSliderSpin* buddy, HWND previous);
// Answers WM_PAINT without drawing.
void ValidatePaint(HWND hwnd);
