// SPDX-License-Identifier: GPL-3.0-or-later
// The OpenSSL functions that the FTP client's TLS calls, forwarded to libssl and libcrypto,
// which load on the first of them instead of being linked: only an FTP login uses them, and the
// two libraries cost every start of the application their mapping and symbol bindings. The
// forwarders are hidden, so they serve only this module's own calls (the OpenSSL macros over
// the control functions included) and never stand in for OpenSSL before another library of
// the process.
//
// Without the libraries every forwarder answers zero or null: no context is made, so the TLS
// handshake fails, and a login that needs TLS ends as a failed certificate does, never in clear.
#pragma GCC visibility push(hidden)
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "platform/win/library_functions.h"

namespace {

#define KLU_TLS_FUNCTIONS(X)           \
  X(BIO_clear_flags)                   \
  X(BIO_get_data)                      \
  X(BIO_get_new_index)                 \
  X(BIO_meth_new)                      \
  X(BIO_meth_set_ctrl)                 \
  X(BIO_meth_set_read)                 \
  X(BIO_meth_set_write)                \
  X(BIO_new)                           \
  X(BIO_set_data)                      \
  X(BIO_set_flags)                     \
  X(BIO_set_init)                      \
  X(ERR_clear_error)                   \
  X(SSL_CTX_ctrl)                      \
  X(SSL_CTX_free)                      \
  X(SSL_CTX_new)                       \
  X(SSL_CTX_set_default_verify_paths)  \
  X(SSL_CTX_set_verify)                \
  X(SSL_connect)                       \
  X(SSL_ctrl)                          \
  X(SSL_free)                          \
  X(SSL_get0_param)                    \
  X(SSL_get_error)                     \
  X(SSL_get_session)                   \
  X(SSL_get_shutdown)                  \
  X(SSL_get_verify_result)             \
  X(SSL_new)                           \
  X(SSL_peek)                          \
  X(SSL_read)                          \
  X(SSL_set1_host)                     \
  X(SSL_set_bio)                       \
  X(SSL_set_session)                   \
  X(SSL_shutdown)                      \
  X(SSL_write)                         \
  X(TLS_client_method)                 \
  X(X509_VERIFY_PARAM_set1_ip_asc)     \
  X(X509_VERIFY_PARAM_set_hostflags)

struct TlsFunctions {
  KLU_TLS_FUNCTIONS(KP_FUNCTION_SLOT)
};

// libssl holds the TLS functions, libcrypto (which libssl needs anyway) the BIO, error and
// certificate ones.
KP_FUNCTION_TABLE(TlsFunctions, Tls, KLU_TLS_FUNCTIONS, L"" KLU_SSL_FILE, L"" KLU_CRYPTO_FILE)

#define KLU_TLS_CALL(name, ...) kp::CallOrZero<Tls, &TlsFunctions::name>(__VA_ARGS__)

}  // namespace

