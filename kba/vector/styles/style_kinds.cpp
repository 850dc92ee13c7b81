// SPDX-License-Identifier: GPL-3.0-or-later
// The style kinds over the common base. Every kind copies its data out of a record only after
// checking the record's size word holds it, so records from packages and the clipboard cannot
// make a kind read beyond them.
#include "kba/vector/styles/style_kinds.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "kba/code_pages.h"
#include "kba/color_data.h"
#include "kba/kim.h"
#include "kba/kim_depth.h"
#include "kba/orv_unknown.h"
#include "kba/style_create.h"
#include "kba/style_records.h"
#include "kba/text_data.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/styles/character_cache.h"
#include "kba/vector/styles/linked_bitmap.h"
#include "kba/vector/styles/packed_record.h"
#include "kba/vector/styles/style_base.h"
#include "kba/vector/styles/style_records_layout.h"
#include "kba/vector/styles/truetype_font_style.h"
#include "kba/vector/styles/truetype_glyphs.h"
#include "platform/com/hresult.h"
#include "platform/win/text.h"

namespace {

// Common shape of LoadRecord for a kind's own type: the data (by `take`), the reference list
// and, for named kinds, the name, then Realize.
template <typename Take>
HRESULT LoadOwnRecord(COrvStyle& style, const tagORVTRANSPORTHEADER_RT* record, bool named, Take take) {
  StyleRecordParts parts;
  // The arrays and the name are checked before `take` runs, so a record with bad offsets changes
  // nothing in the style.
  if (!KvdStyleRecordParts(record, named, parts)) return E_INVALIDARG;
  // The data has to come before the references: when a text takes a new block, it empties its
  // reference slots while dropping the old one, and a list applied earlier would be lost.
  HRESULT result = take();
  if (FAILED(result)) return result;
  if (FAILED(result = style.ApplyReferences(parts.ids, parts.slots, parts.count))) return result;
  // A named kind loaded from an unnamed record loses the name it had, because a null name clears
  // it. For the other kinds the name stays as it was.
  if (named && FAILED(result = style.SetName(parts.name))) return result;
  return style.Realize();
}

// A type of 0 asks for the kind's own record.
bool OwnType(uint32_t asked, uint32_t own) { return asked == 0 || asked == own; }

// ---- Kinds whose data is one owned block ----

struct BlockRules {
  const CLSID* clsid;
  const GUID* category;
  uint32_t type;
  // The block's length in a record of `size` bytes (0: refused).
  uint32_t (*length)(const uint8_t* record, uint32_t size);
  // The kind's comparison of two blocks after the base found the styles alike.
  bool (*equal)(const uint8_t* a, uint32_t a_size, const uint8_t* b, uint32_t b_size);
};

// Serves pens, shadows, fills, transparencies and arrows. The block is kept byte for byte as it
// lies in the record from byte 44 on, and what differs between the kinds is looked up in the
// rules.
class CBlockStyle : public COrvStyle {
 public:
  explicit CBlockStyle(const BlockRules& rules) : rules_(rules) {}

  HRESULT GetClassID(CLSID* clsid) override {
    if (!clsid) return E_INVALIDARG;
    *clsid = *rules_.clsid;
    return S_OK;
  }
  int IsMergeable() override { return 0; }
  // The pointer leads to the live block, so a caller can change the style through it, as the
  // recolouring of a pen does. It lasts until the next block is taken.
  HRESULT GetData(void** data) override {
    if (!data) return E_INVALIDARG;
    *data = Data();
    return *data ? S_OK : E_UNEXPECTED;
  }
  HRESULT SetDescription(const tagORVSTYLEDESCRIPTION* description, IOrvStyleManager* source) override {
    HRESULT result = COrvStyle::SetDescription(description, source);
    if (FAILED(result)) return result;
    // By now the base has already taken over the name and the references, so this refusal leaves
    // them changed.
    if (!description->data) return E_INVALIDARG;
    // A description carries no length, so the block's own length word decides how much is copied.
    // The caller must pass a complete block of the same kind.
    if (FAILED(result = Take(static_cast<const uint8_t*>(description->data), DataSize(description->data)))) return result;
    return Realize();
  }
  HRESULT Compare(IOrvStyle* other) override {
    const HRESULT base = COrvStyle::Compare(other);
    if (base != S_OK) return base;
    void* data = nullptr;
    // The base has found the classes equal, so the other block has this kind's layout and its
    // length can be read in the same way.
    if (FAILED(other->GetData(&data)) || !data || !Data()) return S_FALSE;
    return rules_.equal(Data(), DataSize(Data()), static_cast<const uint8_t*>(data), DataSize(data))
               ? S_OK
               : S_FALSE;
  }
  HRESULT LoadRecord(const tagORVTRANSPORTHEADER_RT* record) override {
    if (!record || record->size < kStyleRecordHeaderSize) return E_INVALIDARG;
    if (RecordType(record->type) != rules_.type) return COrvStyle::LoadRecord(record);
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    // One function both checks the block and measures it. Its result bounds the copy below, so a
    // new kind's function must not answer more than the record holds behind byte 44.
    const uint32_t length = rules_.length(bytes, record->size);
    if (length == 0) return E_INVALIDARG;
    return LoadOwnRecord(*this, record, true, [&] { return Take(bytes + kStyleRecordHeaderSize, length); });
  }
  HRESULT GetRecordSize(uint32_t type, uint32_t* size) override {
    if (!size || !OwnType(type, rules_.type)) return E_INVALIDARG;
    if (!Data()) return E_UNEXPECTED;
    *size = HeaderedSize(DataSize(Data()));
    return S_OK;
  }
  HRESULT WriteRecord(uint32_t type, uint32_t size, void* buffer) override {
    if (!buffer || !OwnType(type, rules_.type)) return E_INVALIDARG;
    if (!Data()) return E_UNEXPECTED;
    const uint32_t length = DataSize(Data());
    // The record is written with exactly this size, even into a larger buffer, whose remaining
    // bytes stay untouched.
    const uint32_t needed = HeaderedSize(length);
    if (size < needed) return E_INVALIDARG;
    uint8_t* data = WriteHeader(static_cast<uint8_t*>(buffer), needed, rules_.type, 0, length);
    std::memcpy(data, Data(), length);
    // The shape was copied as bare bytes and is made valid at its new address, behind the 4-byte
    // value.
    if (rules_.type == kRecordArrow) mpplMegaPackValidate(data + 4);
    return S_OK;
  }

 protected:
  const GUID* Category() const override { return rules_.category; }

