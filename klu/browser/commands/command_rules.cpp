// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/commands/command_rules.h"

#include <cstdlib>
#include <initializer_list>

#include "klu/browser/commands/manager_layout.h"
#include "klu/browser/commands/sort_commands.h"
#include "klu/browser/commands/view_commands.h"
#include "klu/browser/operations/clipboard_operations.h"
#include "klu/shell/favorite_folders.h"
#include "klu/shell/options/plugin_menu_items.h"

namespace {

using Ids = std::initializer_list<UINT>;

bool In(UINT command, Ids ids) {
  for (const UINT id : ids) {
    if (id == command) return true;
  }
  return false;
}

// Image types 1 to 7.
constexpr uint32_t kImageTypes = 0x3F8;

bool Contains(uint32_t caps, uint32_t mask) { return (caps & mask) == mask; }

// The caps of the items a command works on: the selected ones when there are any, else all.
uint32_t ScopeCaps(const BrowserCommandState& state) {
  const SelectionCaps& caps = *state.caps;
  return state.folderOpen && state.hasSelection ? caps.capsSelected : caps.capsAll;
}

// The selected items' caps; a command on them needs a selection in an open folder.
bool SelectionContains(const BrowserCommandState& state, uint32_t mask) {
  return state.folderOpen && state.hasSelection && Contains(state.caps->capsSelected, mask);
}

// Items gone from their source (item flag 0x100 without 0x200) cannot be moved, copied or deleted.
bool SelectionMovable(const BrowserCommandState& state) {
  const uint32_t caps = state.caps->capsSelected;
  return !((caps & item_caps::kZombie) && !(caps & item_caps::kAnswersFlags));
}

const Ids kRasterScope = {10015, 10019, 10020, 10051, 10052, 10056, 10058, 10060, 10061, 10062, 10068, 10070, 10072,
                          10368, 10370, 10374, 10375, 10376, 10377, 10379, 10380, 10381, 10382, 10384, 10385, 10388,
                          10389, 10392, 10395, 10396, 10397, 10398, 10399, 10400, 10401, 10402, 10403, 10404, 10405,
                          10406, 10407, 10408, 10410, 10411, 10413, 10414, 10417, 10418, 10421, 10422, 10425, 10435,
                          10442, 10443, 10444, 10445, 10446, 10469, 10470, 10471, 10738};

struct MaskRule {
  Ids commands;
  uint32_t mask;
};
const MaskRule kScopeRules[] = {
    {{10094}, 0x2001},
    {{10436, 10437}, 0xC0B},
    {{10043, 10439, 10440}, 0x1040B},
    {{10426, 10427, 10428, 10429, 10430, 10432}, 0x80B},
    {{10017, 10050}, 0x1},
};
const MaskRule kSelectionRules[] = {
    {{10037}, 0x803},
    {{10035}, 0x10003},
    {{10038}, 0x1000B},
    {{10034, 10039, 10040, 10095}, 0x80B},
    {{10036}, 0x180B},
    {{10048, 10057}, 0x100B},
    {{10111, 10112, 10463, 10464, 10465, 10466, 10467, 10468}, 0xB},
    {{10433}, 0xC0B},
    {{10097, 10098, 10099}, 0x8003},
};

// Commands whose own operation answers in its test mode, alone or with the conditions below.
const Ids kTestedCommands = {10029, 10030, 10032, 10023, 10031, 10080, 10434, 10367, 10416, 10063, 10415, 10064,
                             10065, 10419, 10067, 10488, 10489, 10490, 10491, 10492, 10493, 10078, 10049,
                             10071, 10107};
const Ids kTestedTransfers = {10391, 10386, 10022, 10387, 10412, 10393, 10394};
const Ids kTestedPastes = {10420, 10069};
// The focused photo as the wallpaper in its five placements, and the wallpaper's removal.
const Ids kWallpaperCommands = {10116, 10118, 10119, 10120, 10121};
constexpr UINT kRemoveWallpaperCommand = 10117;
// The system's properties sheet and the desktop's own context menu have no counterpart here:
// shown, but never enabled.
const Ids kWithoutCounterpart = {10424, 10438};
// The rule of the commands that are always enabled. Most of them are still on the list below, which
// shows them grey until their operation lands; the rule is theirs from then on. The close command of
// the Manager's File menu (10509) goes to the main frame.
// The import from a camera or card (10008) and the favourites button (10365) have no state of
// their own either.
const Ids kAlwaysEnabled = {10008, 10012, 10028, 10044, 10045, 10066, 10082, 10100,
                            10101, 10102, 10103, 10357, 10365, 10509};

// Commands whose rules stand but whose operations nothing here answers yet: a button, key, menu
// item or task link that looks ready and does nothing would tell the user it worked. They stay
// grey until their operation lands; each leaves this list with its handler.
constexpr UINT kStatisticsCommand = 10106;
// Filling the keyword panel from photos, while the panel stands and may be changed.
constexpr UINT kImportKeywordsCommand = 10081;
// Scanning, while no scanner bridge program runs.
constexpr UINT kScanCommand = 10011;

const Ids kNotBuiltYet = {};

CommandUpdate Enabled(bool enabled) { return {true, enabled, CommandUpdate::kNoMark}; }
CommandUpdate Radio(bool on, bool enabled = true) {
  return {true, enabled, on ? CommandUpdate::kRadioOn : CommandUpdate::kRadioOff};
}
CommandUpdate Check(bool on, bool enabled = true) {
  return {true, enabled, on ? CommandUpdate::kChecked : CommandUpdate::kUnchecked};
}

// A sort mode as a radio choice: disabled where the open folder refuses it.
CommandUpdate SortRadio(int mode, const BrowserCommandState& state, IBrowserCommandProbe& probe) {
  if (state.folderOpen && !probe.AcceptsSortMode(mode)) return Enabled(false);
  return Radio(mode == std::abs(state.sortMode));
}

bool CapabilityRule(UINT command, const BrowserCommandState& state, CommandUpdate* update) {
  const uint32_t scope = ScopeCaps(state);
  const uint32_t selected = state.caps->capsSelected;
  if (In(command, kRasterScope) || (command >= 3224 && command <= 3323)) {
    *update = Enabled(Contains(scope, 0x9));
  } else if (command >= 10073 && command <= 10077) {
    *update = Enabled(Contains(scope, 0x11) || Contains(scope, 0x9));
  } else if (command >= 1924 && command <= 1943) {
    *update = Enabled(Contains(scope, 0x80B));
  } else if (In(command, {10024, 10041, 10047})) {
    *update = Enabled((scope & (item_caps::kMetadataReadable | item_caps::kImageType1)) != 0);
  } else if (In(command, {10021, 10369})) {
    *update = Enabled(Contains(scope, state.jpgInRawConverter ? 0x9 : 0x20009));
  } else if (In(command, {10114, 10115})) {
    *update = Enabled((scope & item_caps::kFilePath) && (scope & kImageTypes));
  } else if (command == 10059) {
    *update = Enabled(state.folderOpen && (scope & item_caps::kFilePath));
  } else if (In(command, {10372, 10383})) {
    *update = Enabled(state.colourManagement && SelectionContains(state, 0x803));
  } else if (command == 10113) {
    *update = Enabled(SelectionContains(state, 0x180B) || (state.adobeXmp && SelectionContains(state, 0x80B)));
  } else if (command == 10013) {
    *update = Enabled(SelectionContains(state, 0xC00) || SelectionContains(state, item_caps::kFilePath));
  } else if (command == 10096) {
    *update = Enabled(state.singleSelection && Contains(selected, item_caps::kMetadataReadable | item_caps::kImageType1));
  } else if (command == 10109) {
    *update = Enabled(state.singleSelection && (selected & item_caps::kImageType1) && state.focusedTiff);
  } else if (command == 10108) {
    *update = Enabled(state.hasSelection && !state.singleSelection && (selected & item_caps::kImageType1));
  } else if (command == 10088) {
    *update = Enabled(state.hasSelection);
  } else if (command == 10390) {
    *update = Enabled(state.hasSelection && !SelectionContains(state, 0x2001) && !state.markedItemWithoutFile &&
                      SelectionMovable(state));
  } else if (command >= kFirstPluginCommand && command <= kFirstPluginCommand + 99) {
    const SelectionCaps& caps = *state.caps;
    *update = Enabled((state.hasSelection ? caps.setSelected : caps.setAll).Has(static_cast<int>(command - kFirstPluginCommand)));
  } else {
    for (const MaskRule& rule : kScopeRules) {
      if (In(command, rule.commands)) *update = Enabled(Contains(scope, rule.mask));
    }
    for (const MaskRule& rule : kSelectionRules) {
      if (In(command, rule.commands)) *update = Enabled(SelectionContains(state, rule.mask));
    }
    return update->handled;
  }
  return true;
}

bool OperationRule(UINT command, const BrowserCommandState& state, IBrowserCommandProbe& probe,
                   CommandUpdate* update) {
  if (In(command, kTestedCommands)) {
    *update = Enabled(probe.TestCommand(command));
  } else if (In(command, kTestedTransfers)) {
    *update = Enabled(probe.TestCommand(command) && !state.folderItemWithoutFile && SelectionMovable(state));
  } else if (In(command, kTestedPastes)) {
    *update = Enabled(probe.TestCommand(command) && !state.folderItemWithoutFile);
  } else if (In(command, kWithoutCounterpart)) {
    *update = Enabled(false);
  } else if (In(command, {10042, 10053, 10054})) {
    *update = Enabled(!state.folderItemWithoutFile);
  } else if (command == kImportKeywordsCommand) {
    *update = Enabled(state.keywordPanel && !state.keywordPanelReadOnly);
  } else if (In(command, kWallpaperCommands)) {
    *update = Enabled(state.focusedImageType == 1 || state.focusedImageType == 3);
  } else if (command == kRemoveWallpaperCommand) {
    *update = Enabled(state.wallpaperSet);
  } else if (command == kNewImageFromClipboardCommand) {
    *update = Enabled(state.clipboardPicture);
  } else if (command == kScanCommand) {
    *update = Enabled(!state.scanBridgeRunning);
  } else if (command == 10371) {
    *update = Enabled(state.thumbnailCache && !state.markedItemWithoutFile);
  } else if (command == 10543) {
    *update = Enabled(state.workspaceCount != 0);
  } else if (In(command, kAlwaysEnabled) || (command >= 1824 && command <= 1923)) {
    *update = Enabled(true);
  } else {
    return false;
  }
  return true;
}

bool MarkRule(UINT command, const BrowserCommandState& state, IBrowserCommandProbe& probe, CommandUpdate* update) {
  const int sort = state.sortMode;
  const bool userOrder = std::abs(sort) == 7;
  if (command == 10055) {
    *update = Check(state.keywordPanel);
  } else if (command == 10409) {
    *update = Check(state.infoInputPanel);
  } else if (command == 10495) {
    *update = Radio(state.viewMode == 5, state.extraLargeIcons);
  } else if (command == 10665) {
    *update = Check(state.columnHeader, state.viewMode != 3);
  } else if (command >= kFirstSortRowCommand && command <= kLastSortRangeCommand) {
    *update = SortRadio(SortModeFromCommand(command), state, probe);
  } else if (command == 10656) {
    *update = userOrder ? Enabled(false) : Radio(sort > 0);
  } else if (command == 10658) {
    *update = userOrder ? Enabled(false) : Radio(sort < 0);
  } else if (command == 10664) {
    *update = Enabled(userOrder);
  } else if (command == 10364) {
    *update = Enabled(state.backCount > 0);
  } else if (command == 10366) {
    *update = Enabled(state.forwardCount > 0);
  } else if (const int mode = ViewModeFromCommand(command); mode >= 0) {
    *update = Radio(state.viewMode == mode);
  } else if (const int split = SplitModeOfCommand(command); split >= 0) {
    *update = Radio(state.splitMode == split);
  } else if (const int panel = PanelTypeOfCommand(command); panel >= 0) {
    *update = Check((state.panelTypesShown >> panel & 1) != 0);
  } else if (const int key = SortKeyOfCommand(command); key != 0) {
    *update = SortRadio(key, state, probe);
  } else {
    return false;
  }
  return true;
}

}  // namespace

