// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/record_translation.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace vexport {
namespace {

constexpr uint32_t kFirstTypeWithoutForm = 84;
constexpr size_t kHeaderFieldsEnd = 16;  // size, type word, flag word, reference count

enum class Kind { kLength, kOffset, kBlockBase, kBlockPointer, kPlain };

// One listed field at its place in the source. `base` is where an offset counts from, or the
// start of the block a block pointer points into.
struct Field {
  size_t at;
  Kind kind;
  size_t base = 0;
  uint64_t value = 0;
  size_t listed = 0;  // its place in the list, which orders fields at one place
};

// The source record, read within its bytes only.
class Source {
 public:
  Source(uint8_t* bytes, size_t size, RecordForm form)
      : bytes_(bytes), size_(size), pointer_(form == RecordForm::kStored ? 4 : 8) {}

  size_t Size() const { return size_; }
  size_t Pointer() const { return pointer_; }
  size_t Body() const { return kHeaderFieldsEnd + 2 * pointer_ + 4; }
  bool Holds(size_t at, size_t width) const { return at <= size_ && width <= size_ - at; }
  uint32_t U32(size_t at) const {
    uint32_t value = 0;
    if (Holds(at, 4)) std::memcpy(&value, bytes_ + at, 4);
    return value;
  }
  uint64_t Wide(size_t at) const {
    uint64_t value = 0;
    if (Holds(at, pointer_)) std::memcpy(&value, bytes_ + at, pointer_);
    return value;
  }
  void SetWide(size_t at, uint64_t value) { std::memcpy(bytes_ + at, &value, pointer_); }
  const uint8_t* At(size_t at) const { return bytes_ + at; }

 private:
  uint8_t* bytes_;
  size_t size_;
  size_t pointer_;
};

// The fields of one record in the order they are listed; `sound` falls when something read to
// find them lies outside the record.
class FieldList {
 public:
  explicit FieldList(const Source& source) : source_(source) { fields_.reserve(16); }

  bool Sound() const { return sound_; }
  std::vector<Field>& Fields() { return fields_; }

  void Length(size_t at) { Add({at, Kind::kLength, at, source_.U32(at)}, 4); }
  void Offset(size_t at, size_t base) { Add({at, Kind::kOffset, base, source_.Wide(at)}, source_.Pointer()); }
  void Plain(size_t at) { Add({at, Kind::kPlain, 0, source_.Wide(at)}, source_.Pointer()); }
  void Word(size_t at) { Need(at, 4); }

  // A block that starts with its length and its base; what follows is listed by the caller.
  // Answers the block's extent in the record.
  size_t BlockStart(size_t at) {
    Length(at);
    Add({at + 4, Kind::kBlockBase, at, source_.Wide(at + 4)}, source_.Pointer());
    const size_t length = source_.U32(at);
    if (!source_.Holds(at, length)) sound_ = false;
    block_base_ = source_.Wide(at + 4);
    return sound_ ? at + length : at;
  }
  // A pointer into the block at `block`; answers where it points in the record (0 for none).
  size_t BlockPointer(size_t at, size_t block) {
    Add({at, Kind::kBlockPointer, block, source_.Wide(at)}, source_.Pointer());
    const uint64_t value = source_.Wide(at);
    if (!sound_ || value == 0) return 0;
    const uint64_t offset = value - block_base_;
    if (offset > source_.Size() - block) {
      sound_ = false;
      return 0;
    }
    return block + static_cast<size_t>(offset);
  }
  // `count` entries of `stride` bytes from `at`, all inside the block ending at `end`.
  bool ArrayFits(size_t at, uint64_t count, size_t stride, size_t end) {
    if (at == 0 && count == 0) return true;
    if (at == 0 || at > end || count > (end - at) / stride) sound_ = false;
    return sound_;
  }

 private:
  void Need(size_t at, size_t width) {
    if (!source_.Holds(at, width)) sound_ = false;
  }
  void Add(Field field, size_t width) {
    Need(field.at, width);
    field.listed = fields_.size();
    if (sound_) fields_.push_back(field);
  }

