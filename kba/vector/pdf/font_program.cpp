// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/pdf/font_program.h"

#include <algorithm>
#include <cmath>

namespace {

// Cuts one face out of a font file and reads what embedding needs from it. StandAloneFace checks
// the directory and, for a face of a collection, builds a new file with moved tables; KindOfSfnt
// and GlyphAdvances then look up tables in such a face through FindTable. U32, U16 and Put32 work
// on big-endian numbers and check no bounds, so a Fits test has to come before them.
uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
         static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}
uint16_t U16(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

constexpr uint32_t kCollection = 0x74746366;  // "ttcf"
constexpr uint32_t kTrueType = 0x00010000;
constexpr uint32_t kApple = 0x74727565;  // "true"
constexpr uint32_t kCff = 0x4F54544F;    // "OTTO"

// The length is compared with what is left after `at`, because a sum of the two could overflow.
// With 100 bytes, a start of 96 and a length of 8 fail, since only 4 bytes remain.
bool Fits(const std::vector<uint8_t>& bytes, uint64_t at, uint64_t length) {
  return at <= bytes.size() && length <= bytes.size() - at;
}

// The table of a stand-alone face: where it starts and how long it is; none when absent.
std::optional<std::pair<size_t, size_t>> FindTable(const std::vector<uint8_t>& face, uint32_t tag) {
  if (!Fits(face, 0, 12)) return std::nullopt;
  const uint16_t tables = U16(face, 4);
  for (uint16_t i = 0; i < tables; ++i) {
    // A twelve-byte header comes before sixteen-byte records, so the third record (i = 2) starts
    // at 44; its offset stands at +8 and its length at +12.
    const size_t record = 12 + 16 * static_cast<size_t>(i);
    if (!Fits(face, record, 16)) return std::nullopt;
    if (U32(face, record) != tag) continue;
    const uint32_t offset = U32(face, record + 8);
    const uint32_t length = U32(face, record + 12);
    // A table that reaches past the end of the face counts as absent, so callers may read anywhere
    // within the range they get back.
    if (!Fits(face, offset, length)) return std::nullopt;
    return std::make_pair(static_cast<size_t>(offset), static_cast<size_t>(length));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<uint8_t>> StandAloneFace(const std::vector<uint8_t>& file, int index) {
  if (!Fits(file, 0, 12)) return std::nullopt;
  size_t directory = 0;
  if (U32(file, 0) == kCollection) {
    const uint32_t faces = U32(file, 8);
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || static_cast<uint32_t>(index) >= faces || !Fits(file, 12 + 4 * static_cast<uint64_t>(index), 4)) {
      return std::nullopt;
    }
    directory = U32(file, 12 + 4 * static_cast<size_t>(index));
  } else if (index != 0) {
    return std::nullopt;
  }
  if (!Fits(file, directory, 12)) return std::nullopt;
  const uint32_t version = U32(file, directory);
  if (version != kTrueType && version != kApple && version != kCff) return std::nullopt;
  const uint16_t tables = U16(file, directory + 4);
  // The whole directory must lie in the file, since it is copied below in one piece.
  if (!Fits(file, directory + 12, 16 * static_cast<uint64_t>(tables))) return std::nullopt;
  // A face whose directory is at the very start needs no moving and is returned byte for byte.
  if (directory == 0) return file;
  // A face of a collection: its directory first, then each table on a four-byte boundary, with
  // the offsets counted from the new file's start. Tables keep their checksums, which do not
  // depend on where a table lies.
  std::vector<uint8_t> face(file.begin() + directory, file.begin() + directory + 12 + 16 * tables);
  for (uint16_t i = 0; i < tables; ++i) {
    const size_t record = 12 + 16 * static_cast<size_t>(i);
    const uint32_t offset = U32(face, record + 8);
    const uint32_t length = U32(face, record + 12);
    if (!Fits(file, offset, length)) return std::nullopt;
    // The new offset has to be stored before the insert, while the size is still the place where
    // the table will begin. With ten tables the first one lands at 12 + 160 = 172.
    Put32(face, record + 8, static_cast<uint32_t>(face.size()));
    face.insert(face.end(), file.begin() + offset, file.begin() + offset + length);
    // Padding keeps the size a multiple of four: a table of 5 bytes takes up 8. The sum over whole
    // words below relies on it to reach the last byte.
    face.resize((face.size() + 3) & ~size_t{3}, 0);
  }
  // The font's whole checksum adjustment in 'head' is made anew for the new file.
  if (const auto head = FindTable(face, 0x68656164); head && head->second >= 12) {
    // The field is part of the bytes being summed and must count as zero there. The subtraction
    // afterwards wraps modulo 2^32, as the checksum does.
    Put32(face, head->first + 8, 0);
    uint32_t sum = 0;
    for (size_t at = 0; at + 4 <= face.size(); at += 4) sum += U32(face, at);
    Put32(face, head->first + 8, 0xB1B0AFBA - sum);
  }
  return face;
}

SfntKind KindOfSfnt(const std::vector<uint8_t>& face) {
  if (!Fits(face, 0, 4)) return SfntKind::kOther;
  const uint32_t version = U32(face, 0);
  // The version alone does not decide the kind; the table with the outlines must be present as
  // well.
  if (version == kTrueType || version == kApple) return FindTable(face, 0x676C7966) ? SfntKind::kTrueType : SfntKind::kOther;
  if (version == kCff) return FindTable(face, 0x43464620) ? SfntKind::kCff : SfntKind::kOther;
  return SfntKind::kOther;
}

// Keeps a pointer to the caller's bytes, which must outlive this object. If a table is missing or
// too short for the fields read here, the members stay zero and Of answers 0.
GlyphAdvances::GlyphAdvances(const std::vector<uint8_t>& face) : face_(&face) {
  const auto head = FindTable(face, 0x68656164);
  const auto hhea = FindTable(face, 0x68686561);
  const auto hmtx = FindTable(face, 0x686D7478);
  if (!head || head->second < 20 || !hhea || hhea->second < 36 || !hmtx) return;
  units_per_em_ = U16(face, head->first + 18);
  metrics_count_ = U16(face, hhea->first + 34);
  hmtx_ = hmtx->first;
  hmtx_size_ = hmtx->second;
}

int32_t GlyphAdvances::Of(uint16_t glyph) const {
  // A zero count would also make the subtraction below wrap around.
  if (units_per_em_ == 0 || metrics_count_ == 0) return 0;
  // Glyphs past the last full metric share its advance.
  const uint32_t entry = std::min<uint32_t>(glyph, metrics_count_ - 1);
  if (4 * static_cast<size_t>(entry) + 2 > hmtx_size_) return 0;
  const uint16_t advance = U16(*face_, hmtx_ + 4 * static_cast<size_t>(entry));
  // An advance of 1229 in an em of 2048 units gives 600.1, rounded to 600.
  return static_cast<int32_t>(std::lround(advance * 1000.0 / units_per_em_));
}
