// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/output_format_elements.h"

#include <cstdint>
#include <cwchar>

#include "kba/image_scaling.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_depth.h"
#include "kba/kim_drawing.h"
#include "kba/kim_icm.h"
#include "kba/kim_jpeg_exif.h"
#include "kba/kim_metadata.h"
#include "kba/kim_pages.h"
#include "kba/kim_prepare.h"
#include "kba/kim_saving.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/kim_transparency.h"
#include "klu/filters/filter_element_factories.h"
#include "platform/win/text.h"

namespace {

// Turns a page image into the pixel format that an output file needs and describes that file to
// the code that saves it. Process makes the new image and GetOutputFormat fills in the save
// settings, both from values looked up by name. The page's alpha mask travels in
// sFilterProcessInfo: flattening clears it, and a palette or grey result with transparency puts a
// 1-bit mask there instead. For the web element Process has to run before GetOutputFormat, because
// it sets the pixel format and searches for the quality that the latter reports.
const sFilterIntDefault kFormatInts[] = {
    {L"PFPalette", 90},        {L"PFFormat", 24},        {L"PFBitDepth", 0},      {L"PFDithering", 2},
    {L"PreserveAlpha", 1},     {L"BGTranspColor", 0xFFFFFF}, {L"PFInfo", 0},      {L"PFInverted", 0},
    {L"PFJPGProgressive", 0},  {L"PFJPGOptimized", 0},   {L"PFJPGSampling", 0},   {L"PFHDPSampling", 3},
    {L"PFLZWInterlace", 0},    {L"PFPNGQuality", 6},     {L"PFTIFColorConfig", 0}, {L"PFTIFCompression", 1},
    {L"PFCMYK", 0},            {L"PFDropData", 0},       {L"", 0},
};

const sFilterIntDefault kWebInts[] = {
    {L"MinQ", 20},   {L"MaxQ", 100}, {L"SizeKB", 100}, {L"Optimized", 1}, {L"Progressive", 1}, {L"JPGSampling", 0},
    {L"Exif", 0},    {L"Thumbnail", 0}, {L"ICC", 0},   {L"Grey", 0},      {L"Rename", 0},      {L"", 0},
};

const sFilterIntDefault kBppInts[] = {{L"BPP", 24}, {L"", 0}};

constexpr UINT kFlagInterlaced = 0x80, kFlagOptimized = 0x400, kFlagProgressive = 0x800;
constexpr BYTE kBlackWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};

// The 16-bit forms become 8-bit ones when the library does not allow 16 bits per channel.
int Allowed(int code) {
  if (KimGetAllow16BitsPerChannel() != 0) return code;
  return code == 48 ? 24 : code == 16 ? 35 : code;
}

// The depth of the image a pixel format code makes.
int DepthOf(int code) { return code == 35 || (code >= 5 && code <= 7) ? 8 : code; }

// Codes 5 to 7 limit the colours of an image that still has 8 bits per pixel: code 6 means 64
// colours. The default also covers the deeper codes.
int ColoursOf(int code) {
  switch (code) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 5:
      return 32;
    case 6:
      return 64;
    case 7:
      return 128;
    default:
      return 256;
  }
}

// Code 1 takes its two fixed colours whatever fixedPalette says. With fixedPalette, code 6 asks
// for 64 colours of which 16 are given, while code 8 has all 256 given.
tagKimConvertColorsStruct ReductionOptions(int code, int dithering, bool fixedPalette) {
  tagKimConvertColorsStruct options{static_cast<uint32_t>(ColoursOf(code)), static_cast<uint32_t>(dithering), 0,
                                    nullptr};
  if (code == 1) {
    options.fixed_count = 2;
    options.fixed = kBlackWhite;
  } else if (fixedPalette && code >= 4 && code <= 7) {
    options.fixed_count = 16;
    options.fixed = KIMGetWindows16Palette();
  } else if (fixedPalette && code == 8) {
    options.fixed_count = 256;
    options.fixed = KIMGetFinePalette();
  }
  return options;
}

// Reaches the callback as a 64-bit integer holding its address, so the object must outlive the
// conversion call; the callers keep it on their stack.
struct ConvertProgress {
  CFilterBaseClass* element;
  int scale;
};