void BIO_clear_flags(BIO* a, int b) { return KLU_TLS_CALL(BIO_clear_flags, a, b); }
void* BIO_get_data(BIO* a) { return KLU_TLS_CALL(BIO_get_data, a); }
int BIO_get_new_index() { return KLU_TLS_CALL(BIO_get_new_index); }
BIO_METHOD* BIO_meth_new(int a, const char* b) { return KLU_TLS_CALL(BIO_meth_new, a, b); }
int BIO_meth_set_ctrl(BIO_METHOD* a, long (*b)(BIO*, int, long, void*)) {
  return KLU_TLS_CALL(BIO_meth_set_ctrl, a, b);
}
int BIO_meth_set_read(BIO_METHOD* a, int (*b)(BIO*, char*, int)) { return KLU_TLS_CALL(BIO_meth_set_read, a, b); }
int BIO_meth_set_write(BIO_METHOD* a, int (*b)(BIO*, const char*, int)) {
  return KLU_TLS_CALL(BIO_meth_set_write, a, b);
}
// The support library's own first-use forwarders define these two as well: a program that links
// the library's objects beside this one (the benchmarks) keeps theirs, which load the same
// libcrypto on first use.
__attribute__((weak)) BIO* BIO_new(const BIO_METHOD* a) { return KLU_TLS_CALL(BIO_new, a); }
void BIO_set_data(BIO* a, void* b) { return KLU_TLS_CALL(BIO_set_data, a, b); }
void BIO_set_flags(BIO* a, int b) { return KLU_TLS_CALL(BIO_set_flags, a, b); }
void BIO_set_init(BIO* a, int b) { return KLU_TLS_CALL(BIO_set_init, a, b); }
__attribute__((weak)) void ERR_clear_error() { return KLU_TLS_CALL(ERR_clear_error); }
long SSL_CTX_ctrl(SSL_CTX* a, int b, long c, void* d) { return KLU_TLS_CALL(SSL_CTX_ctrl, a, b, c, d); }
void SSL_CTX_free(SSL_CTX* a) { return KLU_TLS_CALL(SSL_CTX_free, a); }
SSL_CTX* SSL_CTX_new(const SSL_METHOD* a) { return KLU_TLS_CALL(SSL_CTX_new, a); }
int SSL_CTX_set_default_verify_paths(SSL_CTX* a) { return KLU_TLS_CALL(SSL_CTX_set_default_verify_paths, a); }
void SSL_CTX_set_verify(SSL_CTX* a, int b, SSL_verify_cb c) { return KLU_TLS_CALL(SSL_CTX_set_verify, a, b, c); }
int SSL_connect(SSL* a) { return KLU_TLS_CALL(SSL_connect, a); }
long SSL_ctrl(SSL* a, int b, long c, void* d) { return KLU_TLS_CALL(SSL_ctrl, a, b, c, d); }
void SSL_free(SSL* a) { return KLU_TLS_CALL(SSL_free, a); }
X509_VERIFY_PARAM* SSL_get0_param(SSL* a) { return KLU_TLS_CALL(SSL_get0_param, a); }
int SSL_get_error(const SSL* a, int b) { return KLU_TLS_CALL(SSL_get_error, a, b); }
SSL_SESSION* SSL_get_session(const SSL* a) { return KLU_TLS_CALL(SSL_get_session, a); }
int SSL_get_shutdown(const SSL* a) { return KLU_TLS_CALL(SSL_get_shutdown, a); }
long SSL_get_verify_result(const SSL* a) { return KLU_TLS_CALL(SSL_get_verify_result, a); }
SSL* SSL_new(SSL_CTX* a) { return KLU_TLS_CALL(SSL_new, a); }
int SSL_peek(SSL* a, void* b, int c) { return KLU_TLS_CALL(SSL_peek, a, b, c); }
int SSL_read(SSL* a, void* b, int c) { return KLU_TLS_CALL(SSL_read, a, b, c); }
int SSL_set1_host(SSL* a, const char* b) { return KLU_TLS_CALL(SSL_set1_host, a, b); }
void SSL_set_bio(SSL* a, BIO* b, BIO* c) { return KLU_TLS_CALL(SSL_set_bio, a, b, c); }
int SSL_set_session(SSL* a, SSL_SESSION* b) { return KLU_TLS_CALL(SSL_set_session, a, b); }
int SSL_shutdown(SSL* a) { return KLU_TLS_CALL(SSL_shutdown, a); }
int SSL_write(SSL* a, const void* b, int c) { return KLU_TLS_CALL(SSL_write, a, b, c); }
const SSL_METHOD* TLS_client_method() { return KLU_TLS_CALL(TLS_client_method); }
int X509_VERIFY_PARAM_set1_ip_asc(X509_VERIFY_PARAM* a, const char* b) {
  return KLU_TLS_CALL(X509_VERIFY_PARAM_set1_ip_asc, a, b);
}
void X509_VERIFY_PARAM_set_hostflags(X509_VERIFY_PARAM* a, unsigned int b) {
  return KLU_TLS_CALL(X509_VERIFY_PARAM_set_hostflags, a, b);
}
#pragma GCC visibility pop
