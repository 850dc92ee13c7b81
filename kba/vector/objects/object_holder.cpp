// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/object_holder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "kba/components.h"
#include "kba/fill_renderers.h"
#include "kba/imageops/kim/transparent_blits.h"
#include "kba/kim.h"
#include "kba/kim_fills.h"
#include "kba/kim_ipl_filters.h"
#include "kba/styles.h"
#include "kba/transparent_blits.h"
#include "kba/vector/model/color_transform.h"
#include "kba/vector/objects/rect_union.h"
#include "kba/vector/render/draw_context.h"
#include "kba/vector/styles/style_shadow.h"
#include "kba/vector/transport/packed_style.h"
#include "platform/com/com.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace {

// Whether two ranges share a point, edges included.
bool RangesMeet(LONG a0, LONG a1, LONG b0, LONG b1) {
  // The first two tests find an end of a inside b, the last two an end of b inside a. The second
  // pair is needed when a encloses b: for 0..10 and 3..5 only b's ends fall inside the other
  // range. 0..5 and 5..9 meet at 5.
  return (a0 >= b0 && a0 <= b1) || (a1 >= b0 && a1 <= b1) || (b0 >= a0 && b0 <= a1) || (b1 >= a0 && b1 <= a1);
}

// Rectangles that touch only along an edge or at a corner count as meeting, so a test made with
// this errs towards drawing.
bool RectsMeet(const RECT& a, const RECT& b) {
  return RangesMeet(a.left, a.right, b.left, b.right) && RangesMeet(a.top, a.bottom, b.top, b.bottom);
}

// The result is borrowed from the manager's style and must not be freed. A style of kind
// kShadowNone is still returned, so callers look at the low 4 bits of its flags themselves.
const HolderShadowData* ShadowOf(IOrvObject* object, IOrvStyleManager* manager) {
  uint32_t id = kNoStyle;
  if (!object || object->GetStyle(kStyleKindShadow, &id) != S_OK) return nullptr;
  return static_cast<const HolderShadowData*>(HolderStyleData(manager, id));
}

// A transparency style's fill data when its fill type is not 0.
tagORVFILLSTYLEDATA_RT* TransparencyOf(IOrvObject* object, IOrvStyleManager* manager) {
  // Null stands alike for no object, no style, no data and fill type 0, so callers need only one
  // test to treat the object as opaque. The pointer is borrowed; the const is cast away only
  // because the fill drawing takes a non-const pointer.
  uint32_t id = kNoStyle;
  if (!object || object->GetStyle(kStyleKindTransparency, &id) != S_OK) return nullptr;
  const auto* data = static_cast<const uint8_t*>(HolderStyleData(manager, id));
  if (!data || data[4] == 0) return nullptr;
  return reinterpret_cast<tagORVFILLSTYLEDATA_RT*>(const_cast<uint8_t*>(data));
}

