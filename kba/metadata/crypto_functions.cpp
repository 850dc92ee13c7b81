// SPDX-License-Identifier: GPL-3.0-or-later
// The OpenSSL functions that the certificate and signature code calls, forwarded to libcrypto,
// which loads on the first of them instead of being linked: only signing, checking a signature
// and listing the personal store use it, and the library costs every process's start its
// mapping and thousands of symbol bindings. The forwarders are hidden, so they serve only this
// module's own calls (the OpenSSL macros and inline stack functions included) and never stand
// in for libcrypto before another library of the process.
//
// Without libcrypto every forwarder answers zero or null: no BIO, certificate, PKCS #12 file or
// signature is ever made, so the store lists nothing, a signature reads as unreadable and
// nothing is signed.
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "platform/win/library_functions.h"

namespace {

#define KBA_CRYPTO_FUNCTIONS(X)       \
  X(ASN1_STRING_to_UTF8)              \
  X(ASN1_TIME_to_tm)                  \
  X(BIO_ctrl)                         \
  X(BIO_f_null)                       \
  X(BIO_free)                         \
  X(BIO_free_all)                     \
  X(BIO_new)                          \
  X(BIO_new_mem_buf)                  \
  X(BIO_push)                         \
  X(BIO_s_mem)                        \
  X(CMS_ContentInfo_free)             \
  X(CMS_SignerInfo_cert_cmp)          \
  X(CMS_SignerInfo_get0_algs)         \
  X(CMS_add1_signer)                  \
  X(CMS_final)                        \
  X(CMS_get0_SignerInfos)             \
  X(CMS_get0_type)                    \
  X(CMS_get1_certs)                   \
  X(CMS_sign)                         \
  X(CMS_verify)                       \
  X(CRYPTO_free)                      \
  X(ERR_clear_error)                  \
  X(EVP_PKEY_free)                    \
  X(EVP_PKEY_is_a)                    \
  X(EVP_PKEY_up_ref)                  \
  X(EVP_sha1)                         \
  X(OBJ_nid2obj)                      \
  X(OBJ_obj2nid)                      \
  X(OPENSSL_cleanse)                  \
  X(OPENSSL_sk_num)                   \
  X(OPENSSL_sk_pop_free)              \
  X(OPENSSL_sk_value)                 \
  X(OSSL_PROVIDER_try_load)           \
  X(OSSL_PROVIDER_unload)             \
  X(PEM_read_bio_X509)                \
  X(PEM_read_bio_X509_CRL)            \
  X(PKCS12_free)                      \
  X(PKCS12_mac_present)               \
  X(PKCS12_parse)                     \
  X(PKCS12_verify_mac)                \
  X(X509_ALGOR_set0)                  \
  X(X509_CRL_free)                    \
  X(X509_NAME_ENTRY_get_data)         \
  X(X509_NAME_get_entry)              \
  X(X509_NAME_get_index_by_NID)       \
  X(X509_NAME_print_ex)               \
  X(X509_STORE_CTX_free)              \
  X(X509_STORE_CTX_get0_param)        \
  X(X509_STORE_CTX_get_error)         \
  X(X509_STORE_CTX_get_ex_data)       \
  X(X509_STORE_CTX_init)              \
  X(X509_STORE_CTX_new)               \
  X(X509_STORE_CTX_set_ex_data)       \
  X(X509_STORE_CTX_set_verify_cb)     \
  X(X509_STORE_add_cert)              \
  X(X509_STORE_add_crl)               \
  X(X509_STORE_free)                  \
  X(X509_STORE_load_path)             \
  X(X509_STORE_new)                   \
  X(X509_VERIFY_PARAM_set_auth_level) \
  X(X509_VERIFY_PARAM_set_flags)      \
  X(X509_chain_up_ref)                \
  X(X509_check_private_key)           \
  X(X509_digest)                      \
  X(X509_free)                        \
  X(X509_get0_notAfter)               \
  X(X509_get0_notBefore)              \
  X(X509_get0_serialNumber)           \
  X(X509_get_default_cert_dir)        \
  X(X509_get_default_cert_dir_env)    \
  X(X509_get_default_cert_file)       \
  X(X509_get_default_cert_file_env)   \
  X(X509_get_issuer_name)             \
  X(X509_get_subject_name)            \
  X(X509_up_ref)                      \
  X(X509_verify_cert)                 \
  X(d2i_CMS_bio)                      \
  X(d2i_PKCS12_bio)                   \
  X(d2i_X509_CRL_bio)                 \
  X(d2i_X509_bio)                     \
  X(i2a_ASN1_INTEGER)                 \
  X(i2d_CMS_ContentInfo)

struct CryptoFunctions {
  KBA_CRYPTO_FUNCTIONS(KP_FUNCTION_SLOT)
};

KP_FUNCTION_TABLE(CryptoFunctions, Crypto, KBA_CRYPTO_FUNCTIONS, L"" KBA_CRYPTO_FILE)

#define KBA_CRYPTO_CALL(name, ...) kp::CallOrZero<Crypto, &CryptoFunctions::name>(__VA_ARGS__)

}  // namespace

