// SPDX-License-Identifier: GPL-3.0-or-later
// The FTP client: the control protocol over a blocking proxy socket (directly, or through a
// SOCKS or HTTP proxy), the nine firewall login sequences, commands with their (multi-line)
// replies, and data in image type over passive connections. Everything it does goes to one
// report callback, which may cancel: log lines of every command sent and reply line read
// (passwords always masked), progress values during transfers, and bare polls.
//
// `CFTPClient` throws `CFTPErrorException` where it has no result to give; `CFTPClient2`, which
// the sync layer uses, turns every exception into a false result and keeps track of whether the
// connection is up. A text that holds CR, LF or NUL never goes to the server: it would end the
// command early and smuggle in another one; the client reports it and fails the command.
//
// The data connection goes to the host the control connection reached, with the port of the
// server's PASV reply: an address written into that reply would let the server direct the
// client at any machine.
//
// A login without a firewall first asks for TLS (AUTH TLS), so that the password does not
// travel in clear: with a certificate the system trusts for the host, the control connection
// and (after PROT P) every data connection are encrypted; a certificate that fails ends the
// login and never falls back to clear text. Only a server that refuses TLS gets the plain
// login, with a log line that says so.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "klu/net/ftp_tls.h"
#include "klu/utils/proxy_socket.h"

// The texts a login sequence sends.
struct FtpLoginValues;

class CFTPClient {
 public:
  // Receives every report: a non-zero answer cancels what the client is doing. `text` is null
  // for a progress value (0 to 100) and for the -1 that starts a login and ends a whole-file
  // transfer; empty for a poll; a log line otherwise.
  using ReportCallback = int (*)(int code, const char* text, void* userData);

  // The error codes thrown.
  enum : int {
    kErrorGeneral = 256,           // bad firewall type, no socket object, unknown proxy error
    kErrorSocketCreate = 512,      // the socket cannot be made
    kErrorControlLost = 514,       // the control connection failed or closed during a reply
    kErrorProxyInvalid = 768,      // a connect through the proxy failed with WSAEINVAL
    kErrorProxyConnect = 769,      // another socket error through the proxy; proxy errors 1, 2
    kErrorProxyAuthMethod = 770,   // proxy error 4
    kErrorProxyProtocol = 771,     // proxy errors 3 and 6
    kErrorProxyLogin = 772,        // proxy error 5; a login failed before the remote user was sent
    kErrorHostInvalid = 1024,      // a direct connect failed with WSAEINVAL; proxy error 7
    kErrorHostConnect = 1025,      // a direct connect failed otherwise
    kErrorLogin = 1026,            // a login failed after the remote user was sent
    kErrorTls = 1027,              // the TLS handshake failed, or the certificate is not trusted
    kErrorTransferRefused = 1281,  // a whole-file transfer ended with a 5xx reply
    kErrorLocalFile = 1536,        // the local file of a whole-file transfer cannot be opened
    kErrorCancelled = 1792,        // the report callback cancelled
  };

  struct CFTPErrorException {
    int code;
  };

  CFTPClient();
  CFTPClient(const CFTPClient&) = delete;
  CFTPClient& operator=(const CFTPClient&) = delete;
  virtual ~CFTPClient();

  void SetCallback(ReportCallback callback, void* userData);

  // Passes the report to the callback; throws 1792 when the client is (or becomes) aborted,
  // unless the no-throw flag is set.
  void Report(int code, const char* text);

  // Connects (through the proxy and the firewall's login sequence) and logs in: true, or
  // throws. The firewall type picks the sequence (0 the plain USER, PASS, ACCT).
  bool Login(int proxyType, int firewallType, const std::string& proxyHost, int proxyPort,
             const std::string& proxyUser, const std::string& proxyPassword, const std::string& host, int port,
             const std::string& user, const std::string& password, const std::string& account);
  // Closes the control connection without QUIT.
  void CloseControl();

  // Sends the command (unless empty) and reads the reply: true on 2xx.
  bool Command(std::string_view command);
  bool Command(std::wstring_view command);
  // Reports ">" and the log text (the command when that is empty) and sends the command and
  // CR LF. False, sending nothing, when the command holds CR, LF or NUL.
  bool SendLine(std::string_view command, std::string_view logText = {});
  // One reply line into the last reply (without CR and LF); throws 514 when the control
  // connection has failed or closed.
  void ReadLine();
  // A whole reply, multi-line ones up to the line that closes them: true on 2xx.
  bool ReadReply();

  // Connect the control or the data socket through the client's proxy: true, or throws.
  bool ConnectControl(const std::string& host, int port);
  bool ConnectData(const std::string& host, int port);

