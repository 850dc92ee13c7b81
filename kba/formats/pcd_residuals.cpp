// SPDX-License-Identifier: GPL-3.0-or-later
// The rebuild works on whole levels: Base is interpolated onto the 4Base grid, the 4Base luma
// residuals are added, and each finer level is interpolated from the corrected one before its
// own residuals are added. Pack residual rows are found by their sync and header; extension
// residuals come in tiles listed by the level's component file.
#include "kba/formats/pcd_residuals.h"

#include <algorithm>
#include <cstring>

#include "kba/formats/codec_stream.h"

namespace {

constexpr size_t kWindowBytes = 8192;
// A row's sync is at least this many one bits in succession, closed by a zero bit.
constexpr int kSyncOnes = 23;
// Bounds how many row headers one search may pass over before the data count as damaged.
constexpr int kMostHeaders = 9215;
// In bits. Fill compares before adding, so nine zero bytes can be supplied past the end and the
// tenth raises the short read.
constexpr int kPaddingLimit = 64;
constexpr int kBaseLevel = 3;
// Sector 387 of the file (387 * 2048), with the Huffman table in sector 388 after it. Both are
// read at these fixed places, without sector conversion.
constexpr int64_t kFourBaseLinePointers = 0xC1800;
constexpr int64_t kFourBaseHuffman = 0xC2000;
// Level 4 is 1536 x 1024 and level 5 is 3072 x 2048. The 16Base chroma is stored at half size, so
// its rows use the 4Base numbers.
constexpr int kFourBaseRows = 1024;
constexpr int kFourBaseWidth = 1536;
constexpr int kSixteenBaseRows = 2048;
constexpr int kSixteenBaseWidth = 3072;
// Plane numbers as row headers carry them, with luma as 0. Extension components number the chroma
// planes 1 and 2 instead.
constexpr int kPlaneC1 = 2;
constexpr int kPlaneC2 = 3;

// Rounds halves up: 10 and 13 give 24 >> 1 = 12. The sums are formed as int, so two bright samples
// do not wrap.
uint8_t Mid(int a, int b) { return static_cast<uint8_t>((a + b + 1) >> 1); }
uint8_t Centre(int a, int b, int c, int d) { return static_cast<uint8_t>((a + b + c + d + 2) >> 2); }

// Adds a row of residuals to row `y` of a plane.
void AddRow(PcdPlane& plane, int y, const int8_t* residuals, int count) {
  // The row must exist in the plane; only the count is clipped to the width.
  uint8_t* row = &plane.At(0, y);
  for (int x = 0; x < std::min(count, plane.width); ++x) row[x] = PcdAddResidual(row[x], residuals[x]);
}

// ---- Image pack residuals ------------------------------------------------------------------

std::vector<uint8_t> ReadUpTo(FILE* file, int64_t offset, size_t size) {
  std::vector<uint8_t> bytes(size);
  if (fseeko(file, offset, SEEK_SET) != 0) PcdFail(kPcdSeekFailed);
  // A short read is accepted here, unlike in PcdReadAt, because a table may end well before the
  // sectors asked for. PcdParseHuffman reports a table that is really cut off.
  bytes.resize(std::fread(bytes.data(), 1, size, file));
  return bytes;
}

uint16_t LinePointer(FILE* file, int64_t table, int index) {
  uint8_t entry[2];
  // Entries are two bytes each, so index 1 lies at table + 2.
  PcdReadAt(file, table + 2 * static_cast<int64_t>(index), entry, sizeof entry);
  return LoadBE16(entry);
}

// Expects luma already enlarged to 1536 x 1024. Only the first line pointer is used; the later
// rows are found by running on through the stream from there.
void AddFourBaseFromPack(const PcdResidualSources& sources, PcdPlane& luma) {
  const PcdPackHeader& h = *sources.header;
  const std::vector<uint8_t> table_bytes = ReadUpTo(sources.pack, kFourBaseHuffman, kPcdSector);
  const PcdHuffman table = PcdParseHuffman(table_bytes.data(), table_bytes.size(), 0, nullptr);
  const int64_t start = PcdDataToPhysical(kPcdFourBaseStartSector, h.interleaveImage, h.interleaveOther);
  // Line pointers count physical sectors from the start of the residuals, so the start is
  // converted, the pointer added, and the sum converted back. Without interleaving, a pointer of
  // 10 gives sector 384 + 10 = 394, byte 806912.
  const int64_t sector = PcdPhysicalToData(start + LinePointer(sources.pack, kFourBaseLinePointers, 0),
                                           h.interleaveImage, h.interleaveOther);
  PcdBitReader reader(sources.pack);
  reader.SeekByte(sector * kPcdSector);
  std::vector<int8_t> residuals(kFourBaseWidth);
  for (int y = 0; y < kFourBaseRows; ++y) {
    // With plane -1 the row number alone decides, whatever type the header carries.
    reader.FindRow(y, -1);
    reader.Decode(table, residuals.data(), kFourBaseWidth);
    AddRow(luma, y, residuals.data(), kFourBaseWidth);
  }
}

// The 16Base section: S, its line pointer table and its three Huffman tables.
struct SixteenBase {
  int64_t tableSector = 0;    // S
  PcdHuffman tables[3];
};

SixteenBase ReadSixteenBase(const PcdResidualSources& sources) {
  const PcdPackHeader& h = *sources.header;
  SixteenBase section;
  section.tableSector = h.sixteenBaseStored
                            ? PcdPhysicalToData(h.sixteenBaseSector, h.interleaveImage, h.interleaveOther)
                            : 0;
  // The tables begin 12 sectors into the section, two after the line pointers that SeekSixteenBase
  // reads.
  const std::vector<uint8_t> bytes = ReadUpTo(sources.pack, (section.tableSector + 12) * kPcdSector, 2 * kPcdSector);
  size_t at = 0;
  for (PcdHuffman& table : section.tables) {
    size_t used = 0;
    table = PcdParseHuffman(bytes.data() + at, bytes.size() - at, 0, &used);
    // The tables lie back to back with no directory, so each one's start is known only once the
    // one before has been parsed.
    at += used;
  }
  return section;
}

// Positions a reader at the row that line pointer `index` of the 16Base table locates.
void SeekSixteenBase(const PcdResidualSources& sources, const SixteenBase& section, int index, PcdBitReader& reader) {
  const PcdPackHeader& h = *sources.header;
  // The pointer is relative to the sector as the header stores it. section.tableSector has already
  // been converted, so adding the pointer to it would go wrong in interleaved packs.
  const int64_t stored = h.sixteenBaseStored ? h.sixteenBaseSector : 0;
  const uint16_t pointer = LinePointer(sources.pack, (section.tableSector + 10) * kPcdSector, index);
  reader.SeekByte(PcdPhysicalToData(stored + pointer, h.interleaveImage, h.interleaveOther) * kPcdSector);
}

// Expects both chroma planes at 1536 x 1024, that is, before they are doubled to the level's full
// size.
void AddSixteenBaseChromaFromPack(const PcdResidualSources& sources, const SixteenBase& section, PcdPlane& c1,
                                  PcdPlane& c2) {
  PcdBitReader reader(sources.pack);
  SeekSixteenBase(sources, section, 1, reader);
  std::vector<int8_t> residuals(kFourBaseWidth);
  for (int j = 0; j < kFourBaseRows; ++j) {
    // Chroma rows carry the number of the luma row they belong to, so row 3 of the plane is looked
    // up as 6. Both planes share one forward-moving reader, hence the fixed order of C1 before C2
    // for each row.
    reader.FindRow(2 * j, kPlaneC1);
    reader.Decode(section.tables[1], residuals.data(), kFourBaseWidth);
    AddRow(c1, j, residuals.data(), kFourBaseWidth);
    reader.FindRow(2 * j, kPlaneC2);
    reader.Decode(section.tables[2], residuals.data(), kFourBaseWidth);
    AddRow(c2, j, residuals.data(), kFourBaseWidth);
  }
}

void AddSixteenBaseLumaFromPack(const PcdResidualSources& sources, const SixteenBase& section, PcdPlane& luma) {
  PcdBitReader reader(sources.pack);
  SeekSixteenBase(sources, section, 0, reader);
  std::vector<int8_t> residuals(kSixteenBaseWidth);
  for (int y = 0; y < kSixteenBaseRows; ++y) {
    reader.FindRow(y, 0);
    reader.Decode(section.tables[0], residuals.data(), kSixteenBaseWidth);
    AddRow(luma, y, residuals.data(), kSixteenBaseWidth);
  }
}

// ---- Extension residuals --------------------------------------------------------------------

// Adds one tile's residuals from a data file at `offset` to row `y` from column `x`.
void AddTile(FILE* data, uint32_t offset, const PcdHuffman& table, int count, PcdPlane& plane, int x, int y) {
  PcdBitReader reader(data);
  reader.SeekByte(offset);
  const uint32_t sync = reader.Peek(24);
  // A tile must open with at least 20 one bits: 0xFFFF and then a byte of 0xF0 or more.
  if ((sync >> 8) != 0xFFFF || (sync & 0xFF) < 0xF0) PcdFail(kPcdDamaged);
  reader.Skip(24);
  // The 24 bits after the sync are passed over without being checked; the codes follow them.
  reader.Skip(24);
  std::vector<int8_t> residuals(static_cast<size_t>(count));
  reader.Decode(table, residuals.data(), count);
  // Tested after decoding, so damaged codes raise an error even in a tile that lies outside the
  // plane. A tile that overhangs the right edge is clipped below.
  if (y < 0 || y >= plane.height || x >= plane.width) return;
  uint8_t* row = &plane.At(0, y);
  for (int j = 0; j < count && x + j < plane.width; ++j) row[x + j] = PcdAddResidual(row[x + j], residuals[j]);
}

// Adds the residuals of every component of `plane_kind` (0 luma, 1 and 2 chroma) of an
// extension level to a plane of that level's size for the kind.
void AddExtensionPlane(PcdExtension& extension, int level, int plane_kind, PcdPlane& plane) {
  const PcdExtensionLevel& files = PcdExtensionLevelOf(extension, level);
  const std::vector<uint8_t>& info = files.file;
  // Bounds check for offsets taken from the file. Comparing with the remaining size avoids the
  // overflow that offset + size could have.
  auto at = [&](uint64_t offset, uint64_t size) {
    if (offset > info.size() || size > info.size() - offset) PcdFail(kPcdShortRead);
    return info.data() + offset;
  };
  for (const PcdComponent& component : files.components) {
    if (component.plane != plane_kind) continue;
    // Applies only to components of the wanted plane. Codings other than 0, 1 and 2 are passed
    // over without an error.
    if (component.coding == 0 || component.coding == 2) PcdFail(kPcdBadArgument);
    if (component.coding != 1) continue;
    if (component.tileWidth <= 0) PcdFail(kPcdDamaged);
    const PcdHuffman table = PcdParseHuffman(at(component.huffmanTable, 1), info.size() - component.huffmanTable, 16,
                                             nullptr);
    // Rounds down, so a width that is no multiple of the tile width loses its remainder: 100 with
    // tiles of 32 gives 3 tiles, covering 96 samples.
    const int tiles = component.width / component.tileWidth;
    // The last data file stays open while successive tiles name the same one. File numbers are
    // 16-bit and unsigned, so -1 matches none and the first tile opens its file.
    int open_index = -1;
    KimOwnedFile data;
    for (int k = 0; k < component.height; ++k) {
      for (int t = 0; t < tiles; ++t) {
        // Six bytes per tile, row after row: a 16-bit file number, then a 32-bit byte offset. With
        // 12 tiles a row, tile 3 of row 2 is entry 27, at byte 162 of the table. The cast keeps
        // the product from overflowing int.
        const uint8_t* entry = at(component.tileTable + (static_cast<uint64_t>(k) * tiles + t) * 6, 6);
        const int index = LoadBE16(entry);
        if (index != open_index) {
          if (index >= static_cast<int>(files.dataFiles.size())) PcdFail(kPcdDamaged);
          data = PcdOpenExtensionFile(files.folder, files.dataFiles[static_cast<size_t>(index)]);
          if (!data) PcdFail(kPcdCannotOpen);
          open_index = index;
        }
        // Each component row is one sample high, so k moves down a single plane row while t moves
        // right by a tile width.
        AddTile(data.get(), LoadBE32(entry + 2), table, component.tileWidth, plane,
                component.column + t * component.tileWidth, component.row + k);
      }
    }
  }
}

// Where the extension has data for a level, they are used in place of the pack's own residuals. A
// null extension counts as having none.
bool FromExtension(const PcdResidualSources& sources, int level) {
  return sources.extension && sources.extension->Has(level);
}

void AddFourBase(const PcdResidualSources& sources, PcdPlane& luma) {
  if (FromExtension(sources, 4)) AddExtensionPlane(*sources.extension, 4, 0, luma);
  else AddFourBaseFromPack(sources, luma);
}

void Double(PcdPlanes& planes, bool grey) {
  planes.luma = PcdUpsample2(planes.luma);
  // Chroma planes are empty in grey, so they are left alone.
  if (grey) return;
  planes.c1 = PcdUpsample2(planes.c1);
  planes.c2 = PcdUpsample2(planes.c2);
}

// Chroma residuals belong to the half-size planes and must be added before doubling, luma
// residuals to the full-size plane and so after it. Swapping the steps would apply rows to planes
// of the wrong size.
void AddSixteenBase(const PcdResidualSources& sources, PcdPlanes& planes, bool grey) {
  if (FromExtension(sources, 5)) {
    if (!grey) {
      AddExtensionPlane(*sources.extension, 5, 1, planes.c1);
      AddExtensionPlane(*sources.extension, 5, 2, planes.c2);
    }
    Double(planes, grey);
    AddExtensionPlane(*sources.extension, 5, 0, planes.luma);
    return;
  }
  const SixteenBase section = ReadSixteenBase(sources);
  if (!grey) AddSixteenBaseChromaFromPack(sources, section, planes.c1, planes.c2);
  Double(planes, grey);
  AddSixteenBaseLumaFromPack(sources, section, planes.luma);
}

}  // namespace

