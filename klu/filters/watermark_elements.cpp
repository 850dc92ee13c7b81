// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/watermark_elements.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "kba/direct_items.h"
#include "kba/image_scaling.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_loading.h"
#include "kba/kim_overlay_steps.h"
#include "kba/kim_transparency.h"
#include "kba/media_context.h"
#include "kba/text_templates.h"
#include "klu/filters/element_support.h"
#include "klu/filters/filter_element_factories.h"
#include "platform/gdi/font.h"
#include "platform/gdi/text.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

namespace {

// The entry with an empty name ends each of these tables. `AxisMode` starts at 0, so an element
// with untouched parameters also passes through the offset conversion on its first run; its
// offsets of 0 come out as 0.
const sFilterIntDefault kOverlayInts[] = {
    {L"PIPosition", 0},       {L"PIOffsetX", 0},    {L"PIOffsetY", 0},  {L"AxisMode", 0},    {L"Units", 0},
    {L"PIRotation", 0},       {L"PITransparency", 0}, {L"PIUseImageTransp", 1}, {L"PISizeToFit", 1},
    {L"PIWatermark", 0},      {L"PILight", 0},      {L"Resize", 0},     {L"Blend", 0},       {L"", 0}};
// `ResizeP` is a percentage of the page and counts only while `Resize` is set.
const sFilterFloatDefault kOverlayFloats[] = {{L"ResizeP", 20.0f}, {L"", 0}};
const sFilterStringDefault kOverlayStrings[] = {{L"PIImage", L""}, {L"", L""}};

const sFilterIntDefault kTextInts[] = {
    {L"PTSize", 12},      {L"PTBold", 0},       {L"PTItalic", 0},   {L"PTUnderline", 0},
    {L"PTColorText", 0},  {L"PTColorBackground", 0xFFFFFF},         {L"PTSolidBG", 0},
    {L"PTTransparency", 0}, {L"PTPosition", 0}, {L"Positioning", 1}, {L"PTRotation", 0},
    {L"Align", 0},        {L"AxisMode", 0},     {L"", 0}};
// With `Positioning` at its default of 1, the size and both offsets are percentages of the page,
// not pixels.
const sFilterFloatDefault kTextFloats[] = {
    {L"PTSize", 5.0f}, {L"PTOffsetX", 0.0f}, {L"PTOffsetY", 0.0f}, {L"RowHeight", 1.0f}, {L"", 0}};
const sFilterStringDefault kTextStrings[] = {{L"OverlayText", L"Kelvo Lumiva"}, {L"PTFont", L"Arial"}, {L"", L""}};

constexpr int kCurrentAxisMode = 2;

// Positive offsets point into the page: they are negated towards the left for right anchors and
// upwards for bottom anchors (the aliases 9 to 12 keep their sign).
void PointInwards(int anchor, double& x, double& y) {
  // Applying this twice gives back the first values. The conversion of stored offsets relies on
  // that: it turns them once, and `Process` turns them back when it places the watermark.
  if (anchor == 4 || anchor == 5 || anchor == 6) y = -y;
  if (anchor == 3 || anchor == 6 || anchor == 8) x = -x;
}

// The older conventions of stored offsets into the current one; `read` and `write` handle the
// offset parameters (integers for the picture, floats for the text).
template <typename Read, typename Write>
void ConvertStoredOffsets(CFilterBaseClass& element, const wchar_t* position, const wchar_t* offsetX,
                          const wchar_t* offsetY, Read read, Write write) {
  // Mode 0 holds offsets along the page axes, x to the right and y downwards; mode 1 has y
  // upwards. For example, y = 10 in mode 1 with anchor 5 becomes -10, then 10 inwards, and
  // `Process` turns that into -10, which is 10 upwards as stored.
  const int mode = element.Int(L"AxisMode");
  if (mode >= kCurrentAxisMode) return;
  double x = read(offsetX), y = read(offsetY);
  if (mode == 1) y = -y;
  PointInwards(element.Int(position), x, y);
  write(offsetX, x);
  write(offsetY, y);
  element.SetInt(L"AxisMode", kCurrentAxisMode);
}

// An 8-bit image whose palette is set up for alpha values. The caller owns it, and gets 0 when it
// cannot be made.
HIMAGE NewOpacityMask(int width, int height) {
  const HIMAGE mask = KimCreateImageEx(width, height, 8, 1, 1);
  if (mask) KimInitAlphaPalette(mask);
  return mask;
}

// Turns a transparency in percent into one opacity byte for the whole mask: 0 gives 255, 60 gives
// 102 and 100 gives 0. The range 0 to 100 is expected, as nothing is clamped here.
void FillOpacity(HIMAGE mask, int transparency) {
  if (mask) std::memset(KIMGetBits(mask), static_cast<int>((100 - transparency) * 2.55 + 0.5), KIMSizeImage(mask));
}

// The text of a buffer up to its terminator.
std::wstring TrimmedAtEnd(std::wstring& buffer) {
  // A wide string keeps a terminator behind its last character, so the search ends even when the
  // expansion filled the whole buffer.
  buffer.resize(std::wcslen(buffer.c_str()));
  return buffer;
}

// Ignores case, and two empty paths are equal. `UpdateCache` depends on the latter: an empty
// `PIImage` matches a cache that holds no file.
bool SamePath(const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

// A folder does not count as a file, and neither does an empty path.
bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A watermark with colour keys but no transparency image gets its keys as an 8-bit alpha image;
// one of another depth than 24 or 48 bits becomes true colour keeping its transparency image.
HIMAGE PrepareForScaling(HIMAGE watermark) {
  // The change of keys into alpha is made on the watermark itself, whereas the change of depth
  // returns a new image that the caller must put in place of the old one. A result of 0 means that
  // the caller goes on with the image it passed.
  if (KIMIsImageTransparent(watermark) && !KIMGetImageTransparentImageEx(watermark)) {
    int owned = 0;
    HIMAGE alpha = KimGetTransparencyAsAlpha(watermark, 0, &owned);
    // An alpha image that is not `owned` belongs to someone else. It is copied, because the code
    // below either attaches it to the watermark or deletes it.
    if (alpha && !owned) alpha = KIMCreateImageFrom(alpha, 1);
    // An alpha image must match its picture pixel for pixel, so one of another size is dropped.
    if (alpha && (KIMWidth(alpha) != KIMWidth(watermark) || KIMHeight(alpha) != KIMHeight(watermark))) {
      KIMDeleteImage(alpha);
      alpha = 0;
    }
    if (alpha) KimInitAlphaPalette(alpha);
    KIMSetImageTransparent(watermark, nullptr, 0);
    // Once attached, the alpha image belongs to the watermark; it is freed here only when
    // attaching fails.
    if (alpha && !KIMSetImageTransparentEx(watermark, alpha)) KIMDeleteImage(alpha);
  }
  const int depth = KIMbpp(watermark);
  if (depth == 24 || depth == 48) return 0;
  const HIMAGE colour = KimMakeTrueColor(watermark, 1);
  if (!colour) return 0;
  const HIMAGE alpha = KIMGetImageTransparentImageEx(watermark);
  // The true-colour image may already have its own transparency image. If not, it gets a copy,
  // because the original goes away with the old watermark when the caller deletes that.
  if (alpha && !KIMGetImageTransparentImageEx(colour)) {
    const HIMAGE copy = KIMCreateImageFrom(alpha, 0);
    if (copy && !KIMSetImageTransparentEx(colour, copy)) KIMDeleteImage(copy);
  }
  return colour;
}

}  // namespace

CFE_Overlay::CFE_Overlay() : CFilterBaseClass(kOverlayInts, kOverlayFloats, kOverlayStrings) {}

CFE_Overlay::~CFE_Overlay() { FreeCache(); }

// Both handles return to 0, so a second call does nothing. The remembered paths stay, and
// `UpdateCache` has to reset them itself.
void CFE_Overlay::FreeCache() {
  if (image_) KIMDeleteImage(image_);
  if (opacity_) KIMDeleteImage(opacity_);
  image_ = opacity_ = 0;
}

void CFE_Overlay::PrepareParameters() {
  ConvertStoredOffsets(
      *this, L"PIPosition", L"PIOffsetX", L"PIOffsetY", [this](const wchar_t* name) { return Int(name); },
      [this](const wchar_t* name, double value) { SetInt(name, static_cast<int>(value)); });
}

// The cache has two keys: `imagePath_` for a picture file and `selfSourcePath_` for a copy of the
// page. `image_` and `opacity_` are replaced together, so the mask has the size of the picture.
bool CFE_Overlay::UpdateCache(HIMAGE source, const sFilterProcessInfo* info) {
  const std::wstring path = String(L"PIImage");
  if (!SamePath(path, imagePath_)) {
    FreeCache();
    imagePath_.clear();
    selfSourcePath_.clear();
    // `imagePath_` is set only after a successful load. A file that is missing or unreadable is
    // therefore tried again on the next page, and until then the pages pass without a watermark.
    const HIMAGE loaded = FileExists(path) ? KdaLoadImageW(path.c_str(), nullptr, 0, 0, 0, nullptr, nullptr) : 0;
    if (loaded) {
      image_ = loaded;
      opacity_ = NewOpacityMask(KIMWidth(loaded), KIMHeight(loaded));
      imagePath_ = path;
    }
  }
  const wchar_t* sourcePath = info ? info->sourcePath : nullptr;
  // The page copy is kept as long as the same source file is processed. Without a source path
  // there is nothing to compare, so a new copy is made on every call.
  if (path.empty() && (!image_ || !sourcePath || !SamePath(sourcePath, selfSourcePath_))) {
    FreeCache();
    image_ = KimCreateImageFromEx(source, 1);
    // The page's transparency comes along as a copy, since the watermark owns what is attached to
    // it while `info` keeps its own mask.
    if (image_ && info && info->alphaMask) {
      const HIMAGE alpha = KIMCreateImageFrom(info->alphaMask, 0);
      if (alpha && !KIMSetImageTransparentEx(image_, alpha)) KIMDeleteImage(alpha);
    }
    if (image_) opacity_ = NewOpacityMask(KIMWidth(image_), KIMHeight(image_));
    selfSourcePath_ = sourcePath ? sourcePath : L"";
  }
  return image_ != 0;
}

// The page is copied first and the watermark drawn over it, so a page without a usable watermark
// still comes out complete.
int CFE_Overlay::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo* info) {
  PrepareParameters();
  const int replaced = CopyIntoTarget(source, target);
  if (!UpdateCache(source, info)) return replaced;
  const HIMAGE t = *target;
  const int width = KIMWidth(t), height = KIMHeight(t);
  // Filled on every run, because the transparency may change while the cached picture stays the
  // same.
  FillOpacity(opacity_, Int(L"PITransparency"));
  double x = Int(L"PIOffsetX"), y = Int(L"PIOffsetY");
  // Units of 1 are percentages of the page: an offset of 5 on a page 2000 pixels wide gives 100
  // pixels.
  if (Int(L"Units") == 1) x = RoundHalfAway(width * x / 100), y = RoundHalfAway(height * y / 100);
  const int anchor = Int(L"PIPosition");
  PointInwards(anchor, x, y);
  HIMAGE watermark = image_, opacity = opacity_, scaled = 0, scaledOpacity = 0;
  const float percent = Float(L"ResizeP");
  if (Int(L"Resize") && percent > 0) {
    // The prepared image takes the place of the cached one, so later pages find it in 24 or 48
    // bits already.
    if (const HIMAGE colour = PrepareForScaling(image_)) {
      KIMDeleteImage(image_);
      image_ = watermark = colour;
    }
    // The box for the watermark, rounded to whole pixels: 20 percent of a 3000 x 2000 page is 600
    // x 400.
    uint32_t w = static_cast<uint32_t>(width * percent / 100 + 0.5);
    uint32_t h = static_cast<uint32_t>(height * percent / 100 + 0.5);
    KimConvertResizeTransparent(watermark, 0, w, h, 1, 3, 0, 0);
    // The scaled image is made between the two calls, from `w` and `h` as the first call leaves
    // them; the order must stay.
    scaled = KimCreateImageEx(static_cast<int>(w), static_cast<int>(h), KIMbpp(watermark), 1, 1);
    if (scaled && KimConvertResizeTransparent(watermark, scaled, w, h, 4, 3, 0, 0)) {
      scaledOpacity = NewOpacityMask(static_cast<int>(w), static_cast<int>(h));
      FillOpacity(scaledOpacity, Int(L"PITransparency"));
      // Picture and opacity mask change together because their sizes must agree. When scaling
      // fails, the cached pair is used in its own size.
      watermark = scaled, opacity = scaledOpacity;
    }
  }
  // The overlay draws into a copy of the page's mask, which then becomes the mask in `info`.
  const HIMAGE alpha = info && info->alphaMask ? KIMCreateImageFrom(info->alphaMask, 0) : 0;
  KimConvertAddOverlayImage(t, alpha, watermark, Int(L"PIUseImageTransp"), opacity, static_cast<int>(x),
                            static_cast<int>(y), anchor, Int(L"PIRotation"), Int(L"PISizeToFit"), Int(L"PIWatermark"),
                            Int(L"PILight"), Int(L"Blend"));
  if (alpha) info->alphaMask = alpha;
  // Only the scaled images of this page are freed; `image_` and `opacity_` stay for the next one.
  if (scaled) KIMDeleteImage(scaled);
  if (scaledOpacity) KIMDeleteImage(scaledOpacity);
  return replaced;
}

