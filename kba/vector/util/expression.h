// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluator of short arithmetic texts that users type into value fields, such as
// "2*(10+5)", "-3^2" or "sin(30)": numbers (with "." or "," before the fraction), the binary
// operators + - * / # (remainder of the truncated integers) and ^ (grouping from the left),
// signs, parentheses, the built-in functions sin, cos, tg, atg (degrees), trunc and round, the
// postfix rad (radians as degrees), and names from the caller's tables.
#pragma once

struct orvKWItem;

// A name's function: `value` holds the top operand (0 when none) and `replace` 0 on entry. Set
// `replace` to put `value` in the top operand's place; answer nonzero to push `result`.
using orvKWFunction = int (*)(double* value, int* replace, const char* token, double* result,
                              const orvKWItem* names, void* user, const char* name);

// One row of a name table; a row with a null name ends it and may name a further table.
struct orvKWItem {
  const char* name;  // lower case
  orvKWFunction function;
  const orvKWItem* next_table;
};

// 1 with the expression's value in *result; 0 with *result 0 for a bad expression (a beep
// sounds), or when memory runs out; 0 with *result untouched for a null text or result. A name
// matches a token (read in lower case) that begins with it; its text runs to the end of the
// parentheses it opens, never past a ")" it did not open. Arguments of functions may nest 32
// deep.
int orvCalculate(const char* text, double* result, const orvKWItem* names, void* user);
