// SPDX-License-Identifier: GPL-3.0-or-later
// The undo record of a style change: the style an object had before, set again when the record
// is applied (which records the style replaced then, while the document records). Kinds 1, 4
// and 7 keep a fill, 2, 5 and 8 a pen, 3, 6 and 9 a shadow, 10 a transparency ramp.
#pragma once

#include <cstdint>

#include "vexport/model/styles.h"
#include "vexport/model/undo.h"

namespace vexport {

class CArtText;
struct UndoLocation;

enum StyleUndoKind : int16_t {
  kStyleUndoFill = 1,
  kStyleUndoPen = 2,
  kStyleUndoShadow = 3,
  // An artistic text's own styles: its path's, then its letters'.
  kStyleUndoPathFill = 4,
  kStyleUndoPathPen = 5,
  kStyleUndoPathShadow = 6,
  kStyleUndoTextFill = 7,
  kStyleUndoTextPen = 8,
  kStyleUndoTextShadow = 9,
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
  // Tags the kept pen or shadow with an artistic text's kind of the same role.
  void SetKind(int16_t kind) { kind_ = kind; }
  int16_t Kind() const { return kind_; }
  const CFillStyle* Fill() const { return fill_; }
  const CPenStyle* Pen() const { return pen_; }
  const CShadowStyle* Shadow() const { return shadow_; }

 private:
  bool HasStyle() const;
  void ApplyToArtText(CArtText* text, const UndoLocation* where) const;

  int16_t kind_ = 0;
  CFillStyle* fill_ = nullptr;
  CPenStyle* pen_ = nullptr;
  CShadowStyle* shadow_ = nullptr;
};

}  // namespace vexport
