// SPDX-License-Identifier: GPL-3.0-or-later
// Detached PKCS #7 signatures over bytes: making them with a key of the personal store,
// checking them and the signer's certificate chain.
#include <algorithm>
#include <new>

#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include "kba/metadata/certificate.h"
#include "kba/metadata/certificate_store.h"

namespace {

// Makes and checks detached CMS signatures with OpenSSL. Signing builds the structure, adds one
// RSA signer and encodes the result into the caller's buffer. Checking parses the signature, finds
// the first signer's certificate in it, compares the content and then examines the certificate
// chain, joining the findings as status bits. The public functions at the end catch exceptions
// from the helpers and clear the thread's OpenSSL error queue on their normal way out.
constexpr unsigned kDetachedBinary = CMS_DETACHED | CMS_BINARY;

openssl::Cms ReadSignature(const BYTE* signature, uint32_t length) {
  if (!signature || length == 0) return nullptr;
  openssl::Bio bio = openssl::MemoryBio(signature, length);
  // Null when the bytes do not parse. The parsed object does not refer to the BIO, which ends with
  // this function.
  return openssl::Cms(bio ? d2i_CMS_bio(bio.get(), nullptr) : nullptr);
}

// The signed data's first signer and its certificate among those the signature carries.
struct Signer {
  // Owned by the CMS structure, which must therefore outlive this Signer.
  CMS_SignerInfo* info = nullptr;
  X509* certificate = nullptr;  // owned by `certificates`
  openssl::CertificateStack certificates;
};

Signer FindSigner(CMS_ContentInfo* cms) {
  Signer signer;
  STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms);
  if (!infos || sk_CMS_SignerInfo_num(infos) < 1) return signer;
  signer.info = sk_CMS_SignerInfo_value(infos, 0);
  // The get1 call hands over a stack of its own, unlike the borrowed signer list above. If the
  // signature carries no certificates the stack is null, its count is -1 and the loop does not
  // run.
  signer.certificates.reset(CMS_get1_certs(cms));
  for (int i = 0; i < sk_X509_num(signer.certificates.get()); ++i) {
    X509* candidate = sk_X509_value(signer.certificates.get(), i);
    // Zero means that issuer and serial number, or the key identifier, match.
    if (CMS_SignerInfo_cert_cmp(signer.info, candidate) == 0) {
      signer.certificate = candidate;
      break;
    }
  }
  return signer;
}

int Sign(const BYTE* data, uint32_t length, const KimCertificate& certificate, BYTE* out, uint32_t& out_length) {
  // Other key types are refused because the algorithm written below names RSA.
  if (!certificate.key || !EVP_PKEY_is_a(certificate.key.get(), "RSA")) return kKimSignFailed;
  openssl::Bio content = openssl::MemoryBio(data, length);
  // CMS_PARTIAL leaves the structure open so that the signer can be added with a chosen digest;
  // CMS_final then completes it. Detached keeps the content out of the result, and binary keeps
  // its line endings untranslated.
  openssl::Cms cms(CMS_sign(nullptr, nullptr, certificate.chain.get(), nullptr, kDetachedBinary | CMS_PARTIAL));
  if (!content || !cms) return kKimSignNoMemory;
  CMS_SignerInfo* info = CMS_add1_signer(cms.get(), certificate.certificate.get(), certificate.key.get(),
                                         EVP_sha1(), CMS_BINARY);
  if (!info) return kKimSignFailed;
  // The signature algorithm names digest and key together: sha1WithRSAEncryption.
  X509_ALGOR* algorithm = nullptr;
  // The pointer is borrowed from the signer info, so the change lands in the structure itself and
  // has to come before the encoding.
  CMS_SignerInfo_get0_algs(info, nullptr, nullptr, nullptr, &algorithm);
  X509_ALGOR_set0(algorithm, OBJ_nid2obj(NID_sha1WithRSAEncryption), V_ASN1_NULL, nullptr);
  if (!CMS_final(cms.get(), content.get(), nullptr, kDetachedBinary)) return kKimSignFailed;
  const int size = i2d_CMS_ContentInfo(cms.get(), nullptr);
  // out_length comes in as the buffer's capacity and goes out as the bytes used. With room for
  // 2000, an encoding of 1800 sets it to 1800, while one of 2100 fails before anything is written.
  if (size <= 0 || static_cast<uint32_t>(size) > out_length) return kKimSignFailed;
  // The encoder advances the pointer it is given, so it gets a copy.
  BYTE* cursor = out;
  i2d_CMS_ContentInfo(cms.get(), &cursor);
  out_length = static_cast<uint32_t>(size);
  return kKimSignOk;
}

// The status bits of one chain error.
uint32_t ChainErrorBits(int error, bool signer_only) {
  switch (error) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED: return kKimSignatureUntrustedRoot;
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED: return kKimSignatureNotTimeValid;
    case X509_V_ERR_CERT_REVOKED: return kKimSignatureRevocationFailed | kKimSignatureChainError;
    case X509_V_ERR_UNABLE_TO_GET_CRL:
      // When only the signer is checked, a missing revocation list is merely unknown; for a whole
      // chain it counts as failed.
      return signer_only ? kKimSignatureRevocationUnknown : kKimSignatureRevocationFailed;
    // A list that cannot be checked: out of date, or its issuer is not a usable authority of
    // the chain (as when the chain is partial).
    case X509_V_ERR_CRL_NOT_YET_VALID:
    case X509_V_ERR_CRL_HAS_EXPIRED:
    case X509_V_ERR_CRL_SIGNATURE_FAILURE:
    case X509_V_ERR_KEYUSAGE_NO_CRL_SIGN:
    case X509_V_ERR_UNABLE_TO_GET_CRL_ISSUER: return kKimSignatureRevocationUnknown;
    default: return kKimSignatureChainError;
  }
}

