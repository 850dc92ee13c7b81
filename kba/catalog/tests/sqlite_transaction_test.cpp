// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/sqlite_transaction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "kba/catalog/tests/catalog_test_support.h"
#include "tests/support/test_support.h"

namespace {

using kba_catalog_test::Database;
using kba_catalog_test::ExpectSqliteError;
using kba_catalog_test::QueryInt;

// A catalogue file with one table and two connections to it.
class TransactionTest : public ::testing::Test {
 protected:
  // Both connections are already open here, since members are initialised before the constructor's
  // body runs.
  TransactionTest() { KluSqlExec(db_, "CREATE TABLE t(x)"); }

  // Counting through the other connection sees committed rows only, so an insert still pending on
  // db_ does not show.
  int64_t Rows() { return QueryInt(other_, "SELECT count(*) FROM t"); }
  // The result code of a statement run on the other connection (0 when it succeeds).
  int OtherRuns(const char* sql) {
    try {
      // KluSqlExec stops at the first failure, so in "BEGIN IMMEDIATE; ROLLBACK" a refused BEGIN
      // is what gets reported and the ROLLBACK is not run.
      KluSqlExec(other_, sql);
      return SQLITE_OK;
    } catch (const SqliteException& error) {
      return error.code();
    }
  }

  // Members are initialised in the order of declaration, so the path has to stand before the two
  // connections that open it.
  std::filesystem::path path_ = kelvo::test::MakeTempDir("transaction") / "catalog.db";
  Database db_{path_};
  Database other_{path_};
  bool broken_ = false;
};

TEST_F(TransactionTest, EachKindBeginsItsTransactionAndTakesItsLocks) {
  struct Case {
    int32_t kind;
    int other_write;
    int other_read;
  };
  // Plain and deferred transactions take no lock until a statement needs one. Immediate reserves
  // the right to write but lets others read; exclusive shuts out readers too.
  const Case cases[] = {
      {kKluTransactionPlain, SQLITE_OK, SQLITE_OK},
      {kKluTransactionDeferred, SQLITE_OK, SQLITE_OK},
      {kKluTransactionImmediate, SQLITE_BUSY, SQLITE_OK},
      {kKluTransactionExclusive, SQLITE_BUSY, SQLITE_BUSY},
  };
  for (const Case& c : cases) {
    KluSqliteTransaction transaction(db_, c.kind, &broken_);
    EXPECT_TRUE(transaction.IsActive());
    // SQLite turns autocommit off between BEGIN and the end of the transaction, so 0 means that
    // one is really open on the connection.
    EXPECT_EQ(sqlite3_get_autocommit(db_), 0);
    // The other connection asks for the write lock and gives it straight back, so it holds nothing
    // when db_ commits.
    EXPECT_EQ(OtherRuns("BEGIN IMMEDIATE; ROLLBACK"), c.other_write) << c.kind;
    EXPECT_EQ(OtherRuns("SELECT count(*) FROM t"), c.other_read) << c.kind;
    transaction.Commit();
    EXPECT_FALSE(transaction.IsActive());
    EXPECT_NE(sqlite3_get_autocommit(db_), 0);
  }
}

TEST_F(TransactionTest, UnknownKindsAndMissingConnectionsAreMisuse) {
  for (int32_t kind : {-1, 4}) {
    ExpectSqliteError([&] { KluSqliteTransaction(db_, kind, &broken_); }, SQLITE_MISUSE);
  }
  ExpectSqliteError([&] { KluSqliteTransaction(nullptr, kKluTransactionPlain, &broken_); }, SQLITE_MISUSE);
  // Autocommit is still on, so none of the refused constructors left a transaction open.
  EXPECT_NE(sqlite3_get_autocommit(db_), 0);
}

TEST_F(TransactionTest, ABeginThatFailsThrowsItsCode) {
  KluSqlExec(other_, "BEGIN EXCLUSIVE");
  ExpectSqliteError([&] { KluSqliteTransaction(db_, kKluTransactionImmediate, &broken_); }, SQLITE_BUSY);
  KluSqlExec(other_, "ROLLBACK");
}

TEST_F(TransactionTest, CommittedChangesStay) {
  {
    KluSqliteTransaction transaction(db_, kKluTransactionPlain, &broken_);
    KluSqlExec(db_, "INSERT INTO t VALUES(1); INSERT INTO t VALUES(2)");
    transaction.Commit();
  }
  EXPECT_EQ(Rows(), 2);
  EXPECT_FALSE(broken_);
}

TEST_F(TransactionTest, ATransactionLeftByAnExceptionIsRolledBack) {
  try {
    KluSqliteTransaction transaction(db_, kKluTransactionPlain, &broken_);
    KluSqlExec(db_, "INSERT INTO t VALUES(1)");
    // No rollback is called here: the destructor does it as the exception leaves the block, before
    // the handler is entered.
    throw std::runtime_error("writer failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_NE(sqlite3_get_autocommit(db_), 0);
  EXPECT_EQ(Rows(), 0);
  EXPECT_FALSE(broken_);
}

TEST_F(TransactionTest, AnExplicitRollbackEndsTheTransaction) {
  KluSqliteTransaction transaction(db_, kKluTransactionPlain, &broken_);
  KluSqlExec(db_, "INSERT INTO t VALUES(1)");
  transaction.Rollback();
  EXPECT_FALSE(transaction.IsActive());
  EXPECT_EQ(Rows(), 0);
  // Once ended, the object refuses both calls itself with SQLITE_MISUSE.
  ExpectSqliteError([&] { transaction.Commit(); }, SQLITE_MISUSE);
  ExpectSqliteError([&] { transaction.Rollback(); }, SQLITE_MISUSE);
}

TEST_F(TransactionTest, AFailedCommitIsKeptAndThrownAndTheEndRollsBack) {
  {
    KluSqliteTransaction transaction(db_, kKluTransactionPlain, &broken_);
    KluSqlExec(db_, "INSERT INTO t VALUES(1)");
    // The explicit BEGIN makes the shared lock outlast the SELECT. The writer could still insert
    // beside it, but a commit needs the file to itself and so finds it busy.
    KluSqlExec(other_, "BEGIN; SELECT count(*) FROM t");  // a reader keeps its shared lock
    ExpectSqliteError([&] { transaction.Commit(); }, SQLITE_BUSY);
    EXPECT_EQ(transaction.last_commit_error(), SQLITE_BUSY);
    // A failed commit leaves the transaction open, so a caller could try again; here the
    // destructor rolls it back while the reader still holds its lock.
    EXPECT_TRUE(transaction.IsActive());
  }
  KluSqlExec(other_, "COMMIT");
  EXPECT_EQ(Rows(), 0);
  EXPECT_FALSE(broken_);
}

TEST_F(TransactionTest, ATransactionThatSqliteAlreadyRolledBackEndsQuietly) {
  {
    KluSqliteTransaction transaction(db_, kKluTransactionPlain, &broken_);
    // The ROLLBACK goes to SQLite directly, so the object does not learn that its transaction is
    // over. Its own Rollback still reaches SQLite and gets SQLITE_ERROR, not the SQLITE_MISUSE of
    // an object that knows it has ended. The destructor must then cope with having nothing left to
    // roll back.
    KluSqlExec(db_, "INSERT INTO t VALUES(1); ROLLBACK");
    ExpectSqliteError([&] { transaction.Rollback(); }, SQLITE_ERROR);
    EXPECT_EQ(transaction.last_rollback_error(), SQLITE_ERROR);
  }
  EXPECT_EQ(Rows(), 0);
  EXPECT_FALSE(broken_);
}

// Attempts that answer the given results in turn, recording how many were made.
struct ScriptedAttempts {
  std::vector<int> results;
  size_t made = 0;
  // at() throws when the script runs out, so a loop that tries too often fails the test instead of
  // reading past the end.
  int operator()() { return results.at(made++); }
};

TEST(KluRollBackUntilDone, WaitsInStepsOf50MillisecondsWhileBusy) {
  ScriptedAttempts attempts{{SQLITE_BUSY, SQLITE_BUSY, SQLITE_BUSY, SQLITE_DONE}};
  bool broken = false;
  int32_t last_rollback_error = 0;
  const auto start = std::chrono::steady_clock::now();
  // std::ref keeps the loop working on this object; with a copy, made would stay 0 here.
  KluRollBackUntilDone(std::ref(attempts), &broken, 0, last_rollback_error);
  // Three busy answers with 50 ms after each make at least 150 ms; the fourth attempt succeeds.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
  EXPECT_EQ(attempts.made, 4u);
  // The final success does not clear the last error.
  EXPECT_EQ(last_rollback_error, SQLITE_BUSY);
  EXPECT_FALSE(broken);
}

TEST(KluRollBackUntilDone, GivesUpAtTheTenthInternalErrorAndMarksTheConnectionBroken) {
  // The script has 5 + 2 + 5 = 12 answers, and the tenth internal error is the twelfth. Counting
  // the busy ones would stop the loop at 10 attempts, and starting afresh after them would run
  // past the end of the script.
  std::vector<int> results(5, SQLITE_INTERNAL);
  results.insert(results.end(), 2, SQLITE_BUSY);  // busy answers do not count towards the limit
  results.insert(results.end(), 5, SQLITE_INTERNAL);
  ScriptedAttempts attempts{results};
  bool broken = false;
  int32_t last_rollback_error = 0;
  KluRollBackUntilDone(std::ref(attempts), &broken, 0, last_rollback_error);
  EXPECT_EQ(attempts.made, results.size());
  EXPECT_EQ(last_rollback_error, SQLITE_INTERNAL);
  EXPECT_TRUE(broken);
}

TEST(KluRollBackUntilDoneDeathTest, AnyOtherFailureEndsTheProcessWithTheReport) {
  // The threadsafe style starts the test program anew for the child instead of only forking, so
  // threads of this process cannot disturb it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int32_t last_rollback_error = 0;
  // The commit error passed in is SQLITE_FULL, 13, and the attempt answers SQLITE_IOERR, 10; the
  // report must carry both, in that order.
  EXPECT_DEATH(KluRollBackUntilDone([] { return SQLITE_IOERR; }, nullptr, SQLITE_FULL, last_rollback_error),
               "WerCommitError: 13, WerRollbackError: 10\\.");
}

}  // namespace
