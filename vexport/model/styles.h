// SPDX-License-Identifier: GPL-3.0-or-later
// The pen, fill and shadow styles every drawing object owns: their fields, copies that own
// their colours, their stored form, and the accessors that drawing code reads and changes (a
// fill's type, centre, angle and bands, its main colour and gradient stops with the colour at a
// position, its tiling settings; a pen's kind, width, line ends and colour). None of the
// accessors tells the style's owner.
//
// Pen and fill begin with the same four leading words (a fill's type, centre x, centre y and
// angle; a pen's kind, width, start and end line ends): the accessors of CStyleWords read and
// write the word at its place in either style. Its GetType is the first word; the stored type
// code stays with the object base's GetType, which CStyleCode answers for both styles.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/kim.h"
#include "vexport/model/multi_color.h"
#include "vexport/model/style_faces.h"

namespace vexport {

class CBitmapManager;
class CKWDoc;

constexpr uint32_t kTypeFillStyle = 12;
constexpr uint32_t kTypePenStyle = 22;
constexpr uint32_t kTypeShadowStyle = 24;

class CStyleCode : public CObjBase {
 public:
  uint32_t GetType() override { return code_; }

 protected:
  explicit CStyleCode(uint32_t code) : code_(code) {}
  CStyleCode(const CStyleCode& source) : CObjBase(), code_(source.code_) {}
  // A style's class, and so its code, stays what it is.
  CStyleCode& operator=(const CStyleCode&) { return *this; }

 private:
  uint32_t code_;
};

class CStyleWords : public CStyleCode {
 public:
  CStyleWords(const CStyleWords& source) : CStyleCode(source), owner_(source.owner_) { CopyWords(source); }
  CStyleWords& operator=(const CStyleWords& source);

  int32_t GetType() const { return words_[0]; }
  void SetKind(int32_t v) { words_[0] = v; }
  int32_t GetParamA() const { return words_[1]; }
  void SetParamA(int32_t v) { words_[1] = v; }
  int32_t GetParamC() const { return words_[2]; }
  void SetParamC(int32_t v) { words_[2] = v; }
  int32_t GetParamB() const { return words_[3]; }

  // The drawing object whose face handed the style out (not owned).
  CObjBase* Owner() const { return owner_; }
  void SetOwner(CObjBase* owner) { owner_ = owner; }

 protected:
  CStyleWords(uint32_t code, int32_t first) : CStyleCode(code), words_{first, 0, 0, 0} {}
  void SetWord(int i, int32_t v) { words_[i] = v; }
  void SaveWords(CStream* stream) const;
  void LoadWords(CStream* stream);

 private:
  void CopyWords(const CStyleWords& source);

  int32_t words_[4];
  CObjBase* owner_ = nullptr;
};

class CFillStyle : public CStyleWords {
 public:
  enum Type { kNone = 0, kSolid = 1, kLinear = 2, kRadial = 3, kConic = 4, kCross = 5, kSquare = 6,
              kContour = 7, kBitmap = 8, kNoFill = 99 };

  CFillStyle() : CStyleWords(kTypeFillStyle, kNone) {}
  // A copy belongs to the same document and takes a use of its own of the bitmap entry (none
  // when that entry is gone); assigning gives back the use held before.
  CFillStyle(const CFillStyle& source);
  CFillStyle& operator=(const CFillStyle& source);
  // Gives back the bitmap use.
  ~CFillStyle() override;

  // Type, centre, angle, steps, the main colour; for a gradient its stops; then the bitmap
  // number and the nine parameters after it.
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;

  // Leaving the bitmap type gives the bitmap use back.
  void SetType(int32_t type);
  // The angle of a gradient, the fourth leading word.
  void SetParamA(int32_t angle) { SetWord(3, angle); }
  // The number of colour bands of a gradient.
  int32_t GetParamB() const { return step_count_; }
  void SetParamB(int32_t steps) { step_count_ = steps; }
  void GetParams(int32_t* type, int32_t* centre_x, int32_t* centre_y, int32_t* angle, int32_t* steps) const;

  void SetColor(const CColor* color) { color_ = *color; }
  CColor GetColor() const { return color_; }
  // What a new fill starts from: solid `color`, with a white-to-black ramp about the centre in
  // 20 bands and a new fill's image parameters.
  void SetStartingValues(const CColor& color);

