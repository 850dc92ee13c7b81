// SPDX-License-Identifier: GPL-3.0-or-later
// One left-to-right scan with an operand stack and an operator stack. A "+" or "-" where an
// operand is due is a sign, which binds tighter than * / # and looser than ^, so that
// "2*-3" is -6, "10-(-5)" is 15 and "-2^2" is -4. Parentheses must match.
#include "kba/vector/util/expression.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "kba/vector/util/double_list.h"
#include "platform/ui/bell.h"

namespace {

// Computes the value of an arithmetic text for orvCalculate. Run feeds the text through Step,
// which hands each piece to Number, Name or Operator; operands go onto one stack as heap-allocated
// doubles, waiting operators onto the other, and Finish applies what is left and reads the last
// operand as the answer. The flag `expect_operand_` ties these together: it says whether an
// operand or an operator is due. Names are tried first as built-in functions, whose arguments run
// in a nested Evaluation, and then in the caller's tables.
constexpr int kMostNesting = 32;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;

// No operator is 0, because BinaryOf answers 0 for a character that is no operator and its callers
// test for that.
enum Operator : intptr_t {
  kAdd = 1,
  kSubtract = 2,
  kMultiply = 3,
  kDivide = 4,
  kRemainder = 5,
  kPower = 6,
  kOpen = 7,
  kPlus = 9,
  kMinus = 10,
};

int Precedence(intptr_t op) {
  switch (op) {
    case kAdd:
    case kSubtract: return 1;
    case kMultiply:
    case kDivide:
    case kRemainder: return 2;
    case kPlus:
    case kMinus: return 3;
    case kPower: return 4;
    default: return 0;
  }
}

bool IsSign(intptr_t op) { return op == kPlus || op == kMinus; }

intptr_t BinaryOf(char c) {
  switch (c) {
    case '+': return kAdd;
    case '-': return kSubtract;
    case '*': return kMultiply;
    case '/': return kDivide;
    case '#': return kRemainder;
    case '^': return kPower;
    default: return 0;
  }
}

struct StackDeleter {
  void operator()(dsStack* stack) const { dsStackDelete(stack); }
};
using Stack = std::unique_ptr<dsStack, StackDeleter>;

class Evaluation {
 public:
  Evaluation(const orvKWItem* names, void* user, int depth) : names_(names), user_(user), depth_(depth) {}
  // The operand stack holds only addresses, and its deleter frees just the cells, so the doubles
  // themselves must be freed here.
  ~Evaluation() {
    if (!operands_) return;
    while (!dsStackIsEmpty(operands_.get())) delete PopOperand();
  }

  // The value, or false for a bad expression; `memory` turns false when memory ran out.
  bool Run(const char* text, double* value, bool* memory);

 private:
  bool PushOperand(double value) {
    auto* cell = new (std::nothrow) double(value);
    if (!cell || !dsStackPush(operands_.get(), reinterpret_cast<intptr_t>(cell))) {
      delete cell;
      out_of_memory_ = true;
      return false;
    }
    // The stack keeps no count of its own. Apply and Finish rely on this one, so operands must be
    // pushed and popped through these two methods.
    ++operand_count_;
    return true;
  }
  double* PopOperand() {
    --operand_count_;
    return reinterpret_cast<double*>(dsStackPop(operands_.get()));
  }
  bool PushOperator(intptr_t op) {
    if (dsStackPush(operators_.get(), op)) return true;
    out_of_memory_ = true;
    return false;
  }

  bool Apply(intptr_t op);
  bool ApplyWhile(int precedence);
  bool Close();
  bool Operator(char c);
  const char* Number(const char* at);
  const char* Name(const char* at, bool* ok);
  bool ApplyName(const std::string& token);
  bool Builtin(const std::string& token, bool* handled);
  bool Finish(double* value);
  const char* Step(const char* at);

