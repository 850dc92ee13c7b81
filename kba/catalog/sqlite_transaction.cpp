// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/sqlite_transaction.h"

#include <string>

#include "kba/catalog/fail_fast.h"
#include "platform/win/process.h"

namespace {

// Carries one transaction from its begin statement to a commit or a rollback. The constructor
// begins it, Commit and Rollback both go through Finish, and the destructor rolls back whatever is
// still active, using the retry loop at the end. The active flag links these steps: it is set
// after a successful begin and cleared once the transaction is over. This table is indexed by the
// transaction kind, so its order must match the enum.
constexpr const char* kBeginStatements[] = {
    "BEGIN TRANSACTION",
    "BEGIN DEFERRED TRANSACTION",
    "BEGIN IMMEDIATE TRANSACTION",
    "BEGIN EXCLUSIVE TRANSACTION",
};
constexpr int32_t kBeginKinds = sizeof kBeginStatements / sizeof kBeginStatements[0];

constexpr DWORD kRetryMilliseconds = 50;
constexpr int kInternalFailureLimit = 10;

bool Succeeded(int result) { return result == SQLITE_OK || result == SQLITE_DONE || result == SQLITE_ROW; }

std::wstring FailureReport(int32_t commit_error, int32_t rollback_error) {
  return L"WerCommitError: " + std::to_wstring(commit_error) + L", WerRollbackError: " +
         std::to_wstring(rollback_error) + L".";
}

}  // namespace

KluSqliteTransaction::KluSqliteTransaction(sqlite3* db, int32_t kind, bool* broken) : db_(db), broken_(broken) {
  // Both are prepared before the begin, so a failure here throws while no transaction is open; a
  // constructor that throws gets no destructor call to roll back.
  commit_.Prepare(db, "COMMIT TRANSACTION");
  rollback_.Prepare(db, "ROLLBACK TRANSACTION");
  if (kind < 0 || kind >= kBeginKinds) throw SqliteException(SQLITE_MISUSE);
  KluSqlExec(db, kBeginStatements[kind]);
  active_ = true;
}

KluSqliteTransaction::~KluSqliteTransaction() {
  if (active_) {
    KluRollBackUntilDone([this] { return AttemptRollbackAtEnd(); }, broken_, last_commit_error_, last_rollback_error_);
    active_ = false;
  }
  commit_.Finalize();
  rollback_.Finalize();
}

void KluSqliteTransaction::Commit() { Finish(commit_, last_commit_error_); }

void KluSqliteTransaction::Rollback() { Finish(rollback_, last_rollback_error_); }

void KluSqliteTransaction::Finish(KluSqliteStatement& statement, int32_t& last_error) {
  if (!active_ || !commit_.IsPrepared() || !rollback_.IsPrepared()) throw SqliteException(SQLITE_MISUSE);
  // An earlier attempt may have failed partway, so both statements return to their start. After a
  // failure the transaction stays active, and the caller may try again or leave the rollback to
  // the destructor.
  commit_.Reset();
  rollback_.Reset();
  try {
    statement.Step();
  } catch (const SqliteException& error) {
    last_error = error.code();
    throw;
  }
  active_ = false;
}

int KluSqliteTransaction::AttemptRollbackAtEnd() {
  // SQLite rolls a transaction back by itself after some failures (a full disk, an I/O error,
  // memory running out). Then nothing is left to roll back, and ROLLBACK would only report
  // that no transaction is active.
  if (sqlite3_get_autocommit(db_)) return SQLITE_DONE;
  try {
    rollback_.Reset();
    return rollback_.Step();
  } catch (const SqliteException& error) {
    // Returned rather than thrown, since this runs inside the destructor and the retry loop
    // decides by the code.
    return error.code();
  }
}

void KluRollBackUntilDone(const std::function<int()>& attempt, bool* broken, int32_t last_commit_error,
                          int32_t& last_rollback_error) {
  int internal_failures = 0;
  for (;;) {
    const int result = attempt();
    if (Succeeded(result)) return;
    last_rollback_error = result;
    // The count covers the whole loop, and busy results in between do not reset it. Nine internal
    // failures each lead to a 50 ms wait; the tenth gives up at once.
    if (result == SQLITE_INTERNAL && ++internal_failures >= kInternalFailureLimit) {
      if (broken) *broken = true;
      return;
    }
    if (result != SQLITE_BUSY && result != SQLITE_INTERNAL) {
      KluFailFast(FailureReport(last_commit_error, last_rollback_error));
    }
    Sleep(kRetryMilliseconds);
  }
}
