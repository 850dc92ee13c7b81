// SPDX-License-Identifier: GPL-3.0-or-later
// The two layers of a document: the background (the document's image and alpha) and the
// floating layer above it. Each gives the document blender two sublayers, its content and its
// effect, and reports its changes to the document.
#pragma once

#include <cstdint>

#include "kba/tie/blend_modes.h"
#include "kba/tie/image.h"
#include "kba/tie/version_info.h"
#include "kba/tie_document.h"
#include "kba/tie_layer_info.h"
#include "kba/tie_objects.h"

class CTIEMemoryManager;
class CTIETemporaryLayer;
class CTIETemporaryLayerBlender;

// Where a drop shadow lies: its margin (the blur size rounded up to whole tiles) and the offset
// that the angle and distance give.
struct STIEShadowGeometry {
  int margin;
  POINT offset;
};
STIEShadowGeometry TIEShadowGeometry(const STIELayer_EffectsInfo& effects);

// One sublayer as a layer hands it to the blender; the caller releases the two references.
struct STIEBlendSublayer {
  int32_t bEnabled;
  int32_t x;
  int32_t y;
  int32_t nWidth;
  int32_t nHeight;
  float fOpacity;
  ETIEImageBlendMode eBlendMode;
  ITIETiled* pImage;
  ITIEAlpha* pAlpha;  // null: the image is opaque
  int32_t bBase;      // set by the blender only
  int32_t bClipped;   // shows only inside the document's selection
  int32_t bPremultiplied;
};

class ITIEDocumentLayer : public virtual ITIEReferenceable {
 public:
  virtual HRESULT Reserved() = 0;
  virtual HRESULT SetPosition(const POINT& position) = 0;
  virtual HRESULT GetPosition(POINT& position) = 0;
  virtual HRESULT GetSize(SIZE& size) = 0;
  // The extent in document coordinates, the effect included.
  virtual HRESULT GetBoundingRect(RECT& rect) = 0;
  virtual HRESULT SetOpacity(float opacity) = 0;
  virtual HRESULT GetOpacity(float& opacity) = 0;
  virtual HRESULT SetImageBlendMode(ETIEImageBlendMode mode) = 0;
  virtual HRESULT GetImageBlendMode(ETIEImageBlendMode& mode) = 0;
  virtual HRESULT GetEffectsInfo(STIELayer_EffectsInfo& info) = 0;
  virtual HRESULT SetEffectsInfo(const STIELayer_EffectsInfo& info) = 0;
  virtual uint64_t GetMemorySize() = 0;

 protected:
  ~ITIEDocumentLayer() = default;
};

class ITIEUndoableLayer : public virtual ITIEReferenceable {
 public:
  virtual HRESULT QueryCopyForUndo(void** copy) = 0;
  virtual HRESULT ReplaceFromUndo(void** copy) = 0;

 protected:
  ~ITIEUndoableLayer() = default;
};

class ITIEBlendableLayer : public virtual ITIEReferenceable {
 public:
  // Brings the blend sources up to date; `sublayers` tells how many the layer shows.
  virtual HRESULT PrepareForBlend(POINT selectionPosition, ITIEAlpha* selection, int* sublayers) = 0;
  // 0 the content, 1 the effect.
  virtual HRESULT GetSublayer(int index, STIEBlendSublayer* sublayer) = 0;
  virtual HRESULT BlendableReserved() = 0;

 protected:
  ~ITIEBlendableLayer() = default;
};

class ITIELayer : public virtual ITIEDocumentLayer,
                  public virtual ITIEUndoableLayer,
                  public virtual ITIEBlendableLayer {
 protected:
  ~ITIELayer() = default;
};

class CTIELayerBase : public virtual ITIELayer, public CTIEObjectWMM, public CTIEObjectWTM {
 public:
  HRESULT SetPosition(const POINT& position) override;
  HRESULT GetPosition(POINT& position) override;
  HRESULT GetSize(SIZE& size) override;
  HRESULT GetBoundingRect(RECT& rect) override;
  HRESULT SetOpacity(float opacity) override;
  HRESULT GetOpacity(float& opacity) override;
  HRESULT SetImageBlendMode(ETIEImageBlendMode mode) override;
  HRESULT GetImageBlendMode(ETIEImageBlendMode& mode) override;
  HRESULT GetEffectsInfo(STIELayer_EffectsInfo& info) override;
  HRESULT SetEffectsInfo(const STIELayer_EffectsInfo& info) override;
  // Neither layer keeps undo copies of its own (the document copies the background).
  HRESULT QueryCopyForUndo(void** copy) override;
  HRESULT ReplaceFromUndo(void** copy) override;
  HRESULT PrepareForBlend(POINT selectionPosition, ITIEAlpha* selection, int* sublayers) override;
  HRESULT GetSublayer(int index, STIEBlendSublayer* sublayer) override;
  HRESULT BlendableReserved() override { return S_OK; }

