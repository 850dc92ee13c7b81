// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/ftp_connections.h"

#include <algorithm>
#include <climits>

#include "kba/registry.h"
#include "klu/net/ftp_connection_dialog.h"
#include "klu/net/ftp_passwords.h"
#include "platform/ui/listbox.h"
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
  passwordsHeld_.clear();
  // The list is saved without gaps, so the stored count cannot outgrow the positions stored:
  // a damaged count ends at the first position that holds no connection.
  const int count = KbaLoadRegIntW(kKey, L"CountOfConnections", 0, 0, 0, 0);
  for (int position = 0; position < count; ++position) {
    const std::wstring key = std::wstring(kKey) + L"\\" + std::to_wstring(position);
    const int id = KbaLoadRegIntW(key.c_str(), L"ID", kNoStoredId, 0, 0, 0);
    if (id == kNoStoredId) break;
    SFtpConnection& connection = connections_.emplace_back();
    passwordsHeld_.push_back(false);
    connection.ID = id;
    connection.Name = LoadRegString(key.c_str(), L"Name", L"");
    connection.Host = LoadRegString(key.c_str(), L"Host", L"");
    connection.Port = KbaLoadRegIntW(key.c_str(), L"Port", 21, 0, 0, 0);
    connection.User = LoadRegString(key.c_str(), L"User", L"");
    connection.Root = LoadRegString(key.c_str(), L"Root", L"");
    connection.URLType = KbaLoadRegIntW(key.c_str(), L"URLType", 2, 0, 0, 0);
    connection.URL = LoadRegString(key.c_str(), L"URL", L"");
    connection.ProxyType = KbaLoadRegIntW(key.c_str(), L"ProxyType", 0, 0, 0, 0);
    connection.ProxyHost = LoadRegString(key.c_str(), L"ProxyHost", L"");
    connection.ProxyPort = KbaLoadRegIntW(key.c_str(), L"ProxyPort", 0, 0, 0, 0);
    connection.ProxyUser = LoadRegString(key.c_str(), L"ProxyUser", L"");
  }
}

void CFtpConnMan::Save() {
  const int oldCount = KbaLoadRegIntW(kKey, L"CountOfConnections", 0, 0, 0, 0);
  for (size_t position = 0; position < connections_.size(); ++position) {
    SFtpConnection& connection = connections_[position];
    if (connection.ID == 0) {
      connection.ID = KbaLoadRegIntW(kKey, L"LastConnectionID", 0, 0, 0, 0) + 1;
      KbaSaveRegIntW(kKey, L"LastConnectionID", connection.ID, 0);
    }
    const std::wstring key = std::wstring(kKey) + L"\\" + std::to_wstring(position);
    KbaSaveRegIntW(key.c_str(), L"ID", connection.ID, 0);
    KbaSaveRegStringW(key.c_str(), L"Name", connection.Name.c_str(), 0);
    KbaSaveRegStringW(key.c_str(), L"Host", connection.Host.c_str(), 0);
    KbaSaveRegIntW(key.c_str(), L"Port", connection.Port, 0);
    KbaSaveRegStringW(key.c_str(), L"User", connection.User.c_str(), 0);
    if (passwordsHeld_[position]) StoreFtpPassword(connection.ID, FtpPassword::kAccount, connection.Pass);
    KbaSaveRegStringW(key.c_str(), L"Root", connection.Root.c_str(), 0);
    KbaSaveRegIntW(key.c_str(), L"URLType", connection.URLType, 0);
    KbaSaveRegStringW(key.c_str(), L"URL", connection.URL.c_str(), 0);
    KbaSaveRegIntW(key.c_str(), L"ProxyType", connection.ProxyType, 0);
    KbaSaveRegStringW(key.c_str(), L"ProxyHost", connection.ProxyHost.c_str(), 0);
    KbaSaveRegIntW(key.c_str(), L"ProxyPort", connection.ProxyPort, 0);
    KbaSaveRegStringW(key.c_str(), L"ProxyUser", connection.ProxyUser.c_str(), 0);
    if (passwordsHeld_[position]) StoreFtpPassword(connection.ID, FtpPassword::kProxy, connection.ProxyPass);
  }
  const int count = static_cast<int>(connections_.size());
  KbaSaveRegIntW(kKey, L"CountOfConnections", count, 0);
  for (int position = count; position < oldCount; ++position) {
    KbaDeleteRegKeyRecursiveW((std::wstring(kKey) + L"\\" + std::to_wstring(position)).c_str(), 0);
  }
}

BOOL CFtpConnMan::FindById(SFtpConnection& connection) const {
  const auto found = std::find_if(connections_.begin(), connections_.end(),
                                  [&](const SFtpConnection& stored) { return stored.ID == connection.ID; });
  if (found == connections_.end()) return FALSE;
  connection = *found;
  return TRUE;
}

