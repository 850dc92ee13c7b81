// SPDX-License-Identifier: GPL-3.0-or-later
// The BMI reader and writer: the header and directory walk, the image blocks with their row
// groups, and the forms over OLE and callback streams. Every length read from a file is
// checked against the buffer it fills.
#include "kba/formats/bmi_codec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "kba/change_journal.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/older_forms.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/codec_texts.h"
#include "kba/kim/current_stream.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/res/resource_ids.h"
#include "platform/win/buffer_copy.h"

namespace {

// Nine signature bytes and six 16-bit fields: width, height, palette flag, depth, a field that
// must not be zero, and the number of directory entries.
constexpr int64_t kHeaderBytes = 21;
// A 16-bit block type and a 32-bit offset, counted from the start of the BMI data and not from the
// start of the file.
constexpr int64_t kEntryBytes = 6;
// Five 16-bit fields, the 32-bit data size and the 16-bit group size: 10 + 4 + 2 bytes.
constexpr int64_t kBlockHeaderBytes = 16;
// Creator, keys, rotation, first image, one spare slot for a second image, and the end entry.
constexpr uint16_t kWrittenEntries = 6;

// Types found in directory entries. The reader passes over creator entries and over values not
// listed here.
enum BlockType : uint16_t { kImage = 1, kCreator = 3, kKeys = 5, kRotation = 7, kEnd = 255 };

constexpr char kCreatorText[] = "This file was created by KELVO software, Inc.";
constexpr uint16_t kCreatorTextId = 4000;

// Widest and highest image the format holds: sides are 16-bit, and a 24-bit row of 21845
// pixels would no longer fit a group of 65535 bytes.
constexpr int32_t kLargestSide = 32767;
constexpr int32_t kLargestWidth = 21844;

// Palette entries for a depth: 1 << bits in 16 bits with the shift taken modulo 32, so 2, 16
// or 256 for 1, 4 and 8 bits, none for 16 and 24, one for 32; used only when 1 to 256.
int PaletteEntries(int bits_per_pixel) {
  const auto entries = static_cast<uint16_t>(1u << (static_cast<unsigned>(bits_per_pixel) % 32));
  return entries >= 1 && entries <= 256 ? entries : 0;
}

int64_t RowBytes(int32_t width, int32_t bits_per_pixel) { return CalcDibScanBytes(width, bits_per_pixel); }

// Group buffer size for a row length.
int64_t GroupBytes(int64_t row_bytes) {
  // The size is stored in 16 bits, so it must not pass 65535. Rows of 100 bytes get 4000, room for
  // 40; rows of 300 bytes get 6000, room for 20; at 3277 bytes twenty rows would need 65540, so
  // the largest value is taken.
  if (row_bytes < 200) return 4000;
  if (row_bytes < 3277) return 20 * row_bytes;
  return 65535;
}

// Sides and depths are signed in the format: a stored 40000 comes out negative, and ReadImageBlock
// then refuses it.
int16_t I16(const uint8_t* bytes) { return static_cast<int16_t>(LoadLE16(bytes)); }

struct BmiHeader {
  int16_t width = 0;
  int16_t height = 0;
  bool palette = false;
  int16_t bitsPerPixel = 0;
  uint16_t entries = 0;
};

BmiHeader ReadHeader(CodecStream& stream) {
  uint8_t bytes[kHeaderBytes];
  // Eight signature bytes are compared, though the writer puts down nine. Sides and depth are not
  // checked here; that happens for the image block.
  if (stream.ReadSome(bytes, kHeaderBytes) != kHeaderBytes || std::memcmp(bytes, kBmiSignature, 8) != 0 ||
      LoadLE16(bytes + 17) == 0) {
    KimFail(kKbaWrongFormat);
  }
  return BmiHeader{I16(bytes + 9), I16(bytes + 11), LoadLE16(bytes + 13) == 1, I16(bytes + 15), LoadLE16(bytes + 19)};
}

// A palette of BGR0 entries into the record as red, green, blue.
void ReadPalette(CodecStream& stream, int entries, tagKimFileRecord& record) {
  // With no entries the vector is empty and nothing is read. PaletteEntries gives at most 256,
  // which bounds both this buffer and the index into the record's palette.
  std::vector<uint8_t> bytes(static_cast<size_t>(4 * entries));
  stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  for (int i = 0; i < entries; ++i) record.palette[i] = {bytes[4 * i + 2], bytes[4 * i + 1], bytes[4 * i]};
}

// Both the flag and the depth decide: a 24-bit image has no entries even with the flag set. Reader
// and writer take the count from the same function, so they agree on where the data after a
// palette begins.
int StoredPaletteEntries(bool present, int bits_per_pixel) { return present ? PaletteEntries(bits_per_pixel) : 0; }

struct ImageBlock {
  int16_t width = 0;
  int16_t height = 0;
  int16_t bitsPerPixel = 0;
  bool palette = false;
  uint16_t kind = 0;
  uint32_t dataSize = 0;
  uint16_t groupBytes = 0;
};

// Reads an image block's header into the record; a data size that does not match its size and
// depth is refused.
ImageBlock ReadImageBlock(CodecStream& stream, tagKimFileRecord& record) {
  uint8_t bytes[kBlockHeaderBytes];
  stream.Read(bytes, kBlockHeaderBytes);
  const ImageBlock block{I16(bytes), I16(bytes + 2), I16(bytes + 4), LoadLE16(bytes + 6) == 1,
                         LoadLE16(bytes + 8), LoadLE32(bytes + 10), LoadLE16(bytes + 14)};
  // Worked out in 64 bits, so a product too large for the 32-bit field cannot wrap round and match
  // it. A block 10 rows high with 300-byte rows must state 3000.
  const int64_t expected = static_cast<int64_t>(block.height) * RowBytes(block.width, block.bitsPerPixel);
  if (block.width <= 0 || block.height <= 0 || block.bitsPerPixel <= 0 || expected != block.dataSize) {
    KimFail(kKbaWrongFormat);
  }
  record.width = block.width;
  record.height = block.height;
  record.bitsPerPixel = block.bitsPerPixel;
  record.dataSize = static_cast<int32_t>(block.dataSize);
  // The block's kind only selects the description. Whether data is packed is decided for each
  // group by that group's own byte.
  kp::CopyTerminated(KimGetCodecText(block.kind == 1 ? IDS_COMPRESSION_COMPRESSED : IDS_COMPRESSION_NONE),
                     record.description, std::size(record.description));
  return block;
}

void ReadKeys(CodecStream& stream, tagKimTransparentKey* keys, int* key_count) {
  auto count = static_cast<int32_t>(stream.ReadU32());
  // A count with the top bit set turns negative and is cut to the maximum like one that is too
  // large, so the caller's array needs room for kKimMaxColorKeys keys.
  if (count < 0 || count > kKimMaxColorKeys) count = kKimMaxColorKeys;
  // Keys are read straight into the structures, so the memory layout of tagKimTransparentKey is
  // also the file layout and must not change.
  stream.Read(keys, static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(tagKimTransparentKey)));
  if (key_count) *key_count = count;
}

