// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/sqlite_statement.h"

#include <new>

#include "platform/win/text.h"

namespace {

// Turns failed SQLite calls into SqliteException and manages who owns a prepared statement. A slot
// is filled by Prepare, then bound, stepped and read; those calls fetch the handle through
// Required, which throws when the slot is empty. Finalize empties the slot: it destroys the handle
// or, when a cache was used, hands it back for the next Prepare of the same text. A handle
// therefore belongs to one slot or to the cache, not to both.
sqlite3_destructor_type Lifetime(SqliteBinding binding) {
  return binding == SqliteBinding::kCopy ? SQLITE_TRANSIENT : SQLITE_STATIC;
}

std::string_view TextOf(sqlite3_stmt* statement, int column) {
  // The text must be fetched before its length: fetching may convert the value to UTF-8, and
  // sqlite3_column_bytes then counts the converted bytes.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (!text) return {};
  return {text, static_cast<size_t>(sqlite3_column_bytes(statement, column))};
}

}  // namespace

KluSqliteStatement::~KluSqliteStatement() { Finalize(); }

void KluSqliteStatement::Prepare(sqlite3* db, const char* sql, const char** tail) {
  if (statement_ || !db || !sql) throw SqliteException(SQLITE_MISUSE);
  const int result = sqlite3_prepare_v2(db, sql, -1, &statement_, tail);
  if (result != SQLITE_OK) {
    Finalize();
    throw SqliteException(result);
  }
}

void KluSqliteStatement::Prepare(KluStatementCache& cache, sqlite3* db, const char* sql) {
  if (statement_ || !db || !sql) throw SqliteException(SQLITE_MISUSE);
  // Take removes the entry, so a second slot asking for the same text meanwhile prepares a handle
  // of its own instead of sharing this one.
  statement_ = cache.Take(sql);
  if (!statement_) Prepare(db, sql);
  // Set only once preparing has succeeded, so a throw leaves no link to the cache. Both the cache
  // and the SQL text are kept as plain pointers and must outlive this slot's hold on the
  // statement.
  cache_ = &cache;
  cached_sql_ = sql;
}

void KluSqliteStatement::Finalize() {
  if (cache_ && statement_) {
    // The reset ends the run and any read it held open; clearing then drops pointers to callers'
    // bytes bound by reference.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    cache_->Keep(cached_sql_, statement_);
  } else {
    // Finalising null does nothing, so Finalize may be called on an empty slot or repeatedly.
    sqlite3_finalize(statement_);
  }
  statement_ = nullptr;
  cache_ = nullptr;
}

sqlite3_stmt* KluStatementCache::Take(const char* sql) {
  const auto found = kept_.find(sql);
  if (found == kept_.end()) return nullptr;
  sqlite3_stmt* statement = found->second;
  kept_.erase(found);
  return statement;
}

void KluStatementCache::Keep(const char* sql, sqlite3_stmt* statement) {
  try {
    // With a limit of 2 and two texts kept, a third is not stored and falls through to be
    // finalised. Running out of memory ends the same way, because this is reached from a
    // destructor, which must not throw.
    if (kept_.size() < limit_ && kept_.emplace(sql, statement).second) return;
  } catch (const std::bad_alloc&) {
  }
  sqlite3_finalize(statement);  // one of the text is kept already, or there is no room
}

void KluStatementCache::Clear() {
  for (const auto& [sql, statement] : kept_) sqlite3_finalize(statement);
  kept_.clear();
}

void KluSqliteStatement::Reset() { sqlite3_reset(Required()); }

sqlite3_stmt* KluSqliteStatement::Required() const {
  if (!statement_) throw SqliteException(SQLITE_MISUSE);
  return statement_;
}

void KluSqliteStatement::CheckBind(int result) const {
  if (result != SQLITE_OK) throw SqliteException(result);
}

void KluSqliteStatement::BindText(int index, std::wstring_view text) {
  BindTextUtf8(index, kp::WideToUtf8(text), SqliteBinding::kCopy);
}

void KluSqliteStatement::BindTextUtf8(int index, std::string_view text, SqliteBinding binding) {
  sqlite3_stmt* statement = Required();
  // An empty view may carry no pointer, and SQLite binds a null pointer as NULL, not as text.
  const char* data = text.data() ? text.data() : "";
  CheckBind(sqlite3_bind_text64(statement, index, data, text.size(), Lifetime(binding), SQLITE_UTF8));
}

void KluSqliteStatement::BindBlob(int index, const void* data, size_t size, SqliteBinding binding) {
  sqlite3_stmt* statement = Required();
  CheckBind(sqlite3_bind_blob64(statement, index, data, size, Lifetime(binding)));
}

void KluSqliteStatement::BindInt(int index, int32_t value) { CheckBind(sqlite3_bind_int(Required(), index, value)); }

void KluSqliteStatement::BindInt64(int index, int64_t value) {
  CheckBind(sqlite3_bind_int64(Required(), index, value));
}

void KluSqliteStatement::BindDouble(int index, double value) {
  CheckBind(sqlite3_bind_double(Required(), index, value));
}

void KluSqliteStatement::BindNull(int index) { CheckBind(sqlite3_bind_null(Required(), index)); }

int KluSqliteStatement::Step() {
  const int result = sqlite3_step(Required());
  if (result != SQLITE_ROW && result != SQLITE_DONE) throw SqliteException(result);
  return result;
}

int32_t KluSqliteStatement::ColumnInt(int column) const { return sqlite3_column_int(Required(), column); }

int64_t KluSqliteStatement::ColumnInt64(int column) const { return sqlite3_column_int64(Required(), column); }

float KluSqliteStatement::ColumnFloat(int column) const {
  return static_cast<float>(sqlite3_column_double(Required(), column));
}

std::wstring KluSqliteStatement::ColumnText(int column) const { return kp::Utf8ToWide(TextOf(Required(), column)); }

std::string KluSqliteStatement::ColumnTextUtf8(int column) const { return std::string(ColumnTextView(column)); }

std::string_view KluSqliteStatement::ColumnTextView(int column) const { return TextOf(Required(), column); }

int KluSqlExec(sqlite3* db, const char* sql) {
  if (!db || !sql) throw SqliteException(SQLITE_MISUSE);
  int result = SQLITE_DONE;
  const char* rest = sql;
  while (*rest) {
    KluSqliteStatement statement;
    const char* tail = nullptr;
    statement.Prepare(db, rest, &tail);
    // For "BEGIN; -- note" the second pass prepares nothing, so the result stays the SQLITE_DONE
    // of BEGIN.
    if (statement.IsPrepared()) result = statement.Step();
    // A tail that has not moved would repeat the same text forever.
    if (!tail || tail == rest) break;
    rest = tail;
  }
  return result;
}
