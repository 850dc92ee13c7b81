// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/rc/expression.h"

#include <limits>
#include <string_view>

namespace rc {

namespace {

struct BinaryOperator {
  std::string_view text;
  int precedence;
};

constexpr int kOrPrecedence = 3;

constexpr BinaryOperator kBinaryOperators[] = {
    {"||", 1}, {"&&", 2}, {"|", kOrPrecedence},  {"^", 4},  {"&", 5},  {"==", 6}, {"!=", 6}, {"<", 7},  {">", 7},
    {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9},  {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10},
};

int PrecedenceOf(const Token& token) {
  if (token.kind != TokenKind::kPunctuator) return 0;
  for (const BinaryOperator& op : kBinaryOperators) {
    if (op.text == token.text) return op.precedence;
  }
  return 0;
}

int64_t Wrap(uint64_t value) { return static_cast<int64_t>(value); }

int64_t Divide(const Token& op, int64_t left, int64_t right) {
  if (right == 0) throw SourceError(op.place, "division by zero");
  if (left == std::numeric_limits<int64_t>::min() && right == -1) return op.text == "/" ? left : 0;
  return op.text == "/" ? left / right : left % right;
}

int64_t Apply(const Token& op, int64_t left, int64_t right) {
  const auto l = static_cast<uint64_t>(left);
  const auto r = static_cast<uint64_t>(right);
  const std::string_view text = op.text;
  if (text == "||") return left || right;
  if (text == "&&") return left && right;
  if (text == "|") return Wrap(l | r);
  if (text == "^") return Wrap(l ^ r);
  if (text == "&") return Wrap(l & r);
  if (text == "==") return left == right;
  if (text == "!=") return left != right;
  if (text == "<") return left < right;
  if (text == ">") return left > right;
  if (text == "<=") return left <= right;
  if (text == ">=") return left >= right;
  if (text == "<<") return Wrap(l << (r & 63));
  if (text == ">>") return left >> (r & 63);
  if (text == "+") return Wrap(l + r);
  if (text == "-") return Wrap(l - r);
  if (text == "*") return Wrap(l * r);
  return Divide(op, left, right);
}

int64_t EvaluateBinary(TokenCursor& cursor, int min_precedence);

int64_t EvaluateOperand(TokenCursor& cursor) {
  const Token& token = cursor.Take();
  if (token.kind == TokenKind::kNumber) return token.value;
  if (token.kind == TokenKind::kIdentifier) throw SourceError(token.place, "undefined name '" + token.text + "'");
  if (IsPunctuator(token, "(")) {
    const int64_t value = EvaluateBinary(cursor, 1);
    const Token& close = cursor.Take();
    if (!IsPunctuator(close, ")")) throw SourceError(close.place, "expected ')'");
    return value;
  }
  if (IsPunctuator(token, "-")) return Wrap(0 - static_cast<uint64_t>(EvaluateOperand(cursor)));
  if (IsPunctuator(token, "+")) return EvaluateOperand(cursor);
  if (IsPunctuator(token, "~")) return ~EvaluateOperand(cursor);
  if (IsPunctuator(token, "!")) return !EvaluateOperand(cursor);
  throw SourceError(token.place, token.kind == TokenKind::kEnd ? "expected a number at the end"
                                                               : "expected a number, found '" + token.text + "'");
}

int64_t EvaluateBinary(TokenCursor& cursor, int min_precedence) {
  int64_t left = EvaluateOperand(cursor);
  for (;;) {
    const Token& op = cursor.Peek();
    const int precedence = PrecedenceOf(op);
    if (precedence == 0 || precedence < min_precedence) return left;
    const Token taken = cursor.Take();
    const int64_t right = EvaluateBinary(cursor, precedence + 1);
    left = Apply(taken, left, right);
  }
}

}  // namespace

const Token& TokenCursor::Peek(size_t ahead) const {
  return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)];
}

const Token& TokenCursor::Take() {
  const Token& token = Peek();
  if (pos_ + 1 < tokens_.size()) ++pos_;
  return token;
}

bool IsPunctuator(const Token& token, const char* text) {
  return token.kind == TokenKind::kPunctuator && token.text == text;
}

int64_t EvaluateExpression(TokenCursor& cursor) { return EvaluateBinary(cursor, 1); }

int64_t EvaluateOperandOfOr(TokenCursor& cursor) { return EvaluateBinary(cursor, kOrPrecedence + 1); }

}  // namespace rc
