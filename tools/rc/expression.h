// SPDX-License-Identifier: GPL-3.0-or-later
// Integer expressions of resource scripts and #if lines, with C's operators and precedence.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/rc/lexer.h"

namespace rc {

// A read position in a token list whose last token is kEnd.
class TokenCursor {
 public:
  explicit TokenCursor(const std::vector<Token>& tokens) : tokens_(tokens) {}
  const Token& Peek(size_t ahead = 0) const;
  const Token& Take();
  bool AtEnd() const { return Peek().kind == TokenKind::kEnd; }

 private:
  const std::vector<Token>& tokens_;
  size_t pos_ = 0;
};

bool IsPunctuator(const Token& token, const char* text);

// Reads one expression. Names must have been replaced by their values: a name left over is
// an error ("undefined name").
int64_t EvaluateExpression(TokenCursor& cursor);

// Reads one operand of '|': an expression whose operators all bind tighter than '|', so that
// style lists ("A | NOT B | C") can be read term by term.
int64_t EvaluateOperandOfOr(TokenCursor& cursor);

}  // namespace rc
