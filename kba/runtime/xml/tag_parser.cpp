// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/xml/tag_parser.h"

#include <cstring>
#include <utility>

// Turns a character source into handler events. Parse rewinds the source for each pass and feeds
// its characters to Take, which gathers them in buffer_ and reports a tag at its '>' and data at
// the next '<' or when the buffer is full. OnEndPass is called even when Take ends the pass early.
// What is still gathered when a pass ends goes unreported, since count_ and state_ start again at
// 0. The filter handlers sit between the parser and an inner handler and decide for each event
// whether to forward it.
void CParserCore::Parse(CParserHandler* handler) {
  if (!handler) return;
  int again = 0;
  do {
    Rewind();
    handler->OnBeginPass(kBufferSize);
    count_ = 0;
    state_ = 0;
    while (!IsEof() && Take(handler, static_cast<char>(ReadChar() & 0xFF))) {
    }
    again = 0;
    handler->OnEndPass(&again);
  } while (again);
}

bool CParserCore::Take(CParserHandler* handler, char c) {
  if (c == '<' && state_ == 0) {
    if (count_ > 0) handler->OnData(buffer_, count_);
    count_ = 0;
    state_ = 1;
    return true;
  }
  if (c == '/' && state_ == 1 && count_ == 0) {
    state_ = 2;
    return true;
  }
  if (c == '>' && state_ != 0) {
    // In bounds, because count_ is below kBufferSize whenever Take is entered: a tag text of 511
    // bytes puts its zero at index 511, the last one.
    buffer_[count_] = '\0';
    count_ = 0;
    if (state_ == 1) {
      handler->OnStartTag(buffer_);
    } else {
      handler->OnEndTag(buffer_);
    }
    state_ = 0;
    return true;
  }
  buffer_[count_++] = c;
  if (count_ < kBufferSize) return true;
  // A tag must reach the handler whole, so a 512th byte without '>' gives up, while data is handed
  // over in full pieces.
  if (state_ != 0) return false;
  handler->OnData(buffer_, kBufferSize);
  count_ = 0;
  return true;
}

CParserFile::~CParserFile() {
  if (file_) std::fclose(file_);
}

int CParserFile::ReadChar() {
  if (!file_) return ' ';
  if (held_ != kNothingHeld) return std::exchange(held_, kNothingHeld);
  return getc_unlocked(file_);
}

// True when no further character can be read, found by reading one ahead, so that the end is
// known before a read fails rather than after.
int CParserFile::IsEof() {
  if (!file_) return 1;
  if (held_ == kNothingHeld) held_ = getc_unlocked(file_);
  return held_ == EOF ? 1 : 0;
}

void CParserFile::Rewind() {
  // After a finished pass held_ is EOF; left there, it would end the next pass before its first
  // character.
  held_ = kNothingHeld;
  if (file_) std::fseek(file_, 0, SEEK_SET);
}

int ParseTagFile(const char* path, CParserHandler* handler) {
  CParserFile file(path ? std::fopen(path, "rb") : nullptr);
  file.Parse(handler);
  return 1;
}

CExcludeParserHandler::CExcludeParserHandler(CParserHandler* inner, const char* const* names)
    : inner_(inner), counters_(names) {}

int CExcludeParserHandler::OnStartTag(const char* text) {
  // Counted before the test here and after it in OnEndTag, so that a listed element's own two tags
  // are dropped with its content.
  if (counters_.Enter(text)) ++depth_;
  return depth_ == 0 ? inner_->OnStartTag(text) : 0;
}

int CExcludeParserHandler::OnEndTag(const char* text) {
  const int result = depth_ == 0 ? inner_->OnEndTag(text) : 0;
  if (counters_.Leave(text)) --depth_;
  return result;
}

int CExcludeParserHandler::OnData(const char* data, int length) {
  return depth_ == 0 ? inner_->OnData(data, length) : 0;
}

int CExcludeParserHandler::OnBeginPass(int size) { return inner_->OnBeginPass(size); }

int CExcludeParserHandler::OnEndPass(int* again) { return inner_->OnEndPass(again); }

int CIgnoreParserHandler::OnStartTag(const char* text) {
  return std::strcmp(text, name_) == 0 ? 0 : inner_->OnStartTag(text);
}

int CIgnoreParserHandler::OnEndTag(const char* text) {
  return std::strcmp(text, name_) == 0 ? 0 : inner_->OnEndTag(text);
}

int CIgnoreParserHandler::OnData(const char* data, int length) { return inner_->OnData(data, length); }

int CIgnoreParserHandler::OnBeginPass(int size) { return inner_->OnBeginPass(size); }

int CIgnoreParserHandler::OnEndPass(int* again) { return inner_->OnEndPass(again); }
