// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/tool_option_bars.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "kba/registry.h"
#include "klu/browser/buttons/combo_button.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_spin.h"
#include "klu/dialogs/customize/customize_ui_sheet.h"
#include "klu/editor/blend_mode_names.h"
#include "klu/editor/tool_bar_band.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/rebar.h"
#include "platform/ui/user.h"

namespace {

// Builds the editor's rebar: six tool bars in bands, the option bar among them filled from tables
// of controls and arranged in one item group per tool. Build makes the controls first, then the
// layout records that look them up, and inserts the bands last, because their widths are measured
// from the filled bars. Afterwards SelectToolGroup switches the option bar between tools, and
// callers read and write values by item id and bar. Messages from the bars go on to the editor
// frame, and WM_DESTROY stores the option values in the registry.
constexpr int kBarWidth = 500;
constexpr DWORD kListComboStyle = WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL;
constexpr UINT kBandStyle = RBBS_CHILDEDGE | RBBS_GRIPPERALWAYS;
// No control in the tables has the id 0, so it can mark a separator among the item ids.
constexpr int kSeparator = 0;

// The commands of the combo buttons on bars A and C: undo, redo and the multi-filter.
constexpr int kComboButtons[] = {10342, 10259, 10413};

// The option bar's labels and the strings they show.
constexpr int kSelectionModeLabel = 10687, kTransformLabel = 10688;

// Names a list by value, so that a row of the control table can carry it; kNone stands for an
// empty list.
enum class ItemList { kNone, kBlendModes, kMatchModes, kEffectModes, kMaskModes };

// The lists are built on first use and live to the end of the program, so the reference stays
// valid. The order of the ids is the order of the combo's entries, and a stored choice is an
// index: moving an id would change what a saved number selects.
const std::vector<UINT>& ListStrings(ItemList list) {
  static const std::vector<UINT> none;
  static const std::vector<UINT> blendModes(std::begin(kBlendModeNames), std::end(kBlendModeNames));
  static const std::vector<UINT> matchModes{30898, 30896, 30897};
  static const std::vector<UINT> effectModes{30344, 30346, 30345, 30347, 30348};
  static const std::vector<UINT> maskModes{30367, 30368, 30365, 30366};
  switch (list) {
    case ItemList::kBlendModes: return blendModes;
    case ItemList::kMatchModes: return matchModes;
    case ItemList::kEffectModes: return effectModes;
    case ItemList::kMaskModes: return maskModes;
    default: return none;
  }
}

// One control of a bar: its kind and what it is made with. A spin's step is always 1.
struct BarControl {
  int id;
  int kind;
  // Used by spins; the other helpers leave the range at 0.
  float minimum = 0, maximum = 0;
  const wchar_t* format = L"";
  // Holds a spin's value, a check box's state or a colour, depending on the kind; AddControl casts
  // it to what the control takes.
  int defaultValue = 0;
  // The registry value the control's setting is kept under; text buttons leave it empty.
  const wchar_t* valueName = L"";
  UINT text = 0;  // caption, check box or button text
  int width = 0;
  ItemList list = ItemList::kNone;
};

BarControl Spin(int id, float minimum, float maximum, const wchar_t* format, int defaultValue, const wchar_t* name,
                UINT caption) {
  // The braces fill BarControl in the order of its fields, here and in the helpers below, so a
  // field moved or inserted there has to be followed in each of them.
  return {id, TBI_SPIN, minimum, maximum, format, defaultValue, name, caption};
}
BarControl Check(int id, UINT text, int defaultValue, const wchar_t* name) {
  return {id, TBI_CHECKBOX, 0, 0, L"", defaultValue, name, text};
}
// A COLORREF fits into the int and is cast back in AddControl: RGB(255, 102, 0) travels as 255 +
// 102 * 256 = 26367.
BarControl Colour(int id, COLORREF defaultValue, const wchar_t* name) {
  return {id, TBI_COLORBUTTON, 0, 0, L"", static_cast<int>(defaultValue), name};
}
// The default of 0 is not used for a combo, whose first selection AddControl loads from the
// registry.
BarControl Combo(int id, int width, const wchar_t* name, UINT caption, ItemList list) {
  return {id, TBI_COMBOBOX, 0, 0, L"", 0, name, caption, width, list};
}
BarControl Text(int id, UINT text) { return {id, TBI_TEXTBUTTON, 0, 0, L"", 0, L"", text}; }

// The brushes' five spins: each tool's control ids and defaults (0: the tool has no such spin).
struct BrushSpins {
  // Joined with a kind's suffix it makes the registry value's name: CloneBrush and Diameter give
  // CloneBrushDiameter.
  const wchar_t* prefix;
  // Position i of the ids and of the defaults belongs to row i of kBrushSpinKinds.
  int ids[5];
  int defaults[5];
};
struct BrushSpinKind {
  const wchar_t* suffix;
  float minimum, maximum;
  const wchar_t* format;
  UINT caption;
};
// Moving a row here without moving the columns of kBrushSpins would give spins the range, caption
// and registry name of another kind.
constexpr BrushSpinKind kBrushSpinKinds[5] = {{L"Diameter", 1, 999, L"%3.0f", 30343},
                                              {L"Opacity", 1, 100, L"%3.0f%%", 30374},
                                              {L"OpacityFlow", 1, 100, L"%3.0f%%", 30375},
                                              {L"BlurRel", 0, 100, L"%3.0f%%", 30328},
                                              {L"SpacingRel", 1, 999, L"%3.0f%%", 30402}};
// SelectionBrush has the id 0 at position 1, so it gets no opacity spin; the seven brushes make 7
// * 5 - 1 = 34 spins.
constexpr BrushSpins kBrushSpins[] = {
    {L"CloneBrush", {10148, 10150, 10151, 10147, 10152}, {75, 100, 50, 33, 13}},
    {L"SmoothBrush", {10305, 10306, 10307, 10304, 10309}, {75, 100, 15, 33, 25}},
    {L"EffectBrush", {10171, 10173, 10174, 10170, 10175}, {75, 100, 15, 33, 33}},
    {L"HealingBrush", {10199, 10201, 10202, 10198, 10203}, {75, 100, 50, 33, 13}},
    {L"SolidBrush", {10311, 10313, 10314, 10310, 10316}, {75, 100, 50, 33, 20}},
    {L"Eraser", {10178, 10179, 10180, 10177, 10181}, {75, 100, 50, 33, 20}},
    {L"SelectionBrush", {10281, 0, 10282, 10280, 10284}, {75, 0, 100, 50, 25}},
};

// The option bar's controls after the crop behaviour combo and before the preset combo; the
// brush spins come where the first brush control stands.
constexpr int kBrushSpinsBefore = 10146;

// The order here is the order in which the controls are made. Which of them a tool shows, and in
// what sequence, is decided by OptionGroups, so a control added here appears only once a group
// names its id.
const std::vector<BarControl>& OptionControls() {
  static const std::vector<BarControl> controls{
      Spin(10159, 1, 99999, L"%4.1f", 1, L"CropBehaviourCX", 0),
      Spin(10160, 1, 99999, L"%4.1f", 1, L"CropBehaviourCY", 0),
      Text(10156, 30338),
      Check(10163, 30414, 0, L"CropToolSnap"),
      Check(10162, 30412, 1, L"CropToolShield"),
      Check(1005, 30304, 1, L"AutoCrop"),
      Text(10139, 30301),
      Check(10154, 30414, 0, L"ColinearityToolSnap"),
      Check(10272, 30414, 0, L"RotateToolSnap"),
      Check(10737, 32093, 0, L"RotateToolGrid"),
      Check(10253, 30414, 0, L"PerspectiveToolSnap"),
      Text(10232, 30369),
      Text(10233, 30370),
      Text(10234, 30371),
      Check(10262, 30298, 0, L"RERAdvanced"),
      Spin(10265, 1, 999, L"%3.0f", 5, L"RERBrushDiameter", 30343),
      Colour(10269, RGB(255, 0, 0), L"RERPickColor"),
      Spin(10270, 0, 100, L"%3.0f", 10, L"RERTolerance", 30404),
      Spin(10264, 0, 100, L"%3.0f", 50, L"RERDarken", 30342),
      Spin(10263, 0, 100, L"%3.0f%%", 50, L"RERBlur", 30380),
      Spin(10266, 0, 50, L"%3.0f", 0, L"RERExtent", 30381),
      Check(10146, 30299, 1, L"CloneBrushAligned"),
      Combo(10149, 115, L"CloneBrushMode", 30305, ItemList::kBlendModes),
      Spin(10308, 1, 10, L"%3.0f", 3, L"SmoothBrushSmooth", 30401),
      Spin(10176, -100, 100, L"%3.0f%%", 50, L"EffectBrushStrength", 30403),
      Combo(10172, 95, L"EffectBrushEffectMode", 30349, ItemList::kEffectModes),
      Check(10197, 30299, 1, L"HealingBrushAligned"),
      Combo(10200, 115, L"HealingBrushMode", 30305, ItemList::kBlendModes),
      Colour(10315, RGB(255, 102, 0), L"SolidBrushPickColor"),
      Combo(10312, 115, L"SolidBrushMode", 30305, ItemList::kBlendModes),
      Combo(10186, 75, L"FillMatchMode", 30372, ItemList::kMatchModes),
      Spin(10185, 0, 255, L"%3.0f", 50, L"FillTolerance", 30404),
      Check(10183, 30337, 1, L"FillContiguous"),
      Colour(10184, RGB(255, 102, 0), L"FillPickColor"),
      Spin(10287, 0, 1000, L"%4.0f", 0, L"SelectionFeather", 30328),
      Text(10288, 30358),
      Check(10279, 30300, 0, L"SelectionAntialias"),
      Spin(10346, 0, 255, L"%3.0f", 50, L"WandTolerance", 30404),
      Check(10345, 30337, 1, L"WandContiguous"),
      Check(10296, 30414, 0, L"SelectionRectToolSnap"),
      Spin(10206, 0, 100, L"%2.0f", 20, L"LassoMagneticSensitivity", 30360),
      Spin(10207, 0, 100, L"%2.0f", 10, L"LassoMagneticSmooth", 30361),
      Check(10205, 30359, 0, L"LassoMagneticAddEndPoint"),
      Combo(10347, 75, L"WandMatchMode", 30372, ItemList::kMatchModes),
      Spin(10241, 0, 1000, L"%3.0f", 0, L"PasteLayerFeather", 30331),
      Spin(10195, 1, 100, L"%3.0f", 50, L"GradualFilterTransitionSize", 30356),
      Text(10192, 30354),
      Colour(10193, RGB(145, 75, 0), L"GradualFilterPickColor"),
  };
  return controls;
}

// The option bar's groups: the tools that share them and their items in order (0: separator).
struct OptionGroup {
  std::vector<int> tools;
  std::vector<int> items;
};

// An id may stand in several groups, as 10141 and 10322 do: the bar holds such an item once and
// shows it for each of those tools. An id for which the bar holds no control becomes an icon
// button in LayoutRecords, so a mistyped id turns into a button and not into an error.
const std::vector<OptionGroup>& OptionGroups() {
  constexpr int S = kSeparator;
  static const std::vector<OptionGroup> groups{
      {{1, 2}, {10352, 10354, S, 10348, 10350, 10351, 10353}},
      {{3}, {10157, S, 10159, 10158, 10160, S, 10156, S, 10163, 10162}},
      {{4}, {1005, 10139, S, 10272, S, 10737}},
      {{5}, {1005, 10139, S, 10154}},
      {{9}, {1005, 10139, S, 10253}},
      {{21}, {10232, S, 10233, 10234}},
      {{6}, {10322, S, 10268, 10271, 10267, S, 10262, 10265, 10269, 10270, 10264, 10263, 10266, 10141}},
      {{7}, {10322, S, 10148, 10150, 10151, 10147, 10152, 10146, 10149, 10141}},
      {{8}, {10322, S, 10305, 10306, 10307, 10304, 10308, 10309, 10141}},
      {{19}, {10322, S, 10171, 10173, 10174, 10170, 10175, 10141, 10172, 10176}},
      {{26}, {10322, S, 10199, 10201, 10202, 10198, 10203, 10197, 10200, 10141}},
      {{14}, {10322, S, 10311, 10313, 10314, 10310, 10316, 10315, 10312, 10141}},
      {{22}, {10687, 10285, 10286, S, 10281, 10282, 10280, 10284, 10141, S, 10288}},
      {{15}, {10322, S, 10186, 10185, 10183, 10184}},
      {{12}, {10687, 10294, 10289, 10302, 10292, S, 10287, S, 10288, 10296}},
      {{23, 10, 13}, {10687, 10294, 10289, 10302, 10292, S, 10287, S, 10279, S, 10288}},
      {{20}, {10687, 10294, 10289, 10302, 10292, S, 10206, 10207, 10205, 10287, S, 10279, S, 10288}},
      {{11}, {10687, 10294, 10289, 10302, 10292, S, 10347, 10287, 10346, 10345, 10279, S, 10288}},
      {{16},
       {10241, S, 10244, S, 10420, 10239, 10243, S, 10688, 10248, 10250, 10251, 10252, 10247, 10249}},
      {{17, 27}, {10241, S, 10688, 10248, 10250, 10251, 10252, 10247, 10249}},
      {{18}, {10195, 10192, 10193, S, 10194, 10190, 10191}},
      {{25}, {10322, S, 10178, 10179, 10180, 10177, 10181, 10141}},
  };
  return groups;
}

CString LoadText(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text;
}

// Appends in the order of the table and clears nothing first, so a second call on the same combo
// would double its entries.
void FillList(CThemeComboBox* combo, ItemList list) {
  for (UINT string : ListStrings(list)) combo->AddString(LoadText(string));
}

// Adds one control to the bar; a control that cannot be made is left out.
void AddControl(CExtToolBarCtrl& bar, const BarControl& control, const CString& key) {
  switch (control.kind) {
    case TBI_SPIN:
      bar.AddSpin(control.id, control.minimum, control.maximum, 1, control.format,
                  static_cast<float>(control.defaultValue), control.valueName, control.text);
      break;
    case TBI_CHECKBOX: bar.AddCheckBox(control.id, control.text, control.defaultValue, control.valueName); break;
    case TBI_COLORBUTTON:
      bar.AddColorButton(control.id, static_cast<COLORREF>(control.defaultValue), control.valueName);
      break;
    case TBI_TEXTBUTTON: bar.AddTextButton(control.id, control.text); break;
    case TBI_COMBOBOX: {
      CThemeComboBox* combo = bar.AddComboBox(control.id, control.width, control.valueName, control.text);
      if (combo == nullptr) break;
      FillList(combo, control.list);
      // The last valid index goes into the load below: three match modes give 2. The std::max
      // keeps an empty list from passing -1.
      const int count = static_cast<int>(ListStrings(control.list).size());
      combo->SetCurSel(KbaLoadRegIntW(key.GetString(), control.valueName, 0, 0, std::max(count - 1, 0), 0));
      break;
    }
    default: break;
  }
}

void AddBrushSpins(CExtToolBarCtrl& bar) {
  for (const BrushSpins& brush : kBrushSpins) {
    for (int i = 0; i < 5; ++i) {
      // Skips the kind that this brush does not have.
      if (brush.ids[i] == 0) continue;
      const BrushSpinKind& kind = kBrushSpinKinds[i];
      bar.AddSpin(brush.ids[i], kind.minimum, kind.maximum, 1, kind.format, static_cast<float>(brush.defaults[i]),
                  CString(brush.prefix) + kind.suffix, kind.caption);
    }
  }
}

// The layout records of groups of items: a control the bar holds keeps its kind, a separator is
// one, anything else is a command's icon button. Ended by group -1.
std::vector<SExtToolBarEntry> LayoutRecords(const CExtToolBarCtrl& bar, const std::vector<OptionGroup>& groups) {
  // The controls must be in the bar before this runs, as their kinds are looked up there. Each
  // tool of a group gets its own copy of the items: the group of tools 1 and 2 with its 7 items
  // makes 14 records.
  std::vector<SExtToolBarEntry> records;
  for (const OptionGroup& group : groups) {
    for (int tool : group.tools) {
      for (int id : group.items) {
        const SExtToolBarItem* item = bar.FindItem(id);
        const int kind = id == kSeparator ? TBI_SEPARATOR : item != nullptr ? item->kind : TBI_BUTTON;
        records.push_back(SExtToolBarEntry{tool, id, kind});
      }
    }
  }
  records.push_back(SExtToolBarEntry{-1, 0, 0});
  return records;
}

}  // namespace

