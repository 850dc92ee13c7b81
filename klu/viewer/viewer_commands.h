// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's command numbers: what its tool bars, its full-screen bar and its menus send to
// the viewer frame, and the two value items of its attribute tool bar.
#pragma once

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

}  // namespace viewer_command
