// SPDX-License-Identifier: GPL-3.0-or-later
// What the keyword tree's real-window programs share: a keyword folder holding the program's
// keywords.xml, the dialog that holds the tree in place of its placeholder, and the session
// around it (the desktop host, the look object in the dark scheme, the language module).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/win/module.h"

namespace tree_window {

constexpr int kPlaceholderId = 501;

inline kp::ui::DialogSpec TreeTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  spec.x = 30;
  spec.y = 20;
  spec.cx = 180;
  spec.cy = 210;
  spec.title = L"Keywords";
  spec.items = {kp::ui::DialogItem(L"Static", L"", kPlaceholderId, 0, 7, 7, 166, 196)};
  return spec;
}

// The placeholder's place in the dialog's client area; the placeholder itself is destroyed.
inline RECT TakePlaceholder(CDialog& dialog) {
  CWnd* placeholder = dialog.GetDlgItem(kPlaceholderId);
  RECT place{};
  ::GetWindowRect(placeholder->m_hWnd, &place);
  dialog.ScreenToClient(&place);
  placeholder->DestroyWindow();
  return place;
}

// Runs the program's dialog (made from the keyword folder and the screenshot's path) over a new
// folder holding `keywords` as its keywords.xml; the folder is removed afterwards.
template <typename Dialog>
int RunTreeDialog(const char* name, const std::string& screenshot, const char* keywords) {
  namespace fs = std::filesystem;
  kp::ui::qt_host::Scope host;
  if (!theThemeManager.Initialize(3, 0, 100, 0)) throw std::runtime_error("the look object could not be set up");
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const HMODULE resources = LoadLibraryW((bin / "KBARes.res").wstring().c_str());
  if (!resources) throw std::runtime_error("the resource module is missing");
  AfxSetResourceHandle(resources);
  std::string pattern = "/tmp/kelvo-" + std::string(name) + "-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  const fs::path folder = pattern;
  std::ofstream(folder / "keywords.xml", std::ios::binary) << keywords;
  Dialog dialog(folder, screenshot);
  const int result = RunScriptedDialog(name, dialog, TreeTemplate(), [&] { return dialog.Failures(); });
  theThemeManager.Release();
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return result;
}

}  // namespace tree_window