// Delivers the rows of an image block, top row first, from its groups.
WORD DeliverRows(CodecStream& stream, const ImageBlock& block, tagKimFileRecord& record, KimRowCallback per_row) {
  const int64_t row_bytes = RowBytes(block.width, block.bitsPerPixel);
  const int64_t group_bytes = block.groupBytes;
  // A group must have room for at least one row, or unpacking could never yield a whole one.
  // ReadImageBlock has already made sure that width, height and depth are positive.
  if (row_bytes > group_bytes) KimFail(kKbaWrongFormat);
  // The row sink takes rows of the older loader's layout: only depths whose rows are stored so.
  if (KimFileRecordRowLength(block.width, block.bitsPerPixel) != row_bytes) KimFail(kKbaWrongFormat);
  std::vector<uint8_t> packed(static_cast<size_t>(2 * group_bytes));
  std::vector<uint8_t> rows(static_cast<size_t>(2 * group_bytes));
  int64_t rows_left = 0;
  // Points into either buffer, depending on how the current group is stored, and holds good until
  // the next group is read.
  const uint8_t* next = nullptr;
  for (int32_t y = 0; y < block.height; ++y) {
    // A group too short for one whole row leaves the count at zero, and the loop goes on to the
    // next group.
    while (rows_left == 0) {
      uint8_t group[3];
      stream.Read(group, sizeof group);
      const uint16_t length = LoadLE16(group);
      // The stored length can reach 65535 whatever the group size is, so it is checked against the
      // buffer before the read.
      if (length > packed.size()) KimFail(kKbaReadError);
      stream.Read(packed.data(), length);
      uLongf produced = length;
      if (group[2] == 1) {
        produced = static_cast<uLongf>(group_bytes);
        const int z = uncompress(rows.data(), &produced, packed.data(), length);
        // Damaged data does not end the load: the rows that the produced length covers are still
        // delivered. Other zlib errors stop it.
        if (z != Z_OK && z != Z_DATA_ERROR) KimFail(kKbaReadError);
        next = rows.data();
      } else {
        next = packed.data();
      }
      // Only whole rows count and a remainder is dropped: 4000 bytes of 300-byte rows give 13
      // rows, and the last 100 bytes are ignored.
      rows_left = static_cast<int64_t>(produced) / row_bytes;
    }
    if (per_row) per_row();
    // A record without a sink still has its groups read and unpacked. Any answer other than
    // KIM_OLD_OK from the sink ends the load as cancelled.
    if (record.rowSink && record.rowSink(&record, next, y) != KIM_OLD_OK) return KIM_OLD_CANCELLED;
    next += row_bytes;
    --rows_left;
  }
  return KIM_OLD_OK;
}