// Reinterprets the bits, not the number: 0x3F000000 becomes 0.5. The shadow's colour field needs
// this when its kind stores an opacity there.
float FloatOf(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

// Soft effects need a plain drawing mode on a 24-bit target of a device of class 5 or more.
bool SupportsSoftEffects(IOrvDrawContext* context) {
  // A failed query counts as no support. DrawBody then draws the object plainly, and DrawShadow
  // leaves out a soft or transparent shadow. The 24-bit condition also matters to CropTarget,
  // which reads the target with a 24-bit stride.
  uint32_t flags = 0;
  const uint32_t* words = nullptr;
  if (FAILED(context->GetFlags(&flags)) || FAILED(context->GetDeviceType(&words)) || !words) return false;
  return (flags & kDrawModeMask) == 0 && (flags & kTargetIs24Bit) && (words[2] & 0xF) >= 5;
}

// Image handles are held as void pointers so that unique_ptr can own them, which frees the work
// images on every early return of the drawing methods.
struct ImageDeleter {
  void operator()(void* image) const {
    if (image) KIMDeleteImage(reinterpret_cast<HIMAGE>(image));
  }
};
using Image = std::unique_ptr<void, ImageDeleter>;
// Lends the handle without giving up ownership; it is valid only while the Image lives.
HIMAGE H(const Image& image) { return reinterpret_cast<HIMAGE>(image.get()); }
Image MakeImage(int width, int height, int bits) {
  return Image(reinterpret_cast<void*>(KIMCreateImage(width, height, bits)));
}

// Bytes per pixel row, rounded up to a multiple of 4 as bitmap rows require. A row of 5 pixels
// takes 16 bytes at 24 bits (15 rounded up) and 8 bytes at 8 bits.
int Stride(int width, int bits) { return (width * bits + 31) / 32 * 4; }

// A memory device context over an image's pixels while it lives.
class ImageDC {
 public:
  // The image must outlive this object, because its bitmap stays selected here until destruction.
  // If no device context could be made, dc() is null and the destructor does nothing.
  explicit ImageDC(HIMAGE image) : dc_(CreateCompatibleDC(nullptr)) {
    if (dc_) previous_ = SelectObject(dc_, KIMGetBitmap(image));
  }
  ~ImageDC() {
    if (!dc_) return;
    // The earlier bitmap goes back in first, so that the image's bitmap is no longer selected when
    // the context is deleted and the image can be freed later.
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  ImageDC(const ImageDC&) = delete;
  ImageDC& operator=(const ImageDC&) = delete;
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ previous_ = nullptr;
};

// An 8-bit weight image from a 24-bit one (its green channel), optionally inverted.
Image WeightsOf(HIMAGE rgb, bool invert) {
  const int width = KIMWidth(rgb), height = KIMHeight(rgb);
  Image grey(reinterpret_cast<void*>(KIMCreateGrayScaleImage(width, height)));
  if (!grey) return grey;
  const BYTE* from = KIMGetBits(rgb);
  BYTE* to = KIMGetBits(H(grey));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Offset 1 of a pixel's three bytes is green. The two images have different strides, so each
      // row start is computed separately. Inverted, a green of 200 becomes a weight of 55.
      const BYTE g = from[y * Stride(width, 24) + 3 * x + 1];
      to[y * Stride(width, 8) + x] = invert ? static_cast<BYTE>(255 - g) : g;
    }
  }
  return grey;
}

// A work area of the target in device pixels, and the matrix that moves it to the origin.
struct WorkArea {
  RECT device{};  // inclusive edges
  int width = 0, height = 0;
  tagTRANSFORMMATRIX2D to_origin{};
};

// The object's drawn bounds (through `pre`, in document units) in device pixels widened by
// `widen`, clipped by the target widened alike; false when nothing is left.
bool FindWorkArea(IOrvDrawContext* context, IOrvObject* object, const tagTRANSFORMMATRIX2D* pre, int widen,
                  WorkArea* area) {
  // Besides the area this yields the matrix DrawInto needs. The steps that can fail run before the
  // area is written, except the last size test, so the area is meaningful only when the answer is
  // true.
  RECT drawn{};
  HIMAGE target = 0;
  IOrvMapper* mapper = nullptr;
  if (object->GetBounds(&drawn, kBoundsDrawn) != S_OK || IsEmptyRect(drawn)) return false;
  if (FAILED(context->GetTarget(nullptr, &target, nullptr, nullptr)) || !target) return false;
  if (FAILED(context->GetMapper(&mapper)) || !mapper) return false;
  RECT device{};
  const HRESULT mapped = mapper->TransformRects(&drawn, &device, 1, pre, nullptr, kMapBoundingBox);
  mapper->Release();
  if (FAILED(mapped)) return false;
  // The limit reaches past the target by the same margin, so a blur near the border still has the
  // object's pixels just outside to work on. With a target 100 wide and a margin of 4 it runs from
  // -4 to 103; an object at 90..120 widens to 86..124 and is cut to 86..103.
  RECT limit{-widen, -widen, KIMWidth(target) - 1 + widen, KIMHeight(target) - 1 + widen};
  area->device = {std::max(device.left - widen, limit.left), std::max(device.top - widen, limit.top),
                  std::min(device.right + widen, limit.right), std::min(device.bottom + widen, limit.bottom)};
  // Both edges belong to the area, hence the added 1: 86..103 is 18 pixels wide. Clipping an
  // object that lies wholly outside the limit gives zero or less, which the next test turns into
  // false.
  area->width = area->device.right - area->device.left + 1;
  area->height = area->device.bottom - area->device.top + 1;
  if (area->width <= 0 || area->height <= 0) return false;
  mtMakeOffsetMatrix(&area->to_origin, nullptr, -area->device.left, -area->device.top);
  return true;
}

