// SPDX-License-Identifier: GPL-3.0-or-later
// The document face draws, renders and prints its pages through the page rendering of the
// views: its output description is the rendering's device type, its rectangles in user units
// the rendering's areas.
#pragma once

namespace vexport::view {

// Hands the page rendering to the document face; the module does so when it starts.
void InstallPageDrawing();

}  // namespace vexport::view