// What a walk of the directory does with the blocks it meets.
struct WalkActions {
  // Loading turns this off and also skips the image block's palette, so the palette already in the
  // record stays as it is.
  bool readHeaderPalette = true;
  tagKimTransparentKey* keys = nullptr;
  int* keyCount = nullptr;
  KimRowCallback perRow = nullptr;
  bool deliverRows = false;
};

// Reads the header, then goes through the directory and visits the blocks the actions ask for.
// Offsets are relative to base, so the data may lie inside a larger file or stream.
WORD Walk(tagKimFileRecord& record, FILE* file, int64_t base, const WalkActions& actions) {
  tagSTREAMCB raw = KimOlderSourceStream(file);
  CodecStream stream(raw);
  stream.SeekTo(base);
  const BmiHeader header = ReadHeader(stream);
  // These values are provisional: the block of the requested image replaces them. If no image has
  // the requested index they remain, the result is still KIM_OLD_OK, and frameCount tells how many
  // images there are.
  record.width = header.width;
  record.height = header.height;
  record.bitsPerPixel = header.bitsPerPixel;
  record.dataSize = static_cast<int32_t>(header.height * RowBytes(header.width, header.bitsPerPixel));
  const int header_palette = StoredPaletteEntries(header.palette, header.bitsPerPixel);
  if (actions.readHeaderPalette) {
    ReadPalette(stream, header_palette, record);
  } else {
    stream.Skip(4 * header_palette);
  }
  int32_t end = 0;
  int16_t images = 0;
  WORD result = KIM_OLD_OK;
  for (uint16_t i = 0; i < header.entries && result == KIM_OLD_OK; ++i) {
    uint8_t entry[kEntryBytes];
    stream.Read(entry, kEntryBytes);
    // Handling a block moves the stream away from the directory, so the place of the next entry is
    // kept here and restored at the end of each turn.
    const int64_t after = stream.Tell();
    const uint16_t type = LoadLE16(entry);
    const int64_t block = base + LoadLE32(entry + 2);
    if (type == kEnd) {
      end = static_cast<int32_t>(LoadLE32(entry + 2));
    } else if (type == kImage) {
      // The counter goes up for every image entry, wanted or not, because it becomes frameCount.
      // With imageIndex 1 the first entry compares 0 and is passed over, the second compares 1 and
      // is read.
      if (images++ == record.imageIndex) {
        stream.SeekTo(block);
        const ImageBlock image = ReadImageBlock(stream, record);
        const int entries = StoredPaletteEntries(image.palette, image.bitsPerPixel);
        if (actions.deliverRows) {
          stream.Skip(4 * entries);
          result = DeliverRows(stream, image, record, actions.perRow);
        } else {
          ReadPalette(stream, entries, record);
        }
      }
    } else if (type == kKeys && actions.keys) {
      stream.SeekTo(block);
      ReadKeys(stream, actions.keys, actions.keyCount);
    } else if (type == kRotation) {
      stream.SeekTo(block);
      stream.ReadU32();
    }
    stream.SeekTo(after);
  }
  // A cancelled load leaves frameCount untouched and does not move the stream to the end of the
  // data.
  if (result != KIM_OLD_OK) return result;
  // Leaves the stream just behind the BMI data, where whatever follows in the same stream begins.
  // Without an end entry this is the start of the data.
  stream.SeekTo(base + end);
  record.frameCount = images;
  return KIM_OLD_OK;
}