void ReportConversion(int step, int total, uint64_t data) {
  auto* progress = reinterpret_cast<ConvertProgress*>(data);
  // The scale stretches the total: with scale 3, step 10 of 10 is reported as 10 of 30, so the
  // finished conversion shows as a third of the work.
  progress->element->ReportProgress(step, total * progress->scale);
}

// A new image converted to the depth code, or 0.
HIMAGE ConvertedTo(HIMAGE image, int code) {
  HIMAGE copy = KIMCreateImage(KIMWidth(image), KIMHeight(image), DepthOf(code));
  if (copy != 0 && KimConvertColors(image, copy, 0, static_cast<unsigned long>(code), 0, nullptr, nullptr, 0) == 0) {
    KIMDeleteImage(copy);
    copy = 0;
  }
  return copy;
}

// The mask in the kind of the output: 16 bits beside 16- and 48-bit pixels, else 8-bit grey;
// the mask itself when it is of that kind already or cannot be converted.
HIMAGE MaskFor(HIMAGE mask, int code) {
  const bool deep = code == 16 || code == 48;
  if (deep ? KIMbpp(mask) == 16 : KIMbpp(mask) == 8 && KimIsGrey8(mask)) return mask;
  HIMAGE converted = ConvertedTo(mask, deep ? 16 : 35);
  return converted != 0 ? converted : mask;
}

// Owns the copies one conversion makes.
struct Copies {
  HIMAGE flat = 0;     // a flattened or converted working copy
  HIMAGE bitMask = 0;  // 1-bit mask of the opaque pixels
  // Code that hands one of these images on has to set its field to 0, or the image is deleted
  // here.
  ~Copies() {
    if (flat != 0) KIMDeleteImage(flat);
    if (bitMask != 0) KIMDeleteImage(bitMask);
  }
  // The old copy is deleted at once, so a new one made from it must be finished before this call
  // and the old handle dropped after it.
  void Replace(HIMAGE copy) {
    if (flat != 0) KIMDeleteImage(flat);
    flat = copy;
  }
};

// Composes the page over the colour; the 1-bit mask of its opaque pixels is kept on request.
HIMAGE Flatten(HIMAGE page, sFilterProcessInfo* info, COLORREF colour, bool keepMask, Copies& copies) {
  HIMAGE mask = 0;
  HIMAGE flat = KimDisplayTransparentImageEx(page, info->alphaMask, mask, colour, 0);
  // Cleared whether or not the composition succeeds, so the later steps take the page as having no
  // alpha.
  info->alphaMask = 0;
  if (keepMask) {
    copies.bitMask = mask;
  } else if (mask != 0) {
    KIMDeleteImage(mask);
  }
  if (flat == 0 || flat == page) {
    if (flat == page) KIMDeleteImage(flat);
    return page;
  }
  KimTransferExtendedData(page, flat, 0, 0, 0, 0, 0);
  copies.Replace(flat);
  return flat;
}

// The palette index the converted image gives its first transparent pixel (a clear bit of the
// 1-bit mask of opaque pixels), or -1 when no pixel is transparent.
int FirstTransparentIndex(HIMAGE image, HIMAGE opaque) {
  const int width = KIMWidth(opaque), height = KIMHeight(opaque), stride = KIMGetScanBytes(opaque);
  const BYTE* bits = KIMGetBits(opaque);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5. The index
      // is read as one byte per pixel, so the image must be 8-bit and at least as large as the
      // mask.
      if ((bits[y * stride + x / 8] >> (7 - x % 8) & 1) == 0)
        return KIMGetBits(image)[y * KIMGetScanBytes(image) + x];
    }
  }
  return -1;
}

void SetTransparentIndex(HIMAGE image, int index) {
  tagKimTransparentKey key{};
  key.blue = index;
  key.kind = 1;
  KIMSetImageTransparent(image, &key, 1);
}

}  // namespace

// ---- Format ----

CFE_Format::CFE_Format() : CFilterBaseClass(kFormatInts, nullptr, nullptr) {}

void CFE_Format::GetDefaultInt(const wchar_t* name, int* out) {
  // This default comes from the library setting and has no entry in kFormatInts; a null name goes
  // to the base class.
  if (name != nullptr && std::wcscmp(name, L"PFJpegQuality") == 0) {
    *out = KimGetDefaultJpegQuality();
    return;
  }
  CFilterBaseClass::GetDefaultInt(name, out);
}

