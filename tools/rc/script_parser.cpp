// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/rc/script_parser.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>
#include <utility>

#include "platform/win/src/resource_format.h"
#include "tools/rc/expression.h"
#include "tools/rc/string_literal.h"

namespace rc {

namespace {

// Resource statements of RC that this compiler does not compile yet.
constexpr std::string_view kOtherResourceKinds[] = {
    "ACCELERATORS", "ANICURSOR", "ANIICON",   "BITMAP",       "CURSOR",   "DESIGNINFO", "DIALOG",
    "DIALOGEX",     "DLGINCLUDE", "DLGINIT",  "FONT",         "HTML",     "ICON",       "MENU",
    "MENUEX",       "MESSAGETABLE", "PLUGPLAY", "RCDATA",     "TEXTINCLUDE", "TOOLBAR", "VERSIONINFO",
    "VXD",          "AFX_DIALOG_LAYOUT"};

// Memory options of old scripts; accepted and without effect.
constexpr std::string_view kMemoryOptions[] = {"PRELOAD", "LOADONCALL", "FIXED",  "MOVEABLE", "DISCARDABLE",
                                               "PURE",    "IMPURE",     "SHARED", "NONSHARED"};

bool IsKeyword(const Token& token, std::string_view keyword) {
  return token.kind == TokenKind::kIdentifier && token.text.size() == keyword.size() &&
         std::equal(keyword.begin(), keyword.end(), token.text.begin(),
                    [](char k, char t) { return k == std::toupper(static_cast<unsigned char>(t)); });
}

template <size_t N>
bool IsAnyKeyword(const Token& token, const std::string_view (&keywords)[N]) {
  return std::any_of(std::begin(keywords), std::end(keywords), [&](std::string_view k) { return IsKeyword(token, k); });
}

class ScriptParser {
 public:
  explicit ScriptParser(const std::vector<Token>& tokens) : cursor_(tokens) {}

  ResourceScript Parse() {
    while (!cursor_.AtEnd()) ParseStatement();
    return std::move(script_);
  }

 private:
  void ParseStatement() {
    const Token& token = cursor_.Peek();
    if (IsKeyword(token, "LANGUAGE")) {
      cursor_.Take();
      language_ = ParseLanguage();
    } else if (IsKeyword(token, "STRINGTABLE")) {
      cursor_.Take();
      ParseStringTable(token.place);
    } else if (IsAnyKeyword(cursor_.Peek(1), kOtherResourceKinds)) {
      throw SourceError(cursor_.Peek(1).place, cursor_.Peek(1).text + " resources are not supported yet");
    } else if (IsAnyKeyword(token, kOtherResourceKinds)) {
      throw SourceError(token.place, token.text + " resources are not supported yet");
    } else {
      Unexpected(token, "a resource statement");
    }
  }

  // "LANGUAGE <language>, <sublanguage>" after the keyword; the Windows language id.
  uint16_t ParseLanguage() {
    const Token& first = cursor_.Peek();
    const int64_t primary = EvaluateExpression(cursor_);
    Expect(",");
    const int64_t sub = EvaluateExpression(cursor_);
    if (primary < 0 || primary > 0x3FF || sub < 0 || sub > 0x3F)
      throw SourceError(first.place, "language out of range");
    return static_cast<uint16_t>(sub << 10 | primary);
  }

  void ParseStringTable(const SourcePlace& start) {
    const uint16_t language = ParseStringTableOptions();
    if (!IsKeyword(cursor_.Peek(), "BEGIN") && !IsPunctuator(cursor_.Peek(), "{"))
      Unexpected(cursor_.Peek(), "BEGIN");
    cursor_.Take();
    for (;;) {
      const Token& token = cursor_.Peek();
      if (IsKeyword(token, "END") || IsPunctuator(token, "}")) break;
      if (token.kind == TokenKind::kEnd)
        throw SourceError(start, "STRINGTABLE has no END");
      ParseStringEntry(language);
    }
    cursor_.Take();
  }

  uint16_t ParseStringTableOptions() {
    uint16_t language = language_;
    for (;;) {
      const Token& token = cursor_.Peek();
      if (IsKeyword(token, "LANGUAGE")) {
        cursor_.Take();
        language = ParseLanguage();
      } else if (IsKeyword(token, "CHARACTERISTICS") || IsKeyword(token, "VERSION")) {
        cursor_.Take();
        EvaluateExpression(cursor_);
      } else if (IsAnyKeyword(token, kMemoryOptions)) {
        cursor_.Take();
      } else {
        return language;
      }
    }
  }

  // "<id>[,] <string>"
  void ParseStringEntry(uint16_t language) {
    const Token& id_token = cursor_.Peek();
    if (id_token.kind == TokenKind::kString)
      throw SourceError(id_token.place, "expected a string id; adjacent string literals are not joined");
    const int64_t id = EvaluateExpression(cursor_);
    if (id < 0 || id > 0xFFFF) throw SourceError(id_token.place, "string id " + std::to_string(id) + " out of range");
    if (IsPunctuator(cursor_.Peek(), ",")) cursor_.Take();
    const Token& literal = cursor_.Take();
    if (literal.kind != TokenKind::kString) Unexpected(literal, "a string");
    std::u16string text = DecodeStringLiteral(literal);
    if (text.size() > kp::resfile::kMaxStringUnits)
      throw SourceError(literal.place, "string longer than 65535 UTF-16 units");
    const auto [first, added] = defined_.try_emplace({language, static_cast<uint16_t>(id)}, id_token.place);
    if (!added)
      throw SourceError(id_token.place, "duplicate string id " + std::to_string(id) + " (first defined at " +
                                            first->second.file + ":" + std::to_string(first->second.line) + ")");
    script_.strings.push_back({language, static_cast<uint16_t>(id), std::move(text)});
  }

  void Expect(const char* punctuator) {
    const Token& token = cursor_.Take();
    if (!IsPunctuator(token, punctuator)) Unexpected(token, std::string("'") + punctuator + "'");
  }

  [[noreturn]] static void Unexpected(const Token& token, const std::string& wanted) {
    if (token.kind == TokenKind::kEnd) throw SourceError(token.place, "expected " + wanted + " at the end");
    const std::string shown = token.kind == TokenKind::kString ? "\"" + token.text + "\"" : token.text;
    throw SourceError(token.place, "expected " + wanted + ", found '" + shown + "'");
  }

  TokenCursor cursor_;
  ResourceScript script_;
  uint16_t language_ = kDefaultLanguage;
  std::map<std::pair<uint16_t, uint16_t>, SourcePlace> defined_;
};

}  // namespace

ResourceScript ParseScript(const std::vector<Token>& tokens) { return ScriptParser(tokens).Parse(); }

}  // namespace rc