// ---- Writing ---------------------------------------------------------------------------------

void WriteU16(CodecStream& stream, uint16_t value) {
  uint8_t bytes[2];
  StoreLE16(bytes, value);
  stream.Write(bytes, 2);
}
void WriteU32(CodecStream& stream, uint32_t value) {
  uint8_t bytes[4];
  StoreLE32(bytes, value);
  stream.Write(bytes, 4);
}
void WriteEntry(CodecStream& stream, uint16_t type, int64_t offset) {
  WriteU16(stream, type);
  WriteU32(stream, static_cast<uint32_t>(offset));
}

// Stores blue, green, red and a zero byte, the order that ReadPalette turns back.
void WriteRecordPalette(CodecStream& stream, const tagKimFileRecord& record, int entries) {
  for (int i = 0; i < entries; ++i) {
    const uint8_t bytes[4] = {record.palette[i].blue, record.palette[i].green, record.palette[i].red, 0};
    stream.Write(bytes, 4);
  }
}

// Writes one group of rows, compressed when zlib can make it fit the group buffer.
void WriteGroup(CodecStream& stream, const std::vector<uint8_t>& rows, int64_t length, std::vector<uint8_t>& packed) {
  // The capacity offered to zlib is the group size, so compress fails when the result would be
  // larger and the rows are then stored as they are. Either length therefore fits the 16-bit
  // field. The three bytes in front, length and kind, are the group header that DeliverRows reads.
  uLongf compressed = static_cast<uLongf>(packed.size());
  const bool deflated = compress(packed.data(), &compressed, rows.data(), static_cast<uLong>(length)) == Z_OK;
  WriteU16(stream, static_cast<uint16_t>(deflated ? compressed : length));
  const uint8_t kind = deflated ? 1 : 0;
  stream.Write(&kind, 1);
  stream.Write(deflated ? packed.data() : rows.data(), deflated ? static_cast<int64_t>(compressed) : length);
}

