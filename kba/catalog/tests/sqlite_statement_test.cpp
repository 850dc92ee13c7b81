// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/sqlite_statement.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "kba/catalog/tests/catalog_test_support.h"

namespace {

using kba_catalog_test::Database;
using kba_catalog_test::ExpectSqliteError;
using kba_catalog_test::QueryInt;

TEST(SqliteStatement, BoundValuesReadBackWithTheirTypes) {
  Database db;
  // The columns have no declared type, so SQLite applies no affinity and each value keeps the
  // storage class it was bound with.
  KluSqlExec(db, "CREATE TABLE t(small, big, fraction, wide, narrow, bytes, absent)");
  // The text mixes accents, a character beyond 16 bits and a quote followed by SQL. Bound text is
  // data and never parsed, so the table is still there for the select below.
  const std::wstring wide = L"Žluťoučký kůň 😀 '); DROP TABLE t; --";
  const std::string narrow = "caf\xC3\xA9 \"quoted\" 'single'";
  // The zero byte comes first on purpose: a length measured as for a C string would be 0, while
  // length(bytes) below must answer 3.
  const char blob[] = {'\0', '\x01', '\xFF'};
  {
    KluSqliteStatement insert;
    insert.Prepare(db, "INSERT INTO t VALUES(?,?,?,?,?,?,?)");
    // Parameters are numbered from 1 and result columns from 0, so what is bound as 1 here is read
    // back as column 0.
    insert.BindInt(1, std::numeric_limits<int32_t>::min());
    insert.BindInt64(2, std::numeric_limits<int64_t>::max());
    insert.BindDouble(3, 0.1);
    insert.BindText(4, wide);
    // A binding by reference needs its bytes to outlive the statement; narrow is declared outside
    // the block, so it does.
    insert.BindTextUtf8(5, narrow, SqliteBinding::kReference);
    insert.BindBlob(6, blob, sizeof blob, SqliteBinding::kCopy);
    insert.BindNull(7);
    EXPECT_EQ(insert.Step(), SQLITE_DONE);
  }
  KluSqliteStatement select;
  select.Prepare(db, "SELECT small, big, fraction, wide, narrow, length(bytes), absent, typeof(absent) FROM t");
  ASSERT_EQ(select.Step(), SQLITE_ROW);
  EXPECT_EQ(select.ColumnInt(0), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(select.ColumnInt64(1), std::numeric_limits<int64_t>::max());
  // The double 0.1 is narrowed to float when read, so it equals 0.1f and would not equal the
  // double 0.1.
  EXPECT_EQ(select.ColumnFloat(2), 0.1f);
  EXPECT_EQ(select.ColumnText(3), wide);
  EXPECT_EQ(select.ColumnTextUtf8(4), narrow);
  EXPECT_EQ(select.ColumnInt(5), 3);
  // A NULL reads as empty text, so the text alone cannot tell the two apart; the typeof column
  // that follows does.
  EXPECT_EQ(select.ColumnText(6), L"");
  EXPECT_EQ(select.ColumnTextUtf8(7), "null");
  EXPECT_EQ(select.Step(), SQLITE_DONE);
}

TEST(SqliteStatement, EmptyTextIsBoundAsTextNotNull) {
  Database db;
  KluSqliteStatement select;
  select.Prepare(db, "SELECT typeof(?), typeof(?)");
  select.BindText(1, L"");
  // A default string_view has a null data pointer, and sqlite3_bind_text given a null pointer
  // binds NULL. The wrapper therefore has to hand SQLite a pointer that is not null even for no
  // characters.
  select.BindTextUtf8(2, std::string_view(), SqliteBinding::kCopy);
  ASSERT_EQ(select.Step(), SQLITE_ROW);
  EXPECT_EQ(select.ColumnTextUtf8(0), "text");
  EXPECT_EQ(select.ColumnTextUtf8(1), "text");
}

TEST(SqliteStatement, CallsWithoutStatementOrConnectionFailAsMisuse) {
  Database db;
  KluSqliteStatement empty;
  // The calls up to ColumnTextUtf8 use a statement that was never prepared; the last four pass a
  // null connection or null SQL. Null SQL is misuse, unlike an empty string, which prepares to
  // nothing and runs as SQLITE_DONE in the tests further down.
  const std::function<void()> calls[] = {
      [&] { empty.Step(); },
      [&] { empty.Reset(); },
      [&] { empty.BindInt(1, 1); },
      [&] { empty.BindInt64(1, 1); },
      [&] { empty.BindDouble(1, 1); },
      [&] { empty.BindNull(1); },
      [&] { empty.BindText(1, L"x"); },
      [&] { empty.BindTextUtf8(1, "x", SqliteBinding::kCopy); },
      [&] { empty.BindBlob(1, "x", 1, SqliteBinding::kCopy); },
      [&] { empty.ColumnInt(0); },
      [&] { empty.ColumnInt64(0); },
      [&] { empty.ColumnFloat(0); },
      [&] { empty.ColumnText(0); },
      [&] { empty.ColumnTextUtf8(0); },
      [&] { empty.Prepare(nullptr, "SELECT 1"); },
      [&] { empty.Prepare(db, nullptr); },
      [&] { KluSqlExec(nullptr, "SELECT 1"); },
      [&] { KluSqlExec(db, nullptr); },
  };
  for (const auto& call : calls) ExpectSqliteError(call, SQLITE_MISUSE);
}

TEST(SqliteStatement, PreparingIntoAUsedSlotIsMisuseAndKeepsTheStatement) {
  Database db;
  KluSqliteStatement statement;
  statement.Prepare(db, "SELECT 7");
  // The refusal must come before the slot's handle is touched: the step that follows still answers
  // 7, not 8.
  ExpectSqliteError([&] { statement.Prepare(db, "SELECT 8"); }, SQLITE_MISUSE);
  ASSERT_EQ(statement.Step(), SQLITE_ROW);
  EXPECT_EQ(statement.ColumnInt(0), 7);
}

TEST(SqliteStatement, FailuresCarrySqliteResultCodes) {
  Database db;
  KluSqlExec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY)");
  KluSqlExec(db, "INSERT INTO t VALUES(1)");
  ExpectSqliteError([&] { KluSqliteStatement().Prepare(db, "SELEKT 1"); }, SQLITE_ERROR);
  // The row with key 1 is already there, so the primary key refuses a second one.
  ExpectSqliteError([&] { KluSqlExec(db, "INSERT INTO t VALUES(1)"); }, SQLITE_CONSTRAINT);
  KluSqliteStatement statement;
  statement.Prepare(db, "SELECT ?");
  // The statement has a single parameter, so index 2 is past the end.
  ExpectSqliteError([&] { statement.BindInt(2, 1); }, SQLITE_RANGE);
  try {
    KluSqlExec(db, "SELEKT 1");
  } catch (const SqliteException& error) {
    // The text does not describe the failure, so callers have to tell failures apart by the code.
    EXPECT_STREQ(error.what(), "sqlite exception");
  }
}

TEST(SqliteStatement, ResetKeepsBindingsAndRunsAgain) {
  Database db;
  KluSqliteStatement statement;
  statement.Prepare(db, "SELECT ? * 2");
  statement.BindInt(1, 21);
  ASSERT_EQ(statement.Step(), SQLITE_ROW);
  // Only the position goes back to the start; the 21 stays bound and gives 42 again. Had the
  // binding been lost, NULL * 2 would read as 0.
  statement.Reset();
  ASSERT_EQ(statement.Step(), SQLITE_ROW);
  EXPECT_EQ(statement.ColumnInt(0), 42);
}

// The statements prepared on the connection and not finalised.
int PreparedStatements(sqlite3* db) {
  int count = 0;
  // A null statement asks for the first one on the connection. Finalised statements drop out of
  // this walk, so the count shows what a cache or a wrapper still holds.
  for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) ++count;
  return count;
}

