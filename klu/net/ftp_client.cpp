// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/ftp_client.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "klu/net/ftp_replies.h"
#include "klu/utils/message_pump.h"
#include "platform/win/text.h"

namespace {

// Data moves in pieces of at most this many bytes.
constexpr int kPiece = 4096;
// A reply line is read by peeking at most this many bytes, so that nothing of the next reply
// is taken early.
constexpr int kPeek = 8;

// Closes the local file on every way out of TransferFile, thrown errors included. A unique_ptr
// skips its deleter for null, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Multiplies in 64 bits before dividing: 4096 of 10000 gives 409600 / 10000 = 40. An empty total
// gives 0 instead of a division by zero.
int Percent(int64_t done, int64_t total) { return total > 0 ? static_cast<int>(done * 100 / total) : 0; }

int ProxyErrorCode(int proxyError) {
  switch (proxyError) {
    case kProxyErrorUnreachable:
    case kProxyErrorRequestFailed:
      return CFTPClient::kErrorProxyConnect;
    case kProxyErrorNotSocks5:
    case kProxyErrorNoCredentials:
      return CFTPClient::kErrorProxyProtocol;
    case kProxyErrorAuthMethod:
      return CFTPClient::kErrorProxyAuthMethod;
    case kProxyErrorAuthRefused:
      return CFTPClient::kErrorProxyLogin;
    case kProxyErrorCannotResolve:
      return CFTPClient::kErrorHostInvalid;
    default:
      return CFTPClient::kErrorGeneral;
  }
}

}  // namespace

CFTPClient::CFTPClient() = default;

CFTPClient::~CFTPClient() = default;

void CFTPClient::SetCallback(ReportCallback callback, void* userData) {
  m_pCallback = callback;
  m_pUserData = userData;
}

// An aborted client throws before the callback is asked again. Under m_bNoThrow the callback still
// runs and a cancel answer is only remembered; the first report after the flag is cleared then
// throws.
void CFTPClient::Report(int code, const char* text) {
  CheckAborted();
  if (m_pCallback == nullptr || m_pCallback(code, text, m_pUserData) == 0) return;
  m_bAborted = true;
  CheckAborted();
}

void CFTPClient::CheckAborted() {
  if (m_bAborted && !m_bNoThrow) throw CFTPErrorException{kErrorCancelled};
}

void CFTPClient::Poll() { Report(0, ""); }

// The TLS channel was built on the socket, so it goes first. m_bProtectData must fall with it:
// SecureDataConnection uses the control channel's session whenever that flag is set.
void CFTPClient::CloseControl() {
  m_pControlTls.reset();
  m_bProtectData = false;
  m_pControl.reset();
}

void CFTPClient::CloseData() {
  if (m_pDataTls != nullptr) m_pDataTls->Shutdown();
  m_pDataTls.reset();
  m_pData.reset();
}

// An empty command only reads, for a reply the server sends unasked, such as its greeting. When
// SendLine refuses the text, no reply is read and the last reply is still that of the command
// before.
bool CFTPClient::Command(std::string_view command) {
  if (!command.empty() && !SendLine(command)) return false;
  return ReadReply();
}

bool CFTPClient::Command(std::wstring_view command) { return Command(kp::WideToUtf8(command)); }

bool CFTPClient::SendLine(std::string_view command, std::string_view logText) {
  const std::string_view shown = logText.empty() ? command : logText;
  if (HoldsLineBreak(command)) {
    Report(0, ("! not sent, the text holds CR, LF or NUL: " + PrintableText(shown)).c_str());
    return false;
  }
  // The report may throw on a cancel, and it comes before the send, so a command cancelled here
  // never reaches the server.
  Report(0, (">" + std::string(shown)).c_str());
  const std::string line = std::string(command) + "\r\n";
  // A send may take only part of the line, so the loop goes on from the first unsent byte. Without
  // a control socket nothing is sent and the answer is still true; ReadLine then throws 514 for
  // the missing socket.
  for (size_t sent = 0; m_pControl != nullptr && sent < line.size();) {
    const void* rest = line.data() + sent;
    const int length = static_cast<int>(line.size() - sent);
    const int count = m_pControlTls != nullptr ? m_pControlTls->Send(rest, length) : m_pControl->SendBlocking(rest, length);
    if (count <= 0) break;
    sent += static_cast<size_t>(count);
  }
  return true;
}

