// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of the signing functions: the certificate viewer and the password prompt.
#pragma once

#include <string>

#include <openssl/x509.h>

#include "platform/ui/certificate_dialogs.h"

// The display texts of a certificate: subject and issuer in one line each, the validity in
// UTC, the SHA-1 thumbprint in hexadecimal pairs.
kp::ui::CertificateFacts CertificateFactsOf(X509* certificate);

// The default password prompt of the store: the modal prompt over the active window.
bool AskCertificatePassword(const std::wstring& file_name, std::string& password);
