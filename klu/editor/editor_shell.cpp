// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/editor_shell.h"

namespace {
IKluEditorShell* registeredShell = nullptr;
}  // namespace

IKluEditorShell* EditorShell() { return registeredShell; }

void SetEditorShell(IKluEditorShell* shell) { registeredShell = shell; }

int OpenVectorDocument(IUnknown* document) {
  // The tests run left to right, so the shell is asked only when both pointers are set; any
  // nonzero answer becomes 1.
  return document != nullptr && registeredShell != nullptr && registeredShell->OpenInVectorEditorTab(document) ? 1 : 0;
}