// ---- Bit reader ---------------------------------------------------------------------------------

void PcdBitReader::SeekByte(int64_t offset) {
  // Only records the offset and drops all buffered state; the file itself is positioned when Fill
  // next needs a window. Clearing the padding count gives each seek a fresh allowance past the
  // end.
  next_ = offset;
  window_.clear();
  position_ = 0;
  bits_ = 0;
  count_ = 0;
  padding_ = 0;
}

void PcdBitReader::Fill() {
  // Stops above 56 bits, so another byte always fits into the 64-bit buffer.
  while (count_ <= 56) {
    if (position_ == window_.size()) {
      window_.resize(kWindowBytes);
      size_t got = 0;
      // Seeks before each window because the FILE may be shared: a line pointer read or another
      // reader can have moved its position. A failed seek is treated like the end of the data.
      if (fseeko(file_, next_, SEEK_SET) == 0) got = std::fread(window_.data(), 1, kWindowBytes, file_);
      window_.resize(got);
      next_ += static_cast<int64_t>(got);
      position_ = 0;
      if (got == 0) {
        // Past the end: zero bits, of which only a few may be consumed.
        if (padding_ > kPaddingLimit) PcdFail(kPcdShortRead);
        padding_ += 8;
        bits_ <<= 8;
        count_ += 8;
        continue;
      }
    }
    // The unread bits sit at the low end of the buffer, the oldest of them highest.
    bits_ = bits_ << 8 | window_[position_++];
    count_ += 8;
  }
}

