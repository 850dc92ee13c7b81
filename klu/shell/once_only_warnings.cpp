// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/once_only_warnings.h"

#include "kba/registry.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kApplicationTitle = 57344;
constexpr wchar_t kClearSelectionValue[] = L"EditorClearSelection";

CString Text(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text;
}

// The body of that id with the name for its one %s.
CString TextWith(UINT id, const wchar_t* name) {
  CString text;
  text.Format(Text(id).GetString(), name ? name : L"");
  return text;
}

// Shows the warning unless its value silences it: TRUE when silenced or confirmed.
BOOL ShowOnce(CWnd* owner, const CString& heading, const CString& body, const wchar_t* valueName, BOOL notice) {
  if (KbaLoadRegBOOLW(kShowOnceKey, valueName, FALSE, 0)) return TRUE;
  CWarningDlg dialog(owner, heading.GetString(), body.GetString(), valueName, notice);
  return dialog.DoModal() == IDOK;
}

BOOL ShowOnce(CWnd* owner, UINT heading, UINT body, const wchar_t* valueName, BOOL notice) {
  return ShowOnce(owner, Text(heading), Text(body), valueName, notice);
}

UINT ModuleHeading(int kind) {
  switch (kind) {
    case 0: return 31746;
    case 1:
    case 2: return 31743;
    case 3: return 31750;
    case 4: return 31749;
    default: return 100;
  }
}

}  // namespace

void ShowBadSignatureWarning(CWnd* owner) { ShowOnce(owner, 31668, 31669, L"HideBadSignatureWarning", TRUE); }

void ShowRawPreviewWarning(CWnd* owner, BOOL fromPreview, const wchar_t* formatName) {
  CString body;
  if (fromPreview) {
    body = TextWith(31698, formatName);
  } else if (formatName && *formatName && CString(formatName).CompareNoCase(L"DNG") != 0) {
    body = TextWith(31700, formatName);
  } else {
    body = Text(31699);
  }
  ShowOnce(owner, Text(31697), body, L"HideRAWPreviewWarning", TRUE);
}

void ShowCantOpenInModuleWarning(CWnd* owner, const wchar_t* path, int moduleKind) {
  CString body;
  if (path && *path) {
    wchar_t name[MAX_PATH] = {};
    GetFileNameOfPath(path, name);
    body = TextWith(30162, name);
  } else {
    body = Text(30079);
  }
  ShowOnce(owner, Text(ModuleHeading(moduleKind)), body, L"HideCantOpenInModule", TRUE);
}

BOOL ConfirmNonRGBWarning(CWnd* owner, const wchar_t* name, BOOL willConvert) {
  const BOOL answer =
      ShowOnce(owner, Text(31694), TextWith(willConvert ? 31693 : 31692, name), L"HideNonRGBWarning", !willConvert);
  return willConvert ? answer : TRUE;
}

BOOL ConfirmChangeOriginal(CWnd* owner) { return ShowOnce(owner, 31672, 31673, L"HideChangeOrigFileWarning", FALSE); }

BOOL ConfirmSave16ToLess(CWnd* owner, const wchar_t* name) {
  return ShowOnce(owner, Text(31352), TextWith(31351, name), L"HideSave16ToLessWarning", FALSE);
}

BOOL ConfirmSetFileTime(CWnd* owner) { return ShowOnce(owner, 30467, 30466, L"HideSetFileTimeWarning", FALSE); }

void ShowICCOnOffWarning(CWnd* owner) { ShowOnce(owner, 31684, 31685, L"HideICCOnOfWarning", TRUE); }

BOOL ConfirmSignatureAdd(CWnd* owner) { return ShowOnce(owner, 31705, 31706, L"SignatureAdd", FALSE); }

void ShowCantWriteRawWarning(CWnd* owner, const wchar_t* name) {
  ShowOnce(owner, Text(kApplicationTitle), TextWith(30441, name), L"CantWriteRAW", TRUE);
}

BOOL ConfirmAssignText(CWnd* owner) { return ShowOnce(owner, 31687, 31688, L"AssignTextWarning", FALSE); }

BOOL ConfirmAssignTextErase(CWnd* owner) { return ShowOnce(owner, 31687, 30054, L"AssignTextEraseWarning", FALSE); }

void ShowReducedResWarning(CWnd* owner) { ShowOnce(owner, 31701, 31702, L"HideReducedResWarning", TRUE); }

void ShowNoLayersWarning(CWnd* owner) { ShowOnce(owner, 31690, 31691, L"HideNoLayersWarning", TRUE); }

bool IsClearSelectionSilenced() { return KbaLoadRegBOOLW(kShowOnceKey, kClearSelectionValue, FALSE, 0) != 0; }

INT_PTR AskToClearSelection(CWnd* owner, UINT bodyId) {
  constexpr UINT kSelectionHeading = 30336;
  if (IsClearSelectionSilenced()) return 0;
  CWarningDlg dialog(owner, Text(kSelectionHeading).GetString(), Text(bodyId).GetString(), kClearSelectionValue, FALSE);
  return dialog.DoModal();
}

BOOL ConfirmApplyOnShortcuts(CWnd* owner, UINT headingId) {
  return ShowOnce(owner, headingId, 30083, L"ApplyOnShortcuts", FALSE);
}