// Draws the object into an image of the work area through the context (its state saved and
// restored), the colours overridden by `fixed` when given.
HRESULT DrawInto(IOrvDrawContext* context, IOrvObject* object, HIMAGE image, const WorkArea& area,
                 const tagTRANSFORMMATRIX2D* pre, const COLORREF* fixed) {
  // Lives to the end of the function, so the bitmap is deselected before the caller reads the
  // image's pixels or frees it.
  ImageDC dc(image);
  if (!dc.dc()) return E_OUTOFMEMORY;
  // Pairs with SaveState(FALSE) below. The new target, the matrices and the fixed colour set in
  // between hold for this one drawing only.
  if (FAILED(context->SaveState(TRUE))) return E_OUTOFMEMORY;
  context->SetTarget(dc.dc(), image, 0, 0);
  // The two matrices work in different units: pre acts on document units before mapping, to_origin
  // moves device pixels so that the area's top left corner lands on pixel 0,0 of the image.
  context->Transform(pre, &area.to_origin, nullptr, nullptr, 1.0f);
  IOrvColorTransform* colours = nullptr;
  if (fixed && SUCCEEDED(context->GetColorTransform(&colours)) && colours) {
    const tagCOLORDATALITE colour{0, *fixed, 0};
    colours->SetFixedColor(1, &colour);
    colours->Release();
  }
  // The result is kept rather than returned at once, so the state is restored after a failed
  // drawing too.
  const HRESULT drawn = object->Draw(context);
  context->SaveState(FALSE);
  return drawn;
}

// The transparency fill over the whole of an RGB image of the work area.
void DrawTransparencyFill(IOrvDrawContext* context, HIMAGE image, tagORVFILLSTYLEDATA_RT* fill) {
  ImageDC dc(image);
  IOrvMapper* mapper = nullptr;
  context->GetMapper(&mapper);
  // The rectangle has inclusive edges, hence the 1 taken from width and height.
  DrawFillPreview(mapper, dc.dc(), RECT{0, 0, KIMWidth(image) - 1, KIMHeight(image) - 1}, fill, 0, nullptr);
  if (mapper) mapper->Release();
}

// The target's pixels of the work area (inside the target) as a new 24-bit image.
Image CropTarget(HIMAGE target, const WorkArea& area) {
  // Reads the target as 24-bit pixels, so it may be called only after SupportsSoftEffects has
  // agreed to the context.
  Image copy = MakeImage(area.width, area.height, 24);
  if (!copy) return copy;
  const int height = KIMHeight(target), width = KIMWidth(target);
  const BYTE* from = KIMGetBits(target);
  BYTE* to = KIMGetBits(H(copy));
  for (int y = 0; y < area.height; ++y) {
    const int source_y = area.device.top + y;  // top-down
    // A widened area can reach past the target. Pixels there have no source and are skipped, which
    // also keeps the read inside the target's buffer.
    if (source_y < 0 || source_y >= height) continue;
    for (int x = 0; x < area.width; ++x) {
      const int source_x = area.device.left + x;
      if (source_x < 0 || source_x >= width) continue;
      // Both images store their bottom row first, while the area counts from the top. In a target
      // 100 high, device row 0 is stored row 99; in a copy 10 high, y = 0 goes to stored row 9.
      std::memcpy(&to[(area.height - 1 - y) * Stride(area.width, 24) + 3 * x],
                  &from[(height - 1 - source_y) * Stride(width, 24) + 3 * source_x], 3);
    }
  }
  return copy;
}

}  // namespace

// The block belongs to the style: callers neither free it nor keep it beyond the style's life.
const void* HolderStyleData(IOrvStyleManager* manager, uint32_t id) {
  void* found = nullptr;
  if (!manager || id == kNoStyle || FAILED(manager->GetStyle(id, &found, IID_IOrvStyle)) || !found) return nullptr;
  auto* style = static_cast<IOrvStyle*>(found);
  void* data = nullptr;
  if (FAILED(style->GetData(&data))) data = nullptr;
  style->Release();  // the manager keeps the style, and with it its data
  return data;
}

HRESULT CAbsObject::SetPlace(CStdNode*, CStdNode*, CStdNode*) { return 0; }

CPlugObj::~CPlugObj() { Detach(); }

// The old object is let go before the new one is referenced, so the caller must hold a reference
// of its own during the call. A null object just empties the holder. The new object stays attached
// even if it answers its place with a failure.
HRESULT CPlugObj::Attach(IOrvObject* object, const tagOBJECTDATA* data) {
  Detach();
  if (!object) return 0;
  object->AddRef();
  object_ = object;
  return object_->SetObjectData(data);
}

void CPlugObj::Detach() {
  if (!object_) return;
  // The object may live on through references held elsewhere, so its place, which names this
  // holder, is cleared before the holder lets go of it.
  object_->SetObjectData(nullptr);
  object_->Release();
  object_ = nullptr;
}

