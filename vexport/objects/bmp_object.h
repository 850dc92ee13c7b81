// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap object: a picture of the document's shared bitmap store shown inside four corners.
// It holds one reference on its store entry and never owns pixels; every change of the picture
// (mirroring, rotation, replacement) enters a new image into the store and moves the reference
// there. Its stored form is the corners' form, then the entry's index and a reserved value.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "kba/kim_transparency.h"
#include "vexport/objects/kw_object_4p.h"

namespace vexport {

class CBitmapManager;

constexpr uint32_t kTypeBitmapObject = 9;

class CBmpObj : public CKWObject4P {
 public:
  ~CBmpObj() override;
  uint32_t GetType() override { return kTypeBitmapObject; }
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;
  // One record of type 55: the frame of the corners and the ramp, shadow and picture as styles;
  // nothing (1) when the object may not be exported alone or the picture cannot be sent.
  int32_t Export(IOrvTransportCore* core, void* style_map, const POINT* origin) override;
  // The base answer when it has one; else the bounds and 1 for a transparent picture.
  int32_t GetTransparencyRect(tagBOUNDRECT* rect) override;
  // Mode 0 counts one more use of the entry; mode 1 moves a full copy of the picture into the
  // target document's store.
  void OnDocumentChange(int32_t mode, CKWDoc* from, CKWDoc* to) override;
  // Silhouette (mode 1): the picture's mask, else its box, in black. Otherwise the shadow, then
  // the picture by the context's quality: its corner outline (wire frame), a grey hatch (fast),
  // or the image in the context's colour plate. Without a picture a crossed box.
  int32_t DrawContent(HDC dc, const view::CMapper* mapper, const RECT* update, const view::ShapeContext* context,
                      int32_t mode) override;
  // Modes 0 and 1 as the base; otherwise the cached picture into the geometry's device box,
  // copied (mode 3) or inverted onto the device (other modes); nothing without a cache.
  void DrawDraft(HDC dc, const view::CMapper* mapper, const RECT* clip, int32_t count, int32_t mode) override;
  // For modes 2 (inverted) and 3: the picture at the geometry's device size when that holds
  // fewer than 100,000 bytes of pixels, else the picture itself when it is that small, else
  // shrunk by fifths until it is.
  void BuildDraftCache(const view::CMapper* mapper, int32_t mode) override;
  void FreeDraftCache() override;
  void EndTrack() override;
  // Inside the quadrilateral of the corners.
  int32_t HitTest(POINT point, const view::CMapper* mapper, uint32_t flags) override;
  void Select(int32_t on, tagSELECTINFO* selection) override;
  // Corners mapped, then the picture flipped where the corners crossed over.
  void Scale(const RECT& from, const RECT& to, const UndoLocation* where) override;
  // About a vertical or a horizontal line only: the picture flipped with the corners.
  void Mirror(POINT a, POINT b, const UndoLocation* where) override;
  // The corners and angles turn; the picture gets the display angle of the object's angle.
  void Rotate(POINT centre, float angle, const UndoLocation* where) override;
  void Skew(int32_t, const RECT&, const POINT[4], const UndoLocation*) override {}
  void Distort(const POINT[4], const POINT[4], const UndoLocation*) override {}

  // Enters the image (which the store takes over) in place of the present one; 1 done, 0 with
  // the old entry kept and the image still the caller's.
  int32_t SetImage(HIMAGE image);
  // Refers to another entry of the store.
  void SetBitmapId(uint32_t id);
  uint32_t GetBitmapId() const { return bitmap_id_; }
  // The picture of the entry, or 0 (the store keeps it).
  HIMAGE Image();
  // A DIB section wrapped as the picture without copying, with a 1-bit mask section as its
  // transparency and `count` transparent colour keys. 0, or E_OUTOFMEMORY when a wrap fails or
  // the store refuses the picture (the caller keeps its sections).
  HRESULT ReplaceBitmap(HBITMAP bitmap, HBITMAP mask, int32_t count, const tagKimTransparentKey* keys);
  // Undo of a flip and of a rotation: the present state recorded, the given one taken.
  void RestoreFlip(const POINT corners[4], const UndoLocation* where, int32_t horizontal, int32_t vertical);
  void RestoreRotation(const POINT corners[4], const UndoLocation* where, float angle, int32_t ramp_angle);

 private:
  // The geometry rectangle in device pixels; false when it cannot be mapped.
  bool GeometryOnDevice(const view::CMapper* mapper, RECT* device);
  // The owning document's store with a reference added, or null.
  CBitmapManager* Store();
  // Enters `image` and moves the reference there; false (the image still the caller's) when it
  // cannot.
  bool TakeImage(HIMAGE image);
  // A full copy of the picture flipped (1 columns, 2 rows, 3 both) takes its place.
  void FlipPicture(int32_t kind);
  // A full copy of the picture with the display angle takes its place.
  void TurnPicture(int32_t display_angle);
  // Flips the picture where the corners crossed over and squares the corners again.
  void CheckMirroring();
  // The corners become the axis-aligned box of the four.
  void NormaliseCorners();
  void PushFlipUndo(const UndoLocation* where, int32_t horizontal, int32_t vertical);
  void PushRotationUndo(const UndoLocation* where);
  void DrawShadow(HDC dc, const view::CMapper* mapper, const view::ShapeContext* context, HIMAGE image,
                  const RECT& device, POINT offset);
  // The image (or a copy of it) into the device rectangle: through the context's device bitmap
  // when it is transparent, else as the context's colour plate.
  static void DrawImage(HDC dc, HIMAGE image, RECT device, const RECT* update, const view::ShapeContext* context);

  uint32_t bitmap_id_ = 0;
  uint32_t reserved_ = 0;
  int32_t rotation_pending_ = 0;
  HIMAGE draft_cache_ = 0;
  // 1 the cache has the device size, 2 it was shrunk, 3 it is a full copy of the picture.
  int32_t draft_cache_mode_ = 0;
};

}  // namespace vexport
