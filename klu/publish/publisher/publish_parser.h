// SPDX-License-Identifier: GPL-3.0-or-later
// The tag scanner of the template markup: it splits a text into start tags, end tags and the
// character data between them and hands them to a handler. Tags are the whole text between
// the brackets (attributes included); nothing else of XML is known.
#pragma once

namespace PublishParser {

class CParserHandler {
 public:
  virtual ~CParserHandler() = default;
  virtual void StartTag(const wchar_t* tag) = 0;
  virtual void EndTag(const wchar_t* tag) = 0;
  virtual void CharacterData(const wchar_t* characters, int count) = 0;
  virtual void BeginPass(int /*buffer_size*/) {}
  // Sets `again` to scan the source once more.
  virtual void EndPass(bool& again) { again = false; }
};

class CParserCore {
 public:
  // The longest tag or run of character data handed out at once.
  static constexpr int kBufferSize = 512;

  virtual ~CParserCore() = default;
  virtual wchar_t NextChar() = 0;
  virtual bool AtEnd() const = 0;
  virtual void Rewind() = 0;

  // Scans the source from its start, as often as the handler asks. A tag longer than the
  // buffer ends the scan; characters after the last tag are dropped.
  void Parse(CParserHandler& handler);

 private:
  void ScanOnce(CParserHandler& handler);
};

// The scanner over a zero-terminated wide string (none: at its end at once).
class CParserString : public CParserCore {
 public:
  explicit CParserString(const wchar_t* text) : text_(text), at_(text) {}
  // The current character, moving on; a space without a string, 0 at the end without moving.
  wchar_t NextChar() override;
  bool AtEnd() const override { return !text_ || !*at_; }
  void Rewind() override { at_ = text_; }

 private:
  const wchar_t* text_;
  const wchar_t* at_;
};

}  // namespace PublishParser
