// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/ftp_connections.h"

#include <algorithm>
#include <climits>

#include "kba/registry.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/shell_helpers.h"

namespace {

constexpr UINT kDefaultNameText = 30649;
// Read in place of an ID that is not stored: no saved connection has it, as the list hands out
// identifiers from 1 upwards.
constexpr int kNoStoredId = INT_MIN;

}  // namespace

SFtpConnection::SFtpConnection() : Name(LoadText(kDefaultNameText)) {}

SFtpConnection::~SFtpConnection() = default;

CFtpConnMan::CFtpConnMan() = default;

CFtpConnMan::~CFtpConnMan() = default;

void CFtpConnMan::Load() {
  connections_.clear();
  // The list is saved without gaps, so the stored count cannot outgrow the positions stored:
  // a damaged count ends at the first position that holds no connection.
  const int count = KbaLoadRegIntW(kKey, L"CountOfConnections", 0, 0, 0, 0);
  for (int position = 0; position < count; ++position) {
    const std::wstring key = std::wstring(kKey) + L"\\" + std::to_wstring(position);
    const int id = KbaLoadRegIntW(key.c_str(), L"ID", kNoStoredId, 0, 0, 0);
    if (id == kNoStoredId) break;
    SFtpConnection& connection = connections_.emplace_back();
    connection.ID = id;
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
