// SPDX-License-Identifier: GPL-3.0-or-later
// The main frame's answer to the browser's requests to open an item elsewhere: the module tab
// set's other browser and viewer tab, and the frame's editors. The tab set registers it while
// it exists.
#pragma once

#include "klu/browser/browser_module_host.h"

IBrowserModuleHost& FrameModuleHost();
