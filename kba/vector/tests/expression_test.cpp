// SPDX-License-Identifier: GPL-3.0-or-later
// The expression evaluator: the cases of its rules as a table, seeded random expressions
// against Python's own arithmetic, caller names (a constant and a unit that scales the value
// before it) with chained tables, and the bound on nested function arguments.
#include "kba/vector/util/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "kba/vector/tests/python_oracle.h"

namespace {

// The returned number is whatever the evaluator left in the result, also after a failure; ok
// receives its answer, 1 for success and 0 for failure.
double Calculate(const char* text, const orvKWItem* names = nullptr, int* ok = nullptr) {
  // No case expects this start value, so a failing expression passes the table only if the
  // evaluator itself writes 0.
  double result = -12345;
  const int answer = orvCalculate(text, &result, names, nullptr);
  if (ok) *ok = answer;
  return result;
}

TEST(Expression, TheRulesAsATable) {
  // Powers group from the left, (2^3)^2 = 64 rather than 2^9 = 512, and bind tighter than a sign,
  // so -2^2 is -4. Angles are in degrees, a comma is a decimal point, and the remainder takes the
  // sign of the dividend.
  const struct {
    const char* text;
    int ok;
    double value;
  } cases[] = {
      {"2+3*4", 1, 14},        {"(2+3)*4", 1, 20},     {"2^3^2", 1, 64},        {"7#3", 1, 1},
      {"-7#3", 1, -1},         {"1,5*2", 1, 3},        {"-5+3", 1, -2},         {"2*-3", 1, -6},
      {"10-(-5)", 1, 15},      {"-2^2", 1, -4},        {"2^-1", 1, 0.5},        {"--3", 1, 3},
      {" 4 / 8 ", 1, 0.5},     {".", 1, 0},            {"1/0", 0, 0},           {"5#0", 0, 0},
      {"5#0.5", 0, 0},         {"2 3", 0, 0},          {"1+2)", 0, 0},          {"((1+2)", 0, 0},
      {"", 0, 0},              {"()", 0, 0},           {"2*", 0, 0},            {"*2", 0, 0},
      {"2(3)", 0, 0},          {"sin(30)", 1, 0.5},    {"cos(60)", 1, 0.5},     {"atg(1)", 1, 45},
      {"3.14159265358979rad", 1, 180},                 {"round(2.5)", 1, 3},    {"round(-2.7)", 1, -2},
      {"trunc(-2.7)", 1, -2},  {"SIN(30)", 1, 0.5},    {"sine(30)", 0, 0},      {"2*sin(30)+1", 1, 2},
      {"sin(sin(0)+30)", 1, 0.5},                      {"unknown", 0, 0},       {"(-8)^(1/3)", 0, 0},
  };
  for (const auto& c : cases) {
    int ok = -1;
    const double value = Calculate(c.text, nullptr, &ok);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_NEAR(value, c.value, 1e-9) << c.text;
  }
  // A null text must leave the result alone, whereas the empty text in the table sets it to 0.
  double untouched = 7;
  EXPECT_EQ(orvCalculate(nullptr, &untouched, nullptr, nullptr), 0);
  EXPECT_EQ(untouched, 7);
  EXPECT_EQ(orvCalculate("1", nullptr, nullptr, nullptr), 0);
}

int Pi(double*, int*, const char*, double* result, const orvKWItem*, void*, const char*) {
  *result = 3.14159265358979;
  // Answering 1 makes the name an operand whose value is in result.
  return 1;
}

// A unit: scales the value before it.
int Millimetres(double* value, int* replace, const char*, double*, const orvKWItem*, void*, const char*) {
  *value *= 1000;
  *replace = 1;
  // Answering 0 with replace set gives no new operand: the changed value stands in for the one
  // before the unit.
  return 0;
}

TEST(Expression, CallerNamesInChainedTables) {
  const orvKWItem units[] = {{"mm", Millimetres, nullptr}, {nullptr, nullptr, nullptr}};
  // An entry without a name ends a table, and its last field leads to the next one, so "mm" is
  // found only through this link.
  const orvKWItem names[] = {{"pi", Pi, nullptr}, {nullptr, nullptr, units}};
  EXPECT_NEAR(Calculate("(1+pi)*3", names), 3 + 3 * 3.14159265358979, 1e-12);
  // The unit scales just the 10: 10 * 1000 + 2 = 10002, not 12000.
  EXPECT_NEAR(Calculate("10mm+2", names), 10002, 1e-9);
  EXPECT_NEAR(Calculate("2*(3mm)", names), 6000, 1e-9);
  int ok = -1;
  EXPECT_EQ(Calculate("mm", names, &ok), 0);
  EXPECT_EQ(ok, 0) << "a unit with no value before it";
}

TEST(Expression, NestedArgumentsAreBounded) {
  std::string deep = "1";
  for (int i = 0; i < 32; ++i) deep = "trunc(" + deep + ")";
  EXPECT_EQ(Calculate(deep.c_str()), 1);
  // The 33rd level is the first one refused.
  deep = "trunc(" + deep + ")";
  int ok = -1;
  Calculate(deep.c_str(), nullptr, &ok);
  EXPECT_EQ(ok, 0);
  std::string parentheses(5000, '(');
  parentheses += "1" + std::string(5000, ')');
  EXPECT_EQ(Calculate(parentheses.c_str()), 1) << "parentheses take no recursion";
}

// Random expressions of numbers, the four operations, signs and parentheses, written out with
// their values; Python evaluates each itself and compares.
TEST(Expression, AgreesWithPython) {
  std::mt19937 random(31);
  std::function<std::string(int)> term = [&](int depth) -> std::string {
    // Below depth 3 only plain numbers are picked, which ends the recursion; above that, picks 4
    // and 5 both give an operation.
    const int pick = static_cast<int>(random() % (depth > 3 ? 2 : 6));
    switch (pick) {
      case 0: return std::to_string(random() % 100);
      case 1: return std::to_string(random() % 50) + "." + std::to_string(random() % 100);
      case 2: return "(" + term(depth + 1) + ")";
      case 3: return "-" + term(depth + 1);
      default: {
        static const char kOps[] = "+-*/";
        return term(depth + 1) + kOps[random() % 4] + term(depth + 1);
      }
    }
  };
  std::ostringstream cases;
  // Seventeen digits carry a double through text unchanged.
  cases.precision(17);
  int written = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string text = term(0);
    double value = 0;
    if (!orvCalculate(text.c_str(), &value, nullptr, nullptr)) continue;  // a division by 0
    // The expressions contain no spaces, so Python can split each line at the one before the
    // value.
    cases << text << ' ' << value << '\n';
    ++written;
  }
  // Keeps the skipped divisions from emptying the comparison unnoticed.
  ASSERT_GT(written, 300);
  // Lines that disagree are printed before the "ok", so a failure shows the expressions concerned.
  EXPECT_EQ(PythonVerdict("import sys, math\n"
                          "bad = [l for l in open(sys.argv[1]) if not math.isclose(eval(l.split()[0]), "
                          "float(l.split()[1]), rel_tol=1e-9, abs_tol=1e-9)]\n"
                          "print(''.join(bad) + 'ok')",
                          cases.str()),
            "ok\n");
}

}  // namespace