// Adds a reference that the caller must release; Held() gives the same pointer without one. Null
// when the holder is empty.
IOrvObject* CPlugObj::GetObject() {
  if (object_) object_->AddRef();
  return object_;
}

HRESULT CPlugObj::EmbedImage() { return object_ ? object_->Command(kCommandEmbedImage, nullptr) : 0; }
HRESULT CPlugObj::LinkImage() { return object_ ? object_->Command(kCommandLinkImage, nullptr) : 0; }
int CPlugObj::GetType() { return object_ ? object_->GetType() : 0; }

// Here 1 means the object was asked for its class and 0 that the holder is empty and clsid was
// left untouched. Both pass SUCCEEDED, so compare the value itself.
HRESULT CPlugObj::GetClassID(GUID* clsid) {
  if (!object_) return 0;
  object_->GetClassID(clsid);
  return 1;
}

int CPlugObj::IsGroupBegin() {
  const int type = GetType();
  return type == kObjectGroupBegin || type == kObjectBlendBegin;
}

HRESULT CPlugObj::SetPlace(CStdNode* page, CStdNode* layer, CStdNode* object) {
  if (!object_) return 0;
  // The place carries this holder too, which gives the object a way back to it. Note the order:
  // the layer comes before the page here, unlike in the parameters.
  const tagOBJECTDATA data{layer, page, object, this};
  return object_->SetObjectData(&data);
}

HRESULT CPlugObj::MapPoints(const POINT* s0, const POINT* s1, const POINT* s2, const POINT* s3, const POINT* d0,
                            const POINT* d1, const POINT* d2, const POINT* d3) {
  return object_ ? object_->MapPoints(s0, s1, s2, s3, d0, d1, d2, d3) : 0;
}
HRESULT CPlugObj::Transform(const tagTRANSFORMMATRIX2D* matrix) { return object_ ? object_->Transform(matrix) : 0; }
HRESULT CPlugObj::NormalizeFrame() { return object_ ? object_->NormalizeFrame() : 0; }
HRESULT CPlugObj::GetAnchor(POINT* anchor) { return object_ ? object_->GetAnchor(anchor) : 0; }

HRESULT CPlugObj::OnPropertyChanged(uint32_t kind, intptr_t value, IOrvUIManager* manager, uint32_t group,
                                    uint32_t control, int* changed, RECT* invalid) {
  return object_ ? object_->OnPropertyChanged(kind, value, manager, group, control, changed, invalid) : 0;
}

int CPlugObj::HitTest(const POINT* point, int tolerance, uint32_t options, int* hit_code) {
  // Only S_OK is a hit; S_FALSE and failures both become 0.
  return object_ && object_->HitTest(point, tolerance, options, hit_code) == S_OK ? 1 : 0;
}

HRESULT CPlugObj::InitProperties(IOrvSelection* selection, intptr_t mark) {
  // The mark is kept in full, even by an empty holder, while the object learns only whether it is
  // nonzero.
  selection_mark = mark;
  return object_ ? object_->InitProperties(selection, mark != 0) : 0;
}

HRESULT CPlugObj::ShadowMatrix(const HolderShadowData& shadow, tagTRANSFORMMATRIX2D* matrix) {
  RECT bounds{};
  // The geometry bounds are used, not the drawn ones, so the shadow's placement does not depend on
  // what GetRepRect later adds for the shadow.
  if (object_) object_->GetBounds(&bounds, kBoundsGeometry);
  mtMakeIdentityMatrix(matrix);
  return shadowPrepareMatrix(&shadow, &bounds, matrix);
}

void CPlugObj::ExtendByShadow(IOrvStyleManager* manager, RECT* rect) {
  const HolderShadowData* shadow = ShadowOf(object_, manager);
  if (!shadow || (shadow->flags & 0xF) == kShadowNone || IsEmptyRect(*rect)) return;
  tagTRANSFORMMATRIX2D matrix{};
  if (FAILED(ShadowMatrix(*shadow, &matrix))) return;
  // All four corners are mapped because a slanted shadow turns the rectangle into a parallelogram,
  // whose box cannot be had from two opposite corners.
  POINT corners[4] = {{rect->left, rect->top}, {rect->right, rect->top}, {rect->right, rect->bottom},
                      {rect->left, rect->bottom}};
  mtTransformPointInplace(corners, 4, &matrix);
  RECT box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const POINT& p : corners) {
    box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y)};
  }
  if ((shadow->flags & 0xF) == kShadowSoft) {
    // A soft shadow spreads by half its blur width on each side, so a width of 300 adds 150 units
    // all round. DrawSoftShadow widens its work area by half the radius in the same way; the two
    // should change together, or redrawing misses the blurred rim.
    const LONG half = shadow->blur_width / 2;
    box = {box.left - half, box.top - half, box.right + half, box.bottom + half};
  }
  JoinRect(rect, box);
}

