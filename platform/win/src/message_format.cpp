// SPDX-License-Identifier: GPL-3.0-or-later
// The message formatter on a format string: numbered inserts read from an argument list by
// their numbers, each written with its own printf-style conversion through the suite's one
// formatter.
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "platform/win/format.h"

namespace {

constexpr int kMaxInsert = 99;

// What an argument slot holds, as the inserts that use it say.
enum class Slot { kUnused, kInt, kInt64, kNarrow, kWide, kPointer };

using Value = std::variant<int, long long, const char*, const wchar_t*, const void*>;

struct Insert {
  int number = 0;    // its first slot
  int stars = 0;     // slots taken by '*' widths and precisions before the value's
  std::string conversion;  // the conversion as printf writes it, with its '%'
  Slot value = Slot::kUnused;
};

struct Piece {
  std::string text;     // literal text, when not an insert
  bool insert = false;
  Insert what;
};

// The kind of value a conversion with that size prefix takes; kUnused for one the formatter
// does not take (floats, %n, unknown letters).
Slot ValueSlot(const std::string& size, char letter) {
  const bool wide = size == "l" || size == "w";
  const bool size64 = size == "ll" || size == "I64" || size == "I" || size == "z";
  switch (letter) {
    case 's': return wide ? Slot::kWide : size.empty() || size == "h" ? Slot::kNarrow : Slot::kUnused;
    case 'S': return size == "h" ? Slot::kNarrow : size.empty() || wide ? Slot::kWide : Slot::kUnused;
    case 'c':
    case 'C': return size64 ? Slot::kUnused : Slot::kInt;
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X': return size64 ? Slot::kInt64 : Slot::kInt;
    case 'p': return size.empty() ? Slot::kPointer : Slot::kUnused;
    default: return Slot::kUnused;
  }
}

// Reads one conversion without its '%': flags, a width (digits or '*'), a precision, a size
// prefix and the letter, nothing else. Its value's kind, or kUnused when it is none of those.
Slot ParseConversion(const char* p, const char* end, int& stars) {
  while (p != end && std::strchr("-+0 #", *p)) ++p;
  const auto number = [&] {
    if (p != end && *p == '*') {
      ++stars;
      ++p;
      return;
    }
    while (p != end && *p >= '0' && *p <= '9') ++p;
  };
  number();
  if (p != end && *p == '.') {
    ++p;
    number();
  }
  std::string size;
  for (const char* prefix : {"I64", "I32", "ll", "h", "l", "w", "I", "z"}) {
    const size_t n = std::strlen(prefix);
    if (static_cast<size_t>(end - p) > n && std::strncmp(p, prefix, n) == 0) {
      size = prefix == std::string("I32") ? "" : prefix;
      p += n;
      break;
    }
  }
  return end - p == 1 ? ValueSlot(size, *p) : Slot::kUnused;
}

// Reads "!format!" after an insert's number; a number alone is "%s". False when the format is
// not closed or not one conversion the formatter takes.
bool ParseInsertFormat(const char*& p, Insert& insert) {
  if (*p != '!') {
    insert.conversion = "%s";
    insert.value = Slot::kNarrow;
    return true;
  }
  const char* const end = std::strchr(++p, '!');
  if (!end) return false;
  insert.value = ParseConversion(p, end, insert.stars);
  if (insert.value == Slot::kUnused) return false;
  insert.conversion = "%" + std::string(p, end);
  p = end + 1;
  return true;
}

// The escape after a '%' that is no insert: the text it stands for; false for "%0" (the end).
bool Escape(char c, std::string& out) {
  switch (c) {
    case '0': return false;
    case 'n': out += "\r\n"; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    default: out += c; return true;
  }
}

// Splits the format into literal text and inserts. False on a malformed insert.
bool Parse(const char* p, std::vector<Piece>& pieces) {
  std::string text;
  while (*p) {
    if (*p != '%') {
      text += *p++;
      continue;
    }
    ++p;
    if (*p >= '1' && *p <= '9') {
      Insert insert;
      insert.number = *p++ - '0';
      if (*p >= '0' && *p <= '9') insert.number = insert.number * 10 + (*p++ - '0');
      if (!ParseInsertFormat(p, insert)) return false;
      pieces.push_back({text, false, {}});
      text.clear();
      pieces.push_back({{}, true, insert});
      continue;
    }
    if (*p == 0 || !Escape(*p, text)) break;
    ++p;
  }
  pieces.push_back({text, false, {}});
  return true;
}

// Gives each slot the kind its inserts read; false when two inserts read one slot differently
// or an insert runs past the last number.
bool AssignSlots(const std::vector<Piece>& pieces, std::vector<Slot>& slots) {
  for (const Piece& piece : pieces) {
    if (!piece.insert) continue;
    const Insert& insert = piece.what;
    if (insert.number + insert.stars > kMaxInsert) return false;
    for (int k = 0; k <= insert.stars; ++k) {
      const Slot kind = k < insert.stars ? Slot::kInt : insert.value;
      Slot& slot = slots[static_cast<size_t>(insert.number + k)];
      if (slot != Slot::kUnused && slot != kind) return false;
      slot = kind;
    }
  }
  return true;
}

// Reads every slot up to the highest one used, in order; a slot no insert names is read as a
// pointer-sized word, as it stands in the list all the same.
std::vector<Value> ReadSlots(const std::vector<Slot>& slots, va_list args) {
  size_t last = 0;
  for (size_t i = 1; i < slots.size(); ++i) {
    if (slots[i] != Slot::kUnused) last = i;
  }
  std::vector<Value> values(last + 1);
  va_list list;
  va_copy(list, args);
  for (size_t i = 1; i <= last; ++i) {
    switch (slots[i]) {
      case Slot::kInt: values[i] = va_arg(list, int); break;
      case Slot::kInt64: values[i] = va_arg(list, long long); break;
      case Slot::kNarrow: values[i] = va_arg(list, const char*); break;
      case Slot::kWide: values[i] = va_arg(list, const wchar_t*); break;
      case Slot::kPointer: values[i] = va_arg(list, const void*); break;
      case Slot::kUnused: values[i] = static_cast<const void*>(va_arg(list, void*)); break;
    }
  }
  va_end(list);
  return values;
}

std::string FormatInsert(const Insert& insert, const std::vector<Value>& values) {
  const auto star = [&](int k) { return std::get<int>(values[static_cast<size_t>(insert.number + k)]); };
  return std::visit(
      [&](auto value) {
        if (insert.stars == 0) return kp::FormatA(insert.conversion.c_str(), value);
        if (insert.stars == 1) return kp::FormatA(insert.conversion.c_str(), star(0), value);
        return kp::FormatA(insert.conversion.c_str(), star(0), star(1), value);
      },
      values[static_cast<size_t>(insert.number + insert.stars)]);
}

}  // namespace

namespace kp {

bool VFormatMessageA(const char* format, va_list args, std::string* out) {
  if (!format || !out) return false;
  std::vector<Piece> pieces;
  std::vector<Slot> slots(kMaxInsert + 1, Slot::kUnused);
  if (!Parse(format, pieces) || !AssignSlots(pieces, slots)) return false;
  const std::vector<Value> values = ReadSlots(slots, args);
  std::string text;
  for (const Piece& piece : pieces) text += piece.insert ? FormatInsert(piece.what, values) : piece.text;
  if (text.empty()) return false;
  *out = std::move(text);
  return true;
}

}  // namespace kp
