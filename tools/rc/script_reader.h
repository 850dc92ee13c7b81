// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the statements of a preprocessed resource script: keywords (case-insensitive),
// punctuation, numbers in the range a field takes, strings, style lists and BEGIN/END blocks.
// Every function throws SourceError at the first token that does not fit.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rc/expression.h"
#include "tools/rc/lexer.h"

namespace rc {

bool IsKeyword(const Token& token, std::string_view keyword);

// A keyword option of a statement and the flag it stands for.
struct KeywordFlag {
  std::string_view keyword;
  uint32_t flag;
};

class ScriptReader {
 public:
  explicit ScriptReader(const std::vector<Token>& tokens) : cursor_(tokens) {}

  const Token& Peek(size_t ahead = 0) const { return cursor_.Peek(ahead); }
  const Token& Take() { return cursor_.Take(); }
  bool AtEnd() const { return cursor_.AtEnd(); }

  bool PeekKeyword(std::string_view keyword, size_t ahead = 0) const { return IsKeyword(Peek(ahead), keyword); }
  // Takes the next token when it is the keyword or punctuator.
  bool TakeKeyword(std::string_view keyword);
  bool TakePunctuator(const char* punctuator);
  void Expect(const char* punctuator);

  // An integer expression.
  int64_t Number();
  // A 16-bit field: 0 to 65535, or a negative value down to -32768 stored as its two's complement.
  uint16_t Word(const std::string& what);
  // A 32-bit field, likewise.
  uint32_t Dword(const std::string& what);
  // A signed 16-bit coordinate or size.
  int16_t Coordinate(const std::string& what);
  // Keyword options that follow a statement's fields, each after an optional comma; their
  // flags ORed together.
  uint32_t KeywordFlags(std::span<const KeywordFlag> options, const std::string& what);
  // "A | B | NOT C": starting from `value`, each term is added and each NOT term removed.
  uint32_t Style(uint32_t value);

  // "<language>, <sublanguage>": the Windows language id.
  uint16_t Language();

  bool PeekString() const { return Peek().kind == TokenKind::kString; }
  // A string literal as UTF-16.
  std::u16string String(const std::string& what);

  // BEGIN or '{'.
  void Begin();
  // Whether the block that began at `start` ends here (END or '}', which is then taken).
  bool TakeBlockEnd(const SourcePlace& start, const std::string& block);

  [[noreturn]] static void Unexpected(const Token& token, const std::string& wanted);

  TokenCursor& cursor() { return cursor_; }

 private:
  TokenCursor cursor_;
};

}  // namespace rc