struct ChainCheck {
  uint32_t bits = 0;
  bool signer_only = false;
};

// Collects every error of the chain and lets the check go on, so that all bits are found.
int CollectChainError(int ok, X509_STORE_CTX* context) {
  if (!ok) {
    auto* check = static_cast<ChainCheck*>(X509_STORE_CTX_get_app_data(context));
    // Bits add up over the calls: an expired certificate under an unknown root yields both the
    // time and the root bit.
    check->bits |= ChainErrorBits(X509_STORE_CTX_get_error(context), check->signer_only);
  }
  return 1;
}

uint32_t CheckChain(X509* signer, STACK_OF(X509) * certificates, uint32_t flags) {
  const openssl::Store store = MakeTrustStore();
  // Declared after the store so that it is destroyed first, as it refers to the store.
  const openssl::StoreContext context(X509_STORE_CTX_new());
  if (!store || !context || !X509_STORE_CTX_init(context.get(), store.get(), signer, certificates))
    throw std::bad_alloc();
  ChainCheck check;
  check.signer_only = (flags & kKimVerifySignerOnly) != 0;
  X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context.get());
  // Certificates signed with SHA-1 stay acceptable, as the signatures themselves use it.
  X509_VERIFY_PARAM_set_auth_level(parameters, 0);
  if ((flags & kKimVerifyNoRevocation) == 0) {
    // CRL_CHECK alone covers the signer's certificate; CRL_CHECK_ALL extends it to the rest of the
    // chain.
    X509_VERIFY_PARAM_set_flags(parameters, check.signer_only ? X509_V_FLAG_CRL_CHECK
                                                              : X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL);
  }
  // Both settings must follow X509_STORE_CTX_init, which resets them. The context holds only a
  // pointer to the local record, which lives until the verification is over.
  X509_STORE_CTX_set_app_data(context.get(), &check);
  X509_STORE_CTX_set_verify_cb(context.get(), CollectChainError);
  // The callback accepts every error, so the bits and not the return value carry the outcome. A
  // failure that never reached the callback still gets a bit here.
  if (X509_verify_cert(context.get()) <= 0 && check.bits == 0) check.bits = kKimSignatureChainError;
  return check.bits;
}

bool DataMatches(CMS_ContentInfo* cms, const Signer& signer, const BYTE* data, uint32_t length) {
  const openssl::BioChain content = openssl::FilteredMemoryBio(data, length);
  // CMS_NO_SIGNER_CERT_VERIFY leaves the chain to CheckChain, so a bad chain does not show up as
  // changed data.
  const bool matches = content && CMS_verify(cms, signer.certificates.get(), nullptr, content.get(), nullptr,
                                             kDetachedBinary | CMS_NO_SIGNER_CERT_VERIFY) == 1;
  return matches;
}

uint32_t Verify(const BYTE* data, uint32_t length, const BYTE* signature, uint32_t signature_length,
                uint32_t flags, KimCertificate** signer_out) {
  const openssl::Cms cms = ReadSignature(signature, signature_length);
  if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed)
    return kKimSignatureDataChanged | kKimSignatureNoSigner;
  const Signer signer = FindSigner(cms.get());
  if (!signer.certificate) return kKimSignatureNoSigner;
  // A mismatch does not end the check: altered data signed with an expired certificate reports
  // both facts.
  uint32_t status = DataMatches(cms.get(), signer, data, length) ? 0 : kKimSignatureDataChanged;
  status |= CheckChain(signer.certificate, signer.certificates.get(), flags);
  // Done last, so an exception in an earlier step leaves the caller's pointer null. The caller
  // owns the handle.
  if (signer_out) *signer_out = MakeCertificateHandle(signer.certificate, nullptr, nullptr).release();
  return status;
}

}  // namespace

int SignData(const BYTE* data, uint32_t length, const KimCertificate* certificate, int, BYTE* signature,
             uint32_t* signature_length) {
  if (!signature_length) return kKimSignFailed;
  int result = kKimSignFailed;
  try {
    if ((data || length == 0) && certificate && signature)
      result = Sign(data, length, *certificate, signature, *signature_length);
  } catch (const std::bad_alloc&) {
    result = kKimSignNoMemory;
  } catch (...) {
  }
  ERR_clear_error();
  // Any failure reports length 0, so a caller cannot take the buffer's capacity for a signature's
  // size.
  if (result != kKimSignOk) *signature_length = 0;
  return result;
}

int VerifySignature(const BYTE* data, uint32_t length, const BYTE* signature, uint32_t signature_length,
                    uint32_t flags, uint32_t* status, KimCertificate** signer) {
  // Cleared before anything can fail, so the caller can test it after every outcome.
  if (signer) *signer = nullptr;
  if (!status) return 0;
  try {
    *status = (data || length == 0) ? Verify(data, length, signature, signature_length, flags, signer)
                                    : kKimSignatureDataChanged;
  } catch (...) {
    *status = kKimSignatureChainError;
  }
  ERR_clear_error();
  // The return value is 0 on every path; the result is in the status, where no bits means that the
  // content matched and the chain raised no error.
  return 0;
}

// Reads only who signed: neither the content nor the chain is checked. An unreadable signature, or
// one without its signer's certificate, gives null.
KimCertificate* GetSignerCertificate(const BYTE* signature, uint32_t length) try {
  const openssl::Cms cms = ReadSignature(signature, length);
  const Signer signer = cms ? FindSigner(cms.get()) : Signer{};
  ERR_clear_error();
  return signer.certificate ? MakeCertificateHandle(signer.certificate, nullptr, nullptr).release() : nullptr;
} catch (...) {
  return nullptr;
}
