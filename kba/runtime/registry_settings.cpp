// SPDX-License-Identifier: GPL-3.0-or-later
// The registry root and the numeric settings: integers, booleans, pointer-sized values,
// floats and file times.
#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "kba/registry.h"
#include "kba/runtime/registry_access.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

using kba::registry::AnsiName;
using kba::registry::NoThrow;

namespace {

// The caller's root text; the caller keeps it alive (programs pass string constants).
std::atomic<const char*> g_root{nullptr};

// Raised to min, then lowered to max; no clamping when the bounds are equal (a NaN bound
// never equals anything, so it clamps, and its comparisons change nothing).
template <typename T>
T Clamp(T value, T min, T max) {
  if (min == max) return value;
  if (value < min) value = min;
  // Testing max last means it wins when the bounds are reversed: with min 10 and max 5, a value of
  // 7 is raised to 10 and then lowered to 5.
  if (value > max) value = max;
  return value;
}

template <typename T, typename Char>
T LoadClamped(const Char* key, const Char* name, T def, T min, T max, int machine) {
  T value = def;
  // A failed read answers def as given, without clamping: with def 0, min 1 and max 10, a missing
  // value gives 0.
  if (!kba::registry::QueryOverDefault(key, name, &value, sizeof value, machine)) return def;
  return Clamp(value, min, max);
}

template <typename T, typename Char>
void SaveNumber(const Char* key, const Char* name, DWORD type, T value, int machine) {
  // The data size follows from T, so T must suit the registry type: four bytes for REG_DWORD,
  // eight for REG_QWORD.
  kba::registry::StoreOrDelete(key, name, type, &value, sizeof value, machine);
}

// The C run-time library's text-to-double rules, whatever locale the program has set.
double TextToDouble(const char* text) {
  // Created once, on the first call, and kept for the life of the program. Under a locale with a
  // decimal comma, plain strtod would read "1.5" as 1; it serves only when the "C" locale cannot
  // be created.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c_locale ? strtod_l(text, nullptr, c_locale) : strtod(text, nullptr);
}

// Narrows to float; values beyond the float range become infinities of their sign.
float ToFloat(double value) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // Converting a finite double beyond the float range is undefined in C++, so 1e39 is turned into
  // infinity here. NaN and infinities skip this branch and convert directly.
  if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
    return value > 0 ? kInfinity : -kInfinity;
  return static_cast<float>(value);
}

// A null name counts as empty, leaving just the suffix.
std::string NameWithSuffix(const char* name, const char* suffix) { return std::string(name ? name : "") + suffix; }

}  // namespace

// ---- The root ----

void KbaSetRegRoot(const char* root) { g_root = root; }

// Answers the very pointer given to KbaSetRegRoot, not a copy, and null until one is set.
const char* KbaGetRegRoot() { return g_root; }

// Tests the pointer only, so an empty root text counts as set.
int KbaIsRegRootSet() { return g_root ? 1 : 0; }

size_t KbaGetRegRootW(wchar_t* buffer, size_t size) {
  // Reads the shared pointer once, so the null test, the conversion and the length all use the
  // same root even if another thread sets a new one.
  const char* root = g_root;
  // Terminated up front, so the buffer holds an empty string when there is no root or the
  // conversion throws.
  if (buffer && size) buffer[0] = L'\0';
  if (!root) return 0;
  if (buffer && size) {
    NoThrow([&] {
      const std::wstring wide = kp::Utf8ToWide(root);
      // Leaves room for the terminator: with size 4, the root "ABCDEF" is copied as "ABC".
      const size_t length = std::min(wide.size(), size - 1);
      std::memcpy(buffer, wide.data(), length * sizeof(wchar_t));
      buffer[length] = L'\0';
    });
  }
  // Counts the bytes of the narrow root, independent of how much was copied; a null buffer or size
  // 0 just asks for this number.
  return std::strlen(root);
}

HKEY KbaGetRegRootKey(int machine, int read_only) {
  // Release takes the handle out of the temporary holder, which would otherwise close it at the
  // end of the statement. The caller then owns the key.
  return (read_only ? kba::registry::OpenRootForReading(machine) : kba::registry::CreateRoot(machine)).Release();
}

// ---- Integers and booleans ----

void KbaSaveRegInt(const char* key, const char* name, int value, int machine) {
  SaveNumber(key, name, REG_DWORD, static_cast<int32_t>(value), machine);
}

void KbaSaveRegIntW(const wchar_t* key, const wchar_t* name, int value, int machine) {
  // The AnsiName temporaries last until the end of the full call, so the pointers from get()
  // remain valid throughout it.
  NoThrow([&] { KbaSaveRegInt(AnsiName(key).get(), AnsiName(name).get(), value, machine); });
}