// Sets only the registry key and the sizes; the windows come with Build, which needs the sizes to
// be there.
CKluEditorReBar::CKluEditorReBar(BOOL large) {
  registryKey = L"Rebars11\\EditorRebar";
  UpdateSizes(large);
}

// While this body runs, virtual calls still reach this class, so the WM_DESTROY that DestroyWindow
// sends arrives in the WindowProc below and the values are stored. If the window were left to the
// base destructor, that handler would no longer be called.
CKluEditorReBar::~CKluEditorReBar() {
  // The window goes while the bars and combos are whole; it stores the values and the layout.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
  for (int layout : {kMainLayout, kZoomLayout, kUserLayout, kMaskLayout}) theToolBarLayouts.Save(layout, nullptr);
}

void CKluEditorReBar::UpdateSizes(BOOL large) {
  CThemeManager::GetToolButtonSize(large, &iconSize, &buttonSize);
  // With 24-pixel buttons, a font height of 20 gives controls of 24 and a row of 26. A font height
  // of 13 gives 17, raised to 20, and the row takes the button's 24.
  controlHeight = std::max(theThemeManager.GetDialogFontHeight() + 4, 20);
  optionRowHeight = std::max(controlHeight + 2, buttonSize);
  largeIcons = large;
}

// Returns 1 when done, 0 when the rebar's own window could not be made and -1 when one of the
// separately created combos failed. After -1 the rebar window exists, but no band has been
// inserted.
int CKluEditorReBar::Build(const RECT& rect, CWnd* parent, UINT id, CWnd* frame) {
  useScheme = themed;
  if (!CKReBarCtrl::Create(rect, parent, id)) return 0;
  // The module tab set shows the rebar with the editor's tab.
  ShowWindow(SW_HIDE);
  // Set before the bars are made, so that their messages and state requests find the frame from
  // the start.
  notifyFrame = frame;
  theToolBarLayouts.Init();
  CreateBar(barA, kMainLayout, buttonSize);
  AddComboButtons(barA);
  theToolBarLayouts.ApplyTo(&barA);
  CreateBar(barB, kZoomLayout, buttonSize);
  // The 500 pixels of height cover the dropped list, as in any Windows drop-down combo; the closed
  // part takes its height from the font.
  if (!zoomCombo.Create(kListComboStyle, RECT{0, 0, 95, 500}, &barB, kZoomCombo)) return -1;
  ::SendMessageW(zoomCombo.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetDialogFont()), 0);
  barB.AddWindow(zoomCombo.m_hWnd, kZoomCombo, 0, TRUE);
  theToolBarLayouts.ApplyTo(&barB);
  CreateBar(barC, kUserLayout, buttonSize);
  AddComboButtons(barC);
  theToolBarLayouts.ApplyTo(&barC);
  // Bars D, E and F have no stored layout, hence the -1: their items are laid out by the methods
  // called here.
  CreateBar(barD, -1, optionRowHeight);
  AddMaskControls();
  CreateBar(barE, -1, optionRowHeight);
  AddLayerControls();
  CreateBar(barF, -1, optionRowHeight);
  // Has to come before AddOptionLayout, which asks the bar for the kind of each item.
  if (AddOptionControls() < 0) return -1;
  AddOptionLayout();
  // The bars are complete by now, which InsertBand needs to measure them. RBBS_BREAK starts a new
  // row, so the option band begins one of its own below the others. The user band goes in before
  // the zoom band: positions do not follow the band ids, and later code finds a band through
  // BandIndex.
  InsertBand(barA, kMainBand, RBBS_BREAK | kBandStyle, buttonSize);
  InsertBand(barC, kUserBand, kBandStyle, buttonSize);
  InsertBand(barB, kZoomBand, kBandStyle, buttonSize);
  InsertBand(barD, kMaskBand, kBandStyle, optionRowHeight);
  InsertBand(barE, kLayerBand, kBandStyle, optionRowHeight);
  InsertBand(barF, kOptionBand, RBBS_BREAK | kBandStyle, optionRowHeight);
  RestoreBands(-1);
  for (int layout : {kMainLayout, kZoomLayout, kUserLayout, kMaskLayout}) {
    // InsertBand does not set RBBS_HIDDEN, so the bands whose layouts are marked as not visible
    // are hidden here.
    if (!theToolBarLayouts.IsVisible(layout)) ShowBand(layout, FALSE);
  }
  return 1;
}

