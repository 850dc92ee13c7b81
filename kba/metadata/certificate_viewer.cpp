// SPDX-License-Identifier: GPL-3.0-or-later
// Showing a certificate in the certificate dialog, and asking for the password of a key file.
#include "kba/metadata/certificate_viewer.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include <openssl/crypto.h>

#include "kba/metadata/certificate.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

std::wstring Wide(const std::string& text) { return kp::Utf8ToWide(text); }

std::wstring TimeText(const ASN1_TIME* time) {
  std::tm parts{};
  if (ASN1_TIME_to_tm(time, &parts) != 1) return {};
  char text[80];  // room for any int the format can meet
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return Wide(text);
}

std::wstring ThumbprintText(X509* certificate) {
  std::wstring text;
  for (const BYTE byte : CertificateThumbprint(certificate)) {
    wchar_t part[4];
    std::swprintf(part, 4, L"%02X ", byte);
    text += part;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace

kp::ui::CertificateFacts CertificateFactsOf(X509* certificate) {
  return {Wide(NameText(X509_get_subject_name(certificate))), Wide(NameText(X509_get_issuer_name(certificate))),
          TimeText(X509_get0_notBefore(certificate)), TimeText(X509_get0_notAfter(certificate)),
          ThumbprintText(certificate)};
}

bool AskCertificatePassword(const std::wstring& file_name, std::string& password) {
  std::wstring typed;
  const bool confirmed =
      kp::ui::AskPassword(GetActiveWindow(), L"The key file \"" + file_name + L"\" is locked. Password:", typed);
  if (confirmed) password = kp::WideToUtf8(typed);
  std::fill(typed.begin(), typed.end(), L'\0');
  return confirmed;
}

void ShowCertificateDirect(const KimCertificate* certificate) try {
  if (certificate && certificate->certificate)
    kp::ui::ShowCertificateDialog(GetActiveWindow(), CertificateFactsOf(certificate->certificate.get()));
} catch (...) {
}

void ShowCertificate(int row, KimCertificateBuffer* buffer) {
  const std::unique_ptr<KimCertificate, decltype(&FreeCertificate)> certificate(GetCertificateByID(row, buffer),
                                                                                FreeCertificate);
  ShowCertificateDirect(certificate.get());
}
