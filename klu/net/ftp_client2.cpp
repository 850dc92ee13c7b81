// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/ftp_client.h"

#include "klu/shell/shell_helpers.h"
#include "platform/win/text.h"

namespace {

// The language texts that name the error codes; any other code has the general one.
struct ErrorText {
  int code;
  UINT text;
};
// kErrorGeneral, kErrorTransferRefused and kErrorLocalFile have no entry, so MessageOfError gives
// them the general text: 514 finds 30638, while 1536 falls through to 30642.
constexpr ErrorText kErrorTexts[] = {
    {CFTPClient::kErrorSocketCreate, 30648},   {CFTPClient::kErrorControlLost, 30638},
    {CFTPClient::kErrorProxyInvalid, 30646},   {CFTPClient::kErrorProxyConnect, 30639},
    {CFTPClient::kErrorProxyAuthMethod, 30636}, {CFTPClient::kErrorProxyProtocol, 30635},
    {CFTPClient::kErrorProxyLogin, 30634},     {CFTPClient::kErrorHostInvalid, 30645},
    {CFTPClient::kErrorHostConnect, 30640},    {CFTPClient::kErrorLogin, 30644},
    {CFTPClient::kErrorCancelled, 30637},      {CFTPClient::kErrorTls, 30647},
};
constexpr UINT kGeneralErrorText = 30642;

UINT MessageOfError(int code) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.code == code) return entry.text;
  }
  return kGeneralErrorText;
}

}  // namespace

// Catches only the client's own exception; any other passes through to the caller. An aborted
// client returns before the lost mark is cleared, so the mark of the last operation that ran stays
// readable.
template <typename Operation>
bool CFTPClient2::Guarded(Operation operation, bool evenWhenAborted) {
  if (IsAborted() && !evenWhenAborted) return false;
  m_bConnectionLost = false;
  try {
    return operation();
  } catch (const CFTPErrorException& error) {
    OnFTPError(error.code);
    return false;
  }
}

bool CFTPClient2::Connect(int proxyType, int firewallType, const std::string& proxyHost, int proxyPort,
                          const std::string& proxyUser, const std::string& proxyPassword, const std::string& host,
                          int port, const std::string& user, const std::string& password, const std::string& account) {
  if (IsAborted()) return false;
  m_bConnected = false;
  try {
    m_bConnected = Guarded([&] {
      return Login(proxyType, firewallType, proxyHost, proxyPort, proxyUser, proxyPassword, host, port, user,
                   password, account);
    });
  } catch (...) {
    m_bConnected = false;
  }
  return m_bConnected;
}

void CFTPClient2::Disconnect() {
  m_bConnected = false;
  CloseControl();
}

bool CFTPClient2::SendCommand(std::string_view command) {
  return Guarded([&] { return Command(command); });
}

bool CFTPClient2::OpenFileTransfer(std::string_view argument, std::string_view verb) {
  return Guarded([&] { return StartTransfer(argument, verb); });
}

bool CFTPClient2::ReadFileData(void* buffer, int length, int& count) {
  // Guarded may return without running Receive, so the count is cleared here as well.
  count = 0;
  return Guarded([&] { return Receive(buffer, length, count); });
}

bool CFTPClient2::WriteFileData(const void* data, int length, int& count) {
  count = 0;
  return Guarded([&] { return Send(data, length, count); });
}

bool CFTPClient2::CloseFileTransfer() {
  // Runs even after a cancel, because EndTransfer closes the data connection before it reads. The
  // first report after that throws for an aborted client, so the result is still false.
  return Guarded([&] { return EndTransfer(); }, true);
}

void CFTPClient2::OnFTPError(int code) {
  const bool noThrow = m_bNoThrow;
  // This runs inside Guarded's catch block, where a throw from Report would escape to the caller.
  // The earlier value is put back afterwards.
  m_bNoThrow = true;
  Report(0, kp::WideToUtf8(LoadText(MessageOfError(code))).c_str());
  m_bNoThrow = noThrow;
  if (code == kErrorControlLost) {
    m_bConnectionLost = true;
    m_bConnected = false;
  }
}
