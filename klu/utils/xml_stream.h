// SPDX-License-Identifier: GPL-3.0-or-later
// One pass of expat over UTF-8 text (whatever its declaration says), handed to a handler
// element by element; a document that declares entities is refused, so no reference expands
// into more text.
#pragma once

#include <cstddef>
#include <string_view>

class XmlStreamHandler {
 public:
  virtual ~XmlStreamHandler() = default;
  // An element opens (attributes as name, value, ..., null) or ends, a piece of its text comes;
  // false stops the parse, which then fails.
  virtual bool OnStart(const char* name, const char** attributes) = 0;
  virtual bool OnEnd() = 0;
  virtual bool OnText(std::string_view text) = 0;
};

class XmlStream {
 public:
  // True when the whole text was well-formed and no handler call stopped it.
  bool Parse(std::string_view utf8, XmlStreamHandler& handler);
  // During a handler call: where the markup of the event lies in the text, and its length.
  size_t EventOffset() const;
  size_t EventLength() const;

 private:
  void* parser_ = nullptr;
};
