// SPDX-License-Identifier: GPL-3.0-or-later
// The records the document object's faces exchange with their clients: object handles,
// rectangles in a user unit, the page setup, the drawing and printing options and the print
// record; and the faces' own result codes.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

namespace vexport {

class CKWObject;
class CNode;

// A layer of a page (layer node and page), a detached object (object only) or a placed object
// (all four). The caller owns the memory; the faces fill it.
struct tagORVPOSITION {
  CNode* layer;
  CNode* page;
  CNode* node;
  CKWObject* object;
};
static_assert(sizeof(tagORVPOSITION) == 32);

// A rectangle in the user unit of the mapper given with it.
struct tagORVRECTD {
  double x1, x2;  // left, right
  double y1, y2;  // top, bottom
};

// The page setup; SetDocInfo writes the groups its mask names.
struct tagORVDOCINFO {
  uint32_t paper_color;  // 0x00BBGGRR, mask 0x01
  int32_t unit_index;    // 0x02
  float paper_width, paper_height;  // inches, 0x04
  int32_t landscape;                // 0x08
  float margin_left, margin_right, margin_top, margin_bottom;  // inches, 0x10
  float origin_x, origin_y;                                    // inches, 0x20
};
static_assert(sizeof(tagORVDOCINFO) == 44);

// Nine switches of DrawPage.
struct tagORVDRAWOPTIONS {
  int32_t option[9];
};

// The options of PrintPages: a scale, twelve switches, copies and first page packed in one word
// (copies in the high 16 bits), the last page.
struct tagORVPRINTOPTIONS {
  float scale;
  int32_t option[12];
  uint32_t copies_and_first;
  int32_t last_page;
};
static_assert(sizeof(tagORVPRINTOPTIONS) == 60);

// A print job: flags, scale in per cent, copies, the page range, the sheet count a counting run
// fills (in poster runs the tile column and row), the extra drawing value.
struct tagORVPRINTRECORD {
  int32_t flags;
  float scale;
  int32_t copies;
  int32_t first_page;
  int32_t last_page;
  int32_t sheet_count;
  int32_t tile_row;
  int32_t extra;
};
static_assert(sizeof(tagORVPRINTRECORD) == 32);

// The output description of page drawing; the faces set and read only its first field, the
// kind of target.
struct tagORVRENDERINFO;
constexpr uint16_t kRenderBitmap = 2;
constexpr uint16_t kRenderMetafile = 4;
constexpr uint16_t kRenderEnhMetafile = 5;
inline void SetRenderKind(tagORVRENDERINFO* info, uint16_t kind) { *reinterpret_cast<uint16_t*>(info) = kind; }
inline uint16_t RenderKind(const tagORVRENDERINFO* info) { return *reinterpret_cast<const uint16_t*>(info); }

// The faces' own failures.
constexpr HRESULT kLayerExists = static_cast<HRESULT>(0xE0000001);
constexpr HRESULT kNoSuchLayer = static_cast<HRESULT>(0xE0000002);
constexpr HRESULT kLastLayer = static_cast<HRESULT>(0xE0000003);
constexpr HRESULT kBufferTooSmall = static_cast<HRESULT>(0xE0000005);

// Content flags of page drawing.
constexpr uint32_t kContentSelectedOnly = 1;
constexpr uint32_t kContentNoMaster = 2;

}  // namespace vexport