// The layout index, the theme flag and the icon size are set before the window is made. The width
// is provisional, as the rebar sizes the bar with its band.
BOOL CKluEditorReBar::CreateBar(CExtToolBarCtrl& bar, int layout, int height) {
  bar.nLayoutIndex = layout;
  bar.bUseScheme = useScheme;
  bar.SetIconSize(largeIcons ? 1 : 0);
  const RECT place{0, 0, kBarWidth, height};
  if (!bar.Create(this, &place)) return FALSE;
  bar.SetRegistryKey(registryKey);
  return TRUE;
}

// Bars A and C get the same buttons, which is why SetDropDownHandler goes through both.
void CKluEditorReBar::AddComboButtons(CExtToolBarCtrl& bar) {
  for (int command : kComboButtons) bar.AddComboButton(command);
}

void CKluEditorReBar::AddMaskControls() {
  if (CThemeComboBox* mode = barD.AddComboBox(10224, 90, L"", 30364)) {
    FillList(mode, ItemList::kMaskModes);
    // Entry 1 is the string 30368. The choice is not loaded from the registry, so a new bar starts
    // with it.
    mode->SetCurSel(1);
  }
  // Read here and never written: the selection's own command keeps it.
  const BOOL outline = KbaLoadRegBOOLW(registryKey.GetString(), L"SelectionShowOutline", TRUE, 0);
  barD.AddCheckBox(10300, 30400, outline, L"");
  // The kinds are written by hand here and must match the controls added above. Group 1 is the
  // bar's only one, so it is selected once and stays.
  const SExtToolBarEntry layout[] = {
      {1, 10224, TBI_COMBOBOX}, {1, 0, TBI_SEPARATOR}, {1, 10300, TBI_CHECKBOX}, {-1, 0, 0}};
  barD.AddButtons(layout);
  barD.SelectItemGroup(1);
}

