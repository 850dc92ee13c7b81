// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the editor's plug-in command share: a plug-in file listed as the one filter
// of the plug-in menu, the page image's bytes, and message boxes answered in turn.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kba/kim_image_ref.h"
#include "kba/registry.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/image_document.h"
#include "klu/editor/plugin_cache.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/menu.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/picture_files.h"

namespace plugin_command_test {

// Lists the file (made when missing) as the plug-in filter "Negative" and builds the menu; the
// filter's command id.
inline UINT ListPlugIn(const std::filesystem::path& plugin) {
  if (!std::filesystem::exists(plugin)) std::ofstream(plugin) << "plug-in";
  const wchar_t* key = L"PlugIns\\FileCache\\FilterPath1";
  KbaSaveRegIntW(L"PlugIns\\FileCache", L"FilterFileCount", 1, 0);
  KbaSaveRegStringW(key, L"Path", kp::Utf8ToWide(plugin.string()).c_str(), 0);
  KbaSaveRegBOOLW(key, L"LoadResult", 1, 0);
  KbaSaveRegIntW(key, L"FilterCount", 1, 0);
  KbaSaveRegStringW(key, L"FilterCategory1", L"Tests", 0);
  KbaSaveRegStringW(key, L"FilterName1", L"Negative", 0);
  LoadPlugInCache();
  const HMENU menu = CreatePopupMenu();
  BuildPlugInMenu(menu);
  DestroyMenu(menu);
  return kFirstPlugInCommand;
}

inline std::vector<BYTE> PagePixels(CKluImageDocument& document) {
  HIMAGE page = 0;
  if (FAILED(document.CopyOutBackground(&page))) return {};
  const KimImageRef held(page);
  return imageops_test::PixelBytes(page);
}

// Answers the next message boxes in turn with the buttons, each box's message (its longest
// text) appended to `texts`. An idle moment without a box (the wait for the filter host has
// them) waits for the next one.
inline void AnswerBoxes(std::vector<int> buttons, std::vector<std::wstring>* texts) {
  if (buttons.empty()) return;
  kp::ui::null_host::WhenIdle([buttons, texts] {
    const HWND box = GetActiveWindow();
    if (!GetDlgItem(box, buttons.front())) {
      AnswerBoxes(buttons, texts);
      return;
    }
    std::wstring text;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      wchar_t line[512]{};
      GetWindowTextW(child, line, 512);
      if (wcslen(line) > text.size()) text = line;
    }
    texts->push_back(text);
    AnswerBoxes(std::vector<int>(buttons.begin() + 1, buttons.end()), texts);
    SendDlgItemMessageW(box, buttons.front(), BM_CLICK, 0, 0);
  });
}

}  // namespace plugin_command_test
