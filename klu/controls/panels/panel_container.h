// SPDX-License-Identifier: GPL-3.0-or-later
// One side panel: a column of labelled input items (edits, combo boxes, check boxes, buttons,
// rating and colour-label pickers, group headers, a histogram) identified by numeric ids and
// laid out in rows. The owner reads and writes values by id and shows or hides items by a
// per-item display mode; Tab moves between the items, clipped edit texts show as tips, and the
// items' notifications reach the owner. Panels are stacked in a panel list (panel_list.h).
#pragma once

#include <memory>
#include <vector>

#include "kba/kim.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxwnd.h"

class CExtPanelCtrl;
struct ThemeSliderStop;
class CExtPanelHistogram;
class CThemeButton;
class CThemeStatic;

struct PanelItem {
  // Layout flags.
  static constexpr UINT kEndsRow = 0x100;
  static constexpr UINT kKeepWidth = 4;
  static constexpr UINT kFullWidth = 2;

  UINT nId = 0;
  int nKind = 0;
  int cx = 0, cy = 0;
  UINT nFlags = 0x101;
  int nSpacing = 3;
  HWND hWnd = nullptr;
  CThemeStatic* pLabel = nullptr;
  CString strName;
  BOOL bShown = TRUE;
  int nShowMode = 1;
  int nGroup = 0;
  BOOL bTabStop = FALSE;
  CWnd* pControl = nullptr;
};

class CExtPanelContainer : public CWnd {
  DECLARE_DYNAMIC(CExtPanelContainer)

 public:
  // Item kinds.
  enum Kind {
    kSlider = 1,
    kCombo = 2,
    kCheckBox = 3,
    kButton = 4,
    kEdit = 6,
    kDateTime = 7,
    kRating = 8,
    kColorLabel = 9,
    kGroupHeader = 10,
    kDataCombo = 11,
    kHistogram = 13,
    kHistoryCombo = 14,
  };

  // Registers the window class and measures the value widths and row heights.
  CExtPanelContainer();
  ~CExtPanelContainer() override;

  // The header check box of the panel list was toggled / its options button pressed.
  virtual void OnCheckChanged(BOOL checked);
  virtual void OnOptions();

  // Only before Create; whether the window exists.
  BOOL EnableToolTips();
  BOOL Create(CWnd* parent, const RECT& rect, UINT id, const wchar_t* registryKey, BOOL hasCheck, BOOL hasOptions);

  CComboBox* AddComboBox(UINT id, int width, const wchar_t* name, const wchar_t* label, BOOL itemDataValues,
                         UINT flags);
  PanelItem* AddCheckBox(UINT id, const wchar_t* caption, BOOL def, const wchar_t* valueName, UINT flags);
  PanelItem* AddButtonItem(CThemeButton* button, UINT id, int cx, int cy, UINT flags);
  PanelItem* AddButton(UINT id, const wchar_t* caption, UINT flags);
  PanelItem* AddButtonFromString(UINT id, UINT stringId, UINT flags);
  PanelItem* AddIconButton(UINT id, const wchar_t* tip, int icon, UINT flags);
  PanelItem* AddEdit(UINT id, const wchar_t* label, int lines, BOOL readOnly, UINT flags);
  PanelItem* AddRating(UINT id, const wchar_t* label);
  PanelItem* AddColorLabel(UINT id, const wchar_t* label);
  PanelItem* AddHistoryCombo(UINT id, const wchar_t* label, const wchar_t* historyName, UINT flags);
  void BeginGroup(const wchar_t* caption, const wchar_t* keyPart, BOOL collapsible);
  PanelItem* AddGroupHeader(const wchar_t* caption, const wchar_t* keyPart, BOOL collapsible);
  PanelItem* AddHistogram(UINT id, const wchar_t* keyPart);
  // A themed slider of float values (sliderFlags: CThemeSlider's creation flags, its spin showing
  // the value in `format`); it starts at the value stored under valueName in the container's key,
  // else at `start`.
  PanelItem* AddSlider(UINT id, float minimum, float maximum, float step, const wchar_t* format, float start,
                       const wchar_t* valueName, const wchar_t* label, UINT sliderFlags);
  // A child window the caller made and keeps, as an item of its own size.
  PanelItem* AddWindow(CWnd* window, UINT id, const wchar_t* label);

  PanelItem* FindItem(UINT id) const;
  CWnd* GetItemWnd(UINT id) const;
  PanelItem* GetItem(int index) const;
  PanelItem* GetLastItem() const { return GetItem(GetItemCount() - 1); }
  int GetItemCount() const { return static_cast<int>(items.size()); }
  CExtPanelHistogram* GetHistogram(UINT id) const;

  void SetItemText(UINT id, const wchar_t* text);
  CString GetItemText(UINT id) const;
  void SetItemValue(UINT id, int value);
  BOOL GetItemValue(UINT id, int* value) const;
  BOOL GetItemTime(UINT id, SYSTEMTIME* time) const;
  // A slider's value as it stands; other kinds are left alone and read as FALSE.
  void SetItemFloat(UINT id, float value);
  BOOL GetItemFloat(UINT id, float* value) const;
  // A slider's coloured track while it is enabled: 2 to 16 stops (more are cut to 16, fewer
  // clear it); with lowerStops (as many) the track's lower half shows those.
  void SetItemGradient(UINT id, const ThemeSliderStop* stops, int count, const ThemeSliderStop* lowerStops);
  void EnableItem(UINT id, BOOL enable);
  void SetItemReadOnly(UINT id, BOOL readOnly);
  void SetItemChanged(UINT id, int mode);
  void SaveHistories();
  void ReloadHistories();

  void RecalcLayout();
  BOOL IsItemShown(const PanelItem* item, int index) const;
  int FindItemByWnd(HWND window) const;
  PanelItem* NextTabItem(HWND window, BOOL backward) const;
  BOOL FocusNextItem(HWND window, BOOL backward);

  // Takes over the image (freed with the container); it is then shown instead of the items.
  void SetHeaderImage(HIMAGE image);
  CToolTipCtrl& GetToolTip() { return wndToolTip; }

  CExtPanelCtrl* pPanelCtrl = nullptr;
  BOOL bToolTips = FALSE;
  BOOL bUseScheme = TRUE;
  BOOL bDrawFrame = TRUE;
  HIMAGE hHeaderImage = 0;
  int nValueWidth = 0, nPercentWidth = 0, nLongValueWidth = 0;
  int nRowHeight = 20;
  int nLineHeight = 0;
  HFONT hDialogFont = nullptr, hMenuFont = nullptr;
  CString strRegKey;
  int nHeight = 0;
  BOOL bSettingText = FALSE;
  HWND hWndNotify = nullptr;
  BOOL bForward = TRUE;
  int nGroup = 0;
  BOOL bHasCheck = FALSE;
  BOOL bHasOptions = FALSE;
  BOOL bChecked = TRUE;
  BOOL bExpanded = TRUE;
  BOOL bVisible = TRUE;
  BOOL bHandleTab = FALSE;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  PanelItem* Append(UINT id, int kind, CWnd* control, int cx, int cy, UINT flags);
  void AddLabel(PanelItem* item, const wchar_t* text, BOOL top);
  int TextWidth(const wchar_t* text) const;
  void UpdateItemTip(const PanelItem& item);
  void PlaceItem(int index, int width, int* x, int* y);
  HWND NotifyTarget() const;
  BOOL Forward(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  void EraseBackground(HDC dc);
  void DestroyItems();

  std::vector<std::unique_ptr<PanelItem>> items;
  CToolTipCtrl wndToolTip;
};
