// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/tiff/tiff_dialog_steps.h"

#include <climits>
#include <cmath>

#include "kba/registry.h"
#include "klu/controls/float_spin.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/win/file_ops.h"

// Small steps that the multipage TIFF dialogs call around a write: the question before it, the
// wait cursor during it and the messages after it, with helpers for stored numbers and spin edits.
// They share no state; each call works only on the window, path or control it is given. A path
// without a file gets IDOK without a question, so callers must treat IDOK like IDYES and handle
// just IDNO and IDCANCEL apart.
int AskOverwrite(HWND owner, const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return IDOK;
  const CWnd* main = AfxGetMainWnd();
  const HWND shown = main != nullptr && main->m_hWnd != nullptr ? main->m_hWnd : owner;
  return AppMessageBox(shown, LoadTextFilled(kOverwriteQuestionText, {path}).c_str(), MB_YESNOCANCEL | MB_ICONQUESTION,
                       nullptr);
}

// This text marks its place with %1, so the path is put in by hand, at the first mark; a text
// without the mark is shown as it is.
void ReportNotWritten(HWND owner, const std::wstring& path) {
  std::wstring text = LoadText(kFileNotWrittenText);
  if (const size_t at = text.find(L"%1"); at != std::wstring::npos) text.replace(at, 2, path);
  AppMessageBox(owner, text.c_str(), MB_OK | MB_ICONWARNING, nullptr);
}

void ReportNotRead(HWND owner, const std::vector<std::wstring>& files) {
  if (files.empty()) return;
  // One file stands in the sentence; several stand on lines of their own.
  std::wstring named = files.front();
  if (files.size() > 1) {
    named.clear();
    // For "a" and "b" this gives "\na\nb\n", which sets the list off from the sentence on both
    // sides.
    for (const std::wstring& file : files) named += L"\n" + file;
    named += L"\n";
  }
  AppMessageBox(owner, LoadTextFilled(kFileNotReadText, {named}).c_str(), MB_OK | MB_ICONWARNING, nullptr);
}

int LoadSettingInt(const wchar_t* key, const wchar_t* name, int def) {
  // The full int range lets every stored value through, so callers limit it themselves.
  return KbaLoadRegIntW(key, name, def, INT_MIN, INT_MAX, 0);
}

void SetupSpinEdit(CSpinEdit& spin, CWnd* dialog, int id, float minimum, float maximum, const wchar_t* format) {
  // The control must be attached before the range and the format are set on it.
  spin.SubclassDlgItem(id, dialog);
  spin.Setup(minimum, maximum, 1, 0, FALSE, FALSE, FALSE);
  spin.SetFormat(format);
}

int SpinInteger(CSpinEdit& spin) { return static_cast<int>(std::lround(spin.GetValue())); }

WaitCursorScope::WaitCursorScope() : previous_(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}

WaitCursorScope::~WaitCursorScope() { ::SetCursor(previous_); }