CommandUpdate EvaluateBrowserCommand(UINT command, const BrowserCommandState& state, IBrowserCommandProbe& probe) {
  static const SelectionCaps kNone;
  BrowserCommandState read = state;
  if (!read.caps) read.caps = &kNone;
  CommandUpdate update;
  if (CapabilityRule(command, read, &update) || OperationRule(command, read, probe, &update)) return update;
  // The statistics have no rule of their own: they are offered wherever a folder is open, and
  // their handler finds out whether it holds photos. A favourite can be added for any open folder.
  if (command == kStatisticsCommand || command == kAddFavoriteCommand) return Enabled(read.folderOpen);
  MarkRule(command, read, probe, &update);
  return update;
}

bool IsBrowserCommandNotBuiltYet(UINT command) { return In(command, kNotBuiltYet); }

CommandUpdate UpdateOfBrowserCommand(UINT command, const BrowserCommandState& state, IBrowserCommandProbe& probe) {
  if (IsBrowserCommandNotBuiltYet(command)) return Enabled(false);
  return EvaluateBrowserCommand(command, state, probe);
}

BOOL ApplyBrowserCommandUpdate(CCmdUI* request, const BrowserCommandState& state, IBrowserCommandProbe& probe) {
  const CommandUpdate update = UpdateOfBrowserCommand(request->m_nID, state, probe);
  if (!update.handled) return FALSE;
  request->Enable(update.enabled);
  switch (update.mark) {
    case CommandUpdate::kUnchecked:
    case CommandUpdate::kChecked:
      request->SetCheck(update.mark == CommandUpdate::kChecked);
      break;
    case CommandUpdate::kRadioOff:
    case CommandUpdate::kRadioOn:
      request->SetRadio(update.mark == CommandUpdate::kRadioOn);
      break;
    case CommandUpdate::kNoMark:
      break;
  }
  return TRUE;
}
