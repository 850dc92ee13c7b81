// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/navigator_window.h"

namespace {

// The caption of the navigator's folder-tree page in the language module.
constexpr UINT kNavigatorName = 30918;

}  // namespace

CKluNavigator::CKluNavigator() : CRecordingWindow(kNavigatorName) {}
