// SPDX-License-Identifier: GPL-3.0-or-later
// The markers of a group: `CBeginGroupObj` opens the group's run in a layer and stands for the
// whole group (its bounds, hit test, drawing and transforms are its direct members'; it keeps
// only shadow and transparency of its own), `CEndGroupObj` closes it and carries nothing.
#pragma once

#include <functional>

#include "kba/vector/objects/std_shape_obj.h"

class CAbsObject;

class CBeginGroupObj : public CStdShapeObj {
 public:
  HRESULT GetClassID(GUID* clsid) override;
  int GetType() override { return kObjectGroupBegin; }
  HRESULT CanApplyRecord(uint32_t type, uint32_t options) override;
  HRESULT ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) override;
  HRESULT GetRecordSize(uint32_t type, uint32_t* size, int no_styles) override;
  HRESULT PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record, int no_styles) override;
  HRESULT SetFramePoints(const POINT* frame) override;
  HRESULT GetBounds(RECT* bounds, uint32_t selector) override;
  HRESULT HitTest(const POINT* point, int tolerance, uint32_t options, int* hit_code) override;
  HRESULT MapPoints(const POINT* s0, const POINT* s1, const POINT* s2, const POINT* s3, const POINT* d0,
                    const POINT* d1, const POINT* d2, const POINT* d3) override;
  HRESULT Transform(const tagTRANSFORMMATRIX2D* matrix) override;
  HRESULT NormalizeFrame() override;
  HRESULT Draw(IOrvDrawContext* context) override;
  uint32_t StyleMask() override { return kMaskTransparency | kMaskShadow; }

 protected:
  // Each direct member's holder in list order; stops at the first failure and answers it.
  HRESULT ForEachMember(const std::function<HRESULT(CAbsObject*)>& visit);
  // The union of the members' holder bounds by the selector (shadows counted).
  RECT MemberBounds(uint32_t selector);
  // Merges `own` into the caller's rectangle by the selector's merge bit.
  static void Answer(RECT* bounds, const RECT& own, uint32_t selector);

 private:
  HRESULT ApplyStylesToMembers(const tagORVTRANSPORTHEADER_RT* record);
};

class CEndGroupObj : public CStdShapeObj {
 public:
  HRESULT GetClassID(GUID* clsid) override;
  int GetType() override { return kObjectGroupEnd; }
  HRESULT CanApplyRecord(uint32_t type, uint32_t options) override;
  HRESULT ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) override;
  HRESULT GetRecordSize(uint32_t type, uint32_t* size, int no_styles) override;
  HRESULT PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record, int no_styles) override;
  uint32_t StyleMask() override { return 0; }
};

// Constructors for the engine's class table: a new object without references.
IUnknown* KvdConstructBeginGroupObj(int);
IUnknown* KvdConstructEndGroupObj(int);