uint32_t PcdBitReader::Peek(int count) {
  if (count_ < count) Fill();
  // With 20 bits held, a peek at 8 shifts right by 12 and masks, which leaves the oldest 8.
  // Nothing is consumed.
  return static_cast<uint32_t>(bits_ >> (count_ - count)) & ((1U << count) - 1);
}

void PcdBitReader::Skip(int count) {
  if (count_ < count) Fill();
  count_ -= count;
  // Clears the consumed bits above the unread ones. An empty buffer is handled apart because
  // shifting a 64-bit value by 64 is undefined.
  bits_ &= count_ ? (~uint64_t{0} >> (64 - count_)) : 0;
}

// Leaves the reader at the first code of the wanted row. The search only moves forward, so rows
// must be requested in the order in which they are stored. Unread bits of the previous row are
// passed over while looking for the next sync.
void PcdBitReader::FindRow(int row, int plane) {
  for (int headers = 0; headers < kMostHeaders; ++headers) {
    int ones = 0;
    for (;;) {
      const uint32_t byte = Peek(8);
      // A shortcut through long runs of ones; any other byte is taken bit by bit, since a sync may
      // end at any bit position.
      if (byte == 0xFF) {
        ones += 8;
        Skip(8);
        continue;
      }
      const uint32_t bit = Peek(1);
      Skip(1);
      if (bit) {
        ++ones;
      } else if (ones >= kSyncOnes) {
        break;
      } else {
        ones = 0;
      }
    }
    const uint32_t header = Peek(16);
    Skip(16);
    // The top two bits are the plane and bits 1 to 12 the row: 0x800C is plane 2, row 6. Bits 0
    // and 13 are ignored.
    const int type = static_cast<int>(header >> 14);
    const int number = static_cast<int>(header >> 1 & 0xFFF);
    // Passes over lower rows and other planes of the same row. A chroma search also passes luma
    // rows with higher numbers, so it can start among the last luma rows. Any other higher row
    // means the wanted one is absent, which counts as damage.
    const bool earlier = number < row || (number == row && plane >= 0 && type != plane) ||
                         (plane > 0 && number > row && type == 0);
    if (earlier) continue;
    if (number == row) return;
    PcdFail(kPcdDamaged);
  }
  PcdFail(kPcdDamaged);
}

