// SPDX-License-Identifier: GPL-3.0-or-later
// The undo record of a style change: the style an object had before, set again when the record
// is applied (which records the style replaced then, while the document records).
#pragma once

#include <cstdint>

#include "vexport/model/styles.h"
#include "vexport/model/undo.h"

namespace vexport {

enum StyleUndoKind : int16_t {
  kStyleUndoFill = 1,
  kStyleUndoPen = 2,
  kStyleUndoShadow = 3,
  kStyleUndoTransparency = 10,  // the fill reference holds the ramp; none removes it
};

class CUndoStyle : public CUndoBase {
 public:
  ~CUndoStyle() override;
  uint32_t GetType() override { return kTypeUndoStyle; }
  void Apply(tagBOUNDRECT* redraw, int32_t* changed) override;

  // Keeps a copy of the style of the kind's role (a null style: none).
  void SetFill(int16_t kind, const CFillStyle* fill);
  void SetPen(const CPenStyle* pen);
  void SetShadow(const CShadowStyle* shadow);
  int16_t Kind() const { return kind_; }
  const CFillStyle* Fill() const { return fill_; }
  const CPenStyle* Pen() const { return pen_; }
  const CShadowStyle* Shadow() const { return shadow_; }

 private:
  int16_t kind_ = 0;
  CFillStyle* fill_ = nullptr;
  CPenStyle* pen_ = nullptr;
  CShadowStyle* shadow_ = nullptr;
};

}  // namespace vexport