void CKluEditorReBar::AddLayerControls() {
  // The paste tools set the opacity; nothing of this bar is stored.
  barE.AddSlider(10220, 0, 100, 1, L"%3.0f%%", 0, L"", 30363);
  if (CThemeComboBox* blend = barE.AddComboBox(10210, 115, L"", 30305)) {
    FillList(blend, ItemList::kBlendModes);
    blend->SetCurSel(KbaLoadRegIntW(registryKey.GetString(), L"PasteLayerImageBlendMode", 0, 0,
                                    static_cast<int>(ListStrings(ItemList::kBlendModes).size()) - 1, 0));
  }
  barE.AddTextButton(10213, 30362);
  barE.AddTextButton(10209, 30301);
  barE.AddTextButton(10211, 30333);
  const SExtToolBarEntry layout[] = {{1, 10220, TBI_SLIDER},     {1, 0, TBI_SEPARATOR},      {1, 10210, TBI_COMBOBOX},
                                     {1, 0, TBI_SEPARATOR},      {1, 10213, TBI_TEXTBUTTON}, {1, 0, TBI_SEPARATOR},
                                     {1, 10209, TBI_TEXTBUTTON}, {1, 10211, TBI_TEXTBUTTON}, {-1, 0, 0}};
  barE.AddButtons(layout);
  barE.SelectItemGroup(1);
}

