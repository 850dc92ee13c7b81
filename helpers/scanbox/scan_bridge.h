// SPDX-License-Identifier: GPL-3.0-or-later
// The scanner bridge: one hidden window of the bridge's class that answers the main
// application's messages, and one thread that talks to SANE, so the window answers while a
// device lists or scans. The process that greets the bridge receives its pages; when that
// process ends, or it says close, the bridge ends.
#pragma once

namespace scanbox {

// Runs the bridge until it is told to close; the exit status (2: the window could not be
// made visible to the other processes).
int RunBridge();

}  // namespace scanbox
