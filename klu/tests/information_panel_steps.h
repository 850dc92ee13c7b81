// SPDX-License-Identifier: GPL-3.0-or-later
// What the window programs of the Manager's information panel share: the panel found through
// the active Manager bar, its rows' fields by their names, the steps that retype a row through
// the X server, and a file's value as exiftool reads it.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "klu/browser/info/info_panel_fields.h"
#include "klu/browser/panels/file_panel_view.h"
#include "klu/browser/panels/info_panel.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/tests/run_quietly.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace information_panel {

// The active Manager's information view; null without one.
inline CFilePanelPanelView* View() {
  const CManagerTabBar* bar = theModuleTabSet.GetActiveManagerBar();
  return bar ? dynamic_cast<CFilePanelPanelView*>(bar->FindPanelViewOfType(kPanelInformation)) : nullptr;
}

// The information panel the view shows; null while it shows another panel or none.
inline CKluFileInformationPanelNew* Panel() {
  const CFilePanelPanelView* view = View();
  CKluFilePanelHolder* holder = view ? view->GetHolder() : nullptr;
  return holder ? dynamic_cast<CKluFileInformationPanelNew*>(holder->GetActivePanel()) : nullptr;
}

// The row of the field table with the name; -1 for none.
inline int Row(const wchar_t* name) {
  for (int i = 0; i < InfoPanelFieldCount(); ++i) {
    if (std::wstring(InfoPanelFields()[i].name) == name) return i;
  }
  return -1;
}

// The window of the named row in the panel; null without the panel or the row.
inline HWND Field(const wchar_t* name) {
  CKluFileInformationPanelNew* panel = Panel();
  CWnd* field = panel && Row(name) >= 0 ? panel->GetContainer()->GetItemWnd(static_cast<UINT>(Row(name) + 1)) : nullptr;
  return field ? field->m_hWnd : nullptr;
}

inline std::wstring Text(const wchar_t* name) {
  wchar_t text[256] = {};
  if (const HWND field = Field(name)) ::GetWindowTextW(field, text, 256);
  return text;
}

inline bool Modified(const wchar_t* name) {
  const CKluFileInformationPanelNew* panel = Panel();
  return panel && Row(name) >= 0 && panel->IsRowModified(Row(name));
}

// The file's value of the tag as `exiftool -s3` prints it, without the line end; empty for none.
inline std::string ExiftoolValue(const std::filesystem::path& file, const std::string& tag) {
  std::string out;
  OutputOf({"exiftool", "-s3", "-" + tag, file.string()}, out);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// A click on the named row's field gives it the keyboard; End, a BackSpace for each character of
// `old` and the typing of `typed` through the X server leave the new text in it, marked modified.
inline std::vector<ScriptStep> RetypeSteps(const wchar_t* name, const std::wstring& old, const std::wstring& typed) {
  namespace qt = kp::ui::qt_host;
  constexpr unsigned kKeyEnd = 0xFF57;
  constexpr unsigned kKeyBackSpace = 0xFF08;
  return {
      {"a click on the panel's field gives it the keyboard", [name] { qt::FakeClick(CentreOf(Field(name))); },
       [name] { return ::GetFocus() == Field(name); }},
      {"the old text is erased and the new one typed through the X server",
       [name, old, typed, sent = false]() mutable {
         // Sent again when slow, the BackSpaces also cover the text typed the first time and what the
         // field shows, so that none of it stays before the new text.
         const size_t erased =
             std::exchange(sent, true) ? std::max({old.size(), typed.size(), Text(name).size()}) : old.size();
         qt::FakeKey(kKeyEnd);
         for (size_t i = 0; i < erased; ++i) qt::FakeKey(kKeyBackSpace);
         qt::FakeTyping(typed);
       },
       [name, typed] { return Text(name) == typed && Modified(name); }},
  };
}

}  // namespace information_panel
