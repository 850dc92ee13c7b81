// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/browser_frame.h"

namespace {

// The module's name in the language module.
constexpr UINT kBrowserName = 31746;

}  // namespace

CKluBrowser::CKluBrowser() : CRecordingWindow(kBrowserName) {}