  const orvKWItem* names_;
  void* user_;
  int depth_;
  Stack operands_{dsStackCreate()};
  Stack operators_{dsStackCreate()};
  int operand_count_ = 0;
  int open_groups_ = 0;
  bool expect_operand_ = true;
  bool out_of_memory_ = false;
};

bool Evaluation::Apply(intptr_t op) {
  if (IsSign(op)) {
    if (operand_count_ < 1) return false;
    double* const top = reinterpret_cast<double*>(dsStackTop(operands_.get()));
    if (op == kMinus) *top = -*top;
    return true;
  }
  if (operand_count_ < 2) return false;
  // The right operand was pushed last and comes off first: for "10-4" b is 4 and a is 10. The
  // unique_ptrs free both on every way out.
  std::unique_ptr<double> b(PopOperand());
  std::unique_ptr<double> a(PopOperand());
  double value = 0;
  switch (op) {
    case kAdd: value = *a + *b; break;
    case kSubtract: value = *a - *b; break;
    case kMultiply: value = *a * *b; break;
    case kDivide:
      if (*b == 0) return false;
      value = *a / *b;
      break;
    case kRemainder: {
      // Written as !(x < limit) so that NaN is refused too; the bound keeps the casts to int32_t
      // defined. Fractions are cut off: "7.9#3" is 7 % 3 = 1, while "5#0.5" gets the divisor 0 and
      // fails.
      if (!(std::fabs(*a) < 2147483648.0) || !(std::fabs(*b) < 2147483648.0)) return false;
      const auto divisor = static_cast<int32_t>(*b);
      if (divisor == 0) return false;
      value = static_cast<double>(static_cast<int64_t>(static_cast<int32_t>(*a)) % divisor);
      break;
    }
    case kPower: value = std::pow(*a, *b); break;
    default: return false;
  }
  return PushOperand(value);
}

// Applies the stacked operators of at least the precedence, down to the nearest "(".
bool Evaluation::ApplyWhile(int precedence) {
  while (!dsStackIsEmpty(operators_.get())) {
    const intptr_t top = dsStackTop(operators_.get());
    // The "(" stays stacked, so operators outside the group wait until Close takes it off.
    if (top == kOpen || Precedence(top) < precedence) return true;
    dsStackPop(operators_.get());
    if (!Apply(top)) return false;
  }
  return true;
}

bool Evaluation::Close() {
  if (open_groups_ == 0 || expect_operand_) return false;  // no "(" to close, or "()" / "(2+)"
  if (!ApplyWhile(1)) return false;
  dsStackPop(operators_.get());  // the "("
  --open_groups_;
  return true;
}

bool Evaluation::Operator(char c) {
  if (c == '(') {
    if (!expect_operand_) return false;  // "2(3)": no operator between
    ++open_groups_;
    return PushOperator(kOpen);
  }
  if (c == ')') return Close();
  const intptr_t binary = BinaryOf(c);
  if (expect_operand_) {
    // Only a sign may stand where an operand is due; it waits for its operand.
    if (binary != kAdd && binary != kSubtract) return false;
    // Nothing is applied yet: in "2*-3" the * stays below the sign, so the sign turns 3 into -3
    // before the multiplication runs.
    return PushOperator(binary == kAdd ? kPlus : kMinus);
  }
  // ^ groups from the left like the others.
  if (!ApplyWhile(Precedence(binary))) return false;
  expect_operand_ = true;
  return PushOperator(binary);
}

// Digits, then after the first "." or "," the fraction; a lone separator reads as 0.
const char* Evaluation::Number(const char* at) {
  double value = 0;
  while (std::isdigit(static_cast<unsigned char>(*at))) value = value * 10 + (*at++ - '0');
  if (*at == '.' || *at == ',') {
    ++at;
    for (double weight = 0.1; std::isdigit(static_cast<unsigned char>(*at)); weight /= 10) value += (*at++ - '0') * weight;
  }
  // A number right behind an operand is refused: "1.2.3" reads as 1.2, and the second "." then
  // starts another number.
  if (!expect_operand_ || !PushOperand(value)) return nullptr;
  expect_operand_ = false;
  return at;
}

// The token from a letter on: the parentheses it opens belong to it, a ")" it did not open
// ends it, and so do blanks and operators outside its own parentheses.
const char* Evaluation::Name(const char* at, bool* ok) {
  std::string token;
  int depth = 0;
  for (; *at; ++at) {
    const char c = *at;
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 0) break;
      token += c;
      if (--depth == 0) {
        ++at;
        break;
      }
      continue;
    } else if (depth == 0 && (c == ' ' || BinaryOf(c))) {
      break;
    }
    // Tokens are lower case and compared exactly, so a table name with capitals would not match.
    token += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  *ok = depth == 0 && ApplyName(token);
  return at;
}

// A prefix test, so that an argument may follow directly, as in "sin30". It also means that a
// caller's name beginning with a built-in one, such as "radius" with "rad", is not looked up in
// the tables.
bool StartsWith(const std::string& token, const char* name) { return token.compare(0, std::strlen(name), name) == 0; }

