// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's rebar: six bands above the work area. Three hold command buttons of the stored
// tool-bar layouts, one the selection mask controls, one the pasted layer's controls, and the
// sixth the settings of every editor tool, of which only the current tool's group shows. The
// controls' commands, notifications and colour messages go on to the editor frame; the tools read
// the values back through the operations below. The values with a name live under the rebar's
// own key, next to the band layout.
#pragma once

#include <memory>

#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/controls/bars/stored_rebar.h"
#include "klu/controls/themed/theme_combo_box.h"
#include "klu/editor/gradual_filter_presets_combo.h"
#include "platform/ui/afx/afxstr.h"

class CKluEditorReBar : public CKReBarCtrl {
 public:
  // The bars' numbers in the value operations.
  static constexpr int kMaskBar = 5;
  static constexpr int kLayerBar = 6;
  static constexpr int kOptionBar = 7;
  // Band ids of bars A to F.
  static constexpr UINT kMainBand = 2;
  static constexpr UINT kZoomBand = 3;
  static constexpr UINT kUserBand = 4;
  static constexpr UINT kMaskBand = 5;
  static constexpr UINT kLayerBand = 6;
  static constexpr UINT kOptionBand = 7;
  // The tool-bar layouts bars A, B and C show, and the one whose visibility bar D follows.
  static constexpr int kMainLayout = 3;
  static constexpr int kZoomLayout = 4;
  static constexpr int kUserLayout = 5;
  static constexpr int kMaskLayout = 12;
  // Controls the editor reaches by id.
  static constexpr int kZoomCombo = 10349;
  static constexpr int kCropBehaviourCombo = 10157;
  static constexpr int kGradualFilterColour = 10193;
  static constexpr int kGradualFilterPresets = 10194;
  static constexpr int kEffectStrength = 10176;
  // The context menu and its commands.
  static constexpr UINT kContextMenu = 2037;
  static constexpr UINT kCustomizeCommand = 10704;
  static constexpr UINT kMainBarCommand = 10705;
  static constexpr UINT kUserBarCommand = 10706;
  static constexpr UINT kMaskBarCommand = 10707;
  static constexpr UINT kZoomBarCommand = 10708;

  // largeIcons: the application's icon-size option when the editor opens.
  explicit CKluEditorReBar(BOOL largeIcons);
  ~CKluEditorReBar() override;

  // 1 when all was made, 0 when the rebar window cannot be made, -1 when the zoom, crop
  // behaviour or preset combo cannot be (the bands are then not inserted).
  int Build(const RECT& rect, CWnd* parent, UINT id, CWnd* notifyFrame);
  // The drop-down of the combo button with that command, on bar A and on bar C.
  void SetDropDownHandler(int command, int (*handler)(HWND button, void* context), void* context);
  // Shows only that tool's controls on the option bar; the same group again does nothing.
  void SelectToolGroup(int tool);
  int GetToolGroup() const { return currentToolGroup; }
  // Tool bar 3, 4, 5 or 12: its band shown or hidden; the rebar repaints in any case.
  void ShowBand(int toolBar, BOOL show);
  // A changed layout (3, 4, 5 or -1 for all) or, with the icon size changed, the new sizes.
  void OnToolBarsChanged(int toolBar, BOOL iconSizeChanged, BOOL largeIcons);
  // Whether the keyboard focus is in one of the option bar's controls.
  bool IsOptionControlFocused() const;

  // Values of the controls of bar 5, 6 or 7; another bar number reads 0 and sets nothing.
  int GetValue(int id, int bar) const;
  void SetValue(int id, int value, int bar);
  float GetFloatValue(int id, int bar) const;
  void SetFloatValue(int id, float value, int bar);
  // The printf format an option-bar spin shows its value in.
  void SetSpinFormat(int id, const wchar_t* format);
  SExtToolBarItem* FindItem(int id, int bar) const;
  // On the option bar.
  BOOL IsChecked(int id) const;
  void ShowItem(int id, BOOL visible);
  COLORREF GetPickColor(int id) const;
  // Sets the colour unless it is -1; the button's picking ends in any case.
  void SetPickColor(int id, COLORREF colour);
  void SetGradualFilterColor(COLORREF colour);
  void SetEffectStrengthRange(int minimum, int maximum);
  CThemeComboBox* GetCropBehaviourCombo() const { return cropBehaviourCombo.get(); }
  CGradualFilterPresetsComboBox* GetGradualFilterPresetsCombo() const { return gradualFilterPresets.get(); }
  CThemeComboBox& GetZoomCombo() { return zoomCombo; }
  CString GetRegistryKey() const { return registryKey; }

  // The bar of a band id (2 to 7), null for another.
  CExtToolBarCtrl* BarOfBand(UINT bandId);
  int GetButtonSize() const { return buttonSize; }
  int GetOptionRowHeight() const { return optionRowHeight; }

  // The context menu prepared for the rebar's state: the first popup of its resource, which the
  // caller destroys through its root (null when it cannot be loaded).
  HMENU LoadContextMenu(HMENU* root) const;
  // Carries out a command of the context menu; the band under the click picks the tool bar the
  // customisation sheet opens with.
  void OnContextCommand(UINT command, UINT bandUnderClick);

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdateSizes(BOOL large);
  BOOL CreateBar(CExtToolBarCtrl& bar, int layout, int height);
  void AddComboButtons(CExtToolBarCtrl& bar);
  void AddMaskControls();
  void AddLayerControls();
  int AddOptionControls();
  void AddOptionLayout();
  void InsertBand(CExtToolBarCtrl& bar, UINT bandId, UINT style, int height);
  int BandWidth(UINT bandId) const;
  void ResizeBand(UINT bandId);
  void FitBandWidth(UINT bandId);
  void RelayoutBand(UINT bandId);
  void OnContextMenu(POINT screen);
  void StoreValues();
  const CExtToolBarCtrl* ValueBar(int bar) const;

  int themed = 1;
  BOOL largeIcons = FALSE;
  int buttonSize = 24;
  int optionRowHeight = 24;
  int iconSize = 16;
  CExtToolBarCtrl barA, barB, barC, barD, barE, barF;
  std::unique_ptr<CGradualFilterPresetsComboBox> gradualFilterPresets;
  CThemeComboBox zoomCombo;
  int currentToolGroup = 0;
  std::unique_ptr<CThemeComboBox> cropBehaviourCombo;
  int controlHeight = 20;
  CWnd* notifyFrame = nullptr;
};
