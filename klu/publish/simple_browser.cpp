// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/simple_browser.h"

BOOL SimpleBrowser::Create(DWORD /*style*/, const RECT& /*rect*/, CWnd* /*parent*/, UINT /*id*/) { return FALSE; }

void SimpleBrowser::Navigate(const wchar_t* /*address*/, DWORD /*flags*/) {}
