// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/memory_stream.h"

namespace {

constexpr uint32_t kNoteOffset = 600;

std::vector<BYTE> NoteBytes() {
  std::vector<BYTE> note(120);
  for (size_t i = 0; i < note.size(); ++i) note[i] = static_cast<BYTE>(i * 7 + 1);
  return note;
}

// A block with a maker note read from `offset` and a text of `text_size` characters in the
// first directory.
CExifData BlockWithNote(size_t text_size) {
  CExifData exif;
  const std::string text(text_size, 'd');
  exif.SetEntry(ExifEntry(270, kExifTypeAscii, static_cast<uint32_t>(text.size() + 1), text.c_str()));
  const std::vector<BYTE> note = NoteBytes();
  ExifEntry entry(kExifTagMakerNote, kExifTypeUndefined, static_cast<uint32_t>(note.size()), note.data());
  entry.offset = kNoteOffset;
  exif.SetEntry(entry);
  return exif;
}

std::unique_ptr<CExifData> Reread(const std::vector<BYTE>& segment) {
  MemoryStreamScope stream(segment.data(), static_cast<uint32_t>(segment.size()));
  std::unique_ptr<CExifData> exif;
  ExifLoadAny(stream.stream(), exif);
  return exif;
}

// A maker note stays at the offset it was read from whether the rest of the block is smaller
// or larger than the stretch before it, and reads back the same.
TEST(ExifLayout, MakerNoteKeepsItsOffsetInTheJpegSegment) {
  for (const size_t text_size : {size_t{10}, size_t{400}, size_t{3000}}) {
    const CExifData exif = BlockWithNote(text_size);
    std::vector<BYTE> segment;
    ASSERT_TRUE(exif.BuildJpegSegment(segment, 0, 0, 0)) << text_size;
    const std::vector<BYTE> note = NoteBytes();
    ASSERT_GE(segment.size(), 6 + kNoteOffset + note.size());
    EXPECT_TRUE(std::equal(note.begin(), note.end(), segment.begin() + 6 + kNoteOffset)) << text_size;
    std::unique_ptr<CExifData> again = Reread(segment);
    ASSERT_TRUE(again) << text_size;
    const ExifEntry* reread = again->FindExifTag(kExifTagMakerNote);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->data, note);
    EXPECT_EQ(reread->offset, kNoteOffset);
    EXPECT_EQ(again->FindMainTag(270)->data.size(), text_size + 1);
  }
}

// Without the request (as for a new TIFF file) the note goes with the rest; a note whose bytes
// already stand before the block is pointed at instead of written again.
TEST(ExifLayout, OtherLayoutsMoveTheNoteOrPointAtTheBytesBeforeTheBlock) {
  const CExifData exif = BlockWithNote(10);
  const CVirtualIFD& sub = *exif.main().Sub(kExifTagExifIFD);
  const std::vector<BYTE> note = NoteBytes();

  std::vector<BYTE> moved;
  ASSERT_TRUE(sub.Serialize(moved, 8));
  EXPECT_LT(moved.size(), kNoteOffset);

  ExifLayout in_place;
  in_place.already_at = [&](uint32_t offset, const std::vector<BYTE>& data) {
    return offset == kNoteOffset && data == note;
  };
  std::vector<BYTE> pointed;
  ASSERT_TRUE(sub.Serialize(pointed, 5000, in_place));
  EXPECT_EQ(pointed.size(), 2 + 12 + 4u);
  EXPECT_EQ(ExifGet32(pointed.data() + 2 + 8, false), kNoteOffset);
}

}  // namespace