 private:
  // The kind data's length as it states it: the arrow's shape size plus its value, the
  // others' own length word.
  uint32_t DataSize(const void* data) const {
    // For an arrow the shape's size word lies behind the value: a shape of 200 bytes makes a block
    // of 204.
    const uint32_t word = RecordGet<uint32_t>(data, rules_.type == kRecordArrow ? 4 : 0);
    return rules_.type == kRecordArrow ? word + 4 : word;
  }
  // The arrow's value sits 4 bytes into the storage, so that its packed shape behind it lies on
  // an 8-byte boundary and is made valid there.
  uint32_t Lead() const { return rules_.type == kRecordArrow ? 4 : 0; }
  uint8_t* Data() { return words_.empty() ? nullptr : reinterpret_cast<uint8_t*>(words_.data()) + Lead(); }
  HRESULT Take(const uint8_t* data, uint32_t length) {
    std::vector<uint64_t> copy;
    try {
      // Division and the extra word round up: 52 bytes need 7 words, which hold 56, and an exact
      // 56 gets 8. Whole 64-bit words give the storage its 8-byte alignment.
      copy.assign((Lead() + length) / 8 + 1, 0);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    std::memcpy(reinterpret_cast<uint8_t*>(copy.data()) + Lead(), data, length);
    // The old words live on in `copy` until the method returns, so the source may lie in the
    // present block, and a failed allocation above has left that block in place.
    words_.swap(copy);
    // The swap changed the address of the storage, and the description must follow or it would
    // point into the freed words.
    description_.data = Data();
    if (rules_.type == kRecordArrow) mpplMegaPackValidate(Data() + 4);
    return S_OK;
  }

  // Held by reference, so the rules must outlive the style; the constants below last as long as
  // the program.
  const BlockRules& rules_;
  std::vector<uint64_t> words_;
};

// Pen and shadow: their length word must be the block's size, and it must fit.
template <uint32_t kSize>
uint32_t FixedLength(const uint8_t* record, uint32_t size) {
  // The size test stands first so that the length word is read only once the record is known to
  // hold the whole block.
  return size >= kStyleRecordHeaderSize + kSize && RecordGet<uint32_t>(record, 44) == kSize ? kSize : 0;
}

// Compares bytes, not numbers, so a 0.0 in one block and a -0.0 in the other count as different.
bool SameBytes(const uint8_t* a, uint32_t a_size, const uint8_t* b, uint32_t b_size) {
  return a_size == b_size && std::memcmp(a, b, a_size) == 0;
}

// The word at 12 counts stops for the gradient kinds alone. For other kinds it holds something
// else, so it is not used and they get no stops.
uint32_t FillStops(const uint8_t* block) { return RecordGet<uint32_t>(block, 4) >= kFillLinear &&
                                                          RecordGet<uint32_t>(block, 4) <= kFillZozuvo
                                                      ? RecordGet<uint32_t>(block, 12)
                                                      : 0; }

// A fill block of 40 bytes and 16 per stop of a gradient kind, inside the record.
uint32_t FillLength(const uint8_t* record, uint32_t size) {
  if (size < kStyleRecordHeaderSize + kFillBlockSize) return 0;
  const uint64_t length = RecordGet<uint32_t>(record, 44);
  // The length must match exactly: three stops make 40 + 48 = 88. The product is taken in 64 bits
  // because a count of 0x10000000 times 16 would wrap to 0 in 32 bits and pass as a block of 40.
  if (length != kFillBlockSize + uint64_t{kFillStopSize} * FillStops(record + 44)) return 0;
  return length <= size - kStyleRecordHeaderSize ? static_cast<uint32_t>(length) : 0;
}

bool SameFill(const uint8_t* a, uint32_t a_size, const uint8_t* b, uint32_t b_size) {
  auto u32 = [](const uint8_t* block, uint32_t at) { return RecordGet<uint32_t>(block, at); };
  // These fields are compared as numbers, so a fill with a NaN in a compared field is not even
  // equal to itself.
  auto f32 = [](const uint8_t* block, uint32_t at) { return RecordGet<float>(block, at); };
  if (a_size != b_size || u32(a, 4) != u32(b, 4) || u32(a, 8) != u32(b, 8)) return false;
  const uint32_t kind = u32(a, 4);
  // The blocks have the same size here, and one accepted by FillLength has at least 40 bytes, so
  // the subtraction doesn't wrap; a block without stops compares nothing.
  const bool stops = std::memcmp(a + 40, b + 40, a_size - 40) == 0 && u32(a, 12) == u32(b, 12);
  const bool centre = f32(a, 24) == f32(b, 24) && f32(a, 28) == f32(b, 28);
  const bool steps = u32(a, 36) == u32(b, 36);
  // Just the fields a kind uses are compared, so leftovers in the others don't keep two fills
  // apart. Kind 2 disregards the centre, and kFillZozuvo disregards the float at 32 that kinds 2
  // to 6 compare. An unknown kind equals nothing.
  switch (kind) {
    case kFillNone: return true;
    case kFillSolid: return std::memcmp(a + 12, b + 12, 12) == 0;
    case 2: return f32(a, 32) == f32(b, 32) && steps && stops;
    case 3: case 4: case 5: case 6: return f32(a, 32) == f32(b, 32) && steps && stops && centre;
    case kFillZozuvo: return centre && steps && stops;
    case kFillBitmap: return std::memcmp(a + 12, b + 12, 12) == 0;
    default: return false;
  }
}

// An arrow: its value and a packed shape whose size word and layout the shape check accepts.
uint32_t ArrowLength(const uint8_t* record, uint32_t size) {
  if (size < kArrowShapeAt + kMegaPackHeaderSize) return 0;
  const uint32_t shape = RecordGet<uint32_t>(record, kArrowShapeAt);
  // Tested before the copy, which takes as many bytes as this word says.
  if (shape > size - kArrowShapeAt) return 0;
  std::vector<uint64_t> words(shape / 8 + 1);
  std::memcpy(words.data(), record + kArrowShapeAt, shape);
  // The check works on an 8-byte aligned copy, so the record is not written to. The 4 added are
  // the value in front of the shape, which belongs to the block as well.
  return fmpplFMegaPackCheck(reinterpret_cast<uint8_t*>(words.data()), shape) ? shape + 4 : 0;
}

// Two arrows are not alike even when their bytes agree.
bool NeverEqual(const uint8_t*, uint32_t, const uint8_t*, uint32_t) { return false; }

const BlockRules kPenRules{&CLSID_ObjPenStyle, &CATID_ObjectStyle, kRecordPen, FixedLength<kPenBlockSize>, SameBytes};
const BlockRules kShadowRules{&CLSID_ObjShadowStyle, &CATID_ObjectStyle, kRecordShadow, FixedLength<kShadowBlockSize>,
                              SameBytes};
const BlockRules kFillRules{&CLSID_ObjFillStyle, &CATID_ObjectStyle, kRecordFill, FillLength, SameFill};
// Differs from the fill rules in class and record type; the block's layout and comparison are
// shared.
const BlockRules kTranspRules{&CLSID_ObjTranspStyle, &CATID_ObjectStyle, kRecordTransparency, FillLength, SameFill};
const BlockRules kArrowRules{&CLSID_ArrowStyle, &CATID_ObjectStyle, kRecordArrow, ArrowLength, NeverEqual};

}  // namespace

namespace {

// Kinds with an identity of their own: class, category, record type.
template <const CLSID& kClass, const GUID& kCategory>
class CKindStyle : public COrvStyle {
 public:
  HRESULT GetClassID(CLSID* clsid) override {
    if (!clsid) return E_INVALIDARG;
    *clsid = kClass;
    return S_OK;
  }