int KbaLoadRegInt(const char* key, const char* name, int def, int min, int max, int machine) {
  return LoadClamped<int32_t>(key, name, def, min, max, machine);
}

int KbaLoadRegIntW(const wchar_t* key, const wchar_t* name, int def, int min, int max, int machine) {
  return NoThrow(def, [&] { return KbaLoadRegInt(AnsiName(key).get(), AnsiName(name).get(), def, min, max, machine); });
}

void KbaSaveRegBOOL(const char* key, const char* name, int value, int machine) {
  // The value is not reduced to 0 or 1: saving 5 stores 5, and KbaLoadRegBOOL answers 5.
  KbaSaveRegInt(key, name, value, machine);
}

void KbaSaveRegBOOLW(const wchar_t* key, const wchar_t* name, int value, int machine) {
  NoThrow([&] { KbaSaveRegBOOL(AnsiName(key).get(), AnsiName(name).get(), value, machine); });
}

int KbaLoadRegBOOL(const char* key, const char* name, int def, int machine) {
  return KbaLoadRegInt(key, name, def, 0, 0, machine);
}

int KbaLoadRegBOOLW(const wchar_t* key, const wchar_t* name, int def, int machine) {
  return NoThrow(def, [&] { return KbaLoadRegBOOL(AnsiName(key).get(), AnsiName(name).get(), def, machine); });
}

// ---- Pointer-sized values ----

void KbaSaveRegPtrW(const wchar_t* key, const wchar_t* name, uint64_t value, int machine) {
  // The wide names go directly to the store, without the narrow conversion used by the integer
  // functions.
  SaveNumber(key, name, REG_QWORD, value, machine);
}

uint64_t KbaLoadRegPtrW(const wchar_t* key, const wchar_t* name, uint64_t def, uint64_t min, uint64_t max,
                        int machine) {
  return LoadClamped<uint64_t>(key, name, def, min, max, machine);
}

// ---- Floats ----

void KbaSaveRegFloat(const char* key, const char* name, float value, int machine) {
  NoThrow([&] {
    // Writes six decimals, padded on the left to 16 characters: 1.5 becomes eight spaces and
    // "1.500000". The text parser skips those spaces. Smaller fractions are lost, so 0.0000001 is
    // stored as zero.
    const std::string text = kp::FormatA("%16.6f", static_cast<double>(value));
    KbaSaveRegString(key, name, text.c_str(), machine);
  });
}

void KbaSaveRegFloatW(const wchar_t* key, const wchar_t* name, float value, int machine) {
  NoThrow([&] { KbaSaveRegFloat(AnsiName(key).get(), AnsiName(name).get(), value, machine); });
}

float KbaLoadRegFloat(const char* key, const char* name, float def, float min, float max, int machine) {
  const std::unique_ptr<char[]> text(KbaLoadRegString(key, name, nullptr, machine));
  // The default is answered unclamped when no text is stored, but text that is not a number parses
  // as 0 and is then clamped.
  if (!text) return def;
  return Clamp(ToFloat(TextToDouble(text.get())), min, max);
}

float KbaLoadRegFloatW(const wchar_t* key, const wchar_t* name, float def, float min, float max, int machine) {
  return NoThrow(def,
                 [&] { return KbaLoadRegFloat(AnsiName(key).get(), AnsiName(name).get(), def, min, max, machine); });
}

// ---- File times ----

void KbaSaveRegFILETIME(const char* key, const char* name, FILETIME time, int machine) {
  NoThrow([&] {
    // The time is split into two 32-bit values. The casts keep the bits: a low half of 0xFFFFFFFF
    // is stored as -1 and cast back on loading.
    KbaSaveRegInt(key, NameWithSuffix(name, "_low").c_str(), static_cast<int>(time.dwLowDateTime), machine);
    KbaSaveRegInt(key, NameWithSuffix(name, "_high").c_str(), static_cast<int>(time.dwHighDateTime), machine);
  });
}

FILETIME KbaLoadRegFILETIME(const char* key, const char* name, int machine) {
  return NoThrow(FILETIME{0, 0}, [&] {
    FILETIME time;
    // Equal bounds matter here, since halves with the top bit set arrive as negative integers and
    // must not be clamped. A missing half reads as 0 while the other keeps its stored value.
    time.dwLowDateTime = static_cast<DWORD>(KbaLoadRegInt(key, NameWithSuffix(name, "_low").c_str(), 0, 0, 0, machine));
    time.dwHighDateTime =
        static_cast<DWORD>(KbaLoadRegInt(key, NameWithSuffix(name, "_high").c_str(), 0, 0, 0, machine));
    return time;
  });
}