// The low 4 bits of the selector choose the kind of bounds; kBoundsMerge joins them to what rect
// already holds, so rect must then be initialised. An empty holder answers 0 and leaves rect as it
// was.
HRESULT CPlugObj::GetRepRect(IOrvStyleManager* manager, RECT* rect, uint32_t selector) {
  if (!rect) return E_INVALIDARG;
  if (!object_) return 0;
  RECT own{};
  object_->GetBounds(&own, selector & 0xF);
  if ((selector & 0xF) == kBoundsDrawn || (selector & 0xF) == kBoundsExact) ExtendByShadow(manager, &own);
  if (selector & kBoundsMerge) {
    JoinRect(rect, own);
  } else {
    *rect = own;
  }
  return S_OK;
}

HRESULT CPlugObj::Draw(IOrvDrawContext* context) {
  if (!context) return E_INVALIDARG;
  if (!object_) return 0;
  IOrvStyleManager* manager = nullptr;
  context->GetStyleManager(&manager);
  RECT clip{}, drawn{};
  context->GetClipRect(&clip);
  GetRepRect(manager, &drawn, kBoundsDrawn);
  HRESULT result = S_FALSE;
  // An empty clip means no limit. Objects inside a group are drawn whatever the clip, since
  // group_link is set for them. A skipped object answers S_FALSE.
  if (IsEmptyRect(clip) || group_link || RectsMeet(drawn, clip)) {
    // The shadow goes first so that the body covers it. S_FALSE, meaning no shadow was drawn,
    // counts as success and lets the body follow; a real failure stops here.
    result = DrawShadow(context, manager);
    if (SUCCEEDED(result)) result = DrawBody(context, manager);
  }
  if (manager) manager->Release();
  return result;
}

HRESULT CPlugObj::DrawShadow(IOrvDrawContext* context, IOrvStyleManager* manager) {
  uint32_t flags = 0;
  context->GetFlags(&flags);
  uint32_t id = kNoStyle;
  // kDrawingShadow stops a shadow from casting a shadow of its own while the object is drawn under
  // the shadow's matrix. The special drawing modes get no shadow at all.
  if ((flags & (kDrawModeMask | kDrawingShadow)) || object_->GetStyle(kStyleKindShadow, &id) != S_OK || id == kNoStyle) {
    return S_FALSE;
  }
  const HolderShadowData* shadow = static_cast<const HolderShadowData*>(HolderStyleData(manager, id));
  if (!shadow) return E_FAIL;
  const uint32_t kind = shadow->flags & 0xF;
  if (kind == kShadowNone) return S_OK;
  tagTRANSFORMMATRIX2D matrix{};
  if (FAILED(ShadowMatrix(*shadow, &matrix))) return E_FAIL;

  IOrvColorTransform* colours = nullptr;
  context->GetColorTransform(&colours);
  int overridden = 0;
  if (colours) colours->GetFixedColor(&overridden, nullptr);
  // Stays S_OK when a soft or transparent shadow meets a context that cannot show it: the shadow
  // is left out and the body is still drawn.
  HRESULT result = S_OK;
  if (FAILED(context->SaveState(TRUE))) {
    if (colours) colours->Release();
    return E_OUTOFMEMORY;
  }
  context->AddFlags(kDrawingShadow);
  if (overridden || kind == kShadowTranslucent) {
    // Colours are already fixed by the caller; a translucent copy has no weight of its own in
    // the colour transform: the object is drawn once more under the shadow's transformation.
    context->Transform(&matrix, nullptr, nullptr, nullptr, 1.0f);
    result = object_->Draw(context);
  } else if (kind == kShadowSolid) {
    context->Transform(&matrix, nullptr, nullptr, nullptr, 1.0f);
    const tagCOLORDATALITE colour{0, shadow->colour, 0};
    if (colours) colours->SetFixedColor(1, &colour);
    result = object_->Draw(context);
  } else if ((kind == kShadowSoft || kind == kShadowTransparentCopy) && SupportsSoftEffects(context)) {
    result = DrawSoftShadow(context, manager, *shadow, matrix);
  }
  // Reached by each branch above whatever its result, so the flag, the matrix and the fixed colour
  // do not carry over to the body.
  context->SaveState(FALSE);
  if (colours) colours->Release();
  return result;
}

