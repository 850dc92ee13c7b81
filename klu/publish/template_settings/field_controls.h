// SPDX-License-Identifier: GPL-3.0-or-later
// The field controls of a template's settings pages, each editing one variable: a line of
// text, a number with spin buttons, a folder or a file with a browse button, a combo box, a
// colour, a check box, a multi-line text, and a plain text or spacer bound to none. Every
// change is stored into the variable at once and reported to the parent (1026); the first
// value shown reports nothing.
#pragma once

#include <string>
#include <vector>

#include "klu/controls/color_buttons.h"
#include "klu/controls/float_spin.h"
#include "klu/publish/template_settings/settings_controls.h"

// The items of a combo box's text: a carriage return and line feed pair is one line feed,
// each line feed ends an item (possibly empty), a non-empty rest is the last.
std::vector<std::wstring> SplitComboItems(const std::wstring& text);
// Every line break as a carriage return and line feed pair.
std::wstring WithWindowsLineBreaks(const std::wstring& text);

// Windows that hold settings pages: a multi-line text field's Tab moves the focus to the next
// tab item of the nearest one above it.
class CTemplateSettingsHost {
 public:
  virtual ~CTemplateSettingsHost() = default;
  virtual HWND GetTabHost() = 0;
};

struct LineCtrlOptions {
  int changeCase = 1;  // 0 lower, 1 unchanged, 2 upper
  int limit = 0;
  int infoButton = 0;
  std::wstring sampleFile;
};

class CLineCtrl : public CCtrlWnd {
 public:
  CLineCtrl(const CtrlSetup& setup, const LineCtrlOptions* options);
  CRect GetExtent() override;
  CEdit& Edit() { return m_edit; }

 protected:
  void OnChildCommand(int id, int code) override;
  void OnSizeChanged() override;

 private:
  CStatic m_labelStatic;
  CEdit m_edit;
  CButton m_info;
  LineCtrlOptions m_options;
};

struct SpinCtrlOptions {
  std::wstring format = L"%.0f";
  double minimum = 0, maximum = 100, step = 1, increment = 0;
};

class CSpinCtrl : public CCtrlWnd {
 public:
  CSpinCtrl(const CtrlSetup& setup, const SpinCtrlOptions* options);
  CRect GetExtent() override;
  CSpinEdit& Spin() { return m_spin; }

 protected:
  void OnChildCommand(int id, int code) override;

 private:
  CStatic m_labelStatic;
  CSpinEdit m_spin;
};

class CPathCtrl : public CCtrlWnd {
 public:
  explicit CPathCtrl(const CtrlSetup& setup);
  CRect GetExtent() override;
  // Asks for a path, starting from the given one; true when one was chosen.
  virtual bool Browse(std::wstring& path);
  CEdit& Edit() { return m_edit; }

 protected:
  void OnChildCommand(int id, int code) override;
  void OnSizeChanged() override;

 private:
  CStatic m_labelStatic;
  CEdit m_edit;
  CButton m_browse;
};

class CFileCtrl : public CPathCtrl {
 public:
  // An empty filter gives a dialog without filter choice; none gives every file.
  CFileCtrl(const CtrlSetup& setup, const std::wstring* filter);
  bool Browse(std::wstring& path) override;

 private:
  std::wstring m_filter;
};

struct CombCtrlOptions {
  int listOnly = 1;
  std::wstring items = L"item1\nitem2\r\nitem3";
};

class CCombCtrl : public CCtrlWnd {
 public:
  CCombCtrl(const CtrlSetup& setup, const CombCtrlOptions* options);
  CRect GetExtent() override;
  CComboBox& Combo() { return m_combo; }

 protected:
  void OnChildCommand(int id, int code) override;
  void OnSizeChanged() override;

 private:
  CStatic m_labelStatic;
  CComboBox m_combo;
};

class CColrCtrl : public CCtrlWnd {
 public:
  explicit CColrCtrl(const CtrlSetup& setup);
  CRect GetExtent() override;
  CColorHexEdit& Edit() { return m_edit; }
  CButtonColor& Button() { return m_button; }

 protected:
  void OnChildCommand(int id, int code) override;

 private:
  CStatic m_labelStatic;
  CColorHexEdit m_edit;
  CButtonColor m_button;
};

class CChckCtrl : public CCtrlWnd {
 public:
  CChckCtrl(const CtrlSetup& setup, const int* pushLike);
  CRect GetExtent() override;
  CButton& Button() { return m_button; }

 protected:
  void OnChildCommand(int id, int code) override;
  void OnSizeChanged() override;

 private:
  CButton m_button;
};

struct TextCtrlOptions {
  int infoButton = 0;
  std::wstring sampleFile;
};

// The multi-line edit of a text field: Tab moves on instead of typing a tab.
class CSettingsTextEdit : public CEdit {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CTextCtrl : public CCtrlWnd {
 public:
  CTextCtrl(const CtrlSetup& setup, const TextCtrlOptions* options);
  CRect GetExtent() override;
  CEdit& Edit() { return m_edit; }

 protected:
  void OnChildCommand(int id, int code) override;
  void OnSizeChanged() override;

 private:
  CStatic m_labelStatic;
  CSettingsTextEdit m_edit;
  CButton m_info;
  TextCtrlOptions m_options;
};

class CVoidCtrl : public CCtrlWnd {
 public:
  // The extent in dialog units; none gives 0 by 0.
  CVoidCtrl(const CtrlSetup& setup, const SIZE* extent);
  CRect GetExtent() override;

 protected:
  void OnSizeChanged() override;

 private:
  CStatic m_text;
  SIZE m_extent{};
};
