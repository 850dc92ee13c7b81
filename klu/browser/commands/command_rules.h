// SPDX-License-Identifier: GPL-3.0-or-later
// When the browser's commands are enabled, checked or marked as the radio choice: one rule per
// command over the selection record, the options and the browser's state. The commands whose
// own operation decides in its test mode ask the browser through IBrowserCommandProbe.
#pragma once

#include <cstdint>

#include "klu/browser/frame/selection_caps.h"
#include "platform/ui/afx/afxwnd.h"

// What the rules ask of the browser and the operations they name.
class IBrowserCommandProbe {
 public:
  // The command's operation run in its test mode (it answers without doing anything): the
  // commands that open, rename, create folders, run shell verbs, cut, copy, paste, delete,
  // filter by keywords and find the archive medium.
  virtual bool TestCommand(UINT command) = 0;
  // Whether the open folder accepts the sort mode.
  virtual bool AcceptsSortMode(int mode) = 0;

 protected:
  ~IBrowserCommandProbe() = default;
};

// The browser's state the rules read.
struct BrowserCommandState {
  const SelectionCaps* caps = nullptr;
  bool folderOpen = false;
  bool hasSelection = false;
  bool singleSelection = false;
  // The folder's own item, and the marked (else focused) item, is an item without a file.
  bool folderItemWithoutFile = false;
  bool markedItemWithoutFile = false;
  // The focused file is a TIFF file by its extension.
  bool focusedTiff = false;
  // The focused item's image type (1 a picture, 3 an animation; 0 none), gathered for the
  // wallpaper commands only, and whether the desktop keeps a wallpaper, for its removal only.
  int focusedImageType = 0;
  bool wallpaperSet = false;
  // The clipboard offers a picture an editor takes, gathered for the new-image command only.
  bool clipboardPicture = false;
  // A window of the scanner bridge exists, gathered for the scan command only.
  bool scanBridgeRunning = false;
  int sortMode = 0;
  int viewMode = 0;
  bool columnHeader = false;
  int backCount = 0;
  int forwardCount = 0;
  // Options and services.
  bool jpgInRawConverter = false;  // "JPGinKdrk"
  bool adobeXmp = false;           // "AdobeXMP" under Preferences\Info
  bool colourManagement = false;
  bool thumbnailCache = false;
  bool extraLargeIcons = false;    // the media services offer the 256-pixel image list
  int workspaceCount = 0;
  // Panels and the Manager tab bar.
  bool keywordPanel = false;
  bool keywordPanelReadOnly = false;
  bool infoInputPanel = false;
  int splitMode = 0;
  uint32_t panelTypesShown = 0;    // bit n: a panel of type n is shown
};

// The answer for one command: whether a rule applies, then enabled and the mark.
struct CommandUpdate {
  enum Mark { kNoMark, kUnchecked, kChecked, kRadioOff, kRadioOn };
  bool handled = false;
  bool enabled = true;
  Mark mark = kNoMark;
};

CommandUpdate EvaluateBrowserCommand(UINT command, const BrowserCommandState& state, IBrowserCommandProbe& probe);
// Whether the command's rule stands but nothing answers the command yet.
bool IsBrowserCommandNotBuiltYet(UINT command);
// What the browser shows for the command: disabled while nothing answers it, else its rule.
CommandUpdate UpdateOfBrowserCommand(UINT command, const BrowserCommandState& state, IBrowserCommandProbe& probe);
// Sets the update request from the answer; FALSE (the request untouched) when no rule applies.
BOOL ApplyBrowserCommandUpdate(CCmdUI* request, const BrowserCommandState& state, IBrowserCommandProbe& probe);