 protected:
  const GUID* Category() const override { return &kCategory; }
};

// ---- Paragraph ----

struct ParagraphData {
  uint32_t flags = 0;
  // The spacing used when a paragraph record carries none.
  float spacing = 1.0f;
};
bool Equal(const ParagraphData& a, const ParagraphData& b) { return a.flags == b.flags && a.spacing == b.spacing; }

// ---- The font style's description ----

static_assert(sizeof(KvdFontDescription::face) == kFontFaceRoom, "the font record's data is a description");
// Compares the whole face array, including the bytes behind the NUL. Whoever writes a face must
// therefore clear the rest, or equal descriptions would look different.
bool Equal(const KvdFontDescription& a, const KvdFontDescription& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Kinds whose data is one plain value, copied and compared whole.
template <const CLSID& kClass, const GUID& kCategory, typename Data>
class CValueStyle : public CKindStyle<kClass, kCategory> {
 public:
  // The data is a member, so its address holds for the life of the style and the description needs
  // no update when the value changes.
  CValueStyle() { this->description_.data = &data_; }

  HRESULT GetData(void** data) override {
    if (!data) return E_INVALIDARG;
    *data = &data_;
    return S_OK;
  }
  HRESULT SetDescription(const tagORVSTYLEDESCRIPTION* description, IOrvStyleManager* source) override {
    HRESULT result = COrvStyle::SetDescription(description, source);
    if (FAILED(result)) return result;
    if (!description->data) return E_INVALIDARG;
    // Copied whole, so the description must come from a style with the same type of data.
    data_ = *static_cast<const Data*>(description->data);
    return this->Realize();
  }
  HRESULT Compare(IOrvStyle* other) override {
    const HRESULT base = COrvStyle::Compare(other);
    if (base != S_OK) return base;
    void* data = nullptr;
    if (FAILED(other->GetData(&data)) || !data) return S_FALSE;
    // The cast relies on the base having found both classes equal.
    return Equal(*static_cast<const Data*>(data), data_) ? S_OK : S_FALSE;
  }

 protected:
  Data data_{};
};

// Keeps two sets of values: the style's own, which are stored in records, and the effective ones,
// which Realize works out from the base style in slot 0. Slot 1 names the font. A change to the
// base style shows here after the next Realize.
class CParStyle final : public CValueStyle<CLSID_ParStyle, CATID_ParagraphStyle, ParagraphData> {
 public:
  CParStyle() : inner_(this) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object && IsEqualIID(iid, IID_IOrvParStyle)) {
      *object = static_cast<IOrvParStyle*>(&inner_);
      // Both interfaces share the style's one reference count, so a pointer to either keeps the
      // whole object alive.
      AddRef();
      return S_OK;
    }
    return COrvStyle::QueryInterface(iid, object);
  }
  HRESULT LoadRecord(const tagORVTRANSPORTHEADER_RT* record) override {
    if (!record || record->size < sizeof(tagORVTRANSPORTHEADER_RT)) return E_INVALIDARG;
    if (RecordType(record->type) != kRecordParagraph) return COrvStyle::LoadRecord(record);
    // The flag says whether a spacing follows the flags word: 0 needs 48 bytes, 1 needs 52. Values
    // above 1 are refused first, so the product can't overflow.
    if (record->flag > 1 || record->size < kStyleRecordHeaderSize + 4 + 4 * record->flag) return E_INVALIDARG;
    StyleRecordParts parts;
    if (!KvdStyleRecordParts(record, true, parts)) return E_INVALIDARG;
    HRESULT result = ApplyReferences(parts.ids, parts.slots, parts.count);
    // The data is stored only after the references and the name went in, so a failure up to here
    // leaves flags and spacing as they were.
    if (FAILED(result) || FAILED(result = SetName(parts.name))) return result;
    data_.flags = RecordGet<uint32_t>(record, 44);
    data_.spacing = record->flag ? RecordGet<float>(record, 48) : 1.0f;
    return Realize();
  }
  HRESULT GetRecordSize(uint32_t type, uint32_t* size) override {
    if (!size || !OwnType(type, kRecordParagraph)) return E_INVALIDARG;
    *size = HeaderedSize(8);
    return S_OK;
  }
  HRESULT WriteRecord(uint32_t type, uint32_t size, void* buffer) override {
    if (!buffer || !OwnType(type, kRecordParagraph)) return E_INVALIDARG;
    const uint32_t needed = HeaderedSize(8);
    if (size < needed) return E_INVALIDARG;
    // Written with flag 1, so the spacing is stored even when it is the default, and the size is
    // that of 8 kind bytes.
    uint8_t* data = WriteHeader(static_cast<uint8_t*>(buffer), needed, kRecordParagraph, 1, 8);
    RecordPut(data, 0, data_.flags);
    RecordPut(data, 4, data_.spacing);
    return S_OK;
  }
  HRESULT Realize() override {
    if (!PropagatesRealize()) return S_OK;
    // The base style is realized first, as its effective values are read below and must be up to
    // date. Through them a chain of base styles is resolved one link at a time.
    const HRESULT base = RealizeReferences();
    if (FAILED(base)) return base;
    effective_ = data_;
    if (!(data_.flags & kParagraphHasBase) || !manager_) return S_OK;
    uint32_t base_id = kNoStyle;
    GetRef(0, &base_id);
    void* object = nullptr;
    // A missing base style is no failure; the paragraph keeps its own values as the effective
    // ones.
    if (base_id == kNoStyle || FAILED(manager_->GetStyle(base_id, &object, IID_IOrvParStyle))) return S_OK;
    auto* parent = static_cast<IOrvParStyle*>(object);
    if (data_.flags & kParagraphInheritsAlignment) {
      // Replaces just the alignment bits and leaves the style's other flags, among them those that
      // ask for inheritance.
      effective_.flags = (effective_.flags & ~kParagraphAlignmentMask) |
                         (parent->GetEffectiveFlags() & kParagraphAlignmentMask);
    }
    if (data_.flags & kParagraphInheritsSpacing) effective_.spacing = parent->GetEffectiveLineSpacing();
    parent->Release();
    return S_OK;
  }

 private:
  // The paragraph interface, whose IUnknown is the style's.
  class XOrvParStyle final : public COrvUnknownNested<IOrvParStyle> {
   public:
    explicit XOrvParStyle(CParStyle* owner) : COrvUnknownNested(static_cast<IOrvStyle*>(owner)), owner_(owner) {}
    uint32_t GetFlags() override { return owner_->data_.flags; }
    HRESULT SetFlags(uint32_t flags) override {
      // The own value is changed and then realized, so the effective value follows at once. If the
      // flags ask for the inherited one, the effective value remains the parent's.
      owner_->data_.flags = flags;
      return owner_->Realize();
    }
    float GetLineSpacing() override { return owner_->data_.spacing; }
    HRESULT SetLineSpacing(float spacing) override {
      owner_->data_.spacing = spacing;
      return owner_->Realize();
    }
    HRESULT SetFontStyle(uint32_t id) override { return SetSlot(1, id); }
    uint32_t GetFontStyle() override { return Slot(1); }
    HRESULT SetBaseStyle(uint32_t id) override { return SetSlot(0, id); }
    uint32_t GetBaseStyle() override { return Slot(0); }
    uint32_t GetEffectiveFlags() override { return owner_->effective_.flags; }
    float GetEffectiveLineSpacing() override { return owner_->effective_.spacing; }

   private:
    HRESULT SetSlot(uint32_t slot, uint32_t id) {
      // Both slots are made together, so setting the font first doesn't depend on a base having
      // been set. Setting a slot doesn't realize the style: effective values follow a new base at
      // the next Realize.
      if (owner_->GetRefCount() < 2) {
        const HRESULT grown = owner_->SetRefCount(2);
        if (FAILED(grown)) return grown;
      }
      return owner_->SetRef(slot, id);
    }
    uint32_t Slot(uint32_t slot) {
      uint32_t id = kNoStyle;
      return SUCCEEDED(owner_->GetRef(slot, &id)) ? id : kNoStyle;
    }
    CParStyle* const owner_;
  };

