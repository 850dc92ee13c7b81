// SPDX-License-Identifier: GPL-3.0-or-later
// The message formatter: inserts by number in any order and repeated, conversions with widths
// and precisions from the arguments, the escapes, and the formats it refuses.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <string>

#include "platform/win/format.h"

namespace {

// Stands for a refusal in both tables. No expected message in the accepting test equals it, so a
// refused format can't pass there as a formatted one.
constexpr char kRefused[] = "<refused>";

// Passes its variable arguments on as a va_list, the form VFormatMessageA takes, and answers
// either the message or kRefused.
std::string Message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Filled before the call so that a refusal which still writes to the result shows up in the
  // check below.
  std::string out = kRefused;
  const bool made = kp::VFormatMessageA(format, args, &out);
  va_end(args);
  if (!made) {
    EXPECT_EQ(out, kRefused) << "a refusal leaves the result alone";
  }
  return out;
}

TEST(MessageFormat, InsertsTakeTheirArgumentsByNumber) {
  // Stars take arguments of their own, in order, before the value. In "%1!*.*s!" with 6, 2,
  // "abcdef", "end", the width is argument 1, the precision 2 and the text 3, so the next free
  // number is %4 and the text prints as four spaces and "ab".
  const struct {
    const char* name;
    std::string got, expected;
  } cases[] = {
      {"order and repeats", Message("%2 and %1, %2 again", "first", "second"), "second and first, second again"},
      {"integers", Message("%1!d! of %2!u!: %3!04X!", -7, 12u, 0xBEEF), "-7 of 12: BEEF"},
      {"64-bit", Message("%1!I64d! %2!s!", int64_t{-5000000000}, "x"), "-5000000000 x"},
      {"width and precision from arguments", Message("[%1!*.*s!] %4", 6, 2, "abcdef", "end"), "[    ab] end"},
      {"width from an argument", Message("%1!-*d!|", 5, 42), "42   |"},
      {"a wide text and a character", Message("%1!ls! %2!c!", L"\u00e9t\u00e9", 'Z'), "\u00e9t\u00e9 Z"},
      {"two digits", Message("%10%1", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"), "ja"},
      {"a number that does not follow", Message("%3 and %1", "one", 99, "three"), "three and one"},
      {"escapes", Message("a%tb%nc%%d%.e%!f% g"), "a\tb\r\nc%d.e!f g"},
      {"%0 ends the message", Message("kept%0 dropped %1", "x"), "kept"},
      {"line breaks stay", Message("one\ntwo %1", "three"), "one\ntwo three"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(MessageFormat, RefusesWhatItCannotReadSafely) {
  // An insert without a format reads text, so "%1!d! %1" would read argument 1 both as an integer
  // and as a pointer. In "%99!*s!" the star takes number 99, which leaves the text at 100, beyond
  // two digits.
  const struct {
    const char* name;
    std::string got;
  } cases[] = {
      {"an unclosed insert format", Message("%1!d", 1)},
      {"a float", Message("%1!f!", 1.5)},
      {"a count store", Message("%1!n!", nullptr)},
      {"two conversions in one insert format", Message("%1!d%s!", 1, "x")},
      {"an empty insert format", Message("%1!!", "x")},
      {"one argument read two ways", Message("%1!d! %1", 1)},
      {"a star past the last number", Message("%99!*s!", 1, "x")},
      {"an empty result", Message("%0text")},
      {"no format", Message(nullptr)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, kRefused) << c.name;
}

}  // namespace