BOOL CFtpConnMan::GetConnection(SFtpConnection& connection) const {
  if (!FindById(connection)) return FALSE;
  LoadFtpPassword(connection.ID, FtpPassword::kAccount, connection.Pass);
  LoadFtpPassword(connection.ID, FtpPassword::kProxy, connection.ProxyPass);
  return TRUE;
}

void CFtpConnMan::Attach(HWND list, HWND editButton, HWND deleteButton, int selectId) {
  list_ = list;
  editButton_ = editButton;
  deleteButton_ = deleteButton;
  Load();
  FillList(-1, selectId);
}

void CFtpConnMan::FillList(int position, int selectId) {
  if (list_ == nullptr) return;
  SendMessageW(list_, LB_RESETCONTENT, 0, 0);
  for (const SFtpConnection& connection : connections_) {
    const LRESULT row = SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(connection.Name.c_str()));
    SendMessageW(list_, LB_SETITEMDATA, static_cast<WPARAM>(row), connection.ID);
    if (connection.ID == selectId) SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  }
  const int count = static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0));
  if (SendMessageW(list_, LB_GETCURSEL, 0, 0) == LB_ERR && count > 0) {
    const int row = position == -1 ? 0 : std::min(position, count - 1);
    SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  }
  UpdateButtons();
}

void CFtpConnMan::UpdateButtons() {
  const BOOL selected = list_ != nullptr && SendMessageW(list_, LB_GETCURSEL, 0, 0) != LB_ERR;
  for (const HWND button : {editButton_, deleteButton_}) {
    if (button != nullptr) EnableWindow(button, selected);
  }
}

int CFtpConnMan::GetSelectedId() const {
  if (list_ == nullptr || !IsWindow(list_)) return -1;
  const LRESULT row = SendMessageW(list_, LB_GETCURSEL, 0, 0);
  if (row == LB_ERR) return -1;
  return static_cast<int>(SendMessageW(list_, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
}

std::vector<SFtpConnection>::iterator CFtpConnMan::FindSelected() {
  const int id = GetSelectedId();
  return std::find_if(connections_.begin(), connections_.end(),
                      [&](const SFtpConnection& stored) { return stored.ID == id; });
}

void CFtpConnMan::AppendEdited(SFtpConnection& connection) {
  connection.ID = 0;
  connections_.push_back(connection);
  passwordsHeld_.push_back(true);
  Save();
  FillList(static_cast<int>(connections_.size()) - 1, connections_.back().ID);
}

void CFtpConnMan::AddConnection() {
  if (list_ == nullptr || !IsWindow(list_)) return;
  SFtpConnection connection;
  if (CFtpConnManDlg::Edit(connection) == IDOK) AppendEdited(connection);
}

void CFtpConnMan::EditConnection() {
  if (list_ == nullptr || !IsWindow(list_)) return;
  const auto found = FindSelected();
  if (found == connections_.end()) return;
  // The editor shows the stored passwords; the list then holds them, so Save stores what the
  // user left in the fields.
  GetConnection(*found);
  passwordsHeld_[static_cast<size_t>(found - connections_.begin())] = true;
  const int id = found->ID;
  CFtpConnManDlg::Edit(*found);
  Save();
  FillList(-1, id);
}

void CFtpConnMan::CopyConnection() {
  if (list_ == nullptr || !IsWindow(list_)) return;
  SFtpConnection copy;
  copy.ID = GetSelectedId();
  if (!GetConnection(copy)) return;
  copy.ID = 0;
  if (CFtpConnManDlg::Edit(copy) == IDOK) AppendEdited(copy);
}

void CFtpConnMan::DeleteConnection() {
  if (list_ == nullptr || !IsWindow(list_)) return;
  const auto found = FindSelected();
  if (found == connections_.end()) return;
  const int id = found->ID;
  const size_t position = static_cast<size_t>(found - connections_.begin());
  connections_.erase(found);
  passwordsHeld_.erase(passwordsHeld_.begin() + static_cast<std::ptrdiff_t>(position));
  ForgetFtpPasswords(id);
  Save();
  FillList(static_cast<int>(position), -1);
}

std::wstring CFtpConnMan::FormatSummary(const SFtpConnection& connection) {
  std::wstring summary = connection.Name + L"\n";
  summary += connection.User.empty() ? L"" : connection.User + L"@";
  summary += connection.Host + L":" + std::to_wstring(connection.Port) + L"/" + connection.Root;
  if (!connection.URL.empty()) summary += L"\n" + connection.URL;
  return summary;
}