  // Derived by Realize and not stored in records.
  ParagraphData effective_;
  XOrvParStyle inner_;
};

// ---- Text ----

class CTextStyle final : public CKindStyle<CLSID_TextStyle, CATID_TextStyle> {
 public:
  CTextStyle() : inner_(this) {}
  // Runs while the manager pointer is still there, so the block's styles get their uses back and
  // the slots are emptied before the base destructor looks at them.
  ~CTextStyle() override { Replace(nullptr); }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object && IsEqualIID(iid, IID_IOrvTextStyle)) {
      *object = static_cast<IOrvTextStyle*>(&inner_);
      AddRef();
      return S_OK;
    }
    return COrvStyle::QueryInterface(iid, object);
  }

  int IsMergeable() override { return 0; }
  HRESULT GetData(void** data) override {
    if (!data) return E_INVALIDARG;
    *data = block_;
    return block_ ? S_OK : E_UNEXPECTED;
  }
  HRESULT SetDescription(const tagORVSTYLEDESCRIPTION* description, IOrvStyleManager* source) override {
    HRESULT result = COrvStyle::SetDescription(description, source);
    if (FAILED(result)) return result;
    if (FAILED(result = Copy(static_cast<const tagTEXTDATA_RT*>(description->data)))) return result;
    return Realize();
  }
  HRESULT Compare(IOrvStyle* other) override {
    const HRESULT base = COrvStyle::Compare(other);
    // Texts are not alike even when the base finds no difference; a failure of the base is passed
    // on.
    return FAILED(base) ? base : S_FALSE;
  }
  HRESULT LoadRecord(const tagORVTRANSPORTHEADER_RT* record) override {
    if (!record || record->size < sizeof(tagORVTRANSPORTHEADER_RT)) return E_INVALIDARG;
    if (RecordType(record->type) != kRecordText) return COrvStyle::LoadRecord(record);
    // This bound also keeps the subtraction below from wrapping.
    if (record->size < kTextBlockAt + sizeof(tagTEXTDATA_RT)) return E_INVALIDARG;
    // The block is checked on a copy: the record stays as it came.
    const uint32_t room = record->size - kTextBlockAt;
    std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(record) + kTextBlockAt,
                               reinterpret_cast<const uint8_t*>(record) + record->size);
    auto* block = reinterpret_cast<tagTEXTDATA_RT*>(bytes.data());
    if (!textDataCheck(block, room)) return E_INVALIDARG;
    // The checked bytes live until this method returns, and Copy duplicates the block out of them.
    // The reference list still comes from the original record; a name in it is disregarded.
    return LoadOwnRecord(*this, record, false, [&] { return Copy(block); });
  }
  HRESULT GetRecordSize(uint32_t type, uint32_t* size) override {
    if (!size || !OwnType(type, kRecordText)) return E_INVALIDARG;
    if (!block_) return E_UNEXPECTED;
    *size = kTextBlockAt + block_->length;
    return S_OK;
  }
  HRESULT WriteRecord(uint32_t type, uint32_t size, void* buffer) override {
    if (!buffer || !OwnType(type, kRecordText)) return E_INVALIDARG;
    if (!block_) return E_UNEXPECTED;
    const uint32_t needed = kTextBlockAt + block_->length;
    if (size < needed) return E_INVALIDARG;
    auto* record = static_cast<uint8_t*>(buffer);
    std::memset(record, 0, needed);
    // No references and no name are written: the styles of a text are named by id inside its
    // block.
    KvdPutRecordHeader(record, needed, kRecordText | kRecordHasStyleData, 0, 0, 0, 0, kNoStyle);
    std::memcpy(record + kTextBlockAt, block_, block_->length);
    // The copied block is validated at its new address; the held one is left alone.
    textDataValidate(reinterpret_cast<tagTEXTDATA_RT*>(record + kTextBlockAt));
    return S_OK;
  }
  HRESULT Realize() override {
    HRESULT result = RealizeReferences();
    // The flag is tested after the base call because a text reached again through its own styles
    // gets S_OK from the base and has to stop here as well.
    if (FAILED(result) || !PropagatesRealize() || !block_ || !manager_ || realizing_) return result;
    // The base has cleared the flag on its way out, so it is set again for the styles named inside
    // the block.
    realizing_ = true;
    // The ids are gathered before the first style is realized, so the second loop doesn't depend
    // on the block staying in place. Two paragraphs with 3 and 1 runs give 6 ids.
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < block_->paragraphs; ++i) {
      ids.push_back(block_->table[i].style);
      for (uint32_t j = 0; j < block_->table[i].runs; ++j) ids.push_back(block_->table[i].first_run[j].style);
    }
    for (uint32_t id : ids) {
      void* style = nullptr;
      if (id == kNoStyle) continue;
      if (FAILED(result = manager_->GetStyle(id, &style, IID_IOrvStyle))) break;
      result = static_cast<IOrvStyle*>(style)->Realize();
      static_cast<IOrvStyle*>(style)->Release();
      // Breaks out instead of returning, so that the flag below is cleared on failure too.
      if (FAILED(result)) break;
    }
    realizing_ = false;
    return result;
  }

 private:
  // A copy of the block whose styles gain a use replaces the held one. The new uses come
  // first, so that a style both blocks name never runs out of uses between them.
  HRESULT Copy(const tagTEXTDATA_RT* block) {
    // The argument stays the caller's; the style holds a duplicate, and a failed duplicate leaves
    // the held block in place.
    tagTEXTDATA_RT* copy = textDataDuplicate(block);
    if (!copy) return E_OUTOFMEMORY;
    textAddRefStyles(manager_, copy);
    Replace(copy);
    return S_OK;
  }
  // The held block's styles lose their uses, the reference slots empty, the block goes.
  void Replace(tagTEXTDATA_RT* block) {
    if (block_) {
      // The ids are read out of the block, so this must come before the block is freed.
      textReleaseStyles(manager_, block_);
      // Shrinking without a manager is refused, and without one no slot can have been filled.
      if (manager_) SetRefCount(0);
      textDataFree(block_);
    }
    block_ = block;
    description_.data = block;
  }

  // Edits the style `id` names through a private copy fetched as `Interface` and stores in `id`
  // the id the finished edit gives (which may be an equal existing style). The edit is finished
  // even when the change fails, whose error is then the result.
  template <typename Interface, typename Change>
  HRESULT EditCopy(uint32_t& id, REFIID iid, Change change) {
    uint32_t copy = kNoStyle, finished = kNoStyle;
    // A last argument of 1 opens an edit and gives a private copy; 0, further down, ends it. The
    // two calls must stay paired.
    HRESULT result = manager_->EditStyle(id, &copy, nullptr, 1);
    if (FAILED(result)) return result;
    id = copy;  // the holder's use moved to the copy
    void* object = nullptr;
    if (SUCCEEDED(result = manager_->GetStyle(copy, &object, iid))) {
      result = change(*static_cast<Interface*>(object));
      // The interface is let go before the edit ends.
      static_cast<Interface*>(object)->Release();
    }
    const HRESULT ended = manager_->EditStyle(copy, &finished, nullptr, 0);
    // Here `id` still names the copy, which is the style the holder now has a use of.
    if (FAILED(ended)) return ended;
    id = finished;
    return result;
  }

  // Edits every paragraph style of the block.
  template <typename Change>
  HRESULT EditParagraphs(Change change) {
    if (!block_ || !manager_) return E_UNEXPECTED;
    for (uint32_t i = 0; i < block_->paragraphs; ++i) {
      // A reference into the block, because the id of the edited style has to be written back
      // there.
      tagTEXTPARAGRAPH_RT& paragraph = block_->table[i];
      if (paragraph.style == kNoStyle) continue;
      // Entries are edited one by one, even when they share a style: two paragraphs in style 9
      // each start from 9 and each give up their own use of it. A failure leaves the earlier
      // paragraphs changed.
      const HRESULT result = EditCopy<IOrvParStyle>(paragraph.style, IID_IOrvParStyle, change);
      if (FAILED(result)) return result;
    }
    return S_OK;
  }

  // Edits the font of every run and of every paragraph style of the block.
  template <typename Change>
  HRESULT EditFonts(Change change) {
    if (!block_ || !manager_) return E_UNEXPECTED;
    for (uint32_t i = 0; i < block_->paragraphs; ++i) {
      for (uint32_t j = 0; j < block_->table[i].runs; ++j) {
        uint32_t& style = block_->table[i].first_run[j].style;
        if (style == kNoStyle) continue;
        const HRESULT result = EditCopy<IOrvFontStyle>(style, IID_IOrvFontStyle, change);
        if (FAILED(result)) return result;
      }
    }
    // This runs on a private copy of the paragraph style, which EditParagraphs opened, so other
    // texts in the same style keep their font.
    return EditParagraphs([&](IOrvParStyle& paragraph) {
      uint32_t font = paragraph.GetFontStyle();
      if (font == kNoStyle) return S_OK;
      // The paragraph's use stays on the old font until the edited one takes its place.
      HRESULT result = manager_->AddUse(font);
      if (FAILED(result)) return result;
      // EditCopy uses up the extra use taken above. If it turns font 8 into 30, SetFontStyle(30)
      // adds the paragraph's use and drops the one on 8, and the release below gives the extra one
      // on 30 back.
      result = EditCopy<IOrvFontStyle>(font, IID_IOrvFontStyle, change);
      // Done even when the change failed, as `font` may already name the copy. The first error is
      // still the one reported.
      const HRESULT stored = paragraph.SetFontStyle(font);
      manager_->ReleaseUse(font);
      return FAILED(result) ? result : stored;
    });
  }

  // One paragraph of one run holding a CR, in the first paragraph's and run's styles.
  HRESULT SetEmpty() {
    // S_FALSE says there was nothing to do: no text yet, or one that is already empty.
    if (!block_ || textIsEmptyStyleData(block_)) return S_FALSE;
    tagTEXTDATA_RT* empty = textDataAlloc(1, 1, 1);
    if (!empty) return E_OUTOFMEMORY;
    textDataAlloc_AssignParagraph(empty, 0, 1);
    textDataAlloc_AssignStage(empty, 0, 0, 1);
    empty->table[0].first_run->chars[0] = kTextParagraphEnd;
    // The styles are read from the held block before Copy replaces it. The temporary block takes
    // no uses for them; Copy does that for its duplicate.
    empty->table[0].style = block_->paragraphs ? block_->table[0].style : kNoStyle;
    empty->table[0].first_run->style =
        block_->paragraphs && block_->table[0].runs ? block_->table[0].first_run[0].style : kNoStyle;
    const HRESULT result = Copy(empty);
    // Copy has duplicated the block, so the temporary one is freed whether that worked or not.
    textDataFree(empty);
    return result;
  }

  // The text's paragraphs (any line end ends one) in the first paragraph's style, runs -1.
  HRESULT SetText(const wchar_t* text) {
    if (!text || !*text) return SetEmpty();
    BSTR plain = textStringCnvCRLF2Enter(text);
    if (!plain) return E_OUTOFMEMORY;
    // Read now, since the block it comes from is dropped in Copy.
    const uint32_t style = block_ && block_->paragraphs ? block_->table[0].style : kNoStyle;
    const uint32_t size = stylePackText(nullptr, 0, plain, style);
    std::vector<uint64_t> words(size / 8 + 1);
    stylePackText(words.data(), size, plain, style);
    // The converted text is needed by both packing passes, so it is freed after the second one.
    SysFreeString(plain);
    // Packed as a whole record, of which just the block behind the record header is copied into
    // the style.
    return Copy(reinterpret_cast<tagTEXTDATA_RT*>(reinterpret_cast<uint8_t*>(words.data()) + kTextBlockAt));
  }

  // The text interface. Its font operations change every font of the text, each through a
  // private copy: an attribute set here becomes the font's own, whatever its parent gives.
  class XOrvTextStyle final : public COrvUnknownNested<IOrvTextStyle> {
   public:
    explicit XOrvTextStyle(CTextStyle* owner) : COrvUnknownNested(static_cast<IOrvStyle*>(owner)), owner_(owner) {}
    HRESULT Reserved1() override { return S_OK; }
    HRESULT SetFaceByIndex(uint32_t index) override {
      return Fonts(kFontFaceGiven, [index](IOrvFontStyle& f) { return f.SetFaceByIndex(static_cast<int>(index)); });
    }
    HRESULT SetFaceName(const char* face) override {
      // An empty face is refused before an edit is opened on a font.
      if (!face || !*face) return E_INVALIDARG;
      return Fonts(kFontFaceGiven, [face](IOrvFontStyle& f) { return f.SetFaceName(face); });
    }
    HRESULT SetFontSize(float size) override {
      return Fonts(kFontSizeGiven | kFontSizeAbsolute, [size](IOrvFontStyle& f) { return f.SetOwnSize(size); });
    }
    HRESULT SetCharSet(uint32_t charset) override {
      return Fonts(kFontCharsetGiven,
                   [charset](IOrvFontStyle& f) { return f.SetOwnCharSet(static_cast<BYTE>(charset & 0xFF)); });
    }
    HRESULT ScaleFontSize(float factor) override {
      // Scales the effective size, inherited or not, and stores the product as the font's own: an
      // inherited 24 scaled by 1.5 becomes an own size of 36, which no longer follows the parent.
      return Fonts(kFontSizeGiven | kFontSizeAbsolute,
                   [factor](IOrvFontStyle& f) { return f.SetOwnSize(f.GetSize() * factor); });
    }
    HRESULT SetBold(int on) override { return Flag(kFontBold, kFontBoldGiven, on); }
    HRESULT SetItalic(int on) override { return Flag(kFontItalic, kFontItalicGiven, on); }
    HRESULT SetUnderline(int on) override { return Flag(kFontUnderline, kFontUnderlineGiven, on); }
    HRESULT SetStrikeout(int on) override { return Flag(kFontStrikeout, kFontStrikeoutGiven, on); }
    HRESULT Reserved2() override { return S_OK; }
    HRESULT SetAlignment(uint32_t code) override {
      return owner_->EditParagraphs([code](IOrvParStyle& paragraph) {
        // The constant clears the low four bits and bit 27 and keeps the others; the masked code
        // then fills in the alignment.
        return paragraph.SetFlags((paragraph.GetFlags() & 0xF7FFFFF0) | (code & kParagraphAlignmentMask));
      });
    }
    HRESULT SetLineSpacing(float spacing) override {
      return owner_->EditParagraphs([spacing](IOrvParStyle& paragraph) {
        // The inheritance is switched off first; otherwise the Realize inside SetLineSpacing would
        // put the parent's spacing back as the effective one.
        const HRESULT flagged = paragraph.SetFlags(paragraph.GetFlags() & ~kParagraphInheritsSpacing);
        return FAILED(flagged) ? flagged : paragraph.SetLineSpacing(spacing);
      });
    }
    HRESULT SetFillColor(const tagCOLORDATALITE* colour) override {
      // Fills and outlines are reference slots, not attributes with a flag, so no flag is given to
      // the font here or in the next three.
      return Fonts(0, [colour](IOrvFontStyle& f) { return f.SetFillColor(colour); });
    }
    HRESULT SetFillStyle(uint32_t id) override {
      return Fonts(0, [id](IOrvFontStyle& f) { return f.SetFillStyle(static_cast<int>(id)); });
    }
    HRESULT SetOutlineColor(const tagCOLORDATALITE* colour) override {
      return Fonts(0, [colour](IOrvFontStyle& f) { return f.SetOutlineColor(colour); });
    }
    HRESULT SetOutlineStyle(uint32_t id) override {
      return Fonts(0, [id](IOrvFontStyle& f) { return f.SetOutlineStyle(static_cast<int>(id)); });
    }
    HRESULT SetEmpty() override { return owner_->SetEmpty(); }
    HRESULT SetText(const wchar_t* text) override { return owner_->SetText(text); }

   private:
    // Every font gets the change and then gives itself the attributes it changed.
    template <typename Change>
    HRESULT Fonts(uint32_t given, Change change) {
      return owner_->EditFonts([&](IOrvFontStyle& font) {
        const HRESULT changed = change(font);
        if (FAILED(changed) || !given) return changed;
        // Reads the flags after the change, so bits that the change itself set or cleared are
        // kept.
        return font.SetOwnFlags(font.GetOwnFlags() | given);
      });
    }
    HRESULT Flag(uint32_t bit, uint32_t given, int on) {
      return Fonts(given, [bit, on](IOrvFontStyle& f) {
        // Switching off clears the bit, yet Fonts still marks it as given, so "not bold" becomes
        // the font's own choice and isn't taken from the parent.
        return f.SetOwnFlags(on ? (f.GetOwnFlags() | bit) : (f.GetOwnFlags() & ~bit));
      });
    }
    CTextStyle* const owner_;
  };

  // Owned by the style, as are the uses of the styles it names. Replace is the one place that
  // exchanges it, together with the description's pointer.
  tagTEXTDATA_RT* block_ = nullptr;
  XOrvTextStyle inner_;
};