int CFE_Format::GetOutputFormat(tagKbaFormatInfo* info) {
  if (info == nullptr) return 0;
  *info = tagKbaFormatInfo{};
  info->format_id = static_cast<UINT>(Int(L"PFPalette"));
  info->compression = 1;
  info->quality = Int(L"PFJpegQuality");
  info->mode = Int(L"PFFormat") == 35 ? 1 : 4;
  switch (info->format_id) {
    case 100:
      info->quality = Int(L"PFPNGQuality");
      [[fallthrough]];
    case 20:
      if (Int(L"PFLZWInterlace") != 0) info->flags = kFlagInterlaced;
      break;
    case 30: {
      info->compression = static_cast<UINT>(Int(L"PFTIFCompression"));
      const int model = Int(L"PFTIFColorConfig");
      if (model == 1) info->mode = 5;
      if (model == 2) info->mode = 7;
      break;
    }
    case 90: {
      info->compression = 16;
      if (Int(L"PFJPGProgressive") != 0) info->flags |= kFlagProgressive;
      if (Int(L"PFJPGOptimized") != 0) info->flags |= kFlagOptimized;
      const int sampling = Int(L"PFJPGSampling");
      if (sampling >= 1 && sampling <= 3) info->chroma_subsampling = static_cast<UINT>(sampling);
      break;
    }
    case 210:
    case 290: {
      if (Int(L"PFJPGProgressive") != 0) info->flags |= kFlagProgressive;
      const int sampling = Int(L"PFHDPSampling");
      if (sampling >= 1 && sampling <= 7) info->chroma_subsampling = static_cast<UINT>(sampling);
      break;
    }
    default:
      break;
  }
  return 1;
}

int CFE_Format::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo* info) {
  if (source == 0) return 0;
  *target = Convert(source, info);
  // When the conversion fails the page is handed on as an unconverted copy, so 0 is returned only
  // for a null source.
  if (*target == 0) *target = KIMCreateImageFrom(source, 0);
  return 1;
}

