// SPDX-License-Identifier: GPL-3.0-or-later
// An adjustment panel of the side panel: a panel container whose controls edit one group of the
// open photo's develop parameters. Every control change becomes one write into the settings
// record with notification (which tells the main window); a refresh from the record writes
// nothing back while the side panel holds the panel's suppress count; the header's check box
// switches the group and its reset button puts the defaults back with one notification; a
// control is enabled only while the group is on and the photo's engine supports its parameter.
// Most controls are bound to the parameter of their own id, and the bound controls are
// reloaded, enabled, reset and written by the base; panels add what differs.
#pragma once

#include <string>
#include <vector>

#include "kba/kim.h"
#include "kdrk/settings/param_lib.h"
#include "klu/controls/panels/panel_container.h"

class CExtPanelCtrl;
class CThemeButton;

namespace kdrk {

// Program actions a panel writes besides the develop parameters.
enum : UINT {
  kActionPicker = 4097,        // the white-point picker on or off
  kActionColourPicker = 4104,  // colour picking for the colour shift on or off
  kActionColourPicked = 4105,  // a colour picked in the preview (tool state only)
  kActionSliderHolds = 4106,   // a slider holds a change back; the value is its id
  kActionOutputReset = 4107,
  kActionSizeReset = 4108,
  kAllParams = 4095,  // "every parameter" for a setting changed outside the panels
};

// How a bound control carries its parameter.
enum class BoundKind {
  kFloatSlider,  // a slider of a float parameter
  kIntSlider,    // a slider of a whole-number parameter
  kList,         // a drop-down list: index or item data, as the list was made
  kCheck,        // a check box
  kText,         // an edit of a text parameter
};

class CBasePanelGroup : public CExtPanelContainer {
 public:
  CBasePanelGroup(UINT group_param, UINT reset_param) : group_param_(group_param), reset_param_(reset_param) {}

  // The header's check box and reset button, as the side-panel list calls them.
  void OnCheckChanged(BOOL on) override { OnGroupCheck(on); }
  void OnOptions() override { OnGroupReset(); }

  // The group check box was toggled; the new on state is stored already.
  virtual void OnGroupCheck(BOOL on);
  // The defaults of the panel's parameters go into its controls and the record, then one
  // notification with the panel's reset id.
  virtual void OnGroupReset();
  // Reloads every control from the record; bit 0 of flags: the settings were replaced whole.
  virtual void LoadFromSettings(CParamLib* settings, int flags);
  // A parameter (or kAllParams) was changed outside the panel.
  virtual void OnSettingChanged(CParamLib* settings, UINT id);
  // A tool of the preview changed state.
  virtual void OnToolState(CParamLib* settings, UINT code, int value);
  // The preview got a newly developed image, or none when it was cleared.
  virtual void OnImageDeveloped(HIMAGE image);
  // Makes the panel's window in the side-panel list, its controls, and appends it to the list.
  virtual BOOL Create(CExtPanelCtrl* parent, CParamLib* settings, UINT title_id, const wchar_t* registry_key,
                      BOOL has_check, BOOL has_reset);
  // The four writes: passed to the record while it is set and suppress is 0, else dropped.
  virtual BOOL SetBlockParam(UINT id, const void* block, int notify);
  virtual BOOL SetStringParam(UINT id, const wchar_t* text, int notify);
  virtual BOOL SetFloatParam(UINT id, float value, int notify);
  virtual BOOL SetIntParam(UINT id, int value, int notify);
  // Makes the panel's items.
  virtual void CreateControls(CParamLib* settings) = 0;
  // Enables each bound control while the group is on and its parameter is supported.
  virtual void UpdateEnabling();

  // The on state shown in the header.
  void SetGroupState(BOOL on);
  // The push-button item of that id, or null.
  CThemeButton* FindButton(UINT id) const;
  // The push button of that id drawn pressed while `on`, repainted at once.
  void SetButtonPressed(UINT id, BOOL on);
  // Defaults record value into control and record, without notification.
  void ApplyDefaultFloat(CParamLib& defaults, UINT id);
  void ApplyDefaultInt(CParamLib& defaults, UINT id);
  void ApplyDefaultString(CParamLib& defaults, UINT id);

  // A text of the language module, empty for 0.
  static std::wstring LoadText(UINT id);
  CParamLib* Settings() const { return settings_; }
  int Tab() const { return tab_; }
  UINT ResetParam() const { return reset_param_; }
  const std::wstring& SettingsKey() const { return settings_key_; }
  // While nonzero the four writes do nothing; the side-panel list holds it around refreshes.
  int suppress = 0;

 protected:
  // The item makers with text resource ids; each binds nothing by itself.
  PanelItem* AddSliderItem(UINT id, float minimum, float maximum, float step, const wchar_t* format, float start,
                           UINT label_id);
  using ListEntries = std::vector<std::pair<std::wstring, int>>;
  CComboBox* AddListItem(UINT id, UINT label_id, BOOL by_item_data, const ListEntries& entries);
  // Entries of text resources with their item data.
  static ListEntries Entries(std::initializer_list<std::pair<UINT, int>> texts);
  PanelItem* AddCheckItem(UINT id, UINT caption_id);
  PanelItem* AddIconButtonItem(UINT id, UINT tip_id, WORD bitmap_id, COLORREF mask);
  // The control of `id` edits the parameter of the same id.
  void Bind(UINT id, BoundKind kind) { bound_.push_back(Bound{id, kind, FALSE}); }
  // A control notification: the bound control's value written with notification; FALSE when
  // no bound control has that id and code.
  virtual BOOL OnControl(UINT id, UINT code);
  // What a reset puts back besides the bound parameters, before its notification.
  virtual void ResetUnbound(CParamLib& /*defaults*/) {}
  // The group's on state in the controls' eyes: the header's, or TRUE without a group.
  BOOL GroupOn() const { return group_param_ ? bChecked : TRUE; }
  BOOL Supported(UINT id) const;
  // Remembers the record's support of each bound parameter.
  void ReadSupport(CParamLib& settings);
  // Puts the bound parameters' values into their controls.
  void ShowBoundValues(CParamLib& settings);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int tab_ = 0;

 private:
  struct Bound {
    UINT id;
    BoundKind kind;
    BOOL supported;
  };
  const Bound* FindBound(UINT id) const;

  CParamLib* settings_ = nullptr;
  std::wstring settings_key_;
  UINT group_param_;
  UINT reset_param_;
  std::vector<Bound> bound_;
};

// The shell's folder browser over the owner, starting at `path` (up to 260 characters) and
// showing the selected folder's path; TRUE with the chosen folder in `path`, FALSE when
// cancelled or, with `path` emptied, when the choice has no file-system path.
BOOL BrowseForFolder(HWND owner, UINT title_id, std::wstring& path);

// Sends 0x8083 to every window below the panel: sliders send a change they still hold back.
void FlushPendingChanges(CWnd* panel);

}  // namespace kdrk
