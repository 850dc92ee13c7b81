// SPDX-License-Identifier: GPL-3.0-or-later
// Two small modal dialogs of the signing functions: the certificate viewer (subject, issuer,
// validity and thumbprint of one certificate) and the password prompt of a key file.
#pragma once

#include <string>

#include "platform/win/export.h"
#include "platform/win/types.h"

namespace kp::ui {

// What the certificate dialog shows, as display texts.
struct CertificateFacts {
  std::wstring subject;
  std::wstring issuer;
  std::wstring valid_from;
  std::wstring valid_to;
  std::wstring thumbprint;
};

// Ids of the dialogs' controls.
inline constexpr int kCertificateSubjectId = 1101;
inline constexpr int kCertificateIssuerId = 1102;
inline constexpr int kCertificateValidFromId = 1103;
inline constexpr int kCertificateValidToId = 1104;
inline constexpr int kCertificateThumbprintId = 1105;
inline constexpr int kPasswordEditId = 1201;
inline constexpr int kPasswordPromptId = 1202;

// Shows the certificate dialog modally until it is closed; IDOK, or -1 when it could not be
// made.
KPLATFORM_API INT_PTR ShowCertificateDialog(HWND owner, const CertificateFacts& facts);

// Asks for a password in a modal prompt whose edit control hides what is typed. True with
// the text in `password` when the user confirmed; the caller wipes it after use.
KPLATFORM_API bool AskPassword(HWND owner, const std::wstring& prompt, std::wstring& password);

}  // namespace kp::ui
