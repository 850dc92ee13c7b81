// SPDX-License-Identifier: GPL-3.0-or-later
// The certificate handle of the signing functions and what they read of a certificate.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "kba/kim_signing.h"
#include "kba/metadata/openssl_handles.h"

struct KimCertificate {
  openssl::X509Ptr certificate;
  openssl::Key key;                    // null for a certificate taken out of a signature
  openssl::CertificateStack chain;     // further certificates of its PKCS #12 file, or null
};

using CertificateId = std::array<BYTE, kKimCertificateIdSize>;

// A new handle holding its own references to the certificate, key and chain (each may be
// null but the certificate).
std::unique_ptr<KimCertificate> MakeCertificateHandle(X509* certificate, EVP_PKEY* key, STACK_OF(X509) * chain);

// The SHA-1 thumbprint of the certificate's DER form.
CertificateId CertificateThumbprint(X509* certificate);

// The name in one line (RFC 2253 form, UTF-8).
std::string NameText(const X509_NAME* name);

// The name as the openssl tool prints it by default: in its order, "field = value" joined by
// ", " (UTF-8).
std::string DisplayNameText(const X509_NAME* name);

// The serial number in hexadecimal digits, as the openssl tool prints it.
std::string SerialText(X509* certificate);

// The common name of the subject, else the whole subject in one line (UTF-8).
std::string OwnerText(X509* certificate);

// The end of the certificate's validity as "YYYY-MM-DD".
std::string ValidToText(X509* certificate);
