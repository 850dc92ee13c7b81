// SPDX-License-Identifier: GPL-3.0-or-later
// Splits resource script text into tokens. Comments are dropped; a line whose first
// non-blank character is '#' becomes one directive token holding the rest of the logical
// line (continuation lines joined, comments removed).
#pragma once

#include <cstdint>
#include <string>

#include "tools/rc/source_error.h"

namespace rc {

enum class TokenKind { kIdentifier, kNumber, kString, kPunctuator, kDirective, kEnd };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string text;   // identifier, punctuator, directive line, or string contents between the quotes
  int64_t value = 0;  // numbers
  bool wide = false;  // L"..." strings
  SourcePlace place;
};

class Lexer {
 public:
  enum class Mode {
    kScript,          // resource script: every token
    kDirectivesOnly,  // C headers: only directives, other text is skipped as RC does
    kLine,            // the text of one directive: no directives inside
  };

  Lexer(std::string text, std::string file, Mode mode, int first_line = 1);

  Token Next();

  // Switches what the following text is read as (skipped branches are read as kDirectivesOnly).
  void SetMode(Mode mode) { mode_ = mode; }

 private:
  bool SkipBlankAndComments();
  void SkipBlockComment();
  Token ReadDirective();
  Token ReadIdentifierOrWideString();
  Token ReadNumber();
  Token ReadString(bool wide);
  Token ReadPunctuator();
  void SkipForeignText();
  Token Make(TokenKind kind, std::string text) const;
  [[noreturn]] void Fail(const std::string& message) const;

  char Peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
  bool AtEnd() const { return pos_ >= text_.size(); }

  std::string text_;
  std::string file_;
  Mode mode_;
  size_t pos_ = 0;
  int line_;
  int token_line_;
  bool at_line_start_ = true;
};

}  // namespace rc