// ---- The font style ----

// A document's font style: its own description, each attribute its own or inherited from the
// parent font style in reference slot 0, and the fill that paints its characters (slot 1) and
// the pen that draws their outlines (slot 2). Its glyphs, widths and metrics come from a font
// made of the resolved description, made again when that changes. The description is resolved
// when asked for, so a parent loaded or changed after the style is always seen.
class CDocumentFontStyle final : public CValueStyle<CLSID_TTFontStyle, CATID_ParagraphStyle, KvdFontDescription> {
 public:
  CDocumentFontStyle() : inner_(this) {}
  ~CDocumentFontStyle() override { DropGlyphs(); }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object && IsEqualIID(iid, IID_IOrvFontStyle)) {
      *object = static_cast<IOrvFontStyle*>(&inner_);
      AddRef();
      return S_OK;
    }
    return COrvStyle::QueryInterface(iid, object);
  }
  int IsMergeable() override { return 0; }
  // The character cache keeps nothing of a font that no text uses any more.
  ULONG DecrementUse() override {
    const ULONG left = COrvStyle::DecrementUse();
    // The object may live on through its references and be used again; Glyphs then makes a new
    // font on demand.
    if (left == 0) DropGlyphs();
    return left;
  }
  HRESULT Realize() override {
    if (!PropagatesRealize()) return S_OK;
    const HRESULT base = RealizeReferences();
    // The glyphs go even when a reference failed, so that nothing made from an older description
    // is kept.
    DropGlyphs();
    return base;
  }
  HRESULT LoadRecord(const tagORVTRANSPORTHEADER_RT* record) override {
    if (!record || record->size < sizeof(tagORVTRANSPORTHEADER_RT)) return E_INVALIDARG;
    if (RecordType(record->type) != kRecordFont) return COrvStyle::LoadRecord(record);
    if (record->size < kFontFaceAt + kFontFaceRoom) return E_INVALIDARG;
    return LoadOwnRecord(*this, record, false, [&] {
      data_.flags = RecordGet<uint32_t>(record, 44);
      data_.size = RecordGet<float>(record, 48);
      // Only the low byte of the stored word is kept, as a character set is handed out as a BYTE.
      data_.charset = RecordGet<uint32_t>(record, 52) & 0xFF;
      // Clears what a longer earlier face left behind, which the bytewise comparison of
      // descriptions would otherwise see.
      std::memset(data_.face, 0, sizeof data_.face);
      const char* face = reinterpret_cast<const char*>(record) + kFontFaceAt;
      // Copies at most one byte less than the room, so the cleared array keeps its NUL even when
      // the record's face has none.
      std::memcpy(data_.face, face, strnlen(face, kFontFaceRoom - 1));
      return S_OK;
    });
  }
  HRESULT GetRecordSize(uint32_t type, uint32_t* size) override {
    if (!size || !OwnType(type, kRecordFont)) return E_INVALIDARG;
    *size = kFontRecordSize;
    return S_OK;
  }
  // The font record keeps its three slots at fixed places, as packed.
  HRESULT WriteRecord(uint32_t type, uint32_t size, void* buffer) override {
    if (!buffer || !OwnType(type, kRecordFont)) return E_INVALIDARG;
    if (size < kFontRecordSize) return E_INVALIDARG;
    uint32_t ids[3];
    // Slots that were not made yet read as empty, so a font without references writes three empty
    // ids.
    for (uint32_t slot = 0; slot < 3; ++slot) GetRef(slot, &ids[slot]);
    KvdPutFontRecord(static_cast<uint8_t*>(buffer), data_.face, data_.flags, data_.size, data_.charset, ids, kNoStyle);
    return S_OK;
  }

 private:
  static constexpr uint32_t kParentSlot = 0, kFillSlot = 1, kOutlineSlot = 2, kSlots = 3;
  // Offsets in a pen's data: its colour and its two dash words.
  static constexpr uint32_t kPenColourAt = 24, kPenDash1At = 48, kPenDash2At = 52;

  // The font interface, whose IUnknown is the style's.
  class XOrvFontStyle final : public COrvUnknownNested<IOrvFontStyle> {
   public:
    explicit XOrvFontStyle(CDocumentFontStyle* owner) : COrvUnknownNested(static_cast<IOrvStyle*>(owner)), owner_(owner) {}

    // Null tells the caller that the face is inherited; GetFaceName gives the resolved one.
    const char* GetOwnFaceName() override { return Given(kFontFaceGiven) ? Own().face : nullptr; }
    HRESULT SetFaceByIndex(int n) override {
      const HRESULT named = KvdFaceOfFontNumber(n, Own());
      // Realizing drops the glyph font, so the next request is answered in the new face.
      if (SUCCEEDED(named)) owner_->Realize();
      return named;
    }
    HRESULT SetFaceName(const char* face) override {
      if (!face || !*face) return E_INVALIDARG;
      KvdSetDescriptionFace(Own(), face);
      return owner_->Realize();
    }
    DWORD GetOwnFlags() override { return Own().flags; }
    HRESULT SetOwnFlags(DWORD flags) override {
      Own().flags = flags;
      return owner_->Realize();
    }
    // Either of the two bits makes the size the style's own. An inherited size reads as 0 here.
    float GetOwnSize() override { return Given(kFontSizeGiven | kFontSizeAbsolute) ? Own().size : 0; }
    HRESULT SetOwnSize(float size) override {
      Own().size = size;
      return owner_->Realize();
    }
    BYTE GetOwnCharSet() override {
      return Given(kFontCharsetGiven) ? static_cast<BYTE>(Own().charset) : KvdGetUserDefaultCharSet();
    }
    HRESULT SetOwnCharSet(BYTE charset) override {
      Own().charset = charset;
      return owner_->Realize();
    }
    // Glyphs returns a counted pointer that lasts to the end of this statement, so the font stays
    // alive during the call even if another thread drops it. The forwarding methods below rely on
    // the same.
    HRESULT IsStyleAvailable(DWORD flags) override { return owner_->Glyphs()->IsStyleAvailable(flags); }
    HRESULT SetParentStyle(int id) override { return owner_->SetSlot(kParentSlot, static_cast<uint32_t>(id)); }
    int GetParentStyle() override { return static_cast<int>(owner_->Slot(kParentSlot)); }
    HRESULT SetFillColor(const void* colour) override {
      return owner_->SetFillColor(static_cast<const tagCOLORDATALITE*>(colour));
    }
    HRESULT SetFillStyle(int id) override { return owner_->SetSlot(kFillSlot, static_cast<uint32_t>(id)); }
    HRESULT SetOutlineColor(const void* colour) override {
      return owner_->SetOutlineColor(static_cast<const tagCOLORDATALITE*>(colour));
    }
    HRESULT SetOutlineStyle(int id) override { return owner_->SetSlot(kOutlineSlot, static_cast<uint32_t>(id)); }

    // The face lives in the glyph font, which the style keeps until its description changes.
    const char* GetFaceName() override { return owner_->Glyphs()->GetFaceName(); }
    DWORD GetFlags() override { return owner_->Resolved().flags; }
    float GetSize() override { return owner_->Resolved().size; }
    BYTE GetCharSet() override { return static_cast<BYTE>(owner_->Resolved().charset); }

    HRESULT GetCharMetrics(wchar_t character, ABC* widths, RECT* box, IOrvCharCache* cache) override {
      return owner_->Glyphs()->GetCharMetrics(character, widths, box, cache);
    }
    HRESULT GetCharOutline(wchar_t character, tagMEGAPPLINE_RT** outline, uint32_t* handle,
                           IOrvCharCache* cache) override {
      return owner_->Glyphs()->GetCharOutline(character, outline, handle, cache);
    }
    HRESULT ReleaseChar(uint32_t handle, tagMEGAPPLINE_RT* outline, IOrvCharCache* cache) override {
      return owner_->Glyphs()->ReleaseChar(handle, outline, cache);
    }
    HRESULT GetKerning(wchar_t first, wchar_t second, int* amount, IOrvCharCache* cache) override {
      return owner_->Glyphs()->GetKerning(first, second, amount, cache);
    }
    HRESULT GetTextMetrics(TEXTMETRICA** metrics, void** handle, IOrvCharCache* cache) override {
      return owner_->Glyphs()->GetTextMetrics(metrics, handle, cache);
    }
    HRESULT ReleaseMetrics(void* handle, IOrvCharCache* cache) override {
      return owner_->Glyphs()->ReleaseMetrics(handle, cache);
    }
    HRESULT GetOutlineMetrics(OUTLINETEXTMETRICA** metrics, void** handle, IOrvCharCache* cache) override {
      return owner_->Glyphs()->GetOutlineMetrics(metrics, handle, cache);
    }
    HRESULT ReleaseOutlineMetrics(void* handle, IOrvCharCache* cache) override {
      return owner_->Glyphs()->ReleaseOutlineMetrics(handle, cache);
    }
    HRESULT GetLogFont(LOGFONTA* font) override { return owner_->Glyphs()->GetLogFont(font); }
    HRESULT BuildGlyphOutline(wchar_t character, tagMEGAPPLINE_RT** outline, ABC* widths) override {
      return owner_->Glyphs()->BuildGlyphOutline(character, outline, widths);
    }
    HRESULT FreeGlyphOutline(tagMEGAPPLINE_RT* outline) override {
      // Needs no glyph font, so an outline can still be freed after the font that built it was
      // replaced.
      KvdFreeGlyphOutline(outline);
      return S_OK;
    }
    HRESULT BuildMetrics(KvdKerningTable** kerning, OUTLINETEXTMETRICA** metrics) override {
      return owner_->Glyphs()->BuildMetrics(kerning, metrics);
    }
    HRESULT FreeMetrics(KvdKerningTable* kerning, OUTLINETEXTMETRICA* metrics) override {
      KvdFreeFontMetrics(kerning, metrics);
      return S_OK;
    }
    // A face the style inherits is substituted through its parent; an own one is replaced here.
    HRESULT SubstituteIfMissing(char* requested, char* substitute) override {
      // Held for the whole method: Realize below drops the style's own pointer, and the face name
      // read here belongs to this font.
      const COrvSmartPtr<IOrvFontStyle> glyphs = owner_->Glyphs();
      const HRESULT result = glyphs->SubstituteIfMissing(requested, substitute);
      // The style's own face differs from the glyph font's only when a substitute was taken;
      // otherwise its description stays as it is.
      if (!Given(kFontFaceGiven) || std::strcmp(glyphs->GetFaceName(), Own().face) == 0) return result;
      KvdSetDescriptionFace(Own(), glyphs->GetFaceName());
      Own().charset = glyphs->GetCharSet();
      owner_->Realize();
      return result;
    }

   private:
    KvdFontDescription& Own() { return owner_->data_; }
    // Whether an attribute is the style's own: always without a parent.
    bool Given(uint32_t bits) { return !(Own().flags & kFontHasParent) || (Own().flags & bits); }

    CDocumentFontStyle* const owner_;
  };

  KvdFontDescription Resolved() {
    // Starts from the style's own values and lets the parents fill in the rest, up to a fixed
    // depth. The result is a local copy, so pointers into it must not be handed out.
    KvdFontDescription resolved = data_;
    KvdResolveFontStyle(manager_, this, kFontParentDepth, &resolved);
    return resolved;
  }
  // The font of the resolved description, made again when that changed.
  COrvSmartPtr<IOrvFontStyle> Glyphs() {
    KvdFontDescription complete = Resolved();
    // The glyph font stands on its own: it has no parent to ask, and its attributes are marked as
    // given.
    complete.flags = (complete.flags & ~kFontHasParent) | kFontAllGiven;
    IOrvFontStyle* replaced = nullptr;
    COrvSmartPtr<IOrvFontStyle> glyphs;
    {
      const std::lock_guard<std::mutex> lock(glyphs_lock_);
      // Compared with the description the present font was made from, so a change in a parent is
      // noticed here without the parent telling its children.
      if (!glyphs_ || !Equal(complete, glyphs_of_)) {
        replaced = std::exchange(glyphs_, KvdCreateTTFontStyle(complete));
        glyphs_of_ = complete;
      }
      // The caller's reference is taken under the lock; outside it, another thread could release
      // the font first.
      glyphs_->AddRef();
      glyphs.Attach(glyphs_);
    }
    // The old font is flushed outside the lock, so the cache is not called while it is held.
    if (replaced) Flush(replaced);
    return glyphs;
  }
  void DropGlyphs() {
    IOrvFontStyle* dropped = nullptr;
    {
      const std::lock_guard<std::mutex> lock(glyphs_lock_);
      // Whoever exchanges the pointer gets the font and flushes it; a second thread coming here
      // finds null and does nothing.
      dropped = std::exchange(glyphs_, nullptr);
    }
    if (dropped) Flush(dropped);
  }
  // The cache forgets the old glyph font and what it kept under the style's own interface.
  void Flush(IOrvFontStyle* old) {
    // The cache has to forget the font before the release, which may destroy it and leave the
    // cache with a dead pointer.
    KvdFlushCachedFont(old);
    old->Release();
    KvdFlushCachedFont(&inner_);
  }

  HRESULT SetSlot(uint32_t slot, uint32_t id) {
    if (GetRefCount() < kSlots) {
      const HRESULT grown = SetRefCount(kSlots);
      if (FAILED(grown)) return grown;
    }
    const HRESULT set = SetRef(slot, id);
    if (FAILED(set)) return set;
    // Only the parent has a say in the glyphs, so a new fill or outline doesn't cost the font and
    // its cached characters.
    return slot == kParentSlot ? Realize() : S_OK;
  }
  uint32_t Slot(uint32_t slot) {
    uint32_t id = kNoStyle;
    return SUCCEEDED(GetRef(slot, &id)) ? id : kNoStyle;
  }
  // Puts a style made with its creation use into the slot, which then holds the only use.
  HRESULT Hold(uint32_t slot, HRESULT made, uint32_t id) {
    if (FAILED(made)) return made;
    const HRESULT set = SetSlot(slot, id);
    // SetSlot took a use for the slot, so the creation use is given back. This also happens when
    // the slot refused the id, so the style isn't left with a use nobody holds.
    manager_->ReleaseUse(id);
    return set;
  }
  HRESULT SetFillColor(const tagCOLORDATALITE* colour) {
    // No colour means no fill: the slot is emptied and gives back its use.
    if (!colour) return SetSlot(kFillSlot, kNoStyle);
    if (!manager_) return E_UNEXPECTED;
    uint32_t fill = kNoStyle;
    const HRESULT made = KvdWithPackedRecord(
        [&](void* b, uint32_t s) { return stylePackSolidFill2(b, s, colour, kRecordFill, 0); },
        [&](const tagORVTRANSPORTHEADER_RT* r) { return styleCreate(&fill, manager_, CLSID_ObjFillStyle, r); });
    return Hold(kFillSlot, made, fill);
  }
  // The held pen keeps its width and dashes in a private copy with the new colour; without one
  // a plain solid pen of the colour is made.
  HRESULT SetOutlineColor(const tagCOLORDATALITE* colour) {
    if (!colour) return SetSlot(kOutlineSlot, kNoStyle);
    if (!manager_) return E_UNEXPECTED;
    const uint32_t held = Slot(kOutlineSlot);
    uint32_t pen = kNoStyle;
    if (held != kNoStyle) {
      const HRESULT recoloured = RecolouredPen(held, *colour, &pen);
      // On failure the slot keeps the old pen, since Hold stops before touching it.
      return Hold(kOutlineSlot, recoloured, pen);
    }
    const HRESULT made = KvdWithPackedRecord(
        [&](void* b, uint32_t s) {
          return stylePackPen2(b, s, kNoStyle, kNoStyle, 0, colour, 2, 0, 2, 0.0f, 0.0f, 1.0f, kNoStyle, kNoStyle, 0);
        },
        [&](const tagORVTRANSPORTHEADER_RT* r) { return styleCreate(&pen, manager_, CLSID_ObjPenStyle, r); });
    return Hold(kOutlineSlot, made, pen);
  }
  HRESULT RecolouredPen(uint32_t held, const tagCOLORDATALITE& colour, uint32_t* pen) {
    uint32_t copy_id = kNoStyle;
    IOrvStyle* copy = nullptr;
    // The held pen may be used elsewhere, so the colour goes into a private copy. The call yields
    // both a use of the copy and a reference to its interface.
    HRESULT result = manager_->CopyStyle(manager_, held, 1, &copy_id, &copy);
    if (FAILED(result)) return result;
    void* data = nullptr;
    if (SUCCEEDED(result = copy->GetData(&data))) {
      auto* block = static_cast<uint8_t*>(data);
      // Writes straight into the copy's live block. This is possible because the edit isn't
      // finished yet and the copy is still private.
      RecordPut(block, kPenColourAt, colour);
      // When both dash words are 0 they become kNoStyle, the values a plain pen is made with
      // above. If one of them is set, both stay as they are.
      if (RecordGet<uint32_t>(block, kPenDash1At) == 0 && RecordGet<uint32_t>(block, kPenDash2At) == 0) {
        RecordPut<uint32_t>(block, kPenDash1At, kNoStyle);
        RecordPut<uint32_t>(block, kPenDash2At, kNoStyle);
      }
    }
    copy->Release();
    if (SUCCEEDED(result)) result = manager_->EditStyle(copy_id, pen, nullptr, 0);
    // The copy's use goes back when an earlier step failed; after a finished edit the use belongs
    // to the id in `pen`.
    if (FAILED(result)) manager_->ReleaseUse(copy_id);
    return result;
  }

  XOrvFontStyle inner_;
  // Guards the glyph font and the description it was made from, which must change together. The
  // style's own data is not covered.
  std::mutex glyphs_lock_;
  // Holds one reference, and is null until glyphs are first asked for and again after they are
  // dropped.
  IOrvFontStyle* glyphs_ = nullptr;
  KvdFontDescription glyphs_of_{};
};

}  // namespace