int CKluEditorReBar::AddOptionControls() {
  const HFONT font = theThemeManager.GetDialogFont();
  // The crop combo and the preset combo are owned here and not by the bar, which is only given
  // their window handles.
  cropBehaviourCombo = std::make_unique<CThemeComboBox>();
  if (!cropBehaviourCombo->Create(kListComboStyle, RECT{0, 0, 165, 300}, &barF, kCropBehaviourCombo)) return -1;
  ::SendMessageW(cropBehaviourCombo->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  barF.AddWindow(cropBehaviourCombo->m_hWnd, kCropBehaviourCombo, 0, TRUE);
  for (const BarControl& control : OptionControls()) {
    // The id 10146 stands once in the table, so the brush spins are added once. Without that entry
    // they would be missing, and with a second one they would be added twice.
    if (control.id == kBrushSpinsBefore) AddBrushSpins(barF);
    AddControl(barF, control, registryKey);
  }
  gradualFilterPresets = std::make_unique<CGradualFilterPresetsComboBox>();
  if (!gradualFilterPresets->Create(&barF, kGradualFilterPresets, 145, 300, font)) return -1;
  gradualFilterPresets->ResetToDefaults();
  gradualFilterPresets->FillList(-1);
  barF.AddWindow(gradualFilterPresets->m_hWnd, kGradualFilterPresets, 30355, TRUE);
  // Added as text items so that LayoutRecords finds them; otherwise both label ids would be laid
  // out as icon buttons.
  barF.AddText(kSelectionModeLabel, LoadText(30399));
  barF.AddText(kTransformLabel, LoadText(31541));
  return 1;
}

// The records are a temporary that ends with this statement, so the pointer is valid only until
// AddButtons returns.
void CKluEditorReBar::AddOptionLayout() { barF.AddButtons(LayoutRecords(barF, OptionGroups()).data()); }

void CKluEditorReBar::InsertBand(CExtToolBarCtrl& bar, UINT bandId, UINT style, int height) {
  REBARBANDINFOW info = BandInfo(RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID);
  info.fStyle = style;
  info.hwndChild = bar.GetSafeHwnd();
  // The minimum and the starting width are the same, so the band begins no wider than its bar
  // needs.
  info.cxMinChild = static_cast<UINT>(BandWidth(bandId));
  info.cx = info.cxMinChild;
  info.cyMinChild = static_cast<UINT>(height);
  info.wID = bandId;
  // The index -1 appends the band, so the order of the calls in Build is the order on the rebar.
  SendMessage(RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&info));
}

