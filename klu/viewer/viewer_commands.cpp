// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/viewer_commands.h"

#include "kba/kim_drawing.h"
#include "kba/kim_info.h"
#include "kba/media_loader.h"
#include "klu/utils/wait_cursor.h"
#include "klu/viewer/slide_show_wnd.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

namespace cmd = viewer_command;
using Show = CKluSlideShow;

// When a command that runs a numbered action of the slide show is enabled and marked.
enum class Enabling {
  kImageFile,   // the current image has a file
  kList,        // a file of a list
  kFile,        // a file
  kImageShown,  // a loaded image is displayed
  kPath,        // the current path is not empty
};
// The state that the item's check mark shows; kNone means the item never gets a SetCheck call.
enum class Mark { kNone, kZoomLock, kHeader, kFooter, kStrip, kImageSound, kMusic };

// One row serves both sides: RunViewerImageCommand reads action, busy and saves,
// UpdateViewerImageCommand reads enabling and mark. A new row therefore makes a command runnable
// and gives it its enabled state at once.
struct ActionCommand {
  int id;
  unsigned action;
  Enabling enabling;
  Mark mark;
  bool saves;  // the settings are saved afterwards
  bool busy;   // may open a dialog
};

// Both functions search this table before their own switch, so an id listed here never reaches a
// case there. The row of kDelete names the recycling action; RunViewerImageCommand replaces it
// when Shift is down.
constexpr ActionCommand kActionCommands[] = {
    {cmd::kCopyToFolder, Show::kCopyTo, Enabling::kImageFile, Mark::kNone, false, true},
    {cmd::kMoveToFolder, Show::kMoveTo, Enabling::kImageFile, Mark::kNone, false, true},
    {cmd::kRename, Show::kRename, Enabling::kImageFile, Mark::kNone, false, true},
    {cmd::kDelete, Show::kRecycle, Enabling::kImageFile, Mark::kNone, false, true},
    {cmd::kDeletePermanently, Show::kDelete, Enabling::kImageFile, Mark::kNone, false, true},
    {cmd::kFirst, Show::kFirst, Enabling::kList, Mark::kNone, false, false},
    {cmd::kPrevious, Show::kPrevious, Enabling::kList, Mark::kNone, false, false},
    {cmd::kNext, Show::kNext, Enabling::kList, Mark::kNone, false, false},
    {cmd::kLast, Show::kLast, Enabling::kList, Mark::kNone, false, false},
    {cmd::kTurnRight, Show::kTurnRight, Enabling::kImageShown, Mark::kNone, false, false},
    {cmd::kTurnLeft, Show::kTurnLeft, Enabling::kImageShown, Mark::kNone, false, false},
    {cmd::kTurnFileRight, Show::kTurnFileRight, Enabling::kImageShown, Mark::kNone, false, true},
    {cmd::kTurnFileLeft, Show::kTurnFileLeft, Enabling::kImageShown, Mark::kNone, false, true},
    {cmd::kZoomIn, Show::kZoomIn, Enabling::kFile, Mark::kNone, false, false},
    {cmd::kZoomOut, Show::kZoomOut, Enabling::kFile, Mark::kNone, false, false},
    {cmd::kRealSize, Show::kRealSize, Enabling::kFile, Mark::kNone, false, false},
    {cmd::kFitToWindow, Show::kFit, Enabling::kFile, Mark::kNone, false, false},
    {cmd::kZoomLock, Show::kToggleZoomLock, Enabling::kFile, Mark::kZoomLock, false, false},
    {cmd::kHeaderBar, Show::kToggleHeader, Enabling::kPath, Mark::kHeader, true, false},
    {cmd::kFooterBar, Show::kToggleFooter, Enabling::kPath, Mark::kFooter, true, false},
    {cmd::kThumbnailStrip, Show::kToggleStrip, Enabling::kPath, Mark::kStrip, true, false},
    {cmd::kImageSound, Show::kToggleImageSound, Enabling::kFile, Mark::kImageSound, true, false},
    {cmd::kMusic, Show::kToggleMusic, Enabling::kFile, Mark::kMusic, true, false},
};

// Returns a pointer into the static table, which callers may keep, or null for an id that has no
// row.
const ActionCommand* ActionCommandOf(UINT id) {
  for (const ActionCommand& command : kActionCommands) {
    if (static_cast<UINT>(command.id) == id) return &command;
  }
  return nullptr;
}

