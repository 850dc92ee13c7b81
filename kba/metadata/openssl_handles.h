// SPDX-License-Identifier: GPL-3.0-or-later
// Owning pointers of the OpenSSL objects that the signing code holds.
#pragma once

#include <memory>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace openssl {

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* object) const { Free(object); }
};

inline void FreeCertificateStack(STACK_OF(X509) * stack) { sk_X509_pop_free(stack, X509_free); }
inline void FreeBio(BIO* bio) { BIO_free(bio); }
inline void FreeBioChain(BIO* bio) { BIO_free_all(bio); }

using Bio = std::unique_ptr<BIO, Deleter<BIO, FreeBio>>;
using BioChain = std::unique_ptr<BIO, Deleter<BIO, FreeBioChain>>;
using Cms = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Pkcs12 = std::unique_ptr<PKCS12, Deleter<PKCS12, PKCS12_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using CertificateStack = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), FreeCertificateStack>>;
using Store = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using StoreContext = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;

// A read-only memory BIO over bytes that stay the caller's.
inline Bio MemoryBio(const void* bytes, size_t count) {
  return Bio(BIO_new_mem_buf(bytes, static_cast<int>(count)));
}

// The same bytes read through a pass-through filter. CMS_verify copies content that comes
// from a memory BIO into a buffer of its own and loses that copy when it gives up on some
// malformed signatures (OpenSSL 3.0); content behind a filter it reads in place.
inline BioChain FilteredMemoryBio(const void* bytes, size_t count) {
  BioChain filter(BIO_new(BIO_f_null()));
  Bio memory = MemoryBio(bytes, count);
  if (!filter || !memory) return nullptr;
  BIO_push(filter.get(), memory.release());
  return filter;
}

}  // namespace openssl
