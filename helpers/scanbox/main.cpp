// SPDX-License-Identifier: GPL-3.0-or-later
// scanbox: scanners through SANE for the main application, in a process of their own so that a
// device or backend that crashes or hangs never takes the application with it.
#include "helpers/scanbox/scan_bridge.h"

int main() { return scanbox::RunBridge(); }
