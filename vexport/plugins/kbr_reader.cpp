// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/kbr_reader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "kba/kim_depth.h"
#include "kba/kim_formats.h"
#include "platform/win/text.h"

namespace vexport {
namespace {

// Parses a drawing held in memory into a tree of sheet, layers, objects and vertices. KbrReadFile
// loads the bytes and hands them to KbrReadBytes, whose TBfFile cursor moves strictly forward, so
// each reader must consume exactly what its record stores, wanted or not. The format version from
// the header decides which fields exist. Any malformed or short input throws KbrReadError through
// the nested readers; KbrReadBytes turns it into a 0 result. The sheet reaches the context only
// after the whole tree has been read.
constexpr size_t kHeaderSkipped = 100 + 5264;
// This and the next three block sizes are capacities for ReadBlock: a shorter stored block is
// accepted, a longer one fails the reading.
constexpr size_t kInformationBlock = 592;
constexpr size_t kSecondInformationBlock = 1024;
constexpr size_t kDataBlock = 200;
constexpr size_t kCellBlock = 136;
constexpr size_t kStopBlock = 5;
constexpr size_t kBitmapHeader = 40;
// The end tag every open record list still needs, and the leading word a new one takes too.
constexpr size_t kTagBytes = 2;

// Attribute block offsets.
constexpr size_t kFillKind = 15;
constexpr size_t kStartColour = 20;
constexpr size_t kEndColour = 24;
constexpr size_t kBitmapWord = 40;
constexpr size_t kShadowIsColour = 62;
constexpr size_t kShadowColour = 64;
constexpr uint32_t kDefaultShadowColour = 0x808080;
constexpr uint8_t kBitmapFill = 7;

[[noreturn]] void Fail() { throw KbrReadError{}; }

// Least significant byte first, whatever the host's byte order: 0x808080 in 4 bytes is stored as
// 80 80 80 00.
void PutLe(uint8_t* at, uint32_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Any count other than 2, 16 or 256 means 24 bits, including 0.
int BitsForColours(uint32_t colours) {
  switch (colours) {
    case 2: return 1;
    case 16: return 4;
    case 256: return 8;
    default: return 24;
  }
}

// An image record over a new image of the size: the stored header must describe that very image
// (40 bytes, same width, height and depth); its colour table fills the palette the image has, its
// rows fill at most the image's pixels, and what is stored beyond either is skipped.
HIMAGE ReadImage(TBfFile& file, int width, int height, uint32_t colours) {
  const int bits = BitsForColours(colours);
  const uint32_t total = file.Read32();
  // Counts up to 256 bring a table of 4 bytes per colour, so 16 colours take 64 bytes; above that
  // no table is stored.
  const uint64_t table = colours > 256 ? 0 : 4ull * colours;
  if (total < kBitmapHeader + table) Fail();
  // The stored total must fit in the bytes left before an image is allocated from the stated
  // dimensions.
  file.NeedItems(total, 1);
  const uint64_t rows = static_cast<uint64_t>(KIMCalcScanBytes(width, bits)) * static_cast<uint64_t>(height);
  if (width <= 0 || height <= 0 || rows > total - kBitmapHeader - table) Fail();
  BITMAPINFOHEADER stored;
  file.ReadBytes(&stored, sizeof stored);
  if (stored.biSize != kBitmapHeader || stored.biWidth != width || stored.biHeight != height ||
      stored.biBitCount != bits) {
    Fail();
  }
  const HIMAGE image = KIMCreateImage(width, height, bits);
  if (!image) Fail();
  // The image is a bare handle until it is returned, so a read that throws must delete it here.
  try {
    const uint32_t palette = bits <= 8 ? 1u << bits : 0;
    // The loop runs over the stored entries, not the palette: a count such as 8 gives a 24-bit
    // image with no palette, yet its 32 table bytes must still be consumed. Entries are stored
    // blue, green, red, unused.
    for (uint32_t i = 0; i < table / 4; ++i) {
      uint8_t quad[4];
      file.ReadBytes(quad, sizeof quad);
      if (i < palette) KIMSetColorToPalette(image, static_cast<WORD>(i), RGB(quad[2], quad[1], quad[0]));
    }
    const uint64_t stored_rows = total - kBitmapHeader - table;
    const size_t copied = static_cast<size_t>(std::min<uint64_t>(stored_rows, KIMSizeImage(image)));
    file.ReadBytes(KIMGetBits(image), copied);
    file.Skip(static_cast<size_t>(stored_rows - copied));
  } catch (...) {
    KIMDeleteImage(image);
    throw;
  }
  return image;
}

void ReadCorners(TBfFile& file, POINT corners[4]) {
  for (int i = 0; i < 4; ++i) corners[i] = file.ReadPoint();
}

// Reads the part common to all object records. The version decides what is stored: before 3 the
// shadow attributes are overwritten with defaults, before 4 the gradient stops are made up from
// two attribute colours.
void ReadObjectHeader(TBfFile& file, uint32_t version, TObject& object) {
  file.ReadPoint();
  file.ReadBlock(object.attributes.data(), object.attributes.size());
  if (version < 3) {
    PutLe(&object.attributes[kShadowIsColour], 1, 2);
    PutLe(&object.attributes[kShadowColour], kDefaultShadowColour, 4);
  }
  // An image follows in the file only when either bitmap word is nonzero and the fill kind is the
  // bitmap one. Otherwise both words are cleared, so that nonzero words always go with a
  // fill_image.
  const bool has_bitmap = object.Attribute(kBitmapWord, 4) != 0 || object.Attribute(kBitmapWord + 4, 4) != 0;
  if (has_bitmap && object.attributes[kFillKind] == kBitmapFill) {
    const uint16_t width = file.Read16();
    const uint16_t height = file.Read16();
    const uint16_t colours = file.Read16();
    object.fill_image = ReadImage(file, width, height, colours);
  } else {
    std::fill_n(&object.attributes[kBitmapWord], 8, 0);
  }
  if (version >= 4) {
    const uint8_t count = file.Read8();
    for (uint8_t i = 0; i < count; ++i) {
      // Zeroed for every stop because ReadBlock leaves the tail of a short block untouched. The
      // first four bytes are the colour, the fifth its position.
      uint8_t stop[kStopBlock] = {};
      file.ReadBlock(stop, sizeof stop);
      object.stops.push_back({stop[0] | stop[1] << 8 | stop[2] << 16 | static_cast<uint32_t>(stop[3]) << 24, stop[4]});
    }
  } else {
    // Two stops, start colour at 0 and end colour at 100, give older drawings the same form as
    // newer ones.
    object.stops = {{object.Attribute(kStartColour, 4), 0}, {object.Attribute(kEndColour, 4), 100}};
  }
  object.bounds = file.ReadRect();
  file.Read32();
}

// Read to stay in step; nothing of a table is kept. Every count is bounded by the bytes left.
void ReadTable(TBfFile& file, uint32_t version) {
  const int32_t rows = file.ReadInt();
  int32_t columns = file.ReadInt();
  file.Skip(4 + 4 + 2);
  const uint16_t kind = file.Read16();
  const bool extra_kind = kind != 0 && kind != 1;
  if (rows < 0 || columns < 0) Fail();
  int64_t widths = columns;
  // Here the word just read as the kind is really the low half of the first column's width. With 3
  // columns, skipping the other half leaves 2 widths, or 8 bytes. Zero columns would leave -1,
  // which fails below.
  if (version == 1 && extra_kind) {
    file.Skip(2);  // the high half of the first column's width
    --widths;
  }
  if (widths < 0) Fail();
  file.NeedItems(static_cast<uint64_t>(widths), 4);
  file.Skip(static_cast<size_t>(widths) * 4);
  // From version 2 on, such a kind adds one cell to each row.
  const uint64_t cells = static_cast<uint64_t>(columns) + (extra_kind && version >= 2 ? 1 : 0);
  file.NeedItems(static_cast<uint64_t>(rows), 4);
  file.Skip(static_cast<size_t>(rows) * 4);
  // Each cell block takes at least its 4-byte length, so this bounds the loop before it starts.
  // The product of two 31-bit counts fits in 64 bits.
  file.NeedItems(static_cast<uint64_t>(rows) * cells, 4);
  uint8_t cell[kCellBlock];
  for (uint64_t i = 0; i < static_cast<uint64_t>(rows) * cells; ++i) file.ReadBlock(cell, sizeof cell);
}

// Checks the count against the bytes left before allocating, so a false length cannot ask for a
// huge buffer.
std::vector<uint8_t> ReadBytesVector(TBfFile& file, uint64_t count) {
  file.NeedItems(count, 1);
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  file.ReadBytes(bytes.data(), bytes.size());
  return bytes;
}

// From version 2 on, the bits have a length in front. Before that, six bytes are read first to
// tell which of two layouts follows, and those that belong to the metafile are put back in front
// of the rest.
void ReadMetafile(TBfFile& file, uint32_t version, TObject& object) {
  file.Skip(13);
  object.size_words[0] = file.Read16();
  object.size_words[1] = file.Read16();
  std::vector<uint8_t> bits;
  if (version >= 2) {
    bits = ReadBytesVector(file, file.Read32());
  } else {
    uint8_t b[6];
    file.ReadBytes(b, sizeof b);
    // These six bytes are the start of a standard metafile header: type 1, header size 9 words,
    // version 0x0300.
    const bool standard = b[0] == 1 && b[1] == 0 && b[2] == 9 && b[3] == 0 && b[4] == b[3] && b[5] == 3;
    uint64_t rest;
    size_t kept;
    if (standard) {
      // In this layout the two size words hold the byte length, low word first: 0x1234 and 0x0001
      // give 0x11234, or 70196 bytes, of which 70190 are still to be read. No real size is stored
      // then, hence the fixed 200 by 100.
      const uint64_t size = static_cast<uint64_t>(object.size_words[1]) << 16 | object.size_words[0];
      if (size < 6) Fail();
      rest = size - 6;
      kept = 6;
      object.size_words[0] = 200;
      object.size_words[1] = 100;
    } else {
      // Otherwise the first four bytes are the length and the last two already belong to the
      // metafile.
      const uint32_t length = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
      if (length < 2) Fail();
      rest = length - 2;
      kept = 2;
    }
    bits.assign(b + 6 - kept, b + 6);
    const std::vector<uint8_t> more = ReadBytesVector(file, rest);
    bits.insert(bits.end(), more.begin(), more.end());
  }
  object.metafile = SetMetaFileBitsEx(static_cast<UINT>(bits.size()), bits.data());
  // Both sides are halved together until neither exceeds 300, keeping the proportion up to
  // rounding: 1000 by 400 becomes 500 by 200, then 250 by 100.
  while (object.size_words[0] > 300 || object.size_words[1] > 300) {
    object.size_words[0] /= 2;
    object.size_words[1] /= 2;
  }
}

// The object is owned from the start, so handles it already holds are freed by its destructor if a
// later field fails. An unknown tag fails the whole reading, since its length cannot be known.
std::unique_ptr<TObject> ReadObject(uint16_t tag, TBfFile& file, uint32_t version) {
  auto object = std::make_unique<TObject>(tag);
  ReadObjectHeader(file, version, *object);
  uint8_t data[kDataBlock];
  switch (tag) {
    case kKbrPolyLine:
      break;
    case kKbrBitmap: {
      const uint16_t width = file.Read16();
      const uint16_t height = file.Read16();
      const uint32_t colours = file.Read32();
      object->image = ReadImage(file, width, height, colours);
      file.Skip(13);
      ReadCorners(file, object->corners);
      break;
    }
    case kKbrText:
      ReadCorners(file, object->corners);
      file.ReadBlock(object->font.data(), object->font.size());
      object->text = file.ReadString();
      break;
    case kKbrCircle:
      ReadCorners(file, object->corners);
      break;
    case kKbrRectangle:
      ReadCorners(file, object->corners);
      object->corner_kind = file.Read16();
      object->corner_size = file.Read16();
      break;
    case kKbrTable:
      ReadTable(file, version);
      break;
    case kKbrStar:
      object->centre = file.ReadPoint();
      object->corner = file.ReadPoint();
      object->inner_ratio = file.Read16();
      object->count = file.Read16();
      break;
    case kKbrPolygon:
      object->centre = file.ReadPoint();
      object->corner = file.ReadPoint();
      object->count = file.Read16();
      break;
    case kKbrMetafile:
      ReadMetafile(file, version, *object);
      ReadCorners(file, object->corners);
      break;
    case kKbrBarCode:
    case kKbrTempObject:
      ReadCorners(file, object->corners);
      // Read only to move past it; just the corners are kept.
      file.ReadBlock(data, sizeof data);
      break;
    default:
      Fail();
  }
  return object;
}

std::unique_ptr<TLayer> ReadLayer(TBfFile& file, uint32_t version) {
  auto layer = std::make_unique<TLayer>();
  layer->name = file.ReadString();
  file.Skip(3 * 2);
  if (version >= 4) layer->third_flag = file.Read16();
  return layer;
}

// Reads a record's own fields, not its children. A sheet is accepted only as the root, so its tag
// here is an error.
std::unique_ptr<TRecord> ReadRecord(uint16_t tag, TBfFile& file, KbrImportContext& context) {
  if (tag == kKbrPoint) {
    auto point = std::make_unique<TMyPoint>();
    point->vertex.point = file.ReadPoint();
    point->vertex.kind = file.Read8();
    return point;
  }
  if (tag == kKbrLayer) return ReadLayer(file, context.version);
  if (tag == kKbrSheet) Fail();
  auto object = ReadObject(tag, file, context.version);
  ++context.objects_read;
  return object;
}

bool HasVertex(const TGroup& group) {
  return std::any_of(group.children.begin(), group.children.end(),
                     [](const std::unique_ptr<TRecord>& child) { return child->tag == kKbrPoint; });
}

void ReportRead(const TBfFile& file, const KbrImportContext& context) {
  if (!context.progress) return;
  // Reading fills only the first half of the bar: 600 of 1200 bytes reports 0.25.
  const float fraction = static_cast<float>(file.Tell()) / (2.0f * static_cast<float>(file.GetSize()));
  context.progress->Step(&fraction, nullptr, nullptr);
}

// The child lists under the group, read without recursion: the groups whose lists are open are
// kept on a stack, each of which still needs at least its end tag from the bytes left.
void KbrReadChildren(TGroup* group, TBfFile& file, KbrImportContext& context) {
  std::vector<TGroup*> open{group};
  file.Read16();
  uint16_t tag = file.Read16();
  for (;;) {
    if (tag == kKbrListEnd) {
      TGroup* closed = open.back();
      open.pop_back();
      if (open.empty()) return;
      // A polyline without vertices is dropped once its list ends. It is certain to be its
      // parent's last child, because the parent gains no records while the inner list is open. The
      // closed pointer dangles afterwards.
      if (closed->tag == kKbrPolyLine && !HasVertex(*closed)) open.back()->children.pop_back();
    } else {
      ReportRead(file, context);
      std::unique_ptr<TRecord> record = ReadRecord(tag, file, context);
      TGroup* parent = open.back();
      parent->children.push_back(std::move(record));
      // A vertex has no child list; every other record is followed by one, possibly empty.
      if (tag != kKbrPoint) {
        // Counts an end tag for each open list, plus the end tag and leading word of the new one.
        // With sheet and layer open, a new object needs (2 + 2) * 2 = 8 bytes. This ties the
        // nesting depth to the file size.
        file.NeedItems(open.size() + 2, kTagBytes);
        // Growing a children vector moves the owning pointers, not the records, so the addresses
        // on the stack stay valid.
        open.push_back(static_cast<TGroup*>(parent->children.back().get()));
        file.Read16();
      }
    }
    tag = file.Read16();
  }
}

void ReadDrawing(TBfFile& file, KbrImportContext& context) {
  if (file.Read16() != kKbrMagic) Fail();
  context.version = file.Read16();
  if (context.version > kKbrLastVersion) Fail();
  file.Skip(kHeaderSkipped);
  // Scratch space for both information blocks; the second read overwrites the first and neither is
  // kept.
  uint8_t information[kSecondInformationBlock];
  file.ReadBlock(information, kInformationBlock);
  file.ReadBlock(information, kSecondInformationBlock);
  file.Read16();
  auto sheet = std::make_unique<TSheet>();
  sheet->unit = file.Read16();
  sheet->name = file.ReadString();
  file.Skip(4 * 2);
  file.ReadPoint();
  file.ReadPoint();
  sheet->origin = file.ReadPoint();
  file.Skip(6 * 4);
  if (context.progress) context.progress->ShowBar(1);
  context.file_size = static_cast<uint32_t>(file.GetSize());
  KbrReadChildren(sheet.get(), file, context);
  context.sheet = std::move(sheet);
}

}  // namespace

// ---- TBfFile ----

void TBfFile::NeedItems(uint64_t count, uint64_t item_bytes) const {
  // Dividing avoids the overflow that count * item_bytes could have. With 10 bytes left, two
  // 4-byte items pass and three fail.
  if (item_bytes && count > Left() / item_bytes) Fail();
}

void TBfFile::Skip(size_t count) {
  NeedItems(count, 1);
  pos_ += count;
}

void TBfFile::ReadBytes(void* destination, size_t count) {
  NeedItems(count, 1);
  // An empty read may come with a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (count) std::memcpy(destination, data_ + pos_, count);
  pos_ += count;
}

uint8_t TBfFile::Read8() {
  uint8_t value;
  ReadBytes(&value, 1);
  return value;
}

uint16_t TBfFile::Read16() {
  uint8_t b[2];
  ReadBytes(b, 2);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t TBfFile::Read32() {
  uint8_t b[4];
  ReadBytes(b, 4);
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

float TBfFile::ReadFloat() {
  const uint32_t bits = Read32();
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

POINT TBfFile::ReadPoint() {
  const int32_t x = ReadInt();
  return POINT{x, ReadInt()};
}

RECT TBfFile::ReadRect() {
  const POINT a = ReadPoint();
  const POINT b = ReadPoint();
  // The two corners may be stored in any order; the result has left <= right and top <= bottom.
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Returns the stored length. Bytes of the destination beyond it keep their former values, so a
// caller that uses the whole block must initialise it.
uint32_t TBfFile::ReadBlock(void* destination, size_t capacity) {
  const uint32_t length = Read32();
  if (length > capacity) Fail();
  ReadBytes(destination, length);
  return length;
}

std::string TBfFile::ReadString() {
  const uint32_t length = Read32();
  NeedItems(length, 1);
  std::string text(reinterpret_cast<const char*>(data_ + pos_), length);
  pos_ += length;
  // The text ends at the first NUL, but the position has already passed the full stored length: 6
  // bytes "ab", NUL, "xyz" give "ab" and advance by 6.
  const size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  return text;
}

// ---- Records ----

TObject::~TObject() {
  if (fill_image) KIMDeleteImage(fill_image);
  if (image) KIMDeleteImage(image);
  if (metafile) DeleteMetaFile(metafile);
}

// Little-endian value of at most 4 bytes; the caller keeps offset + bytes within the attribute
// block, as nothing is checked here.
uint32_t TObject::Attribute(size_t offset, size_t bytes) const {
  uint32_t value = 0;
  for (size_t i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(attributes[offset + i]) << (8 * i);
  return value;
}

float TObject::AttributeFloat(size_t offset) const {
  const uint32_t bits = Attribute(offset, 4);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void TObject::SetAttribute16(size_t offset, uint16_t value) { PutLe(&attributes[offset], value, 2); }

// ---- Reading ----

int KbrQuickTest(const wchar_t* path) {
  if (!path) return 0;
  std::ifstream in(kp::WideToUtf8(path), std::ios::binary);
  uint8_t b[4];
  if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return 0;
  return (b[0] | b[1] << 8) == kKbrMagic && (b[2] | b[3] << 8) <= kKbrLastVersion ? 1 : 0;
}

// Clears the results of an earlier reading first. On failure there is no sheet, though version and
// counters may show how far the reading got.
int KbrReadBytes(const uint8_t* data, size_t size, KbrImportContext* context) {
  context->objects_read = context->file_size = context->version = context->objects_sent = 0;
  context->sheet.reset();
  TBfFile file(data, size);
  try {
    ReadDrawing(file, *context);
    return 1;
  } catch (const KbrReadError&) {
  } catch (const std::bad_alloc&) {
  }
  context->sheet.reset();
  return 0;
}

// Takes its own reference to progress. After a successful reading the context keeps it; after a
// failed one it is released and the field is null.
int KbrReadFile(const wchar_t* path, KbrImportContext* context, IOrvProgress* progress) {
  if (context->progress) context->progress->Release();
  context->progress = progress;
  if (progress) progress->AddRef();
  std::vector<uint8_t> bytes;
  int read = 0;
  try {
    std::ifstream in(kp::WideToUtf8(path), std::ios::binary);
    if (in) {
      bytes.assign(std::istreambuf_iterator<char>(in), {});
      read = KbrReadBytes(bytes.data(), bytes.size(), context);
    }
  } catch (const std::bad_alloc&) {
    read = 0;
  }
  if (!read && context->progress) {
    context->progress->Release();
    context->progress = nullptr;
  }
  return read;
}

}  // namespace vexport
