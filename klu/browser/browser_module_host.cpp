// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/browser_module_host.h"

#include "klu/editor/editor_frame.h"

namespace {

// Set and read on the user-interface thread only.
IBrowserModuleHost* g_host = nullptr;

}  // namespace

void SetBrowserModuleHost(IBrowserModuleHost* host) { g_host = host; }

IBrowserModuleHost* GetBrowserModuleHost() { return g_host; }

BOOL CanOpenInModule(const wchar_t* path) { return IsVectorDocument(path) || CKluEditor::CanLoad(path); }