bool CFTPClient::WaitForControl() {
  for (int cycles = 0; cycles < kBlockingWaitCycles; ++cycles) {
    char byte = 0;
    // A closed connection (0) or an error other than WSAEWOULDBLOCK also ends the wait with true,
    // so that the caller's own receive meets it.
    if (m_pControl->Receive(&byte, 1, MSG_PEEK) >= 0 || m_pControl->GetLastError() != WSAEWOULDBLOCK) return true;
    PumpMessages();
    // A data connection started without waiting (a whole-file upload) completes here, proxy
    // handshake and all, as the server may answer only once it is up.
    if (m_pData != nullptr) m_pData->DispatchEvents(0);
    m_pControl->DispatchEvents(1, POLLIN);
  }
  return false;
}

int CFTPClient::ControlReceive(void* buffer, int length, bool peek) {
  if (m_pControlTls != nullptr) return m_pControlTls->Receive(buffer, length, peek, m_pData.get());
  // A wait that runs out gives -1, which ReadLine treats like a lost connection.
  return WaitForControl() ? m_pControl->Receive(buffer, length, peek ? MSG_PEEK : 0) : -1;
}

void CFTPClient::ReadLine() {
  m_strLastReply.clear();
  // Each round peeks, looks for the line end and then takes just the bytes up to it. The 8 bytes
  // of "220 Hi" with CR LF hold the LF at index 7: take is 8, 7 bytes are appended, and the CR is
  // erased after the loop.
  for (;;) {
    char peeked[kPeek];
    const int got = m_pControl != nullptr ? ControlReceive(peeked, kPeek, true) : -1;
    if (got <= 0) {
      CloseControl();
      throw CFTPErrorException{kErrorControlLost};
    }
    const void* lineEnd = std::memchr(peeked, '\n', static_cast<size_t>(got));
    const int take = lineEnd != nullptr ? static_cast<int>(static_cast<const char*>(lineEnd) - peeked) + 1 : got;
    ControlReceive(peeked, take, false);
    m_strLastReply.append(peeked, static_cast<size_t>(lineEnd != nullptr ? take - 1 : take));
    if (lineEnd != nullptr) break;
  }
  std::erase(m_strLastReply, '\r');
  m_nReplyClass = ReplyClassOf(m_strLastReply);
  Report(0, ("<" + m_strLastReply).c_str());
}

// Every ReadLine sets the reply class anew, so the result is that of the closing line. After
// "230-Welcome" the code is "230", and lines are read until ClosesReply accepts one for it. A 1xx
// or 3xx reply gives false too; callers that expect one look at m_nReplyClass.
bool CFTPClient::ReadReply() {
  ReadLine();
  if (m_strLastReply.size() > 3 && m_strLastReply[3] == '-') {
    const std::string code = m_strLastReply.substr(0, m_strLastReply.find_first_not_of("0123456789"));
    do {
      ReadLine();
    } while (!ClosesReply(m_strLastReply, code));
  }
  return m_nReplyClass == 2;
}

void CFTPClient::ApplyProxy(CProxySocket& socket) const {
  if (m_nProxyType == kProxyNone) {
    // Credentials are passed on only for SOCKS5 and HTTP proxies, and only with a user name; any
    // other case sets host and port alone.
    socket.SetProxy(kProxyNone);
  } else if ((m_nProxyType == kProxySocks5 || m_nProxyType == kProxyHttp) && !m_strProxyUser.empty()) {
    socket.SetProxy(m_nProxyType, m_strProxyHost, m_nProxyPort, m_strProxyUser, m_strProxyPassword);
  } else {
    socket.SetProxy(m_nProxyType, m_strProxyHost, m_nProxyPort);
  }
}

bool CFTPClient::ConnectSocket(std::unique_ptr<CProxySocket>& socket, const std::string& host, int port) {
  socket.reset();
  socket.reset(new (std::nothrow) CProxySocket);
  // Running out of memory becomes an error code here, because CFTPClient2::Guarded catches
  // CFTPErrorException and nothing else.
  if (socket == nullptr) throw CFTPErrorException{kErrorGeneral};
  ApplyProxy(*socket);
  if (socket->ConnectBlocking(host, port)) return true;
  ThrowConnectError(*socket);
}

