// SPDX-License-Identifier: GPL-3.0-or-later
// Notices and questions that the user can silence with "do not show again": each reads its
// value under Dialogs\ShowOnce first; a silenced notice is skipped and a silenced question
// counts as confirmed. Deleting the key brings every warning back. A question answers TRUE
// when silenced or confirmed with OK, FALSE when cancelled.
#pragma once

#include "platform/ui/afx/afxwnd.h"

void ShowBadSignatureWarning(CWnd* owner);
// With fromPreview, the body names the format; otherwise it names it unless it is DNG.
void ShowRawPreviewWarning(CWnd* owner, BOOL fromPreview, const wchar_t* formatName);
// The heading names the module of the kind (0 browser, 1 and 2 editor, 3 viewer, 4 RAW
// converter); the body names the file without its folder.
void ShowCantOpenInModuleWarning(CWnd* owner, const wchar_t* path, int moduleKind);
// Without willConvert a notice that answers TRUE; with it a question.
BOOL ConfirmNonRGBWarning(CWnd* owner, const wchar_t* name, BOOL willConvert);
BOOL ConfirmChangeOriginal(CWnd* owner);
BOOL ConfirmSave16ToLess(CWnd* owner, const wchar_t* name);
BOOL ConfirmSetFileTime(CWnd* owner);
void ShowICCOnOffWarning(CWnd* owner);
BOOL ConfirmSignatureAdd(CWnd* owner);
void ShowCantWriteRawWarning(CWnd* owner, const wchar_t* name);
BOOL ConfirmAssignText(CWnd* owner);
BOOL ConfirmAssignTextErase(CWnd* owner);
void ShowReducedResWarning(CWnd* owner);
void ShowNoLayersWarning(CWnd* owner);
BOOL ConfirmApplyOnShortcuts(CWnd* owner, UINT headingId);
// The editor's warning that a selection is about to be left behind, with the body's text:
// IDOK to deselect and go on, IDCANCEL to stop; 0 when silenced ("EditorClearSelection").
INT_PTR AskToClearSelection(CWnd* owner, UINT bodyId);
// Whether that warning was silenced for good.
bool IsClearSelectionSilenced();
