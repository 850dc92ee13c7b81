// SPDX-License-Identifier: GPL-3.0-or-later
// Schema of a hive database (user_version 1):
//   keys(id, parent, name, folded, last_write): the key tree; the root has id 1 and no parent.
//     "folded" is the simple upper-case form of the name (UTF-8) and is unique per parent;
//     ids are never reused, so a handle to a deleted key can never reach a newer one.
//   key_values(key, name, folded, type, data): the values of a key, unique by folded name.
// Names keep their spelling in "name"; lookups and the enumeration order use "folded".
#include "platform/win/src/registry_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/win/clock.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace kp {
namespace {

// Windows' registry failure codes that have no name in errors.h.
constexpr LONG kErrorRegistryIoFailed = 1016;

constexpr int kSchemaVersion = 1;
// How long a statement waits for another process's write transaction before it gives up.
constexpr int kBusyTimeoutMs = 10000;

constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS keys ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  parent INTEGER REFERENCES keys (id),"
    "  name TEXT NOT NULL,"
    "  folded TEXT NOT NULL,"
    "  last_write INTEGER NOT NULL,"
    "  UNIQUE (parent, folded));"
    "CREATE TABLE IF NOT EXISTS key_values ("
    "  key INTEGER NOT NULL REFERENCES keys (id),"
    "  name TEXT NOT NULL,"
    "  folded TEXT NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY (key, folded)) WITHOUT ROWID;"
    "INSERT OR IGNORE INTO keys (id, parent, name, folded, last_write) VALUES (1, NULL, '', '', 0);";

LONG ErrorFromSqlite(int result) {
  switch (result & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_LOCK_VIOLATION;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_CANTOPEN:
      return ERROR_CANTOPEN;
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_IOERR:
      return kErrorRegistryIoFailed;
    default:
      return ERROR_BADDB;  // corrupt, not a database, or not our schema
  }
}

[[noreturn]] void Fail(LONG code) { throw RegistryError{code}; }

void Check(int result) {
  if (result != SQLITE_OK) Fail(ErrorFromSqlite(result));
}

void Execute(sqlite3* db, const char* sql) { Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

// A prepared statement; every value reaches SQL as a bound parameter. With a connection's
// kept statements it is taken from them, or prepared to be kept, and goes back to them reset.
class Statement {
 public:
  Statement(sqlite3* db, std::string sql, RegistryStatements* kept = nullptr) : kept_(kept), sql_(std::move(sql)) {
    statement_ = kept_ ? kept_->Take(sql_) : nullptr;
    if (statement_) return;
    const unsigned flags = kept_ ? SQLITE_PREPARE_PERSISTENT : 0;
    Check(sqlite3_prepare_v3(db, sql_.data(), static_cast<int>(sql_.size()), flags, &statement_, nullptr));
  }
  ~Statement() {
    if (!kept_ || !statement_) {
      sqlite3_finalize(statement_);
      return;
    }
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    kept_->Give(std::move(sql_), statement_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, int64_t value) {
    Check(sqlite3_bind_int64(statement_, index, value));
    return *this;
  }
  Statement& BindText(int index, std::string_view text) {
    Check(sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
  }
  // A non-null pointer even for no bytes, so that an empty value is an empty blob, not NULL.
  Statement& BindBlob(int index, std::string_view bytes) {
    Check(sqlite3_bind_blob64(statement_, index, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    return *this;
  }

  // True while a row is ready.
  bool Step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result != SQLITE_DONE) Fail(ErrorFromSqlite(result));
    return false;
  }
  void Run() {
    while (Step()) {
    }
  }

  int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }
  std::wstring Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? Utf8ToWide(std::string_view(text, sqlite3_column_bytes(statement_, column))) : std::wstring();
  }
  std::string Blob(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    return bytes ? std::string(bytes, sqlite3_column_bytes(statement_, column)) : std::string();
  }

 private:
  RegistryStatements* kept_;
  std::string sql_;
  sqlite3_stmt* statement_ = nullptr;
};

std::string Utf8(std::wstring_view name) { return WideToUtf8(name); }
std::string Folded(std::wstring_view name) { return WideToUtf8(ToUpperSimple(name)); }

// The current time as a FILETIME count.
int64_t FileTimeNow() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return static_cast<int64_t>(FileTimeTicks(now));
}

RegistryValue ValueFromRow(const Statement& row) {
  return RegistryValue{row.Text(0), static_cast<DWORD>(row.Integer(1)), row.Blob(2)};
}

RegistrySubkey SubkeyFromRow(const Statement& row) {
  return RegistrySubkey{row.Text(0), static_cast<uint64_t>(row.Integer(1))};
}

// ---- Opening a database ----

SqliteConnection OpenConnection(const std::string& name, int flags) {
  sqlite3* raw = nullptr;
  const int result = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  SqliteConnection db(raw);  // owns the handle even when the open failed
  Check(result);
  Check(sqlite3_busy_timeout(db.get(), kBusyTimeoutMs));
  return db;
}

int SchemaVersion(sqlite3* db) {
  Statement version(db, "PRAGMA user_version");
  return version.Step() ? static_cast<int>(version.Integer(0)) : 0;
}

// True when the database already holds this layout's tables and root key. It only reads, so a
// program starting while another one writes need not wait for the writer to finish.
bool SchemaCurrent(sqlite3* db) {
  if (SchemaVersion(db) != kSchemaVersion) return false;
  Statement tables(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('keys', 'key_values')");
  if (!tables.Step() || tables.Integer(0) != 2) return false;
  Statement root(db, "SELECT 1 FROM keys WHERE id = 1");
  return root.Step();
}

// Creates the tables when they are missing; refuses a database of a newer layout.
void PrepareSchema(sqlite3* db) {
  Execute(db, "BEGIN IMMEDIATE");
  try {
    const int version = SchemaVersion(db);
    if (version > kSchemaVersion) Fail(ERROR_BADDB);
    Execute(db, kSchema);
    if (version < kSchemaVersion) Execute(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    Execute(db, "COMMIT");
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

SqliteConnection OpenReadWrite(const std::filesystem::path& file) {
  SqliteConnection db = OpenConnection(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // WAL lets the suite's programs read while one of them writes, and survives a crash of any.
  Execute(db.get(), "PRAGMA journal_mode = WAL");
  Execute(db.get(), "PRAGMA synchronous = NORMAL");
  if (!SchemaCurrent(db.get())) PrepareSchema(db.get());
  return db;
}

// The file name as a URI path: everything but unreserved characters and '/' is escaped.
std::string UriPath(const std::filesystem::path& file) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char c : file.string()) {
    const auto byte = static_cast<unsigned char>(c);
    const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alphanumeric || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri.push_back(c);
    } else {
      uri += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  return uri;
}

bool Readable(sqlite3* db) {
  try {
    Statement probe(db, "SELECT id FROM keys LIMIT 1");
    probe.Step();
    return true;
  } catch (const RegistryError& error) {
    if (error.code == ERROR_BADDB) throw;
    return false;
  }
}

// A WAL database in a folder that we cannot write can be read only while its shared-memory
// file exists; otherwise it is read as an immutable file, which is what it is for us.
SqliteConnection OpenReadOnly(const std::filesystem::path& file) {
  constexpr int kFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
  SqliteConnection db = OpenConnection(UriPath(file) + "?mode=ro", kFlags);
  if (Readable(db.get())) return db;
  db = OpenConnection(UriPath(file) + "?mode=ro&immutable=1", kFlags);
  if (!Readable(db.get())) Fail(ERROR_CANTREAD);
  return db;
}

// The stand-in for a hive whose database does not exist yet: the schema with its root key.
SqliteConnection OpenEmpty() {
  SqliteConnection db = OpenConnection(":memory:", SQLITE_OPEN_READWRITE);
  Execute(db.get(), kSchema);
  return db;
}

bool FileExists(const std::filesystem::path& file) {
  std::error_code error;
  return !file.empty() && std::filesystem::exists(file, error);
}

// ---- Where the hives live ----

std::filesystem::path AbsoluteEnvironmentPath(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return {};
  return value;
}

std::filesystem::path UserConfigFolder() {
  std::filesystem::path folder = AbsoluteEnvironmentPath("XDG_CONFIG_HOME");
  if (!folder.empty()) return folder;
  const std::filesystem::path home = AbsoluteEnvironmentPath("HOME");
  return home.empty() ? home : home / ".config";
}

std::filesystem::path UserHiveFolder() {
  const std::filesystem::path config = UserConfigFolder();
  return config.empty() ? config : config / "kelvo";
}

std::filesystem::path MachineHiveFolder() {
  const char* value = std::getenv("KELVO_MACHINE_DIR");
  if (!value || !*value) return "/etc/kelvo";
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::absolute(value, error);
  return error ? std::filesystem::path() : folder;
}

}  // namespace

void SqliteCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

// ---- RegistryStatements ----

sqlite3_stmt* RegistryStatements::Take(const std::string& sql) {
  const auto found = idle_.find(sql);
  if (found == idle_.end()) return nullptr;
  sqlite3_stmt* statement = found->second;
  idle_.erase(found);
  return statement;
}

void RegistryStatements::Give(std::string sql, sqlite3_stmt* statement) {
  if (!idle_.emplace(std::move(sql), statement).second) sqlite3_finalize(statement);
}

void RegistryStatements::Clear() {
  for (const auto& kept : idle_) sqlite3_finalize(kept.second);
  idle_.clear();
}

// ---- RegistryKeyLookups ----

size_t RegistryKeyLookups::PairHash::operator()(const std::pair<RegistryKeyId, std::string>& key) const {
  return std::hash<std::string>()(key.second) ^ std::hash<RegistryKeyId>()(key.first);
}

std::optional<std::optional<RegistryKeyId>> RegistryKeyLookups::Subkey(RegistryKeyId parent,
                                                                       const std::string& folded) const {
  const auto found = subkeys_.find({parent, folded});
  if (found == subkeys_.end()) return std::nullopt;
  return found->second;
}

void RegistryKeyLookups::RememberSubkey(RegistryKeyId parent, std::string folded,
                                        std::optional<RegistryKeyId> found) {
  subkeys_.emplace(std::make_pair(parent, std::move(folded)), found);
  if (found) RememberExists(*found);
}

void RegistryKeyLookups::KeepFor(int64_t data_version) {
  if (data_version_ != data_version) Clear();
  data_version_ = data_version;
}

void RegistryKeyLookups::Clear() {
  subkeys_.clear();
  existing_.clear();
  data_version_.reset();
}

// ---- RegistrySession ----

RegistrySession::RegistrySession(std::unique_lock<std::mutex> lock, sqlite3* db, RegistryStatements& statements,
                                 RegistrySessionKind kind, RegistryKeyLookups* lookups)
    : lock_(std::move(lock)), db_(db), statements_(&statements), kind_(kind), lookups_(lookups) {
  if (kind_ == RegistrySessionKind::kJoined) return;
  if (kind_ == RegistrySessionKind::kSavepoint) {
    Run("SAVEPOINT call");
  } else {
    Run(kind_ == RegistrySessionKind::kWrite ? "BEGIN IMMEDIATE" : "BEGIN");
  }
  open_ = true;
  if (lookups_) CheckKeptLookups();
}

// The data version changes whenever another connection, of this process or another, has
// committed since this connection last looked; this connection's own changes to the key tree
// clear the lookups. Asking for it starts the read transaction, so the lookups hold for what
// the session reads.
void RegistrySession::CheckKeptLookups() {
  try {
    Statement version(db_, "PRAGMA data_version", statements_);
    if (!version.Step()) throw RegistryError{kErrorRegistryIoFailed};
    lookups_->KeepFor(version.Integer(0));
  } catch (const RegistryError&) {
    lookups_->Clear();
    lookups_ = nullptr;
  }
}

RegistrySession::~RegistrySession() {
  if (!open_) return;
  try {
    if (kind_ == RegistrySessionKind::kSavepoint) {
      Run("ROLLBACK TO call");
      Run("RELEASE call");
    } else {
      Run("ROLLBACK");
    }
    // What a write session found of its own keys is gone with them.
    if (lookups_ && kind_ == RegistrySessionKind::kWrite) lookups_->Clear();
  } catch (const RegistryError&) {
    // Nothing is kept of a transaction that cannot be rolled back either.
  }
}

void RegistrySession::Commit() {
  if (open_) Run(kind_ == RegistrySessionKind::kSavepoint ? "RELEASE call" : "COMMIT");
  open_ = false;
}

void RegistrySession::Run(const char* sql) { Statement(db_, sql, statements_).Run(); }

bool RegistrySession::KeyExists(RegistryKeyId key) {
  if (lookups_ && lookups_->KnownToExist(key)) return true;
  const bool exists = Statement(db_, "SELECT 1 FROM keys WHERE id = ?1", statements_).Bind(1, key).Step();
  if (lookups_ && exists) lookups_->RememberExists(key);
  return exists;
}

std::optional<RegistryKeyId> RegistrySession::FindSubkey(RegistryKeyId parent, std::wstring_view name) {
  std::string folded = Folded(name);
  if (lookups_) {
    if (const auto known = lookups_->Subkey(parent, folded)) return *known;
  }
  Statement find(db_, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2", statements_);
  find.Bind(1, parent).BindText(2, folded);
  const std::optional<RegistryKeyId> found = find.Step() ? std::optional(find.Integer(0)) : std::nullopt;
  if (lookups_) lookups_->RememberSubkey(parent, std::move(folded), found);
  return found;
}

RegistryKeyId RegistrySession::AddSubkey(RegistryKeyId parent, std::wstring_view name) {
  if (lookups_) lookups_->Clear();
  Statement(db_, "INSERT INTO keys (parent, name, folded, last_write) VALUES (?1, ?2, ?3, ?4)", statements_)
      .Bind(1, parent)
      .BindText(2, Utf8(name))
      .BindText(3, Folded(name))
      .Bind(4, FileTimeNow())
      .Run();
  const RegistryKeyId id = sqlite3_last_insert_rowid(db_);
  Touch(parent);
  return id;
}

bool RegistrySession::HasSubkeys(RegistryKeyId key) {
  return Statement(db_, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1", statements_).Bind(1, key).Step();
}

std::optional<RegistrySubkey> RegistrySession::SubkeyAt(RegistryKeyId key, DWORD index) {
  Statement find(db_, "SELECT name, last_write FROM keys WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2",
                 statements_);
  find.Bind(1, key).Bind(2, index);
  if (!find.Step()) return std::nullopt;
  return SubkeyFromRow(find);
}

std::vector<RegistrySubkey> RegistrySession::Subkeys(RegistryKeyId key) {
  Statement list(db_, "SELECT name, last_write FROM keys WHERE parent = ?1 ORDER BY folded", statements_);
  list.Bind(1, key);
  std::vector<RegistrySubkey> subkeys;
  while (list.Step()) subkeys.push_back(SubkeyFromRow(list));
  return subkeys;
}

uint64_t RegistrySession::LastWriteTime(RegistryKeyId key) {
  Statement find(db_, "SELECT last_write FROM keys WHERE id = ?1", statements_);
  find.Bind(1, key);
  return find.Step() ? static_cast<uint64_t>(find.Integer(0)) : 0;
}

std::optional<RegistryValue> RegistrySession::FindValue(RegistryKeyId key, std::wstring_view name) {
  Statement find(db_, "SELECT name, type, data FROM key_values WHERE key = ?1 AND folded = ?2", statements_);
  find.Bind(1, key).BindText(2, Folded(name));
  if (!find.Step()) return std::nullopt;
  return ValueFromRow(find);
}

std::optional<RegistryValue> RegistrySession::ValueAt(RegistryKeyId key, DWORD index) {
  Statement find(db_, "SELECT name, type, data FROM key_values WHERE key = ?1 ORDER BY folded LIMIT 1 OFFSET ?2",
                 statements_);
  find.Bind(1, key).Bind(2, index);
  if (!find.Step()) return std::nullopt;
  return ValueFromRow(find);
}

std::vector<RegistryValue> RegistrySession::Values(RegistryKeyId key) {
  Statement list(db_, "SELECT name, type, data FROM key_values WHERE key = ?1 ORDER BY folded", statements_);
  list.Bind(1, key);
  std::vector<RegistryValue> values;
  while (list.Step()) values.push_back(ValueFromRow(list));
  return values;
}

// Overwriting a value keeps the spelling of its name, as the first writer gave it.
void RegistrySession::SetValue(RegistryKeyId key, std::wstring_view name, DWORD type, std::string_view data) {
  Statement(db_,
            "INSERT INTO key_values (key, name, folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5) "
            "ON CONFLICT (key, folded) DO UPDATE SET type = excluded.type, data = excluded.data", statements_)
      .Bind(1, key)
      .BindText(2, Utf8(name))
      .BindText(3, Folded(name))
      .Bind(4, type)
      .BindBlob(5, data)
      .Run();
  Touch(key);
}

bool RegistrySession::DeleteValue(RegistryKeyId key, std::wstring_view name) {
  Statement(db_, "DELETE FROM key_values WHERE key = ?1 AND folded = ?2", statements_)
      .Bind(1, key)
      .BindText(2, Folded(name))
      .Run();
  if (sqlite3_changes(db_) == 0) return false;
  Touch(key);
  return true;
}

void RegistrySession::DeleteTree(RegistryKeyId key, bool with_key) {
  if (lookups_) lookups_->Clear();
  constexpr char kBelow[] =
      "WITH RECURSIVE below (id) AS ("
      "  SELECT id FROM keys WHERE parent = ?1"
      "  UNION ALL SELECT keys.id FROM keys JOIN below ON keys.parent = below.id) ";
  Statement(db_, std::string(kBelow) + "DELETE FROM key_values WHERE key = ?1 OR key IN below", statements_)
      .Bind(1, key)
      .Run();
  Statement(db_, std::string(kBelow) + "DELETE FROM keys WHERE (?2 AND id = ?1) OR id IN below", statements_)
      .Bind(1, key)
      .Bind(2, with_key ? 1 : 0)
      .Run();
  if (!with_key) Touch(key);
}

void RegistrySession::Touch(RegistryKeyId key) {
  Statement(db_, "UPDATE keys SET last_write = ?2 WHERE id = ?1", statements_)
      .Bind(1, key)
      .Bind(2, FileTimeNow())
      .Run();
}

// ---- RegistryHive ----

RegistryHive::RegistryHive(std::filesystem::path folder, mode_t folder_mode)
    : folder_(std::move(folder)),
      file_(folder_.empty() ? folder_ : folder_ / "registry.db"),
      folder_mode_(folder_mode) {}

RegistrySession RegistryHive::Read() {
  if (BatchedHere()) return JoinBatch(false);
  std::unique_lock<std::mutex> lock(mutex_);
  ForgetInheritedConnection();
  if (mode_ == Mode::kClosed || mode_ == Mode::kEmpty) OpenForReading();
  return RegistrySession(std::move(lock), connection_.get(), statements_, RegistrySessionKind::kRead, &read_lookups_);
}

RegistrySession RegistryHive::Write() {
  if (BatchedHere()) return JoinBatch(true);
  std::unique_lock<std::mutex> lock(mutex_);
  ForgetInheritedConnection();
  if (mode_ != Mode::kReadWrite) OpenForWriting();
  return RegistrySession(std::move(lock), connection_.get(), statements_, RegistrySessionKind::kWrite, &read_lookups_);
}

void RegistryHive::BeginBatch(bool write) {
  std::unique_lock<std::mutex> lock(mutex_);
  ForgetInheritedConnection();
  if (write && mode_ != Mode::kReadWrite) OpenForWriting();
  if (!write && (mode_ == Mode::kClosed || mode_ == Mode::kEmpty)) OpenForReading();
  Statement(connection_.get(), write ? "BEGIN IMMEDIATE" : "BEGIN", &statements_).Run();
  lookups_.Clear();
  batch_lock_ = std::move(lock);
  batch_write_ = write;
  batch_open_ = true;
  batch_lost_ = false;
  batch_thread_.store(std::this_thread::get_id());
}

LONG RegistryHive::EndBatch() noexcept {
  batch_thread_.store(std::thread::id());
  const std::unique_lock<std::mutex> lock = std::move(batch_lock_);
  sqlite3* db = connection_.get();
  LONG result = batch_lost_ ? kErrorRegistryIoFailed : ERROR_SUCCESS;
  if (batch_open_ && !sqlite3_get_autocommit(db)) {
    try {
      Statement(db, "COMMIT", &statements_).Run();
    } catch (const RegistryError& error) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      result = error.code;
    }
  }
  batch_open_ = false;
  lookups_.Clear();
  return result;
}

// The batch already holds the lock, so the session takes none.
RegistrySession RegistryHive::JoinBatch(bool write) {
  sqlite3* db = connection_.get();
  if (write) read_lookups_.Clear();
  if (batch_write_) {
    if (!write) return RegistrySession({}, db, statements_, RegistrySessionKind::kJoined);
    // Outside a transaction a savepoint begins one of its own, which commits with its call.
    if (sqlite3_get_autocommit(db)) batch_lost_ = true;
    return RegistrySession({}, db, statements_, RegistrySessionKind::kSavepoint);
  }
  if (!write) {
    if (!batch_open_) Statement(db, "BEGIN", &statements_).Run();
    batch_open_ = true;
    return RegistrySession({}, db, statements_, RegistrySessionKind::kJoined, &lookups_);
  }
  // A read transaction could not become a write one once another process has written since.
  // What its reads found holds no longer once the write, or another process's, has been made.
  lookups_.Clear();
  if (batch_open_) Statement(db, "COMMIT", &statements_).Run();
  batch_open_ = false;
  if (mode_ != Mode::kReadWrite) OpenForWriting();
  return RegistrySession({}, connection_.get(), statements_, RegistrySessionKind::kWrite);
}

// In a child forked after the connection was opened, the connection still belongs to the
// parent: closing it here could disturb the parent's database files, so it is let go untouched
// and the child opens its own on first use.
void RegistryHive::ForgetInheritedConnection() {
  const pid_t self = getpid();
  if (owner_ == self) return;
  if (owner_ != 0) {
    statements_.Abandon();
    static_cast<void>(connection_.release());
  }
  Connect(nullptr);
  mode_ = Mode::kClosed;
  owner_ = self;
}

// Until another program creates the database, reading it finds an empty hive.
void RegistryHive::OpenForReading() {
  if (FileExists(file_)) {
    OpenExisting();
    return;
  }
  if (mode_ == Mode::kEmpty) return;
  Connect(OpenEmpty());
  mode_ = Mode::kEmpty;
}

void RegistryHive::OpenExisting() {
  const bool writable = FolderWritable() && access(file_.c_str(), R_OK | W_OK) == 0;
  Connect(writable ? OpenReadWrite(file_) : OpenReadOnly(file_));
  mode_ = writable ? Mode::kReadWrite : Mode::kReadOnly;
}

void RegistryHive::OpenForWriting() {
  if (mode_ == Mode::kReadOnly || folder_.empty()) Fail(ERROR_ACCESS_DENIED);
  std::error_code error;
  if (std::filesystem::create_directories(folder_, error)) chmod(folder_.c_str(), folder_mode_);
  if (!FolderWritable()) Fail(ERROR_ACCESS_DENIED);
  if (FileExists(file_) && access(file_.c_str(), R_OK | W_OK) != 0) Fail(ERROR_ACCESS_DENIED);
  Connect(OpenReadWrite(file_));
  mode_ = Mode::kReadWrite;
}

// The statements of the connection replaced are finalized with it.
void RegistryHive::Connect(SqliteConnection connection) {
  statements_.Clear();
  read_lookups_.Clear();
  connection_ = std::move(connection);
}

// The database can be written when its folder takes new files (the WAL and its index).
bool RegistryHive::FolderWritable() const { return !folder_.empty() && access(folder_.c_str(), W_OK | X_OK) == 0; }

RegistryHive& UserRegistryHive() {
  static RegistryHive hive(UserHiveFolder(), 0700);
  return hive;
}

RegistryHive& MachineRegistryHive() {
  static RegistryHive hive(MachineHiveFolder(), 0755);
  return hive;
}

}  // namespace kp
