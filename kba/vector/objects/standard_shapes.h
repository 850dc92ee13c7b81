// SPDX-License-Identifier: GPL-3.0-or-later
// The shapes a user draws with the standard tools: rectangles with their corner forms (`CRectObj`),
// ellipses and arcs (`CEllipseObj`), stars and regular polygons (`CStarObj`) and free curves
// (`CCurveObj`). Each keeps a four-point frame, builds its outline from frame and shape data and
// travels in its own record type.
#pragma once

#include <cstdint>
#include <memory>

#include "kba/vector/objects/mppl_object.h"
#include "kba/vector/objects/object_records.h"
#include "kba/vector/objects/shape_panel.h"

// A shape with a record of its own: loading, sizing and packing it, the curve record for every
// other type.
class CShapeWithRecord : public CMpplObj {
 public:
  HRESULT CanApplyRecord(uint32_t type, uint32_t options) override;
  HRESULT ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) override;
  HRESULT GetRecordSize(uint32_t type, uint32_t* size, int no_styles) override;
  HRESULT PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record, int no_styles) override;
  // A change of a control of the shape group, made in one undo step named by the class; the
  // invalid rectangle takes in the drawn extent before and after it.
  HRESULT OnPropertyChanged(uint32_t kind, intptr_t value, IOrvUIManager* manager, uint32_t group, uint32_t control,
                            int* changed, RECT* invalid) override;
  // Shows the shape's data in the shape group while the selection holds just this one item.
  HRESULT InitProperties(IOrvSelection* selection, int active) override;

 protected:
  // The string id naming the undo step of a change made through the property panel.
  virtual uint32_t PropertyStepName() const = 0;
  // Takes the value of one of the class's controls into the shape data, recording the data
  // first (RecordDataUndo with no styles). S_OK when the shape changed, S_FALSE when the
  // control is the class's but asked for no change, E_INVALIDARG for a control not its own.
  virtual HRESULT TakeProperty(const ShapePanel& panel, uint32_t control) = 0;
  virtual void ShowProperties(const ShapePanel& panel) = 0;
  virtual uint32_t OwnRecordType() const = 0;
  virtual bool LoadsRecordType(uint32_t type) const { return type == OwnRecordType(); }
  // Bytes of the own record without the style arrays; 0 when it cannot be written.
  virtual uint32_t OwnRecordSize() const = 0;
  // The class data from a record of a type it loads whose size has been checked to hold them;
  // false when the record is too short for them.
  virtual bool LoadShapeData(const tagORVTRANSPORTHEADER_RT* record) = 0;
  virtual void PackShapeData(tagORVTRANSPORTHEADER_RT* record) const = 0;
};

class CRectObj : public CShapeWithRecord {
 public:
  HRESULT GetClassID(GUID* clsid) override;
  HRESULT GetToolClassID(GUID* clsid) override;
  int GetType() override { return kObjectRectangle; }
  HRESULT BuildOutline() override;

 protected:
  uint32_t OwnRecordType() const override { return kRecordRectangle; }
  uint32_t OwnRecordSize() const override { return 84; }
  bool LoadShapeData(const tagORVTRANSPORTHEADER_RT* record) override;
  void PackShapeData(tagORVTRANSPORTHEADER_RT* record) const override;
  uint32_t PropertyStepName() const override { return 2288; }
  HRESULT TakeProperty(const ShapePanel& panel, uint32_t control) override;
  void ShowProperties(const ShapePanel& panel) override;

 private:
  // The smallest half length of the frame's edges (each truncated, then halved), in document
  // units: what the corner radius is a fraction of.
  int32_t HalfShortestEdge() const;
  // The radius the corner-radius control shows, as that fraction.
  void TakeRadius(const ShapePanel& panel);

  uint32_t corner_flags_ = 0;  // the corner kind in the low 4 bits, the rest passed through
  float corner_radius_ = 0;    // a fraction of half the shortest frame edge
};

class CEllipseObj : public CShapeWithRecord {
 public:
  HRESULT GetClassID(GUID* clsid) override;
  HRESULT GetToolClassID(GUID* clsid) override;
  int GetType() override { return kObjectEllipse; }
  HRESULT BuildOutline() override;

