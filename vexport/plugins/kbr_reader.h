// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of KBR1X drawings: a header, then a tree of records without lengths, each read
// field by field by the class that knows its layout. Every read is checked against the bytes
// the file holds: a cut file, a count larger than what is left, a block longer than its field or
// an image record that does not match the image it fills fails the whole read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/orv_progress.h"
#include "platform/gdi/metafile.h"
#include "platform/win/types.h"

namespace vexport {

constexpr uint16_t kKbrMagic = 666;
constexpr uint16_t kKbrLastVersion = 4;

// Record tags.
enum KbrTag : uint16_t {
  kKbrPoint = 1,
  kKbrSheet = 2,
  kKbrLayer = 3,
  kKbrPolyLine = 4,
  kKbrBitmap = 5,
  kKbrText = 6,
  kKbrCircle = 7,
  kKbrRectangle = 8,
  kKbrListStart = 12,
  kKbrListEnd = 13,
  kKbrTable = 14,
  kKbrStar = 15,
  kKbrPolygon = 16,
  kKbrMetafile = 17,
  kKbrBarCode = 18,
  kKbrTempObject = 19,
};

// Field sizes of the fixed blocks.
constexpr size_t kKbrAttributeBlock = 142;
constexpr size_t kKbrFontBlock = 96;

// Little-endian fields over the bytes of a file. Every read past the end throws KbrReadError.
class TBfFile {
 public:
  TBfFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Tell() const { return pos_; }
  size_t GetSize() const { return size_; }
  size_t Left() const { return size_ - pos_; }
  void Skip(size_t count);
  void ReadBytes(void* destination, size_t count);
  uint8_t Read8();
  uint16_t Read16();
  uint32_t Read32();
  int32_t ReadInt() { return static_cast<int32_t>(Read32()); }
  float ReadFloat();
  POINT ReadPoint();
  // Two points, put in order (left, top, right, bottom).
  RECT ReadRect();
  // A u32 length, then that many bytes into a field of `capacity` bytes; a longer block throws.
  // The length read.
  uint32_t ReadBlock(void* destination, size_t capacity);
  // A u32 length, then the text and its terminating NUL; the text without it.
  std::string ReadString();
  // Throws unless `count` items of `item_bytes` each can still be read.
  void NeedItems(uint64_t count, uint64_t item_bytes) const;

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

struct KbrReadError {};

// A vertex of a poly-line.
struct KbrVertex {
  POINT point;
  uint8_t kind;
};

// A gradient stop: colour and position 0-100.
struct KbrStop {
  COLORREF colour;
  uint8_t position;
};

struct TRecord {
  explicit TRecord(uint16_t tag) : tag(tag) {}
  virtual ~TRecord() = default;
  uint16_t tag;
};

struct TMyPoint final : TRecord {
  TMyPoint() : TRecord(kKbrPoint) {}
  KbrVertex vertex{};
};

struct TGroup : TRecord {
  using TRecord::TRecord;
  std::vector<std::unique_ptr<TRecord>> children;
};

// An object record: its header and what each kind adds; fields a kind lacks stay zero.
struct TObject final : TGroup {
  explicit TObject(uint16_t tag) : TGroup(tag) {}
  ~TObject() override;
  // The attribute block, shadow part defaulted for the versions without it.
  std::array<uint8_t, kKbrAttributeBlock> attributes{};
  HIMAGE fill_image = 0;  // the fill bitmap, owned
  std::vector<KbrStop> stops;
  RECT bounds{};
  POINT corners[4]{};
  POINT centre{}, corner{};      // polygons and stars
  uint16_t count = 0;            // vertices of a polygon, points of a star
  uint16_t inner_ratio = 0;      // stars, percent
  uint16_t corner_kind = 0;      // rectangles
  uint16_t corner_size = 0;
  HIMAGE image = 0;              // bitmaps, owned
  HMETAFILE metafile = nullptr;  // metafiles, owned
  uint16_t size_words[2]{};      // metafiles
  std::array<uint8_t, kKbrFontBlock> font{};  // texts
  std::string text;

  // Little-endian fields of the attribute block.
  uint32_t Attribute(size_t offset, size_t bytes) const;
  float AttributeFloat(size_t offset) const;
  void SetAttribute16(size_t offset, uint16_t value);
};

struct TLayer final : TGroup {
  TLayer() : TGroup(kKbrLayer) {}
  std::string name;
  uint16_t third_flag = 1;
};

struct TSheet final : TGroup {
  TSheet() : TGroup(kKbrSheet) {}
  uint16_t unit = 0;
  std::string name;
  POINT origin{};
};

// What one import of a drawing keeps while reading and sending.
struct KbrImportContext {
  uint32_t objects_read = 0;
  uint32_t file_size = 0;
  uint32_t version = 0;
  uint32_t objects_sent = 0;
  std::unique_ptr<TSheet> sheet;
  IOrvProgress* progress = nullptr;  // one reference while reading and sending, or null
};

// Nonzero when the file begins with the magic and a version up to the last one.
int KbrQuickTest(const wchar_t* path);
// Reads the file into the context's sheet; 1, or 0 after any failure (the sheet then empty).
// The progress object, when given, is kept with a reference and reports the first half.
int KbrReadFile(const wchar_t* path, KbrImportContext* context, IOrvProgress* progress);
// The same over bytes in memory.
int KbrReadBytes(const uint8_t* data, size_t size, KbrImportContext* context);

}  // namespace vexport
