// SPDX-License-Identifier: GPL-3.0-or-later
// A compound path: a group whose members' outlines are drawn together as one poly-polygon with
// the group's own fill, pen and shadow, so that overlapping members cut holes by the alternate
// rule, and which is sent as one curve-line record with a polyline per member. Its members
// draw and export nothing on their own.
#pragma once

#include <cstdint>

#include "vexport/objects/obj_group.h"

namespace vexport {

class CPPGroup : public CObjGroup {
 public:
  uint32_t GetType() override { return kTypePathGroup; }
  // The shadow (when there is one) and then the members' outlines as one poly-polygon (mode 1:
  // all black). 1.
  int32_t DrawContent(HDC dc, const view::CMapper* mapper, const RECT* update, const view::ShapeContext* context,
                      int32_t mode) override;
  // One curve-line record, a polyline per member of two nodes or more, with the group's styles:
  // members that are neither poly-lines nor artistic text are turned into curves for good
  // first, degenerate ones left out. 1 without any curve sent, else 0.
  int32_t Export(IOrvTransportCore* core, void* style_map, const POINT* origin) override;
  // Counted as a grouped group inside a group, else as a group and as a compound path.
  void Select(int32_t on, tagSELECTINFO* selection) override;
};

}  // namespace vexport
