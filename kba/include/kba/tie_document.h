// SPDX-License-Identifier: GPL-3.0-or-later
// The tiled image document, one open image as the editor works on it, as the programs reach
// it: the notifications it raises to its owner, what the layers and the blender report into
// its update pipeline, the settings of its zoomed display image, and the document object with
// every operation it exports. The layers, blenders and zoomer behind it stay in the library.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "kba/export.h"
#include "kba/histogram_data.h"
#include "kba/kim.h"
#include "kba/tie_buffer_types.h"
#include "kba/tie_objects.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

// The first argument of the editor's callback; the data is valid during the call only.
enum ETIECallbackReason : int32_t {
  TIECallback_SizeChanged = 0,
  TIECallback_Closed = 1,
  TIECallback_ZoomedCreated = 2,
  TIECallback_LayersUpdating = 3,
  TIECallback_ZoomedTileDone = 4,
  TIECallback_LayersUpdated = 5,
  TIECallback_BlendDone = 6,
  TIECallback_SelectionUpdated = 7,
};

class ITIEDocumentEvents {
 public:
  // A changed rectangle of the layers (null: the whole document).
  virtual HRESULT Document_Layers_MarkRectUpdated(const RECT* rect, int flag) = 0;
  // Hands the reason and its data to the editor's callback, when one is set.
  virtual void RaiseCallback(ETIECallbackReason reason, void* data) = 0;

 protected:
  ~ITIEDocumentEvents() = default;
};

// The zoomed display image: how it is resampled, how blown-out highlights are marked, and the
// colour management toward the monitor.
enum ETIEInterpolation : int32_t {
  TIEInterpolation_Nearest = 0,
  TIEInterpolation_Bilinear = 1,
  TIEInterpolation_Box = 2,  // reduction only; enlarging takes bilinear
};

struct STIEBlowoutDetectionConfig {
  int32_t bEnabled;  // while on, colour management is not applied
  int32_t bGrayOthers;
  int32_t bShowShadows;
  int32_t bShowChannels;
};

struct STIEColorManagementConfig {
  int32_t bEnabled;
  HIMAGE hImage;  // its colour space and profile describe the document's colours
  HWND hWnd;      // its device context gives the monitor profile
  int32_t bSoftProof;
};

// The engine objects that the document's operations name; their classes stay inside.
class CTIEAlpha;
class CTIEBrushDrawer;
class CTIEDocumentBlender;
class CTIEImage;
class CTIELayer_Background;
class CTIELayer_Floating;
class CTIELinearBuffer;
class CTIETemporaryLayer;
class CTIEZoomerA;
class ITIEAlpha;
class ITIEImage;
class ITIETiled;
struct STIEBrushDrawer_DrawCircles_Circle;
struct STIEBrushToolConfig;
struct STIEColor;
struct STIEDoubleSize;
struct STIEFillConfig;
struct STIELayer_EffectsInfo;
struct STIELayer_FloatingImage_WarpInfo;
struct STIELayer_FloatingText_TextInfo;
struct STIELayer_GradualFilter_GradientInfo;
enum ETIEBrushShape : int32_t;
enum ETIEImageBlendMode : uint32_t;
enum ETIESelectionOperation : int32_t;
enum ETIETemporaryLayerType : int32_t;

using TIEDocumentCallback = void (*)(ETIECallbackReason reason, void* data, void* userData);

// The data of TIECallback_SizeChanged and TIECallback_ZoomedCreated: the document size, then
// the zoom size (for a size change preset to (0, 0); the callee may write the size it wants).
struct STIESizeChange {
  SIZE size;
  SIZE zoom;
};

// How the zoomer shows the selection, 0 to 3 (0: not at all).
enum ETIESelectionMode : int32_t {};

// The data of TIECallback_LayersUpdating.
struct STIELayersUpdating {
  RECT zoomed;
  int32_t value;
  RECT second;
};