WORD WriteImageBlock(CodecStream& stream, tagKimFileRecord& record, KimRowCallback per_row) {
  const int64_t row_bytes = RowBytes(record.width, record.bitsPerPixel);
  const int64_t group_bytes = GroupBytes(row_bytes);
  // The width limit holds for every depth. The second test catches rows longer than the largest
  // group: 16384 pixels of 32 bits make 65536 bytes, one more than fits.
  if (record.width > kLargestWidth || group_bytes < row_bytes) return KIM_OLD_NO_MEMORY;
  const int entries = PaletteEntries(record.bitsPerPixel);
  WriteU16(stream, static_cast<uint16_t>(record.width));
  WriteU16(stream, static_cast<uint16_t>(record.height));
  WriteU16(stream, static_cast<uint16_t>(record.bitsPerPixel));
  WriteU16(stream, entries > 0 ? 1 : 0);
  WriteU16(stream, 1);
  WriteU32(stream, static_cast<uint32_t>(record.height * row_bytes));
  WriteU16(stream, static_cast<uint16_t>(group_bytes));
  WriteRecordPalette(stream, record, entries);
  // The row source may fill a row of its own layout, which is never shorter.
  const int64_t source_row = std::max<int64_t>(row_bytes, KimFileRecordRowLength(record.width, record.bitsPerPixel));
  // A row starts at group_bytes - row_bytes at the latest, yet the source may write source_row
  // bytes there; the extra space takes what goes past the group.
  std::vector<uint8_t> rows(static_cast<size_t>(group_bytes + source_row));
  std::vector<uint8_t> packed(static_cast<size_t>(group_bytes));
  int64_t used = 0;
  for (int32_t y = 0; y < record.height; ++y) {
    if (per_row) per_row();
    if (record.rowSource(&record, rows.data() + used, y) != KIM_OLD_OK) return KIM_OLD_CANCELLED;
    // Advances by the stored length, so any surplus the source wrote behind the row is overwritten
    // by the next row or left out of the group.
    used += row_bytes;
    // Writes the group when another row would not fit, or after the last row. With 100-byte rows
    // and a height of 50 this gives one group of 40 rows and one of 10.
    if (used + row_bytes > group_bytes || y == record.height - 1) {
      WriteGroup(stream, rows, used, packed);
      used = 0;
    }
  }
  return KIM_OLD_OK;
}

WORD WriteFirstImage(CodecStream& stream, tagKimFileRecord& record, int64_t base, KimRowCallback per_row,
                     const tagKimTransparentKey* keys, int key_count, BmiSlots* slots) {
  const int entries = PaletteEntries(record.bitsPerPixel);
  stream.Write(kBmiSignature, 9);
  WriteU16(stream, static_cast<uint16_t>(record.width));
  WriteU16(stream, static_cast<uint16_t>(record.height));
  WriteU16(stream, entries > 0 ? 1 : 0);
  WriteU16(stream, static_cast<uint16_t>(record.bitsPerPixel));
  WriteU16(stream, 1);
  WriteU16(stream, kWrittenEntries);
  WriteRecordPalette(stream, record, entries);
  const int64_t directory = stream.Tell() - base;
  // Keeps room for the directory. The offsets are known only once the blocks are written, so the
  // entries are filled in afterwards; until then they have type 0, which names no block.
  for (int i = 0; i < kWrittenEntries; ++i) WriteEntry(stream, 0, 0);

  const int64_t creator = stream.Tell() - base;
  WriteU16(stream, 0);
  // The length includes the text's terminating zero, which is written with it.
  WriteU32(stream, sizeof kCreatorText);
  WriteU16(stream, kCreatorTextId);
  stream.Write(kCreatorText, sizeof kCreatorText);
  const int64_t key_block = stream.Tell() - base;
  // Without keys, or with a negative count, the block is still written and holds just a count of
  // zero, so the directory always has a valid place to point to.
  const int count = keys ? std::clamp(key_count, 0, kKimMaxColorKeys) : 0;
  WriteU32(stream, static_cast<uint32_t>(count));
  stream.Write(keys, static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(tagKimTransparentKey)));
  const int64_t rotation = stream.Tell() - base;
  WriteU32(stream, static_cast<uint32_t>(record.rotation));
  const int64_t image = stream.Tell() - base;
  const WORD written = WriteImageBlock(stream, record, per_row);
  if (written != KIM_OLD_OK) return written;
  const int64_t end = stream.Tell() - base;

  stream.SeekTo(base + directory);
  WriteEntry(stream, kCreator, creator);
  WriteEntry(stream, kKeys, key_block);
  WriteEntry(stream, kRotation, rotation);
  WriteEntry(stream, kImage, image);
  // The fifth slot repeats the creator entry as a filler that readers pass over, until a second
  // image takes it. For an image without a palette the directory starts at 21, so this slot is at
  // 21 + 4 * 6 = 45 and the end entry at 51.
  const int64_t free_slot = stream.Tell() - base;
  WriteEntry(stream, kCreator, creator);
  WriteEntry(stream, kEnd, end);
  stream.SeekTo(base + end);
  // The free slot and the end are relative to the start. A caller that wants to add a second image
  // must keep this structure and hand it back.
  if (slots) *slots = BmiSlots{static_cast<int32_t>(base), static_cast<int32_t>(free_slot), static_cast<int32_t>(end)};
  return KIM_OLD_OK;
}

