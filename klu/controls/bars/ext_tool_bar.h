// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's own tool bar: a child window holding controls of many kinds, each known by its
// command or control id, that shows one item group at a time in a row, a column or two
// columns. Commands and notifications of its controls go on to its owner, item values live in
// the registry under the bar's key, and the owner's update handlers set enable and check
// states on idle.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxwnd.h"

enum ToolBarItemKind : int {
  TBI_WINDOW = 0,
  TBI_BUTTON = 1,
  TBI_SEPARATOR = 2,
  TBI_TEXTBUTTON = 3,
  TBI_SPIN = 4,
  TBI_CHECKBOX = 5,
  TBI_COLORBUTTON = 6,
  TBI_COMBOBOX = 7,
  TBI_BUTTONTEXT = 8,
  TBI_COMBOBUTTON = 9,
  TBI_TEXT = 10,
  TBI_SLIDER = 11,
  TBI_RATING = 12,
  TBI_COLORLABELS = 13,
};

struct SExtToolBarEntry {
  int group;
  int id;
  int kind;
  bool operator==(const SExtToolBarEntry&) const = default;
};
static_assert(sizeof(SExtToolBarEntry) == 12);

class CComboButton;
class CExtColorButton;
class CThemeComboBox;
class CThemeSpin;
class CThemeToolBarButton;

struct SExtToolBarItem {
  int id = 0;
  int kind = 0;
  int x = -1, y = -1;
  int width = 0, height = 0;
  HWND window = nullptr;
  int labelX = -1, labelY = -1;
  std::unique_ptr<CWnd> label;
  CString valueName;
  int visible = 1;
  int tabStop = 0;
  CString tip;  // shown instead of the command's when set
  std::unique_ptr<CWnd> control;  // none for TBI_WINDOW
};

// The notification (WM_NOTIFY from the bar to its owner, code kToolBarDropDownNotify) of a combo
// button's arrow, unless the owner gave that button a drop-down of its own: the button's id and its
// rectangle on the screen. The owner drops its menu down there and answers nonzero when a command
// was chosen, zero when nothing was (then the arrow's closing press is swallowed).
struct SExtToolBarDropDown {
  NMHDR hdr;
  int id;
  RECT button;
};
constexpr UINT kToolBarDropDownNotify = 0u - 710u;

// The update object of one tool bar item: what the owner's update handler asked for.
class CExtToolBarCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on = TRUE) override { enabled = on; }
  void SetCheck(int state = 1) override { check = state; }
  void SetRadio(BOOL on = TRUE) override { radio = on; }

  BOOL enabled = TRUE;
  int check = 0;
  BOOL radio = FALSE;
};

class CExtToolBarCtrl : public CWnd {
 public:
  CExtToolBarCtrl();
  ~CExtToolBarCtrl() override;

  BOOL Create(CWnd* parent, const RECT* rect);
  void SetIconSize(int mode);
  void SelectItemGroup(int group);
  int GetItemGroup() const { return nGroup; }
  void SetItemVisible(int id, BOOL visible);
  void SetTwoColumns(BOOL on, BOOL relayout);
  int CalcGroupWidth(int group) const;
  int CalcMaxGroupWidth() const;
  void FitStretchItem();

  void AddButtons(const SExtToolBarEntry* table);
  void LoadLayout(const std::vector<SExtToolBarEntry>& entries);
  const std::vector<SExtToolBarEntry>& Entries() const { return aEntries; }
  void SetFocusWindow(HWND window);

  BOOL AddButton(int id, BOOL showCaption);
  BOOL AddTextButton(int id, UINT captionId);
  BOOL AddSpin(int id, float minimum, float maximum, float step, const CString& format, float defaultValue,
               const CString& valueName, UINT labelId);
  BOOL AddSlider(int id, float minimum, float maximum, float step, const CString& format, float defaultValue,
                 const CString& valueName, UINT labelId);
  BOOL AddCheckBox(int id, UINT captionId, int defaultState, const CString& valueName);
  BOOL AddColorButton(int id, COLORREF defaultColour, const CString& valueName);
  // Null when the combo box cannot be made; its selection is the owner's to restore.
  CThemeComboBox* AddComboBox(int id, int width, const CString& valueName, UINT labelId);
  BOOL AddComboButton(int id);
  BOOL AddText(int id, const CString& text);
  BOOL AddRating(int id);
  BOOL AddColorLabels(int id);
  BOOL AddWindow(HWND window, int id, UINT labelId, BOOL tabStop);

