// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's command numbers: what its tool bars, its full-screen bar and its menus send to
// the viewer frame, and the two value items of its attribute tool bar.
#pragma once

#include <string>

#include "platform/win/types.h"

namespace viewer_command {

// Going through the images.
constexpr int kPrevious = 10641;
constexpr int kNext = 10638;
constexpr int kPlayPause = 10645;
// The file shown.
constexpr int kOpen = 10639;
constexpr int kCopyToClipboard = 10626;
constexpr int kDelete = 10393;
constexpr int kImageProperties = 10627;
constexpr int kGpsPosition = 10439;
// The display.
constexpr int kTurnLeft = 10643;
constexpr int kTurnRight = 10644;
constexpr int kThumbnailStrip = 10642;
constexpr int kInfoPanel = 10409;
constexpr int kZoomIn = 10653;
constexpr int kZoomOut = 10654;
constexpr int kRealSize = 10651;
constexpr int kFitToWindow = 10652;
constexpr int kZoomLock = 10636;
// Handing the file over to another module, and leaving.
constexpr int kShowInBrowser = 10625;
constexpr int kEdit = 10628;
constexpr int kClose = 10629;
// The value items of the attribute tool bar: the current image's rating and colour label.
constexpr int kRatingIndicator = 10431;
constexpr int kLabelIndicator = 10378;
// The file commands.
constexpr int kCopyToFolder = 10387;
constexpr int kMoveToFolder = 10412;
constexpr int kRename = 10434;
constexpr int kDeletePermanently = 10394;
constexpr int kTurnFileRight = 10650;
constexpr int kTurnFileLeft = 10649;
// The rating: one to five stars, and none.
constexpr int kRatingOne = 10426;
constexpr int kRatingFive = 10430;
constexpr int kRatingNone = 10432;
// The colour labels: none, then one per label of the application's table.
constexpr int kNoLabel = 1924;
constexpr int kLastLabel = 1943;
// Going through the images.
constexpr int kFirst = 10630;
constexpr int kLast = 10635;
// What the slide show shows beside the image.
constexpr int kHeaderBar = 10633;
constexpr int kFooterBar = 10634;
constexpr int kHistogram = 10441;
constexpr int kBlowOuts = 10373;
constexpr int kImageSound = 10632;
constexpr int kMusic = 10637;
// The frame's own: full screen, the slide show's pause and stop.
constexpr int kFullScreen = 10631;
constexpr int kPause = 10640;
constexpr int kStop = 10648;
// The hand-overs to the main window: print, and a slide show with its settings sheet first.
constexpr int kPrint = 10718;
constexpr int kPlayWithSettings = 10646;
constexpr int kSlideShowSettings = 10647;

}  // namespace viewer_command

class CCmdUI;
class CKluSlideShow;
struct SlideShowSettings;

// What the viewer frame knows that the image commands' update handlers ask about.
struct ViewerCommandState {
  BOOL hasFile = 0;
  BOOL singleFile = 0;  // a file without a list: no stepping
  BOOL hasPath = 0;     // the current path is not empty
  const SlideShowSettings* settings = nullptr;
};

// Runs one of the viewer's image commands on its slide show: the file and metadata commands
// with the properties dialog, stepping, turning, zooming, copying the displayed image to the
// clipboard and what shows beside the image. `busy` is 1 while a command that
// may open a dialog runs; `saveSettings` is set when the command changed what the viewer's
// settings keep. FALSE for a command that is the frame's own.
BOOL RunViewerImageCommand(CKluSlideShow& show, UINT id, BOOL* busy, BOOL* saveSettings);
// The update handler of the same commands and of the colour label commands, which the frame
// runs; FALSE for another command.
BOOL UpdateViewerImageCommand(CKluSlideShow& show, CCmdUI* cmdUI, const ViewerCommandState& state);
// The label a label command (or the label message's number) chooses: the n-th label of the
// application's table from n = 1, or none (an empty name) for 0 and numbers past the defined
// labels.
std::wstring ViewerLabelName(int n);