HRESULT CPlugObj::DrawSoftShadow(IOrvDrawContext* context, IOrvStyleManager* manager, const HolderShadowData& shadow,
                                 const tagTRANSFORMMATRIX2D& matrix) {
  const bool soft = (shadow.flags & 0xF) == kShadowSoft;
  int radius = 0;
  if (soft) {
    IOrvMapper* mapper = nullptr;
    context->GetMapper(&mapper);
    // Starts with the unconverted width, which stands if there is no mapper to turn it into
    // pixels.
    int width = shadow.blur_width;
    if (mapper) {
      mapper->ConvertCoords(&shadow.blur_width, &width, 1, kMapLengths);
      mapper->Release();
    }
    // At least 4 pixels, so a soft shadow stays blurred when zoomed far out. A transparent copy
    // keeps radius 0 and its area is not widened.
    radius = std::max(width, 4);
  }
  WorkArea area;
  // S_FALSE rather than a failure, so that Draw goes on to the body when only the shadow lies off
  // the target.
  if (!FindWorkArea(context, object_, &matrix, radius / 2, &area)) return S_FALSE;
  HIMAGE target = 0;
  context->GetTarget(nullptr, &target, nullptr, nullptr);
  // The two kinds keep this value in different fields: the soft one uses colour for its real
  // colour, the transparent copy stores float bits there.
  const float opacity = soft ? shadow.opacity : FloatOf(shadow.colour);

  // The shadow's weights: the object in white, or the transparency pattern inside it.
  Image rgb = MakeImage(area.width, area.height, 24);
  if (!rgb) return E_OUTOFMEMORY;
  tagORVFILLSTYLEDATA_RT* transparency = TransparencyOf(object_, manager);
  // The grey falls as the stored value rises: 0 gives 255, 0.25 gives 191 (191.25 cut to a whole
  // number) and 1 gives 0.
  const int level = static_cast<int>(255 - opacity * 255);
  const COLORREF white = RGB(255, 255, 255), grey = RGB(level, level, level);
  if (transparency) DrawTransparencyFill(context, H(rgb), transparency);
  HRESULT drawn = DrawInto(context, object_, H(rgb), area, &matrix, transparency ? &white : &grey);
  if (transparency) {
    // The pattern once more, exclusive-or: black again outside the object, the pattern's
    // inverse inside it.
    Image again = MakeImage(area.width, area.height, 24);
    if (!again) return E_OUTOFMEMORY;
    DrawTransparencyFill(context, H(again), transparency);
    BYTE* bits = KIMGetBits(H(rgb));
    const BYTE* pattern = KIMGetBits(H(again));
    // For a pattern byte of 60, an untouched pixel gives 60 ^ 60 = 0 and a white object pixel
    // gives 255 ^ 60 = 195, which is 255 - 60. This works only if both fills come out identical,
    // so they use the same size and style. The loop runs over the row padding as well.
    for (size_t i = 0, n = static_cast<size_t>(Stride(area.width, 24)) * area.height; i < n; ++i) bits[i] ^= pattern[i];
  }
  if (FAILED(drawn)) return drawn;
  Image weights = WeightsOf(H(rgb), false);
  if (!weights) return E_OUTOFMEMORY;
  if (soft) {
    Image blurred(reinterpret_cast<void*>(KIMCreateGrayScaleImage(area.width, area.height)));
    if (!blurred || !IPLBlurCenter(H(weights), H(blurred), radius)) return E_OUTOFMEMORY;
    // Frees the sharp weights and keeps the blurred ones, which then say how strongly the shadow's
    // colour is laid on the target at each pixel.
    weights = std::move(blurred);
    return IPLSoftShadow(shadow.colour, target, H(weights), 0, 0, area.device) ? S_OK : E_FAIL;
  }
  // A transparent copy: the object drawn at the shadow's place into a copy of the target,
  // blended back through the weights.
  Image copy = CropTarget(target, area);
  if (!copy) return E_OUTOFMEMORY;
  drawn = DrawInto(context, object_, H(copy), area, &matrix, nullptr);
  if (FAILED(drawn)) return drawn;
  return IPLTransparentBlt(H(copy), target, H(weights), 0, 0, area.device, 0) ? S_OK : E_FAIL;
}

