// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/ftp_connections.h"

#include <algorithm>

#include "kba/registry.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/shell_helpers.h"

namespace {

constexpr UINT kDefaultNameText = 30649;

}  // namespace

SFtpConnection::SFtpConnection() : Name(LoadText(kDefaultNameText)) {}

SFtpConnection::~SFtpConnection() = default;

CFtpConnMan::CFtpConnMan() = default;

CFtpConnMan::~CFtpConnMan() = default;

void CFtpConnMan::Load() {
  connections_.clear();
  const int count = KbaLoadRegIntW(kKey, L"CountOfConnections", 0, 0, 0, 0);
  for (int position = 0; position < count; ++position) {
    const std::wstring key = std::wstring(kKey) + L"\\" + std::to_wstring(position);
    SFtpConnection& connection = connections_.emplace_back();
    connection.ID = KbaLoadRegIntW(key.c_str(), L"ID", 0, 0, 0, 0);
    connection.Name = LoadRegString(key.c_str(), L"Name", L"");
    connection.URL = LoadRegString(key.c_str(), L"URL", L"");
  }
}

BOOL CFtpConnMan::FindById(SFtpConnection& connection) const {
  const auto found = std::find_if(connections_.begin(), connections_.end(),
                                  [&](const SFtpConnection& stored) { return stored.ID == connection.ID; });
  if (found == connections_.end()) return FALSE;
  connection = *found;
  return TRUE;
}