void PcdBitReader::Decode(const PcdHuffman& table, int8_t* out, int count) {
  for (int i = 0; i < count; ++i) {
    // Peeks a full lookup width but consumes only the code's own length. In a 4-bit lookup the
    // code 10 fills entries 8 to 11; each gives the same value and uses up 2 bits.
    const uint32_t index = Peek(table.bits);
    const int length = table.lengths[index];
    if (length == 0) PcdFail(kPcdDamaged);
    out[i] = table.values[index];
    Skip(length);
  }
}

// ---- Interpolation ---------------------------------------------------------------------------

namespace {

// Enlarges a plane by `factor`: `fill` sets the cell of each source sample from the sample
// and its right, lower and lower-right neighbours (the last sample repeated at the ends).
template <typename Fill>
PcdPlane Enlarge(const PcdPlane& source, int factor, Fill fill) {
  // The target has exactly `factor` times the size, and each source sample owns a factor x factor
  // cell, so the cells cover the plane without overlapping.
  PcdPlane target(source.width * factor, source.height * factor);
  for (int y = 0; y < source.height; ++y) {
    const int below = std::min(y + 1, source.height - 1);
    for (int x = 0; x < source.width; ++x) {
      const int right = std::min(x + 1, source.width - 1);
      fill(target, factor * x, factor * y, source.At(x, y), source.At(right, y), source.At(x, below),
           source.At(right, below));
    }
  }
  return target;
}

}  // namespace

