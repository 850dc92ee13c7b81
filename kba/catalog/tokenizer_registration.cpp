// SPDX-License-Identifier: GPL-3.0-or-later
// The FTS3 tokenizer modules of the catalogue, one per registered tokenizer, and their
// registration on a connection.
#include <array>
#include <utility>

#include "kba/catalog/fts_tokenizer.h"
#include "kba/catalog/sqlite_statement.h"
#include "kba/catalog/tokenizers.h"
#include "platform/com/hresult.h"
#include "platform/win/module.h"

namespace {

// Creating a tokenizer reads its noise-word file from the running program's folder (not the
// folder of this library).
template <size_t Row>
int CreateRow(int, const char* const*, sqlite3_tokenizer** out) {
  return FtsCreate(RegisteredTokenizers()[Row], kp::ProgramDirectory(), out);
}

template <size_t... Rows>
constexpr std::array<sqlite3_tokenizer_module, sizeof...(Rows)> MakeModules(std::index_sequence<Rows...>) {
  return {{{0, &CreateRow<Rows>, &FtsDestroy, &FtsOpen, &FtsClose, &FtsNext}...}};
}

constexpr std::array<sqlite3_tokenizer_module, kRegisteredTokenizerCount> kModules =
    MakeModules(std::make_index_sequence<kRegisteredTokenizerCount>{});

void RegisterModule(sqlite3* db, const char* name, const sqlite3_tokenizer_module* module) {
  KluSqliteStatement statement;
  statement.Prepare(db, "SELECT fts3_tokenizer(?,?)");
  if (!statement.IsPrepared()) throw SqliteException(SQLITE_MISUSE);
  statement.BindTextUtf8(1, name, SqliteBinding::kReference);
  // The module's address, in the machine's own byte order; the statement ends before it does.
  statement.BindBlob(2, &module, sizeof module, SqliteBinding::kReference);
  statement.Step();
}

// SQL text that names an address as a tokenizer could make SQLite call arbitrary code. SQLite
// accepts a registration whose arguments are bound parameters even with the SQL-text form
// switched off, so the catalogue switches that form off on its connections.
void RefuseRegistrationsFromSqlText(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
}

}  // namespace

HRESULT KluRegisterTokenizers(sqlite3* db) {
  if (!db) return E_NOTIMPL;
  RefuseRegistrationsFromSqlText(db);
  try {
    for (size_t row = 0; row < kRegisteredTokenizerCount; ++row) {
      RegisterModule(db, RegisteredTokenizers()[row].name, &kModules[row]);
    }
  } catch (const SqliteException&) {
    return E_FAIL;
  }
  return S_OK;
}