  const Source& source_;
  std::vector<Field> fields_;
  uint64_t block_base_ = 0;
  bool sound_ = true;
};

// Packed poly-polyline block: length, base, the polyline array and its count; every polyline
// points to its points and their kinds.
void ListPolyPolyline(FieldList& list, const Source& source, size_t at) {
  const size_t p = source.Pointer();
  const size_t end = list.BlockStart(at);
  const size_t polylines = list.BlockPointer(at + 4 + p, at);
  const uint32_t count = source.U32(at + 4 + 2 * p);
  list.Word(at + 4 + 2 * p);
  const size_t stride = 8 + 2 * p;
  if (!list.Sound() || !list.ArrayFits(polylines, count, stride, end)) return;
  for (uint32_t i = 0; i < count && list.Sound(); ++i) {
    const size_t polyline = polylines + i * stride;
    list.BlockPointer(polyline, at);
    list.BlockPointer(polyline + p, at);
  }
}

// Packed text block: paragraphs, each with its own runs, each run pointing to its characters.
void ListText(FieldList& list, const Source& source, size_t at) {
  const size_t p = source.Pointer();
  const size_t end = list.BlockStart(at);
  const uint32_t paragraph_count = source.U32(at + 4 + p);
  list.Word(at + 4 + p);
  const size_t paragraphs = list.BlockPointer(at + 8 + p, at);
  const size_t stride = 8 + p;
  if (!list.Sound() || !list.ArrayFits(paragraphs, paragraph_count, stride, end)) return;
  for (uint32_t i = 0; i < paragraph_count && list.Sound(); ++i) {
    const size_t paragraph = paragraphs + i * stride;
    const uint32_t run_count = source.U32(paragraph);
    const size_t runs = list.BlockPointer(paragraph + 8, at);
    if (!list.Sound() || !list.ArrayFits(runs, run_count, stride, end)) return;
    for (uint32_t r = 0; r < run_count && list.Sound(); ++r) list.BlockPointer(runs + r * stride + 4, at);
  }
}

// Packed table block: the two counts, then the cell array and the row and column array.
void ListTable(FieldList& list, const Source& source, size_t at) {
  const size_t p = source.Pointer();
  list.BlockStart(at);
  list.Word(at + 4 + p);
  list.Word(at + 8 + p);
  list.BlockPointer(at + 12 + p, at);
  list.BlockPointer(at + 12 + 2 * p, at);
}

// The body fields of each type with a stored form; false for a type without one.
bool ListBody(FieldList& list, const Source& source, uint32_t type) {
  const size_t p = source.Pointer();
  const size_t b = source.Body();
  switch (type) {
    case 10:
    case 11: {
      list.Offset(b, b);
      list.Length(b + p);
      const uint32_t fill_kind = source.U32(b + p + 4);
      list.Word(b + p + 4);
      if (fill_kind >= 2 && fill_kind <= 7) list.Offset(b + p + 16, b + p);
      return true;
    }
    case 12:
    case 13:
      list.Offset(b, b);
      list.Length(b + p);
      return true;
    case 14:
      list.Offset(b, b);
      list.Plain(b + p);
      if (source.U32(8) != 0) list.Offset(b + 2 * p, 0);
      return true;
    case 15:
      list.Offset(b, b);
      list.Word(b + p);
      ListPolyPolyline(list, source, b + p + 4);
      return true;
    case 16:
    case 17:
      list.Offset(b, b);
      return true;
    case 18:
      list.Offset(b, b);
      ListText(list, source, b + p);
      return true;
    case 30:
      list.Plain(b);
      return true;
    case 34:
    case 36:
      list.Word(b);
      list.Offset(b + 4, b);
      return true;
    case 40:
      list.Length(b);
      list.Offset(b + 4, b);
      return true;
    case 52:
      list.Offset(b + 48, 0);
      list.Offset(b + 48 + p, 0);
      return true;
    case 54:
    case 61:
      ListPolyPolyline(list, source, b + 40);
      return true;
    case 58:
    case 60:
      ListPolyPolyline(list, source, b + 44);
      return true;
    case 59:
      ListTable(list, source, b + 40);
      return true;
    case 67:
      list.BlockStart(b);
      list.Word(b + 4 + p);
      list.BlockPointer(b + 8 + p, b);
      return true;
    case 33:
    case 35:
    case 37:
    case 38:
    case 39:
    case 50:
    case 51:
    case 53:
    case 55:
    case 65:
    case 66:
      return true;
    default:
      return false;
  }
}

bool PointerSized(Kind kind) { return kind != Kind::kLength; }

// How the listed fields change the bytes of every range of the source.
class Growth {
 public:
  Growth(const std::vector<Field>& fields, int step) : step_(step) {
    places_.reserve(fields.size());
    for (const Field& field : fields) {
      if (PointerSized(field.kind)) places_.push_back(field.at);
    }
  }
  int64_t Total() const { return step_ * static_cast<int64_t>(places_.size()); }
  // The growth of the pointer-sized fields at places in [from, from + count).
  int64_t Within(size_t from, uint64_t count) const {
    const auto first = std::lower_bound(places_.begin(), places_.end(), from);
    const auto last = std::lower_bound(first, places_.end(), from + count);
    return step_ * static_cast<int64_t>(last - first);
  }

