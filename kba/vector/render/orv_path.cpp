// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/render/orv_path.h"

#include <array>
#include <list>
#include <new>

#include "kba/vector/render/path_bounds.h"
#include "kba/vector/render/style_lookup.h"
#include "kba/vector/styles/style_targets.h"

namespace {

// A list whose entries are reached through opaque positions: each entry knows its own place.
template <typename Value>
class EntryList {
 public:
  // A position handed out is the address of an Entry. The stored iterator leads from that address
  // back into the list, so stepping on needs no search.
  struct Entry {
    Value value;
    typename std::list<Entry>::iterator self;
  };

  void Append(const Value& value) {
    // The iterator can be filled in only after the push, since the list node does not exist before
    // it. List nodes do not move, so positions stay valid while more entries are appended, until
    // Clear.
    entries_.push_back(Entry{value, {}});
    entries_.back().self = std::prev(entries_.end());
  }
  ORVPATHPOS First() { return entries_.empty() ? nullptr : &entries_.front(); }
  // The position must be a live one from this list; null is for the callers to catch. After the
  // last entry the answer is null, never the list's end iterator.
  ORVPATHPOS Next(ORVPATHPOS position) {
    auto next = std::next(static_cast<Entry*>(position)->self);
    return next == entries_.end() ? nullptr : &*next;
  }
  static Value& At(ORVPATHPOS position) { return static_cast<Entry*>(position)->value; }
  HRESULT AnswerEmpty(int* empty) const {
    if (!empty) return E_INVALIDARG;
    *empty = entries_.empty();
    return S_OK;
  }
  HRESULT AnswerCount(int* count) const {
    if (!count) return E_INVALIDARG;
    *count = static_cast<int>(entries_.size());
    return S_OK;
  }
  template <typename Visit>
  void ForEach(Visit visit) {
    for (Entry& entry : entries_) visit(entry.value);
  }
  void Clear() { entries_.clear(); }

 private:
  std::list<Entry> entries_;
};

// A copy of a poly-polyline, transformed by the matrix when one is given; null when it fails.
tagMEGAPPLINE_RT* Copied(const tagMEGAPPLINE_RT* mppl, const tagTRANSFORMMATRIX2D* matrix) {
  // Either way the result is a separate poly-polyline that the caller owns and frees with
  // mtFreeMegaline.
  if (!matrix) return mtDuplicateMegaline(mppl);
  tagMEGAPPLINE_RT* copy = nullptr;
  return SUCCEEDED(mtTransformMegaline(mppl, &copy, matrix)) ? copy : nullptr;
}

RECT EntryBounds(IOrvStyleManager* manager, uint32_t pen_style, const tagMEGAPPLINE_RT* mppl) {
  PenPackHolder pen;
  const bool has_pen = LookUpPenPack(manager, pen_style, 1, &pen);
  // Without a pen pack, or with a pen that does not draw, the bounds are those of the bare
  // geometry. The holder must outlive this call because the pointer refers to the pack inside it.
  return PolyPolylineBounds(mppl, has_pen ? PenThatDraws(&pen.pack) : nullptr);
}

template <typename List>
HRESULT FirstOf(List& list, ORVPATHPOS* position) {
  if (!position) return E_INVALIDARG;
  *position = list.First();
  return *position ? S_OK : S_FALSE;
}

// Owns raw poly-polyline pointers: Add takes them over, GetNext only lends them, and Clear frees
// them. A lent pointer or a position must not be used after Clear.
class COrvPath final : public COrvUnknown<IOrvPath, IID_IOrvPath> {
 public:
  ~COrvPath() override { Clear(); }