CFE_Text::CFE_Text() : CFilterBaseClass(kTextInts, kTextFloats, kTextStrings) {}

void CFE_Text::PrepareParameters() {
  ConvertStoredOffsets(
      *this, L"PTPosition", L"PTOffsetX", L"PTOffsetY", [this](const wchar_t* name) { return Float(name); },
      [this](const wchar_t* name, double value) { SetFloat(name, static_cast<float>(value)); });
}

std::wstring CFE_Text::ExpandedText(HIMAGE page, const sFilterProcessInfo* info) {
  const std::wstring text = String(L"OverlayText");
  const wchar_t* path = info ? info->sourcePath : nullptr;
  auto* context = static_cast<tagKdaContext*>(info ? info->mediaContext : nullptr);
  // Room for 1024 characters, passed on as the capacity of the single output.
  std::wstring expanded(1024, L'\0');
  const wchar_t* sources[] = {text.c_str()};
  wchar_t* outputs[] = {expanded.data()};
  const size_t capacities[] = {expanded.size()};
  // A file's own item needs the calling thread's media context; without one (the item cannot be
  // made) the item made from the page and its path stands in, rather than no text at all.
  const auto fromFile = [&] {
    // Counts as done only when the path names an existing file and the expansion reports success;
    // otherwise the item made from the page is tried.
    return path && FileExists(path) &&
           Kda::ReplaceExifInStringsW(context, path, 1, sources, outputs, capacities, 0, nullptr, 0, 0, nullptr) != 0;
  };
  try {
    if (fromFile()) return TrimmedAtEnd(expanded);
    if (IKdaItem* item = KdaCreateDirectKdaItem(page, path)) {
      Kda::ReplaceExifInStringsW(item, 1, sources, outputs, capacities, 0, nullptr, 0, 0, nullptr);
      // The item is used for this one expansion only, so its reference is given back at once.
      item->Release();
    } else {
      Kda::ReplaceExifInStringsW(context, static_cast<const wchar_t*>(nullptr), 1, sources, outputs, capacities, 0,
                                 nullptr, 0, 0, nullptr);
    }
  } catch (...) {
    return path ? path : L"";
  }
  return TrimmedAtEnd(expanded);
}

