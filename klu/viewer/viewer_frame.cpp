// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/viewer_frame.h"

namespace {

// The module's name in the language module.
constexpr UINT kViewerName = 31750;

}  // namespace

CKluViewer::CKluViewer() : CRecordingWindow(kViewerName) {}
