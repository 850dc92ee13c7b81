// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/certificate_dialogs.h"

#include <algorithm>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_control.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

constexpr SHORT kMargin = 7;
constexpr SHORT kLabelWidth = 56;
constexpr SHORT kValueWidth = 220;
constexpr SHORT kRowHeight = 14;
constexpr SHORT kButtonWidth = 50;

DialogSpec Frame(const wchar_t* title, SHORT cx, SHORT cy) {
  DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  spec.title = title;
  spec.cx = cx;
  spec.cy = cy;
  return spec;
}

// One row: a label and a read-only field that can be selected and copied.
void AddRow(DialogSpec& spec, int row, const wchar_t* label, int id, const std::wstring& value) {
  const auto y = static_cast<SHORT>(kMargin + row * (kRowHeight + 4));
  spec.items.push_back(DialogItem(L"Static", label, -1, SS_LEFT, kMargin, static_cast<SHORT>(y + 2), kLabelWidth, 10));
  spec.items.push_back(DialogItem(L"Edit", value, id, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
                                  kMargin + kLabelWidth, y, kValueWidth, kRowHeight));
}

DialogSpec CertificateTemplate(const CertificateFacts& facts) {
  const SHORT width = kMargin * 2 + kLabelWidth + kValueWidth;
  const SHORT buttons = kMargin + 5 * (kRowHeight + 4) + 4;
  DialogSpec spec = Frame(L"Certificate", width, static_cast<SHORT>(buttons + kRowHeight + kMargin));
  AddRow(spec, 0, L"Issued to:", kCertificateSubjectId, facts.subject);
  AddRow(spec, 1, L"Issued by:", kCertificateIssuerId, facts.issuer);
  AddRow(spec, 2, L"Valid from:", kCertificateValidFromId, facts.valid_from);
  AddRow(spec, 3, L"Valid to:", kCertificateValidToId, facts.valid_to);
  AddRow(spec, 4, L"Thumbprint:", kCertificateThumbprintId, facts.thumbprint);
  spec.items.push_back(DialogItem(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP,
                                  width - kMargin - kButtonWidth, buttons, kButtonWidth, kRowHeight));
  return spec;
}

DialogSpec PasswordTemplate(const std::wstring& prompt) {
  const SHORT width = 200;
  DialogSpec spec = Frame(L"Password", width, 74);
  spec.items.push_back(
      DialogItem(L"Static", prompt, kPasswordPromptId, SS_LEFT, kMargin, kMargin, width - 2 * kMargin, 18));
  spec.items.push_back(DialogItem(L"Edit", L"", kPasswordEditId, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
                                  kMargin, 30, width - 2 * kMargin, kRowHeight));
  spec.items.push_back(DialogItem(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP,
                                  width - 2 * (kMargin + kButtonWidth), 52, kButtonWidth, kRowHeight));
  spec.items.push_back(DialogItem(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP,
                                  width - kMargin - kButtonWidth, 52, kButtonWidth, kRowHeight));
  return spec;
}

INT_PTR CertificateProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  return FALSE;
}

// The typed text goes into the caller's string when the user confirms.
INT_PTR PasswordProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    SetFocus(GetDlgItem(dialog, kPasswordEditId));
    return FALSE;
  }
  if (message != WM_COMMAND || (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    auto* password = reinterpret_cast<std::wstring*>(GetWindowLongPtrW(dialog, DWLP_USER));
    const HWND edit = GetDlgItem(dialog, kPasswordEditId);
    password->assign(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    password->resize(static_cast<size_t>(GetWindowTextW(edit, password->data(), static_cast<int>(password->size()))));
    SetWindowTextW(edit, L"");
  }
  EndDialog(dialog, LOWORD(wParam));
  return TRUE;
}

INT_PTR RunDialog(const DialogSpec& spec, HWND owner, DLGPROC procedure, LPARAM parameter) {
  const std::vector<std::byte> bytes = DialogTemplateBytes(spec);
  if (bytes.empty()) return -1;
  return DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), owner, procedure,
                                 parameter);
}

}  // namespace

INT_PTR ShowCertificateDialog(HWND owner, const CertificateFacts& facts) {
  try {
    return RunDialog(CertificateTemplate(facts), owner, CertificateProc, 0);
  } catch (...) {
    return -1;
  }
}

bool AskPassword(HWND owner, const std::wstring& prompt, std::wstring& password) {
  try {
    std::wstring typed;
    const bool confirmed =
        RunDialog(PasswordTemplate(prompt), owner, PasswordProc, reinterpret_cast<LPARAM>(&typed)) == IDOK;
    if (confirmed) password.swap(typed);
    std::fill(typed.begin(), typed.end(), L'\0');
    return confirmed;
  } catch (...) {
    return false;
  }
}

}  // namespace kp::ui
