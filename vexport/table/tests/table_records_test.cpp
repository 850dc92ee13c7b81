// SPDX-License-Identifier: GPL-3.0-or-later
// The stream records of columns, rows and cells: what an empty row writes, every cell field
// written and read back, the inline font of the older generation, and text lengths that claim
// more than the stream holds.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <string>
#include <vector>

#include "vexport/model/tests/mem_stream.h"
#include "vexport/table/table.h"

namespace {

using namespace vexport;

// The stream position doubles as the count of bytes written, so this must run before anything
// rewinds the stream. A tail shorter than four bytes is left out.
std::vector<int32_t> Words(test::MemStream& s) {
  std::vector<int32_t> words;
  for (int32_t at = 0; at + 4 <= s.stream->GetPos(); at += 4) words.push_back(static_cast<int32_t>(s.At(at)));
  return words;
}

std::vector<uint8_t> Bytes(test::MemStream& s) {
  // Taken before Rewind, which would lose the length. The read moves the position on again, so a
  // caller that loads from the same stream rewinds it first.
  const int32_t size = s.stream->GetPos();
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  s.stream->Rewind();
  s.stream->Read(bytes.data(), static_cast<uint32_t>(size));
  return bytes;
}

TEST(TableRecords, ARowWithoutContentIsItsHeightAndOneZeroPerCell) {
  CTable table;
  const POINT corners[4] = {{0, 0}, {9000, 0}, {9000, 3000}, {0, 3000}};
  table.SetCorners(corners, nullptr);
  table.Create(3, 1, 1, 0, 0);
  test::MemStream s;
  ASSERT_EQ(table.FirstRow()->Save(s.stream), 0);
  // One row keeps the whole height of 3000, and three columns split 9000 into widths of 3000, so
  // the first word is the same in both records. The last three zeros here are the three cells.
  EXPECT_EQ(Words(s), (std::vector<int32_t>{3000, 0, 1, 0, 0, 0}));
  test::MemStream c;
  ASSERT_EQ(table.FirstColumn()->Save(c.stream), 0);
  EXPECT_EQ(Words(c), (std::vector<int32_t>{3000, 0}));
}

TEST(TableRecords, EveryCellFieldIsReadBackAsWritten) {
  const struct {
    int32_t vertical, horizontal;
    const char* text;
    // A null text and an empty one are separate cases, because a cell without text must not come
    // back holding an empty string.
    int32_t style;
  } cases[] = {{0, 0, nullptr, 0}, {6, 2, "", 3}, {8, 6, "a; b\xE9", 0}, {6, 6, "x", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vertical * 100 + c.horizontal);
    CCell cell;
    const CColor red(RGB(200, 0, 0)), blue(RGB(0, 0, 200)), fill(RGB(1, 2, 3));
    cell.SetBottomBorder(2, &red, 35);
    cell.SetRightBorder(4, &blue, 70);
    cell.SetFill(fill);
    cell.vertical = c.vertical;
    cell.horizontal = c.horizontal;
    cell.SetText(c.text);
    cell.text_style = c.style;
    test::MemStream s;
    ASSERT_EQ(cell.Save(s.stream), 0);
    const std::vector<uint8_t> written = Bytes(s);
    s.stream->Rewind();
    CCell back;
    ASSERT_EQ(back.Load(s.stream, nullptr, 3), 0);
    // The load has to end exactly where the save did, or whatever follows the cell in a stream
    // would be read from the wrong place.
    EXPECT_EQ(s.stream->BytesLeft(), 0u);
    EXPECT_EQ(back.bottom.style, 2);
    EXPECT_EQ(back.bottom.width, 35);
    EXPECT_EQ(back.bottom.color->GetRGB(1), RGB(200, 0, 0));
    EXPECT_EQ(back.right.style, 4);
    EXPECT_EQ(back.right.width, 70);
    EXPECT_EQ(back.right.color->GetRGB(1), RGB(0, 0, 200));
    EXPECT_EQ(back.fill->GetRGB(1), RGB(1, 2, 3));
    EXPECT_EQ(back.vertical, c.vertical);
    EXPECT_EQ(back.horizontal, c.horizontal);
    EXPECT_EQ(back.text.has_value(), c.text != nullptr);
    // EXPECT_EQ does not stop the test, so the guard keeps an empty optional from being
    // dereferenced.
    if (c.text != nullptr) {
      EXPECT_EQ(*back.text, c.text);
    }
    EXPECT_EQ(back.text_style, c.style);
    test::MemStream again;
    ASSERT_EQ(back.Save(again.stream), 0);
    // Comparing the second save byte for byte also covers stored words that no expectation above
    // names.
    EXPECT_EQ(Bytes(again), written);
  }
}

// A cell record without borders or fill, top-left aligned, with the text as stored.
void WriteTextCell(CStream* stream, int32_t length, const char* bytes, uint32_t count) {
  // The claimed length and the bytes really written are separate arguments, so a record can claim
  // more than it holds. The length leaves out the terminator and the count includes it: "ab" has
  // length 2 and count 3.
  for (int32_t word : {0, 0, 458, 0, 453, 0, 0, 1, length}) stream->WriteInt(word);
  stream->Write(bytes, count);
}

// The peak resident memory of the process in kilobytes.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(TableRecords, ATextLongerThanTheStreamIsRefused) {
  // A claimed length is not taken as the size of a buffer before the bytes are there.
  const long before = PeakKilobytes();
  // The first length is just under 2 GiB. Length 3 misses by one byte: three are there, but three
  // characters and a terminator need four. With -1, adding the terminator would give a size of
  // zero.
  for (int32_t length : {0x7FFFFFF0, 3, -1}) {
    SCOPED_TRACE(length);
    test::MemStream s;
    WriteTextCell(s.stream, length, "ab\0", 3);
    s.stream->Rewind();
    CCell cell;
    EXPECT_LT(cell.Load(s.stream, nullptr, 3), 0);
    EXPECT_FALSE(cell.text.has_value());
  }
  // The peak never falls, so a large buffer that was filled and already freed would still show.
  // The limit is 1 GiB, as 1 << 20 counts kilobytes.
  EXPECT_LT(PeakKilobytes() - before, 1L << 20);
  test::MemStream s;
  WriteTextCell(s.stream, 2, "ab\0", 3);
  // With 3 as the last argument of Load, one more word follows the text; the older form has a
  // whole font there.
  s.stream->WriteInt(0);
  s.stream->Rewind();
  CCell cell;
  ASSERT_EQ(cell.Load(s.stream, nullptr, 3), 0);
  EXPECT_EQ(*cell.text, "ab");
}

