// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/rc/lexer.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace rc {

namespace {

constexpr std::array<std::string_view, 8> kTwoCharPunctuators = {"==", "!=", "<=", ">=", "&&", "||", "<<", ">>"};
constexpr std::string_view kOneCharPunctuators = ",{}()+-*/%|&^~!<>";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || IsDigit(c); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

int DigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// The value of a C-style integer literal ("12", "0x1F", "100L"), or -1 when it is none.
int64_t ParseInteger(std::string_view text) {
  while (!text.empty() && std::string_view("uUlL").find(text.back()) != std::string_view::npos) text.remove_suffix(1);
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return -1;
  int64_t value = 0;
  for (char c : text) {
    const int digit = DigitValue(c);
    if (digit >= base) return -1;
    value = value * base + digit;
    if (value > 0xFFFFFFFFll) return -1;
  }
  return value;
}

}  // namespace

Lexer::Lexer(std::string text, std::string file, Mode mode, int first_line)
    : text_(std::move(text)), file_(std::move(file)), mode_(mode), line_(first_line), token_line_(first_line) {}

Token Lexer::Next() {
  for (;;) {
    if (!SkipBlankAndComments()) {
      token_line_ = line_;
      return Make(TokenKind::kEnd, "");
    }
    token_line_ = line_;
    const char c = Peek();
    if (c == '#' && at_line_start_ && mode_ != Mode::kLine) return ReadDirective();
    at_line_start_ = false;
    if (mode_ == Mode::kDirectivesOnly) {
      SkipForeignText();
      continue;
    }
    if (IsIdentifierStart(c)) return ReadIdentifierOrWideString();
    if (IsDigit(c)) return ReadNumber();
    if (c == '"') return ReadString(false);
    return ReadPunctuator();
  }
}

// Skips blanks, line ends, comments and line continuations; false at the end of the text.
bool Lexer::SkipBlankAndComments() {
  while (!AtEnd()) {
    const char c = Peek();
    if (c == '\n') {
      ++line_;
      ++pos_;
      at_line_start_ = true;
    } else if (IsBlank(c)) {
      ++pos_;
    } else if (c == '\\' && Peek(1) == '\n') {
      pos_ += 2;
      ++line_;
    } else if (c == '/' && Peek(1) == '/') {
      while (!AtEnd() && Peek() != '\n') ++pos_;
    } else if (c == '/' && Peek(1) == '*') {
      SkipBlockComment();
    } else {
      return true;
    }
  }
  return false;
}

void Lexer::SkipBlockComment() {
  const int start_line = line_;
  pos_ += 2;
  while (!AtEnd() && !(Peek() == '*' && Peek(1) == '/')) {
    if (Peek() == '\n') ++line_;
    ++pos_;
  }
  if (AtEnd()) {
    token_line_ = start_line;
    Fail("unterminated comment");
  }
  pos_ += 2;
}

Token Lexer::ReadDirective() {
  ++pos_;
  std::string line;
  while (!AtEnd() && Peek() != '\n') {
    const char c = Peek();
    if (c == '\\' && (Peek(1) == '\n' || (Peek(1) == '\r' && Peek(2) == '\n'))) {
      pos_ += Peek(1) == '\r' ? 3 : 2;
      ++line_;
      line += ' ';
    } else if (c == '/' && Peek(1) == '/') {
      while (!AtEnd() && Peek() != '\n') ++pos_;
    } else if (c == '/' && Peek(1) == '*') {
      SkipBlockComment();
      line += ' ';
    } else if (c == '"') {
      // Quoted text is copied whole, so that comment marks inside it stay text.
      line += c;
      ++pos_;
      while (!AtEnd() && Peek() != '\n' && Peek() != '"') {
        if (Peek() == '\\' && Peek(1) != '\n' && pos_ + 1 < text_.size()) line += text_[pos_++];
        line += text_[pos_++];
      }
      if (Peek() == '"') line += text_[pos_++];
    } else {
      line += c;
      ++pos_;
    }
  }
  at_line_start_ = false;
  return Make(TokenKind::kDirective, line);
}

Token Lexer::ReadIdentifierOrWideString() {
  if (Peek() == 'L' && Peek(1) == '"') {
    ++pos_;
    return ReadString(true);
  }
  const size_t start = pos_;
  while (IsIdentifierChar(Peek())) ++pos_;
  return Make(TokenKind::kIdentifier, text_.substr(start, pos_ - start));
}

Token Lexer::ReadNumber() {
  const size_t start = pos_;
  while (IsIdentifierChar(Peek())) ++pos_;
  const std::string text = text_.substr(start, pos_ - start);
  const int64_t value = ParseInteger(text);
  if (value < 0) Fail("bad number '" + text + "'");
  Token token = Make(TokenKind::kNumber, text);
  token.value = value;
  return token;
}

// A string literal; `""` inside stands for a quote. Escapes are kept for the string decoder.
Token Lexer::ReadString(bool wide) {
  ++pos_;
  std::string contents;
  for (;;) {
    if (AtEnd() || Peek() == '\n') Fail("unterminated string");
    const char c = text_[pos_++];
    if (c == '"' && Peek() == '"') {
      contents += "\"\"";
      ++pos_;
    } else if (c == '"') {
      break;
    } else {
      contents += c;
      if (c == '\\' && !AtEnd() && Peek() != '\n') contents += text_[pos_++];
    }
  }
  Token token = Make(TokenKind::kString, std::move(contents));
  token.wide = wide;
  return token;
}

Token Lexer::ReadPunctuator() {
  const std::string_view rest = std::string_view(text_).substr(pos_);
  for (std::string_view two : kTwoCharPunctuators) {
    if (rest.starts_with(two)) {
      pos_ += 2;
      return Make(TokenKind::kPunctuator, std::string(two));
    }
  }
  const char c = Peek();
  if (kOneCharPunctuators.find(c) == std::string_view::npos) {
    char description[32];
    if (c > ' ' && c < 0x7F)
      std::snprintf(description, sizeof description, "'%c'", c);
    else
      std::snprintf(description, sizeof description, "byte 0x%02X", static_cast<unsigned char>(c));
    Fail(std::string("unexpected ") + description);
  }
  ++pos_;
  return Make(TokenKind::kPunctuator, std::string(1, c));
}

// Outside directives a C header holds C code, which RC skips; strings and character constants
// are skipped whole so that a '#' inside them is no directive.
void Lexer::SkipForeignText() {
  const char quote = Peek();
  ++pos_;
  if (quote != '"' && quote != '\'') return;
  while (!AtEnd() && Peek() != '\n' && Peek() != quote) pos_ += Peek() == '\\' && Peek(1) != '\n' ? 2 : 1;
  if (Peek() == quote) ++pos_;
}

Token Lexer::Make(TokenKind kind, std::string text) const {
  Token token;
  token.kind = kind;
  token.text = std::move(text);
  token.place = {file_, token_line_};
  return token;
}

void Lexer::Fail(const std::string& message) const { throw SourceError({file_, token_line_}, message); }

}  // namespace rc
