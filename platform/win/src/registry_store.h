// SPDX-License-Identifier: GPL-3.0-or-later
// The registry's storage: one SQLite database per hive, with a tree of keys and their
// typed values. Names are kept as spelled and found through their simple upper-case form.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/win/types.h"

struct sqlite3;
struct sqlite3_stmt;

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

// The statements a hive's connection has prepared, kept while the connection lasts: settings
// are read in many small sessions, and preparing a statement anew cost more than running it.
// A statement is taken out while in use, so two in use at once never share one.
class RegistryStatements {
 public:
  RegistryStatements() = default;
  ~RegistryStatements() { Clear(); }
  RegistryStatements(const RegistryStatements&) = delete;
  RegistryStatements& operator=(const RegistryStatements&) = delete;

  // An idle statement of this text, or nullptr when there is none.
  sqlite3_stmt* Take(const std::string& sql);
  // Puts a statement that has been reset back; one of the same text already there is finalized.
  void Give(std::string sql, sqlite3_stmt* statement);
  // Finalizes every kept statement, before their connection closes.
  void Clear();
  // Forgets the kept statements untouched: they belong to a connection of another process.
  void Abandon() { idle_.clear(); }

 private:
  std::unordered_map<std::string, sqlite3_stmt*> idle_;
};

// What reads found of the key tree while the hive showed one state: within one read
// transaction, or over many while no other connection committed and this process added or
// deleted no key. A key found, or found missing, stays so in that state: a run of settings
// reads below one path then walks that path once instead of once a read.
class RegistryKeyLookups {
 public:
  // Keeps what was found while the hive's data version, as a read transaction now sees it, is
  // the one it was found at; forgets it otherwise.
  void KeepFor(int64_t data_version);
  // The subkey of that folded name below the parent as found before (an empty inner value when
  // it was missing), or nothing when it was not looked up.
  std::optional<std::optional<RegistryKeyId>> Subkey(RegistryKeyId parent, const std::string& folded) const;
  void RememberSubkey(RegistryKeyId parent, std::string folded, std::optional<RegistryKeyId> found);
  bool KnownToExist(RegistryKeyId key) const { return existing_.count(key) != 0; }
  void RememberExists(RegistryKeyId key) { existing_.insert(key); }
  // Forgets everything, when the transaction the lookups were made in ends or this process
  // changes the key tree.
  void Clear();

 private:
  struct PairHash {
    size_t operator()(const std::pair<RegistryKeyId, std::string>& key) const;
  };
  std::unordered_map<std::pair<RegistryKeyId, std::string>, std::optional<RegistryKeyId>, PairHash> subkeys_;
  std::unordered_set<RegistryKeyId> existing_;
  std::optional<int64_t> data_version_;  // the state the lookups were made in, when known
};

// How a session stands in its database transaction: its own read or write transaction, a
// savepoint inside a write batch's transaction, or joined to a batch's transaction as it is.
enum class RegistrySessionKind { kRead, kWrite, kSavepoint, kJoined };

// One unit of work on a hive. It holds the hive's lock (or runs on a batch that holds it) and
// a database transaction: a write session (BEGIN IMMEDIATE, or a savepoint in a batch) keeps
// its changes only when committed; a read session sees one consistent state. Every failure
// throws RegistryError. A session joined to a read batch is given the batch's key lookups; a
// read or write session of its own is given the hive's lookups kept between sessions, which it
// first checks against the state its transaction sees, and clears when it adds or deletes keys
// or rolls its writes back.
class RegistrySession {
 public:
  RegistrySession(std::unique_lock<std::mutex> lock, sqlite3* db, RegistryStatements& statements,
                  RegistrySessionKind kind, RegistryKeyLookups* lookups = nullptr);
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

  void Run(const char* sql);
  void CheckKeptLookups();

  std::unique_lock<std::mutex> lock_;
  sqlite3* db_;
  RegistryStatements* statements_;
  RegistrySessionKind kind_;
  RegistryKeyLookups* lookups_;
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

  // A batch: the sessions the calling thread opens until EndBatch run in one transaction, and
  // the hive's lock is held for all of them. In a write batch each write session is a
  // savepoint, undone alone when its call fails; the whole is committed by EndBatch. In a read
  // batch the reads share one consistent state; a write ends it, commits on its own, and the
  // reads after it start a new one. BeginBatch throws RegistryError when it cannot start.
  void BeginBatch(bool write);
  // Commits the batch's transaction; answers the failure when that, or an earlier part of the
  // batch's transaction, was lost.
  LONG EndBatch() noexcept;
  bool BatchedHere() const { return batch_thread_.load() == std::this_thread::get_id(); }

 private:
  enum class Mode { kClosed, kEmpty, kReadOnly, kReadWrite };

  RegistrySession JoinBatch(bool write);

  void ForgetInheritedConnection();
  void OpenForReading();
  void OpenForWriting();
  void OpenExisting();
  bool FolderWritable() const;
  void Connect(SqliteConnection connection);

  std::mutex mutex_;
  std::filesystem::path folder_;
  std::filesystem::path file_;
  mode_t folder_mode_;
  Mode mode_ = Mode::kClosed;
  SqliteConnection connection_;
  RegistryStatements statements_;  // declared after the connection, so finalized before it closes
  RegistryKeyLookups lookups_;  // of a read batch's open transaction
  RegistryKeyLookups read_lookups_;  // of the sessions outside batches, while the hive stays as they saw it
  pid_t owner_ = 0;  // the process that opened the connection
  // The batch: the thread that runs one, and what only that thread touches while it runs.
  std::atomic<std::thread::id> batch_thread_{};
  std::unique_lock<std::mutex> batch_lock_;
  bool batch_write_ = false;
  bool batch_open_ = false;  // its transaction has begun
  bool batch_lost_ = false;  // SQLite rolled its transaction back after a failure
};

// The hives of this process: the user's and the machine's.
RegistryHive& UserRegistryHive();
RegistryHive& MachineRegistryHive();

}  // namespace kp