// Transparency is settled first, then the colour space, then the pixels, and metadata last,
// because it is copied onto the finished image. The handle in work may be the caller's own source,
// so the colour space is changed on a copy.
HIMAGE CFE_Format::Convert(HIMAGE source, sFilterProcessInfo* info) {
  const int format = Int(L"PFPalette");
  const COLORREF background = UInt(L"BGTranspColor");
  const int info_policy = Int(L"PFInfo");
  int code = Int(L"PFFormat");
  Copies copies;
  HIMAGE work = source;
  if (info->alphaMask != 0) {
    const int tiffModel = Int(L"PFTIFColorConfig");
    // With PreserveAlpha set, the full mask survives in three cases: format 100 with a code above
    // 8, format 30 with colour model 0 and code 24 or 48, and format 290 with code 24 or 48.
    // Format 20, and format 100 with codes up to 8, keep a 1-bit mask of the opaque pixels. The
    // rest is blended over the background colour and loses its mask.
    if (Int(L"PreserveAlpha") == 0) {
      work = Flatten(work, info, background, false, copies);
    } else if (format == 20) {
      work = Flatten(work, info, background, true, copies);
    } else if (format == 100) {
      if (code <= 8) work = Flatten(work, info, background, true, copies);
    } else if (format == 30) {
      if (!(tiffModel == 0 && (code == 24 || code == 48))) work = Flatten(work, info, background, false, copies);
    } else if (format == 290) {
      if (code != 24 && code != 48) work = Flatten(work, info, background, false, copies);
    } else {
      work = Flatten(work, info, background, false, copies);
    }
  }
  code = Allowed(code);
  const tagKimConvertColorsStruct options = ReductionOptions(code, Int(L"PFDithering"), Int(L"PFBitDepth") == 1);
  // With 24 or 48 bits in these four formats and PFInfo 0, the profile goes along to the result,
  // so the pixels are left in their own colour space.
  const bool keepsProfile =
      (code == 24 || code == 48) && (format == 90 || format == 30 || format == 210 || format == 290) && info_policy == 0;
  if (KimICMGetUseICM() != 0 && !keepsProfile) {
    HIMAGE copy = KIMCreateImageFrom(work, 0);
    if (copy != 0) {
      KimICMConvertImageToSpace(copy, 0);
      // Replace deletes the earlier flattened image, which work may still point to, so the copy is
      // made from it beforehand and work is moved on right after.
      copies.Replace(copy);
      work = copy;
    }
  }
  HIMAGE result = 0;
  // The 1-bit mask matters only for code 35 and codes up to 8, where transparency becomes a
  // palette entry; the rest is converted directly.
  if (copies.bitMask == 0 || (code > 8 && code != 35)) {
    result = KIMCreateImage(KIMWidth(work), KIMHeight(work), DepthOf(code));
    ConvertProgress progress{this, 3};
    if (result != 0 && KimConvertColors(work, result, 0, static_cast<unsigned long>(code), 0, &options,
                                        ReportConversion, reinterpret_cast<uint64_t>(&progress)) == 0) {
      KIMDeleteImage(result);
      result = 0;
    }
    if (result != 0 && info->alphaMask != 0) info->alphaMask = MaskFor(info->alphaMask, code);
  } else {
    if (KIMbpp(work) != 24) {
      HIMAGE colour = KimMakeTrueColor(work, 1);
      if (colour == 0) return 0;
      copies.Replace(colour);
      work = colour;
    }
    const int dithering = Int(L"PFDithering");
    const bool fixed = Int(L"PFBitDepth") == 1;
    if (code == 4 || code == 8) {
      result = KIMCreateImage(KIMWidth(work), KIMHeight(work), 8);
      if (result != 0 && code == 4) {
        const BYTE* colours = KIMGetWindows16Palette();
        for (WORD i = 0; i < 16; ++i)
          KIMSetColorToPalette(result, i, RGB(colours[4 * i], colours[4 * i + 1], colours[4 * i + 2]));
      }
      if (result != 0 && fixed) {
        const WORD last = code == 8 ? 255 : 15;
        KIMSetColorToPalette(result, last - 1, KIMGetColorFromPalette(result, last));
        SetTransparentIndex(result, 0);
      }
      if (result != 0 && KIMFineColorConvert(result, work, copies.bitMask, ColoursOf(code), dithering,
                                             fixed ? static_cast<int>(options.fixed_count) : 0, nullptr, 0) == 0) {
        KIMDeleteImage(result);
        result = 0;
      }
      // The transparent entry takes the colour under transparency.
      const int index = result != 0 ? FirstTransparentIndex(result, copies.bitMask) : -1;
      if (index >= 0) KIMSetColorToPalette(result, static_cast<WORD>(index), background);
    }
    // A failed conversion sends codes 4 and 8 on to this second converter, which codes 1, 5, 6, 7
    // and 35 use from the start.
    if (result == 0) {
      // The mask marks opaque pixels, but the fill needs the transparent ones marked, so it is
      // inverted for the fill and turned back below, before info takes it over.
      KIMInvert(copies.bitMask);
      result = KIMColorConvert(work, static_cast<WORD>(DepthOf(code)), static_cast<WORD>(dithering),
                               static_cast<WORD>(0x80 | (fixed ? 0 : 1)), code == 35 ? 1 : 0, nullptr, nullptr);
      if (result != 0) {
        const int bits = KIMbpp(result);
        // The highest index of the depth stands for transparency: 1, 15 or 255. In a 1-bit image
        // its colour stays as it is.
        const int index = bits == 1 ? 1 : bits == 4 ? 15 : 255;
        if (bits == 4 || bits == 8) KIMSetColorToPalette(result, static_cast<WORD>(index), background);
        SetTransparentIndex(result, index);
        KIMImageFillByColor(result, copies.bitMask, static_cast<COLORREF>(index));
      }
      KIMInvert(copies.bitMask);
    }
    if (result == 0) return 0;
    info->alphaMask = copies.bitMask;
    // The mask is now carried by info; without this the destructor of copies would delete it.
    copies.bitMask = 0;
    if (format == 20) {
      // A one-frame animation record of the picture's own size; the frame keeps its colour key.
      KimFrameInfo frame{};
      frame.keep_transparency = 1;
      KIMSetImageFramesInfo(result, &frame);
      KimAnimateInfo animation{static_cast<uint32_t>(KIMWidth(result)), static_cast<uint32_t>(KIMHeight(result)), 0,
                               -1, nullptr};
      KIMSetAnimateInfo(result, &animation);
    }
  }
  if (result == 0) return 0;
  KimTransferExtendedData(work, result, 0, 0, 0, 0, 1);
  if (code == 24 || code == 48) KimICMTransferICMData(work, result);
  // Has to follow the transfer, which would otherwise bring the data back. Values 1 and 2 pass 1
  // to the drop call, other non-zero values pass 0, and only 2 turns the preview off.
  if (info_policy != 0) {
    KimDropExifAndSpecialData(result, info_policy == 1 || info_policy == 2 ? 1 : 0);
    KimDisableExifPreviewSave(result, info_policy == 2 ? 1 : 0);
    KimICMConvertImageToSpace(result, 0);
  }
  if (Int(L"PFInverted") != 0 && format == 30) KIMInvert(result);
  return result;
}