PcdPlane PcdUpsample2(const PcdPlane& source) {
  return Enlarge(source, 2, [](PcdPlane& target, int x, int y, int a, int b, int c, int d) {
    // The source sample is kept unchanged at the even position; the other three samples of the
    // cell are averages with its neighbours.
    target.At(x, y) = static_cast<uint8_t>(a);
    target.At(x + 1, y) = Mid(a, b);
    target.At(x, y + 1) = Mid(a, c);
    target.At(x + 1, y + 1) = Centre(a, b, c, d);
  });
}

PcdPlane PcdUpsample4(const PcdPlane& source) {
  return Enlarge(source, 4, [](PcdPlane& target, int x, int y, int a, int b, int c, int d) {
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < 4; ++i) {
        // The four weights add up to 16. For i = 1, j = 0 they are 12, 4, 0 and 0, so a = 100 and
        // b = 120 give 1680, and (1680 + 8) >> 4 = 105.
        const int sum = (4 - i) * (4 - j) * a + i * (4 - j) * b + (4 - i) * j * c + i * j * d;
        target.At(x + i, y + j) = static_cast<uint8_t>((sum + 8) >> 4);
      }
    }
  });
}

// ---- Stored levels -----------------------------------------------------------------------------

namespace {

// The stored planes of level 1, 2 or 3: luma in full, chroma at half width and height.
PcdPlanes ReadStoredPlanes(FILE* file, int level) {
  const int width = PcdLevelWidth(level);
  const int height = PcdLevelHeight(level);
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 3 / 2);
  PcdReadAt(file, PcdBaseImageOffset(level), bytes.data(), bytes.size());
  PcdPlanes planes{PcdPlane(width, height), PcdPlane(width / 2, height / 2), PcdPlane(width / 2, height / 2)};
  // Two luma rows and the chroma row they share take three widths: 2 * width of luma, then half a
  // width for each chroma plane. At Base that is 2304 bytes a pair.
  for (int pair = 0; pair < height / 2; ++pair) {
    const uint8_t* p = bytes.data() + static_cast<size_t>(pair) * 3 * width;
    std::memcpy(&planes.luma.At(0, 2 * pair), p, static_cast<size_t>(width) * 2);
    std::memcpy(&planes.c1.At(0, pair), p + 2 * width, static_cast<size_t>(width) / 2);
    std::memcpy(&planes.c2.At(0, pair), p + 2 * width + width / 2, static_cast<size_t>(width) / 2);
  }
  return planes;
}

}  // namespace