  SExtToolBarItem* FindItem(int id) const;
  BOOL IsItemWindow(HWND window) const;
  CThemeToolBarButton* GetToolButton(int id) const;
  CThemeSpin* GetSpin(int id) const;
  CExtColorButton* GetColorButton(int id) const;
  CComboButton* GetComboButton(int id) const;
  // A push button takes the icon and tip of another command (its own again to undo); it still
  // sends its own command, and the tip stays through later layouts.
  void SetButtonImage(int id, int imageCommand);
  void SetButtonIcon(int id, int icon);
  // The tip a button shows from now on instead of its command's.
  void SetButtonTip(int id, const CString& tip);
  SIZE CalcButtonSize(int id, BOOL showCaption) const;

  // Item values (stored under the key, relative to the registry root) and command state.
  void SetRegistryKey(const CString& key) { registryKey = key; }
  void SaveItemValues() const;
  int GetItemValue(int id) const;
  void SetItemValue(int id, int value);
  void SetItemValueFloat(int id, float value);
  BOOL GetItemCheck(int id) const;
  // Selects the colour label of that name (any case; empty: no label) in a label item.
  void SetItemText(int id, const CString& text);
  // Runs the owner's update handlers over the current group's items.
  void UpdateCommandStates();

  CToolTipCtrl& GetToolTip() { return tooltip; }

  // With the overflow button: the button over the bar's bottom strip, and the items that reach
  // into the strip hidden and listed in its menu.
  void UpdateOverflow();
  CThemeToolBarButton* GetOverflowButton() const { return overflowButton.get(); }
  // The overflow menu resource with the hidden commands above its own items in its first
  // sub-menu (the caller destroys it); null before the first UpdateOverflow.
  HMENU PrepareOverflowMenu() const;
  void ShowOverflowMenu();

  BOOL bUseScheme = TRUE;
  BOOL bHorizontal = TRUE;
  BOOL bTwoColumns = FALSE;
  BOOL bDrawSeparators = FALSE;
  BOOL bCheckBoxesFollowCommands = FALSE;
  BOOL bParentBackground = TRUE;
  BOOL bOverflowButton = FALSE;
  // The bar's index among the stored tool bar layouts (-1: none).
  int nLayoutIndex = -1;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  SExtToolBarItem* Append(int id, int kind, CWnd* control, HWND window, SIZE size);
  void AddLabel(SExtToolBarItem& item, const CString& text, HFONT font);
  void DestroyItem(int id);
  HWND OwnerOrParent() const;
  // The default drop-down of the combo buttons: the notification to the owner, and its answer.
  static int NotifyDropDown(HWND button, void* bar);
  HWND FocusTarget() const;
  BOOL IsGapped(size_t entry) const;
  int SpinWidth(const CString& format) const;
  void PlaceInRow(SExtToolBarItem& item, int* x, const RECT& client);
  void RegisterTip(const SExtToolBarItem& item);
  void UpdateTip(HWND window, const CString& tip);
  void EraseBackground(HDC dc);
  void MoveFocus(BOOL backwards);
  void FitToRightEdge(SExtToolBarItem& item);
  BOOL IsOverflowed(const SExtToolBarItem& item) const;
  static void ApplyState(SExtToolBarItem& item, const CExtToolBarCmdUI& state, BOOL checkBoxesFollow);

  CWnd* pParent = nullptr;
  std::vector<std::unique_ptr<SExtToolBarItem>> aItems;
  std::vector<SExtToolBarEntry> aEntries;
  CToolTipCtrl tooltip;
  CString registryKey;
  int nGroup = -1;
  int nValueWidth3 = 0, nValueWidthPercent = 0, nValueWidth6 = 0;
  int nRowHeight = 20;
  int nSeparatorSize = 8;
  HFONT hTextFont = nullptr, hCaptionFont = nullptr;
  int nIconMode = 0;
  int nIconSize = 16, nButtonWidth = 24, nButtonHeight = 24, nBarHeight = 35;
  BOOL bOverflowLaidOut = FALSE;
  int nOverflowHeight = 13;
  std::unique_ptr<CThemeToolBarButton> overflowButton;
};

// The text of a command for text items and captions, and its tip with the hot key's text.
CString ToolBarCommandText(int command);
CString ToolBarCommandTip(int command);

// The item that FitStretchItem widens to the bar's right edge.
constexpr int kToolBarStretchItem = 10126;
// The overflow button's id, and the menu resource its menu starts from.
constexpr int kToolBarOverflowButton = 1029;
constexpr UINT kToolBarOverflowMenu = 2016;