// The built-in functions take the rest of the token as their argument, evaluated on its own.
bool Evaluation::Builtin(const std::string& token, bool* handled) {
  static constexpr struct {
    const char* name;
    double (*function)(double);
  } kFunctions[] = {
      {"sin", [](double x) { return std::sin(x * kRadiansPerDegree); }},
      {"cos", [](double x) { return std::cos(x * kRadiansPerDegree); }},
      {"tg", [](double x) { return std::tan(x * kRadiansPerDegree); }},
      {"atg", [](double x) { return std::atan(x) * kDegreesPerRadian; }},
      {"trunc", [](double x) { return std::fabs(x) < 2147483648.0 ? std::trunc(x) : NAN; }},
      {"round", [](double x) { return std::fabs(x + 0.5) < 2147483648.0 ? std::trunc(x + 0.5) : NAN; }},
  };
  *handled = true;
  // "rad" stands behind its operand and turns it from radians into degrees at once, ahead of the
  // waiting operators: "2*1rad" is 2 * 57.29...
  if (StartsWith(token, "rad")) {
    if (expect_operand_ || operand_count_ < 1) return false;
    double* const top = reinterpret_cast<double*>(dsStackTop(operands_.get()));
    *top *= kDegreesPerRadian;
    return true;
  }
  for (const auto& entry : kFunctions) {
    if (!StartsWith(token, entry.name)) continue;
    // The depth starts at 0 in orvCalculate, so 32 functions may stand inside one another and the
    // 33rd is refused, which bounds the recursion. Plain parentheses do not count.
    if (!expect_operand_ || depth_ >= kMostNesting) return false;
    double argument = 0;
    bool memory = true;
    Evaluation nested(names_, user_, depth_ + 1);
    if (!nested.Run(token.c_str() + std::strlen(entry.name), &argument, &memory)) {
      out_of_memory_ = !memory;
      return false;
    }
    const double value = entry.function(argument);
    // The NAN that trunc and round answer for values beyond their range fails here.
    if (!std::isfinite(value) || !PushOperand(value)) return false;
    expect_operand_ = false;
    return true;
  }
  *handled = false;
  return true;
}

bool Evaluation::ApplyName(const std::string& token) {
  bool handled = false;
  if (!Builtin(token, &handled)) return false;
  if (handled) return true;
  for (const orvKWItem* row = names_; row;) {
    if (!row->name) {
      row = row->next_table;
      continue;
    }
    // The first row whose name begins the token wins, so a longer name must come before its own
    // prefix, "mm" before "m".
    if (!StartsWith(token, row->name)) {
      ++row;
      continue;
    }
    double* const top = expect_operand_ ? nullptr : reinterpret_cast<double*>(dsStackTop(operands_.get()));
    double value = top ? *top : 0, result = 0;
    int replace = 0;
    const int pushes = row->function(&value, &replace, token.c_str(), &result, names_, user_, row->name);
    // Replacing needs an operand before the name, and pushing needs a place where one is due, so a
    // function that asks for both fails.
    if (replace) {
      if (!top) return false;
      *top = value;
    }
    if (!pushes) return true;
    if (!expect_operand_ || !PushOperand(result)) return false;
    expect_operand_ = false;
    return true;
  }
  return false;  // a name nobody knows
}

bool Evaluation::Finish(double* value) {
  if (open_groups_ != 0 || expect_operand_ || !ApplyWhile(0)) return false;
  if (operand_count_ != 1) return false;
  *value = *reinterpret_cast<double*>(dsStackTop(operands_.get()));
  return std::isfinite(*value);
}

// One step of the scan from `at`: the position after it, or null when the text went wrong.
const char* Evaluation::Step(const char* at) {
  const char c = *at;
  if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == ',') return Number(at);
  if (BinaryOf(c) || c == '(' || c == ')') {
    if (!Operator(c)) return nullptr;
    if (c == ')') expect_operand_ = false;
    return at + 1;
  }
  if (std::isalpha(static_cast<unsigned char>(c))) {
    bool ok = false;
    at = Name(at, &ok);
    return ok ? at : nullptr;
  }
  // Skipped without a change of state: "$5" reads as 5, but "2 3" still fails in Number.
  return at + 1;  // blanks and anything else
}

bool Evaluation::Run(const char* text, double* value, bool* memory) {
  bool scanned = operands_ && operators_;
  out_of_memory_ = !scanned;
  for (const char* at = text; scanned && *at;) {
    at = Step(at);
    scanned = at != nullptr;
  }
  *memory = !out_of_memory_;
  return scanned && !out_of_memory_ && Finish(value);
}

}  // namespace

int orvCalculate(const char* text, double* result, const orvKWItem* names, void* user) {
  // Null arguments answer 0 without the bell and leave `*result` untouched.
  if (!text || !result) return 0;
  double value = 0;
  bool memory = true;
  Evaluation evaluation(names, user, 0);
  if (evaluation.Run(text, &value, &memory)) {
    *result = value;
    return 1;
  }
  *result = 0;
  // The bell marks an expression that could not be read; when memory ran out during the scan, the
  // call answers 0 silently. Nested arguments go through Run, so they do not ring on their own.
  if (memory) MessageBeep(0);
  return 0;
}