int ASN1_STRING_to_UTF8(unsigned char** a, const ASN1_STRING* b) {
  return KBA_CRYPTO_CALL(ASN1_STRING_to_UTF8, a, b);
}
int ASN1_TIME_to_tm(const ASN1_TIME* a, tm* b) { return KBA_CRYPTO_CALL(ASN1_TIME_to_tm, a, b); }
long BIO_ctrl(BIO* a, int b, long c, void* d) { return KBA_CRYPTO_CALL(BIO_ctrl, a, b, c, d); }
const BIO_METHOD* BIO_f_null() { return KBA_CRYPTO_CALL(BIO_f_null); }
int BIO_free(BIO* a) { return KBA_CRYPTO_CALL(BIO_free, a); }
void BIO_free_all(BIO* a) { return KBA_CRYPTO_CALL(BIO_free_all, a); }
BIO* BIO_new(const BIO_METHOD* a) { return KBA_CRYPTO_CALL(BIO_new, a); }
BIO* BIO_new_mem_buf(const void* a, int b) { return KBA_CRYPTO_CALL(BIO_new_mem_buf, a, b); }
BIO* BIO_push(BIO* a, BIO* b) { return KBA_CRYPTO_CALL(BIO_push, a, b); }
const BIO_METHOD* BIO_s_mem() { return KBA_CRYPTO_CALL(BIO_s_mem); }
void CMS_ContentInfo_free(CMS_ContentInfo* a) { return KBA_CRYPTO_CALL(CMS_ContentInfo_free, a); }
int CMS_SignerInfo_cert_cmp(CMS_SignerInfo* a, X509* b) { return KBA_CRYPTO_CALL(CMS_SignerInfo_cert_cmp, a, b); }
void CMS_SignerInfo_get0_algs(CMS_SignerInfo* a, EVP_PKEY** b, X509** c, X509_ALGOR** d, X509_ALGOR** e) {
  return KBA_CRYPTO_CALL(CMS_SignerInfo_get0_algs, a, b, c, d, e);
}
CMS_SignerInfo* CMS_add1_signer(CMS_ContentInfo* a, X509* b, EVP_PKEY* c, const EVP_MD* d, unsigned int e) {
  return KBA_CRYPTO_CALL(CMS_add1_signer, a, b, c, d, e);
}
int CMS_final(CMS_ContentInfo* a, BIO* b, BIO* c, unsigned int d) { return KBA_CRYPTO_CALL(CMS_final, a, b, c, d); }
STACK_OF(CMS_SignerInfo) * CMS_get0_SignerInfos(CMS_ContentInfo* a) {
  return KBA_CRYPTO_CALL(CMS_get0_SignerInfos, a);
}
const ASN1_OBJECT* CMS_get0_type(const CMS_ContentInfo* a) { return KBA_CRYPTO_CALL(CMS_get0_type, a); }
STACK_OF(X509) * CMS_get1_certs(CMS_ContentInfo* a) { return KBA_CRYPTO_CALL(CMS_get1_certs, a); }
CMS_ContentInfo* CMS_sign(X509* a, EVP_PKEY* b, STACK_OF(X509) * c, BIO* d, unsigned int e) {
  return KBA_CRYPTO_CALL(CMS_sign, a, b, c, d, e);
}
int CMS_verify(CMS_ContentInfo* a, STACK_OF(X509) * b, X509_STORE* c, BIO* d, BIO* e, unsigned int f) {
  return KBA_CRYPTO_CALL(CMS_verify, a, b, c, d, e, f);
}
void CRYPTO_free(void* a, const char* b, int c) { return KBA_CRYPTO_CALL(CRYPTO_free, a, b, c); }
void ERR_clear_error() { return KBA_CRYPTO_CALL(ERR_clear_error); }
void EVP_PKEY_free(EVP_PKEY* a) { return KBA_CRYPTO_CALL(EVP_PKEY_free, a); }
int EVP_PKEY_is_a(const EVP_PKEY* a, const char* b) { return KBA_CRYPTO_CALL(EVP_PKEY_is_a, a, b); }
int EVP_PKEY_up_ref(EVP_PKEY* a) { return KBA_CRYPTO_CALL(EVP_PKEY_up_ref, a); }
const EVP_MD* EVP_sha1() { return KBA_CRYPTO_CALL(EVP_sha1); }
ASN1_OBJECT* OBJ_nid2obj(int a) { return KBA_CRYPTO_CALL(OBJ_nid2obj, a); }
int OBJ_obj2nid(const ASN1_OBJECT* a) { return KBA_CRYPTO_CALL(OBJ_obj2nid, a); }
void OPENSSL_cleanse(void* a, unsigned long b) { return KBA_CRYPTO_CALL(OPENSSL_cleanse, a, b); }
int OPENSSL_sk_num(const OPENSSL_STACK* a) { return KBA_CRYPTO_CALL(OPENSSL_sk_num, a); }
void OPENSSL_sk_pop_free(OPENSSL_STACK* a, OPENSSL_sk_freefunc b) {
  return KBA_CRYPTO_CALL(OPENSSL_sk_pop_free, a, b);
}
void* OPENSSL_sk_value(const OPENSSL_STACK* a, int b) { return KBA_CRYPTO_CALL(OPENSSL_sk_value, a, b); }
OSSL_PROVIDER* OSSL_PROVIDER_try_load(OSSL_LIB_CTX* a, const char* b, int c) {
  return KBA_CRYPTO_CALL(OSSL_PROVIDER_try_load, a, b, c);
}
int OSSL_PROVIDER_unload(OSSL_PROVIDER* a) { return KBA_CRYPTO_CALL(OSSL_PROVIDER_unload, a); }
X509* PEM_read_bio_X509(BIO* a, X509** b, pem_password_cb* c, void* d) {
  return KBA_CRYPTO_CALL(PEM_read_bio_X509, a, b, c, d);
}
X509_CRL* PEM_read_bio_X509_CRL(BIO* a, X509_CRL** b, pem_password_cb* c, void* d) {
  return KBA_CRYPTO_CALL(PEM_read_bio_X509_CRL, a, b, c, d);
}
void PKCS12_free(PKCS12* a) { return KBA_CRYPTO_CALL(PKCS12_free, a); }
int PKCS12_mac_present(const PKCS12* a) { return KBA_CRYPTO_CALL(PKCS12_mac_present, a); }
int PKCS12_parse(PKCS12* a, const char* b, EVP_PKEY** c, X509** d, STACK_OF(X509) * *e) {
  return KBA_CRYPTO_CALL(PKCS12_parse, a, b, c, d, e);
}
int PKCS12_verify_mac(PKCS12* a, const char* b, int c) { return KBA_CRYPTO_CALL(PKCS12_verify_mac, a, b, c); }
int X509_ALGOR_set0(X509_ALGOR* a, ASN1_OBJECT* b, int c, void* d) {
  return KBA_CRYPTO_CALL(X509_ALGOR_set0, a, b, c, d);
}
void X509_CRL_free(X509_CRL* a) { return KBA_CRYPTO_CALL(X509_CRL_free, a); }
ASN1_STRING* X509_NAME_ENTRY_get_data(const X509_NAME_ENTRY* a) {
  return KBA_CRYPTO_CALL(X509_NAME_ENTRY_get_data, a);
}
X509_NAME_ENTRY* X509_NAME_get_entry(const X509_NAME* a, int b) { return KBA_CRYPTO_CALL(X509_NAME_get_entry, a, b); }
int X509_NAME_get_index_by_NID(const X509_NAME* a, int b, int c) {
  return KBA_CRYPTO_CALL(X509_NAME_get_index_by_NID, a, b, c);
}
int X509_NAME_print_ex(BIO* a, const X509_NAME* b, int c, unsigned long d) {
  return KBA_CRYPTO_CALL(X509_NAME_print_ex, a, b, c, d);
}
void X509_STORE_CTX_free(X509_STORE_CTX* a) { return KBA_CRYPTO_CALL(X509_STORE_CTX_free, a); }
X509_VERIFY_PARAM* X509_STORE_CTX_get0_param(const X509_STORE_CTX* a) {
  return KBA_CRYPTO_CALL(X509_STORE_CTX_get0_param, a);
}
int X509_STORE_CTX_get_error(const X509_STORE_CTX* a) { return KBA_CRYPTO_CALL(X509_STORE_CTX_get_error, a); }
void* X509_STORE_CTX_get_ex_data(const X509_STORE_CTX* a, int b) {
  return KBA_CRYPTO_CALL(X509_STORE_CTX_get_ex_data, a, b);
}
int X509_STORE_CTX_init(X509_STORE_CTX* a, X509_STORE* b, X509* c, STACK_OF(X509) * d) {
  return KBA_CRYPTO_CALL(X509_STORE_CTX_init, a, b, c, d);
}
X509_STORE_CTX* X509_STORE_CTX_new() { return KBA_CRYPTO_CALL(X509_STORE_CTX_new); }
int X509_STORE_CTX_set_ex_data(X509_STORE_CTX* a, int b, void* c) {
  return KBA_CRYPTO_CALL(X509_STORE_CTX_set_ex_data, a, b, c);
}
void X509_STORE_CTX_set_verify_cb(X509_STORE_CTX* a, X509_STORE_CTX_verify_cb b) {
  return KBA_CRYPTO_CALL(X509_STORE_CTX_set_verify_cb, a, b);
}
int X509_STORE_add_cert(X509_STORE* a, X509* b) { return KBA_CRYPTO_CALL(X509_STORE_add_cert, a, b); }
int X509_STORE_add_crl(X509_STORE* a, X509_CRL* b) { return KBA_CRYPTO_CALL(X509_STORE_add_crl, a, b); }
void X509_STORE_free(X509_STORE* a) { return KBA_CRYPTO_CALL(X509_STORE_free, a); }
X509_STORE* X509_STORE_new() { return KBA_CRYPTO_CALL(X509_STORE_new); }
int X509_STORE_load_path(X509_STORE* a, const char* b) { return KBA_CRYPTO_CALL(X509_STORE_load_path, a, b); }
void X509_VERIFY_PARAM_set_auth_level(X509_VERIFY_PARAM* a, int b) {
  return KBA_CRYPTO_CALL(X509_VERIFY_PARAM_set_auth_level, a, b);
}
int X509_VERIFY_PARAM_set_flags(X509_VERIFY_PARAM* a, unsigned long b) {
  return KBA_CRYPTO_CALL(X509_VERIFY_PARAM_set_flags, a, b);
}
STACK_OF(X509) * X509_chain_up_ref(STACK_OF(X509) * a) { return KBA_CRYPTO_CALL(X509_chain_up_ref, a); }
int X509_check_private_key(const X509* a, const EVP_PKEY* b) { return KBA_CRYPTO_CALL(X509_check_private_key, a, b); }
int X509_digest(const X509* a, const EVP_MD* b, unsigned char* c, unsigned int* d) {
  return KBA_CRYPTO_CALL(X509_digest, a, b, c, d);
}
void X509_free(X509* a) { return KBA_CRYPTO_CALL(X509_free, a); }
const ASN1_TIME* X509_get0_notAfter(const X509* a) { return KBA_CRYPTO_CALL(X509_get0_notAfter, a); }
const ASN1_TIME* X509_get0_notBefore(const X509* a) { return KBA_CRYPTO_CALL(X509_get0_notBefore, a); }
const ASN1_INTEGER* X509_get0_serialNumber(const X509* a) { return KBA_CRYPTO_CALL(X509_get0_serialNumber, a); }
const char* X509_get_default_cert_dir() { return KBA_CRYPTO_CALL(X509_get_default_cert_dir); }
const char* X509_get_default_cert_dir_env() { return KBA_CRYPTO_CALL(X509_get_default_cert_dir_env); }
const char* X509_get_default_cert_file() { return KBA_CRYPTO_CALL(X509_get_default_cert_file); }
const char* X509_get_default_cert_file_env() { return KBA_CRYPTO_CALL(X509_get_default_cert_file_env); }
X509_NAME* X509_get_issuer_name(const X509* a) { return KBA_CRYPTO_CALL(X509_get_issuer_name, a); }
X509_NAME* X509_get_subject_name(const X509* a) { return KBA_CRYPTO_CALL(X509_get_subject_name, a); }
int X509_up_ref(X509* a) { return KBA_CRYPTO_CALL(X509_up_ref, a); }
int X509_verify_cert(X509_STORE_CTX* a) { return KBA_CRYPTO_CALL(X509_verify_cert, a); }
CMS_ContentInfo* d2i_CMS_bio(BIO* a, CMS_ContentInfo** b) { return KBA_CRYPTO_CALL(d2i_CMS_bio, a, b); }
PKCS12* d2i_PKCS12_bio(BIO* a, PKCS12** b) { return KBA_CRYPTO_CALL(d2i_PKCS12_bio, a, b); }
X509_CRL* d2i_X509_CRL_bio(BIO* a, X509_CRL** b) { return KBA_CRYPTO_CALL(d2i_X509_CRL_bio, a, b); }
X509* d2i_X509_bio(BIO* a, X509** b) { return KBA_CRYPTO_CALL(d2i_X509_bio, a, b); }
int i2a_ASN1_INTEGER(BIO* a, const ASN1_INTEGER* b) { return KBA_CRYPTO_CALL(i2a_ASN1_INTEGER, a, b); }
int i2d_CMS_ContentInfo(const CMS_ContentInfo* a, unsigned char** b) {
  return KBA_CRYPTO_CALL(i2d_CMS_ContentInfo, a, b);
}