  HRESULT Clone(IOrvPath** out, const tagTRANSFORMMATRIX2D* matrix) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    IOrvPath* copy = nullptr;
    // The new path starts with one reference, and that reference is what the caller receives.
    if (const HRESULT made = CreatePath(&copy); FAILED(made)) return made;
    entries_.ForEach([&](tagMEGAPPLINE_RT* mppl) {
      // A line that could not be copied is skipped, so a clone may hold fewer entries than its
      // source while the result is still S_OK.
      if (tagMEGAPPLINE_RT* line = Copied(mppl, matrix)) copy->Add(line);
    });
    *out = copy;
    return S_OK;
  }
  HRESULT Add(tagMEGAPPLINE_RT* mppl) override {
    // On this refusal nothing has been taken over. After S_OK the caller must not free the
    // poly-polyline.
    if (!mppl) return E_INVALIDARG;
    entries_.Append(mppl);
    return S_OK;
  }
  HRESULT Clear() override {
    // The list holds plain pointers, so the geometry has to be freed before the entries that point
    // to it are dropped.
    entries_.ForEach([](tagMEGAPPLINE_RT* mppl) { mtFreeMegaline(mppl); });
    entries_.Clear();
    return S_OK;
  }
  HRESULT IsEmpty(int* empty) override { return entries_.AnswerEmpty(empty); }
  HRESULT GetCount(int* count) override { return entries_.AnswerCount(count); }
  HRESULT GetBounds(IOrvStyleManager* manager, uint32_t pen_style, RECT* bounds) override {
    if (!bounds) return E_INVALIDARG;
    *bounds = RECT{};
    entries_.ForEach([&](tagMEGAPPLINE_RT* mppl) { UniteBounds(bounds, EntryBounds(manager, pen_style, mppl)); });
    return S_OK;
  }
  HRESULT GetFirst(ORVPATHPOS* position) override { return FirstOf(entries_, position); }
  // Returns the entry at the position and then advances. With entries A and B, GetFirst gives A's
  // position, two calls return A and B, and the third gives null and S_FALSE. The position is
  // already null when B is handed out, so loops should test the result.
  HRESULT GetNext(ORVPATHPOS* position, tagMEGAPPLINE_RT** mppl) override {
    if (!position || !mppl) return E_INVALIDARG;
    *mppl = nullptr;
    if (!*position) return S_FALSE;
    *mppl = entries_.At(*position);
    *position = entries_.Next(*position);
    return S_OK;
  }

 private:
  EntryList<tagMEGAPPLINE_RT*> entries_;
};

// The four style numbers of an entry, by kind 1, 2, 5 and 6.
struct StyledEntry {
  tagMEGAPPLINE_RT* mppl = nullptr;
  // The slot order is fill, pen, fifth, sixth, as SlotOfKind maps it: kind 2 lies in slot 0 and
  // kind 1 in slot 1.
  std::array<uint32_t, 4> styles{kNoStyle, kNoStyle, kNoStyle, kNoStyle};
};

// The slot of a style kind in an entry, or the result that refuses it.
HRESULT SlotOfKind(int kind, size_t* slot) {
  switch (kind) {
    case kEntryFill: *slot = 0; return S_OK;
    case kEntryPen: *slot = 1; return S_OK;
    case kEntryFifth: *slot = 2; return S_OK;
    case kEntrySixth: *slot = 3; return S_OK;
    case 3:
    case 4: return E_UNEXPECTED;
    default: return E_INVALIDARG;
  }
}

// Adds use counting to the ownership of a plain path: each stored style number other than kNoStyle
// stands for one use at manager_. Use and Take count it when it is stored, Give returns it when it
// is replaced or cleared.
class COrvPathWithStyles final : public COrvUnknown<IOrvPathWithStyles, IID_IOrvPathWithStyles> {
 public:
  // Runs before the members are destroyed, so the manager is still there to take the uses back.
  ~COrvPathWithStyles() override { Clear(); }

