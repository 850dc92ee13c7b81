// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/styles.h"

#include <algorithm>

#include "vexport/model/bitmap_manager.h"
#include "vexport/model/document.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/stream.h"

namespace vexport {

// Copies, stores and changes the pen, fill and shadow styles, and keeps a fill's claim on its
// image in the document's bitmap store. A fill holds only an entry number; the store is found
// through the fill's parent each time it is needed, so the parent must be right before a use is
// taken or given back. A nonzero number normally stands for one counted use, except between Load
// and SettleLoadedBitmap. Save and Load must keep the same field order, with gradient stops
// present only for gradient types.
CStyleWords& CStyleWords::operator=(const CStyleWords& source) {
  CopyWords(source);
  owner_ = source.owner_;
  return *this;
}

// Leaves the owner out: the copy constructor sets it itself and needs only the four words filled.
void CStyleWords::CopyWords(const CStyleWords& source) {
  for (int i = 0; i < 4; ++i) words_[i] = source.words_[i];
}

void CStyleWords::SaveWords(CStream* stream) const {
  for (int32_t word : words_) stream->WriteInt(word);
}

void CStyleWords::LoadWords(CStream* stream) { stream->ReadInts(words_, 4); }

namespace {

// A store reference taken for one operation.
class StoreUse {
 public:
  // Takes over a reference the caller already holds and adds none. Copying is barred because two
  // holders would release the same reference twice.
  explicit StoreUse(CBitmapManager* store) : store_(store) {}
  StoreUse(const StoreUse&) = delete;
  StoreUse& operator=(const StoreUse&) = delete;
  ~StoreUse() {
    if (store_ != nullptr) store_->Release();
  }
  CBitmapManager* get() const { return store_; }
  CBitmapManager* operator->() const { return store_; }
  explicit operator bool() const { return store_ != nullptr; }

