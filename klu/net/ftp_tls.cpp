// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/ftp_tls.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>

#include "klu/utils/message_pump.h"

namespace {

// Runs a TLS client over a CProxySocket by giving OpenSSL a custom BIO whose reads and writes call
// the socket. Handshake comes first, since Send and Receive answer -1 until it has made the SSL
// object. A socket call that would block marks the BIO for retry, OpenSSL reports this as wanting
// to read or write, and WaitFor then pumps messages and waits before the same OpenSSL call is
// repeated. Shutdown ends the conversation but frees nothing; the destructor does that.
constexpr int kShutdownDrainBlocks = 16;

// The BIO that reads and writes through the proxy socket, without blocking.
int SocketWrite(BIO* bio, const char* data, int length) {
  auto* socket = static_cast<CProxySocket*>(BIO_get_data(bio));
  BIO_clear_retry_flags(bio);
  const int sent = socket->Send(data, length);
  // Without the retry flag OpenSSL reports a hard error, and WaitFor gives up instead of waiting.
  if (sent < 0 && socket->GetLastError() == WSAEWOULDBLOCK) BIO_set_retry_write(bio);
  return sent;
}

int SocketRead(BIO* bio, char* buffer, int length) {
  auto* socket = static_cast<CProxySocket*>(BIO_get_data(bio));
  BIO_clear_retry_flags(bio);
  const int received = socket->Receive(buffer, length);
  if (received < 0 && socket->GetLastError() == WSAEWOULDBLOCK) BIO_set_retry_read(bio);
  return received;
}

// OpenSSL flushes the BIO during the handshake and takes 0 as a failure, so a flush must answer 1
// although nothing is buffered here.
long SocketControl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

BIO_METHOD* SocketMethod() {
  // Made once and kept, since each BIO_get_new_index call uses up one of a limited number of
  // types.
  static BIO_METHOD* const method = [] {
    BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "proxy socket");
    BIO_meth_set_write(made, SocketWrite);
    BIO_meth_set_read(made, SocketRead);
    BIO_meth_set_ctrl(made, SocketControl);
    return made;
  }();
  return method;
}

bool IsAddress(const std::string& host) {
  unsigned char bytes[16];
  return inet_pton(AF_INET, host.c_str(), bytes) == 1 || inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

}  // namespace

struct FtpTlsChannel::Context {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  ~Context() { SSL_CTX_free(context); }
};

FtpTlsChannel::FtpTlsChannel(CProxySocket& socket) : m_socket(socket), m_context(std::make_unique<Context>()) {}

FtpTlsChannel::~FtpTlsChannel() { SSL_free(m_ssl); }

bool FtpTlsChannel::Handshake(const std::string& host, SSL_SESSION* resume) {
  SSL_CTX* context = m_context->context;
  if (context == nullptr || SSL_CTX_set_default_verify_paths(context) != 1 ||
      SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1) {
    return false;
  }
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  m_ssl = SSL_new(context);
  if (m_ssl == nullptr) return false;
  BIO* bio = BIO_new(SocketMethod());
  if (bio == nullptr) return false;
  BIO_set_data(bio, &m_socket);
  BIO_set_init(bio, 1);
  // The SSL object now owns the BIO, one reference serving both directions, and SSL_free releases
  // it. The socket is only borrowed and must outlive the channel.
  SSL_set_bio(m_ssl, bio, bio);
  X509_VERIFY_PARAM* check = SSL_get0_param(m_ssl);
  X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  // An address is matched against the certificate's IP entries. A name is matched against its host
  // names and also sent as SNI, which does not allow addresses.
  const bool named = IsAddress(host) ? X509_VERIFY_PARAM_set1_ip_asc(check, host.c_str()) == 1
                                     : SSL_set1_host(m_ssl, host.c_str()) == 1 &&
                                           SSL_set_tlsext_host_name(m_ssl, host.c_str()) == 1;
  if (!named) return false;
  if (resume != nullptr) SSL_set_session(m_ssl, resume);
  for (int cycles = 0;;) {
    const int result = SSL_connect(m_ssl);
    if (result == 1) return SSL_get_verify_result(m_ssl) == X509_V_OK;
    if (!WaitFor(result, cycles, nullptr)) return false;
  }
}

bool FtpTlsChannel::WaitFor(int result, int& cycles, CProxySocket* alsoDispatch) {
  const int error = SSL_get_error(m_ssl, result);
  // The caller's counter spans one whole operation: kBlockingWaitCycles waits are allowed, and the
  // next one fails.
  if ((error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) || ++cycles > kBlockingWaitCycles) {
    ERR_clear_error();
    return false;
  }
  PumpMessages();
  if (alsoDispatch != nullptr) alsoDispatch->DispatchEvents(0);
  // The direction comes from OpenSSL, not from the caller, because even SSL_write may have to read
  // first.
  m_socket.DispatchEvents(1, error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT);
  return true;
}

int FtpTlsChannel::Send(const void* data, int length) {
  if (m_ssl == nullptr) return -1;
  for (int cycles = 0;;) {
    // After an unfinished write OpenSSL requires the retry to pass the same data and length.
    const int sent = SSL_write(m_ssl, data, length);
    if (sent > 0) return sent;
    if (!WaitFor(sent, cycles, nullptr)) return -1;
  }
}

int FtpTlsChannel::Receive(void* buffer, int length, bool peek, CProxySocket* alsoDispatch) {
  if (m_ssl == nullptr) return -1;
  for (int cycles = 0;;) {
    const int received = peek ? SSL_peek(m_ssl, buffer, length) : SSL_read(m_ssl, buffer, length);
    if (received > 0) return received;
    // Tested before WaitFor, which would turn the peer's close_notify into -1. A connection that
    // ends without close_notify does give -1, so a cut transfer is not taken for a complete one.
    if (SSL_get_error(m_ssl, received) == SSL_ERROR_ZERO_RETURN) return 0;
    if (!WaitFor(received, cycles, alsoDispatch)) return -1;
  }
}

void FtpTlsChannel::Shutdown() {
  if (m_ssl == nullptr) return;
  SSL_shutdown(m_ssl);
  // Read until the peer closes too: a socket closed with unread bytes (a session ticket) is
  // reset, and a reset can throw away the last data sent. A download broken off is not read to
  // its end: past a few blocks the reset is what it needs.
  char discard[4096];
  // Reads at most 16 blocks of 4096 bytes, 65536 in all.
  for (int blocks = 0; blocks < kShutdownDrainBlocks && (SSL_get_shutdown(m_ssl) & SSL_RECEIVED_SHUTDOWN) == 0 &&
                       Receive(discard, sizeof discard, false) > 0;
       ++blocks) {
  }
}

// The pointer is borrowed and adds no reference, so it must be used while this channel lives.
SSL_SESSION* FtpTlsChannel::Session() const { return m_ssl != nullptr ? SSL_get_session(m_ssl) : nullptr; }