  // After a Load in place of a fill: its loaded entry is kept as a copy of the loaded fill
  // keeps it (a use taken, the loaded use given back), so a number whose entry is gone
  // becomes 0.
  void SettleLoadedBitmap();
  // The 1-based entry of the fill's image in the document's bitmap store, 0 for none. The
  // fill holds one use of it; the document is the fill's parent.
  int32_t GetBitmapNumber() const { return bitmap_number_; }
  void SetBitmapNumber(int32_t number) { bitmap_number_ = number; }
  // Gives back the use held, then enters `image` into the document's store (an equal stored
  // image takes its place and `image` is deleted). No image leaves the fill without one. False when the store does not take it: the
  // fill is left without a bitmap and the image stays the caller's.
  bool SetBitmap(HIMAGE image);
  // The store's image of the held entry (still the store's); 0 without one.
  HIMAGE GetBitmap() const;
  // The size of that image; 0 and 0 without one.
  void GetBitmapSize(int32_t* width, int32_t* height) const;
  // Mode 0: a copy of the fill's object stays in its document and takes a further use (the
  // number becomes 0 when that fails). Mode 1: the fill moves from `from` to `to`, and a copy
  // of its image into `to`'s store; without an image in `from`'s store it keeps no bitmap.
  void TransferBitmap(int32_t mode, CKWDoc* from, CKWDoc* to);
  // Extras 1 to 9: reserved, tiled, two scales, two limits, tile width and height, keep aspect.
  void SetExtra(int index, int32_t value) { extras_[index - 1] = value; }
  int32_t GetExtra(int index) const { return extras_[index - 1]; }
  int32_t GetTiling() const { return extras_[1]; }
  int32_t GetTileWidth() const { return extras_[6]; }
  int32_t GetTileHeight() const { return extras_[7]; }
  int32_t GetKeepProportions() const { return extras_[8]; }

  // Keeps the stops ordered by position; a stop goes in front of those at its position or
  // later. With `unique`, a position already held takes no second stop.
  void AddColorStop(CColor color, uint32_t position, int32_t unique);
  uint32_t GetColorStopCount() const { return static_cast<uint32_t>(stops_.size()); }
  const ColorStop* GetColorStops() const { return stops_.data(); }
  void ClearColorStops() { stops_.clear(); }
  // The gradient's colour at a position from 0 to 100, counted from the end with `reverse`.
  COLORREF GetColorAt(int32_t position, int32_t reverse) const;

  void AdjustLightness(int32_t percent);
  // The main colour and every stop that refer to a deleted palette entry take the entry's own
  // values.
  void ResolveDeletedColors();
  // The fill's face, with a reference added.
  IOrvaneFillStyle* GetFace();

 private:
  bool IsGradient() const { return GetType() >= kLinear && GetType() <= kContour; }
  // The parent's store with a reference added, or null.
  CBitmapManager* Store() const;
  void ReleaseBitmap();
  // Takes a further use of the held entry; the number becomes 0 when that fails.
  void AddBitmapUse();

  XOrvaneFillStyle face_{this};
  int32_t step_count_ = 0;
  int32_t bitmap_number_ = 0;
  int32_t extras_[9] = {0, 0, 100, 100, 255, 0, 0, 0, 1};
  CColor color_;
  std::vector<ColorStop> stops_;
};

class CPenStyle : public CStyleWords {
 public:
  enum Kind { kSolid = 0, kNoLine = 99 };

  CPenStyle() : CStyleWords(kTypePenStyle, kNoLine) {}
  // A copy has a face of its own.
  CPenStyle(const CPenStyle& source) : CStyleWords(source), color_(source.color_) {}
  CPenStyle& operator=(const CPenStyle& source);
  // The end line-end kind, the fourth leading word, as the pen's face sets it.
  void SetEndKind(int32_t kind) { SetWord(3, kind); }

  // Kind, width, start and end line ends, the colour.
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;

  CColor GetColor() const { return color_; }
  void SetColor(CColor color) { color_ = color; }
  void AdjustLightness(int32_t percent) { color_.AdjustBright(percent); }
  // The pen's face, with a reference added.
  IOrvanePenStyle* GetFace();

 private:
  XOrvanePenStyle face_{this};
  CColor color_;
};

class CShadowStyle : public CObjBase {
 public:
  CShadowStyle() = default;
  CShadowStyle(const CShadowStyle& source) : CObjBase() { *this = source; }
  CShadowStyle& operator=(const CShadowStyle& source);

  uint32_t GetType() override { return kTypeShadowStyle; }
  // Mode, kind, x and y offsets, tint, the colour.
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;

  CColor GetColor() const { return color_; }
  void SetColor(const CColor& color) { color_ = color; }
  // 0: offsets in document units; 1: per cent of the object's size; others: no offset.
  int32_t GetOffsetMode() const { return offset_mode_; }
  void SetOffsetMode(int32_t mode) { offset_mode_ = mode; }
  // 0: none; 1: solid in the shadow colour; 2: the object's colours tinted.
  int32_t GetShadowKind() const { return shadow_kind_; }
  void SetShadowKind(int32_t kind) { shadow_kind_ = kind; }
  int32_t GetXOffset() const { return x_offset_; }
  void SetXOffset(int32_t x) { x_offset_ = x; }
  int32_t GetYOffset() const { return y_offset_; }
  void SetYOffset(int32_t y) { y_offset_ = y; }
  // Per cent, the brightness change of a tinted shadow.
  int32_t GetTint() const { return tint_; }
  void SetTint(int32_t tint) { tint_ = tint; }

  CObjBase* Owner() const { return owner_; }
  void SetOwner(CObjBase* owner) { owner_ = owner; }
  // The shadow's face, with a reference added.
  IOrvaneShadowStyle* GetFace();

 private:
  XOrvaneShadowStyle face_{this};
  int32_t offset_mode_ = 0;
  int32_t shadow_kind_ = 0;
  int32_t x_offset_ = 0;
  int32_t y_offset_ = 0;
  int32_t tint_ = 0;
  CColor color_;
  CObjBase* owner_ = nullptr;
};

}  // namespace vexport
