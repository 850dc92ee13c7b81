// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/customize_folder/customize_folder_dialog.h"

#include "platform/ui/dialog.h"

CDlgCustomizeFolder::CDlgCustomizeFolder(CWnd* /*parent*/, const wchar_t* folder) : m_folder(folder ? folder : L"") {}

int CDlgCustomizeFolder::DoModal() { return IDCANCEL; }
