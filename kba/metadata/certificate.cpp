// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/certificate.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <openssl/asn1.h>

#include "platform/win/text.h"

namespace {

// The text a memory BIO holds.
std::string BioText(BIO* bio) {
  // The pointer leads into the BIO's own buffer, which has no terminator and goes when the BIO is
  // freed, so the text is copied by its length.
  char* text = nullptr;
  const long size = BIO_get_mem_data(bio, &text);
  return size > 0 ? std::string(text, static_cast<size_t>(size)) : std::string();
}

}  // namespace

std::unique_ptr<KimCertificate> MakeCertificateHandle(X509* certificate, EVP_PKEY* key, STACK_OF(X509) * chain) {
  auto handle = std::make_unique<KimCertificate>();
  // The references are raised before the handle adopts them, so the caller still frees its own, as
  // after a PKCS #12 parse.
  X509_up_ref(certificate);
  handle->certificate.reset(certificate);
  if (key) {
    EVP_PKEY_up_ref(key);
    handle->key.reset(key);
  }
  // This makes a new stack and raises the count of each certificate in it; the caller's stack
  // stays the caller's.
  if (chain) handle->chain.reset(X509_chain_up_ref(chain));
  return handle;
}

CertificateId CertificateThumbprint(X509* certificate) {
  CertificateId id{};
  unsigned int size = 0;
  // SHA-1 fills 20 bytes and no capacity is passed, so the array must not be shorter than that.
  X509_digest(certificate, EVP_sha1(), id.data(), &size);
  return id;
}

std::string NameText(const X509_NAME* name) {
  openssl::Bio bio(BIO_new(BIO_s_mem()));
  if (!bio || !name) return {};
  // Without the ESC_MSB flag, bytes above 127 come out as UTF-8 instead of as backslash escapes.
  // RFC 2253 order puts the last field of the name first.
  X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
  return BioText(bio.get());
}

std::string DisplayNameText(const X509_NAME* name) {
  openssl::Bio bio(BIO_new(BIO_s_mem()));
  if (!bio || !name) return {};
  X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
  return BioText(bio.get());
}

std::string SerialText(X509* certificate) {
  openssl::Bio bio(BIO_new(BIO_s_mem()));
  if (!bio) return {};
  i2a_ASN1_INTEGER(bio.get(), X509_get0_serialNumber(certificate));
  return BioText(bio.get());
}

std::string OwnerText(X509* certificate) {
  const X509_NAME* subject = X509_get_subject_name(certificate);
  // The search starts before the first entry, so the first of several common names wins. A
  // negative index leads through a null entry to size -1 and so to the whole subject.
  const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
  unsigned char* utf8 = nullptr;
  const X509_NAME_ENTRY* entry = index >= 0 ? X509_NAME_get_entry(subject, index) : nullptr;
  const int size = entry ? ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry)) : -1;
  if (size < 0) return NameText(subject);
  std::string owner(reinterpret_cast<const char*>(utf8), static_cast<size_t>(size));
  OPENSSL_free(utf8);
  return owner;
}

std::string ValidToText(X509* certificate) {
  std::tm time{};
  if (ASN1_TIME_to_tm(X509_get0_notAfter(certificate), &time) != 1) return {};
  char text[40];  // room for any int the format can meet
  // tm counts years from 1900 and months from 0: 131, 2, 9 gives "2031-03-09".
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday);
  return text;
}

void FreeCertificate(KimCertificate* certificate) { delete certificate; }

void GetCertificateOwner(const KimCertificate* certificate, wchar_t* text, int capacity) try {
  if (!text || capacity <= 0) return;
  // The text is emptied first, so a missing certificate or an exception leaves an empty string.
  // The capacity includes the terminator: with 5, "Canon" becomes "Cano".
  text[0] = L'\0';
  if (!certificate || !certificate->certificate) return;
  const std::wstring owner = kp::Utf8ToWide(OwnerText(certificate->certificate.get()));
  const size_t count = std::min(owner.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(owner.begin(), count, text);
  text[count] = L'\0';
} catch (...) {
}
