// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands: their numbers, when each is enabled and when it shows a check
// mark, and the two panes' visibility with what a middle click brings back.
#pragma once

#include "platform/win/types.h"

namespace kdrk {

enum Command : UINT {
  IDM_RAW_ADDALLTOQUEUE = 10568,
  IDM_RAW_ADDSELECTEDTOQUEUE = 10569,
  IDM_RAW_BLOWOUT = 10573,
  IDM_RAW_CLOSE = 10574,
  IDM_RAW_CROP = 10575,
  IDM_RAW_FILE_BROWSEFORMORE = 10576,
  IDM_RAW_FILE_DELETE = 10577,
  IDM_RAW_FILE_NEXT = 10578,
  IDM_RAW_FILE_PREV = 10579,
  IDM_RAW_FULLQUALITY_PREVIEW = 10581,
  IDM_RAW_IMAGE_DEVELOP = 10582,
  IDM_RAW_IMAGE_TOEDITOR = 10583,
  IDM_RAW_IMAGE_TOQUEUE = 10584,
  IDM_RAW_PANEL_LEFT = 10585,
  IDM_RAW_PANEL_RIGHT = 10586,
  IDM_RAW_QUEUECONTROL = 10587,
  IDM_RAW_REMOVESELECTEDFROMQUEUE = 10589,
  IDM_RAW_ROTATE_LEFT = 10590,
  IDM_RAW_ROTATE_RIGHT = 10591,
  IDM_RAW_SETTINGS_COPY = 10592,
  IDM_RAW_SETTINGS_DEFAULT = 10593,
  IDM_RAW_SETTINGS_PASTE = 10594,
  IDM_RAW_SETTINGS_PASTEFORSELECTED = 10595,
  IDM_RAW_SETTINGS_RESETDEFAULT = 10596,
  IDM_RAW_SETTINGS_RESETFORSELECTED = 10597,
  IDM_RAW_SETTINGS_SETCURRENTASDEFAULT = 10598,
  IDM_RAW_SETTINGS_SETCURRENTFORALLSELECTED = 10599,
  IDM_RAW_ZOOM_100 = 10601,
  IDM_RAW_ZOOM_FIT = 10602,
  IDM_RAW_ZOOM_IN = 10603,
  IDM_RAW_ZOOM_OUT = 10604,
  IDM_KDRK_CROPMODE_GOLDENRATIO = 10723,
  IDM_KDRK_CROPMODE_NORMAL = 10724,
  IDM_KDRK_CROPMODE_QUARTERS = 10725,
  IDM_KDRK_CROPMODE_THIRDS = 10726,
  IDM_KDRK_PRESET_REMOVE = 10727,
  IDM_KDRK_PRESET_SAVE = 10728,
  ID_ASPECT_COMBO = 22841,
  ID_PRESET_COMBO = 22842,
};

// What the rules look at. "Open": a photo is open; "busy": a foreground develop or a deletion
// runs.
struct CommandContext {
  bool open = false;
  bool busy = false;
  bool hosted = false;
  bool photo_path_set = false;
  int current_index = -1;  // of the film strip, -1 for none
  int count = 0;           // photos in the film strip
  bool crop_mode = false;
  int guide_mode = 0;
  bool blowout = false;
  bool full_quality = false;
  bool queue_running = false;
  bool clipboard_exists = false;
  bool default_exists = false;
  int preset_selection = 0;
  bool left_visible = true;
  bool right_visible = true;
};

struct CommandUpdate {
  bool known = false;  // a command of the table
  bool enabled = true;
  int check = -1;  // -1: the command shows no check mark
};

CommandUpdate UpdateOf(UINT id, const CommandContext& context);
// The guide mode that a crop-guide command sets (0 for any other id).
int GuideModeOf(UINT id);

// The two panes and the flags that tell which of them a middle click shows again.
struct PaneFlags {
  bool left = true, right = true;
  bool restore_left = true, restore_right = true;

  // The left pane's command: hiding it while the right one is hidden remembers the left one.
  void ToggleLeft();
  // The right pane's command: hiding it while the left one is hidden remembers the right one.
  void ToggleRight();
  bool AnyVisible() const { return left || right; }
  // Hide: both are hidden, each remembered as it was. Show: the remembered ones come back.
  void ToggleBoth(bool hide);
};

}  // namespace kdrk