int CFE_Text::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo* info) {
  PrepareParameters();
  int replaced = CopyIntoTarget(source, target);
  const std::wstring text = ExpandedText(source, info);
  LOGFONTW font{};
  font.lfWeight = Int(L"PTBold") ? 700 : 400;
  font.lfItalic = static_cast<BYTE>(Int(L"PTItalic") != 0);
  font.lfUnderline = static_cast<BYTE>(Int(L"PTUnderline") != 0);
  font.lfCharSet = DEFAULT_CHARSET;
  const std::wstring face = String(L"PTFont");
  // At most 31 characters are copied into the zeroed structure, so the 32nd remains the terminator
  // of a long font name.
  std::wcsncpy(font.lfFaceName, face.empty() ? L"Arial" : face.c_str(), 31);
  const float size = Float(L"PTSize");
  // A negative height asks GDI for the character height instead of the cell height.
  font.lfHeight = -static_cast<LONG>(size + 0.5f);
  const int width = KIMWidth(*target), height = KIMHeight(*target);
  double x = Float(L"PTOffsetX"), y = Float(L"PTOffsetY");
  if (Int(L"Positioning") == 1) {
    x = RoundHalfAway(width * x / 100), y = RoundHalfAway(height * y / 100);
    // The size follows the longer side, so landscape and portrait pages of the same size get equal
    // text: 5 percent of 3000 x 2000 is 150 pixels.
    font.lfHeight = -RoundHalfAway(std::max(width, height) * size / 100);
  } else {
    x = RoundHalfAway(x), y = RoundHalfAway(y);
  }
  const int anchor = Int(L"PTPosition");
  PointInwards(anchor, x, y);
  const HIMAGE alpha = info && info->alphaMask ? KIMCreateImageFrom(info->alphaMask, 0) : 0;
  const int drawn = KimConvertAddOverlayText(
      *target, alpha, text.c_str(), &font, 100 - Int(L"PTTransparency"), static_cast<int>(x), static_cast<int>(y),
      anchor, Int(L"PTRotation"), UInt(L"PTColorText"), 1, 1, Int(L"PTSolidBG"), UInt(L"PTColorBackground"),
      Int(L"Align"), Float(L"RowHeight"), GetProgressFn(), GetProgressData());
  // On success the drawn copy becomes the page's mask. On failure the copy is freed and the target
  // handle cleared, so a caller sees the failure in `*target` and not in the return value.
  if (drawn) {
    if (alpha) info->alphaMask = alpha;
    return replaced;
  }
  if (alpha) KIMDeleteImage(alpha);
  // The target is deleted only when `CopyIntoTarget` returned nonzero; in the other case just the
  // handle is cleared.
  if (replaced) KIMDeleteImage(*target);
  *target = 0;
  return replaced;
}

// The caller owns the new element.
CFilterBaseClass* CreateFE_Overlay() { return new CFE_Overlay; }
CFilterBaseClass* CreateFE_Text() { return new CFE_Text; }
