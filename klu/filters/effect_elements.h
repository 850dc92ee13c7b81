// SPDX-License-Identifier: GPL-3.0-or-later
// Filter elements of artistic effects and geometry: oil paint, pencil drawing, mosaic, waves,
// free rotation, a soft drop shadow on an enlarged canvas, and a compute shader over the page
// (without shader support on this platform it passes the page through unchanged).
#pragma once

#include "klu/filters/filter_base.h"

class CFE_Oilify : public CFilterBaseClass {
 public:
  CFE_Oilify();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
};

class CFE_Pencil : public CFilterBaseClass {
 public:
  CFE_Pencil();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
};

class CFE_Pixelize : public CFilterBaseClass {
 public:
  CFE_Pixelize();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
};

class CFE_Waves : public CFilterBaseClass {
 public:
  CFE_Waves();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
};

class CFE_Rotate : public CFilterBaseClass {
 public:
  CFE_Rotate();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
  bool WantsBlankTarget() override { return false; }
};

class CFE_SoftShadow : public CFilterBaseClass {
 public:
  CFE_SoftShadow();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  bool WantsBlankTarget() override { return false; }
  // Where the shadow and the picture go along one axis and how much larger the canvas gets.
  struct Layout {
    int shadow, picture, growth;
  };
  static Layout LayoutAlong(int shift, int blur);
};

class CFE_HLSL : public CFilterBaseClass {
 public:
  CFE_HLSL();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};