// The second image takes the free slot; the end entry moves to the slot after it.
WORD WriteSecondImage(CodecStream& stream, tagKimFileRecord& record, int64_t base, KimRowCallback per_row,
                      BmiSlots* slots) {
  // Without slots, or once the free slot has been used, nothing is written and the call still
  // succeeds.
  if (!slots || slots->freeSlot == 0 || slots->end == 0) return KIM_OLD_OK;
  stream.SeekTo(base + slots->freeSlot);
  // The new block begins where the data ended so far, so the old end offset becomes the image's
  // offset.
  WriteEntry(stream, kImage, slots->end);
  const int64_t end_slot = slots->freeSlot + kEntryBytes;
  stream.SeekTo(base + slots->end);
  const WORD written = WriteImageBlock(stream, record, per_row);
  if (written != KIM_OLD_OK) return written;
  const int64_t end = stream.Tell() - base;
  stream.SeekTo(base + end_slot);
  WriteEntry(stream, kEnd, end);
  stream.SeekTo(base + end);
  *slots = BmiSlots{static_cast<int32_t>(base), 0, static_cast<int32_t>(end)};
  return KIM_OLD_OK;
}

WORD Save(tagKimFileRecord& record, FILE* file, int64_t base, KimRowCallback per_row, const tagKimTransparentKey* keys,
          int key_count, BmiSlots* slots) {
  tagSTREAMCB raw = KimOlderSourceStream(file);
  CodecStream stream(raw);
  // Only a stream has to be moved to its base; a file for the first image was just created and
  // stands at 0.
  if (!file && record.imageIndex == 0) stream.SeekTo(base);
  // The second image goes into the data that the first one began.
  if (record.imageIndex != 0) return WriteSecondImage(stream, record, slots ? slots->start : base, per_row, slots);
  return WriteFirstImage(stream, record, base, per_row, keys, key_count, slots);
}

// Tests by opening for reading, so a file that exists but cannot be opened counts as absent. The
// owner closes it again at once.
bool Exists(const char* path) { return KimOwnedFile(std::fopen(path, "rb")) != nullptr; }

// With a null path and no current stream there is nothing to work on.
bool HasSource(const void* path) { return path || KimHasCurrentStream(); }

int32_t CurrentPosition() { return KimCurStreamTell(nullptr); }

// Makes a stream current for one call of `body` from its position, and clears it afterwards.
template <typename Stream, typename Body>
WORD OnStream(Stream* stream, void (*set_stream)(Stream*), Body&& body) {
  if (!stream) return KIM_OLD_CANNOT_OPEN;
  // The current stream is shared state through which the path-less forms find their data. The
  // position at this moment becomes the base of all offsets in the body, and no stream is current
  // after the call, even if one was before.
  set_stream(stream);
  const WORD result = body(static_cast<DWORD>(CurrentPosition()));
  KimClearCurrentStreams();
  return result;
}

