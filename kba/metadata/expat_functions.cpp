// SPDX-License-Identifier: GPL-3.0-or-later
// The expat functions that the custom information file reader calls, forwarded to expat, which
// loads with the first such file parsed instead of being linked: a process that never reads one
// never maps it. The forwarders are hidden, so they serve only this module.
//
// Without expat no parser is made, so a custom information file reads as one that does not
// parse: no rows.
#include <expat.h>

#include "platform/win/library_functions.h"

namespace {

#define KBA_EXPAT_FUNCTIONS(X) \
  X(XML_ParserCreate) X(XML_ParserFree) X(XML_SetUserData) X(XML_SetElementHandler) X(XML_SetCharacterDataHandler) \
  X(XML_Parse)

struct ExpatFunctions {
  KBA_EXPAT_FUNCTIONS(KP_FUNCTION_SLOT)
};

KP_FUNCTION_TABLE(ExpatFunctions, Expat, KBA_EXPAT_FUNCTIONS, L"" KBA_EXPAT_FILE)

#define KBA_EXPAT_CALL(name, ...) kp::CallOrZero<Expat, &ExpatFunctions::name>(__VA_ARGS__)

}  // namespace

XML_Parser XML_ParserCreate(const XML_Char* a) { return KBA_EXPAT_CALL(XML_ParserCreate, a); }
void XML_ParserFree(XML_Parser a) { return KBA_EXPAT_CALL(XML_ParserFree, a); }
void XML_SetUserData(XML_Parser a, void* b) { return KBA_EXPAT_CALL(XML_SetUserData, a, b); }
void XML_SetElementHandler(XML_Parser a, XML_StartElementHandler b, XML_EndElementHandler c) {
  return KBA_EXPAT_CALL(XML_SetElementHandler, a, b, c);
}
void XML_SetCharacterDataHandler(XML_Parser a, XML_CharacterDataHandler b) {
  return KBA_EXPAT_CALL(XML_SetCharacterDataHandler, a, b);
}
enum XML_Status XML_Parse(XML_Parser a, const char* b, int c, int d) { return KBA_EXPAT_CALL(XML_Parse, a, b, c, d); }