// The array follows the order of the band ids, which must run from kMainBand to kOptionBand
// without a gap. An id outside that range gives null.
CExtToolBarCtrl* CKluEditorReBar::BarOfBand(UINT bandId) {
  CExtToolBarCtrl* bars[] = {&barA, &barB, &barC, &barD, &barE, &barF};
  if (bandId < kMainBand || bandId > kOptionBand) return nullptr;
  return bars[bandId - kMainBand];
}

int CKluEditorReBar::BandWidth(UINT bandId) const {
  // The option bar is as wide as its widest group, so that no tool's controls are cut off.
  if (bandId == kOptionBand) return barF.CalcMaxGroupWidth();
  // The cast only lets this const method share the lookup; the bar is measured and not changed. An
  // unknown band has the width 0.
  const CExtToolBarCtrl* bar = const_cast<CKluEditorReBar*>(this)->BarOfBand(bandId);
  return bar != nullptr ? bar->CalcGroupWidth(-1) : 0;
}

// Bar A and bar C can both hold a button for the command, and each one found gets the handler; a
// bar without it is passed over.
void CKluEditorReBar::SetDropDownHandler(int command, int (*handler)(HWND button, void* context), void* context) {
  for (CExtToolBarCtrl* bar : {&barA, &barC}) {
    if (CComboButton* button = bar->GetComboButton(command)) button->SetDropDownCallback(handler, context);
  }
}

