// SPDX-License-Identifier: GPL-3.0-or-later
// The streaming reader of small tag-structured description files. It reads bytes one at a
// time and reports to a handler the raw text of each start tag and end tag (everything
// between '<' and '>', attributes included) and the character data between tags, in pieces of
// at most 512 bytes. It decodes nothing and checks nothing. Handlers can wrap other handlers
// to drop some of the events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "kba/media/util.h"

class CParserHandler {
 public:
  // A start tag was completed: the zero-terminated text between '<' and '>'.
  virtual int OnStartTag(const char* text) = 0;
  // An end tag was completed: the text between "</" and '>'.
  virtual int OnEndTag(const char* text) = 0;
  // Character data between tags: `length` (1 to 512) bytes, not zero-terminated.
  virtual int OnData(const char* data, int length) = 0;
  // A pass over the input begins; `size` is the parser's buffer size.
  virtual int OnBeginPass(int size) = 0;
  // The pass has ended; setting *again to non-zero asks for another pass.
  virtual int OnEndPass(int* again) = 0;

 protected:
  ~CParserHandler() = default;
};

// The character source and the parser's state.
class CParserCore {
 public:
  static constexpr int kBufferSize = 512;

  virtual int ReadChar() = 0;
  virtual int IsEof() = 0;
  virtual void Rewind() = 0;
  virtual ~CParserCore() = default;

  // Runs passes over the input until the handler stops asking for another one.
  void Parse(CParserHandler* handler);

 private:
  // False when a tag filled the buffer, which ends the pass.
  bool Take(CParserHandler* handler, char c);

  char buffer_[kBufferSize] = {};
  int count_ = 0;
  int state_ = 0;  // 0 between tags, 1 inside a start tag, 2 inside an end tag
};

// A core over a file it owns; a file that could not be opened reads as empty. The file is the
// core's alone, so its characters are read without the stream's lock, which cost more than the
// parsing itself.
class CParserFile final : public CParserCore {
 public:
  explicit CParserFile(FILE* file) : file_(file) {}
  ~CParserFile() override;
  CParserFile(const CParserFile&) = delete;
  CParserFile& operator=(const CParserFile&) = delete;

  int ReadChar() override;
  int IsEof() override;
  void Rewind() override;

 private:
  static constexpr int kNothingHeld = EOF - 1;

  FILE* file_;
  int held_ = kNothingHeld;  // the character read to find the end, until it is taken
};

// A core over bytes in memory that the caller keeps alive.
class CParserMemory final : public CParserCore {
 public:
  CParserMemory(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  int ReadChar() override { return at_ < size_ ? data_[at_++] : ' '; }
  int IsEof() override { return at_ >= size_; }
  void Rewind() override { at_ = 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Parses the file at a narrow path with the handler; 1 also when it cannot be opened.
int ParseTagFile(const char* path, CParserHandler* handler);

// Drops the listed elements (tag text equal to a name, byte for byte) with all their content.
class CExcludeParserHandler final : public CParserHandler {
 public:
  CExcludeParserHandler(CParserHandler* inner, const char* const* names);

  int OnStartTag(const char* text) override;
  int OnEndTag(const char* text) override;
  int OnData(const char* data, int length) override;
  int OnBeginPass(int size) override;
  int OnEndPass(int* again) override;

 private:
  CParserHandler* inner_;
  CParserTagCounters counters_;
  int depth_ = 0;
};

// Drops the tags of one element name and passes its content on.
class CIgnoreParserHandler final : public CParserHandler {
 public:
  CIgnoreParserHandler(CParserHandler* inner, const char* name) : inner_(inner), name_(name) {}

  int OnStartTag(const char* text) override;
  int OnEndTag(const char* text) override;
  int OnData(const char* data, int length) override;
  int OnBeginPass(int size) override;
  int OnEndPass(int* again) override;

 private:
  CParserHandler* inner_;
  const char* name_;
};