// Through a proxy, a socket error of 0 means that the connection itself did not fail but the
// proxy's handshake did, so the proxy error then decides the code.
void CFTPClient::ThrowConnectError(const CProxySocket& socket) const {
  const int error = socket.GetLastError();
  if (m_nProxyType == kProxyNone) {
    throw CFTPErrorException{error == WSAEINVAL ? kErrorHostInvalid : kErrorHostConnect};
  }
  if (error != 0) throw CFTPErrorException{error == WSAEINVAL ? kErrorProxyInvalid : kErrorProxyConnect};
  throw CFTPErrorException{ProxyErrorCode(socket.GetProxyError())};
}

bool CFTPClient::ConnectControl(const std::string& host, int port) {
  CloseControl();
  return ConnectSocket(m_pControl, host, port);
}

bool CFTPClient::ConnectData(const std::string& host, int port) {
  CloseData();
  return ConnectSocket(m_pData, host, port);
}

void CFTPClient::StartTls(const std::string& host) {
  if (!Command("AUTH TLS")) {
    Report(0, "TLS: refused by the server, the login goes unencrypted");
    return;
  }
  // The reply to AUTH TLS is read in clear, and from here on the control traffic passes through
  // the channel. After a failed handshake the connection is closed, so no login can follow on it.
  m_pControlTls = std::make_unique<FtpTlsChannel>(*m_pControl);
  if (!m_pControlTls->Handshake(host)) {
    CloseControl();
    throw CFTPErrorException{kErrorTls};
  }
  m_strTlsHost = host;
  Report(0, "TLS: the control connection is encrypted");
}

void CFTPClient::ProtectData() {
  if (m_pControlTls == nullptr) return;
  // PBSZ has to come before PROT by the standard for FTP over TLS, and the && sends PROT P only
  // after PBSZ was accepted.
  m_bProtectData = Command("PBSZ 0") && Command("PROT P");
  if (!m_bProtectData) Report(0, "TLS: the server keeps the data connections unencrypted");
}

void CFTPClient::SecureDataConnection() {
  if (!m_bProtectData || m_pData == nullptr) return;
  m_pDataTls = std::make_unique<FtpTlsChannel>(*m_pData);
  // The control channel exists here, since only ProtectData sets the flag and CloseControl clears
  // it. Its session is handed over because many servers accept a data connection only when it
  // resumes that session.
  if (!m_pDataTls->Handshake(m_strTlsHost, m_pControlTls->Session())) {
    CloseData();
    throw CFTPErrorException{kErrorTls};
  }
}

std::string CFTPClient::DataHost() const {
  if (m_pControl == nullptr) return {};
  // Through a socket proxy the peer is the proxy, which is asked for the server by name.
  return m_nProxyType == kProxyNone ? m_pControl->ConnectedAddress() : m_pControl->PeerHost();
}

bool CFTPClient::EnterPassive(std::string& host, int& port) {
  if (!Command("TYPE I")) return false;
  CheckAborted();
  Poll();
  // The PASV reply must still be the last reply when it is parsed, so no command may come between.
  // It carries the port as two bytes: 19,137 stands for 19 * 256 + 137 = 5001.
  if (!Command("PASV") || !ParsePassivePort(m_strLastReply, port)) return false;
  host = DataHost();
  return true;
}

bool CFTPClient::StartTransfer(std::string_view argument, std::string_view verb) {
  CheckAborted();
  Poll();
  std::string host;
  int port = 0;
  if (!EnterPassive(host, port)) return false;
  Poll();
  // The verb goes out before the data connection is made, and its reply is not awaited yet: a
  // server may answer only once the connection is up, so waiting here could block both sides.
  if (!SendLine(std::string(verb) + " " + std::string(argument))) return false;
  Poll();
  try {
    ConnectData(host, port);
  } catch (const CFTPErrorException&) {
    // The verb was sent already, so its reply is taken off the connection before the error goes
    // on; left there, it would pass for the reply to the next command.
    ReadReply();
    throw;
  }
  CheckAborted();
  Poll();
  return AwaitTransferStart();
}

bool CFTPClient::AwaitTransferStart() {
  ReadReply();
  // A 1xx reply announces the transfer, and a second reply is due at its end, which EndTransfer or
  // TransferFile reads. Any other class, even 2xx, means that no transfer is under way.
  if (m_nReplyClass != 1) {
    CloseData();
    return false;
  }
  SecureDataConnection();
  Poll();
  return true;
}