// A cached statement is prepared once; it comes back reset and without its bindings, and one
// still in use is not handed out twice.
TEST(SqliteStatement, CachedStatementsComeBackResetAndUnbound) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  const auto statements = [db] { return PreparedStatements(db); };
  {
    // The cache is declared before the statements that borrow from it, so they are destroyed first
    // and can still give their handles back.
    KluStatementCache cache;
    {
      KluSqliteStatement statement;
      statement.Prepare(cache, db, "SELECT ?");
      statement.BindInt(1, 7);
      ASSERT_EQ(statement.Step(), SQLITE_ROW);  // left in the middle of its rows
      KluSqliteStatement meanwhile;
      // The first handle is still out, so the same text has to be prepared a second time. When
      // both come back at the end of the block, only one is kept.
      meanwhile.Prepare(cache, db, "SELECT ?");
      EXPECT_NE(meanwhile.handle(), statement.handle());
    }
    EXPECT_EQ(statements(), 1);  // one of the text is kept
    // The handle is noted while it lies in the cache, so that the comparison below proves reuse
    // and not merely an equal count.
    const sqlite3_stmt* kept = sqlite3_next_stmt(db, nullptr);
    KluSqliteStatement again;
    again.Prepare(cache, db, "SELECT ?");
    EXPECT_EQ(again.handle(), kept);
    // The query has one row and was left standing on it. Without the reset this step would answer
    // SQLITE_DONE, and without the unbinding the column would still be 7.
    ASSERT_EQ(again.Step(), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_type(again.handle(), 0), SQLITE_NULL);
  }
  EXPECT_EQ(statements(), 0);  // the cache finalised what it kept
  // sqlite3_close answers SQLITE_BUSY while any statement is not finalised, so this is a second
  // check that nothing leaked.
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

