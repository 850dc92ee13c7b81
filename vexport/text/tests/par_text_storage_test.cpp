// SPDX-License-Identifier: GPL-3.0-or-later
// The stream form of a paragraph text as an object block: its fields read back from the bytes
// one by one, the block loaded through the object factory under type 19 into a text that
// draws and saves the same bytes, and damaged counts refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/tests/dc_test_support.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/text/tests/text_fixture.h"
#include "vexport/view/shape_renderer.h"

namespace vexport::test {
namespace {

// Saves a sample text, checks its bytes at computed offsets, and loads them back either whole or
// with one count damaged. Bytes takes the stream position as the length, so it must be called
// straight after writing, before any rewind. Saved goes through StreamSaveObject, whose result
// StreamLoadObject can read; the tests of single fields call Save and Load on the text directly. A
// stream that has just been written is rewound before it is loaded, since reading starts at the
// current position.
std::vector<uint8_t> Bytes(MemStream& s) {
  std::vector<uint8_t> bytes(static_cast<size_t>(s.stream->GetPos()));
  s.stream->Rewind();
  s.stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

std::vector<uint8_t> Saved(CObjBase* object) {
  MemStream s;
  EXPECT_EQ(StreamSaveObject(s.stream, object, 0, 0), 0);
  return Bytes(s);
}

// Copies the four bytes out, so the offset needs no alignment; the caller must keep at + 4 within
// the vector, as nothing checks it here.
int32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  int32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// A laid-out text of two styles and three paragraphs.
struct SampleText : TextFixture {
  // These initialisers run after the base fixture is built and before the constructor body, so
  // both styles exist when Type uses them.
  uint32_t plain = AddStyle(12.0f);
  uint32_t large = AddStyle(20.0f, kCentred);
  SampleText() : TextFixture({5000, 6000, 90000, 80000}) {
    // The marks fall at 15 and 34 of 35 characters, so paragraphs start at 0, 16 and 35, the last
    // one empty.
    Type(plain, "First paragraph\rSecond one, ");
    Type(large, "larger\r");
    text->current_style = static_cast<int32_t>(large);
    Layout();
  }
};

TEST(ParTextStorage, WritesItsFieldsAfterTheFourPointObject) {
  SampleText f;
  CParText& t = *f.text;
  MemStream base;
  // The qualified call bypasses the text's own Save, so the position it leaves is the length of
  // the inherited part and the offset of the first text field.
  t.CKWObject4P::Save(base.stream, nullptr);
  const size_t start = static_cast<size_t>(base.stream->GetPos());
  MemStream whole;
  ASSERT_EQ(t.Save(whole.stream, nullptr), 0);
  const std::vector<uint8_t> bytes = Bytes(whole);
  size_t at = start;
  ASSERT_EQ(Word(bytes, at), t.CharCount());
  at += 4;
  for (int32_t i = 0; i < t.CharCount(); ++i) {
    // Each character is stored as its record length, 32, and then the record's 32 bytes, 36 in
    // all; 35 characters take 1260 bytes after the leading count.
    EXPECT_EQ(Word(bytes, at), 32);
    EXPECT_EQ(std::memcmp(bytes.data() + at + 4, &t.Chars().At(i), 32), 0) << i;
    at += 36;
  }
  // The character count appears a second time here, ahead of the paragraph count 3 and the current
  // paragraph.
  const int32_t fields[] = {t.CharCount(), 0, 0, 0, 0, 0, static_cast<int32_t>(f.large), 3, t.CurrentParagraph()};
  for (const int32_t value : fields) {
    EXPECT_EQ(Word(bytes, at), value) << at;
    at += 4;
  }
  // Each record is three words: two style indices and the first character.
  const int32_t paragraphs[] = {static_cast<int32_t>(f.plain), static_cast<int32_t>(f.plain), 0,
                                static_cast<int32_t>(f.plain), static_cast<int32_t>(f.plain), 16,
                                static_cast<int32_t>(f.plain), static_cast<int32_t>(f.plain), 35};
  for (const int32_t value : paragraphs) {
    EXPECT_EQ(Word(bytes, at), value) << at;
    at += 4;
  }
  // Ending exactly at the size shows that nothing follows the last paragraph record.
  EXPECT_EQ(at, bytes.size());
}

TEST(ParTextStorage, LoadsThroughTheFactoryDrawsAndSavesTheSameBytes) {
  SampleText f;
  const std::vector<uint8_t> saved = Saved(f.text);
  MemStream s;
  s.stream->Write(saved.data(), static_cast<uint32_t>(saved.size()));
  s.stream->Rewind();
  CObjBase* object = nullptr;
  ASSERT_EQ(StreamLoadObject(s.stream, &object, f.document), 0);
  auto* loaded = dynamic_cast<CParText*>(object);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetType(), 19u);
  ASSERT_EQ(loaded->CharCount(), f.text->CharCount());
  // The stored fields hold no lines, so a loaded text is marked for measuring and layout, and the
  // Draw below is what produces the lines compared after it.
  EXPECT_EQ(loaded->needs_relayout, 1);
  EXPECT_EQ(loaded->remeasure, 1);
  kelvo::test::DibCanvas canvas = kelvo::test::MakeCanvas32(800, 600, 0xFFFFFF);
  view::ShapeContext context;
  ASSERT_EQ(loaded->Draw(canvas.dc.get(), f.mapper, nullptr, &context), 1);
  EXPECT_EQ(loaded->LineCount(), f.text->LineCount());
  for (int32_t i = 0; i < loaded->LineCount(); ++i) {
    EXPECT_EQ(loaded->GetLine(i)->FirstChar(), f.text->GetLine(i)->FirstChar());
    EXPECT_EQ(loaded->LineTop(i), f.text->LineTop(i));
  }
  size_t ink = 0;
  // The mask drops the top byte, which carries no colour in a 32-bit pixel, so a change there
  // doesn't count as ink.
  for (int i = 0; i < 800 * 600; ++i) ink += (canvas.Pixels32()[i] & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(ink, 0u);
  // Saving after Draw also shows that laying out and drawing leave the stored fields as they were.
  EXPECT_EQ(Saved(loaded), saved);
  loaded->Release();
}

TEST(ParTextStorage, LoadingStartsWithTheCaretAndSelectionAtZero) {
  SampleText f;
  // Non-zero values make the zeros after loading meaningful; the check covers the whole round
  // trip, not whether Save or Load drops the positions.
  f.text->caret = 7;
  f.text->anchor = 3;
  f.text->selection_start = 3;
  f.text->selection_end = 7;
  f.text->last_highlight = 7;
  MemStream s;
  ASSERT_EQ(f.text->Save(s.stream, nullptr), 0);
  s.stream->Rewind();
  auto* loaded = new CParText();
  loaded->SetParent(f.document);
  ASSERT_EQ(loaded->Load(s.stream, nullptr), 0);
  EXPECT_EQ(loaded->caret, 0);
  EXPECT_EQ(loaded->anchor, 0);
  EXPECT_EQ(loaded->selection_start, 0);
  EXPECT_EQ(loaded->selection_end, 0);
  EXPECT_EQ(loaded->last_highlight, 0);
  loaded->Release();
}

TEST(ParTextStorage, RefusesCountsBeyondTheBytesLeft) {
  SampleText f;
  MemStream base;
  f.text->CKWObject4P::Save(base.stream, nullptr);
  const size_t start = static_cast<size_t>(base.stream->GetPos());
  MemStream whole;
  f.text->Save(whole.stream, nullptr);
  const std::vector<uint8_t> good = Bytes(whole);
  // Counted from the end: three records of 12 bytes, then the current paragraph and the count
  // itself at 4 bytes each, so the count starts 44 bytes before the end.
  const size_t paragraph_count = good.size() - 3 * 12 - 8;
  struct Case {
    const char* name;
    size_t at;
    int32_t value;
  };
  // The first two counts ask for far more bytes than the stream holds, while 31 is a small value
  // refused because the record length is 32.
  for (const Case& c : {Case{"characters", start, 0x7FFFFFFF}, Case{"paragraphs", paragraph_count, 0x10000000},
                        Case{"record length", start + 4, 31}}) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bad = good;
    std::memcpy(bad.data() + c.at, &c.value, 4);
    MemStream s;
    s.stream->Write(bad.data(), static_cast<uint32_t>(bad.size()));
    s.stream->Rewind();
    auto* loaded = new CParText();
    loaded->SetParent(f.document);
    EXPECT_EQ(loaded->Load(s.stream, nullptr), kErrLoadFailed);
    EXPECT_LE(loaded->Paragraphs().size(), 100u);  // nothing sized from the damaged count
    // A text whose Load failed is still released in the ordinary way.
    loaded->Release();
  }
}

}  // namespace
}  // namespace vexport::test
