// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/app/command_rules.h"

namespace kdrk {

namespace {

// Answers, for a command id and a snapshot of the window's state, whether the command is enabled
// and whether it shows a check mark. UpdateOf is a pure lookup that builds its results with
// Enabled and Mark, so the caller must fill a fresh context for each query. PaneFlags is separate:
// it keeps the visibility of the two panes and what to bring back after both were hidden.
CommandUpdate Enabled(bool enabled, int check = -1) { return CommandUpdate{true, enabled, check}; }

// An unchecked toggle gives 0, which differs from the -1 of a command that has no check mark.
int Mark(bool on) { return on ? 1 : 0; }

}  // namespace

int GuideModeOf(UINT id) {
  switch (id) {
    case IDM_KDRK_CROPMODE_GOLDENRATIO: return 1;
    case IDM_KDRK_CROPMODE_THIRDS: return 2;
    case IDM_KDRK_CROPMODE_QUARTERS: return 3;
    // The normal crop command also lands here, so mode 0 is the one without a guide.
    default: return 0;
  }
}

CommandUpdate UpdateOf(UINT id, const CommandContext& c) {
  const bool idle = !c.busy;
  const bool open_idle = c.open && idle;
  switch (id) {
    case IDM_RAW_ADDALLTOQUEUE:
    case IDM_RAW_ADDSELECTEDTOQUEUE:
    case IDM_RAW_CLOSE:
    case IDM_RAW_FILE_BROWSEFORMORE:
    case IDM_RAW_REMOVESELECTEDFROMQUEUE:
    case IDM_RAW_SETTINGS_PASTEFORSELECTED:
    case IDM_RAW_SETTINGS_RESETFORSELECTED:
    case IDM_RAW_SETTINGS_SETCURRENTFORALLSELECTED: return Enabled(idle);
    case IDM_RAW_BLOWOUT: return Enabled(open_idle, Mark(c.blowout));
    case IDM_RAW_CROP: return Enabled(open_idle, Mark(c.crop_mode));
    case IDM_RAW_FILE_DELETE: return Enabled(idle && c.photo_path_set);
    // With 3 photos, index 1 allows a next one and index 2 does not. An empty strip has index -1
    // and count 0, and -1 < -1 is false.
    case IDM_RAW_FILE_NEXT: return Enabled(idle && c.current_index < c.count - 1);
    case IDM_RAW_FILE_PREV: return Enabled(idle && c.current_index >= 1);
    case IDM_RAW_FULLQUALITY_PREVIEW: return Enabled(open_idle, Mark(c.full_quality));
    case IDM_RAW_IMAGE_DEVELOP:
    case IDM_RAW_IMAGE_TOQUEUE:
    case IDM_RAW_ROTATE_LEFT:
    case IDM_RAW_ROTATE_RIGHT:
    case IDM_RAW_SETTINGS_COPY:
    case IDM_RAW_SETTINGS_DEFAULT:
    case IDM_RAW_SETTINGS_SETCURRENTASDEFAULT:
    case IDM_KDRK_PRESET_SAVE:
    case ID_PRESET_COMBO: return Enabled(open_idle);
    case IDM_RAW_IMAGE_TOEDITOR: return Enabled(open_idle && c.hosted);
    // The pane commands stay enabled even while busy.
    case IDM_RAW_PANEL_LEFT: return Enabled(true, Mark(c.left_visible));
    case IDM_RAW_PANEL_RIGHT: return Enabled(true, Mark(c.right_visible));
    case IDM_RAW_QUEUECONTROL: return Enabled(idle, Mark(c.queue_running));
    case IDM_RAW_SETTINGS_PASTE: return Enabled(open_idle && c.clipboard_exists);
    case IDM_RAW_SETTINGS_RESETDEFAULT: return Enabled(open_idle && c.default_exists);
    case IDM_RAW_ZOOM_100:
    case IDM_RAW_ZOOM_FIT:
    case IDM_RAW_ZOOM_IN:
    case IDM_RAW_ZOOM_OUT: return Enabled(open_idle && !c.crop_mode);
    case IDM_KDRK_CROPMODE_GOLDENRATIO:
    case IDM_KDRK_CROPMODE_NORMAL:
    case IDM_KDRK_CROPMODE_QUARTERS:
    // The mark goes to the command whose mode equals the current one, so at most one of the four
    // is checked.
    case IDM_KDRK_CROPMODE_THIRDS: return Enabled(open_idle && c.crop_mode, Mark(c.guide_mode == GuideModeOf(id)));
    case IDM_KDRK_PRESET_REMOVE: return Enabled(open_idle && c.preset_selection > 0);
    case ID_ASPECT_COMBO: return Enabled(open_idle && c.crop_mode);
    // An unknown id keeps the defaults: known is false although enabled is true, so test known
    // first.
    default: return CommandUpdate{};
  }
}

void PaneFlags::ToggleLeft() {
  if (!left) {
    left = true;
    return;
  }
  // Hiding the last visible pane records it alone as the one to restore. While the other pane is
  // still visible, the restore flags stay as they are.
  if (!right) {
    restore_left = true;
    restore_right = false;
  }
  left = false;
}

void PaneFlags::ToggleRight() {
  if (!right) {
    right = true;
    return;
  }
  if (!left) {
    restore_left = false;
    restore_right = true;
  }
  right = false;
}

void PaneFlags::ToggleBoth(bool hide) {
  if (hide) {
    // Saved before the panes are cleared. Hiding again with both already hidden would store false
    // twice, and showing would then bring nothing back.
    restore_left = left;
    restore_right = right;
    left = right = false;
    return;
  }
  if (!left && restore_left) left = true;
  if (!right && restore_right) right = true;
}

}  // namespace kdrk
