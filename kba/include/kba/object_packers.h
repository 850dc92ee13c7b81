// SPDX-License-Identifier: GPL-3.0-or-later
// Object records without objects: each packer writes one transport record (a rectangle, a line,
// a group marker, a text frame) into the caller's buffer, and each sender packs the same record
// and hands it to a receiver, a document's transport core or any transport side, so that a
// calendar, a page layout or an import builds pages the way a loaded file is fed in. The text
// preparers turn a text-frame record into the placement and frame matrix that layout needs.
//
// Every packer follows one protocol: a null buffer returns the size the record needs; a
// capacity below it returns 0 and writes nothing; otherwise the record is zeroed, filled and its
// size returned. Sizes and offsets are part of the record format.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/styles.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

struct tagTRANSFORMMATRIX2D;

#pragma pack(push, 1)
// Where a text frame's text goes: the frame's flags, its packed baseline (inside the record it
// was prepared from), three of its corners and its nominal size.
struct tagTEXTPLACEMENT {
  uint32_t flags;
  uint8_t* baseline;
  POINT p0;
  POINT p1;
  POINT p3;
  int32_t width;
  int32_t height;
};
#pragma pack(pop)
static_assert(sizeof(tagTEXTPLACEMENT) == 44);

extern "C" {
KBA_API uint32_t objPackRectangle(void* buffer, uint32_t capacity, uint32_t pen, uint32_t fill, uint32_t shadow,
                                  uint32_t transparency, const POINT* p0, const POINT* p1, const POINT* p2,
                                  const POINT* p3, uint32_t corner_flags, float radius);
KBA_API uint32_t objPackRectangleSimple(void* buffer, uint32_t capacity, uint32_t pen, uint32_t fill, uint32_t shadow,
                                        uint32_t transparency, int left, int top, int right, int bottom,
                                        uint32_t corner_flags, float radius);
KBA_API uint32_t objPackCurveSimpleLine(void* buffer, uint32_t capacity, uint32_t pen, uint32_t fill, uint32_t shadow,
                                        uint32_t transparency, const POINT* a, const POINT* b);
KBA_API uint32_t objPackBeginGroup(void* buffer, uint32_t capacity);
KBA_API uint32_t objPackEndGroup(void* buffer, uint32_t capacity);
KBA_API uint32_t objPackTextFrame(void* buffer, uint32_t capacity, uint32_t shadow, uint32_t transparency,
                                  uint32_t text_style, const POINT* p0, const POINT* p1, const POINT* p2,
                                  const POINT* p3, uint32_t flags);

// Each sends its record to the receiver: through its transport core when it has one, else
// through its transport side; the receiver's answer, or E_INVALIDARG for a receiver with
// neither (or null).
KBA_API HRESULT objTransportRectangle(IUnknown* receiver, void* context, uint32_t transport_flags, uint32_t pen,
                                      uint32_t fill, uint32_t shadow, uint32_t transparency, const POINT* p0,
                                      const POINT* p1, const POINT* p2, const POINT* p3, uint32_t corner_flags,
                                      float radius);
KBA_API HRESULT objTransportRectangleSimple(IUnknown* receiver, void* context, uint32_t transport_flags, uint32_t pen,
                                            uint32_t fill, uint32_t shadow, uint32_t transparency, int left, int top,
                                            int right, int bottom, uint32_t corner_flags, float radius);
KBA_API HRESULT objTransportCurveSimpleLine(IUnknown* receiver, void* context, uint32_t transport_flags, uint32_t pen,
                                            uint32_t fill, uint32_t shadow, uint32_t transparency, const POINT* a,
                                            const POINT* b);
KBA_API HRESULT objTransportBeginGroup(IUnknown* receiver, void* context, uint32_t transport_flags);
KBA_API HRESULT objTransportEndGroup(IUnknown* receiver, void* context, uint32_t transport_flags);
// The page and layer into which the records that follow go.
KBA_API HRESULT objTransportActivePos(IUnknown* receiver, void* context, uint32_t transport_flags, int page,
                                      int layer);
KBA_API HRESULT objTransportTextFrame(IUnknown* receiver, void* context, uint32_t transport_flags, uint32_t shadow,
                                      uint32_t transparency, uint32_t text_style, const POINT* p0, const POINT* p1,
                                      const POINT* p2, const POINT* p3, uint32_t flags);
// A metafile object record (type 57) whose picture is a metafile handle of this process: the
// only way such a record is taken. The record passes the transport's record check, and its
// handle must name a live metafile of the kind its `enhanced` word gives in this process's
// handle table; then the metafile is replayed into the receiver as a closed group of shapes and
// deleted. E_INVALIDARG for an unsound record or one of another type, E_HANDLE (the handle left
// as it is) for a handle that names no such metafile, else the replay's answer.
KBA_API HRESULT objTransportMetafile(IUnknown* receiver, void* context, uint32_t transport_flags,
                                     const tagORVTRANSPORTHEADER_RT* record);

// The placement of a text-frame record; nothing for a null pointer.
KBA_API void textPreparePlacement(tagTEXTPLACEMENT* placement, const tagORVTRANSPORTHEADER_RT* record);
// The frame matrix of a placement (scale to the nominal size, skew, rotation, translation to p0)
// and, each when asked for, whether the frame is uniform, its uniform scale and its angle.
KBA_API void textPrepareFrameMatrix(const tagTEXTPLACEMENT* placement, tagTRANSFORMMATRIX2D* matrix,
                                    int* is_uniform, float* uniform_scale, float* angle);
// The inverse of the frame matrix; the inversion's answer (0 when the frame is degenerate).
KBA_API int textPrepareInvFrameMatrix(const tagTEXTPLACEMENT* placement, tagTRANSFORMMATRIX2D* matrix);
}
