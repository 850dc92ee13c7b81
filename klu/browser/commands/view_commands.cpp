// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/commands/view_commands.h"

#include "kba/folder_api.h"
#include "klu/browser/commands/sort_commands.h"
#include "klu/browser/frame/browser_folder.h"

namespace {

// Turns command numbers into view modes and into sort, back, forward and parent calls on the
// browser folder passed in, which holds the state. The two command runners answer FALSE for a
// number they don't handle.
constexpr UINT kBack = 10364, kForward = 10366, kUp = 10367;
constexpr UINT kForgetUserOrder = 10664;

struct ViewCommand {
  UINT command;
  int mode;
};
// The command numbers don't follow the mode order, so the pairs are searched: 10497 gives mode 2,
// and no command gives mode 6.
constexpr ViewCommand kViewCommands[] = {{10496, 0}, {10498, 1}, {10497, 2}, {10494, 3},
                                         {10499, 4}, {10495, 5}, {10500, 7}};

}  // namespace

int ViewModeFromCommand(UINT command) {
  for (const ViewCommand& view : kViewCommands) {
    if (view.command == command) return view.mode;
  }
  return -1;
}

BOOL RunSortCommand(CBrowserFolder& folder, UINT command) {
  int mode = 0;
  if (!SortModeForCommand(command, folder.GetSortOrder(), &mode)) return FALSE;
  folder.SetSortOrder(mode);
  // The reset works on the open folder's handle, so it is skipped when no folder is open.
  if (command == kForgetUserOrder && folder.HasFolder()) KdaFolderResetSortIndex(folder.GetFolderHandle());
  return TRUE;
}

BOOL RunNavigationCommand(CBrowserFolder& folder, UINT command) {
  switch (command) {
    case kBack:
      folder.GoBack(0);
      return TRUE;
    case kForward:
      folder.GoForward(0);
      return TRUE;
    case kUp:
      folder.OpenParentFolder(0, false);
      return TRUE;
  }
  return FALSE;
}

BOOL RunHistoryChoice(CBrowserFolder& folder, bool back, UINT choice) {
  if (choice < 1 || choice > 9) return FALSE;
  // Choices count from 1 but history steps from 0: choice 1 makes the same call as the plain
  // command, and choice 9 passes 8.
  const int n = static_cast<int>(choice) - 1;
  return back ? folder.GoBack(n) : folder.GoForward(n);
}
