// SPDX-License-Identifier: GPL-3.0-or-later
// The main application's catalogue of user commands: for every command that a menu, a tool
// bar or a hot key invokes, its identifier, symbolic name, display text, icon and the modules
// it applies in; the active hot keys (the built-in defaults plus the user's changes) and the
// commands hidden from menus, both kept in the registry. On top of that it builds menus from
// menu resources, turns key-down messages into commands and names keys. It lives on the
// user-interface thread and has no lock.
#pragma once

#include <cstdint>

#include "platform/ui/menu.h"
#include "platform/win/types.h"

// Context bits: the low 16 bits of a command's and a hot key's flags.
constexpr uint32_t kContextMainFrame = 0x01;
constexpr uint32_t kContextEditor = 0x02;
constexpr uint32_t kContextVectorEditor = 0x04;
constexpr uint32_t kContextBrowser = 0x08;
constexpr uint32_t kContextViewer = 0x10;
constexpr uint32_t kContextNavigator = 0x20;
constexpr uint32_t kContextHistogram = 0x40;
constexpr uint32_t kContextRaw = 0x80;
constexpr uint32_t kContextAll = 0xFFFF;
// A command's flags: shown in menus (a run-time state) and placeholder.
constexpr uint32_t kCommandVisible = 0x10000;
constexpr uint32_t kCommandPlaceholder = 0x80000000;
// A hot key's flags: modifiers and fixed (the keyboard page does not remove it).
constexpr uint32_t kHotkeyShift = 0x10000;
constexpr uint32_t kHotkeyCtrl = 0x20000;
constexpr uint32_t kHotkeyAlt = 0x40000;
constexpr uint32_t kHotkeyModifiers = 0xFF0000;
constexpr uint32_t kHotkeyFixed = 0x80000000;

// Options of CCommandTable::LoadMenu.
constexpr UINT kMenuKeepHidden = 1;         // hidden commands stay everywhere
constexpr UINT kMenuRemovePlaceholders = 2;  // placeholder commands go
constexpr UINT kMenuExpandAtDepth2 = 4;      // an emptied menu gets its expand item at depth 2, not 1

// The item that reopens a menu with its hidden commands; its text is the menu's number.
constexpr UINT IDM_MENU_EXPAND = 10623;
// Sent to a window before one of its hot keys runs; lParam is a HotkeyQuery whose `allow`
// the window clears to refuse the key.
constexpr UINT WM_KLU_HOTKEYQUERY = 0x8068;

struct CommandRecord {
  int32_t topic;         // stable command number, 0 for none
  wchar_t* text;         // display text, owned; null when none was found
  int32_t id;            // command identifier
  const wchar_t* name;   // symbolic name
  int32_t image;         // index in the command icon strip, -1 for none
  uint32_t flags;        // contexts, kCommandVisible, kCommandPlaceholder
};

struct HotkeyEntry {
  int32_t record;   // index of the command's record
  int32_t command;  // command identifier
  uint64_t key;     // virtual-key code
  uint32_t flags;   // contexts, modifiers, kHotkeyFixed
};

struct CommandState {
  int visible;
  int available;
  int unavailable;
  uint32_t flags;
  const wchar_t* text;  // borrowed
};

struct HotkeyQuery {
  int32_t command;
  uint64_t key;
  uint32_t flags;
  int32_t allow;
};

class CCommandTable {
 public:
  // Start-up: stable numbers, texts from the resource handle's menus, everything visible, the
  // default hot keys, then the user's hidden commands and hot keys from the registry.
  static void Initialize();
  // With `save`, writes the hidden commands and then the hot keys; always frees the texts and
  // the hot-key list.
  static void Shutdown(bool save);

  static CommandRecord* FindRecord(int id);
  // False for an unknown command, whose state then reads visible and available.
  static bool GetCommandState(int id, CommandState* state);
  static const wchar_t* GetName(int id);
  static int GetImageIndex(int id);
  static bool SetVisible(int id, bool visible);
  static void ShowAllCommands();

  // Loads a menu resource and drops hidden, unavailable and (with kMenuRemovePlaceholders)
  // placeholder commands; menus that lost hidden commands get the expand item. `expand` is
  // the decimal number of the menu to show whole (null for none); `expanded` receives that
  // menu. Hot-key texts of the given contexts are appended. Null when the resource is
  // missing; the caller destroys the menu.
  static HMENU LoadMenu(HINSTANCE instance, LPCWSTR name, LPCWSTR expand, HMENU* expanded, uint16_t contexts,
                        UINT options);

  // Runs the first hot key of the list that fits a WM_KEYDOWN or WM_SYSKEYDOWN message, the
  // modifiers held and the context, and that the window does not refuse; true when a command
  // was sent.
  static bool TranslateHotkey(HWND window, const MSG* message, uint32_t context);
  // Searches the list from `start` for a hot key of `id` (0: any) whose contexts share a bit
  // with `contexts`; answers the position after it, 0 when there is none.
  static int FindHotkey(int start, int id, uint64_t* key, uint32_t* flags, uint32_t contexts);
  static bool AddHotkey(int id, uint64_t key, uint32_t flags, bool test_only, int* conflict = nullptr);
  static bool RemoveHotkey(int id, uint64_t key, uint32_t flags);
  static bool ResetHotkeys();
  static int HotkeyCount();
  static const HotkeyEntry* HotkeyAt(int position);

  // "Ctrl+Shift+Delete" in the language module's key names; false without a buffer.
  static bool FormatHotkey(uint64_t key, uint32_t flags, wchar_t* buffer, int size);
  // The key's name, owned by the table; null for keys without one.
  static const wchar_t* GetKeyName(uint64_t key, HINSTANCE instance);

  // The registry values: a size, or 0 (nothing written) when the buffer is too small.
  static int SerializeCustomHotkeys(BYTE* buffer, int size);
  static bool ApplyCustomHotkeys(const BYTE* value, int size);
  static int SerializeHiddenCommands(BYTE* buffer, int size);
  static bool ApplyHiddenCommands(const BYTE* value, int size);
  static bool LoadCustomHotkeys();
  static bool SaveCustomHotkeys();
  static bool LoadHiddenCommands();
  static bool SaveHiddenCommands();
  static bool LoadHotkeysFrom(LPCWSTR key, LPCWSTR name, bool machine);
  static bool SaveHotkeysTo(LPCWSTR key, LPCWSTR name, bool machine);
  static bool LoadHiddenCommandsFrom(LPCWSTR key, LPCWSTR name, bool machine);
  static bool SaveHiddenCommandsTo(LPCWSTR key, LPCWSTR name, bool machine);
};

// Shift, Ctrl and Alt held now, as kHotkeyShift, kHotkeyCtrl and kHotkeyAlt.
uint32_t GetModifierState();
// The application's link opener: "menu://" links run the named browser command in the window
// (the main window without one); web and mail addresses go to the desktop's opener, and no
// other address opens. True when the link was handled.
bool OpenLinkUrl(HWND window, const wchar_t* link);
// The command whose help topic belongs to a dialog template, 0 when none.
int GetHelpCommandForDialog(int dialog);
// The help topic of a dialog template or of a command: the topic of the dialog's help
// command, else of the identifier taken as a command; 0 when there is none.
int HelpTopicFromId(int id);
