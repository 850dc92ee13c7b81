// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/publish_parser.h"

namespace PublishParser {

namespace {

// Scans characters through a three-state machine and reports tags and text to a handler; one
// buffer collects both, and each report empties it. The handler decides after every pass whether
// the source is rewound and read again.
enum class ScanState { kText, kStartTag, kEndTag };

}  // namespace

void CParserCore::Parse(CParserHandler& handler) {
  bool again = false;
  do {
    ScanOnce(handler);
    handler.EndPass(again);
  } while (again);
}

void CParserCore::ScanOnce(CParserHandler& handler) {
  Rewind();
  handler.BeginPass(kBufferSize);
  wchar_t buffer[kBufferSize + 1];
  int count = 0;
  ScanState state = ScanState::kText;
  while (!AtEnd()) {
    const wchar_t c = NextChar();
    if (c == L'<' && state == ScanState::kText) {
      // Text is handed over without a terminator, so the handler has to go by the count; tags are
      // terminated.
      if (count > 0) handler.CharacterData(buffer, count);
      count = 0;
      state = ScanState::kStartTag;
    } else if (c == L'/' && state == ScanState::kStartTag && count == 0) {
      // Only a slash directly after the bracket makes an end tag: "</b>" reports the end tag "b",
      // while "<br/>" reports the start tag "br/".
      state = ScanState::kEndTag;
    } else if (c == L'>' && state != ScanState::kText) {
      buffer[count] = L'\0';
      if (state == ScanState::kStartTag) {
        handler.StartTag(buffer);
      } else {
        handler.EndTag(buffer);
      }
      count = 0;
      state = ScanState::kText;
    } else {
      buffer[count++] = c;
      if (count < kBufferSize) continue;
      if (state != ScanState::kText) return;
      // Long text goes out in pieces: 600 characters before a tag arrive as 512 and then 88.
      handler.CharacterData(buffer, count);
      count = 0;
    }
  }
}

wchar_t CParserString::NextChar() {
  if (!text_) return L' ';
  if (!*at_) return L'\0';
  return *at_++;
}

}  // namespace PublishParser