// A cache with a limit keeps that many statements; one more given back is finalised.
TEST(SqliteStatement, CacheKeepsNoMoreStatementsThanItsLimit) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  const auto statements = [db] { return PreparedStatements(db); };
  {
    // Each statement goes back at the end of its round: the first two fill the cache, and the
    // third finds it full and is finalised.
    KluStatementCache cache(2);
    for (const char* sql : {"SELECT 1", "SELECT 2", "SELECT 3"}) {
      KluSqliteStatement statement;
      statement.Prepare(cache, db, sql);
      ASSERT_EQ(statement.Step(), SQLITE_ROW);
    }
    EXPECT_EQ(statements(), 2);
    KluSqliteStatement first;
    first.Prepare(cache, db, "SELECT 1");
    // If "SELECT 1" had been the one dropped, preparing it again beside the two kept would make
    // the count 3.
    EXPECT_EQ(statements(), 2);  // taken from the cache, not prepared anew
  }
  EXPECT_EQ(statements(), 0);
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

TEST(SqliteStatement, TextWithoutAStatementLeavesTheSlotEmpty) {
  Database db;
  // SQLite accepts each of these texts but makes no statement from it, so Prepare succeeds and the
  // caller has to ask IsPrepared before stepping.
  for (const char* sql : {"", "   ", "-- only a comment"}) {
    KluSqliteStatement statement;
    statement.Prepare(db, sql);
    EXPECT_FALSE(statement.IsPrepared()) << sql;
  }
}

TEST(KluSqlExec, RunsEveryStatementInOrderAndAnswersTheLastStepResult) {
  struct Case {
    const char* sql;
    int result;
    const char* log;
  };
  // The result is that of the last statement actually stepped: the empty piece and the comment
  // after "SELECT 1;" leave SQLITE_ROW standing, and text with nothing to step answers
  // SQLITE_DONE.
  const Case cases[] = {
      {"INSERT INTO log VALUES('a'); INSERT INTO log VALUES('b'); SELECT group_concat(x, '') FROM log", SQLITE_ROW,
       "ab"},
      {"INSERT INTO log VALUES('a');\n INSERT INTO log VALUES('b');\n INSERT INTO log VALUES('c');", SQLITE_DONE,
       "abc"},
      {"SELECT 1; ; -- trailing comment", SQLITE_ROW, ""},
      {"", SQLITE_DONE, ""},
  };
  for (const Case& c : cases) {
    // A new database for each case keeps the log of one from showing up in the next.
    Database db;
    KluSqlExec(db, "CREATE TABLE log(x)");
    EXPECT_EQ(KluSqlExec(db, c.sql), c.result) << c.sql;
    KluSqliteStatement log;
    // group_concat over no rows is NULL; coalesce turns that into the empty log that the last two
    // cases expect.
    log.Prepare(db, "SELECT coalesce(group_concat(x, ''), '') FROM log");
    ASSERT_EQ(log.Step(), SQLITE_ROW);
    EXPECT_EQ(log.ColumnTextUtf8(0), c.log) << c.sql;
  }
}

TEST(KluSqlExec, StopsAtTheFirstFailingStatement) {
  Database db;
  KluSqlExec(db, "CREATE TABLE log(x)");
  // The statements are prepared and run one by one with no transaction around them, so the first
  // insert stays when the second piece fails to parse, and the third is never reached. The count
  // is therefore 1, not 0 or 2.
  ExpectSqliteError([&] { KluSqlExec(db, "INSERT INTO log VALUES(1); SELEKT; INSERT INTO log VALUES(2)"); },
                    SQLITE_ERROR);
  EXPECT_EQ(QueryInt(db, "SELECT count(*) FROM log"), 1);
}

}  // namespace
