// SPDX-License-Identifier: GPL-3.0-or-later
// The retouching filters that brushes paint: red-eye removal (red pixels, or pixels near a
// picked colour, become a darkened grey of their own brightness with a soft edge) and smooth
// or sharpen (a square median, or a fixed 3 x 3 sharpening kernel below radius 1).
#pragma once

#include <cstdint>

#include "kba/tie/filter.h"

class CTIEFilter_RER : public CTIEFilterSimpleBase {
 public:
  // Mode 0 finds red pixels; any other mode pixels near `target` (a colour value, red in the
  // low byte), within a distance widened by `tolerance`, replaced darker the higher `strength`.
  CTIEFilter_RER(STIEManagers managers, ITIETiled* source, int32_t mode, int32_t target, int32_t tolerance,
                 int32_t strength);
  HRESULT Prepare() override { return S_OK; }
  HRESULT Apply(STIEImageDataBufferEx& source, STIETileBuffer& destination) override;

 private:
  const int32_t mode_;
  const int32_t target_;
  const int32_t tolerance_;
  const int32_t strength_;
};

class CTIEFilter_SmoothSharpen : public CTIEFilterSimpleBase {
 public:
  // Radius 1 or more: the median of the (2 radius + 1)-pixel square in the source's type;
  // below 1: the sharpening kernel on 8-bit pixels of the source's channel count.
  CTIEFilter_SmoothSharpen(STIEManagers managers, ITIETiled* source, int32_t radius);
  HRESULT Prepare() override { return S_OK; }
  // E_INVALIDARG for four-channel and float working types (and 16-bit ones when sharpening).
  HRESULT Apply(STIEImageDataBufferEx& source, STIETileBuffer& destination) override;

 private:
  const int32_t radius_;
  const int32_t window_;
};