void CKluEditorReBar::SelectToolGroup(int tool) {
  // Choosing the same tool again neither lays the bar out nor repaints it. ShowItem therefore
  // calls SelectItemGroup directly when the group has to be laid out anew.
  if (tool == currentToolGroup) return;
  currentToolGroup = tool;
  barF.SelectItemGroup(tool);
  if (barF.m_hWnd != nullptr) ::RedrawWindow(barF.m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
}

// Takes the number of a layout and not a band id. A layout without a case here leaves the band at
// 0, and nothing but the redraw happens.
void CKluEditorReBar::ShowBand(int toolBar, BOOL show) {
  UINT band = 0;
  switch (toolBar) {
    case kMainLayout: band = kMainBand; break;
    case kZoomLayout: band = kZoomBand; break;
    case kUserLayout: band = kUserBand; break;
    case kMaskLayout: band = kMaskBand; break;
    default: break;
  }
  const int index = band != 0 ? BandIndex(band) : -1;
  // The qualified name reaches the control's own ShowBand, which takes an index; without it this
  // method would call itself and read the index as a layout.
  if (index >= 0) CReBarCtrl::ShowBand(static_cast<UINT>(index), show);
  Redraw();
}

void CKluEditorReBar::ResizeBand(UINT bandId) {
  const int index = BandIndex(bandId);
  if (index < 0) return;
  // RBBIM_CHILDSIZE covers the minimum width along with the height, so the record is read first
  // and written back with the height changed.
  REBARBANDINFOW info = BandInfo(RBBIM_CHILDSIZE);
  GetBandInfo(static_cast<UINT>(index), &info);
  info.cyMinChild = static_cast<UINT>(buttonSize);
  SetBandInfo(static_cast<UINT>(index), &info);
  BarOfBand(bandId)->SetIconSize(largeIcons ? 1 : 0);
  // Comes after the new icon size, since the width is measured from the bar's items.
  FitBandWidth(bandId);
}

void CKluEditorReBar::FitBandWidth(UINT bandId) { SetBandWidth(*this, BandIndex(bandId), BandWidth(bandId)); }

// The id must be one of the six bands, because the bar that BarOfBand finds is used directly.
void CKluEditorReBar::RelayoutBand(UINT bandId) { RefitToolBarBand(*this, *BarOfBand(bandId), BandIndex(bandId)); }

// A changed icon size touches all six bands; otherwise -1 stands for the three bars with stored
// layouts, and a layout's number for its one bar. Drawing is locked meanwhile so that the single
// steps do not show. A return added between the two LockWindowUpdate calls would leave the rebar
// locked.
void CKluEditorReBar::OnToolBarsChanged(int toolBar, BOOL iconSizeChanged, BOOL large) {
  ::LockWindowUpdate(m_hWnd);
  if (iconSizeChanged) {
    UpdateSizes(large);
    for (UINT band = kMainBand; band <= kOptionBand; ++band) ResizeBand(band);
  } else if (toolBar == -1) {
    RelayoutBand(kMainBand);
    RelayoutBand(kZoomBand);
    if (const int index = BandIndex(kZoomBand); index >= 0) MaximizeBand(static_cast<UINT>(index));
    RelayoutBand(kUserBand);
  } else if (toolBar >= kMainLayout && toolBar <= kUserLayout) {
    // The sum needs the main, zoom and user layouts to be numbered in the order of their bands:
    // the layout one after kMainLayout gives the band one after kMainBand.
    RelayoutBand(kMainBand + static_cast<UINT>(toolBar - kMainLayout));
  }
  ::LockWindowUpdate(nullptr);
  Redraw();
}

bool CKluEditorReBar::IsOptionControlFocused() const {
  const HWND focus = ::GetFocus();
  if (focus == nullptr || barF.m_hWnd == nullptr) return false;
  // A spin's edit is a child of the spin.
  return barF.IsItemWindow(focus) || barF.IsItemWindow(::GetParent(focus));
}

// Only the mask, layer and option bars hold values that callers can reach. For another number the
// result is null, and the accessors below then read 0 or null and write nothing.
const CExtToolBarCtrl* CKluEditorReBar::ValueBar(int bar) const {
  switch (bar) {
    case kMaskBar: return &barD;
    case kLayerBar: return &barE;
    case kOptionBar: return &barF;
    default: return nullptr;
  }
}

int CKluEditorReBar::GetValue(int id, int bar) const {
  const CExtToolBarCtrl* target = ValueBar(bar);
  return target != nullptr ? target->GetItemValue(id) : 0;
}

void CKluEditorReBar::SetValue(int id, int value, int bar) {
  // The cast takes off only the const that ValueBar adds; the bar is a member of this object,
  // which is not const here.
  if (const CExtToolBarCtrl* target = ValueBar(bar)) const_cast<CExtToolBarCtrl*>(target)->SetItemValue(id, value);
}

// Works for spins alone: an id of another kind, or one the bar does not hold, gives 0.
float CKluEditorReBar::GetFloatValue(int id, int bar) const {
  const CExtToolBarCtrl* target = ValueBar(bar);
  CThemeSpin* spin = target != nullptr ? target->GetSpin(id) : nullptr;
  return spin != nullptr ? spin->GetValueFromEdit() : 0.0f;
}

void CKluEditorReBar::SetFloatValue(int id, float value, int bar) {
  if (const CExtToolBarCtrl* target = ValueBar(bar)) const_cast<CExtToolBarCtrl*>(target)->SetItemValueFloat(id, value);
}

void CKluEditorReBar::SetSpinFormat(int id, const wchar_t* format) {
  if (CThemeSpin* spin = barF.GetSpin(id)) spin->SetFormat(format);
}

SExtToolBarItem* CKluEditorReBar::FindItem(int id, int bar) const {
  const CExtToolBarCtrl* target = ValueBar(bar);
  return target != nullptr ? target->FindItem(id) : nullptr;
}

BOOL CKluEditorReBar::IsChecked(int id) const { return barF.GetItemCheck(id); }

void CKluEditorReBar::ShowItem(int id, BOOL visible) {
  SExtToolBarItem* item = barF.FindItem(id);
  // Both sides are reduced to true or false first, because a BOOL may hold any nonzero value for
  // true.
  if (item == nullptr || (item->visible != 0) == (visible != FALSE)) return;
  barF.SetItemVisible(id, visible);
  // Selecting the current group again lays out its items with the changed one shown or left out.
  barF.SelectItemGroup(currentToolGroup);
}

// A missing button gives 0, which is also the value of black, so the result does not tell the two
// apart.
COLORREF CKluEditorReBar::GetPickColor(int id) const {
  const CExtColorButton* button = barF.GetColorButton(id);
  return button != nullptr ? button->GetColor() : 0;
}

void CKluEditorReBar::SetPickColor(int id, COLORREF colour) {
  CExtColorButton* button = barF.GetColorButton(id);
  if (button == nullptr) return;
  // The value -1 means no new colour: the button keeps the one it has, and only its pressed state
  // is reset.
  if (colour != static_cast<COLORREF>(-1)) button->SetColor(colour);
  button->ResetPressed();
}

void CKluEditorReBar::SetGradualFilterColor(COLORREF colour) {
  // The preset list follows the colour once the gradual filter tool keeps presets in it.
  SetPickColor(kGradualFilterColour, colour);
}

void CKluEditorReBar::SetEffectStrengthRange(int minimum, int maximum) {
  CThemeSpin* spin = barF.GetSpin(kEffectStrength);
  if (spin == nullptr) return;
  spin->SetRange(static_cast<float>(minimum), static_cast<float>(maximum), 1);
  // Brings the present value into the new range: 50 becomes 30 when the range is 0 to 30. The
  // minimum must not exceed the maximum, or std::clamp has no defined result.
  spin->SetValue(std::clamp(spin->GetValueFromEdit(), static_cast<float>(minimum), static_cast<float>(maximum)),
                 FALSE, TRUE);
}

// Called from WM_DESTROY, which a parent gets before its child windows are destroyed, so the
// controls can still be read. The crop combo was added as a bare window without a value name, so
// its selection is saved separately.
void CKluEditorReBar::StoreValues() {
  if (cropBehaviourCombo && cropBehaviourCombo->m_hWnd != nullptr) {
    KbaSaveRegIntW(registryKey.GetString(), L"CropBehaviour", cropBehaviourCombo->GetCurSel(), 0);
  }
  barF.SaveItemValues();
}

// Returns the popup inside the loaded menu, while the root goes to the caller, who destroys it and
// the popup with it. The root can be set even when the result is null, so the caller tests it
// separately.
HMENU CKluEditorReBar::LoadContextMenu(HMENU* root) const {
  *root = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kContextMenu));
  const HMENU menu = *root != nullptr ? ::GetSubMenu(*root, 0) : nullptr;
  if (menu == nullptr) return nullptr;
  ::EnableMenuItem(menu, kCustomizeCommand, MF_BYCOMMAND | (IsCustomizeSheetOpen() ? MF_GRAYED : MF_ENABLED));
  const std::pair<UINT, UINT> marks[] = {
      {kMainBarCommand, kMainBand}, {kZoomBarCommand, kZoomBand}, {kUserBarCommand, kUserBand}, {kMaskBarCommand, kMaskBand}};
  for (const auto& [command, band] : marks) {
    ::CheckMenuItem(menu, command, MF_BYCOMMAND | (IsBandShown(band) ? MF_CHECKED : MF_UNCHECKED));
  }
  return menu;
}