// The forms over a caller's stream; the information reader puts the stream back on failure,
// or always when asked.
template <typename Stream>
WORD InfoOn(Stream* stream, void (*set_stream)(Stream*), bool always_back, tagKimFileRecord* record,
            tagKimTransparentKey* keys, int* key_count) {
  return OnStream(stream, set_stream, [&](DWORD start) {
    const WORD result = KimGetInfoBMI(record, nullptr, start, keys, key_count);
    // A failed read may have stopped anywhere, so the caller gets the stream back where it was and
    // can try another format.
    if (always_back || result != KIM_OLD_OK) KimCurStreamSeek(nullptr, static_cast<int32_t>(start), SEEK_SET);
    return result;
  });
}

template <typename Stream>
WORD LoadOn(Stream* stream, void (*set_stream)(Stream*), tagKimFileRecord* record, KimRowCallback per_row,
            tagKimTransparentKey* keys, int* key_count) {
  return OnStream(stream, set_stream,
                  [&](DWORD start) { return KimLoadBMIFromFile(record, nullptr, start, per_row, keys, key_count); });
}

template <typename Stream>
WORD SaveOn(Stream* stream, void (*set_stream)(Stream*), tagKimFileRecord* record, const tagKimTransparentKey* keys,
            int key_count, BmiSlots* slots) {
  return OnStream(stream, set_stream, [&](DWORD start) {
    // The null path selects the current stream. The stream forms of saving take no row callback,
    // so none is passed on.
    return KimSaveBMIToFile(record, nullptr, start, nullptr, keys, key_count, slots);
  });
}

}  // namespace

WORD KimGetInfoBMI(tagKimFileRecord* record, const wchar_t* path, DWORD offset, tagKimTransparentKey* keys,
                   int* key_count) {
  if (!record) return KIM_OLD_CANNOT_OPEN;
  // Cleared before anything can fail, so a failed call does not leave the description of an
  // earlier image.
  record->description[0] = L'\0';
  if (!HasSource(path)) return KIM_OLD_CANNOT_OPEN;
  KimOwnedFile file(path ? KimFOpenW(path, L"rb") : nullptr);
  if (path && !file) return KIM_OLD_CANNOT_OPEN;
  // Set for files only; with a stream the record keeps the caller's value.
  if (file) record->fileSize = KimOlderFileLength(file.get());
  const WalkActions actions{true, keys, key_count, nullptr, false};
  return KimRunOlderForm(KIM_OLD_WRONG_FORMAT, [&] { return Walk(*record, file.get(), offset, actions); });
}

WORD KimLoadBMIFromFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row,
                        tagKimTransparentKey* keys, int* key_count) {
  if (!record || !HasSource(path)) return KIM_OLD_CANNOT_OPEN;
  return KimWithOlderSource(path, "rb", KIM_OLD_CANNOT_OPEN, [&](FILE* file) {
    return Walk(*record, file, offset, WalkActions{false, keys, key_count, per_row, true});
  });
}

WORD KimSaveBMIToFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row,
                      const tagKimTransparentKey* keys, int key_count, BmiSlots* slots) {
  // WriteImageBlock calls the row source without a test, so it is required here, unlike the row
  // sink when loading.
  if (!record || !record->rowSource) return KIM_OLD_WRITE_ERROR;
  // The reader takes the sides as signed 16-bit numbers, so a larger one would come back negative.
  if (record->width > kLargestSide || record->height > kLargestSide) return KIM_OLD_WRITE_ERROR;
  if (record->width <= 0 || record->height <= 0 || record->bitsPerPixel <= 0) return KIM_OLD_WRITE_ERROR;
  if (!HasSource(path)) return KIM_OLD_CANNOT_OPEN;
  // Has to be asked before the file is opened, because mode "wb" creates it.
  const bool existed = path && Exists(path);
  // The second image goes into the file the first one made.
  const char* mode = record->imageIndex == 0 ? "wb" : "r+b";
  WORD result = KimWithOlderSource(path, mode, KIM_OLD_CANNOT_CREATE, [&](FILE* file) {
    // A file is always written from its beginning; the offset counts only for streams.
    const WORD saved = Save(*record, file, file ? 0 : offset, per_row, keys, key_count, slots);
    // Buffered data may fail to reach the disk only now, and that must be known before the save is
    // reported as done.
    if (saved == KIM_OLD_OK && file && std::fflush(file) != 0) return KIM_OLD_WRITE_ERROR;
    return saved;
  });
  // A stream has nothing to remove or to report, and a file that could not be opened must not be
  // deleted.
  if (!path || result == KIM_OLD_CANNOT_CREATE) return result;
  if (result == KIM_OLD_OK) {
    KluJournalNotifyChangeOrAddFileOrFolderA(path);
    return result;
  }
  // A file that could not be completed is not left behind half written.
  std::remove(path);
  // Reported only when a file was there before and is really gone now; one that this call created
  // was never announced. After a failed second image the whole file goes, the first image
  // included.
  if (existed && !Exists(path)) KluJournalNotifyRemoveFileOrFolderA(path);
  return result;
}