 protected:
  uint32_t OwnRecordType() const override { return kRecordEllipse; }
  uint32_t OwnRecordSize() const override { return 88; }
  bool LoadShapeData(const tagORVTRANSPORTHEADER_RT* record) override;
  void PackShapeData(tagORVTRANSPORTHEADER_RT* record) const override;
  uint32_t PropertyStepName() const override { return 2287; }
  HRESULT TakeProperty(const ShapePanel& panel, uint32_t control) override;
  void ShowProperties(const ShapePanel& panel) override;

 private:
  float start_angle_ = 0;
  float end_angle_ = 0;
  int32_t arc_mode_ = 0;  // 0 closes an arc through the centre
};

// Whether a star of that many arms of that many profile points each stays within the outline
// points a star may have (2^20).
inline bool StarFits(uint64_t arms, uint64_t arm_points) { return arms * arm_points <= (uint64_t{1} << 20); }

class CStarObj : public CShapeWithRecord {
 public:
  HRESULT GetClassID(GUID* clsid) override;
  HRESULT GetToolClassID(GUID* clsid) override;
  int GetType() override { return kObjectStar; }
  HRESULT BuildOutline() override;
  // The smallest radius factor of the arm, or -1 without a profile.
  float Sharpness() const;

 protected:
  uint32_t OwnRecordType() const override { return kRecordStar; }
  bool LoadsRecordType(uint32_t type) const override { return type == kRecordStar || type == kRecordStarOlder; }
  uint32_t OwnRecordSize() const override;
  bool LoadShapeData(const tagORVTRANSPORTHEADER_RT* record) override;
  void PackShapeData(tagORVTRANSPORTHEADER_RT* record) const override;
  uint32_t PropertyStepName() const override { return 2289; }
  HRESULT TakeProperty(const ShapePanel& panel, uint32_t control) override;
  void ShowProperties(const ShapePanel& panel) override;

 private:
  struct ProfileFree {
    void operator()(tagFMEGAPLINE_RT* line) const { Delete(line); }
  };
  using Profile = std::unique_ptr<tagFMEGAPLINE_RT, ProfileFree>;
  static Profile NewProfile(int32_t count);
  bool LoadProfile(const tagORVTRANSPORTHEADER_RT* record);
  void LoadOldForm(const tagORVTRANSPORTHEADER_RT* record);

  Profile profile_;  // one arm in unit coordinates
  uint32_t vertex_count_ = 0;
};

class CCurveObj : public CMpplObj {
 public:
  HRESULT GetClassID(GUID* clsid) override;
  HRESULT GetToolClassID(GUID* clsid) override;
  int GetType() override { return kObjectCurve; }
  HRESULT CanApplyRecord(uint32_t type, uint32_t options) override;
  HRESULT ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) override;
  HRESULT GetRecordSize(uint32_t type, uint32_t* size, int no_styles) override;
  HRESULT PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record, int no_styles) override;
  HRESULT SetFramePoints(const POINT* frame) override;
  HRESULT MapPoints(const POINT* s0, const POINT* s1, const POINT* s2, const POINT* s3, const POINT* d0,
                    const POINT* d1, const POINT* d2, const POINT* d3) override;
  HRESULT Transform(const tagTRANSFORMMATRIX2D* matrix) override;
  HRESULT NormalizeFrame() override { return S_FALSE; }
  HRESULT IsOnEndPoint(const tagOBJECTENDPOINTTEST* test) override;
  HRESULT GetLineEnds(POINT* ends) override;
  HRESULT BuildOutline() override { return S_OK; }
  HRESULT Rebuild() override;
};

// Constructors for the engine's class table: a new object without references.
IUnknown* KvdConstructRectObj(int);
IUnknown* KvdConstructEllipseObj(int);
IUnknown* KvdConstructStarObj(int);
IUnknown* KvdConstructCurveObj(int);
// Makes the shapes, the group markers, bitmaps and text creatable by class identifier (or not
// again).
void KvdRegisterShapeClasses(bool registered);
