// SPDX-License-Identifier: GPL-3.0-or-later
// The metafile object: a Windows metafile stretched into four corners. It plays the metafile
// record by record, mapping every coordinate itself from the metafile's window onto the
// corners, so that a silhouette or a colour plate can recolour the pens and brushes of each
// record. It stores the metafile's bytes after the corners and its window.
#pragma once

#include <cstdint>

#include "platform/gdi/metafile.h"
#include "vexport/objects/kw_object_4p.h"

namespace vexport {

constexpr uint32_t kTypeMetafileObject = 29;

class CWmfObj : public CKWObject4P {
 public:
  ~CWmfObj() override;
  uint32_t GetType() override { return kTypeMetafileObject; }
  // The window and the metafile's bytes follow the corners. A metafile whose bytes cannot be
  // fetched whole fails the save (E_FAIL) rather than storing an empty picture.
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;
  // One record of type 57: the frame of the corners, a copy of the metafile that the receiver
  // takes over and the window; the ramp as its only style. The object keeps its own metafile, so
  // an export loses nothing of the document.
  int32_t Export(IOrvTransportCore* core, void* style_map, const POINT* origin) override;
  // Without a metafile a crossed box; a wire frame draws nothing, fast drawing a grey hatch.
  int32_t DrawContent(HDC dc, const view::CMapper* mapper, const RECT* update, const view::ShapeContext* context,
                      int32_t mode) override;
  int32_t HitTest(POINT point, const view::CMapper* mapper, uint32_t flags) override;
  void Select(int32_t on, tagSELECTINFO* selection) override;
  // About a vertical or a horizontal line only.
  void Mirror(POINT a, POINT b, const UndoLocation* where) override;
  void Rotate(POINT, float, const UndoLocation*) override {}
  void Skew(int32_t, const RECT&, const POINT[4], const UndoLocation*) override {}
  void Distort(const POINT[4], const POINT[4], const UndoLocation*) override {}
  // The poly-lines, rectangles and bitmap objects the records draw, mapped from the window
  // onto the corners' box, take this object's place in its layer (the first in its node);
  // this object goes into an undo record or is released. Null, nothing changed, when no
  // record draws one of them.
  CKWObject* ConvertToCurve(const UndoLocation* where) override;

  // Takes the metafile over with its window (left, top, right, bottom).
  void SetMetafile(HMETAFILE metafile, const int32_t window[4]);
  HMETAFILE Metafile() const { return metafile_; }
  const int32_t* Window() const { return window_; }

 private:
  void DropMetafile();

  int32_t window_[4] = {0, 0, 1000, 1000};
  HMETAFILE metafile_ = nullptr;
};

// The colour a silhouette (mode 1) or a colour plate (colour mode 2 to 5: the cyan, magenta,
// yellow or black amount as a grey, ink dark) gives a metafile's pen or brush colour.
COLORREF WmfSeparationColor(COLORREF color, int32_t mode, int32_t colour_mode);

}  // namespace vexport
