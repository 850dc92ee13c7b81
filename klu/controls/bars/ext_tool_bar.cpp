// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/bars/ext_tool_bar.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "kba/registry.h"
#include "klu/browser/buttons/combo_button.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/panels/rating_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_button.h"
#include "klu/controls/themed/theme_check_box.h"
#include "klu/controls/themed/theme_combo_box.h"
#include "klu/controls/themed/theme_slider.h"
#include "klu/controls/themed/theme_spin.h"
#include "klu/controls/themed/theme_static.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/controls/values/color_label_ctrl.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/keys.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

constexpr wchar_t kClassName[] = L"KLU_WND_EXTTOOLBARCTRL";
constexpr int kGap = 3;
// String ids of the captions that AddRating and AddColorLabels put in front of their controls.
constexpr UINT kRatingLabel = 31535;
constexpr UINT kColourLabelsLabel = 31529;

// Measures on the screen's device context, so it works before the bar has a window; the
// constructor relies on that.
int TextWidth(HFONT font, const CString& text) {
  const HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

CString LoadText(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text;
}

// Commands whose tool-bar text is a string of the language module rather than their name.
UINT CommandTextString(int command) {
  // Several commands can share a string, such as 10029 and 10628. The result 0 means there is
  // none, and ToolBarCommandText then falls back to the command's name.
  switch (command) {
    case 10017: return 31527;
    case 10029: case 10628: return 31743;
    case 10046: return 31530;
    case 10073: return 31533;
    case 10094: return 31538;
    case 10114: case 10319: return 31750;
    case 10317: case 10625: return 31746;
    case 10629: return 31528;
    case 10685: return 31532;
    case 10686: return 31537;
    case 10687: return 30399;
    case 10688: return 31541;
    default: return 0;
  }
}

int Centred(const RECT& client, int height) {
  return client.top + static_cast<int>(std::trunc((client.bottom - client.top - height) * 0.5 + 0.5));
}

// The static cast rests on the kind alone, so Append must be given the kind that matches the
// control's class. A null item or one of another kind gives null, which lets callers pass
// FindItem's result straight in.
template <typename Control>
Control* ControlOf(const SExtToolBarItem* item, int kind) {
  return item && item->kind == kind ? static_cast<Control*>(item->control.get()) : nullptr;
}

}  // namespace

CString ToolBarCommandText(int command) {
  const UINT string = CommandTextString(command);
  if (string) return LoadText(string);
  const wchar_t* name = CCommandTable::GetName(command);
  return name ? CString(name) : CString();
}

// Built from the command's name even where ToolBarCommandText would take a string of its own. A
// hotkey follows in brackets; without one, or if it cannot be formatted, the tip is the bare name.
CString ToolBarCommandTip(int command) {
  const wchar_t* name = CCommandTable::GetName(command);
  CString tip = name ? name : L"";
  uint64_t key = 0;
  uint32_t flags = 0;
  wchar_t keyText[256]{};
  if (CCommandTable::FindHotkey(0, command, &key, &flags, kContextAll) &&
      CCommandTable::FormatHotkey(key, flags, keyText, 256)) {
    tip += L" (";
    tip += keyText;
    tip += L")";
  }
  return tip;
}

// The sizes worked out here are read by the Add methods. A value field is as wide as a sample text
// plus a scroll bar's width and 8 pixels; SpinWidth picks one of the three by the number format.
CExtToolBarCtrl::CExtToolBarCtrl() {
  hTextFont = theThemeManager.GetDialogFont();
  hCaptionFont = theThemeManager.GetMenuFont();
  nRowHeight = std::max(20, theThemeManager.GetDialogFontHeight() + 4);
  const int extra = GetSystemMetrics(SM_CXVSCROLL) + 8;
  nValueWidth3 = TextWidth(hTextFont, L" 888") + extra;
  nValueWidthPercent = TextWidth(hTextFont, L" 888%") + extra;
  nValueWidth6 = TextWidth(hTextFont, L" 888888") + extra;
  // There are no items and no window yet, so this just fills in the icon, button and bar sizes.
  SetIconSize(0);
}

// The window is destroyed here, while the object is still a complete bar, so that WM_NCDESTROY
// reaches this class's WindowProc and clears the items.
CExtToolBarCtrl::~CExtToolBarCtrl() {
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// Has to succeed before items are added, as their controls become children of this window. A null
// rectangle stands for 500 by 24 pixels at the origin.
BOOL CExtToolBarCtrl::Create(CWnd* parent, const RECT* rect) {
  const RECT r = rect ? *rect : RECT{0, 0, 500, 24};
  pParent = parent;
  if (!RegisterControlClass(kClassName, 0)) return FALSE;
  if (!CreateEx(0, kClassName, L"ExtToolBarCtrl", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r.left, r.top,
                r.right - r.left, r.bottom - r.top, parent ? parent->m_hWnd : nullptr, nullptr)) {
    return FALSE;
  }
  // A missing tooltip does not fail the creation: UpdateTip and RegisterTip return early when it
  // has no window.
  if (tooltip.Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX)) tooltip.SetDelayTime(300);
  // Read once here, so the flag must be set before Create. From then on the pointer itself tells
  // whether there is an overflow button, which is why a failed creation resets it.
  if (bOverflowButton) {
    overflowButton = std::make_unique<CThemeToolBarButton>();
    overflowButton->useScheme = bUseScheme;
    if (!overflowButton->Create(this, RECT{0, 0, 10, 10}, kToolBarOverflowButton)) {
      overflowButton.reset();
    } else {
      overflowButton->SetGlyph(L'u');
      overflowButton->focusWindow = OwnerOrParent();
    }
  }
  return TRUE;
}