  // TYPE I, PASV, the verb with its argument, and the data connection: true once the server
  // answered 1xx.
  bool StartTransfer(std::string_view argument, std::string_view verb);
  // Fill the buffer from, or send all the data to, the data connection (at most 4096 bytes a
  // piece, a report after each piece). A receive ends early, with true, when the server closes.
  bool Receive(void* buffer, int length, int& count);
  bool Send(const void* data, int length, int& count);
  // Closes the data connection and reads the reply: true on 2xx.
  bool EndTransfer();

  // A whole-file upload in passive mode from the local path to the remote name. Active mode
  // and downloads are not offered (the client announces no address of its own): false.
  bool TransferFile(std::string_view remoteName, const std::string& localPath, bool passive, bool download);

  int ReplyClass() const { return m_nReplyClass; }
  const std::string& LastReply() const { return m_strLastReply; }
  bool IsAborted() const { return m_bAborted; }

 protected:
  // While set, a cancel answer only marks the client aborted.
  bool m_bNoThrow = false;

 private:
  // Gives the socket the client's proxy.
  void ApplyProxy(CProxySocket& socket) const;
  bool ConnectSocket(std::unique_ptr<CProxySocket>& socket, const std::string& host, int port);
  [[noreturn]] void ThrowConnectError(const CProxySocket& socket) const;
  // The login sequence of the firewall type, from its first step.
  void RunLoginSequence(int firewallType, const FtpLoginValues& values);
  // AUTH TLS and the handshake on the control connection; a refusal leaves it plain.
  void StartTls(const std::string& host);
  // PBSZ 0 and PROT P once logged in over TLS.
  void ProtectData();
  // The handshake on a data connection that the server accepted, when data is protected.
  void SecureDataConnection();
  // Closes the data connection, with TLS's goodbye first when it has TLS.
  void CloseData();
  // Receives on the control connection, waiting as the socket does.
  int ControlReceive(void* buffer, int length, bool peek);
  // Reports the poll and throws when cancelled or aborted.
  void Poll();
  void CheckAborted();
  // Sends TYPE I and PASV: the host and port of the data connection, false when refused.
  bool EnterPassive(std::string& host, int& port);
  // Sends on the data connection (through TLS when it has it): the count or -1.
  int SendData(const void* data, int length);
  // Sends the file from its start on the data connection: false when a send or a read failed.
  bool SendWholeFile(std::FILE* file);
  // Reads the reply to a transfer's verb: true on 1xx, else the data connection is dropped.
  bool AwaitTransferStart();
  // The host the data connection goes to: the server the control connection reached.
  std::string DataHost() const;
  // Waits for a byte on the control connection while keeping the thread's messages and the data
  // socket's handshake going; false when the wait ran out.
  bool WaitForControl();

  ReportCallback m_pCallback = nullptr;
  void* m_pUserData = nullptr;
  bool m_bAborted = false;
  int m_nProxyType = 0;
  int m_nFirewallType = 0;
  std::string m_strProxyHost;
  int m_nProxyPort = 0;
  std::string m_strProxyUser;
  std::string m_strProxyPassword;
  std::unique_ptr<CProxySocket> m_pControl;
  std::unique_ptr<CProxySocket> m_pData;
  // TLS on the two connections (declared after them, so it goes first).
  std::unique_ptr<FtpTlsChannel> m_pControlTls;
  std::unique_ptr<FtpTlsChannel> m_pDataTls;
  std::string m_strTlsHost;  // the host the certificates are checked for
  bool m_bProtectData = false;
  int m_nReplyClass = 0;
  std::string m_strLastReply;
};

// The client as the sync layer uses it: nothing throws, failures are false results that have
// been reported as log lines, and a control connection that broke is marked lost.
class CFTPClient2 : public CFTPClient {
 public:
  bool Connect(int proxyType, int firewallType, const std::string& proxyHost, int proxyPort,
               const std::string& proxyUser, const std::string& proxyPassword, const std::string& host, int port,
               const std::string& user, const std::string& password, const std::string& account);
  void Disconnect();
  bool SendCommand(std::string_view command);
  bool OpenFileTransfer(std::string_view argument, std::string_view verb);
  bool ReadFileData(void* buffer, int length, int& count);
  bool WriteFileData(const void* data, int length, int& count);
  bool CloseFileTransfer();
  const std::string& GetLastReply() const { return LastReply(); }

  bool IsConnected() const { return m_bConnected; }
  bool IsConnectionLost() const { return m_bConnectionLost; }

 private:
  // Reports the language text of the error code as a log line, which never throws; a broken
  // control connection also marks the connection lost.
  void OnFTPError(int code);
  // Runs one operation of the client with the connection-lost mark cleared: false at once when
  // the client is aborted (unless `evenWhenAborted`), and false for every error it throws.
  template <typename Operation>
  bool Guarded(Operation operation, bool evenWhenAborted = false);

  bool m_bConnected = false;
  bool m_bConnectionLost = false;
};