template <typename Style, typename... Args>
IUnknown* Construct(Args&&... args) {
  // Without memory the result is null. A new style has a reference count of 0, so the caller must
  // take the first reference.
  return static_cast<IOrvStyle*>(new (std::nothrow) Style(std::forward<Args>(args)...));
}

IUnknown* KvdConstructArrowStyle(int) { return Construct<CBlockStyle>(kArrowRules); }
IUnknown* KvdConstructFillStyle(int) { return Construct<CBlockStyle>(kFillRules); }
IUnknown* KvdConstructTranspStyle(int) { return Construct<CBlockStyle>(kTranspRules); }
IUnknown* KvdConstructPenStyle(int) { return Construct<CBlockStyle>(kPenRules); }
IUnknown* KvdConstructShadowStyle(int) { return Construct<CBlockStyle>(kShadowRules); }
IUnknown* KvdConstructParStyle(int) { return Construct<CParStyle>(); }
IUnknown* KvdConstructTextStyle(int) { return Construct<CTextStyle>(); }
IUnknown* KvdConstructFontStyle(int) { return Construct<CDocumentFontStyle>(); }

// ---- Bitmap ----

namespace {

// Both members belong to the style that holds them. A path with an image of 0 is a linked bitmap
// that isn't loaded at the moment.
struct BitmapData {
  HIMAGE image = 0;
  char* path = nullptr;
};

char* CopyText(const char* text, size_t length) {
  // The length leaves out the NUL, so the text may be a piece of a record without an end of its
  // own.
  auto* copy = new (std::nothrow) char[length + 1];
  if (!copy) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

// Holds an embedded image, a link to a file, or both. LoadExternal and UnloadExternal fetch and
// drop the image of a linked bitmap, while an embedded one stays, since there is no path to get it
// back from.
class CBitmapStyle final : public CKindStyle<CLSID_BitmapStyle, CATID_BitmapStyle> {
 public:
  CBitmapStyle() : inner_(this) {
    flags_ = kPrivate;  // a bitmap's realize does not reach further
    description_.data = &data_;
  }
  ~CBitmapStyle() override {
    if (data_.image) KIMDeleteImage(data_.image);
    delete[] data_.path;
  }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object && IsEqualIID(iid, IID_IOrvBmpStyle)) {
      *object = static_cast<IOrvBmpStyle*>(&inner_);
      AddRef();
      return S_OK;
    }
    return COrvStyle::QueryInterface(iid, object);
  }
  HRESULT GetData(void** data) override {
    if (!data) return E_INVALIDARG;
    *data = &data_;
    return S_OK;
  }
  HRESULT SetDescription(const tagORVSTYLEDESCRIPTION* description, IOrvStyleManager* source) override {
    HRESULT result = COrvStyle::SetDescription(description, source);
    if (FAILED(result)) return result;
    const auto* other = static_cast<const BitmapData*>(description->data);
    if (!other) return E_INVALIDARG;
    HIMAGE image = 0;
    // The image is copied before the present one is replaced, so a failure here keeps the old
    // picture. Each style deletes its own image, so the handle itself can't be shared.
    if (other->image && !(image = KIMCreateImageFrom(other->image, 0))) return E_OUTOFMEMORY;
    Replace(image);
    if (FAILED(result = SetPath(other->path))) return result;
    return Realize();
  }
  HRESULT Compare(IOrvStyle* other) override {
    const HRESULT base = COrvStyle::Compare(other);
    if (base != S_OK) return base;
    void* data = nullptr;
    if (FAILED(other->GetData(&data)) || !data) return S_FALSE;
    const auto* theirs = static_cast<const BitmapData*>(data);
    // Both need a path to be alike, so two embedded bitmaps are kept apart even when their pixels
    // agree.
    if (KIMCompareImages(data_.image, theirs->image) != 1 || !data_.path || !theirs->path) return S_FALSE;
    return std::strcmp(data_.path, theirs->path) == 0 ? S_OK : S_FALSE;
  }
  // Only bitmap records; their references and name are not read.
  HRESULT LoadRecord(const tagORVTRANSPORTHEADER_RT* record) override {
    if (!record || record->size < kBitmapEmbeddedSize || RecordType(record->type) != kRecordBitmap) return E_INVALIDARG;
    const auto image = static_cast<HIMAGE>(RecordGet<uint64_t>(record, 44));
    if (record->flag == 0) {
      // A handle is meaningful only inside this process: one that names no live image (as from
      // a package or another process) is refused like a null one.
      const HIMAGE prepared = PreparedBitmapImage(image);
      return prepared ? Keep(prepared, nullptr, 0) : E_INVALIDARG;
    }
    if (record->flag != 1 || record->size < kBitmapPathAt) return E_INVALIDARG;
    // The path offset counts from the start of the record, unlike the name offset of the other
    // kinds, which counts from byte 36.
    const uint64_t at = RecordGet<uint64_t>(record, 52);
    if (at == 0) return Keep(PreparedBitmapImage(image), nullptr, 0);
    if (at >= record->size) return E_INVALIDARG;
    const char* path = reinterpret_cast<const char*>(record) + at;
    // Looks for the NUL inside the record alone: with a size of 200 and an offset of 180 there are
    // 20 bytes, so a path of at most 19.
    const size_t length = strnlen(path, record->size - at);
    if (length == record->size - at) return E_INVALIDARG;  // no end inside the record
    // The image may be 0 here; a linked bitmap is then fetched by LoadExternal when it is wanted.
    return Keep(PreparedBitmapImage(image), path, length);
  }
  HRESULT GetRecordSize(uint32_t type, uint32_t* size) override {
    if (!size || !OwnType(type, kRecordBitmap)) return E_INVALIDARG;
    *size = RecordSize();
    return S_OK;
  }
  HRESULT WriteRecord(uint32_t type, uint32_t size, void* buffer) override {
    if (!buffer || !OwnType(type, kRecordBitmap)) return E_INVALIDARG;
    const uint32_t needed = RecordSize();
    if (size < needed) return E_INVALIDARG;
    auto* record = static_cast<uint8_t*>(buffer);
    std::memset(record, 0, needed);
    KvdPutRecordHeader(record, needed, kRecordBitmap, data_.path ? 1 : 0, 0, 0, 0, kNoStyle);
    if (!data_.path) {
      // Stores the handle and not the pixels, so such a record has a meaning only within this
      // process.
      RecordPut<uint64_t>(record, 44, data_.image);
      return S_OK;
    }
    // A linked record carries no handle; the cleared field at 44 reads back as an image not loaded
    // yet.
    RecordPut<uint64_t>(record, 52, kBitmapPathAt);
    std::memcpy(record + kBitmapPathAt, data_.path, std::strlen(data_.path) + 1);
    return S_OK;
  }
  HRESULT LoadExternal() override {
    HRESULT result = COrvStyle::LoadExternal();
    if (FAILED(result)) return result;
    // S_FALSE says the bitmap isn't linked, so there was nothing to load.
    if (!data_.path) return S_FALSE;
    // An image that is already there is kept and the file isn't read again.
    if (data_.image) return S_OK;
    const HIMAGE prepared = LoadLinkedBitmap(manager_, data_.path);
    if (!prepared) return E_FAIL;
    Replace(prepared);
    return S_OK;
  }
  HRESULT UnloadExternal() override {
    const HRESULT result = COrvStyle::UnloadExternal();
    if (FAILED(result)) return result;
    if (!data_.path) return S_FALSE;
    // The path stays, so a later LoadExternal can bring the image back.
    Replace(0);
    return S_OK;
  }