class KBA_API CTIEDocument : public CTIEReferenceable, public CTIEObjectWMM, public CTIEObjectWTM, public ITIEDocumentEvents {
 public:
  // A document with its two empty layers and one reference for the caller; null without memory
  // or when the swap folder cannot serve.
  static CTIEDocument* New(const wchar_t* swapFolder, const wchar_t* debugName, int tag);

  // ---- Life, size and type ----
  HRESULT Document_Close();
  void Debug_Test1() {}
  HRESULT Document_GetSize(SIZE& size);
  HRESULT Document_SetSize(SIZE size);
  HRESULT Document_GetType(TIEImageBufferType& type, int& hasAlpha);
  HRESULT Document_SetType(TIEImageBufferType type, int withAlpha);
  HRESULT Document_ConvertToType(TIEImageBufferType type, int withAlpha);
  HRESULT Document_SetDisplayTypes(const CTIEImageBufferTypes& types);
  HRESULT Document_SetCallback(TIEDocumentCallback callback, void* userData);
  int64_t Document_EstimateUndoBytes();

  // ---- Update bracket and pipeline ----
  HRESULT Document_BeginUpdate();
  HRESULT Document_EndUpdate();
  HRESULT Document_Layers_MarkRectUpdated(const RECT* rect, int now) override;
  HRESULT Document_Selection_MarkRectUpdated(const RECT* rect);
  void RaiseCallback(ETIECallbackReason reason, void* data) override;

  // ---- Background and blended image ----
  HRESULT Document_Open(STIEImageDataBufferEx* image, STIEImageDataBufferEx* alpha);
  HRESULT BackgroundImage_CopyToBuffer(STIEImageDataBufferEx* buffer);
  HRESULT BackgroundAlpha_CopyToBuffer(STIEImageDataBufferEx* buffer);
  HRESULT BackgroundImage_Update(STIEImageDataBufferEx* buffer);
  HRESULT BackgroundAlpha_Update(STIEImageDataBufferEx* buffer);
  HRESULT Background_QueryCopy(ITIEImage** image, ITIEAlpha** alpha, int option);
  HRESULT Background_Replace(ITIEImage* image, ITIEAlpha* alpha);
  HRESULT Background_Flatten(int flatten, COLORREF colour);
  HRESULT BlendedImage_CopyToBuffer(STIEImageDataBufferEx* buffer, int demultiply);
  HRESULT BlendedAlpha_CopyToBuffer(STIEImageDataBufferEx* buffer, int withSelection);
  HRESULT Blended_Query(ITIETiled** image, ITIETiled** alpha);
  HRESULT Blended_PickColor(int x, int y, STIEColor& colour);
  HRESULT Blended_CalcHistogram(SHistogramData& data, int unused);
  // The document's brush drawer with one new reference; E_UNEXPECTED before the document has
  // a size and a type (no drawer yet).
  HRESULT Document_QueryBrushDrawer(CTIEBrushDrawer** drawer);