TEST(TableRecords, TheOlderGenerationCarriesAnInlineFont) {
  test::MemStream s;
  WriteTextCell(s.stream, 1, "q", 2);
  const std::string face = "A face name that runs past thirty-one characters";
  for (int32_t word : {1, 14, 1, 1, 0, 1, 0x1EE, 0x122, 0, static_cast<int32_t>(face.size())}) s.stream->WriteInt(word);
  s.stream->Write(face.c_str(), static_cast<uint32_t>(face.size()) + 1);
  s.stream->Rewind();
  CCell cell;
  ASSERT_EQ(cell.Load(s.stream, nullptr, 0), 0);
  EXPECT_EQ(cell.text_style, 0);
  ASSERT_NE(cell.old_font, nullptr);
  const LOGFONTA& font = cell.old_font->font;
  EXPECT_EQ(cell.old_font->size, 14);
  // No stored word is 800, so Load derives the weight rather than copying it.
  EXPECT_EQ(font.lfWeight, 800);
  EXPECT_EQ(font.lfItalic, 1);
  EXPECT_EQ(font.lfUnderline, 0);
  EXPECT_EQ(font.lfStrikeOut, 1);
  // The field is one byte wide: of the stored 0x1EE only 0xEE remains, and likewise 0x22 of 0x122
  // below.
  EXPECT_EQ(font.lfCharSet, 0xEE);
  EXPECT_EQ(font.lfPitchAndFamily, 0x22);
  EXPECT_EQ(font.lfEscapement, 1);
  // Neither this 3 nor the 2 below is among the stored words; Load supplies both.
  EXPECT_EQ(font.lfOutPrecision, 3);
  EXPECT_EQ(font.lfClipPrecision, 2);
  EXPECT_EQ(font.lfQuality, 1);
  // lfFaceName has room for 32 bytes with the terminator, so the 48-character name is cut to 31
  // and ends in "thir".
  EXPECT_EQ(std::string(font.lfFaceName), face.substr(0, 31));
  EXPECT_EQ(cell.old_font->color->GetRGB(1), RGB(0, 0, 0));
}

}  // namespace