// Mode 1 is large, any other value small. The sizes are refreshed on each call, but existing items
// are resized only when the mode differs from the current one.
void CExtToolBarCtrl::SetIconSize(int mode) {
  const BOOL large = mode == 1;
  const bool changed = mode != nIconMode;
  nIconMode = large ? 1 : 0;
  CThemeManager::GetToolButtonSize(large, &nIconSize, &nButtonWidth);
  nButtonHeight = nButtonWidth;
  nBarHeight = CThemeManager::GetToolBarHeight(large);
  if (!changed) return;
  for (const auto& item : aItems) {
    if (auto* button = ControlOf<CThemeToolBarButton>(item.get(), TBI_BUTTON)) {
      button->SetLargeIcon(large);
      const SIZE size = CalcButtonSize(item->id, FALSE);
      item->width = size.cx;
      item->height = size.cy;
      ::SetWindowPos(item->window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (auto* combo = ControlOf<CComboButton>(item.get(), TBI_COMBOBUTTON)) {
      combo->SetLargeIcons(large);
      // A combo button is sized from the icon: a 16 pixel icon would give 35 by 22.
      item->width = nIconSize + 19;
      item->height = nIconSize + 6;
      ::SetWindowPos(item->window, nullptr, 0, 0, item->width, item->height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // Changed widths move the items that follow, so the current group is laid out anew; before
  // Create there is nothing to lay out.
  if (m_hWnd) SelectItemGroup(nGroup);
}

// Where commands, notifications and the focus go. A real owner comes first, then the window passed
// to Create, then the current parent. The result is null when none of them exists.
HWND CExtToolBarCtrl::OwnerOrParent() const {
  const HWND owner = m_hWnd ? ::GetWindow(m_hWnd, GW_OWNER) : nullptr;
  if (owner) return owner;
  return pParent ? pParent->m_hWnd : (m_hWnd ? ::GetParent(m_hWnd) : nullptr);
}

HWND CExtToolBarCtrl::FocusTarget() const { return OwnerOrParent(); }

// The caption adds its width in the caption font and 6 pixels: a 24 pixel button with a 50 pixel
// caption becomes 80 by 24.
SIZE CExtToolBarCtrl::CalcButtonSize(int id, BOOL showCaption) const {
  int width = nButtonWidth;
  if (showCaption) width += TextWidth(hCaptionFont, ToolBarCommandText(id)) + 6;
  return SIZE{width, nButtonHeight};
}

// Takes ownership of the control, which is null for a window the bar does not own. The returned
// pointer stays valid while the list grows, because the list holds pointers to the items; it ends
// with DestroyItem or the clearing at WM_NCDESTROY.
SExtToolBarItem* CExtToolBarCtrl::Append(int id, int kind, CWnd* control, HWND window, SIZE size) {
  auto item = std::make_unique<SExtToolBarItem>();
  item->id = id;
  item->kind = kind;
  item->control.reset(control);
  item->window = window;
  item->width = size.cx;
  item->height = size.cy;
  aItems.push_back(std::move(item));
  return aItems.back().get();
}

// The label is created hidden and shown by PlaceInRow. If its creation fails, the item simply goes
// without one.
void CExtToolBarCtrl::AddLabel(SExtToolBarItem& item, const CString& text, HFONT font) {
  auto label = std::make_unique<CThemeStatic>();
  label->useScheme = bUseScheme;
  label->font = font;
  const RECT r{0, 0, TextWidth(font, text) + 4, nRowHeight};
  if (!label->Create(L"STATIC", text.GetString(), WS_CHILD, r, this, 0xFFFF)) return;
  ::SendMessageW(label->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  item.label = std::move(label);
}

// Creates the item but no layout entry. SelectItemGroup walks the entries, so the button stays
// unplaced until AddButtons or LoadLayout lists its id.
BOOL CExtToolBarCtrl::AddButton(int id, BOOL showCaption) {
  auto button = std::make_unique<CThemeToolBarButton>();
  const SIZE size = CalcButtonSize(id, showCaption);
  if (!button->Create(this, RECT{0, 0, size.cx, size.cy}, static_cast<UINT>(id))) return FALSE;
  button->useScheme = bUseScheme;
  button->SetLargeIcon(nIconMode == 1);
  button->SetCommand(static_cast<UINT>(id), showCaption, ToolBarCommandText(id));
  button->focusWindow = FocusTarget();
  // The handle is read before the call below, because release() empties the smart pointer and the
  // order in which arguments are evaluated is not fixed.
  const HWND window = button->m_hWnd;
  Append(id, TBI_BUTTON, button.release(), window, size);
  return TRUE;
}

BOOL CExtToolBarCtrl::AddTextButton(int id, UINT captionId) {
  const CString caption = LoadText(captionId);
  auto button = std::make_unique<CThemeButton>();
  button->useScheme = bUseScheme;
  // Leaves 30 pixels beyond the caption: a 60 pixel text makes a 90 pixel button.
  const SIZE size{TextWidth(hTextFont, caption) + 30, nRowHeight};
  if (!button->Create(this, caption, RECT{0, 0, size.cx, size.cy}, static_cast<UINT>(id), FALSE)) return FALSE;
  ::SendMessageW(button->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(hTextFont), 0);
  const HWND window = button->m_hWnd;
  Append(id, TBI_TEXTBUTTON, button.release(), window, size);
  return TRUE;
}

// The format is compared as a whole string, so a new format gets the narrowest field, sized for
// three digits, unless it is added here.
int CExtToolBarCtrl::SpinWidth(const CString& format) const {
  if (format == L"%4.1f") return nValueWidth6;
  if (format == L"%3.0f%%") return nValueWidthPercent;
  return nValueWidth3;
}

// The start value comes from the registry under registryKey, which therefore has to be set before
// items are added; the default applies when no value is stored. The default loses its fraction
// too: 2.5 is passed on as 2.
BOOL CExtToolBarCtrl::AddSpin(int id, float minimum, float maximum, float step, const CString& format,
                              float defaultValue, const CString& valueName, UINT labelId) {
  auto spin = std::make_unique<CThemeSpin>();
  spin->useScheme = bUseScheme;
  spin->focusWindow = FocusTarget();
  const RECT r{0, 0, SpinWidth(format), nRowHeight};
  if (!spin->Create(this, &r, static_cast<UINT>(id), minimum, maximum, step, format)) return FALSE;
  // Stored as an integer: a value with decimals comes back without its fraction.
  const int stored = KbaLoadRegIntW(registryKey.GetString(), valueName.GetString(),
                                    static_cast<int>(std::trunc(defaultValue)), INT_MIN, INT_MAX, 0);
  spin->SetValue(static_cast<float>(stored), FALSE, TRUE);
  const HWND window = spin->m_hWnd;
  SExtToolBarItem* item = Append(id, TBI_SPIN, spin.release(), window, SIZE{r.right, r.bottom});
  item->valueName = valueName;
  // Makes the spin a stop for the Tab key in MoveFocus.
  item->tabStop = 1;
  if (labelId) AddLabel(*item, LoadText(labelId), hTextFont);
  return TRUE;
}

BOOL CExtToolBarCtrl::AddSlider(int id, float minimum, float maximum, float step, const CString& format,
                                float defaultValue, const CString& valueName, UINT labelId) {
  auto slider = std::make_unique<CThemeSlider>();
  slider->useScheme = bUseScheme;
  // The slider gets 70 pixels on top of the width a spin of the same format would have: 50 becomes
  // 120.
  const RECT r{0, 0, SpinWidth(format) + 70, nRowHeight};
  if (!slider->Create(this, &r, static_cast<UINT>(id), minimum, maximum, step, format, CThemeSlider::kWithSpin)) {
    return FALSE;
  }
  slider->SetFocusWindow(CWnd::FromHandle(FocusTarget()));
  // Read as an integer like a spin's value; the bar never writes it back.
  const int stored = KbaLoadRegIntW(registryKey.GetString(), valueName.GetString(),
                                    static_cast<int>(std::trunc(defaultValue)), INT_MIN, INT_MAX, 0);
  slider->SetValue(static_cast<float>(stored), FALSE);
  const HWND window = slider->m_hWnd;
  SExtToolBarItem* item = Append(id, TBI_SLIDER, slider.release(), window, SIZE{r.right, r.bottom});
  item->valueName = valueName;
  if (labelId) AddLabel(*item, LoadText(labelId), hTextFont);
  return TRUE;
}

// The caption's width plus 25 pixels makes the item's width. With an empty value name the registry
// is not asked and the default state stands.
BOOL CExtToolBarCtrl::AddCheckBox(int id, UINT captionId, int defaultState, const CString& valueName) {
  const CString caption = LoadText(captionId);
  auto box = std::make_unique<CThemeCheckBox>();
  box->useScheme = bUseScheme;
  box->focusWindow = FocusTarget();
  const SIZE size{TextWidth(hTextFont, caption) + 25, nRowHeight};
  if (!box->Create(this, caption, RECT{0, 0, size.cx, size.cy}, static_cast<UINT>(id))) return FALSE;
  ::ShowWindow(box->m_hWnd, SW_HIDE);
  ::SendMessageW(box->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(hTextFont), 0);
  int state = defaultState;
  if (!valueName.IsEmpty()) state = KbaLoadRegBOOLW(registryKey.GetString(), valueName.GetString(), defaultState, 0);
  // A stored value other than 0 counts as checked.
  box->SetCheck(state ? 1 : 0);
  const HWND window = box->m_hWnd;
  Append(id, TBI_CHECKBOX, box.release(), window, size)->valueName = valueName;
  return TRUE;
}

BOOL CExtToolBarCtrl::AddColorButton(int id, COLORREF defaultColour, const CString& valueName) {
  auto button = std::make_unique<CExtColorButton>();
  const SIZE size{46, nRowHeight};
  if (!button->Create(L"", WS_CHILD | BS_OWNERDRAW, RECT{0, 0, size.cx, size.cy}, this, static_cast<UINT>(id))) {
    return FALSE;
  }
  button->SetThemeColors(bUseScheme);
  button->SetNotifyWnd(OwnerOrParent());
  // The colour travels through the registry as a signed integer of the full range, so its bits
  // survive the two casts unchanged.
  const int stored = KbaLoadRegIntW(registryKey.GetString(), valueName.GetString(), static_cast<int>(defaultColour),
                                    INT_MIN, INT_MAX, 0);
  button->SetColor(static_cast<COLORREF>(stored));
  const HWND window = button->m_hWnd;
  Append(id, TBI_COLORBUTTON, button.release(), window, size)->valueName = valueName;
  return TRUE;
}

// Returns the control so that the caller can fill its list, or null on failure. The bar keeps the
// ownership: the pointer must not be deleted and ends with the item.
CThemeComboBox* CExtToolBarCtrl::AddComboBox(int id, int width, const CString& valueName, UINT labelId) {
  auto combo = std::make_unique<CThemeComboBox>();
  combo->useScheme = bUseScheme;
  combo->focusWindow = FocusTarget();
  if (!combo->Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS | CBS_AUTOHSCROLL,
                     RECT{0, 0, width, 500}, this, static_cast<UINT>(id))) {
    return nullptr;
  }
  ::SendMessageW(combo->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(hTextFont), 0);
  // The closed box's height: the 500 pixels include the list.
  RECT closed{};
  ::GetWindowRect(combo->m_hWnd, &closed);
  // Taken before release() below empties the smart pointer.
  CThemeComboBox* control = combo.get();
  const HWND window = combo->m_hWnd;
  SExtToolBarItem* item = Append(id, TBI_COMBOBOX, combo.release(), window, SIZE{width, closed.bottom - closed.top});
  item->valueName = valueName;
  if (labelId) AddLabel(*item, LoadText(labelId), hTextFont);
  return control;
}

BOOL CExtToolBarCtrl::AddComboButton(int id) {
  auto button = std::make_unique<CComboButton>(static_cast<UINT>(id), RGB(192, 192, 192));
  button->useThemeColours = bUseScheme;
  button->drawParentBackground = 1;
  const SIZE size{nBarHeight, nButtonHeight};
  if (!button->Create(L"", WS_CHILD | BS_OWNERDRAW, RECT{0, 0, size.cx, size.cy}, this, static_cast<UINT>(id))) {
    return FALSE;
  }
  button->SetLargeIcons(nIconMode == 1);
  button->SetFocusWindow(FocusTarget());
  // The bar passes itself as the callback's context, and NotifyDropDown casts it back. The button
  // belongs to the bar's item list, so the bar is there as long as the button is.
  button->SetDropDownCallback(NotifyDropDown, this);
  const HWND window = button->m_hWnd;
  Append(id, TBI_COMBOBUTTON, button.release(), window, size);
  return TRUE;
}

// Turns the button's callback into a WM_NOTIFY to the owner or parent and hands its answer back to
// the button. The notice lives on the stack, so the receiver may use it only while it handles the
// message. The button's rectangle is in screen coordinates.
int CExtToolBarCtrl::NotifyDropDown(HWND button, void* bar) {
  const auto* self = static_cast<CExtToolBarCtrl*>(bar);
  SExtToolBarDropDown notice{};
  notice.id = ::GetDlgCtrlID(button);
  notice.hdr = {self->m_hWnd, static_cast<UINT_PTR>(notice.id), kToolBarDropDownNotify};
  ::GetWindowRect(button, &notice.button);
  return static_cast<int>(::SendMessageW(self->OwnerOrParent(), WM_NOTIFY, notice.hdr.idFrom,
                                         reinterpret_cast<LPARAM>(&notice)));
}

BOOL CExtToolBarCtrl::AddText(int id, const CString& text) {
  auto label = std::make_unique<CThemeStatic>();
  label->useScheme = bUseScheme;
  label->font = hCaptionFont;
  const SIZE size{TextWidth(hCaptionFont, text) + 4, nRowHeight};
  if (!label->Create(L"STATIC", text.GetString(), WS_CHILD, RECT{0, 0, size.cx, size.cy}, this,
                     static_cast<UINT>(id))) {
    return FALSE;
  }
  const HWND window = label->m_hWnd;
  Append(id, TBI_TEXT, label.release(), window, size);
  return TRUE;
}

BOOL CExtToolBarCtrl::AddRating(int id) {
  auto rating = std::make_unique<CExtRatingCtrl>();
  const SIZE size = CExtRatingCtrl::GetIdealSize();
  if (!rating->Create(this, RECT{0, 0, size.cx, size.cy}, 0, static_cast<UINT>(id), FALSE, TRUE)) return FALSE;
  const HWND window = rating->m_hWnd;
  // The control's own ideal size is used, not the row height; PlaceInRow centres it in the bar.
  SExtToolBarItem* item = Append(id, TBI_RATING, rating.release(), window, size);
  AddLabel(*item, LoadText(kRatingLabel), hCaptionFont);
  return TRUE;
}

BOOL CExtToolBarCtrl::AddColorLabels(int id) {
  auto labels = std::make_unique<CExtColorLabelCtrl>();
  labels->useScheme = bUseScheme;
  const SIZE size = CExtColorLabelCtrl::GetPreferredSize();
  if (!labels->Create(this, RECT{0, 0, size.cx, size.cy}, L"", static_cast<UINT>(id), FALSE)) return FALSE;
  const HWND window = labels->m_hWnd;
  SExtToolBarItem* item = Append(id, TBI_COLORLABELS, labels.release(), window, size);
  AddLabel(*item, LoadText(kColourLabelsLabel), hCaptionFont);
  return TRUE;
}

// Takes in a window created elsewhere. The item holds no control object, so DestroyItem leaves the
// window alone and the typed getters do not find it. The size is that of the client area, read
// once here.
BOOL CExtToolBarCtrl::AddWindow(HWND window, int id, UINT labelId, BOOL tabStop) {
  if (!window || !::IsWindow(window)) return FALSE;
  RECT client{};
  ::GetClientRect(window, &client);
  SExtToolBarItem* item = Append(id, TBI_WINDOW, nullptr, window, SIZE{client.right, client.bottom});
  item->tabStop = tabStop;
  if (labelId) AddLabel(*item, LoadText(labelId), hTextFont);
  return TRUE;
}

// The first item with the id wins, so ids should be unique; AddButtons and LoadLayout check this
// before they add. Null is an ordinary result, for instance for a separator's entry.
SExtToolBarItem* CExtToolBarCtrl::FindItem(int id) const {
  for (const auto& item : aItems) {
    if (item->id == id) return item.get();
  }
  return nullptr;
}

// Compares the item windows themselves: a child inside one, such as a spin's edit, does not count.
BOOL CExtToolBarCtrl::IsItemWindow(HWND window) const {
  return std::any_of(aItems.begin(), aItems.end(), [window](const auto& item) { return item->window == window; });
}

// This getter and the ones below give null both for an unknown id and for an item of another kind.
CThemeToolBarButton* CExtToolBarCtrl::GetToolButton(int id) const {
  return ControlOf<CThemeToolBarButton>(FindItem(id), TBI_BUTTON);
}
CThemeSpin* CExtToolBarCtrl::GetSpin(int id) const { return ControlOf<CThemeSpin>(FindItem(id), TBI_SPIN); }
CExtColorButton* CExtToolBarCtrl::GetColorButton(int id) const {
  return ControlOf<CExtColorButton>(FindItem(id), TBI_COLORBUTTON);
}
CComboButton* CExtToolBarCtrl::GetComboButton(int id) const {
  return ControlOf<CComboButton>(FindItem(id), TBI_COMBOBUTTON);
}

// Gives the button the icon and tip of another command; the item keeps its own id and is still
// found by it.
void CExtToolBarCtrl::SetButtonImage(int id, int imageCommand) {
  CThemeToolBarButton* button = GetToolButton(id);
  if (!button) return;
  button->SetCommandIcon(static_cast<UINT>(imageCommand));
  SetButtonTip(id, ToolBarCommandTip(imageCommand));
}

void CExtToolBarCtrl::SetButtonTip(int id, const CString& tip) {
  SExtToolBarItem* item = FindItem(id);
  // A tool button found here proves that the item exists, so it can be used below without a test
  // of its own.
  if (!GetToolButton(id)) return;
  // Kept in the item because each layout registers the tip again; an empty text brings back the
  // command's own tip at the next one.
  item->tip = tip;
  UpdateTip(item->window, tip);
}

// The tool is identified by the bar's handle and the item's window, the same pair RegisterTip
// uses. For an item not registered yet this changes nothing, and RegisterTip supplies the text
// later.
void CExtToolBarCtrl::UpdateTip(HWND window, const CString& tip) {
  if (!tooltip.m_hWnd) return;
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.hwnd = m_hWnd;
  info.uFlags = TTF_IDISHWND;
  info.uId = reinterpret_cast<UINT_PTR>(window);
  info.lpszText = const_cast<wchar_t*>(tip.GetString());
  tooltip.SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CExtToolBarCtrl::SetButtonIcon(int id, int icon) {
  CThemeToolBarButton* button = GetToolButton(id);
  // An unchanged icon is not set again, so the call is cheap to repeat, as when command states are
  // updated.
  if (button && button->GetIcon() != icon) button->SetIcon(icon, bUseScheme);
}

// The entries that name the id stay in aEntries; the layout skips them while FindItem returns
// null, and they work again once an item with this id is added.
void CExtToolBarCtrl::DestroyItem(int id) {
  for (auto it = aItems.begin(); it != aItems.end(); ++it) {
    if ((*it)->id != id) continue;
    // The window goes before its object does, and a window taken in by AddWindow is left to its
    // creator.
    if ((*it)->kind != TBI_WINDOW && (*it)->control) (*it)->control->DestroyWindow();
    if ((*it)->label) (*it)->label->DestroyWindow();
    aItems.erase(it);
    // Erasing invalidates the iterator, so the loop must end here.
    return;
  }
}

// Appends a table that ends with the group -1. An item that already exists is reused, so a command
// listed in two groups has one window. Other kinds of item must be added through their own
// methods; nothing is placed until SelectItemGroup runs.
void CExtToolBarCtrl::AddButtons(const SExtToolBarEntry* table) {
  for (const SExtToolBarEntry* entry = table; entry->group != -1; ++entry) {
    if ((entry->kind == TBI_BUTTON || entry->kind == TBI_BUTTONTEXT) && !FindItem(entry->id)) {
      AddButton(entry->id, entry->kind == TBI_BUTTONTEXT);
    } else if (entry->kind == TBI_TEXT && !FindItem(entry->id)) {
      AddText(entry->id, ToolBarCommandText(entry->id));
    }
    aEntries.push_back(*entry);
  }
}

// Replaces the whole entry list and shows group 1. The argument must not be the bar's own
// aEntries, which is cleared first. Items that are no longer listed are kept but stay hidden.
void CExtToolBarCtrl::LoadLayout(const std::vector<SExtToolBarEntry>& entries) {
  aEntries.clear();
  for (const SExtToolBarEntry& entry : entries) {
    if (entry.kind == TBI_BUTTON || entry.kind == TBI_BUTTONTEXT) {
      // Buttons are made anew because an entry may switch between the plain and the captioned
      // form. A tip set through SetButtonTip is lost with the old item.
      DestroyItem(entry.id);
      AddButton(entry.id, entry.kind == TBI_BUTTONTEXT);
    } else if (!FindItem(entry.id)) {
      if (entry.kind == TBI_TEXT) AddText(entry.id, ToolBarCommandText(entry.id));
      if (entry.kind == TBI_RATING) AddRating(entry.id);
      if (entry.kind == TBI_COLORLABELS) AddColorLabels(entry.id);
    }
    aEntries.push_back(entry);
  }
  SelectItemGroup(1);
}

// Reaches the items that have an entry. A button that LoadLayout recreates later starts with
// FocusTarget again, so this has to be repeated after it.
void CExtToolBarCtrl::SetFocusWindow(HWND window) {
  for (const SExtToolBarEntry& entry : aEntries) {
    SExtToolBarItem* item = FindItem(entry.id);
    if (!item || !item->control) continue;
    // The item's kind decides, not the entry's: AddButton stores captioned buttons as TBI_BUTTON
    // too, so they are covered here.
    switch (item->kind) {
      case TBI_BUTTON:
      case TBI_CHECKBOX: static_cast<CThemePressable*>(item->control.get())->focusWindow = window; break;
      case TBI_SPIN: static_cast<CThemeSpin*>(item->control.get())->focusWindow = window; break;
      case TBI_COMBOBUTTON: static_cast<CComboButton*>(item->control.get())->SetFocusWindow(window); break;
      case TBI_COMBOBOX: static_cast<CThemeComboBox*>(item->control.get())->focusWindow = window; break;
      case TBI_SLIDER: static_cast<CThemeSlider*>(item->control.get())->SetFocusWindow(CWnd::FromHandle(window)); break;
      default: break;
    }
  }
}

// Items that are not plain buttons or texts keep 3 pixels to the next one, except at the end.
BOOL CExtToolBarCtrl::IsGapped(size_t entry) const {
  // The end meant here is that of the whole entry list, not of the group.
  if (entry + 1 >= aEntries.size()) return FALSE;
  const int kind = aEntries[entry].kind;
  return kind != TBI_BUTTON && kind != TBI_BUTTONTEXT && kind != TBI_COMBOBUTTON && kind != TBI_TEXT;
}

// Called for each item the layout places. A text set through SetButtonTip goes before the
// command's own tip.
void CExtToolBarCtrl::RegisterTip(const SExtToolBarItem& item) {
  if (!tooltip.m_hWnd || item.kind == TBI_TEXT) return;
  const CString tip = item.tip.IsEmpty() ? ToolBarCommandTip(item.id) : item.tip;
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = m_hWnd;
  info.uId = reinterpret_cast<UINT_PTR>(item.window);
  info.lpszText = const_cast<wchar_t*>(tip.GetString());
  // The tool is removed before it is added, so repeated layouts do not register it twice; the
  // first time the removal finds nothing.
  tooltip.SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  tooltip.SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

// Places the label, then the window, and moves x past both. The label's width is measured from its
// window, while the item advances by its stored width, which stays the same when FitToRightEdge
// stretches the window.
void CExtToolBarCtrl::PlaceInRow(SExtToolBarItem& item, int* x, const RECT& client) {
  if (item.label) {
    RECT label{};
    ::GetWindowRect(item.label->m_hWnd, &label);
    item.labelX = *x;
    item.labelY = Centred(client, label.bottom - label.top);
    ::SetWindowPos(item.label->m_hWnd, nullptr, item.labelX, item.labelY, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    *x += label.right - label.left;
  }
  RECT window{};
  ::GetWindowRect(item.window, &window);
  item.x = *x;
  item.y = Centred(client, window.bottom - window.top);
  ::SetWindowPos(item.window, nullptr, item.x, item.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  RegisterTip(item);
  *x += item.width;
}

// Walks the entries in order and places those of the group: in a row when horizontal, otherwise as
// plain buttons in one or two columns. It needs the bar's window and must run again after a change
// to sizes, visibility or entries.
void CExtToolBarCtrl::SelectItemGroup(int group) {
  // Every item is hidden and unplaced until this group's layout places it.
  for (const auto& item : aItems) {
    ::ShowWindow(item->window, SW_HIDE);
    if (item->label) item->label->ShowWindow(SW_HIDE);
    // The value -1 also tells EraseBackground that an item is not placed, so no separator is drawn
    // beside it.
    item->x = item->y = item->labelX = item->labelY = -1;
  }
  nGroup = group;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  int x = 0, y = 0, column = 0;
  for (size_t i = 0; i < aEntries.size(); ++i) {
    const SExtToolBarEntry& entry = aEntries[i];
    if (entry.group != group) continue;
    // A separator has no window: it just leaves room here, and EraseBackground draws it. In two
    // columns it takes no room.
    if (entry.kind == TBI_SEPARATOR) {
      if (bHorizontal) x += nSeparatorSize;
      else if (!bTwoColumns) y += nSeparatorSize;
      continue;
    }
    SExtToolBarItem* item = FindItem(entry.id);
    if (!item) continue;
    if (bHorizontal) {
      if (!item->visible) continue;
      PlaceInRow(*item, &x, client);
      if (IsGapped(i)) x += kGap;
    } else if (entry.kind == TBI_BUTTON) {
      // Even buttons go left, odd ones right, and y moves on after the right one. Buttons of 24 by
      // 24 land at (0, 0), (24, 0), (0, 24) and so on.
      item->x = bTwoColumns && column % 2 == 1 ? item->width : 0;
      item->y = y;
      ::SetWindowPos(item->window, nullptr, item->x, item->y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      RegisterTip(*item);
      if (!bTwoColumns || column % 2 == 1) y += item->height;
      ++column;
    }
  }
  // Comes last because the stretched width depends on where the item has just been placed.
  FitStretchItem();
}

void CExtToolBarCtrl::SetItemVisible(int id, BOOL visible) {
  SExtToolBarItem* item = FindItem(id);
  // The flag is compared as 0 or 1, since a BOOL may hold another true value; without a change the
  // layout is spared.
  if (!item || item->visible == (visible ? 1 : 0)) return;
  item->visible = visible ? 1 : 0;
  SelectItemGroup(nGroup);
}

// Without relayout just the flag changes, and the caller has to run the layout later.
void CExtToolBarCtrl::SetTwoColumns(BOOL on, BOOL relayout) {
  bTwoColumns = on;
  if (relayout) SelectItemGroup(nGroup);
}

// The length a group needs along the bar, where -1 means the current group. It uses stored sizes,
// so it works for groups that are not shown. A button of 24, a separator of 8 and a spin of 60
// with a 40 pixel label and its gap of 3 make 135. The sum must stay in step with SelectItemGroup
// and PlaceInRow.
int CExtToolBarCtrl::CalcGroupWidth(int group) const {
  if (group == -1) group = nGroup;
  int length = 0;
  for (size_t i = 0; i < aEntries.size(); ++i) {
    const SExtToolBarEntry& entry = aEntries[i];
    if (entry.group != group) continue;
    if (entry.kind == TBI_SEPARATOR) {
      length += nSeparatorSize;
      continue;
    }
    const SExtToolBarItem* item = FindItem(entry.id);
    if (!item || !item->visible) continue;
    if (item->label) {
      RECT label{};
      ::GetWindowRect(item->label->m_hWnd, &label);
      length += bHorizontal ? label.right - label.left : label.bottom - label.top;
    }
    length += bHorizontal ? item->width : item->height;
    if (IsGapped(i)) length += kGap;
  }
  return length;
}

// Gaps in the group numbers count as width 0. Without entries the highest group stays -1, the loop
// does not run and the result is 0.
int CExtToolBarCtrl::CalcMaxGroupWidth() const {
  int highest = -1;
  for (const SExtToolBarEntry& entry : aEntries) highest = std::max(highest, entry.group);
  int widest = 0;
  for (int group = 0; group <= highest; ++group) widest = std::max(widest, CalcGroupWidth(group));
  return widest;
}

// Runs after each layout and each change of size. The overflow is updated even when the bar has no
// stretch item.
void CExtToolBarCtrl::FitStretchItem() {
  if (!m_hWnd) return;
  if (SExtToolBarItem* item = FindItem(kToolBarStretchItem)) FitToRightEdge(*item);
  UpdateOverflow();
}

void CExtToolBarCtrl::FitToRightEdge(SExtToolBarItem& item) {
  RECT client{}, window{};
  ::GetClientRect(m_hWnd, &client);
  ::GetWindowRect(item.window, &window);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&window), 2);
  // Three pixels stay free at the right edge: in a bar of 500 an item at 200 becomes 297 wide. A
  // bar that ends before the item gives 0 instead of a negative width.
  const LONG width = std::max<LONG>(0, client.right - 3 - window.left);
  ::SetWindowPos(item.window, nullptr, 0, 0, width, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::RedrawWindow(item.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CExtToolBarCtrl::EraseBackground(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (bParentBackground) {
    DrawParentBackground(m_hWnd, ::GetParent(m_hWnd), dc);
  } else {
    const ColorScheme& scheme = *theThemeManager.GetColorScheme(bUseScheme);
    GradientFillV(dc, client, OffsetColor(scheme.clrFace, 20), OffsetColor(scheme.clrFace, -20));
    DrawSolidLine(dc, client.left, client.top, client.right, client.top, scheme.clrShadow);
  }
  // In two columns the layout leaves no room for separators, so none are drawn.
  if (!bDrawSeparators || (!bHorizontal && bTwoColumns)) return;
  // A separator is drawn relative to the item of the entry right after it, so the last entry is
  // left out, and a separator before a hidden or missing item is not drawn.
  for (size_t i = 0; i + 1 < aEntries.size(); ++i) {
    if (aEntries[i].group != nGroup || aEntries[i].kind != TBI_SEPARATOR) continue;
    const SExtToolBarItem* next = FindItem(aEntries[i + 1].id);
    if (!next || next->x < 0) continue;
    // The band ends one pixel before the next item: with that at 40 it runs from 32 to 39.
    const RECT separator = bHorizontal ? RECT{next->x - 8, client.top, next->x - 1, client.bottom}
                                       : RECT{client.left, next->y - 8, client.right, next->y - 1};
    // With an overflow button, separators that reach into the bottom strip of nOverflowHeight are
    // left out.
    if (overflowButton && separator.bottom >= client.bottom - nOverflowHeight) continue;
    theThemeManager.DrawToolSeparator(dc, m_hWnd, separator, bHorizontal, bUseScheme);
  }
}

// Tab moves in the order of the group's entries, through visible items marked as tab stops, and
// wraps around at both ends.
void CExtToolBarCtrl::MoveFocus(BOOL backwards) {
  std::vector<HWND> stops;
  for (const SExtToolBarEntry& entry : aEntries) {
    const SExtToolBarItem* item = entry.group == nGroup ? FindItem(entry.id) : nullptr;
    if (item && item->tabStop && item->visible) stops.push_back(item->window);
  }
  if (stops.empty()) return;
  const HWND focus = ::GetFocus();
  // The count itself stands for a focus outside the stops; the move then starts at the first stop,
  // or at the last one when going backwards.
  size_t at = stops.size();
  for (size_t i = 0; i < stops.size(); ++i) {
    // The focus may sit in a child of the item, such as the edit within a spin.
    if (stops[i] == focus || ::IsChild(stops[i], focus)) at = i;
  }
  const size_t n = stops.size();
  // Adding n - 1 steps back without the unsigned index going below zero: with three stops, 0
  // backwards is (0 + 2) % 3 = 2 and 2 forwards is 3 % 3 = 0.
  const size_t next = at == n ? (backwards ? n - 1 : 0) : (backwards ? (at + n - 1) % n : (at + 1) % n);
  ::SetFocus(stops[next]);
}

LRESULT CExtToolBarCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // The overflow button belongs to the bar itself, so its click is handled here and not passed
      // on.
      if (overflowButton && reinterpret_cast<HWND>(lParam) == overflowButton->m_hWnd) {
        ShowOverflowMenu();
        return 0;
      }
      // A control's command carries its window in lParam and goes to the owner or parent, whose
      // result is returned. Menu and accelerator commands have 0 there and take the default path.
      if (lParam) return ::SendMessageW(OwnerOrParent(), message, wParam, lParam);
      break;
    case WM_NOTIFY:
    case 0x808D:  // rating changed
    case 0x808E:  // colour label changed
      return ::SendMessageW(OwnerOrParent(), message, wParam, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_TAB) {
        // GetKeyState is negative while the key is down, so Shift+Tab goes backwards.
        MoveFocus(GetKeyState(VK_SHIFT) < 0);
        return 0;
      }
      break;
    case WM_PAINT: {
      // The items are windows and the background comes with the erase; painting only ends
      // the update, frame included, so that no further WM_PAINT comes.
      PAINTSTRUCT paint{};
      ::BeginPaint(m_hWnd, &paint);
      ::EndPaint(m_hWnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      EraseBackground(reinterpret_cast<HDC>(wParam));
      // Tells Windows that the background is done, so it does not erase again.
      return TRUE;
    case WM_SIZE:
      // A size with a zero side is ignored; otherwise the stretch item would be squeezed to
      // nothing while the bar is collapsed.
      if (LOWORD(lParam) && HIWORD(lParam)) FitStretchItem();
      break;
    case WM_IDLEUPDATECMDUI:
      UpdateCommandStates();
      return 0;
    case WM_NCDESTROY:
      // The item windows are the bar's children and went with it; their objects go now.
      aItems.clear();
      // A tooltip is a popup and not a child of the bar, so it does not go with the bar's window
      // and is destroyed explicitly.
      if (tooltip.m_hWnd) tooltip.DestroyWindow();
      // The message still has to reach CWnd below, which detaches the object from its window
      // handle.
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