  // ---- Selection ----
  // The mask's pixel (i, j) covers document pixel (origin + (i, j)); after every change the mask
  // is re-based on the tile grid and covers at least the document. The public position is the
  // origin plus the offset the selection was moved by since it was last aligned.
  HRESULT Selection_SetMode(ETIESelectionMode mode, int option);
  HRESULT Selection_SetPosition(POINT position);
  HRESULT Selection_GetPosition(POINT& position);
  HRESULT Selection_Align();
  // Takes over the mask's content, placed at the origin; E_INVALIDARG for a null mask.
  HRESULT Selection_Replace(ITIEAlpha* alpha, POINT origin);
  // An unchanging copy of the mask (the same object until the mask changes) and its origin.
  HRESULT Selection_QueryCopy(ITIEAlpha** copy, POINT& origin);
  // The buffer's position is in mask coordinates.
  HRESULT Selection_CopyToBuffer(STIEImageDataBufferEx* buffer);
  // Combines the buffer (mask coordinates) with the mask (operations 0 to 3), or inverts (4),
  // selects all (5) or none (6); other operations change nothing.
  HRESULT Selection_Operation(STIEImageDataBufferEx* buffer, ETIESelectionOperation operation);
  // Paints brush dabs (document coordinates) into the mask: a first value of 1.0 adds, 0.0
  // removes, anything else draws toward the value. Failed dabs are not reported.
  HRESULT Selection_DrawCircles(ETIEBrushShape shape, const STIEBrushDrawer_DrawCircles_Circle* circles, int count);
  // Fills the selected area of the background at once; E_UNEXPECTED while a temporary layer exists.
  HRESULT Selection_Fill(const STIEFillConfig& config);
  // Replaces the selection (or the mask given, placed at the origin) by a processed copy: grown
  // (grow above 0) or shrunk by a disc, then a band along its edge (inside it for an inner
  // width, outside for an outer one) softened by `feather`, then box-smoothed. The new mask
  // is larger by the widest of them on every side. E_FAIL, E_OUTOFMEMORY: unchanged.
  HRESULT Selection_Modify(ITIEAlpha* alpha, POINT origin, int grow, int innerWidth, int outerWidth, int feather,
                           int smooth);
  // Paints the fill along the selection's edge into the background and keeps the selection;
  // E_UNEXPECTED with a temporary layer or without a mask.
  HRESULT Selection_Stroke(unsigned innerWidth, unsigned outerWidth, unsigned feather, const STIEFillConfig& config);

  // ---- Temporary layer ----
  // The InitAs methods refuse with E_UNEXPECTED while a layer exists and keep the new layer only
  // when its initialiser succeeds (whose result they answer).
  HRESULT TemporaryLayer_InitAsBrushTool(STIEBrushToolConfig config);
  HRESULT TemporaryLayer_InitAsFilterResult();
  HRESULT TemporaryLayer_InitAsGradualFilter();
  HRESULT TemporaryLayer_InitAsFillAndStroke(STIEFillConfig config);
  HRESULT TemporaryLayer_InitAsFloatingImage();
  HRESULT TemporaryLayer_InitAsFloatingText();
  HRESULT TemporaryLayer_InitAsFloatingSymbol();
  // S_OK when a layer exists, S_FALSE otherwise.
  HRESULT TemporaryLayer_Exists();
  ETIETemporaryLayerType TemporaryLayer_GetType();
  // The forwarders answer E_UNEXPECTED without a layer and pass the layer's answer through.
  HRESULT TemporaryLayer_SetSize(SIZE size);
  HRESULT TemporaryLayer_GetSize(SIZE& size);
  HRESULT TemporaryLayer_ResetSize();
  HRESULT TemporaryLayer_SetPosition(POINT position);
  HRESULT TemporaryLayer_GetPosition(POINT& position);
  HRESULT TemporaryLayer_SetOpacity(float opacity);
  HRESULT TemporaryLayer_GetOpacity(float& opacity);
  HRESULT TemporaryLayer_SetImageBlendMode(ETIEImageBlendMode mode);
  HRESULT TemporaryLayer_GetImageBlendMode(ETIEImageBlendMode& mode);
  // Only for the floating kinds, whose effect the floating layer shows; E_UNEXPECTED otherwise.
  HRESULT TemporaryLayer_SetEffectsInfo(STIELayer_EffectsInfo info);
  HRESULT TemporaryLayer_GetEffectsInfo(STIELayer_EffectsInfo& info);
  HRESULT TemporaryLayer_UpdateImageAndAlpha(STIEImageDataBufferEx* image, STIEImageDataBufferEx* alpha);
  // Without a layer: S_OK with a null copy.
  HRESULT TemporaryLayer_QueryCopyForUndo(CTIETemporaryLayer** copy);
  // A null copy discards the current layer.
  HRESULT TemporaryLayer_ReplaceFromUndo(CTIETemporaryLayer* copy);
  HRESULT TemporaryLayer_DrawCirclesIntoAlpha(ETIEBrushShape shape, const STIEBrushDrawer_DrawCircles_Circle* circles,
                                              int count, int flag);
  // Only for the floating kinds (a text or symbol layer is a floating image layer too);
  // E_UNEXPECTED otherwise.
  HRESULT TemporaryLayer_FloatingImage_SetAlphaBlur(int radius);
  HRESULT TemporaryLayer_FloatingImage_GetAlphaBlur(int& radius);
  HRESULT TemporaryLayer_FloatingImage_UpdateWarpInfo(STIELayer_FloatingImage_WarpInfo info);
  HRESULT TemporaryLayer_FloatingImage_GetWarpInfo(STIELayer_FloatingImage_WarpInfo& info);
  HRESULT TemporaryLayer_FloatingImage_ResetWarpInfo();
  // Only for a floating text or symbol layer; E_UNEXPECTED otherwise.
  HRESULT TemporaryLayer_FloatingText_UpdateTextInfo(const STIELayer_FloatingText_TextInfo& info);
  HRESULT TemporaryLayer_FloatingText_UpdateTextInfoFromCurrentSize(int draw);
  HRESULT TemporaryLayer_FloatingText_GetTextInfo(STIELayer_FloatingText_TextInfo& info);
  HRESULT TemporaryLayer_FloatingText_CheckNewToolSize(const STIEDoubleSize& unused, STIEDoubleSize& size,
                                                       int& fontHeight, int fitWidth, int fitHeight);
  // Only for a gradual filter layer; E_UNEXPECTED otherwise.
  HRESULT TemporaryLayer_GradualFilter_UpdateGradientInfo(STIELayer_GradualFilter_GradientInfo info);
  HRESULT TemporaryLayer_GradualFilter_GetGradientInfo(STIELayer_GradualFilter_GradientInfo& info);
  // Blends the layer into the background inside the selection and drops it. A failure leaves
  // the background as it was and keeps the layer; E_UNEXPECTED without background or layer.
  HRESULT TemporaryLayer_Commit();
  // Drops the layer and re-blends where it lay; S_OK also without one.
  HRESULT TemporaryLayer_Discard();

