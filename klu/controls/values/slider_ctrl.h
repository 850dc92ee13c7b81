// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's slider: a trackbar that a dialog puts over a placeholder control, with an
// optional value buddy on its right, integer values or values in thousandths, an optional
// colour gradient in its channel, and a click on the channel that moves the thumb there. The
// dialog hears of changes as EN_CHANGE commands of the placeholder's id, held back while the
// user drags or types. The buddy is drawn as the suite's themed edit, and the trackbar's
// background in the face colour, of the colour scheme that useScheme chooses.
#pragma once

#include "klu/controls/values/spin_edit.h"
#include "klu/controls/values/value_parent.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/afx/afxslider.h"

// Creation flags.
constexpr int ESF_EDIT = 0x1;         // with the value buddy
constexpr int ESF_THOUSANDTHS = 0x8;  // trackbar positions are thousandths of the value
constexpr int ESF_NARROWEDIT = 0x10;  // buddy 33 dialog units wide (39 without a width flag)
constexpr int ESF_WIDEEDIT = 0x40;    // buddy 45 dialog units wide, unless narrow

// A colour at a place of the channel, in percent of its width.
struct ExtSliderStop {
  int position;
  COLORREF colour;
};

class CExtSliderCtrl;

// The placeholder, subclassed: it hosts the trackbar and the buddy.
class CExtSliderParent : public CExtValueParent {
 public:
  CExtSliderCtrl* slider = nullptr;

 protected:
  HWND ControlWindow() const override;
  void ShowInControl(float value) override;
  void EnableParts(BOOL enable) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CExtSliderCtrl : public CSliderCtrl {
 public:
  static constexpr int kMaxStops = 16;

  CExtSliderCtrl() = default;
  ~CExtSliderCtrl() override;

  // The colour scheme of the buddy and the background; set before creation.
  int useScheme = 0;

  // FALSE when the dialog has no control of that id or a window cannot be made. The step and
  // the format serve the buddy.
  BOOL CreateFromPlaceholder(UINT id, CWnd* dialog, float minimum, float maximum, float step, float value,
                             const wchar_t* format, int flags);
  // The buddy's range first; the trackbar's ends rounded half away from zero.
  void SetRangeFloat(float minimum, float maximum, BOOL redraw);
  // Fewer than 2 stops, or none, draw the channel normally; a second list of the same length
  // fills the lower half of the channel.
  void SetGradient(const ExtSliderStop* stops, int count, const ExtSliderStop* second = nullptr);
  // Moves the thumb, shows the value in the buddy and tells the dialog when it changed.
  void SetValue(float value);
  float GetValue() const;

  CExtSliderSpin* GetBuddy() const { return buddy; }
  CExtSliderParent& GetHost() { return parent; }
  int GetStopCount() const { return stopCount; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  friend class CExtSliderParent;
  int ToPosition(float value) const;
  float ToValue(int position) const;
  void DrawGradientChannel(HDC dc, RECT channel) const;
  void ClickChannel(POINT point);
  HBRUSH FaceBrush();
  void DeleteFaceBrush();

  CWnd* dialog = nullptr;
  int hasBuddy = 0;
  CExtSliderSpin* buddy = nullptr;
  CExtSliderParent parent;
  int ctrlId = -1;
  int flags = 0;
  ExtSliderStop stops[2][kMaxStops] = {};
  int stopCount = 0;
  int twoGradients = 0;
  HBRUSH face = nullptr;
};

// Nothing when the slider is not a window; loading notifies when the value is news.
void DDX_ExtSliderFloat(CDataExchange* pDX, CExtSliderCtrl& slider, float& value);
void DDX_ExtSliderInt(CDataExchange* pDX, CExtSliderCtrl& slider, int& value);
// Enables or disables the window when its handle is a window.
void EnableIfWindow(CWnd* window, BOOL enable);
