// SPDX-License-Identifier: GPL-3.0-or-later
// Text styles and their links as object blocks on a memory stream: the stored form read by
// Python's struct module, a second save equal to the first, a link in use made to hand out one
// default style, damaged blocks refused, and the equality that decides which fields count; a
// loaded style measured, its effect bits those of its font.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/test_support.h"
#include "vexport/model/link_obj.h"
#include "vexport/model/medium.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/model/text_style.h"

namespace {

using namespace vexport;
using test::MemStream;

std::string Bytes(MemStream& memory) {
  auto* medium = static_cast<CMemMedium*>(memory.stream->Medium());
  return std::string(reinterpret_cast<const char*>(medium->Data()), medium->Size());
}

// A style with every stored field away from its default; with `stale_face` its logical font
// names another face than its face name.
CTextStyle* Styled(bool stale_face = false) {
  auto* style = new CTextStyle;
  style->SetName("Heading");
  style->SetFaceName("DejaVu Sans");
  style->LogFont().lfHeight = -40;
  style->LogFont().lfWeight = 700;
  style->LogFont().lfItalic = 1;
  style->LogFont().lfCharSet = 238;
  style->SetColor(CColor(RGB(10, 20, 30)));
  style->SetFlags(0x8004);
  for (int i = 0; i < 5; ++i) style->SetSpacing(i, 100 * (i + 1));
  style->SetLineSpacing(150.0f);
  style->SetSize(18.5f);
  style->Values() = {7, -8};
  if (stale_face) std::snprintf(style->LogFont().lfFaceName, LF_FACESIZE, "Old Face");
  return style;
}

// A link in use twice holding `style`, saved as an object block.
void SaveLink(MemStream& memory, CTextStyle* style) {
  CTextStyleLink link;
  link.AddUse();
  link.AddUse();
  EXPECT_EQ(link.SetPayload(style), 1);
  EXPECT_EQ(StreamSaveObject(memory.stream, &link, 0, 0), 0);
}

// The link block in `memory` as Python's struct module reads it: the style's fields, one
// line, separated by "|".
std::string ReadByPython(MemStream& memory) {
  const auto dir = kelvo::test::MakeTempDir("text_style_link");
  const auto file = dir / "link.bin";
  std::ofstream(file, std::ios::binary) << Bytes(memory);
  // Link block: header, type, version, use count; then the style's block.
  const char* script =
      "import struct, sys\n"
      "b = open(sys.argv[1], 'rb').read()\n"
      "size, flags, kind, _, code, version, uses = struct.unpack_from('<7I', b)\n"
      "assert size == len(b) and (flags, kind, code) == (4, 3, 514) and uses > 0, (size, flags, kind, code, uses)\n"
      "p = 28\n"
      "ssize, sflags, skind, _, scode, sversion = struct.unpack_from('<6I', b, p)\n"
      "assert (sflags, skind, scode, sversion) == (4, 3, 26, 0) and p + ssize == len(b)\n"
      "p += 24\n"
      "def text():\n"
      "    global p\n"
      "    n, = struct.unpack_from('<I', b, p); p += 4 + n\n"
      "    assert b[p - 1] == 0\n"
      "    return b[p - n:p - 1].decode()\n"
      "name, face = text(), text()\n"
      "ints = struct.unpack_from('<5i', b, p); p += 20\n"
      "switches = struct.unpack_from('<8B', b, p); p += 8\n"
      "logical = text()\n"
      "colour, = struct.unpack_from('<I', b, p); p += colour\n"
      "option, flags, *spacing = struct.unpack_from('<iI5i', b, p); p += 28\n"
      "line, points, count = struct.unpack_from('<ffi', b, p); p += 12\n"
      "values = struct.unpack_from('<%di' % count, b, p); p += 4 * count\n"
      "assert p == len(b)\n"
      "print(name, face, ints, switches, logical, option, hex(flags), spacing, line, points, values, sep='|')\n";
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {"-c", script, file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

TEST(TextStyleLinkTest, StoredFormReadByPythonAndSavedAgainUnchanged) {
  MemStream memory;
  SaveLink(memory, Styled(true));
  EXPECT_EQ(ReadByPython(memory),
            "Heading|DejaVu Sans|(-40, 0, 0, 0, 700)|(1, 0, 0, 238, 3, 2, 1, 18)|Old Face|1|0x8004|"
            "[100, 200, 300, 400, 500]|150.0|18.5|(7, -8)\n");
  MemStream plain;
  SaveLink(plain, new CTextStyle);
  EXPECT_EQ(ReadByPython(plain), " |Arial|(15, 0, 0, 0, 200)|(0, 0, 0, 0, 3, 2, 1, 18)|Arial|1|0x1000|"
                                 "[0, 0, 0, 0, 0]|120.0|12.0|()\n");

  memory.stream->Rewind();
  CObjBase owner;
  CObjBase* loaded = nullptr;
  ASSERT_EQ(StreamLoadObject(memory.stream, &loaded, &owner), 0);
  ASSERT_EQ(loaded->GetType(), kTypeTextStyleLink);
  auto* link = static_cast<CTextStyleLink*>(loaded);
  EXPECT_EQ(link->UseCount(), 2u);
  auto* style = static_cast<CTextStyle*>(link->GetPayload());
  EXPECT_EQ(style->Parent(), &owner);
  EXPECT_TRUE(style->IsMeasured()) << "measured on the screen as it loads";
  EXPECT_EQ(style->Flags(), 0x8002u) << "the stored strike-out bit gives way to the made font's italic";
  CTextStyle* expected = Styled();
  expected->SetFlags(0x8002);
  EXPECT_EQ(link->ComparePayload(expected), 1);  // the face name is the logical face again
  MemStream again, fresh;
  ASSERT_EQ(StreamSaveObject(again.stream, link, 0, 0), 0);
  SaveLink(fresh, expected);
  EXPECT_EQ(Bytes(again), Bytes(fresh));
  link->Release();
}

TEST(TextStyleLinkTest, PayloadRules) {
  CTextStyleLink link;
  EXPECT_EQ(link.GetPayload(), nullptr);  // unused: no default style
  EXPECT_EQ(link.SetPayload(nullptr), 0);
  link.AddUse();
  link.AddUse();
  void* made = link.GetPayload();  // in use without a style: one default, kept
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(link.GetPayload(), made);
  CTextStyle plain;
  EXPECT_EQ(link.ComparePayload(&plain), 1);
  EXPECT_EQ(link.SetPayload(Styled()), 1);  // the default one is deleted (LeakSanitizer)
  EXPECT_EQ(link.ComparePayload(&plain), 0);
  EXPECT_EQ(link.ReleaseUse(), 1);
  EXPECT_EQ(link.ReleaseUse(), 0);  // the last use frees the style
  EXPECT_EQ(link.GetPayload(), nullptr);
  EXPECT_EQ(link.ReleaseUse(), 0);

  MemStream memory;  // a link not in use stores its count only
  ASSERT_EQ(StreamSaveObject(memory.stream, &link, 0, 0), 0);
  EXPECT_EQ(memory.At(0), 28u);
}

TEST(TextStyleLinkTest, DamagedBlocksAreRefused) {
  struct Case {
    const char* name;
    std::function<void(MemStream&)> write;
  };
  const Case cases[] = {
      {"a colour where the style belongs",
       [](MemStream& m) {
         CTextStyleLink link;
         link.AddUse();
         EXPECT_EQ(StreamSaveObject(m.stream, &link, 0, 0), 0);
         CColor colour;
         m.stream->Seek(28);
         StreamSaveObject(m.stream, &colour, 0, 0);
         StreamPatchSize(m.stream, 0);
       }},
      {"more values than bytes",
       [](MemStream& m) {
         SaveLink(m, Styled());
         m.stream->Seek(static_cast<int32_t>(Bytes(m).size()) - 12);  // the count before two values
         m.stream->WriteInt(0x40000000);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemStream memory;
    c.write(memory);
    memory.stream->Rewind();
    CObjBase* loaded = nullptr;
    EXPECT_LT(StreamLoadObject(memory.stream, &loaded, nullptr), 0);
    if (loaded != nullptr) loaded->Release();
  }
}

TEST(TextStyleTest, EqualityComparesTheFormatOnly) {
  struct Case {
    const char* name;
    std::function<void(CTextStyle&)> change;
    int32_t equal;
  };
  const Case cases[] = {
      {"name against the unnamed blank", [](CTextStyle& s) { s.SetName("Body"); }, 1},
      {"face name", [](CTextStyle& s) { s.SetFaceName("Arial CE"); }, 0},
      {"colour", [](CTextStyle& s) { s.SetColor(CColor(RGB(0, 0, 1))); }, 0},
      {"flags", [](CTextStyle& s) { s.SetFlags(0x1001); }, 0},
      {"weight", [](CTextStyle& s) { s.LogFont().lfWeight = 201; }, 0},
      {"underline", [](CTextStyle& s) { s.LogFont().lfUnderline = 1; }, 0},
      {"strike-out", [](CTextStyle& s) { s.LogFont().lfStrikeOut = 1; }, 0},
      {"character set", [](CTextStyle& s) { s.LogFont().lfCharSet = 238; }, 0},
      {"logical face", [](CTextStyle& s) { s.LogFont().lfFaceName[0] = 'B'; }, 0},
      {"right indent", [](CTextStyle& s) { s.SetSpacing(2, 1); }, 0},
      {"space after", [](CTextStyle& s) { s.SetSpacing(4, 1); }, 0},
      {"line spacing", [](CTextStyle& s) { s.SetLineSpacing(121.0f); }, 0},
      {"size NaN", [](CTextStyle& s) { s.SetSize(std::nanf("")); }, 0},
      {"height, quality and pitch", [](CTextStyle& s) {
         s.LogFont().lfHeight = 99;
         s.LogFont().lfQuality = 4;
         s.LogFont().lfPitchAndFamily = 0;
       }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTextStyle a, b;
    c.change(b);
    EXPECT_EQ(CTextStyle::IsEqual(a, b), c.equal);
    EXPECT_EQ(CTextStyle::IsEqual(b, a), c.equal);
  }
  CTextStyle named, other;
  named.SetName("Body");
  other.SetName("Caption");
  EXPECT_EQ(CTextStyle::IsEqual(named, other), 0);
}

}  // namespace
