// SPDX-License-Identifier: GPL-3.0-or-later
// Edit fields for file-name and folder-path templates built from tokens in braces. Both strip
// the characters a name or path cannot hold as the user types, keep the text within 255
// characters, keep the caret while another window has the focus so that a token chosen from
// a menu lands where the caret was, and open a menu of tokens on a right click. The menus are
// resources of the language module: the name menu's items carry their token in braces or
// under a fixed command id, the path menus' items carry theirs after a tab.
#pragma once

#include <string>
#include <string_view>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/values/history_combo_box.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxctl.h"

constexpr int kTemplateTextLimit = 255;
constexpr UINT kNameTemplateMenu = 2031;
// The token menus of the path editors, one per use.
constexpr int kPathMenuScanning = 2032;
constexpr int kPathMenuImport = 2000;
constexpr int kPathMenuSorting = 2035;

// Removes the forbidden characters and control characters from text; selection ends after a
// removed character move left with the text. A leading "*" with allowAsterisk leaves the text
// as typed. True when the text changed.
bool FilterTemplateText(std::wstring& text, const wchar_t* forbidden, bool allowAsterisk, int& selStart,
                        int& selEnd);
// The characters a file name cannot hold, and the same but the folder separators for a path:
// "/" (and "\") separate the folders of a path template such as "{Y}/{M}".
extern const wchar_t kNameForbidden[];
extern const wchar_t kPathForbidden[];
// Whether a folder template names folders inside the folder it is made under (an empty one
// names that folder itself): it is refused
// when it starts with a separator (an absolute path), has a ".." folder, or holds NUL or a
// control character. The import, sorting and scanning dialogs ask this before they use one.
bool IsContainedFolderTemplate(std::wstring_view text);
// A name menu item's text with its first short token in the long form of an extended template.
std::wstring LongFormItemText(const std::wstring& text);
// What a chosen name menu item inserts: the text from its first "{" through the next "}",
// else the fixed token of the command, else nothing.
std::wstring NameTokenOfItem(const std::wstring& text, UINT command);
// What a chosen path menu item inserts: the text after its first tab, nothing without one.
std::wstring PathTokenOfItem(const std::wstring& text);

class CNameTemplateEdit : public CEdit {
 public:
  BOOL PreTranslateMessage(MSG* msg) override;
  // Opens the token menu at a point of the client area and puts the chosen token in place of
  // the selection.
  void ShowTokenMenu(POINT client);
  BOOL IsExtendedText() const;

  BOOL extended = FALSE;
  int savedStart = 0;
  int savedEnd = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CNameTemplateCombo : public CComboBox {
 public:
  CNameTemplateCombo() = default;
  ~CNameTemplateCombo() override;

  void SubclassEdit();
  void SetExtended(BOOL extended) { edit.extended = extended; }
  BOOL IsExtended() const { return edit.IsExtendedText(); }
  void SetAllowAsterisk(BOOL allow) { allowAsterisk = allow; }
  HWND GetEditWindow() const { return edit.m_hWnd; }
  // Puts the text where the caret was when the edit last had the focus, as an undoable change.
  void InsertToken(const wchar_t* text);
  void RestoreSelection();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CNameTemplateEdit edit;
  BOOL allowAsterisk = FALSE;
};

// The button beside name editors: its click handler asks which editor had the focus before.
class CNameTemplateButton : public CKBitmapButton {
 public:
  CWnd* GetPreviousFocus() const { return previousFocus; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CWnd* previousFocus = nullptr;
};

class CPathTemplateEdit : public CEdit {
 public:
  BOOL PreTranslateMessage(MSG* msg) override;
  // Opens the token menu at a screen point and puts the chosen token in place of the selection,
  // the one saved at the loss of focus while another window has it.
  void ShowTokenMenu(POINT screen);

  int menuId = 0;
  int savedStart = 0;
  int savedEnd = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CPathTemplateCombo : public CHistoryComboBox {
 public:
  CPathTemplateCombo() = default;
  ~CPathTemplateCombo() override;

  // Attaches the edit part with its menu once; later calls change nothing.
  void SubclassEdit(int menuId);
  CPathTemplateEdit& GetEdit() { return edit; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CPathTemplateEdit edit;
};

// The button beside a path editor: its release opens the editor's token menu under the mouse.
class CPathTemplateButton : public CKBitmapButton {
 public:
  void SetCombo(CPathTemplateCombo* target) { combo = target; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CPathTemplateCombo* combo = nullptr;
};
