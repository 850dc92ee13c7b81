// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/editor_frame.h"

namespace {

// The module's name in the language module (both editors share it).
constexpr UINT kEditorName = 31743;

}  // namespace

CKluEditor::CKluEditor() : CRecordingWindow(kEditorName) {}

CKluVectorEditor::CKluVectorEditor() : CRecordingWindow(kEditorName) {}