// ---- FormatWeb ----

CFE_FormatWeb::CFE_FormatWeb() : CFilterBaseClass(kWebInts, nullptr, nullptr) {}

int CFE_FormatWeb::GetOutputFormat(tagKbaFormatInfo* info) {
  if (info == nullptr) return 0;
  *info = tagKbaFormatInfo{};
  info->format_id = 90;
  info->compression = 16;
  info->quality = quality_;
  info->mode = pixelFormat_ == 35 ? 1 : 4;
  if (Int(L"Progressive") != 0) info->flags |= kFlagProgressive;
  if (Int(L"Optimized") != 0) info->flags |= kFlagOptimized;
  const int sampling = Int(L"JPGSampling");
  if (sampling >= 1 && sampling <= 3) info->chroma_subsampling = static_cast<UINT>(sampling);
  return 1;
}

int CFE_FormatWeb::MakeOutputName(const wchar_t* sourcePath, std::wstring* name) {
  if (Int(L"Rename") == 0 || sourcePath == nullptr) return 0;
  int counter = 0;
  return BuildOutputPath(sourcePath, name, nullptr, 0, 1, L"{N}", L"{E}", &counter, 1, 0, 0, 0, 1);
}

int CFE_FormatWeb::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo* info) {
  const bool grey = Int(L"Grey") != 0;
  pixelFormat_ = grey ? 35 : 24;
  Copies copies;
  HIMAGE work = source;
  if (info->alphaMask != 0) work = Flatten(work, info, 0xFFFFFF, false, copies);
  HIMAGE result = KIMCreateImage(KIMWidth(work), KIMHeight(work), grey ? 8 : 24);
  if (result == 0) return 1;
  if (KimConvertColors(work, result, 0, static_cast<unsigned long>(pixelFormat_), 0, nullptr, nullptr, 0) == 0) {
    KIMDeleteImage(result);
    return 1;
  }
  KimTransferExtendedData(source, result, 0, 0, 0, 0, 1);
  if (!grey) KimICMTransferICMData(source, result);
  // Dropping data comes before the quality search, because whatever stays in the image counts
  // towards the size of each trial.
  if (Int(L"Exif") == 0) KimDropExifAndSpecialData(result, 0);
  if (Int(L"Thumbnail") == 0) KimDisableExifPreviewSave(result, 1);
  if (Int(L"ICC") == 0) KimICMConvertImageToSpace(result, 0);
  *target = result;
  // The search runs for the first page; later pages keep the quality it found.
  if (info->pageIndex != 0) return 1;
  quality_ = 90;
  tagKbaFormatInfo format{};
  GetOutputFormat(&format);
  quality_ = SearchQuality(result, format, static_cast<uint32_t>(Int(L"SizeKB")) * 1024u, Int(L"MinQ"), Int(L"MaxQ"));
  return 1;
}

namespace {

// Trial encodings into a growing stream in memory, through the writer that a save to a file
// uses, so each trial measures the bytes that saving at its quality writes, without a file.
class TrialStream {
 public:
  // The size of the image encoded at the quality; 0 when it could not be encoded.
  uint32_t SizeAt(HIMAGE image, tagKbaFormatInfo format, int quality) {
    format.quality = quality;
    tagSTREAMCB stream{};
    if (KimOpenMemoryStream(nullptr, 0, &stream, 1) == 0) return 0;
    const BYTE* bytes = nullptr;
    uint32_t count = 0;
    if (KimSaveImageToStream(&stream, image, &format, nullptr, nullptr, nullptr) == 0 ||
        KimMemoryStreamData(&stream, &bytes, &count) == 0) {
      count = 0;
    }
    KimCloseMemoryStream(&stream);
    if (count != 0) ++saves_;
    return count;
  }
  int Saves() const { return saves_; }

 private:
  int saves_ = 0;
};

}  // namespace

