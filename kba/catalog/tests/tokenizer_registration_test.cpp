// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "kba/catalog/sqlite_statement.h"
#include "kba/catalog/tests/catalog_test_support.h"
#include "kba/catalog/tokenizers.h"
#include "platform/com/hresult.h"

namespace {

using kba_catalog_test::Database;
using kba_catalog_test::ExpectSqliteError;
using kba_catalog_test::QueryInt;

// True when the connection knows the tokenizer name.
bool IsRegistered(sqlite3* db, const char* name) {
  KluSqliteStatement statement;
  statement.Prepare(db, "SELECT fts3_tokenizer(?)");
  statement.BindTextUtf8(1, name, SqliteBinding::kCopy);
  try {
    // The one-argument form of fts3_tokenizer raises an SQL error for an unknown name, so a step
    // that does not throw is the whole answer; the returned value is not looked at.
    statement.Step();
    return true;
  } catch (const SqliteException&) {
    return false;
  }
}

// Full-text tables name their tokenizer in the table's declaration, which takes no parameters;
// the names here are the catalogue's own constants.
void CreateTable(sqlite3* db, const std::string& table, const char* tokenizer) {
  KluSqlExec(db, ("CREATE VIRTUAL TABLE " + table + " USING fts4(name, tokenize=" + tokenizer + ")").c_str());
}

// Puts a semicolon after the first column of each row, so an empty result means no match and two
// hits cannot run together.
std::string Matches(sqlite3* db, const char* query, const std::wstring& pattern) {
  KluSqliteStatement statement;
  statement.Prepare(db, query);
  statement.BindText(1, pattern);
  std::string result;
  while (statement.Step() == SQLITE_ROW) result += statement.ColumnTextUtf8(0) + ";";
  return result;
}

TEST(TokenizerRegistration, RegistersEveryTokenizerForFullTextTables) {
  Database db;
  ASSERT_EQ(KluRegisterTokenizers(db), S_OK);
  int table = 0;
  for (const TokenizerRow& row : RegisteredTokenizers()) {
    EXPECT_TRUE(IsRegistered(db, row.name)) << row.name;
    // Creating the table makes SQLite call the module's create function, so this checks more than
    // the name. The counter gives each table its own name: t0, t1 and so on.
    EXPECT_NO_THROW(CreateTable(db, "t" + std::to_string(table++), row.name)) << row.name;
  }
}

TEST(TokenizerRegistration, RegistrationsBelongToTheirConnection) {
  Database registered;
  Database other;
  ASSERT_EQ(KluRegisterTokenizers(registered), S_OK);
  EXPECT_FALSE(IsRegistered(other, "kelvo_neutral"));
  ExpectSqliteError([&] { CreateTable(other, "t", "kelvo_neutral"); }, SQLITE_ERROR);
}

TEST(TokenizerRegistration, ANullConnectionIsNotImplemented) { EXPECT_EQ(KluRegisterTokenizers(nullptr), E_NOTIMPL); }

TEST(TokenizerRegistration, StopsAtTheFirstFailureAndKeepsEarlierRegistrations) {
  Database db;
  int calls = 0;
  // Refuses the third call of fts3_tokenizer.
  sqlite3_set_authorizer(
      db,
      [](void* counter, int action, const char*, const char* function, const char*, const char*) {
        // The action is tested first because the name may be null for other actions, and a
        // std::string cannot be built from null.
        if (action != SQLITE_FUNCTION || std::string(function) != "fts3_tokenizer") return SQLITE_OK;
        return ++*static_cast<int*>(counter) == 3 ? SQLITE_DENY : SQLITE_OK;
      },
      &calls);
  EXPECT_EQ(KluRegisterTokenizers(db), E_FAIL);
  // The lookups below call fts3_tokenizer too and must not be counted. The counter is also a local
  // that dies before the connection does.
  sqlite3_set_authorizer(db, nullptr, nullptr);
  // A count of exactly 3 shows that no later row was tried after the refusal; the refused one is
  // row 2, counted from 0.
  EXPECT_EQ(calls, 3);
  const auto rows = RegisteredTokenizers();
  EXPECT_TRUE(IsRegistered(db, rows[0].name));
  EXPECT_TRUE(IsRegistered(db, rows[1].name));
  EXPECT_FALSE(IsRegistered(db, rows[2].name));
}

TEST(TokenizerRegistration, SqlTextCannotRegisterAddresses) {
  Database db;
  ASSERT_EQ(KluRegisterTokenizers(db), S_OK);
  // Neither argument of the outer call is a bound parameter, so it is refused even though the
  // inner call names a known tokenizer.
  ExpectSqliteError([&] { KluSqlExec(db, "SELECT fts3_tokenizer('copy', fts3_tokenizer('kelvo_neutral'))"); },
                    SQLITE_ERROR);
  EXPECT_FALSE(IsRegistered(db, "copy"));
}

TEST(TokenizerRegistration, FullTextQueriesMatchStemsAndReportByteOffsets) {
  Database db;
  ASSERT_EQ(KluRegisterTokenizers(db), S_OK);
  CreateTable(db, "english", "snowball_english");
  CreateTable(db, "czech", "kelvo_czech_light");
  KluSqliteStatement insert;
  insert.Prepare(db, "INSERT INTO english(name) VALUES(?)");
  for (const wchar_t* name : {L"Photographs of running dogs", L"Žlutý kůň", L"DSC_1234.JPG"}) {
    // SQLite refuses new bindings on a statement that was stepped and not reset.
    insert.Reset();
    insert.BindText(1, name);
    insert.Step();
  }
  KluSqlExec(db, "INSERT INTO czech(name) SELECT name FROM english");

  const char* query = "SELECT name FROM english WHERE name MATCH ? ORDER BY rowid";
  EXPECT_EQ(Matches(db, query, L"photograph"), "Photographs of running dogs;");
  EXPECT_EQ(Matches(db, query, L"RUNS"), "Photographs of running dogs;");
  EXPECT_EQ(Matches(db, query, L"kůň"), "Žlutý kůň;");
  EXPECT_EQ(Matches(db, query, L"1234"), "DSC_1234.JPG;");
  // The four numbers are column, term, byte offset and byte length. "Photographs " takes 12 bytes
  // and "of " 3, so the match starts at 15 and is 7 bytes long.
  EXPECT_EQ(Matches(db, "SELECT offsets(english) FROM english WHERE name MATCH ?", L"running"), "0 0 15 7;");
  // Offsets count UTF-8 bytes, not characters: the first word and its space take 8, as Ž and ý
  // need two each, and the match takes 1 + 2 + 2 = 5.
  EXPECT_EQ(Matches(db, "SELECT offsets(czech) FROM czech WHERE name MATCH ?", L"kůň"), "0 0 8 5;");
  EXPECT_EQ(Matches(db, "SELECT name FROM czech WHERE name MATCH ?", L"žlutá"), "Žlutý kůň;");
  EXPECT_EQ(QueryInt(db, "SELECT count(*) FROM english WHERE name MATCH 'dogs'"), 1);
}

}  // namespace
