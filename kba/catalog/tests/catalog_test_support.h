// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers of the catalogue's tests: a connection that closes itself and a check for the
// result code of a SqliteException.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>

#include "kba/catalog/sqlite_statement.h"

namespace kba_catalog_test {

class Database {
 public:
  // An in-memory database, or the file at the path (created when missing).
  explicit Database(const std::filesystem::path& path = ":memory:") {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
    }
  }
  ~Database() { sqlite3_close(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  operator sqlite3*() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

inline void ExpectSqliteError(const std::function<void()>& call, int32_t code) {
  try {
    call();
    ADD_FAILURE() << "no SqliteException, expected code " << code;
  } catch (const SqliteException& error) {
    EXPECT_EQ(error.code(), code);
  }
}

// The single value of a query that answers one row.
inline int64_t QueryInt(sqlite3* db, const char* sql) {
  KluSqliteStatement statement;
  statement.Prepare(db, sql);
  EXPECT_EQ(statement.Step(), SQLITE_ROW) << sql;
  return statement.ColumnInt64(0);
}

}  // namespace kba_catalog_test
