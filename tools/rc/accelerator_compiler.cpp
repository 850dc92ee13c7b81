// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/rc/accelerator_compiler.h"

#include "platform/win/src/resource_template.h"

namespace rc {

namespace {

using kp::resfile::TemplateWriter;

// Flags with their Windows values (FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT).
constexpr uint16_t kVirtKey = 0x01;
constexpr uint16_t kNoInvert = 0x02;
constexpr uint16_t kShift = 0x04;
constexpr uint16_t kControl = 0x08;
constexpr uint16_t kAlt = 0x10;
// No script keyword gives this bit; CompileAccelerators sets it once the whole block has been
// read.
constexpr uint16_t kLast = 0x80;

// ASCII means the absence of kVirtKey, so its keyword is accepted but carries no bit.
constexpr KeywordFlag kOptions[] = {{"ASCII", 0},  {"VIRTKEY", kVirtKey}, {"NOINVERT", kNoInvert},
                                    {"ALT", kAlt}, {"SHIFT", kShift},     {"CONTROL", kControl}};

struct Entry {
  uint16_t flags = 0;
  uint16_t key = 0;
  uint16_t command = 0;
};

struct KeyEvent {
  Token token;
  std::u16string text;  // empty for a key number
  uint16_t number = 0;
};

KeyEvent ReadEvent(ScriptReader& reader) {
  KeyEvent event{reader.Peek(), {}, 0};
  if (reader.PeekString()) {
    event.text = reader.String("a key");
    // A lone "^" has size 1 and stays an ordinary caret key; only two characters make the control
    // form.
    const bool control = event.text.size() == 2 && event.text[0] == u'^';
    // This also turns away the empty string, which lets KeyOf take empty text to mean a key
    // number.
    if (event.text.size() != 1 && !control) throw SourceError(event.token.place, "a key string holds one character");
  } else {
    event.number = reader.Word("key");
  }
  return event;
}

uint16_t UpperAscii(char16_t c) { return static_cast<uint16_t>(c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c); }

// Needs the final flags, since the same string gives different keys with and without VIRTKEY.
uint16_t KeyOf(const KeyEvent& event, uint16_t flags) {
  if (event.text.empty()) return event.number;
  if (event.text.size() == 2) {  // "^c"
    if (flags & kVirtKey) throw SourceError(event.token.place, "a control character cannot be a VIRTKEY");
    const uint16_t letter = UpperAscii(event.text[1]);
    if (letter < u'@' || letter > u'_') throw SourceError(event.token.place, "'^' needs a letter");
    // "^c" becomes 'C' (0x43) less '@' (0x40), which is 3; the range check keeps results within 0
    // to 31.
    return static_cast<uint16_t>(letter - u'@');
  }
  // "a" gives 0x41 with VIRTKEY and 0x61 without it.
  return flags & kVirtKey ? UpperAscii(event.text[0]) : static_cast<uint16_t>(event.text[0]);
}

Entry ReadEntry(ScriptReader& reader) {
  const KeyEvent event = ReadEvent(reader);
  reader.Expect(",");
  Entry entry;
  entry.command = reader.Word("command id");
  entry.flags = static_cast<uint16_t>(reader.KeywordFlags(kOptions, "an accelerator option"));
  // ALT is left out of this test, so it may go with a plain character key.
  if ((entry.flags & (kShift | kControl)) && !(entry.flags & kVirtKey))
    throw SourceError(event.token.place, "SHIFT and CONTROL need VIRTKEY");
  // The key is worked out last because the options that decide its meaning follow it in the
  // script.
  entry.key = KeyOf(event, entry.flags);
  return entry;
}

}  // namespace

std::vector<std::byte> CompileAccelerators(ScriptReader& reader, const SourcePlace& start) {
  reader.Begin();
  std::vector<Entry> entries;
  while (!reader.TakeBlockEnd(start, "ACCELERATORS")) entries.push_back(ReadEntry(reader));
  // Must come before back(), which is undefined on an empty vector.
  if (entries.empty()) throw SourceError(start, "an accelerator table needs at least one entry");
  entries.back().flags |= kLast;
  TemplateWriter out;
  for (const Entry& entry : entries) {
    out.Word(entry.flags);
    out.Word(entry.key);
    out.Word(entry.command);
    out.Word(0);
  }
  return out.Take();
}

}  // namespace rc
