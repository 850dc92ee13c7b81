// SPDX-License-Identifier: GPL-3.0-or-later
// The Fontconfig functions that the font matching calls, forwarded to the library loaded on
// first use (text_libraries.h). Without it there is no configuration, no pattern and no font
// set, and every question of a pattern's values answers that it has none. The variadic object
// set goes through its va_list form.
#include <cstdarg>

#include "platform/gdi/text_libraries/text_libraries.h"

// Defines functions under Fontconfig's own names and signatures, so callers use the ordinary API
// while each call goes through the table that TextLibraries() returns. Functions that answer an
// FcResult use the macro here; the rest use KP_TEXT_CALL. The separate macro matters because
// FcResultMatch is zero, so a zero fallback would read as a value found. Arguments are evaluated
// only when the library is there, and output pointers stay unwritten otherwise.
#define KP_FONTCONFIG_RESULT_CALL(name, ...) \
  (kp::gdi::TextLibraries() ? kp::gdi::TextLibraries()->name(__VA_ARGS__) : FcResultNoMatch)

FcConfig* FcConfigReference(FcConfig* config) { return KP_TEXT_CALL(FcConfigReference, config); }
void FcConfigDestroy(FcConfig* config) { KP_TEXT_CALL(FcConfigDestroy, config); }
FcBool FcConfigUptoDate(FcConfig* config) { return KP_TEXT_CALL(FcConfigUptoDate, config); }
FcBool FcInitReinitialize() { return KP_TEXT_CALL(FcInitReinitialize); }
// Fontconfig expects this and then FcDefaultSubstitute on a pattern before FcFontMatch or
// FcFontSort; a null config means the current one.
FcBool FcConfigSubstitute(FcConfig* config, FcPattern* pattern, FcMatchKind kind) {
  return KP_TEXT_CALL(FcConfigSubstitute, config, pattern, kind);
}
void FcDefaultSubstitute(FcPattern* pattern) { KP_TEXT_CALL(FcDefaultSubstitute, pattern); }
FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result) {
  return KP_TEXT_CALL(FcFontMatch, config, pattern, result);
}
FcFontSet* FcFontSort(FcConfig* config, FcPattern* pattern, FcBool trim, FcCharSet** coverage, FcResult* result) {
  return KP_TEXT_CALL(FcFontSort, config, pattern, trim, coverage, result);
}
FcFontSet* FcFontList(FcConfig* config, FcPattern* pattern, FcObjectSet* objects) {
  return KP_TEXT_CALL(FcFontList, config, pattern, objects);
}
void FcFontSetDestroy(FcFontSet* set) { KP_TEXT_CALL(FcFontSetDestroy, set); }
FcObjectSet* FcObjectSetVaBuild(const char* first, va_list rest) { return KP_TEXT_CALL(FcObjectSetVaBuild, first, rest); }
// The arguments must end with a null pointer, the only mark of the list's end: for ("family",
// "file", nullptr), `first` is "family" and `rest` yields "file", then the null.
FcObjectSet* FcObjectSetBuild(const char* first, ...) {
  va_list rest;
  va_start(rest, first);
  // The result is kept in a local so that va_end runs before the return.
  FcObjectSet* const objects = FcObjectSetVaBuild(first, rest);
  va_end(rest);
  return objects;
}
void FcObjectSetDestroy(FcObjectSet* objects) { KP_TEXT_CALL(FcObjectSetDestroy, objects); }
FcPattern* FcPatternCreate() { return KP_TEXT_CALL(FcPatternCreate); }
void FcPatternDestroy(FcPattern* pattern) { KP_TEXT_CALL(FcPatternDestroy, pattern); }
FcBool FcPatternAddString(FcPattern* pattern, const char* object, const FcChar8* value) {
  return KP_TEXT_CALL(FcPatternAddString, pattern, object, value);
}
FcBool FcPatternAddInteger(FcPattern* pattern, const char* object, int value) {
  return KP_TEXT_CALL(FcPatternAddInteger, pattern, object, value);
}
FcBool FcPatternAddBool(FcPattern* pattern, const char* object, FcBool value) {
  return KP_TEXT_CALL(FcPatternAddBool, pattern, object, value);
}
// On a match the string still belongs to the pattern: callers must not free it or use it after
// FcPatternDestroy. `n` counts from 0.
FcResult FcPatternGetString(const FcPattern* pattern, const char* object, int n, FcChar8** value) {
  return KP_FONTCONFIG_RESULT_CALL(FcPatternGetString, pattern, object, n, value);
}
FcResult FcPatternGetInteger(const FcPattern* pattern, const char* object, int n, int* value) {
  return KP_FONTCONFIG_RESULT_CALL(FcPatternGetInteger, pattern, object, n, value);
}
FcResult FcPatternGetCharSet(const FcPattern* pattern, const char* object, int n, FcCharSet** value) {
  return KP_FONTCONFIG_RESULT_CALL(FcPatternGetCharSet, pattern, object, n, value);
}
FcBool FcCharSetHasChar(const FcCharSet* set, FcChar32 character) {
  return KP_TEXT_CALL(FcCharSetHasChar, set, character);
}
// Fontconfig has its own weight scale: OpenType 400 becomes 80 and 700 becomes 200.
int FcWeightFromOpenType(int weight) { return KP_TEXT_CALL(FcWeightFromOpenType, weight); }
int FcWeightToOpenType(int weight) { return KP_TEXT_CALL(FcWeightToOpenType, weight); }
