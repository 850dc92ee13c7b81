// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary text to the catalogue's full-text tokenizers. The first byte chooses the
// tokenizer (low bits) and whether the rest is UTF-8 or UTF-16LE (high bit). UTF-8 input is
// tokenized directly, checking offsets, positions and terms against the platform's own
// conversion; every input also goes through SQLite's full-text module: stored, matched and
// reported with offsets and snippets.

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kba/catalog/fts_tokenizer.h"
#include "kba/catalog/tokenizers.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsWordCharacter(wchar_t character) {
  return character >= 0x80 || (character >= L'0' && character <= L'9') || (character >= L'a' && character <= L'z') ||
         (character >= L'A' && character <= L'Z');
}

class Tokenizer {
 public:
  explicit Tokenizer(const TokenizerRow& row) {
    Check(FtsCreate(row, kp::ProgramDirectory(), &tokenizer_) == SQLITE_OK);
  }
  ~Tokenizer() { FtsDestroy(tokenizer_); }
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  // Calls `on_term(term, start, end)` for each term, checking what holds for every tokenizer.
  template <typename OnTerm>
  void Run(std::string_view text, OnTerm on_term) const {
    sqlite3_tokenizer_cursor* cursor = nullptr;
    Check(FtsOpen(tokenizer_, text.data(), static_cast<int>(text.size()), &cursor) == SQLITE_OK);
    const char* term = nullptr;
    int bytes = 0, start = 0, end = 0, position = 0;
    int last_end = 0, expected_position = 0;
    while (FtsNext(cursor, &term, &bytes, &start, &end, &position) == SQLITE_OK) {
      Check(bytes > 0 && term[bytes] == '\0');
      Check(last_end <= start && start < end && end <= static_cast<int>(text.size()));
      Check(position == expected_position++);
      const std::string_view term_text(term, static_cast<size_t>(bytes));
      Check(kp::WideToUtf8(kp::Utf8ToWide(term_text)) == term_text);
      on_term(term_text, start, end);
      last_end = end;
    }
    FtsClose(cursor);
  }

 private:
  sqlite3_tokenizer* tokenizer_ = nullptr;
};

// The language-neutral terms are the lower-cased word characters of the platform's conversion,
// each read from exactly the bytes its offsets name.
void CheckNeutralTerms(std::string_view text) {
  static const Tokenizer neutral(RegisteredTokenizers()[0]);
  std::wstring words;
  neutral.Run(text, [&](std::string_view term, int start, int end) {
    const std::wstring slice = kp::Utf8ToWide(text.substr(start, end - start));
    Check(kp::ToLowerSimple(slice) == kp::Utf8ToWide(term));
    words += kp::Utf8ToWide(term);
  });
  std::wstring expected;
  for (wchar_t character : kp::Utf8ToWide(text)) {
    if (IsWordCharacter(character)) expected += character;
  }
  Check(kp::ToLowerSimple(expected) == words);
}

void CheckTerms(const TokenizerRow& row, std::string_view text) {
  const Tokenizer tokenizer(row);
  tokenizer.Run(text, [](std::string_view, int, int) {});
}

void Run(sqlite3* db, const char* sql, const void* text, size_t bytes, unsigned char encoding) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return;
  sqlite3_bind_text64(statement, 1, static_cast<const char*>(text), bytes, SQLITE_STATIC, encoding);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int column = 0; column < sqlite3_column_count(statement); ++column) sqlite3_column_text(statement, column);
  }
  sqlite3_finalize(statement);
}

void RunThroughSqlite(const TokenizerRow& row, const void* text, size_t bytes, unsigned char encoding) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(":memory:", &db) == SQLITE_OK);
  Check(KluRegisterTokenizers(db) == 0);
  const std::string create = std::string("CREATE VIRTUAL TABLE t USING fts4(name, tokenize=") + row.name + ")";
  Check(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK);
  Run(db, "INSERT INTO t(name) VALUES(?)", text, bytes, encoding);
  Run(db, "SELECT offsets(t), snippet(t), matchinfo(t) FROM t WHERE t MATCH ?", text, bytes, encoding);
  Run(db, "SELECT count(*) FROM t WHERE name MATCH '\"' || ? || '\"'", text, bytes, encoding);
  sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const TokenizerRow& row = RegisteredTokenizers()[(data[0] & 0x7F) % kRegisteredTokenizerCount];
  const bool utf16 = (data[0] & 0x80) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (utf16) {
    RunThroughSqlite(row, text.data(), text.size() & ~size_t{1}, SQLITE_UTF16LE);
    return 0;
  }
  CheckNeutralTerms(text);
  CheckTerms(row, text);
  RunThroughSqlite(row, text.data(), text.size(), SQLITE_UTF8);
  return 0;
}