// For levels 0 to 3. Level 0 is derived from level 1, whose chroma is already 96 x 64 and so needs
// no enlarging; at the other levels chroma is doubled to match luma.
PcdPlanes PcdReadStoredLevel(FILE* file, int level, bool grey) {
  PcdPlanes planes = ReadStoredPlanes(file, std::max(level, 1));
  if (level == 0) {
    // Base/64: the first luma row of each pair, every second pixel; chroma as it is stored.
    PcdPlane luma(planes.luma.width / 2, planes.luma.height / 2);
    for (int y = 0; y < luma.height; ++y) {
      for (int x = 0; x < luma.width; ++x) luma.At(x, y) = planes.luma.At(2 * x, 2 * y);
    }
    planes.luma = std::move(luma);
  } else if (!grey) {
    planes.c1 = PcdUpsample2(planes.c1);
    planes.c2 = PcdUpsample2(planes.c2);
  }
  if (grey) planes.c1 = planes.c2 = PcdPlane();
  return planes;
}

// For levels 4 to 6, each built on the one before. Level 6 takes its residuals from the extension
// without testing the pointer, so the caller must supply an extension for it.
PcdPlanes PcdRebuildLevel(const PcdResidualSources& sources, int level, bool grey) {
  PcdPlanes planes = ReadStoredPlanes(sources.pack, kBaseLevel);
  planes.luma = PcdUpsample2(planes.luma);
  AddFourBase(sources, planes.luma);
  if (grey) {
    planes.c1 = planes.c2 = PcdPlane();
  } else {
    // Base chroma is 384 x 256 and goes straight to 1536 x 1024, as no chroma residuals are added
    // at 4Base. That is the full size for level 4 and the half size that the 16Base chroma
    // residuals need.
    planes.c1 = PcdUpsample4(planes.c1);
    planes.c2 = PcdUpsample4(planes.c2);
  }
  if (level >= 5) AddSixteenBase(sources, planes, grey);
  if (level == 6) {
    if (!grey) {
      // After level 5 the chroma is 3072 x 2048, half of level 6, so its residuals go in before
      // doubling, just as in AddSixteenBase.
      AddExtensionPlane(*sources.extension, 6, 1, planes.c1);
      AddExtensionPlane(*sources.extension, 6, 2, planes.c2);
    }
    Double(planes, grey);
    AddExtensionPlane(*sources.extension, 6, 0, planes.luma);
  }
  return planes;
}