  // The document's size of the layer.
  void SetSize(SIZE size) { size_ = size; }
  // The change memory of the content, watched by the effect (made with the first content).
  CTIESublayersVersionInfo* ContentVersions() { return versions_; }

  // Reports the rectangle (layer coordinates; null: the whole extent) to the document.
  virtual void MarkUpdated(const RECT* rect);
  // The extent in layer coordinates, the effect included.
  virtual void GetBounds(RECT& bounds);
  virtual HRESULT FillContentSublayer(STIEBlendSublayer* sublayer) = 0;
  // The drop shadow: the content's alpha blurred, moved by the effect's angle and distance,
  // cut out where the content is, in the effect's colour. Tiles are recomputed where the
  // content's alpha changed or the geometry did. S_FALSE with the effect off.
  virtual HRESULT FillEffectSublayer(STIEBlendSublayer* sublayer);

 protected:
  CTIELayerBase(ITIEDocumentEvents* document, CTIEMemoryManager* memoryManager, CTIETileManager* tileManager);
  ~CTIELayerBase();

  ITIEDocumentEvents* const document_;
  POINT position_{};
  SIZE size_{};
  float opacity_ = 1.0f;
  ETIEImageBlendMode mode_ = TIEBlend_Normal;

 private:
  // The shadow of the content record, into the effect's own objects.
  HRESULT ComputeShadow(const STIEBlendSublayer& content, int margin, POINT offset, bool geometryChanged);
  void ReleaseShadow();

  CTIESublayersVersionInfo* versions_ = nullptr;
  STIELayer_EffectsInfo effects_{0, 0, 0.75f, 1, TIEBlend_Multiply, 135.0f, 30, 10};
  STIELayer_EffectsInfo computed_{};  // the settings the shadow was last computed with
  CTIETileManager* effect_tiles_ = nullptr;
  ITIEAlpha* shadow_alpha_ = nullptr;
  ITIETiled* shadow_colour_ = nullptr;
};

// While a painting temporary layer (brush tool, filter result, gradual filter, fill) exists,
// the background shows itself with that layer blended in: a combined image and alpha kept by a
// temporary layer blender of its own.
class CTIELayer_Background : public CTIEReferenceable, public CTIELayerBase {
 public:
  // `temporaryLayer` is the address of the document's temporary-layer field (null: none ever).
  CTIELayer_Background(ITIEDocumentEvents* document, CTIEMemoryManager* memoryManager, CTIETileManager* tileManager,
                       CTIETemporaryLayer* const* temporaryLayer);
  ~CTIELayer_Background() override;

  HRESULT Reserved() override { return S_OK; }
  uint64_t GetMemorySize() override;
  // Brings the combined image up to date (or drops it without a painting temporary layer). The
  // count is 1. The blend's failure is answered (the display ignores it; a commit must not).
  HRESULT PrepareForBlend(POINT selectionPosition, ITIEAlpha* selection, int* sublayers) override;
  HRESULT FillContentSublayer(STIEBlendSublayer* sublayer) override;

  // The document's pixels; the document sets, replaces and releases them.
  ITIEImage* pImage = nullptr;
  ITIEAlpha* pAlpha = nullptr;

  // What the content shows: the combined image and alpha while they exist, else the document's.
  ITIEImage* ContentImage() const { return combined_image_ ? combined_image_ : pImage; }
  ITIEAlpha* ContentAlpha() const { return combined_image_ ? combined_alpha_ : pAlpha; }

 private:
  void ReleaseCombined();

  CTIETemporaryLayer* const* const temporary_;
  ITIEImage* combined_image_ = nullptr;
  ITIEAlpha* combined_alpha_ = nullptr;
  CTIETemporaryLayerBlender* blender_ = nullptr;
  // The background objects the blender was made over.
  ITIEImage* blended_from_image_ = nullptr;
  ITIEAlpha* blended_from_alpha_ = nullptr;
};

// Shows the floating kinds of temporary layer (image, text, symbol); otherwise it has no content.
class CTIELayer_Floating : public CTIEReferenceable, public CTIELayerBase {
 public:
  CTIELayer_Floating(ITIEDocumentEvents* document, CTIEMemoryManager* memoryManager, CTIETileManager* tileManager,
                     CTIETemporaryLayer* const* temporaryLayer);

  HRESULT Reserved() override { return S_OK; }
  uint64_t GetMemorySize() override { return 0; }
  HRESULT PrepareForBlend(POINT selectionPosition, ITIEAlpha* selection, int* sublayers) override;
  HRESULT FillContentSublayer(STIEBlendSublayer* sublayer) override;

 private:
  // The current temporary layer when it is a floating kind, else null.
  CTIETemporaryLayer* FloatingLayer() const;

  CTIETemporaryLayer* const* const temporary_;
};

// Kinds of temporary layer that the background blends in (1, 2, 6, 7), and the floating ones
// the floating layer shows (3, 4, 5).
bool TIEIsPaintingTemporaryLayer(int type);
bool TIEIsFloatingTemporaryLayer(int type);
