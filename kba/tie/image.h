// SPDX-License-Identifier: GPL-3.0-or-later
// The concrete tiled objects of a document: colour images and one-channel masks (alpha), with
// copies for undo, replacement, conversion and the mask operations of the selection.
#pragma once

#include "kba/export.h"

#include <cstdint>

#include "kba/tie/tiled.h"

enum ETIEAlphaCoverage : int32_t {
  TIEAlphaCoverage_None = 0,     // nothing of the area is covered
  TIEAlphaCoverage_Full = 1,     // all of it is at the full value
  TIEAlphaCoverage_Partial = 2,
};

// How a buffer combines into a mask; the document's own operations follow the first four.
enum ETIESelectionOperation : int32_t {
  TIESelectionOperation_Replace = 0,
  TIESelectionOperation_Add = 1,
  TIESelectionOperation_Subtract = 2,
  TIESelectionOperation_Intersect = 3,
  TIESelectionOperation_Invert = 4,
  TIESelectionOperation_SelectAll = 5,
  TIESelectionOperation_SelectNone = 6,
};

class ITIEImage : public virtual ITIETiledWTM {
 public:
  // A new object over the same tile manager, showing this one's pixels (shareTiles) or reading
  // zero; handed out with its one reference. E_FAIL and null when it cannot be made.
  virtual HRESULT QueryCopy(ITIEImage** copy, int shareTiles, const wchar_t* name, int tag) = 0;
  // Becomes a copy of another image; E_INVALIDARG for an object that is not an image.
  virtual HRESULT Replace(ITIEImage* source) = 0;
  virtual HRESULT ConvertToType(TIEImageBufferType format) = 0;

 protected:
  ~ITIEImage() = default;
};

class ITIEAlpha : public virtual ITIETiledWTM {
 public:
  // E_INVALIDARG for a format of more than one channel.
  virtual HRESULT ConvertToType(TIEImageBufferType format) = 0;
  // As an image's, also taking over the faking flag.
  virtual HRESULT QueryCopy(ITIEAlpha** copy, int shareTiles, const wchar_t* name, int tag) = 0;
  // Shows the source moved by the offset: pixel (x, y) takes the source's (x − dx, y − dy).
  virtual HRESULT Replace(POINT offset, ITIEAlpha* source, int detectUniform) = 0;
  // Becomes a copy of another mask, faking flag included.
  virtual HRESULT Replace(ITIEAlpha* source, int detectUniform) = 0;
  // From tile storage alone: a stored tile counts as partial whatever its pixels.
  virtual ETIEAlphaCoverage GetAlphaCoverage() = 0;
  virtual ETIEAlphaCoverage GetAlphaCoverage(const RECT& rect) = 0;
  // Narrows the rectangle to the content of the tiles it touches: whole tiles, or with
  // `exact` (8-bit masks) the pixels of the edge tiles. S_FALSE without content.
  virtual HRESULT GetBoundingRect(RECT& rect, int exact) = 0;
  // Combines the buffer's region, at its position, into the mask.
  virtual HRESULT ModifyAlpha(STIEImageDataBufferEx* buffer, ETIESelectionOperation operation) = 0;
  virtual HRESULT InvertAlpha() = 0;
  // Set, the empty mask stands for everything selected.
  virtual int IsFakingFullyOpaque() = 0;
  // Sets the flag when the mask is empty, clears it otherwise.
  virtual HRESULT TrySetFakingFullyOpaque() = 0;
  virtual HRESULT ResetFakingFullyOpaque() = 0;

 protected:
  ~ITIEAlpha() = default;
};

class KBA_API CTIEImage : public virtual ITIEImage, public CTIETiledWTMBase {
 public:
  CTIEImage(STIEManagers managers, const wchar_t* name, int tag);
  // A failed creation leaves the object empty.
  CTIEImage(STIEManagers managers, int width, int height, TIEImageBufferType format, const wchar_t* name, int tag);
  ~CTIEImage() override;

  // Any failure is E_FAIL.
  HRESULT Create(int width, int height, TIEImageBufferType format) override;
  void Free() override;

  HRESULT QueryCopy(ITIEImage** copy, int shareTiles, const wchar_t* name, int tag) override;
  HRESULT Replace(ITIEImage* source) override;
  HRESULT ConvertToType(TIEImageBufferType format) override;
};

class KBA_API CTIEAlpha : public virtual ITIEAlpha, public CTIETiledWTMBase {
 public:
  CTIEAlpha(STIEManagers managers, const wchar_t* name, int tag);
  CTIEAlpha(STIEManagers managers, int width, int height, TIEImageBufferType format, const wchar_t* name, int tag);
  ~CTIEAlpha() override;

  // Always one channel of the format's depth (0x803 gives 0x801).
  HRESULT Create(int width, int height, TIEImageBufferType format) override;
  void Free() override;

  HRESULT ConvertToType(TIEImageBufferType format) override;
  HRESULT QueryCopy(ITIEAlpha** copy, int shareTiles, const wchar_t* name, int tag) override;
  HRESULT Replace(POINT offset, ITIEAlpha* source, int detectUniform) override;
  HRESULT Replace(ITIEAlpha* source, int detectUniform) override;
  ETIEAlphaCoverage GetAlphaCoverage() override;
  ETIEAlphaCoverage GetAlphaCoverage(const RECT& rect) override;
  HRESULT GetBoundingRect(RECT& rect, int exact) override;
  HRESULT ModifyAlpha(STIEImageDataBufferEx* buffer, ETIESelectionOperation operation) override;
  HRESULT InvertAlpha() override;
  int IsFakingFullyOpaque() override { return faking_; }
  HRESULT TrySetFakingFullyOpaque() override;
  HRESULT ResetFakingFullyOpaque() override;

 private:
  // The tile range a rectangle touches, clipped to the grid; false when it is empty.
  bool TileRange(const RECT& rect, RECT* range);
  // Combines one tile's part of a buffer into the mask.
  void ModifyTile(int tx, int ty, const RECT& rect, const uint8_t* first, const STIEImageDataBufferEx& buffer,
                  ETIESelectionOperation operation);
  // The exact margins of the content of the edge tiles of `box` (a tile range).
  void ExactMargins(const RECT& box, int margins[4]);
  // Makes a locked tile a constant tile when it is uniformly 0 or full, unlocking it.
  void ReleaseAndShareIfUniform(STIETileBuffer& tile);

  int32_t faking_ = 0;
};

// A pair kept for undo; whoever fills a field hands over one reference, which the holder
// releases at its end.
class KBA_API CTIEImageAndAlpha : public CTIEReferenceable {
 public:
  CTIEImageAndAlpha();
  ~CTIEImageAndAlpha() override;

  ITIEImage* pImage = nullptr;
  ITIEAlpha* pAlpha = nullptr;
};
