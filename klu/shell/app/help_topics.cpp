// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/app/help_topics.h"

#include "klu/shell/app/klu_app.h"
#include "klu/shell/help_request.h"
#include "platform/ui/user.h"

void ShowHelpTopic(CWnd* /*caller*/, UINT /*command*/, HWND owner) { ShowNoHelpNotice(owner); }

void ShowHelpForId(CWnd* caller, UINT templateId, HWND owner) { ShowHelpTopic(caller, templateId, owner); }

BEGIN_MESSAGE_MAP(CKluApp, CWinApp)
ON_COMMAND(CKluApp::kHelpCommand, OnHelp)
ON_COMMAND(CKluApp::kHelpContentsCommand, OnHelpContents)
END_MESSAGE_MAP()

// The help for what has the focus: the notice goes to the active window (a dialog, or the main
// window).
void CKluApp::OnHelp() { ShowHelpTopic(m_pMainWnd, 0, ::GetActiveWindow()); }

void CKluApp::OnHelpContents() { ShowHelpTopic(m_pMainWnd, 0, nullptr); }