bool CFTPClient::Receive(void* buffer, int length, int& count) {
  count = 0;
  if (m_pData == nullptr) return false;
  char* bytes = static_cast<char*>(buffer);
  // Progress is counted against this buffer, not the whole file: 10000 bytes in full pieces arrive
  // as 4096, 4096 and 1808 and report 40, 81 and 100. When the call fails or is cancelled, count
  // keeps what was received before.
  while (count < length) {
    const int piece = std::min(kPiece, length - count);
    const int got = m_pDataTls != nullptr ? m_pDataTls->Receive(bytes + count, piece, false)
                                          : m_pData->ReceiveBlocking(bytes + count, piece);
    if (got < 0) return false;
    if (got == 0) break;
    count += got;
    CheckAborted();
    Report(Percent(count, length), nullptr);
  }
  return true;
}

bool CFTPClient::Send(const void* data, int length, int& count) {
  count = 0;
  if (m_pData == nullptr) return false;
  const char* bytes = static_cast<const char*>(data);
  while (count < length) {
    const int sent = SendData(bytes + count, std::min(kPiece, length - count));
    // A send of 0 bytes counts as a failure, as the loop would otherwise never advance.
    if (sent <= 0) return false;
    count += sent;
    CheckAborted();
    Report(Percent(count, length), nullptr);
  }
  return true;
}

bool CFTPClient::EndTransfer() {
  // Closing comes first because it marks the end of an upload for the server, which confirms only
  // after that; reading first would wait for a reply that cannot come yet.
  CloseData();
  return ReadReply();
}

int CFTPClient::SendData(const void* data, int length) {
  return m_pDataTls != nullptr ? m_pDataTls->Send(data, length) : m_pData->SendBlocking(data, length);
}

bool CFTPClient::TransferFile(std::string_view remoteName, const std::string& localPath, bool passive, bool download) {
  if (!passive || download) return false;
  CheckAborted();
  Poll();
  // The file is opened before any command is sent, so a missing one leaves the server untouched.
  const File file(std::fopen(localPath.c_str(), "rb"));
  if (file == nullptr) throw CFTPErrorException{kErrorLocalFile};
  Poll();
  std::string host;
  int port = 0;
  if (!EnterPassive(host, port)) return false;
  Poll();
  if (!SendLine("STOR " + std::string(remoteName))) return false;
  Poll();
  CloseData();
  // ConnectData would wait until the connection stands. This socket is set up by hand so that its
  // connect can be started without waiting and completed while AwaitTransferStart reads the reply.
  m_pData.reset(new (std::nothrow) CProxySocket);
  if (m_pData == nullptr) return false;
  ApplyProxy(*m_pData);
  // The connection (and its proxy handshake) completes while the reply is awaited.
  m_pData->ConnectBlocking(host, port, true);
  Poll();
  if (!AwaitTransferStart()) return false;
  const bool sent = SendWholeFile(file.get());
  CloseData();
  Poll();
  ReadReply();
  // The class is checked instead of ReadReply's result, to tell a 5xx, which throws, from the
  // other failures, which return false.
  if (m_nReplyClass == 5) throw CFTPErrorException{kErrorTransferRefused};
  // A send that broke off, or a reply other than success, leaves the server with less than the
  // file: that is no upload.
  if (!sent || m_nReplyClass != 2) return false;
  Report(-1, nullptr);
  return true;
}

bool CFTPClient::SendWholeFile(std::FILE* file) {
  std::fseek(file, 0, SEEK_END);
  const int64_t length = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  char piece[kPiece];
  for (bool first = true;; first = false) {
    const int64_t position = std::ftell(file);
    Report(first ? 0 : Percent(position, length), first ? "" : nullptr);
    const size_t read = std::fread(piece, 1, sizeof piece, file);
    // Reading nothing means either the end of the file or a read error; only the end counts as
    // success.
    if (read == 0) return std::ferror(file) == 0;
    const int sent = SendData(piece, static_cast<int>(read));
    if (sent < 0) return false;
    // After a short send the file goes back to the first unsent byte: with 3000 of 4096 sent it
    // moves by -1096, and the next piece starts there.
    if (static_cast<size_t>(sent) < read) std::fseek(file, static_cast<long>(sent) - static_cast<long>(read), SEEK_CUR);
  }
}
