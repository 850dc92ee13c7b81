// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/rc/version_compiler.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/src/resource_template.h"
#include "tools/rc/source_error.h"

namespace rc {

namespace {

using kp::resfile::TemplateWriter;

constexpr uint32_t kFixedSignature = 0xFEEF04BD;
constexpr uint32_t kFixedStructVersion = 0x00010000;
constexpr uint16_t kText = 1, kBinary = 0;

// The thirteen DWORDs of the fixed file information.
struct FixedInfo {
  std::array<uint32_t, 13> fields{kFixedSignature, kFixedStructVersion};
};

// "a, b, c, d": the two DWORDs of a four-part version.
void ReadVersion(ScriptReader& reader, uint32_t& high, uint32_t& low) {
  std::array<uint32_t, 4> parts{};
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0 && !reader.TakePunctuator(",")) break;
    parts[i] = reader.Word("version part");
  }
  high = parts[0] << 16 | parts[1];
  low = parts[2] << 16 | parts[3];
}

FixedInfo ReadFixedInfo(ScriptReader& reader) {
  FixedInfo info;
  auto& f = info.fields;
  for (;;) {
    if (reader.TakeKeyword("FILEVERSION")) {
      ReadVersion(reader, f[2], f[3]);
    } else if (reader.TakeKeyword("PRODUCTVERSION")) {
      ReadVersion(reader, f[4], f[5]);
    } else if (reader.TakeKeyword("FILEFLAGSMASK")) {
      f[6] = reader.Dword("FILEFLAGSMASK");
    } else if (reader.TakeKeyword("FILEFLAGS")) {
      f[7] = reader.Dword("FILEFLAGS");
    } else if (reader.TakeKeyword("FILEOS")) {
      f[8] = reader.Dword("FILEOS");
    } else if (reader.TakeKeyword("FILETYPE")) {
      f[9] = reader.Dword("FILETYPE");
    } else if (reader.TakeKeyword("FILESUBTYPE")) {
      f[10] = reader.Dword("FILESUBTYPE");
    } else {
      return info;
    }
  }
}

// One node: its header and key, then the value and children the caller writes; Close sets
// the length to everything written since the node began.
class Node {
 public:
  Node(TemplateWriter& out, std::u16string_view key, uint16_t value_length, uint16_t kind)
      : out_(out), start_(out.Size()) {
    out_.Word(0);
    out_.Word(value_length);
    out_.Word(kind);
    out_.String(key);
    out_.AlignToDword();
  }
  void Close(const SourcePlace& place) {
    const size_t length = out_.Size() - start_;
    if (length > 0xFFFF) throw SourceError(place, "a version block is longer than 65535 bytes");
    out_.PatchWord(start_, static_cast<uint16_t>(length));
  }

 private:
  TemplateWriter& out_;
  size_t start_;
};

bool HasLongSuffix(const Token& token) {
  return token.kind == TokenKind::kNumber && (token.text.back() == 'L' || token.text.back() == 'l');
}

// VALUE "key", items: text when an item is a string, else WORDs and DWORDs.
void ReadValue(ScriptReader& reader, TemplateWriter& out) {
  const SourcePlace place = reader.Peek().place;
  const std::u16string key = reader.String("value name");
  std::u16string text;
  TemplateWriter binary;
  bool is_text = false;
  while (reader.TakePunctuator(",")) {
    if (reader.PeekString()) {
      text += reader.String("value text");
      is_text = true;
    } else if (HasLongSuffix(reader.Peek())) {
      binary.Dword(reader.Dword("value number"));
    } else {
      binary.Word(reader.Word("value number"));
    }
  }
  if (is_text && binary.Size() > 0) throw SourceError(place, "a VALUE mixes text and numbers");
  if (is_text) {
    if (text.empty() || text.back() != u'\0') text.push_back(u'\0');
    if (text.size() > 0xFFFF) throw SourceError(place, "a version text is too long");
    Node node(out, key, static_cast<uint16_t>(text.size()), kText);
    for (const char16_t unit : text) out.Word(static_cast<uint16_t>(unit));
    out.AlignToDword();
    node.Close(place);
    return;
  }
  std::vector<std::byte> data = binary.Take();
  Node node(out, key, static_cast<uint16_t>(data.size()), kBinary);
  out.Append(data);
  out.AlignToDword();
  node.Close(place);
}

// BEGIN ... END of BLOCK and VALUE statements.
void ReadChildren(ScriptReader& reader, TemplateWriter& out, const SourcePlace& start) {
  reader.Begin();
  while (!reader.TakeBlockEnd(start, "VERSIONINFO")) {
    const SourcePlace place = reader.Peek().place;
    if (reader.TakeKeyword("BLOCK")) {
      Node node(out, reader.String("block name"), 0, kText);
      ReadChildren(reader, out, place);
      node.Close(place);
    } else if (reader.TakeKeyword("VALUE")) {
      ReadValue(reader, out);
    } else {
      ScriptReader::Unexpected(reader.Peek(), "BLOCK or VALUE");
    }
  }
}

}  // namespace

std::vector<std::byte> CompileVersionInfo(ScriptReader& reader, const SourcePlace& start) {
  const FixedInfo fixed = ReadFixedInfo(reader);
  TemplateWriter out;
  Node root(out, u"VS_VERSION_INFO", static_cast<uint16_t>(fixed.fields.size() * 4), kBinary);
  for (const uint32_t field : fixed.fields) out.Dword(field);
  out.AlignToDword();
  ReadChildren(reader, out, start);
  root.Close(start);
  return out.Take();
}

}  // namespace rc
