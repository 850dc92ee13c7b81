// SPDX-License-Identifier: GPL-3.0-or-later
// Object holders: what a node of a layer's object list holds. `CAbsObject` is the holder as the
// document, the selection, undo and the transport reach it; `CPlugObj` holds one drawing object
// of any class and forwards to it. The holder keeps what belongs to the object's place in the
// document (lock flag, selection mark, group links) and draws the object through the effects of
// its shadow and transparency styles, which need off-screen images the object itself never sees.
#pragma once

#include <cstdint>

#include "kba/node_server.h"
#include "kba/orv_object.h"
#include "kba/orv_transport.h"
#include "kba/vector/engine/matrices.h"

struct IOrvDrawContext;
struct IOrvStyleManager;
struct tagORVFILLSTYLEDATA_RT;

// Bit 0 of a holder's flags: the object is locked.
constexpr uint32_t kHolderLocked = 0x1;

// Draw context flag: the object is being drawn as its own shadow.
constexpr uint32_t kDrawingShadow = 0x100;

// Shadow kinds (low 4 bits of the shadow style's flags).
constexpr uint32_t kShadowNone = 0;
constexpr uint32_t kShadowSolid = 1;
constexpr uint32_t kShadowTranslucent = 2;
constexpr uint32_t kShadowSoft = 3;
constexpr uint32_t kShadowTransparentCopy = 4;

// The shadow style's data as the holder reads it.
struct HolderShadowData {
  uint32_t length;
  uint32_t flags;
  uint32_t x;  // float fraction when relative, else document units
  uint32_t y;
  float slant;
  uint32_t colour;  // COLORREF (solid) or float opacity (translucent and transparent copies)
  uint32_t reserved[2];
  float opacity;       // soft shadow
  int32_t blur_width;  // soft shadow, document units
};
static_assert(sizeof(HolderShadowData) == 40);

class CAbsObject : public CObjBase {
 public:
  CAbsObject() = default;
  CAbsObject(const CAbsObject&) = delete;
  CAbsObject& operator=(const CAbsObject&) = delete;

  // Every operation answers 0, S_FALSE or nothing here; the holder of an object overrides them.
  virtual IOrvObject* GetObject() { return nullptr; }
  virtual HRESULT EmbedImage() { return 0; }
  virtual HRESULT LinkImage() { return 0; }
  virtual int GetType() { return 0; }
  virtual HRESULT GetClassID(GUID*) { return 0; }
  virtual int IsGroupBegin() { return 0; }
  virtual HRESULT SetPlace(CStdNode* page, CStdNode* layer, CStdNode* object);
  virtual HRESULT MapPoints(const POINT*, const POINT*, const POINT*, const POINT*, const POINT*, const POINT*,
                            const POINT*, const POINT*) {
    return 0;
  }
  virtual HRESULT Transform(const tagTRANSFORMMATRIX2D*) { return 0; }
  virtual HRESULT NormalizeFrame() { return 0; }
  virtual HRESULT GetAnchor(POINT*) { return 0; }
  virtual void SetSelectionMark(IOrvSelection*, intptr_t mark) { selection_mark = mark; }
  virtual HRESULT OnPropertyChanged(uint32_t, intptr_t, IOrvUIManager*, uint32_t, uint32_t, int*, RECT*) { return 0; }
  virtual int HitTest(const POINT*, int, uint32_t, int*) { return 0; }
  virtual HRESULT GetRepRect(IOrvStyleManager*, RECT*, uint32_t) { return S_FALSE; }
  virtual HRESULT Export(IOrvTransportCore*, void*) { return E_FAIL; }
  virtual HRESULT Draw(IOrvDrawContext*) { return S_FALSE; }
  virtual int NeedsCompositing(RECT* rect, IOrvStyleManager* manager) = 0;
  virtual HRESULT ChangeClass(REFCLSID, uint32_t, IUnknown*, const tagOBJECTDATA*) { return S_FALSE; }
  virtual void InvalidateRepRect() {}

  uint32_t flags = 0;
  intptr_t selection_mark = 0;
  CStdNode* group_link = nullptr;  // the begin marker of the enclosing group
  CStdNode* group_end = nullptr;   // for a begin marker: its end marker
};

class CPlugObj : public CAbsObject {
 public:
  CPlugObj() = default;
  ~CPlugObj() override;

  // Releases the held object and takes `object` (a reference of its own) at `data`; the
  // object's answer to its new place.
  HRESULT Attach(IOrvObject* object, const tagOBJECTDATA* data);
  void Detach();
  IOrvObject* Held() const { return object_; }

  IOrvObject* GetObject() override;
  HRESULT EmbedImage() override;
  HRESULT LinkImage() override;
  int GetType() override;
  HRESULT GetClassID(GUID* clsid) override;
  int IsGroupBegin() override;
  HRESULT SetPlace(CStdNode* page, CStdNode* layer, CStdNode* object) override;
  HRESULT MapPoints(const POINT* s0, const POINT* s1, const POINT* s2, const POINT* s3, const POINT* d0,
                    const POINT* d1, const POINT* d2, const POINT* d3) override;
  HRESULT Transform(const tagTRANSFORMMATRIX2D* matrix) override;
  HRESULT NormalizeFrame() override;
  HRESULT GetAnchor(POINT* anchor) override;
  HRESULT OnPropertyChanged(uint32_t kind, intptr_t value, IOrvUIManager* manager, uint32_t group, uint32_t control,
                            int* changed, RECT* invalid) override;
  int HitTest(const POINT* point, int tolerance, uint32_t options, int* hit_code) override;
  HRESULT GetRepRect(IOrvStyleManager* manager, RECT* rect, uint32_t selector) override;
  HRESULT Export(IOrvTransportCore* core, void* channel) override;
  HRESULT Draw(IOrvDrawContext* context) override;
  int NeedsCompositing(RECT* rect, IOrvStyleManager* manager) override;
  HRESULT ChangeClass(REFCLSID clsid, uint32_t record_type, IUnknown* document, const tagOBJECTDATA* data) override;
  HRESULT InitProperties(IOrvSelection* selection, intptr_t mark);

  // The matrix that carries the object onto its shadow, from its geometry bounds.
  HRESULT ShadowMatrix(const HolderShadowData& shadow, tagTRANSFORMMATRIX2D* matrix);

 private:
  HRESULT DrawShadow(IOrvDrawContext* context, IOrvStyleManager* manager);
  HRESULT DrawSoftShadow(IOrvDrawContext* context, IOrvStyleManager* manager, const HolderShadowData& shadow,
                         const tagTRANSFORMMATRIX2D& matrix);
  HRESULT DrawBody(IOrvDrawContext* context, IOrvStyleManager* manager);
  HRESULT DrawThroughMask(IOrvDrawContext* context, tagORVFILLSTYLEDATA_RT* transparency);
  HRESULT SendStyleRecord(IOrvTransportCore* core, void* channel, IOrvStyleManager* manager, uint32_t id);
  void ExtendByShadow(IOrvStyleManager* manager, RECT* rect);

  IOrvObject* object_ = nullptr;
};

// A style's data block (null for -1 or an id that names no style).
const void* HolderStyleData(IOrvStyleManager* manager, uint32_t id);