 private:
  std::vector<size_t> places_;  // ascending, as the fields are ordered
  int step_;
};

// The field's value in the other form; false when a counted range leaves the record.
bool Corrected(const Field& field, const Growth& growth, size_t size, uint64_t* value) {
  const uint64_t h = field.value;
  switch (field.kind) {
    case Kind::kLength:
      if (h > size - field.at) return false;
      *value = h + growth.Within(field.at, h);
      return true;
    case Kind::kOffset:
    case Kind::kBlockPointer:
      if (h == 0) {
        *value = 0;
        return true;
      }
      if (h > size - field.base) return false;
      *value = h + growth.Within(field.base, h);
      return true;
    case Kind::kBlockBase:
      *value = 0;
      return true;
    case Kind::kPlain:
      *value = h & 0xFFFFFFFFu;
      return true;
  }
  return false;
}

// A base's pointers become offsets from the block's start, and the base 0.
void Rebase(std::vector<Field>& fields) {
  uint64_t base = 0;
  for (Field& field : fields) {  // in listed order: a block's base comes before its pointers
    if (field.kind == Kind::kBlockBase) {
      base = field.value;
      field.value = 0;
    } else if (field.kind == Kind::kBlockPointer && field.value != 0) {
      field.value -= base;
    }
  }
}

// A converted run-time record keeps its packed blocks rebased, as the stored form has them.
void RebaseSource(const std::vector<Field>& fields, Source& source) {
  for (const Field& field : fields) {
    if (field.kind == Kind::kBlockBase || field.kind == Kind::kBlockPointer) source.SetWide(field.at, field.value);
  }
}

uint8_t* Convert(std::vector<Field>& fields, const Source& source, RecordForm from) {
  const size_t from_width = source.Pointer();
  const size_t to_width = from == RecordForm::kStored ? 8 : 4;
  std::sort(fields.begin(), fields.end(),
            [](const Field& a, const Field& b) { return a.at != b.at ? a.at < b.at : a.listed < b.listed; });
  const auto width_of = [from_width](const Field& f) { return f.kind == Kind::kLength ? 4 : from_width; };
  for (size_t i = 1; i < fields.size(); ++i) {
    if (fields[i].at < fields[i - 1].at + width_of(fields[i - 1])) return nullptr;  // overlapping fields
  }
  const Growth growth(fields, from == RecordForm::kStored ? 4 : -4);
  const size_t length = static_cast<size_t>(static_cast<int64_t>(source.Size()) + growth.Total());
  auto* target = new (std::nothrow) uint8_t[length];
  if (!target) return nullptr;
  size_t read = 0, written = 0;
  for (const Field& field : fields) {
    uint64_t value = 0;
    if (!Corrected(field, growth, source.Size(), &value)) {
      delete[] target;
      return nullptr;
    }
    std::memcpy(target + written, source.At(read), field.at - read);
    written += field.at - read;
    const size_t width = field.kind == Kind::kLength ? 4 : to_width;
    std::memcpy(target + written, &value, width);
    written += width;
    read = field.at + width_of(field);
  }
  std::memcpy(target + written, source.At(read), source.Size() - read);
  return target;
}

}  // namespace

uint8_t* TranslateRecord(uint8_t* bytes, size_t available, RecordForm from) {
  if (!bytes || available < kHeaderFieldsEnd) return nullptr;
  uint32_t size = 0, type_word = 0;
  std::memcpy(&size, bytes, 4);
  std::memcpy(&type_word, bytes + 4, 4);
  Source source(bytes, size, from);
  if (size > available || size < source.Body()) return nullptr;
  const uint32_t type = type_word & 0xFFFF;
  if (type >= kFirstTypeWithoutForm) return nullptr;
  FieldList list(source);
  list.Length(0);
  list.Offset(kHeaderFieldsEnd, 0);
  list.Offset(kHeaderFieldsEnd + source.Pointer(), 0);
  if (!ListBody(list, source, type) || !list.Sound()) return nullptr;
  std::vector<Field>& fields = list.Fields();
  Rebase(fields);
  uint8_t* translated = Convert(fields, source, from);
  if (translated && from == RecordForm::kRunTime) RebaseSource(fields, source);
  return translated;
}

void FreeTranslatedRecord(void* translated) { delete[] static_cast<uint8_t*>(translated); }

}  // namespace vexport

namespace {

// The record's own size field, which the exported conversions take for the bytes it holds.
size_t SizeField(const void* record) {
  uint32_t size = 0;
  if (record) std::memcpy(&size, record, 4);
  return size;
}

}  // namespace

tagORVTRANSPORTHEADER_RT* TranslateST2RT(const void* stored) {
  // A stored record's block bases are 0 and it is not written: the cast only shares one reader.
  auto* bytes = static_cast<uint8_t*>(const_cast<void*>(stored));
  return reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(
      vexport::TranslateRecord(bytes, SizeField(bytes), vexport::RecordForm::kStored));
}

void* TranslateRT2ST(tagORVTRANSPORTHEADER_RT* record) {
  return vexport::TranslateRecord(reinterpret_cast<uint8_t*>(record), SizeField(record), vexport::RecordForm::kRunTime);
}

void FreeTranslatedDataRT(tagORVTRANSPORTHEADER_RT* translated) { vexport::FreeTranslatedRecord(translated); }

void FreeTranslatedDataST(void* translated) { vexport::FreeTranslatedRecord(translated); }