void CKluEditorReBar::OnContextCommand(UINT command, UINT bandUnderClick) {
  // The choice turns over the state the menu showed; every open editor follows the layouts.
  const std::pair<UINT, int> toggles[] = {{kMainBarCommand, kMainLayout},
                                          {kZoomBarCommand, kZoomLayout},
                                          {kUserBarCommand, kUserLayout},
                                          {kMaskBarCommand, kMaskLayout}};
  for (const auto& [choice, layout] : toggles) {
    if (command == choice) theToolBarLayouts.SetVisible(layout, theToolBarLayouts.IsVisible(layout) ? FALSE : TRUE);
  }
  // A dismissed menu arrives as 0, matches no toggle above and ends here.
  if (command != kCustomizeCommand) return;
  // The zoom and user bands open the sheet on their own bar; a click on another band, or beside
  // the bands, opens it on the main bar.
  const int toolBar = bandUnderClick == kZoomBand ? kZoomLayout : bandUnderClick == kUserBand ? kUserLayout : kMainLayout;
  CCustomizeUISheet sheet(this, CCustomizeUISheet::kToolBarPage, toolBar);
  sheet.DoModal();
}

void CKluEditorReBar::OnContextMenu(POINT screen) {
  RBHITTESTINFO hit{};
  hit.pt = screen;
  ::ScreenToClient(m_hWnd, &hit.pt);
  // The hit test takes client coordinates and answers with the index of a band, or -1 for none,
  // which leaves the band id at 0.
  const int index = static_cast<int>(SendMessage(RB_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  UINT band = 0;
  if (index >= 0) {
    // Bands can be dragged to other positions, so the index is turned into the id, which stays
    // with the band.
    REBARBANDINFOW info = BandInfo(RBBIM_ID);
    GetBandInfo(static_cast<UINT>(index), &info);
    band = info.wID;
  }
  HMENU root = nullptr;
  const HMENU menu = LoadContextMenu(&root);
  if (menu != nullptr) {
    OnContextCommand(
        ExtTrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr, useScheme),
        band);
  }
  if (root != nullptr) ::DestroyMenu(root);
}

BOOL CKluEditorReBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The bars ask the rebar, their parent, for their buttons' states: the editor frame answers.
  if (notifyFrame != nullptr && notifyFrame != this && notifyFrame->GetSafeHwnd() != nullptr) {
    // The condition shuts out the rebar itself as the frame, since the call would otherwise return
    // here without end.
    return notifyFrame->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  return CKReBarCtrl::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CKluEditorReBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND frame = notifyFrame != nullptr ? notifyFrame->GetSafeHwnd() : nullptr;
  // A WM_COMMAND from a control carries its window in lParam; one from a menu or an accelerator
  // has 0 there and stays with the rebar.
  const bool fromBars = (message == WM_COMMAND && lParam != 0) || message == WM_NOTIFY ||
                        message == WM_KLU_COLORCHOSEN || message == WM_KLU_PICKSTARTED || message == WM_KLU_PICKENDED;
  // The frame's result goes back to the bar that sent the message, as notifications may depend on
  // it.
  if (fromBars && frame != nullptr) return ::SendMessageW(frame, message, wParam, lParam);
  switch (message) {
    case WM_CONTEXTMENU: {
      // The macros keep the sign, which matters on a monitor to the left of or above the primary
      // one, where coordinates are negative.
      POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The value -1 means that the menu was asked for by keyboard and there is no click point, so
      // it opens at the rebar's top left corner.
      if (lParam == -1) {
        screen = POINT{0, 0};
        ::ClientToScreen(m_hWnd, &screen);
      }
      OnContextMenu(screen);
      return 0;
    }
    // Breaks instead of returning, so that the base class still gets the message after the values
    // are stored.
    case WM_DESTROY: StoreValues(); break;
    default: break;
  }
  return CKReBarCtrl::WindowProc(message, wParam, lParam);
}
