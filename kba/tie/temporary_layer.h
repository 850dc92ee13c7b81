// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary tool layer of a document: the transient result of a tool (brush strokes, a
// fill, a filter result, a floating image or text, a graduated filter) shown blended into the
// document until it is committed into the background or discarded. This base holds what every
// kind shares and the default answer of each operation; the kinds derive from it.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/tie/blend_modes.h"
#include "kba/tie/brush_drawer.h"
#include "kba/tie/buffer_types.h"
#include "kba/tie/color.h"
#include "kba/tie/image.h"
#include "kba/tie_layer_info.h"
#include "kba/tie_objects.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

class CTIEDocument;

// How a temporary layer meets the background.
enum : int32_t {
  TIEComposition_Over = 0,     // the layer's alpha is its coverage, laid over the background
  TIEComposition_Replace = 1,  // colour and alpha replace the background's, weighted
};

// The state every kind shares, with its defaults. Active: the layer has content the blenders
// must show; a layer whose initialisation failed or that has nothing yet is treated as absent.
struct STIETemporaryLayerState {
  int32_t bActive = 0;
  POINT position{};
  SIZE size{};
  float fOpacity = 1.0f;
  int32_t nComposition = TIEComposition_Over;
  ETIEImageBlendMode eBlendMode = TIEBlend_Normal;
};

// What the temporary layer blender blends: the state and, for an active layer, its image,
// alpha and stroke mask, each with one reference of the caller's (or null).
struct STIETemporaryBlendSource {
  STIETemporaryLayerState state;
  ITIETiled* pImage = nullptr;
  ITIEAlpha* pAlpha = nullptr;
  ITIEAlpha* pStrokeMask = nullptr;
};

class KBA_API CTIETemporaryLayer : public CTIEReferenceable, public CTIEObjectWMM, public CTIEObjectWTM {
 public:
  ~CTIETemporaryLayer() override;

  virtual ETIETemporaryLayerType GetType() = 0;
  // Size and position are set by the kinds' own initialisers only: E_NOTIMPL here.
  virtual HRESULT SetSize(SIZE size);
  virtual HRESULT GetSize(SIZE& size);
  virtual HRESULT ResetSize();
  virtual HRESULT SetPosition(POINT position);
  virtual HRESULT GetPosition(POINT& position);
  // E_NOTIMPL for kinds without an opacity or blend mode of their own (see StoreOpacity).
  virtual HRESULT SetOpacity(float opacity);
  virtual HRESULT GetOpacity(float& opacity);
  virtual HRESULT SetImageBlendMode(ETIEImageBlendMode mode);
  virtual HRESULT GetImageBlendMode(ETIEImageBlendMode& mode);
  virtual HRESULT UpdateImageAndAlpha(STIEImageDataBufferEx* image, STIEImageDataBufferEx* alpha);
  // An undo copy of the layer, and taking one back into the document's slot; E_NOTIMPL for
  // kinds that keep no undo copies.
  virtual HRESULT QueryCopyForUndo(CTIETemporaryLayer** copy);
  virtual HRESULT ReplaceFromUndo(CTIETemporaryLayer** slot);
  virtual HRESULT DrawCirclesIntoAlpha(ETIEBrushShape shape, const STIEBrushDrawer_DrawCircles_Circle* circles,
                                       int count, int flag);
  // Called before the layer is committed; the answer is not examined. S_OK, doing nothing.
  virtual HRESULT PrepareCommit();
  // Fills the record; the objects only for an active layer.
  virtual HRESULT GetBlendSource(STIETemporaryBlendSource& source) = 0;
  // The tile memory the layer holds, which an undo estimate need not count again.
  virtual int64_t GetMemorySize();

  // The layer's inclusive document rectangle, from GetPosition and GetSize.
  void GetRect(RECT& rect);
  // Copies the active flag, position, size, opacity and blend mode (not the composition).
  void CopyBaseStateTo(CTIETemporaryLayer* target);
  CTIEDocument* Document() const { return document_; }

 protected:
  // Takes the document's managers and a reference to the document.
  CTIETemporaryLayer(CTIEDocument* document, const wchar_t* name, int tag);

  // The opacity and blend-mode setters of the kinds that have them: a change is stored and
  // the whole document marked for re-blending. StoreOpacity: E_INVALIDARG outside 0..1 or NaN.
  HRESULT StoreOpacity(float opacity);
  HRESULT StoreImageBlendMode(ETIEImageBlendMode mode);

  // New objects of the size over the layer's tile manager, or null.
  CTIEImage* NewImage(SIZE size, TIEImageBufferType type, const wchar_t* name, int tag);
  CTIEAlpha* NewAlpha(SIZE size, TIEImageBufferType type, const wchar_t* name, int tag);
  // The kinds' working types for the document's type: 8-bit grey or blue, green, red with an
  // 8-bit alpha for documents of one byte per channel, else float grey or colour and alpha.
  void WorkingTypes(TIEImageBufferType& image, TIEImageBufferType& alpha);
  // Puts an undo copy into the document's slot in place of the current layer (released) and
  // marks both layers' rectangles for re-blending.
  void PutInSlot(CTIETemporaryLayer* copy, CTIETemporaryLayer** slot);
  // Makes every tile of the object read as its fill tile holding the colour: one tile's cost.
  static void FillAllTiles(ITIETiled* object, const STIEColor& colour);

  STIETemporaryLayerState state_;

 private:
  CTIEDocument* const document_;
};