 private:
  class XOrvBmpStyle final : public COrvUnknownNested<IOrvBmpStyle> {
   public:
    explicit XOrvBmpStyle(CBitmapStyle* owner) : COrvUnknownNested(static_cast<IOrvStyle*>(owner)), owner_(owner) {}
    uintptr_t GetImage() override { return owner_->data_.image; }
    HRESULT SetImage(uintptr_t image) override {
      // The style takes the image over and will delete it, so the caller must not free it
      // afterwards. The one held before is deleted.
      owner_->Replace(image);
      return S_OK;
    }
    const char* GetPath() override { return owner_->data_.path; }
    HRESULT SetPath(const char* path) override { return owner_->SetPath(path); }
    uintptr_t ReadKept(const wchar_t* file, SIZE wanted) override { return owner_->kept_.Read(file, wanted); }

   private:
    CBitmapStyle* const owner_;
  };

  uint32_t RecordSize() const {
    return data_.path ? kBitmapPathAt + static_cast<uint32_t>(std::strlen(data_.path)) + 1 : kBitmapEmbeddedSize;
  }
  void Replace(HIMAGE image) {
    // Being given the handle it already holds must not delete it, or the style would keep a dead
    // one.
    if (data_.image && data_.image != image) KIMDeleteImage(data_.image);
    data_.image = image;
  }
  HRESULT SetPath(const char* path) {
    char* copy = nullptr;
    // Copied before the old path goes, so a failure keeps the link and the argument may be the
    // style's own path. Null removes the link.
    if (path && !(copy = CopyText(path, std::strlen(path)))) return E_OUTOFMEMORY;
    delete[] data_.path;
    data_.path = copy;
    return S_OK;
  }
  // Takes a prepared image (0 only for a linked record) and the path.
  HRESULT Keep(HIMAGE prepared, const char* path, size_t length) {
    char* copy = nullptr;
    if (path && !(copy = CopyText(path, length))) {
      // The image was handed over with the call, so it is deleted here when the path can't be
      // copied; the style keeps its old contents.
      if (prepared) KIMDeleteImage(prepared);
      return E_OUTOFMEMORY;
    }
    Replace(prepared);
    delete[] data_.path;
    data_.path = copy;
    return S_OK;
  }
  BitmapData data_;
  KeptLinkedImage kept_;
  XOrvBmpStyle inner_;
};

}  // namespace

IUnknown* KvdConstructBitmapStyle(int) { return Construct<CBitmapStyle>(); }