// Narrows a range of qualities, relying on size growing with quality. The sizes sizeLo and sizeHi
// belong to lo and hi and must change with them. The starting tests close the range when the
// target lies outside it, which skips the loop: a target above the size at high returns high, one
// below the size at low returns low, even though that size is too large.
int CFE_FormatWeb::SearchQuality(HIMAGE image, tagKbaFormatInfo format, uint32_t target, int low, int high) {
  TrialStream trial;
  int lo = low, hi = high;
  uint32_t sizeLo = trial.SizeAt(image, format, low);
  uint32_t sizeHi = trial.SizeAt(image, format, high);
  if (sizeHi < target) {
    lo = high;
    sizeLo = sizeHi;
  }
  if (target < sizeLo) {
    hi = lo;
    sizeHi = sizeLo;
  }
  for (int i = 0; i < 8 && lo != hi; ++i) {
    FilterProgressFn progress = GetProgressFn();
    if (progress != nullptr && progress(i + 1, 8, GetProgressData()) < 0) break;
    int q = 0;
    if (i == 0) {
      double e = lo;
      // Each doubling of sizeLo that stays under the target moves the estimate halfway towards hi.
      // With qualities 20 and 100, sizeLo 10 KB and a target of 100 KB, the doublings 20, 40 and
      // 80 KB give 60, 80 and 90; a quarter of the midpoint 60 plus three quarters of 90 makes 82
      // after the division below.
      for (double t = 2.0 * sizeLo; t < target; t *= 2.0) e += (hi - e) / 2.0;
      q = (hi + lo) / 2 + 3 * static_cast<int>(e);
    } else {
      // Interpolates between the known sizes, now weighting the midpoint three to one. With
      // qualities 20 and 82 at 10 and 130 KB and a target of 100 KB, f is 0.75, the interpolated
      // value 66 and the trial (153 + 66) / 4 = 54.
      const double f = (static_cast<double>(target) - sizeLo) / (static_cast<double>(sizeHi) - sizeLo);
      q = 3 * ((hi + lo) / 2) + static_cast<int>((1.0 - f) * lo + f * hi);
    }
    q /= 4;
    // Keeps the trial strictly between the bounds while a value lies between them, so its size can
    // narrow the range.
    if (q <= lo) q = lo + 1;
    if (q >= hi) q = hi - 1;
    const uint32_t size = trial.SizeAt(image, format, q);
    if (size > target) {
      hi = q;
      sizeHi = size;
    } else if (size < target) {
      lo = q;
      sizeLo = size;
    }
    if (q == 0 || hi <= lo + 1) break;
  }
  trialSaves_ = trial.Saves();
  return sizeHi < target ? hi : lo;
}

// ---- BPP ----

CFE_BPP::CFE_BPP() : CFilterBaseClass(kBppInts, nullptr, nullptr) {}

int CFE_BPP::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo* info) {
  const int code = Allowed(Int(L"BPP"));
  tagKimConvertColorsStruct options = ReductionOptions(code, 0, false);
  const int depth = DepthOf(code);
  // The page may be the file's own source: its working-space form is made on a copy.
  Copies copies;
  // Results of depths other than 24 and 48 do not get the profile below, so their pixels are
  // converted beforehand.
  if (KimICMGetUseICM() != 0 && depth != 24 && depth != 48) {
    copies.flat = KIMCreateImageFrom(source, 0);
    if (copies.flat != 0) {
      KimICMConvertImageToSpace(copies.flat, 1);
      source = copies.flat;
    }
  }
  HIMAGE result = KIMCreateImage(KIMWidth(source), KIMHeight(source), depth);
  if (result == 0) return 1;
  ConvertProgress progress{this, 1};
  if (KimConvertColors(source, result, 0, static_cast<unsigned long>(code), 0, &options, ReportConversion,
                       reinterpret_cast<uint64_t>(&progress)) == 0) {
    KIMDeleteImage(result);
    return 1;
  }
  if (depth == 24 || depth == 48) KimICMTransferICMData(source, result);
  if (info->alphaMask != 0) info->alphaMask = MaskFor(info->alphaMask, code);
  *target = result;
  return 1;
}

CFilterBaseClass* CreateFE_Format() { return new CFE_Format; }
CFilterBaseClass* CreateFE_FormatWeb() { return new CFE_FormatWeb; }
CFilterBaseClass* CreateFE_BPP() { return new CFE_BPP; }