  HRESULT SetStyleSource(IUnknown* source) override {
    if (!source) return E_INVALIDARG;
    // A document answers its manager through the style targets, not through QueryInterface.
    manager_.Clear();
    manager_.Attach(KvdStyleManagerOf(source));
    return S_OK;
  }
  HRESULT Clone(IOrvPathWithStyles** out, const tagTRANSFORMMATRIX2D* matrix) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    auto* copy = new (std::nothrow) COrvPathWithStyles;
    if (!copy) return E_OUTOFMEMORY;
    copy->AddRef();
    // The clone shares the manager and counts its own uses there, so either path can be cleared
    // without touching the other's. The manager must be set before the entries are copied, or Use
    // would count nothing.
    copy->manager_ = manager_;
    entries_.ForEach([&](const StyledEntry& entry) {
      StyledEntry copied = entry;
      // Leaves the lambda before any use is counted, so a line that cannot be copied costs no
      // style a use.
      if (!(copied.mppl = Copied(entry.mppl, matrix))) return;
      copy->Use(copied.styles);
      copy->entries_.Append(copied);
    });
    *out = copy;
    return S_OK;
  }
  // The pairs are gathered in a local entry first. Numbers 7, 9, 12 with kinds 1, 2, 1 end as pen
  // 12 and fill 9; those two get one use each and 7 gets none. On failure the poly-polyline
  // remains the caller's.
  HRESULT AddPolyPolyline(tagMEGAPPLINE_RT* mppl, uint32_t count, const uint32_t* style_numbers,
                          const uint32_t* kinds) override {
    if (!mppl || (count > 0 && (!style_numbers || !kinds))) return E_INVALIDARG;
    StyledEntry entry;
    entry.mppl = mppl;
    for (uint32_t i = 0; i < count; ++i) {
      size_t slot = 0;
      // Kinds above 6 become 0 before the cast, so a large unsigned value cannot turn into some
      // other int; 0 then gets E_INVALIDARG from SlotOfKind.
      if (const HRESULT known = SlotOfKind(kinds[i] > 6 ? 0 : static_cast<int>(kinds[i]), &slot); FAILED(known)) return known;
      entry.styles[slot] = style_numbers[i];
    }
    Use(entry.styles);
    entries_.Append(entry);
    return S_OK;
  }
  HRESULT Clear() override {
    entries_.ForEach([&](StyledEntry& entry) {
      for (const uint32_t style : entry.styles) Give(style);
      mtFreeMegaline(entry.mppl);
    });
    entries_.Clear();
    return S_OK;
  }
  HRESULT IsEmpty(int* empty) override { return entries_.AnswerEmpty(empty); }
  HRESULT GetCount(int* count) override { return entries_.AnswerCount(count); }
  HRESULT GetBounds(RECT* bounds) override {
    if (!bounds) return E_INVALIDARG;
    *bounds = RECT{};
    entries_.ForEach([&](const StyledEntry& entry) {
      // Slot 1 is the pen, the one style here that widens the bounds.
      UniteBounds(bounds, EntryBounds(manager_.get(), entry.styles[1], entry.mppl));
    });
    return S_OK;
  }
  HRESULT GetFirst(ORVPATHPOS* position) override { return FirstOf(entries_, position); }
  // Unlike the plain path's GetNext, this moves first and returns no entry. With entries A and B,
  // GetFirst gives A, the next call B with S_OK, and the one after it null with S_FALSE.
  HRESULT GetNext(ORVPATHPOS* position) override {
    if (!position) return E_INVALIDARG;
    if (*position) *position = entries_.Next(*position);
    return *position ? S_OK : S_FALSE;
  }
  HRESULT GetPolyPolyline(ORVPATHPOS position, tagMEGAPPLINE_RT** mppl) override {
    if (!mppl) return E_INVALIDARG;
    *mppl = position ? entries_.At(position).mppl : nullptr;
    return position ? S_OK : S_FALSE;
  }
  HRESULT GetStyle(ORVPATHPOS position, int kind, uint32_t* style_number) override {
    if (!style_number) return E_INVALIDARG;
    *style_number = kNoStyle;
    size_t slot = 0;
    // The kind is checked before the position, so a wrong kind is reported as an error even when
    // the position is null.
    if (const HRESULT known = SlotOfKind(kind, &slot); FAILED(known)) return known;
    if (!position) return S_FALSE;
    *style_number = entries_.At(position).styles[slot];
    return S_OK;
  }
  HRESULT SetStyle(ORVPATHPOS position, int kind, uint32_t style_number) override {
    size_t slot = 0;
    if (const HRESULT known = SlotOfKind(kind, &slot); FAILED(known)) return known;
    if (!position) return S_FALSE;
    // A reference into the stored entry, so the assignment below changes the path itself.
    uint32_t& stored = entries_.At(position).styles[slot];
    Give(stored);
    stored = style_number;
    Take(stored);
    return S_OK;
  }

 private:
  void Take(uint32_t style) {
    // Without a manager the numbers are still stored, only not counted.
    if (style != kNoStyle && manager_) manager_->AddUse(style);
  }
  void Give(uint32_t style) {
    if (style != kNoStyle && manager_) manager_->ReleaseUse(style);
  }
  void Use(const std::array<uint32_t, 4>& styles) {
    for (const uint32_t style : styles) Take(style);
  }

  // The uses of stored entries are counted at this manager and go back to whichever one is set at
  // that time, so the source belongs in place before the first entry is added.
  COrvSmartPtr<IOrvStyleManager> manager_;
  EntryList<StyledEntry> entries_;
};

}  // namespace

HRESULT CreatePath(IOrvPath** out) {
  if (!out) return E_INVALIDARG;
  auto* path = new (std::nothrow) COrvPath;
  *out = path;
  if (!path) return E_OUTOFMEMORY;
  path->AddRef();
  return S_OK;
}

HRESULT CreatePathWithStyles(IOrvPathWithStyles** out, IUnknown* style_source) {
  if (!out) return E_INVALIDARG;
  auto* path = new (std::nothrow) COrvPathWithStyles;
  *out = path;
  if (!path) return E_OUTOFMEMORY;
  path->AddRef();
  // Without a source the path works with no manager: styles are kept but not counted, and the
  // bounds look up pens with a null manager.
  if (style_source) path->SetStyleSource(style_source);
  return S_OK;
}
