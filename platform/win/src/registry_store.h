// SPDX-License-Identifier: GPL-3.0-or-later
// The registry's storage: one SQLite database per hive, with a tree of keys and their
// typed values. Names are kept as spelled and found through their simple upper-case form.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

struct sqlite3;

namespace kp {

using RegistryKeyId = int64_t;

// Every hive has one root key with this id.
constexpr RegistryKeyId kRegistryRootKey = 1;

// A failure inside the store; the exported calls turn it into their result code.
struct RegistryError {
  LONG code;
};

struct RegistryValue {
  std::wstring name;
  DWORD type = 0;
  std::string data;  // the stored bytes; strings are UTF-16LE
};

struct RegistrySubkey {
  std::wstring name;
  uint64_t last_write = 0;  // a FILETIME as one number
};

struct SqliteCloser {
  void operator()(sqlite3* db) const;
};
using SqliteConnection = std::unique_ptr<sqlite3, SqliteCloser>;

// One unit of work on a hive. It holds the hive's lock and a database transaction: a write
// session (BEGIN IMMEDIATE) keeps its changes only when committed; a read session sees one
// consistent state. Every failure throws RegistryError.
class RegistrySession {
 public:
  RegistrySession(std::unique_lock<std::mutex> lock, sqlite3* db, bool write);
  ~RegistrySession();
  RegistrySession(const RegistrySession&) = delete;
  RegistrySession& operator=(const RegistrySession&) = delete;

  bool KeyExists(RegistryKeyId key);
  std::optional<RegistryKeyId> FindSubkey(RegistryKeyId parent, std::wstring_view name);
  RegistryKeyId AddSubkey(RegistryKeyId parent, std::wstring_view name);
  bool HasSubkeys(RegistryKeyId key);
  std::optional<RegistrySubkey> SubkeyAt(RegistryKeyId key, DWORD index);
  std::vector<RegistrySubkey> Subkeys(RegistryKeyId key);
  uint64_t LastWriteTime(RegistryKeyId key);

  std::optional<RegistryValue> FindValue(RegistryKeyId key, std::wstring_view name);
  std::optional<RegistryValue> ValueAt(RegistryKeyId key, DWORD index);
  std::vector<RegistryValue> Values(RegistryKeyId key);
  void SetValue(RegistryKeyId key, std::wstring_view name, DWORD type, std::string_view data);
  bool DeleteValue(RegistryKeyId key, std::wstring_view name);

  // Deletes everything below the key, and the key itself when asked.
  void DeleteTree(RegistryKeyId key, bool with_key);

  void Commit();

 private:
  void Touch(RegistryKeyId key);

  std::unique_lock<std::mutex> lock_;
  sqlite3* db_;
  bool open_ = false;
};

// One hive: its database file, opened on first use and shared by every thread of the
// process. A forked child opens its own connection: a database connection must not be used
// on both sides of a fork. A database that does not exist yet reads as an empty hive and is created by the
// first write; a hive whose folder is not writable refuses writes with ERROR_ACCESS_DENIED.
class RegistryHive {
 public:
  RegistryHive(std::filesystem::path folder, mode_t folder_mode);
  RegistryHive(const RegistryHive&) = delete;
  RegistryHive& operator=(const RegistryHive&) = delete;

  RegistrySession Read();
  RegistrySession Write();

 private:
  enum class Mode { kClosed, kEmpty, kReadOnly, kReadWrite };

  void ForgetInheritedConnection();
  void OpenForReading();
  void OpenForWriting();
  void OpenExisting();
  bool FolderWritable() const;

  std::mutex mutex_;
  std::filesystem::path folder_;
  std::filesystem::path file_;
  mode_t folder_mode_;
  Mode mode_ = Mode::kClosed;
  SqliteConnection connection_;
  pid_t owner_ = 0;  // the process that opened the connection
};

// The hives of this process: the user's and the machine's.
RegistryHive& UserRegistryHive();
RegistryHive& MachineRegistryHive();

}  // namespace kp
