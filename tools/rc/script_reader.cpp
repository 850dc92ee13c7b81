// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/rc/script_reader.h"

#include <algorithm>
#include <cctype>

#include "tools/rc/string_literal.h"

namespace rc {

bool IsKeyword(const Token& token, std::string_view keyword) {
  return token.kind == TokenKind::kIdentifier && token.text.size() == keyword.size() &&
         std::equal(keyword.begin(), keyword.end(), token.text.begin(),
                    [](char k, char t) { return k == std::toupper(static_cast<unsigned char>(t)); });
}

bool ScriptReader::TakeKeyword(std::string_view keyword) {
  if (!PeekKeyword(keyword)) return false;
  Take();
  return true;
}

bool ScriptReader::TakePunctuator(const char* punctuator) {
  if (!IsPunctuator(Peek(), punctuator)) return false;
  Take();
  return true;
}

void ScriptReader::Expect(const char* punctuator) {
  const Token& token = Take();
  if (!IsPunctuator(token, punctuator)) Unexpected(token, std::string("'") + punctuator + "'");
}

int64_t ScriptReader::Number() { return EvaluateExpression(cursor_); }

uint16_t ScriptReader::Word(const std::string& what) {
  const Token& first = Peek();
  const int64_t value = Number();
  if (value < -0x8000 || value > 0xFFFF)
    throw SourceError(first.place, what + " " + std::to_string(value) + " out of range");
  return static_cast<uint16_t>(value);
}

uint32_t ScriptReader::Dword(const std::string& what) {
  const Token& first = Peek();
  const int64_t value = Number();
  if (value < -0x80000000ll || value > 0xFFFFFFFFll)
    throw SourceError(first.place, what + " " + std::to_string(value) + " out of range");
  return static_cast<uint32_t>(value);
}

int16_t ScriptReader::Coordinate(const std::string& what) {
  const Token& first = Peek();
  const int64_t value = Number();
  if (value < -0x8000 || value > 0x7FFF)
    throw SourceError(first.place, what + " " + std::to_string(value) + " out of range");
  return static_cast<int16_t>(value);
}

uint32_t ScriptReader::KeywordFlags(std::span<const KeywordFlag> options, const std::string& what) {
  uint32_t flags = 0;
  for (;;) {
    const bool comma = TakePunctuator(",");
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&](const KeywordFlag& option) { return PeekKeyword(option.keyword); });
    if (found == options.end()) {
      if (comma) Unexpected(Peek(), what);
      return flags;
    }
    Take();
    flags |= found->flag;
  }
}

uint32_t ScriptReader::Style(uint32_t value) {
  do {
    const bool removed = TakeKeyword("NOT");
    const auto term = static_cast<uint32_t>(EvaluateOperandOfOr(cursor_));
    value = removed ? value & ~term : value | term;
  } while (TakePunctuator("|"));
  return value;
}

uint16_t ScriptReader::Language() {
  const Token& first = Peek();
  const int64_t primary = Number();
  Expect(",");
  const int64_t sub = Number();
  if (primary < 0 || primary > 0x3FF || sub < 0 || sub > 0x3F) throw SourceError(first.place, "language out of range");
  return static_cast<uint16_t>(sub << 10 | primary);
}

std::u16string ScriptReader::String(const std::string& what) {
  const Token& token = Take();
  if (token.kind != TokenKind::kString) Unexpected(token, what);
  return DecodeStringLiteral(token);
}

void ScriptReader::Begin() {
  if (!TakeKeyword("BEGIN") && !TakePunctuator("{")) Unexpected(Peek(), "BEGIN");
}

bool ScriptReader::TakeBlockEnd(const SourcePlace& start, const std::string& block) {
  if (Peek().kind == TokenKind::kEnd) throw SourceError(start, block + " has no END");
  return TakeKeyword("END") || TakePunctuator("}");
}

void ScriptReader::Unexpected(const Token& token, const std::string& wanted) {
  if (token.kind == TokenKind::kEnd) throw SourceError(token.place, "expected " + wanted + " at the end");
  const std::string shown = token.kind == TokenKind::kString ? "\"" + token.text + "\"" : token.text;
  throw SourceError(token.place, "expected " + wanted + ", found '" + shown + "'");
}

}  // namespace rc
