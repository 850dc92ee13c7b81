// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's commands that turn or flip the selected photos, turn them upright by their
// orientation flag, turn them by their proportions, or only write their orientation flag.
#include "klu/browser/browser_frame.h"
#include "klu/browser/photo_edits/file_transforms.h"
#include "klu/browser/photo_edits/turn_commands.h"
#include "klu/browser/plugins/file_loop_prompts.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"

namespace {

constexpr UINT kTurnByFlagCommand = 10111;
constexpr UINT kTurnByProportionsCommand = 10112;
constexpr UINT kSetOrientationCommand = 10113;
// The turn and flip commands and their transform codes.
constexpr struct {
  UINT command;
  int code;
} kTransformCommands[] = {{10464, 1}, {10463, 2}, {10467, 3}, {10466, 5}, {10465, 4}};

// The progress window counts the files; the shortcut warning names the turn by the flag.
constexpr UINT kProgressCounterText = 30084;
constexpr UINT kTurnByFlagTitle = 30935;

}  // namespace

BOOL CKluBrowser::OnTurnCommand(UINT id) {
  int code = -1;
  for (const auto& transform : kTransformCommands) {
    if (transform.command == id) code = transform.code;
  }
  if (code < 0 && id != kTurnByFlagCommand && id != kTurnByProportionsCommand && id != kSetOrientationCommand) {
    return FALSE;
  }
  if (!m_folder.HasFolder()) return TRUE;
  CBrowserFileLoopPrompts loop(this, kProgressCounterText, kTurnByFlagTitle);
  IKdaFolder* folder = m_folder.GetFolder();
  if (code >= 0) {
    KluTransformSelectedFiles(folder, code, KluCoordinatorTransformOptions(), loop, this);
  } else if (id == kTurnByFlagCommand) {
    KluTransformSelectedFilesByFlag(folder, KluCoordinatorTransformOptions(), loop, this);
  } else if (id == kTurnByProportionsCommand) {
    KluTransformSelectedByProportions(folder, KluCoordinatorTransformOptions(), loop, this);
  } else {
    KluSetOrientationOfSelection(folder, loop, this);
  }
  return TRUE;
}