  // ---- Zoomed image ----
  // 1 when a zoomed image exists; takes no lock.
  int Zoomed_Exists();
  // The zoomed image and alpha (null when none), one new reference each; E_UNEXPECTED without.
  HRESULT Zoomed_Query(ITIETiled** image, ITIETiled** alpha);
  // E_NOTIMPL for a size larger than the document; a size of 0 or below is kept, with no image.
  HRESULT Zoomed_SetZoom(SIZE size);
  HRESULT Zoomed_SetInterpolation(ETIEInterpolation interpolation);
  HRESULT Zoomed_SetBlowoutDetection(STIEBlowoutDetectionConfig config);
  // Keeps a data-only duplicate of the image, numbered so the zoomer sees a new profile;
  // E_INVALIDARG when enabled without an image.
  HRESULT Zoomed_SetColorManagement(STIEColorManagementConfig config);

  // The zoomed display image and alpha as they stand (no references added), for the engine's
  // own tools; null before a zoom size.
  ITIETiled* ZoomedImage() const;
  ITIETiled* ZoomedAlpha() const;
  // The document's duplicate of the colour-management image (0 when none), as the zoomer reads it.
  HIMAGE ColourManagementImage() const { return colour_.hImage; }

  // ---- Internal operations ----
  HRESULT _CreateAll();
  HRESULT _CreateLayerImages();
  HRESULT _CreateSelection();
  HRESULT _CreateBlended();
  HRESULT _CreateZoomed();
  void _ReleaseBackground();
  void _ReleaseSelection();
  void _ReleaseTemporaryLayer();
  void _ReleaseBlended();
  void _ReleaseZoomed();
  HRESULT _ChooseBlendedTypes();
  bool _IsSelectionAligned() const;
  // Re-bases an unaligned mask on the tile grid over at least the document, keeping every
  // selected pixel where it is, and reports the change.
  HRESULT _AlignSelection();
  HRESULT _UpdateBlended(const RECT& rect);
  HRESULT _UpdateZoomed(const RECT& zoomedRect);

