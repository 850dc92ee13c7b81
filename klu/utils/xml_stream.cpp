// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/xml_stream.h"

#include <expat.h>

#include <algorithm>

namespace {

// Feeds a text to expat in chunks and passes its callbacks on to the caller's handler. The Session
// on Parse's stack is the state the callbacks share; a handler's false or an entity declaration
// sets its stopped flag, which silences later events and makes Parse fail.
struct Session {
  XML_Parser parser;
  XmlStreamHandler& handler;
  bool stopped = false;
};

Session& Of(void* data) { return *static_cast<Session*>(data); }

void Stop(Session& session) {
  session.stopped = true;
  // XML_FALSE makes the stop final rather than a pause. Expat may still deliver an event after it,
  // hence the stopped check in the callbacks.
  XML_StopParser(session.parser, XML_FALSE);
}

void Start(void* data, const XML_Char* name, const XML_Char** attributes) {
  Session& session = Of(data);
  if (!session.stopped && !session.handler.OnStart(name, attributes)) Stop(session);
}

void End(void* data, const XML_Char*) {
  Session& session = Of(data);
  if (!session.stopped && !session.handler.OnEnd()) Stop(session);
}

// One run of text can arrive in several pieces, so a handler has to join them itself.
void Text(void* data, const XML_Char* text, int length) {
  Session& session = Of(data);
  if (!session.stopped && !session.handler.OnText(std::string_view(text, static_cast<size_t>(length)))) Stop(session);
}

void RefuseEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                  const XML_Char*, const XML_Char*) {
  Stop(Of(data));
}

}  // namespace

bool XmlStream::Parse(std::string_view utf8, XmlStreamHandler& handler) {
  const XML_Parser parser = XML_ParserCreate("UTF-8");
  if (!parser) return false;
  Session session{parser, handler};
  // EventOffset and EventLength read this pointer, so they are valid only inside a handler call;
  // it is null again once Parse returns.
  parser_ = parser;
  XML_SetUserData(parser, &session);
  XML_SetElementHandler(parser, &Start, &End);
  XML_SetCharacterDataHandler(parser, &Text);
  XML_SetEntityDeclHandler(parser, &RefuseEntity);
  bool parsed = true;
  constexpr size_t kChunk = 1 << 20;
  // The body runs at least once, so even an empty text gets a final call and is reported as
  // malformed. A text of exactly 2 MiB takes two calls, the second marked last.
  do {
    const size_t length = std::min(kChunk, utf8.size());
    const bool last = length == utf8.size();
    parsed = XML_Parse(parser, utf8.data(), static_cast<int>(length), last) == XML_STATUS_OK;
    utf8.remove_prefix(length);
  } while (parsed && !utf8.empty());
  XML_ParserFree(parser);
  parser_ = nullptr;
  return parsed && !session.stopped;
}

size_t XmlStream::EventOffset() const {
  return static_cast<size_t>(XML_GetCurrentByteIndex(static_cast<XML_Parser>(parser_)));
}

size_t XmlStream::EventLength() const {
  return static_cast<size_t>(XML_GetCurrentByteCount(static_cast<XML_Parser>(parser_)));
}
