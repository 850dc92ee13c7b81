// SPDX-License-Identifier: GPL-3.0-or-later
// Mapping between device pixels and user units for a page fitted into a device rectangle (the
// document object's small stateless mapping face), and the placing of inserted content in a
// destination rectangle.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"
#include "vexport/model/face_records.h"

DEFINE_GUID(IID_IExportToDCMapper, 0x99CB2618, 0x0709, 0x11D0, 0x94, 0x6A, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

namespace vexport {

// A nonzero direction maps device to user (the doubles are written), zero user to device (the
// integers are written, truncated toward zero).
struct IExportToDCMapper : IUnknown {
  virtual HRESULT MapPoint(const RECT* device, const tagORVRECTD* source, POINT* pixels, double* user,
                           int32_t direction) = 0;
  virtual HRESULT MapRect(const RECT* device, const tagORVRECTD* source, RECT* pixels, tagORVRECTD* user,
                          int32_t direction) = 0;
  virtual HRESULT MapSize(const RECT* device, const tagORVRECTD* source, SIZE* pixels, double* user,
                          int32_t direction) = 0;
};

// The page fills the device rectangle's width or height, whichever the larger scale (user
// units per pixel) gives, centred in the other direction. Every operation answers E_INVALIDARG
// for a null pointer; the device rectangle must have a nonzero width and height.
class CExportToDCMapper final : public IExportToDCMapper {
 public:
  explicit CExportToDCMapper(IUnknown* outer) : outer_(outer) {}
  HRESULT QueryInterface(REFIID iid, void** object) override { return outer_->QueryInterface(iid, object); }
  ULONG AddRef() override { return outer_->AddRef(); }
  ULONG Release() override { return outer_->Release(); }
  HRESULT MapPoint(const RECT* device, const tagORVRECTD* source, POINT* pixels, double* user,
                   int32_t direction) override;
  HRESULT MapRect(const RECT* device, const tagORVRECTD* source, RECT* pixels, tagORVRECTD* user,
                  int32_t direction) override;
  HRESULT MapSize(const RECT* device, const tagORVRECTD* source, SIZE* pixels, double* user,
                  int32_t direction) override;

 private:
  IUnknown* outer_;
};

// How inserted content is placed in the destination rectangle.
enum PlaceMode : int32_t {
  kPlaceQuarterInset = 0,  // a quarter inset of the destination
  kPlaceAspect = 1,        // half the destination's width with the content's aspect ratio
  kPlaceExactSize = 2,     // the content's size
  kPlaceGiven = 3,         // the content's rectangle
};

// The rectangle inserted content takes in `destination`, at `anchor` (its top-left corner)
// when given; without content the quarter inset. 1 for the four modes; 0 otherwise, and when
// the rectangle would not fit in 32-bit coordinates.
int32_t PlaceInsertedContent(const RECT& destination, const POINT* anchor, const RECT* content, int32_t mode,
                             RECT* result);

}  // namespace vexport