HRESULT CPlugObj::DrawBody(IOrvDrawContext* context, IOrvStyleManager* manager) {
  tagORVFILLSTYLEDATA_RT* transparency = TransparencyOf(object_, manager);
  if (transparency && SupportsSoftEffects(context)) {
    const HRESULT masked = DrawThroughMask(context, transparency);
    // S_FALSE from DrawThroughMask is a success: the object is out of sight and is not drawn
    // again. Only a real failure, such as lack of memory, falls through to drawing it without
    // transparency.
    if (SUCCEEDED(masked)) return masked;
  }
  return object_->Draw(context);
}

HRESULT CPlugObj::DrawThroughMask(IOrvDrawContext* context, tagORVFILLSTYLEDATA_RT* transparency) {
  WorkArea area;
  // With no margin the area lies wholly inside the target, so CropTarget finds a source for each
  // pixel.
  if (!FindWorkArea(context, object_, nullptr, 0, &area)) return S_FALSE;
  RECT clip{};
  if (context->GetClipRect(&clip) == S_OK) {
    IOrvMapper* mapper = nullptr;
    RECT device{};
    if (SUCCEEDED(context->GetMapper(&mapper)) && mapper) {
      // The clip is in document units and has to be mapped before it can be compared with the area
      // in device pixels. This saves building three images for an object that would not show.
      mapper->TransformRects(&clip, &device, 1, nullptr, nullptr, kMapBoundingBox);
      mapper->Release();
      if (!RectsMeet(device, area.device)) return S_FALSE;
    }
  }
  HIMAGE target = 0;
  context->GetTarget(nullptr, &target, nullptr, nullptr);
  // The pattern's weights: white lets the target through, black shows the object.
  Image pattern = MakeImage(area.width, area.height, 24);
  if (!pattern) return E_OUTOFMEMORY;
  DrawTransparencyFill(context, H(pattern), transparency);
  // Inverted because the blend takes high weights for the object: a pattern value of 0 becomes
  // 255, 64 becomes 191, and 255 becomes 0.
  Image weights = WeightsOf(H(pattern), true);
  // The object is drawn over a copy of what is already there, so pixels it does not cover blend
  // back to their own colour whatever their weight.
  Image copy = CropTarget(target, area);
  if (!weights || !copy) return E_OUTOFMEMORY;
  const HRESULT drawn = DrawInto(context, object_, H(copy), area, nullptr, nullptr);
  if (FAILED(drawn)) return drawn;
  return IPLTransparentBlt(H(copy), target, H(weights), 0, 0, area.device, 0) ? S_OK : E_FAIL;
}

int CPlugObj::NeedsCompositing(RECT* rect, IOrvStyleManager* manager) {
  if (!object_) return 0;
  bool needed = TransparencyOf(object_, manager) != nullptr;
  if (const HolderShadowData* shadow = ShadowOf(object_, manager)) {
    const uint32_t kind = shadow->flags & 0xF;
    needed = needed || kind == kShadowSoft || kind == kShadowTransparentCopy;
  }
  if (!needed && object_->GetType() == kObjectBitmap) {
    POINT* p = nullptr;
    if (object_->GetFramePoints(&p) == S_OK && p) {
      // True unless the frame is an upright rectangle, its points taken in order round it. (0,0)
      // (10,0) (10,5) (0,5) passes as upright; with the second point at (10,1) the bitmap is
      // slanted and needs compositing. A quarter turn counts as well.
      needed = p[1].y != p[0].y || p[2].y != p[3].y || p[3].x != p[0].x || p[2].x != p[1].x;
    }
  }
  if (!needed && IsGroupBegin() && group_end && group_end->Server()) {
    // The members lie between this marker and its end marker.
    CStdServer* list = group_end->Server();
    // Walks backwards from the end marker to this marker's own node and stops at the first member
    // that needs compositing. A nested begin marker answers for its own members through the same
    // call.
    for (CStdNode* node = list->GetPrev(group_end); node && node->Data() != this && !needed; node = list->GetPrev(node)) {
      auto* member = static_cast<CAbsObject*>(node->Data());
      // Members are passed no rectangle, since only their answer counts; the rectangle is filled
      // once below, from this holder.
      needed = member && member->NeedsCompositing(nullptr, manager);
    }
  }
  if (needed && rect) GetRepRect(manager, rect, kBoundsDrawn);
  return needed ? 1 : 0;
}