// The five star ids are contiguous, 10426 to 10430, but "none" is 10432: the number between them,
// 10431, is the tool bar's rating indicator and must not count as a command.
bool IsRatingCommand(UINT id) {
  return (id >= cmd::kRatingOne && id <= cmd::kRatingFive) || id == static_cast<UINT>(cmd::kRatingNone);
}
// Valid only for ids that IsRatingCommand accepts. For example 10428 gives 10428 - 10426 + 1 = 3
// stars, and 10432 gives 0.
int RatingOf(UINT id) { return id == static_cast<UINT>(cmd::kRatingNone) ? 0 : static_cast<int>(id) - cmd::kRatingOne + 1; }
bool IsLabelCommand(UINT id) { return id >= cmd::kNoLabel && id <= cmd::kLastLabel; }

// A bar whose window was not created counts as hidden. IsWindowVisible also looks at the parents,
// so a bar inside a hidden frame is reported as hidden too.
bool Visible(CWnd& window) { return window.m_hWnd && ::IsWindowVisible(window.m_hWnd); }

// Turns a row's enabling rule into an answer, partly from the frame's state and partly by asking
// the slide show itself.
bool Enabled(CKluSlideShow& show, Enabling enabling, const ViewerCommandState& state) {
  switch (enabling) {
    case Enabling::kImageFile: {
      // The slide show knows whether its current image has a file.
      struct Answer : CCmdUI {
        // Catches the answer of the slide show's update handler instead of passing it to a menu or
        // button. It starts as FALSE, so a handler that never calls Enable leaves the command
        // disabled.
        void Enable(BOOL on) override { enabled = on; }
        BOOL enabled = FALSE;
      } answer;
      show.OnUpdateHasImageFile(&answer);
      return answer.enabled != FALSE;
    }
    // Stepping needs a list: a file opened on its own sets singleFile, which disables first,
    // previous, next and last.
    case Enabling::kList: return state.hasFile && !state.singleFile;
    case Enabling::kFile: return state.hasFile != FALSE;
    case Enabling::kImageShown: return show.HasImage() != FALSE;
    case Enabling::kPath: return state.hasPath != FALSE;
  }
  return false;
}

// Reads the present state from the slide show and its bars each time, so no copy of a toggle has
// to be kept in step here.
bool Marked(CKluSlideShow& show, Mark mark) {
  switch (mark) {
    case Mark::kNone: return false;
    case Mark::kZoomLock: return show.IsZoomLocked() != FALSE;
    case Mark::kHeader: return Visible(show.GetHeaderBar());
    case Mark::kFooter: return Visible(show.GetFooterBar());
    case Mark::kStrip: return Visible(show.GetThumbStrip());
    case Mark::kImageSound: return show.IsImageSoundOn() != FALSE;
    case Mark::kMusic: return show.IsMusicOn() != FALSE;
  }
  return false;
}

// Busy while it lives: the full-screen bar does not appear meanwhile.
class BusyScope {
 public:
  // The flag must outlive the scope and may not be null. The destructor writes 0 rather than the
  // earlier value, so scopes on the same flag must not be nested: the inner one would end the
  // outer one's busy time.
  explicit BusyScope(BOOL* busy) : busy_(busy) { *busy_ = 1; }
  ~BusyScope() { *busy_ = 0; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  BOOL* busy_;
};

// Puts the displayed still image on the clipboard as a device-independent bitmap.
void CopyDisplayedImage(CKluSlideShow& show) {
  constexpr UINT kDibFormat = 8;
  const CKluPreviewImageCache::Entry* entry = show.GetCurrentEntry();
  // Without a current entry, with an entry of another kind or with one that has no image yet, the
  // clipboard is left as it was.
  if (!entry || entry->kind != KDA_LOADED_IMAGE || !entry->image) return;
  // The window handed over is the parent of the slide show's window, not that window itself.
  KIMCopyImageToClipboard(::GetParent(show.m_hWnd), entry->image, kDibFormat, TRUE);
}

}  // namespace

// Numbers count from 1 while the table counts from 0, so label 3 is table[2]. The count that comes
// back is not looked at: the table starts zeroed, and an entry that was not filled in yields an
// empty name.
std::wstring ViewerLabelName(int n) {
  if (n < 1 || n > kInfoMaxLabels) return {};
  sLabelInfo table[kInfoMaxLabels] = {};
  int count = kInfoMaxLabels;
  if (!KimInfoGetLabelInfo(&count, table)) return {};
  return table[n - 1].name;
}

