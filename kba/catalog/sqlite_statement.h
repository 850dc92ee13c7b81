// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's thin layer over SQLite: an exception that carries SQLite's result code, a
// prepared statement, and a runner for texts of several statements. Values reach SQLite only
// as bound parameters; nothing here pastes a value into SQL text.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_map>

// The error of the catalogue's SQLite layer. The code is SQLite's result code of the failed
// call, SQLITE_MISUSE (21) for a missing statement or connection or a call in the wrong state,
// SQLITE_ERROR (1) for a logical failure of the catalogue, SQLITE_NOMEM (7) when memory runs out.
class SqliteException : public std::exception {
 public:
  explicit SqliteException(int32_t code) : code_(code) {}
  const char* what() const noexcept override { return "sqlite exception"; }
  int32_t code() const { return code_; }

 private:
  int32_t code_;
};

// How SQLite keeps a bound text or blob: its own copy, or a reference to the caller's bytes,
// which must then stay unchanged until the parameter is bound again or the statement finalised.
enum class SqliteBinding { kCopy, kReference };

class KluStatementCache;

// One prepared statement, finalised when it leaves scope. Every call throws SqliteException:
// SQLITE_MISUSE when no statement is prepared, else the code that SQLite gave.
class KluSqliteStatement {
 public:
  KluSqliteStatement() = default;
  ~KluSqliteStatement();
  KluSqliteStatement(const KluSqliteStatement&) = delete;
  KluSqliteStatement& operator=(const KluSqliteStatement&) = delete;

  // Prepares the first statement of the UTF-8 text. A text without a statement (empty, blank,
  // only a comment) leaves the slot empty; `tail`, when given, receives the rest of the text.
  // SQLITE_MISUSE when the slot is in use or the connection or the text is missing.
  void Prepare(sqlite3* db, const char* sql, const char** tail = nullptr);
  // The same for a text of one statement, taken from the cache when it was prepared before;
  // it goes back there, reset and without bindings, when this slot lets it go.
  void Prepare(KluStatementCache& cache, sqlite3* db, const char* sql);
  void Finalize();
  // Puts the statement back to its start; the bindings stay.
  void Reset();
  bool IsPrepared() const { return statement_ != nullptr; }
  sqlite3_stmt* handle() const { return statement_; }

  // Parameter indexes count from 1. Wide text is stored as the UTF-8 text it converts to and is
  // always copied, since the converted text is the layer's own.
  void BindText(int index, std::wstring_view text);
  void BindTextUtf8(int index, std::string_view text, SqliteBinding binding);
  void BindBlob(int index, const void* data, size_t size, SqliteBinding binding);
  void BindInt(int index, int32_t value);
  void BindInt64(int index, int64_t value);
  void BindDouble(int index, double value);
  void BindNull(int index);

  // Runs the statement one step: SQLITE_ROW or SQLITE_DONE; any other code is thrown.
  int Step();

  // Columns of the current row, counted from 0. NULL reads as 0 or empty text.
  int32_t ColumnInt(int column) const;
  int64_t ColumnInt64(int column) const;
  float ColumnFloat(int column) const;  // the stored double, narrowed
  std::wstring ColumnText(int column) const;
  std::string ColumnTextUtf8(int column) const;
  // The column's UTF-8 text where SQLite keeps it, valid until the next step.
  std::string_view ColumnTextView(int column) const;

 private:
  sqlite3_stmt* Required() const;
  void CheckBind(int result) const;

  sqlite3_stmt* statement_ = nullptr;
  KluStatementCache* cache_ = nullptr;
  const char* cached_sql_ = nullptr;
};

// The prepared statements of one connection that a frequent operation uses again, by their
// text, at most `limit` of them. Cleared before the connection closes.
class KluStatementCache {
 public:
  explicit KluStatementCache(size_t limit = SIZE_MAX) : limit_(limit) {}
  ~KluStatementCache() { Clear(); }
  KluStatementCache(const KluStatementCache&) = delete;
  KluStatementCache& operator=(const KluStatementCache&) = delete;

  // The kept statement of the text (null when there is none), which leaves the cache.
  sqlite3_stmt* Take(const char* sql);
  void Keep(const char* sql, sqlite3_stmt* statement);
  // Finalises every kept statement.
  void Clear();

 private:
  size_t limit_;
  std::unordered_map<std::string, sqlite3_stmt*> kept_;
};

// Runs a text of several statements: each is prepared, stepped once (a row or the end is
// accepted, anything else thrown), finalised, and the rest of the text follows. Returns the
// step result of the last statement, SQLITE_DONE when the text holds none.
int KluSqlExec(sqlite3* db, const char* sql);
