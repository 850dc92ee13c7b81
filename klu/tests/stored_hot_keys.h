// SPDX-License-Identifier: GPL-3.0-or-later
// Hot keys that a real-window program gives commands before it starts the main program: stored
// as the keyboard page stores them, in the settings the program reads at start, with the
// commands' texts from the built language module. The caller has set the settings' root.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "klu/dialogs/command_table/command_table.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/module.h"

namespace window_program {

// Ctrl and Shift held, in the browser: the keys the programs give commands of the browser.
constexpr uint32_t kCtrlShiftBrowser = kHotkeyCtrl | kHotkeyShift | kContextBrowser;

struct CommandHotkey {
  int command;
  uint64_t key;     // the virtual key
  uint32_t flags;   // its modifiers and the context it acts in
};

// False when the table refuses one of the keys; the others are stored all the same.
inline bool StoreHotkeys(const std::vector<CommandHotkey>& keys) {
  const HMODULE texts = LoadLibraryW((std::filesystem::path(KELVO_BIN_DIR) / "KLURes.res").wstring().c_str());
  if (texts) AfxSetResourceHandle(texts);
  CCommandTable::Initialize();
  bool added = true;
  for (const CommandHotkey& hotkey : keys) {
    added = CCommandTable::AddHotkey(hotkey.command, hotkey.key, hotkey.flags, false) && added;
  }
  CCommandTable::Shutdown(true);
  AfxSetResourceHandle(nullptr);
  if (texts) FreeLibrary(texts);
  return added;
}

}  // namespace window_program
