// SPDX-License-Identifier: GPL-3.0-or-later
// A main frame's module host for browser tests that does nothing and opens nothing; a test
// overrides what it watches.
#pragma once

#include <string>
#include <vector>

#include "klu/browser/browser_module_host.h"

class IdleModuleHost : public IBrowserModuleHost {
 public:
  CKluBrowser* GetOrCreateBrowser() override { return nullptr; }
  void ShowActiveInViewer(BOOL) override {}
  BOOL OpenDocument(const wchar_t*, BOOL, CKluBrowser*) override { return FALSE; }
  BOOL ShowFullScreenViewer(CKluBrowser*, BOOL, BOOL) override { return FALSE; }
  BOOL PasteAsNewEditorImage(IDataObject*) override { return FALSE; }
  BOOL StartRawConverter(const std::vector<std::wstring>&, const std::wstring&) override { return FALSE; }
};