 private:
  CTIEDocument(CTIEMemoryManager* memoryManager, const wchar_t* debugName, int tag);
  ~CTIEDocument() override;

  // A buffer's document rectangle: its region placed at its position.
  static RECT PlacedRect(const STIEImageDataBufferEx& buffer);
  // Collects a rectangle into a bracket's union; null or an earlier null marks everything.
  static void Collect(const RECT* rect, bool& collected, bool& whole, RECT& union_rect);
  SIZE Size();
  CTIEAlpha* ActiveSelection();
  // Runs the call on the temporary layer under the lock; E_UNEXPECTED without one.
  template <typename Call>
  HRESULT WithTemporaryLayer(Call call);
  // The same for a layer of one class only (E_UNEXPECTED for another kind).
  template <typename Layer, typename Call>
  HRESULT WithTemporaryLayerOf(Call call);
  // Makes, initialises and keeps a layer of the kind.
  template <typename Layer, typename... Arguments>
  HRESULT InitTemporaryLayer(const Arguments&... arguments);
  // Keeps a made layer (null: E_OUTOFMEMORY) when no layer exists and its Init succeeds.
  template <typename Layer, typename... Arguments>
  HRESULT KeepTemporaryLayer(Layer* layer, const Arguments&... arguments);
  // After a change of the mask: an aligned mask reports the rectangle (document pixels; null:
  // the whole mask) itself, an unaligned one is aligned.
  HRESULT SelectionChanged(const RECT* rect);
  // Makes `mask` the selection at the origin, dropping the old mask and the copy.
  void AdoptSelection(CTIEAlpha* mask, POINT origin);
  // A new document-size mask like the selection (type, tile manager), or null.
  CTIEAlpha* NewDocumentMask();
  // Deletes the document's duplicate of the colour-management image; the counter it carried.
  uintptr_t ReleaseColourImage();

  std::recursive_mutex lock_;
  std::recursive_mutex render_lock_;
  TIEDocumentCallback callback_ = nullptr;
  void* user_data_ = nullptr;
  std::atomic<int32_t> updates_{0};
  bool layers_collected_ = false;
  bool layers_whole_ = false;
  RECT layers_rect_{};
  bool selection_collected_ = false;
  bool selection_whole_ = false;
  RECT selection_rect_{};
  TIEImageBufferType type_ = TIEImageBufferType_None;
  TIEImageBufferType alpha_type_ = TIEImageBufferType_None;
  CTIETileManager* layer_tiles_ = nullptr;
  CTIELayer_Background* background_ = nullptr;
  CTIELayer_Floating* floating_ = nullptr;
  POINT selection_origin_{};
  POINT selection_offset_{};
  int32_t selection_mode_ = 0;
  int32_t selection_option_ = 0;  // 0: an empty mask may stand for everything selected
  CTIETileManager* selection_tiles_ = nullptr;
  CTIEAlpha* selection_ = nullptr;
  ITIEAlpha* selection_copy_ = nullptr;
  CTIEImageBufferTypes display_types_;
  TIEImageBufferType blended_type_ = TIEImageBufferType_None;
  TIEImageBufferType blended_alpha_type_ = TIEImageBufferType_None;
  TIEImageBufferType blended_mask_type_ = TIEImageBufferType_None;
  CTIEDocumentBlender* blender_ = nullptr;
  CTIELinearBuffer* blended_image_ = nullptr;
  CTIELinearBuffer* blended_alpha_ = nullptr;
  CTIELinearBuffer* blended_mask_ = nullptr;
  CTIEZoomerA* zoomer_ = nullptr;
  CTIEBrushDrawer* brush_drawer_ = nullptr;
  CTIETemporaryLayer* temporary_layer_ = nullptr;  // one reference; the layers read the field
  SIZE zoom_size_{};
  CTIEImage* zoomed_image_ = nullptr;
  CTIEAlpha* zoomed_alpha_ = nullptr;
  int32_t interpolation_ = TIEInterpolation_Box;
  STIEBlowoutDetectionConfig blowout_{};
  STIEColorManagementConfig colour_{};
};