HRESULT CPlugObj::Export(IOrvTransportCore* core, void* channel) {
  if (!core) return E_INVALIDARG;
  if (!object_) return 0;
  uint32_t size = 0;
  HRESULT result = object_->GetRecordSize(0, &size, 0);
  // The header is read below, so a record too small to contain it is refused before anything is
  // packed.
  if (FAILED(result) || size < sizeof(tagORVTRANSPORTHEADER_RT)) return FAILED(result) ? result : E_FAIL;
  std::vector<uint8_t> record;
  try {
    record.resize(size);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  auto* header = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data());
  result = object_->PackRecord(0, size, header, 0);
  if (FAILED(result)) return result;
  // The object's own record: its style arrays must still lie inside it.
  const uint64_t arrays = uint64_t{4} * header->count;
  // The offsets are compared with the size first, so the subtractions cannot wrap. With size 100,
  // ids at 90 and a count of 3, 12 bytes are wanted and 10 remain, so the export fails.
  if (header->count && (header->ids > size || header->slots > size || size - header->ids < arrays ||
                        size - header->slots < arrays)) {
    return E_FAIL;
  }
  IOrvStyleManager* manager = nullptr;
  IOrvDocument* document = nullptr;
  if (SUCCEEDED(core->QueryInterface(IID_IOrvDocument, reinterpret_cast<void**>(&document))) && document) {
    document->GetStyleManager(&manager);
    document->Release();
  }
  // Style records go out ahead of the object that refers to them. The first failure ends the loop,
  // and the object's record is then not sent.
  for (uint32_t i = 0; i < header->count && SUCCEEDED(result); ++i) {
    uint32_t id, kind;
    // Copied bytewise because the offsets come from the record and need not be aligned.
    std::memcpy(&id, record.data() + header->ids + 4 * i, 4);
    std::memcpy(&kind, record.data() + header->slots + 4 * i, 4);
    if (id == kNoStyle || kind < kStyleKindFill || kind > kStyleKindTransparency) continue;
    result = SendStyleRecord(core, channel, manager, id);
  }
  if (manager) manager->Release();
  if (FAILED(result)) return result;
  return core->SendRecord(header, 0, channel);
}

HRESULT CPlugObj::SendStyleRecord(IOrvTransportCore* core, void* channel, IOrvStyleManager* manager, uint32_t id) {
  return KvdWithStyleRecord(manager, id, [&](tagORVTRANSPORTHEADER_RT* record) { return core->SendRecord(record, 0, channel); });
}

HRESULT CPlugObj::ChangeClass(REFCLSID clsid, uint32_t record_type, IUnknown* document, const tagOBJECTDATA* data) {
  // S_FALSE means the change does not apply, and the held object is untouched. The new object is
  // built completely from the old one's record before anything is swapped, so a failure further
  // down leaves the old object in place too.
  if (!object_ || object_->CanApplyRecord(record_type, 1) != S_OK) return S_FALSE;
  uint32_t size = 0;
  HRESULT result = object_->GetRecordSize(record_type, &size, 0);
  if (FAILED(result)) return result;
  std::vector<uint8_t> record;
  try {
    // Never smaller than the header, which is accessed through a pointer into this buffer whatever
    // size the object reported.
    record.resize(std::max<size_t>(size, sizeof(tagORVTRANSPORTHEADER_RT)));
  } catch (const std::bad_alloc&) {
    return E_INVALIDARG;
  }
  auto* header = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data());
  result = object_->PackRecord(record_type, size, header, 0);
  if (FAILED(result)) return result;
  void* made = nullptr;
  result = KgiCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made);
  if (FAILED(result) || !made) return FAILED(result) ? result : E_FAIL;
  auto* replacement = static_cast<IOrvObject*>(made);
  // The document is set before the record is applied, so the new object already has it while it
  // reads its data.
  replacement->SetDocument(document);
  result = replacement->ApplyRecord(header);
  if (FAILED(result)) {
    replacement->Release();
    return result;
  }
  struct {
    uint32_t size = 20;
    uint32_t kind = 1;
    const tagOBJECTDATA* object;
  } block{20, 1, data};
  IOrvTool* host = nullptr;
  if (document) document->QueryInterface(IID_IOrvToolHost, reinterpret_cast<void**>(&host));
  // Event 428 goes out while the old object is still held and 429 once the replacement is
  // attached, so the host sees both sides of the swap. A document without a tool host simply gets
  // no events.
  if (host) host->OnEvent(nullptr, 428, &block);
  // Only the object changes: the holder's flags, selection mark and group links stay. Attach takes
  // its own reference, so the one from creation is released next.
  Attach(replacement, data);
  replacement->Release();
  if (host) {
    host->OnEvent(nullptr, 429, &block);
    host->Release();
  }
  return S_OK;
}
