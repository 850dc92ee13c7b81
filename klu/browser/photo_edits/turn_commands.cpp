// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/photo_edits/turn_commands.h"

#include <string>
#include <vector>

#include "klu/dialogs/orientation/orientation_dialogs.h"
#include "klu/shell/once_only_warnings.h"
#include "klu/utils/wait_cursor.h"

namespace {

// Both commands obtain the user's choice before touching files, so a cancelled dialog changes
// nothing. The choice comes from the choose callback when one is given, else from a modal dialog.
// The proportions turn is passed on to KluTransformSelectedFiles, while the orientation flag is
// written from here between the loop's progress calls.
bool ShowProportionsDialog(CWnd* owner, bool* doLandscape, bool* rotateRight) {
  CRotateByProportionsDlg dialog(owner);
  if (dialog.DoModal() != IDOK) return false;
  *doLandscape = dialog.DoLandscape();
  *rotateRight = dialog.RotateRight();
  return true;
}

bool ShowOrientationDialog(CWnd* owner, int* orientation) {
  CSetOrientationDlg dialog(owner);
  if (dialog.DoModal() != IDOK) return false;
  *orientation = dialog.GetOrientation();
  return true;
}

}  // namespace

void KluTransformSelectedByProportions(IKdaFolder* folder, const KluTransformOptions& options,
                                       IPerFileLoopPrompts& loop, CWnd* owner, const KluProportionsChoice& choose) {
  bool doLandscape = false, rotateRight = false;
  const bool chosen =
      choose ? choose(&doLandscape, &rotateRight) : ShowProportionsDialog(owner, &doLandscape, &rotateRight);
  if (!chosen) return;
  KluTransformSelectedFiles(folder, KluProportionsTransformCode(doLandscape, rotateRight), options, loop, owner);
}

void KluSetOrientationOfSelection(IKdaFolder* folder, IPerFileLoopPrompts& loop, CWnd* owner,
                                  const KluOrientationChoice& choose) {
  if (!ConfirmChangeOriginal(owner)) return;
  int orientation = 1;
  if (!(choose ? choose(&orientation) : ShowOrientationDialog(owner, &orientation))) return;
  const std::vector<std::wstring> paths = KluSelectedPhotoPaths(folder);
  // Leaving before BeginProgress avoids a progress window for no files and keeps the begin and end
  // calls paired.
  if (paths.empty()) return;
  // Created after the questions, so the dialogs are not shown under a wait cursor; it lasts until
  // the function returns.
  const WaitCursor wait;
  loop.BeginProgress(paths.size());
  // The callback hands the loop's false on cancel to the writer. EndProgress follows however many
  // files were done.
  KluSetOrientationOfFiles(paths, orientation, [&loop] { return loop.StepProgress(); });
  loop.EndProgress();
}