 private:
  CBitmapManager* store_;
};

CBitmapManager* StoreOf(CObjBase* document) {
  // A null parent, or one that is not a document, gives null, so callers must test the result.
  auto* doc = dynamic_cast<CKWDoc*>(document);
  return doc != nullptr ? doc->GetBitmapManager() : nullptr;
}

// The image of an entry in use; GetItem alone answers the last item for a number past the end.
HIMAGE ImageAt(CBitmapManager* store, int32_t number) {
  if (number <= 0 || static_cast<uint32_t>(number) > store->GetCount()) return 0;
  return reinterpret_cast<HIMAGE>(store->GetItem(static_cast<uint32_t>(number)));
}

}  // namespace

// The bitmap number starts at 0 here, so the assignment has no use to give back. The face is not
// copied and points at this new fill.
CFillStyle::CFillStyle(const CFillStyle& source) : CStyleWords(source) {
  *this = source;
}

CFillStyle& CFillStyle::operator=(const CFillStyle& source) {
  // Without this test, self-assignment would give back the use and zero the number before copying
  // it.
  if (this == &source) return *this;
  // Must come before SetParent: the old use belongs to the store of the old parent.
  ReleaseBitmap();
  CStyleWords::operator=(source);
  step_count_ = source.step_count_;
  bitmap_number_ = source.bitmap_number_;
  std::copy(std::begin(source.extras_), std::end(source.extras_), std::begin(extras_));
  color_ = source.color_;
  stops_ = source.stops_;
  SetParent(source.Parent());
  // The number was copied without a use; this takes one in the store of the parent just set.
  AddBitmapUse();
  return *this;
}

// The parent document must still be alive if a bitmap number is held, since the store is reached
// through it.
CFillStyle::~CFillStyle() { ReleaseBitmap(); }

CBitmapManager* CFillStyle::Store() const { return StoreOf(Parent()); }

void CFillStyle::ReleaseBitmap() {
  if (bitmap_number_ == 0) return;
  if (StoreUse store(Store()); store) store->ReleaseItem(static_cast<uint32_t>(bitmap_number_));
  bitmap_number_ = 0;
}

void CFillStyle::AddBitmapUse() {
  if (bitmap_number_ == 0) return;
  StoreUse store(Store());
  // On failure the number is dropped, so that ReleaseBitmap does not later give back a use that
  // was never taken.
  if (!store || ImageAt(store.get(), bitmap_number_) == 0 ||
      store->AddRefItem(static_cast<uint32_t>(bitmap_number_)) == nullptr) {
    bitmap_number_ = 0;
  }
}

void CFillStyle::SettleLoadedBitmap() {
  const int32_t loaded = bitmap_number_;
  if (loaded == 0) return;
  // Takes the new use before giving back the loaded one, so the count does not pass through zero
  // in between. The number is remembered in `loaded` because this call may set it to 0.
  AddBitmapUse();
  if (StoreUse store(Store()); store) store->ReleaseItem(static_cast<uint32_t>(loaded));
}

void CFillStyle::SetType(int32_t type) {
  // Needs the old type, so it runs before SetKind; calling SetKind alone would leave the use held.
  if (GetType() == kBitmap && type != kBitmap) ReleaseBitmap();
  SetKind(type);
}

bool CFillStyle::SetBitmap(HIMAGE image) {
  // The old image is given up first, so a failure below does not bring it back.
  ReleaseBitmap();
  if (image == 0) return true;
  StoreUse store(Store());
  uint32_t number = 0;
  if (!store || store->AddBitmap(image, &number) == 0) return false;
  bitmap_number_ = static_cast<int32_t>(number);
  return true;
}

// The store reference ends with this call; the handle is borrowed and relies on the fill's use of
// the entry, so callers must not delete it.
HIMAGE CFillStyle::GetBitmap() const {
  if (bitmap_number_ == 0) return 0;
  StoreUse store(Store());
  return store ? ImageAt(store.get(), bitmap_number_) : 0;
}

void CFillStyle::GetBitmapSize(int32_t* width, int32_t* height) const {
  const HIMAGE image = GetBitmap();
  *width = image != 0 ? KIMWidth(image) : 0;
  *height = image != 0 ? KIMHeight(image) : 0;
}

void CFillStyle::TransferBitmap(int32_t mode, CKWDoc* from, CKWDoc* to) {
  if (mode == 0) {
    AddBitmapUse();
    return;
  }
  if (mode != 1) return;
  SetParent(to);
  if (bitmap_number_ == 0) return;
  const int32_t held = bitmap_number_;
  // The old number means nothing in the new document's store, so it is cleared before the early
  // return and set again only once the copy is entered.
  bitmap_number_ = 0;
  StoreUse old_store(StoreOf(from));
  const HIMAGE image = old_store ? ImageAt(old_store.get(), held) : 0;
  if (image == 0) return;
  // The image belongs to the old store, so the new one gets a copy; if the new store does not take
  // it, it is deleted here.
  HIMAGE copy = KIMCreateImageFrom(image, 0);
  StoreUse new_store(StoreOf(to));
  uint32_t number = 0;
  if (copy != 0 && new_store && new_store->AddBitmap(copy, &number) != 0) {
    bitmap_number_ = static_cast<int32_t>(number);
  } else if (copy != 0) {
    KIMDeleteImage(copy);
  }
  // Comes last because the copy is made from this entry's image. old_store cannot be null here, as
  // an image was found in it.
  old_store->ReleaseItem(static_cast<uint32_t>(held));
}

void CFillStyle::GetParams(int32_t* type, int32_t* centre_x, int32_t* centre_y, int32_t* angle,
                           int32_t* steps) const {
  *type = GetType();
  *centre_x = CStyleWords::GetParamA();
  *centre_y = GetParamC();
  *angle = CStyleWords::GetParamB();
  *steps = step_count_;
}

void CFillStyle::SetStartingValues(const CColor& color) {
  SetType(kSolid);
  SetColor(&color);
  AddColorStop(CColor(RGB(255, 255, 255)), 0, 1);
  AddColorStop(CColor(RGB(0, 0, 0)), 100, 1);
  // The base class's SetParamA writes the second word, centre x; the fill's own SetParamA below
  // hides it and writes the fourth, the angle.
  CStyleWords::SetParamA(50);  // the centre, 50 % across
  SetParamC(50);               // and down
  SetParamA(0);
  SetParamB(20);
  const int32_t extras[9] = {0, 0, 200, 200, 255, 0, 50000, 50000, 0};
  for (int i = 0; i < 9; ++i) SetExtra(i + 1, extras[i]);
}

void CFillStyle::AddColorStop(CColor color, uint32_t position, int32_t unique) {
  auto at = [position](const ColorStop& stop) { return stop.position >= position; };
  // Finds the first stop at or after the position. With stops at 0 and 100, adding 50 inserts
  // before 100; a second 100 also goes before the first unless `unique` is set.
  const auto place = std::find_if(stops_.begin(), stops_.end(), at);
  if (unique && place != stops_.end() && place->position == position) return;
  stops_.insert(place, ColorStop{color, position});
}

COLORREF CFillStyle::GetColorAt(int32_t position, int32_t reverse) const {
  if (stops_.empty()) return 0;
  if (reverse) position = 100 - position;
  // The ends take the first and last stop whatever positions those hold; a position below 0 or
  // above 100 gives the last.
  if (position == 0) return stops_.front().color.GetRGB(1);
  if (position < 0 || position >= 100) return stops_.back().color.GetRGB(1);

  COLORREF lower = 0;  // black from 0 when no stop lies below
  COLORREF upper = 0;
  uint32_t below = 0;
  uint32_t above = 0;
  bool bounded = false;
  for (const ColorStop& stop : stops_) {
    if (stop.position == static_cast<uint32_t>(position)) return stop.color.GetRGB(1);
    if (stop.position == 101) {  // ends the search: black at 0
      bounded = true;
      break;
    }
    if (stop.position < static_cast<uint32_t>(position)) {
      below = stop.position;
      lower = stop.color.GetRGB(1);
      continue;
    }
    above = stop.position;
    upper = stop.color.GetRGB(1);
    bounded = true;
    break;
  }
  // Past the last stop, or with nothing between the bounds, the lower colour holds.
  if (!bounded || above == below) return lower;
  // For white at 0 and black at 100, position 25 gives x = 0.25 and each channel 255 - 63.75 =
  // 191.25, cut to 191.
  const float x = static_cast<float>(position - static_cast<int32_t>(below)) /
                  static_cast<float>(static_cast<int32_t>(above) - static_cast<int32_t>(below));
  auto channel = [x](BYTE from, BYTE to) {
    return static_cast<BYTE>(static_cast<int32_t>(from + (to - from) * x));
  };
  return RGB(channel(GetRValue(lower), GetRValue(upper)), channel(GetGValue(lower), GetGValue(upper)),
             channel(GetBValue(lower), GetBValue(upper)));
}

void CFillStyle::AdjustLightness(int32_t percent) {
  color_.AdjustBright(percent);
  if (!IsGradient()) return;
  for (ColorStop& stop : stops_) stop.color.AdjustBright(percent);
}

// Unlike AdjustLightness, this also reaches the stops of a fill that is not a gradient at present.
void CFillStyle::ResolveDeletedColors() {
  color_.SetType(kColorDeleted);
  for (ColorStop& stop : stops_) stop.color.SetType(kColorDeleted);
}

int32_t CFillStyle::Save(CStream* stream, SaveContext* context) {
  SaveWords(stream);
  stream->WriteInt(step_count_);
  if (const int32_t error = SaveColorBlock(stream, color_, context->value); error < 0) return error;
  // Load makes the same test on the type word it has just read; changing only one side would shift
  // every field after the stops.
  if (IsGradient()) {
    if (const int32_t error = SaveColorStops(stream, stops_, context->value); error < 0) return error;
  }
  stream->WriteInt(bitmap_number_);
  for (int32_t extra : extras_) stream->WriteInt(extra);
  return 0;
}

int32_t CFillStyle::Load(CStream* stream, LoadContext* context) {
  CObjBase::Load(stream, context);
  // The loaded number's use is counted in the loaded bitmap store.
  ReleaseBitmap();
  LoadWords(stream);
  stream->ReadInt(step_count_);
  // Cleared for every type, since a fill that is not a gradient has no stored stops to replace the
  // old ones.
  stops_.clear();
  if (const int32_t error = LoadColorBlock(stream, color_, this); error < 0) return error;
  if (IsGradient()) {
    if (const int32_t error = LoadColorStops(stream, stops_, this); error < 0) return error;
  }
  // The number is taken as stored, with no use added here; SettleLoadedBitmap does the counting.
  // An error return above leaves it at 0.
  stream->ReadInt(bitmap_number_).ReadInts(extras_, 9);
  return 0;
}

int32_t CPenStyle::Save(CStream* stream, SaveContext* context) {
  SaveWords(stream);
  return SaveColorBlock(stream, color_, context->value);
}

int32_t CPenStyle::Load(CStream* stream, LoadContext* context) {
  CObjBase::Load(stream, context);
  LoadWords(stream);
  return LoadColorBlock(stream, color_, this);
}

// The face stays out of the copy, as it must keep pointing at its own pen.
CPenStyle& CPenStyle::operator=(const CPenStyle& source) {
  CStyleWords::operator=(source);
  color_ = source.color_;
  return *this;
}

// The face is a member of the fill, so the pointer is good only while the fill lives, whatever the
// count says.
IOrvaneFillStyle* CFillStyle::GetFace() {
  face_.AddRef();
  return &face_;
}

IOrvanePenStyle* CPenStyle::GetFace() {
  face_.AddRef();
  return &face_;
}

IOrvaneShadowStyle* CShadowStyle::GetFace() {
  face_.AddRef();
  return &face_;
}

// The parent is not copied, only the owner; the face stays bound to this shadow.
CShadowStyle& CShadowStyle::operator=(const CShadowStyle& source) {
  offset_mode_ = source.offset_mode_;
  shadow_kind_ = source.shadow_kind_;
  x_offset_ = source.x_offset_;
  y_offset_ = source.y_offset_;
  tint_ = source.tint_;
  color_ = source.color_;
  owner_ = source.owner_;
  return *this;
}

int32_t CShadowStyle::Save(CStream* stream, SaveContext* context) {
  stream->WriteInt(offset_mode_).WriteInt(shadow_kind_).WriteInt(x_offset_).WriteInt(y_offset_).WriteInt(tint_);
  return SaveColorBlock(stream, color_, context->value);
}

int32_t CShadowStyle::Load(CStream* stream, LoadContext* context) {
  CObjBase::Load(stream, context);
  // Starts from the present fields, so a value the read does not fill in keeps its old setting.
  int32_t values[5] = {offset_mode_, shadow_kind_, x_offset_, y_offset_, tint_};
  stream->ReadInts(values, 5);
  offset_mode_ = values[0];
  shadow_kind_ = values[1];
  x_offset_ = values[2];
  y_offset_ = values[3];
  tint_ = values[4];
  return LoadColorBlock(stream, color_, this);
}

}  // namespace vexport
