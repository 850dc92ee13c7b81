// SPDX-License-Identifier: GPL-3.0-or-later
// One transaction on a catalogue connection, with a fixed policy for a transaction that ends
// unfinished: it is rolled back, retrying while SQLite is busy or reports an internal error.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>

#include "kba/catalog/sqlite_statement.h"

// The kinds of begin statement.
enum KluTransactionKind : int32_t {
  kKluTransactionPlain = 0,      // "BEGIN TRANSACTION": writers
  kKluTransactionDeferred = 1,   // "BEGIN DEFERRED TRANSACTION"
  kKluTransactionImmediate = 2,  // "BEGIN IMMEDIATE TRANSACTION"
  kKluTransactionExclusive = 3,  // "BEGIN EXCLUSIVE TRANSACTION": creating and clearing a database
};

class KluSqliteTransaction {
 public:
  // Begins a transaction of the kind; another kind throws SQLITE_MISUSE, a failed begin its
  // code. `broken` is the connection owner's flag (may be null), set when a rollback at the end
  // has to be given up; the transaction never clears it.
  KluSqliteTransaction(sqlite3* db, int32_t kind, bool* broken);
  // Rolls back a transaction that is still active, by the rules of KluRollBackUntilDone.
  ~KluSqliteTransaction();
  KluSqliteTransaction(const KluSqliteTransaction&) = delete;
  KluSqliteTransaction& operator=(const KluSqliteTransaction&) = delete;

  // Both need an active transaction (else SQLITE_MISUSE). A failure is kept as the last commit
  // (or rollback) error and thrown; success ends the transaction.
  void Commit();
  void Rollback();

  bool IsActive() const { return active_; }
  int32_t last_commit_error() const { return last_commit_error_; }
  int32_t last_rollback_error() const { return last_rollback_error_; }

 private:
  void Finish(KluSqliteStatement& statement, int32_t& last_error);
  int AttemptRollbackAtEnd();

  sqlite3* db_;
  bool* broken_;
  bool active_ = false;
  KluSqliteStatement commit_;
  KluSqliteStatement rollback_;
  int32_t last_commit_error_ = 0;
  int32_t last_rollback_error_ = 0;
};

// The end of an unfinished transaction. `attempt` rolls back once and answers SQLite's result
// code. SQLITE_BUSY: wait 50 ms and try again, without limit. SQLITE_INTERNAL: wait 50 ms and
// try again, but after the tenth such failure set the broken flag (when given) and give up.
// Any other failure cannot be recovered: the process ends through KluFailFast with the text
// "WerCommitError: <commit code>, WerRollbackError: <rollback code>.". Each failure is kept in
// `last_rollback_error`.
void KluRollBackUntilDone(const std::function<int()>& attempt, bool* broken, int32_t last_commit_error,
                          int32_t& last_rollback_error);