WORD KimGetInfoBMIOle(tagKimFileRecord* record, IStream* stream, tagKimTransparentKey* keys, int* key_count) {
  // Goes back to the starting position even after success, so a load can follow directly on the
  // same stream.
  return InfoOn(stream, &KimSetCurrentOleStream, true, record, keys, key_count);
}

WORD KimLoadBMIFromOle(tagKimFileRecord* record, IStream* stream, KimRowCallback per_row, tagKimTransparentKey* keys,
                       int* key_count) {
  return LoadOn(stream, &KimSetCurrentOleStream, record, per_row, keys, key_count);
}

WORD KimSaveBMIToOle(tagKimFileRecord* record, IStream* stream, const tagKimTransparentKey* keys, int key_count,
                     BmiSlots* slots) {
  return SaveOn(stream, &KimSetCurrentOleStream, record, keys, key_count, slots);
}

WORD KimGetInfoBMICallback(tagKimFileRecord* record, tagSTREAMCB* stream, tagKimTransparentKey* keys, int* key_count) {
  // After success the stream stays behind the BMI data; it goes back only on failure.
  return InfoOn(stream, &KimSetCurrentCallbackStream, false, record, keys, key_count);
}

WORD KimLoadBMIFromCallback(tagKimFileRecord* record, tagSTREAMCB* stream, KimRowCallback per_row,
                            tagKimTransparentKey* keys, int* key_count) {
  return LoadOn(stream, &KimSetCurrentCallbackStream, record, per_row, keys, key_count);
}

WORD KimSaveBMIToCallback(tagKimFileRecord* record, tagSTREAMCB* stream, const tagKimTransparentKey* keys,
                          int key_count, BmiSlots* slots) {
  return SaveOn(stream, &KimSetCurrentCallbackStream, record, keys, key_count, slots);
}

WORD KimGetBMIFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  if (path) return KimGetInfoBMI(record, path, offset, nullptr, nullptr);
  // The row-by-row load that follows reads from the same position.
  const int32_t start = CurrentPosition();
  const WORD result = KimGetInfoBMI(record, nullptr, static_cast<DWORD>(start), nullptr, nullptr);
  KimCurStreamSeek(nullptr, start, SEEK_SET);
  return result;
}

WORD KimLoadBMIFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row) {
  // The offset is used with a path only; a stream is read from where it stands, which is where
  // KimGetBMIFileInfo left it.
  return KimLoadBMIFromFile(record, path, path ? offset : static_cast<DWORD>(CurrentPosition()), per_row, nullptr,
                            nullptr);
}

WORD KimSaveBMIFile(tagKimFileRecord* record, const char* path, KimRowCallback per_row) {
  // No slots are passed, so this form can write only the image with index 0, without transparent
  // keys.
  return KimSaveBMIToFile(record, path, path ? 0 : static_cast<DWORD>(CurrentPosition()), per_row, nullptr, 0, nullptr);
}