// Looks in the action table first, then at the ratings, then at the commands that have a slide
// show method of their own. Colour label commands get FALSE here although UpdateViewerImageCommand
// handles them, because the frame runs those.
BOOL RunViewerImageCommand(CKluSlideShow& show, UINT id, BOOL* busy, BOOL* saveSettings) {
  if (const ActionCommand* command = ActionCommandOf(id)) {
    unsigned action = command->action;
    // Shift held while choosing delete deletes for good.
    if (id == static_cast<UINT>(cmd::kDelete) && ::GetKeyState(VK_SHIFT) < 0) action = Show::kDelete;
    // The scope has to surround DoAction, since the flag must stay 1 for as long as a dialog
    // opened by the action is up. Commands that open none skip both the flag and the wait cursor.
    if (command->busy) {
      const BusyScope scope(busy);
      const WaitCursor wait;
      show.DoAction(action);
    } else {
      show.DoAction(action);
    }
    // The flag is set here but never cleared, so the caller has to start it at FALSE.
    if (command->saves) *saveSettings = TRUE;
    return TRUE;
  }
  if (IsRatingCommand(id)) {
    show.SetRating(RatingOf(id));
    return TRUE;
  }
  switch (id) {
    case cmd::kHistogram:
      show.ToggleHistogram();
      *saveSettings = TRUE;
      return TRUE;
    case cmd::kBlowOuts:
      show.ToggleBlowOuts();
      return TRUE;
    case cmd::kInfoPanel:
      show.ToggleInfoPanel();
      *saveSettings = TRUE;
      return TRUE;
    case cmd::kCopyToClipboard:
      CopyDisplayedImage(show);
      return TRUE;
    case cmd::kImageProperties: {
      const BusyScope scope(busy);
      show.ShowImageProperties();
      return TRUE;
    }
    case cmd::kGpsPosition: {
      const BusyScope scope(busy);
      show.ShowGpsPosition();
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Follows the same order as RunViewerImageCommand, with the colour labels added. TRUE means that
// the item's state has been dealt with, even when the result is a disabled item.
BOOL UpdateViewerImageCommand(CKluSlideShow& show, CCmdUI* cmdUI, const ViewerCommandState& state) {
  const UINT id = cmdUI->m_nID;
  if (const ActionCommand* command = ActionCommandOf(id)) {
    const bool enabled = Enabled(show, command->enabling, state);
    cmdUI->Enable(enabled);
    // Music needs more than a file: this second Enable overrides the first and also asks for
    // MusicFiles in the settings. A state without settings disables the item.
    if (command->mark == Mark::kMusic) {
      cmdUI->Enable(enabled && state.settings && state.settings->MusicFiles);
    }
    // Commands that are no toggles are left without a SetCheck call, so that plain items are not
    // treated as check items.
    if (command->mark != Mark::kNone) cmdUI->SetCheck(Marked(show, command->mark));
    return TRUE;
  }
  if (IsRatingCommand(id)) {
    show.OnUpdateRating(cmdUI, RatingOf(id));
    return TRUE;
  }
  if (IsLabelCommand(id)) {
    show.OnUpdateLabel(cmdUI);
    return TRUE;
  }
  switch (id) {
    case cmd::kHistogram:
      show.OnUpdateHistogram(cmdUI);
      return TRUE;
    case cmd::kBlowOuts:
      show.OnUpdateBlowOuts(cmdUI);
      return TRUE;
    case cmd::kCopyToClipboard:
      cmdUI->Enable(show.HasImage());
      return TRUE;
    case cmd::kImageProperties:
      cmdUI->Enable(Enabled(show, Enabling::kImageFile, state));
      return TRUE;
    case cmd::kGpsPosition:
      show.OnUpdateShowGps(cmdUI);
      return TRUE;
    case cmd::kInfoPanel:
      // The panel depends on the path alone, so it can be switched even when hasFile is 0. Its
      // check mark comes from the settings and is off when the state carries none.
      cmdUI->Enable(state.hasPath);
      cmdUI->SetCheck(state.settings && state.settings->InformationInputPanel);
      return TRUE;
    default:
      return FALSE;
  }
}
