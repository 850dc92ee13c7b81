// SPDX-License-Identifier: GPL-3.0-or-later
// The tone filters that the adjustment brush paints: brightness, contrast and gamma change
// every channel through one table, saturation mixes the three colour channels through a
// 3 x 4 matrix. Each computes a tile from the source tile under it, in the source's type;
// the table or matrix is built once, before the first tile.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/tie/filter.h"

class CTIEFilter_LUTBase : public CTIEFilterSimpleBase {
 public:
  // 8 bits a channel builds an 8-bit table, 16 bits a 16-bit one; E_INVALIDARG otherwise.
  HRESULT Prepare() override;
  // Every channel of the tile through the table; E_FAIL for a type without a table.
  HRESULT Apply(STIEImageDataBufferEx& source, STIETileBuffer& destination) override;

 protected:
  CTIEFilter_LUTBase(STIEManagers managers, ITIETiled* source, int32_t parameter);
  // Value i of the table for t = i / maximum (maximum 255 or 65535), before truncation and
  // clamping.
  virtual float Transfer(float t, float maximum) const = 0;

  const int32_t parameter_;

 private:
  HRESULT BuildTable8();
  HRESULT BuildTable16();
  HRESULT BuildTable(int32_t maximum);

  int32_t levels_count_ = 0;
  std::vector<int32_t> levels_;
  std::vector<int32_t> values_;
};

// b = parameter / 100: below 0 scales towards black, above 0 moves towards white.
class CTIEFilter_Brightness : public CTIEFilter_LUTBase {
 public:
  CTIEFilter_Brightness(STIEManagers managers, ITIETiled* source, int32_t parameter);

 protected:
  float Transfer(float t, float maximum) const override;
};

// An S-curve about the middle: -100 gives the middle everywhere, 100 almost a threshold.
class CTIEFilter_Contrast : public CTIEFilter_LUTBase {
 public:
  CTIEFilter_Contrast(STIEManagers managers, ITIETiled* source, int32_t parameter);

 protected:
  float Transfer(float t, float maximum) const override;
};

// A power curve: 100 the exponent 1/10 (brighter mid-tones), -100 the exponent 10.
class CTIEFilter_Gamma : public CTIEFilter_LUTBase {
 public:
  CTIEFilter_Gamma(STIEManagers managers, ITIETiled* source, int32_t parameter);

 protected:
  float Transfer(float t, float maximum) const override;
};

class CTIEFilter_ColorTwistBase : public CTIEFilterSimpleBase {
 public:
  HRESULT Prepare() override { return BuildMatrix(); }
  // The tile's pixels through the matrix; E_INVALIDARG for grey and float sources.
  HRESULT Apply(STIEImageDataBufferEx& source, STIETileBuffer& destination) override;

 protected:
  CTIEFilter_ColorTwistBase(STIEManagers managers, ITIETiled* source, int32_t parameter);
  virtual HRESULT BuildMatrix() = 0;

  const int32_t parameter_;
  // Row r gives output channel r from input channels 0, 1, 2 (as stored: blue, green, red)
  // and a constant.
  float matrix_[3][4] = {};
};

// x = parameter / 150: each channel moves by x times its distance from the mean of the other
// two; -100 gives every channel the mean of the three.
class CTIEFilter_Saturation : public CTIEFilter_ColorTwistBase {
 public:
  CTIEFilter_Saturation(STIEManagers managers, ITIETiled* source, int32_t parameter);

 protected:
  HRESULT BuildMatrix() override;
};
