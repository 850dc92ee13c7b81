// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script/script_image.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kba/album.h"
#include "kba/folder_previews.h"
#include "kba/image_scaling.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_depth.h"
#include "kba/kim_fills.h"
#include "kba/kim_formats.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_loading.h"
#include "kba/kim_prepare.h"
#include "kba/kim_saving.h"
#include "kba/kim_transparency.h"
#include "klu/publish/html/script/gallery_runtime.h"
#include "klu/publish/html/script/image_composition.h"
#include "klu/publish/html/script/picture_rotation.h"
#include "klu/publish/html/script/program_functions.h"
#include "klu/publish/html/script/script_binding.h"
#include "klu/publish/html/script/script_file_functions.h"
#include "klu/publish/html/script/script_image_effects.h"
#include "klu/publish/html/script/script_values.h"
#include "klu/publish/html/script/text_image.h"
#include "platform/win/text.h"

// Gives template scripts a picture object that loads, creates, changes, draws and saves a bitmap.
// Each script method reads its arguments, then works on the handle the object owns, and most new
// pictures come in through Replace, which deletes the one before. Pictures are kept at 24 bits,
// with transparency as a separate 8-bit plane attached to them. A method returns false to the
// engine for a script error, while an ordinary failure is a normal return of false or 0. Paths
// from scripts go through the runtime's confinement before a file is loaded or saved.
// InitImageClass finally merges these methods with the effects into one class.
const JSClass CJSImage::kClass = kjs::MakeNativeClass("CImage");

namespace {

constexpr UINT kLoadingText = 30745;
constexpr UINT kResizingText = 30746;
constexpr UINT kSavingText = 30747;
// The resize flags. They must keep the values InitEnv sets for GFX_INTERPOLATE, GFX_KEEP_ASPECT
// and GFX_ALLOW_ENLARGE.
constexpr int kInterpolate = 1;
constexpr int kKeepAspect = 16;
constexpr int kAllowEnlarge = 32;
// Equals FIL_KEEP_EXIF. SaveAs takes it in the same flags as kShowDialog, so 5 asks for the file
// and keeps the EXIF data.
constexpr int kKeepExif = 4;
constexpr UINT kAllPicturesText = 30826;
// The three format ids equal the script constants GIFformat, JPGformat and PNGformat, so SaveAs
// can pass a script's number straight on.
constexpr UINT kGifFormat = 20;
constexpr UINT kJpegFormat = 90;
constexpr UINT kPngFormat = 100;

// Rounds halves up for values from zero: 66.5 gives 67. The cast cuts towards zero, so -1.2 gives
// 0.
int Round(double v) { return static_cast<int>(v + 0.5); }

}  // namespace

// Takes ownership of the image; 0 leaves the object empty. Passing the handle already held must
// not delete it, hence the comparison.
void CJSImage::Replace(HIMAGE image) {
  if (m_image && m_image != image) KIMDeleteImage(m_image);
  m_image = image;
}

// Consumes its argument: the caller gets back the same handle, or a converted picture after the
// original was deleted, or 0 when the conversion failed. The handle passed in must not be used
// afterwards.
HIMAGE As24Bits(HIMAGE loaded) {
  if (!loaded || KIMbpp(loaded) == 24) return loaded;
  const HIMAGE converted = KIMColorConvert(loaded, 24, 0, 0, 0, nullptr, nullptr);
  // Has to come before the delete, since the data is taken from the original.
  if (converted) KimTransferExtendedData(loaded, converted, 0, 0, 0, 0, 0);
  KIMDeleteImage(loaded);
  return converted;
}

// Does not check the path itself; Load and LoadDirPreview ask the confinement first. A failed load
// puts 0 in place of the earlier picture, so callers test GetImage afterwards.
void CJSImage::LoadFile(const std::wstring& path) {
  ShowStatus(kLoadingText, {path});
  Replace(As24Bits(KdaLoadImageW(path.c_str(), nullptr, 1, 1, 0, nullptr, nullptr)));
  ShowStatusText(std::wstring());
}

bool CJSImage::CreateNew(int width, int height, int colour, int opacity) {
  // The old picture goes first, so a failure below leaves the object empty. AddBorders detaches
  // its picture beforehand for this reason.
  Release();
  // A width or height of zero or less makes no image, and the next test turns that into a failure.
  KimImageRef image(width > 0 && height > 0 ? KIMCreateImage(width, height, 24) : 0);
  if (!image || !KIMFillImageByRGBColor(image.Get(), static_cast<COLORREF>(colour))) return false;
  // Values outside the range count as its ends: 300 becomes 255 and gets no alpha plane, -5
  // becomes 0 and gives a fully transparent picture.
  opacity = std::clamp(opacity, 0, 255);
  if (opacity != 255) {
    // A plane of the opacity as the picture's alpha; without it the picture stays opaque.
    KimImageRef alpha(NewConstantPlane(width, height, opacity));
    // Once attached, the plane belongs to the picture, so the reference lets go of it; otherwise
    // the reference deletes it.
    if (alpha && KIMSetImageTransparentEx(image.Get(), alpha.Get())) alpha.Detach();
  }
  Replace(image.Detach());
  return true;
}

// Scales the transparency of the current picture to the size of the resized one and attaches it
// there. An opaque picture needs nothing and counts as success. It must run while m_image is still
// the source, so before Resize replaces it.
bool CJSImage::ResizeAlpha(HIMAGE resized, int code) const {
  if (!KIMIsImageTransparent(m_image)) return true;
  // Set by the call below when the alpha plane is a copy that has to be deleted here; otherwise
  // the plane is not ours to delete.
  int owned = 0;
  const HIMAGE alpha = KimGetTransparencyAsAlpha(m_image, 0, &owned);
  if (!alpha) return true;
  const HIMAGE plane = KIMCreateImage(KIMWidth(resized), KIMHeight(resized), 8);
  const bool done = plane && IPLResizeAlpha(alpha, plane, KIMWidth(resized), KIMHeight(resized), code) &&
                    KIMSetImageTransparentEx(resized, plane);
  // After success the plane belongs to the resized picture; only one that was not attached is
  // deleted.
  if (plane && !done) KIMDeleteImage(plane);
  if (owned) KIMDeleteImage(alpha);
  return done;
}

// Changes the picture only when every step succeeded. True can also mean that the picture was left
// alone because it would have grown.
bool CJSImage::Resize(int width, int height, int flags) {
  const int oldWidth = KIMWidth(m_image), oldHeight = KIMHeight(m_image);
  if (oldWidth <= 0 || oldHeight <= 0) return false;
  // Treats width and height as a box to fit into. A 400 x 300 picture in a 200 x 200 box has the
  // ratio 1.333 and a fitted width of 267; 200 is less, so the height becomes 150. In a 300 x 150
  // box the fitted width is 200, which replaces the 300.
  if (flags & kKeepAspect) {
    const double ratio = static_cast<double>(oldWidth) / oldHeight;
    const int fitted = Round(height * ratio);
    if (width < fitted) {
      height = Round(width / ratio);
    } else {
      width = fitted;
    }
  }
  // Judged after the fitting, on the final size. One growing side is enough to keep the whole
  // picture: 400 x 300 to 500 x 200 changes nothing, not even the height.
  if (!(flags & kAllowEnlarge) && (oldWidth < width || oldHeight < height)) return true;
  // Fitting can round a side down to nothing: 1000 x 1 in a 100 x 100 box gives a height of
  // Round(0.1) = 0.
  if (width <= 0 || height <= 0) return false;
  const HIMAGE resized = KIMCreateImage(width, height, 24);
  if (!resized) return false;
  // One code serves the alpha plane and the colours, so both are scaled the same way.
  const int code = (flags & kInterpolate) ? 3 : 1;
  if (!ResizeAlpha(resized, code) || !IPLResize(m_image, resized, width, height, code, 1)) {
    KIMDeleteImage(resized);
    return false;
  }
  // From here m_image is the new picture, while oldWidth still holds the old width. The sharpening
  // below relies on both: 400 to 100 wide gives (1 - 0.25) * 1.5 = 1.125, and 400 to 200 gives
  // 0.75.
  Replace(resized);
  // A smooth reduction is sharpened the more, the more it reduced.
  if ((flags & kInterpolate) && width < oldWidth) SharpenBlur(m_image, (1.0 - static_cast<double>(width) / oldWidth) * 1.5);
  return true;
}

namespace {

// The formats the bitmap core reads, in its table's order, each with its extension.
std::vector<KimFormatEnumRecord> ReadableFormats() {
  std::vector<KimFormatEnumRecord> formats;
  for (int index = 0, count = KIMCountImportFormats(); index < count; ++index) {
    KimFormatEnumRecord record{};
    // A format without an extension is left out, because its filter pattern would be a bare star
    // that matches every file.
    if (KIMEnumerateImportFormatsW(index, &record) && record.extension[0]) formats.push_back(record);
  }
  return formats;
}

// One pair of the dialog's filter, the text and its pattern, each closed by a bar so that entries
// can be strung together. No dot is put between the star and the extension.
std::wstring FilterEntry(const KimFormatEnumRecord& format) {
  return std::wstring(format.name) + L"|*" + format.extension + L"|";
}

// All pictures first, then one entry per readable format.
std::wstring OpenFilter() {
  // Collects two strings in one pass: the patterns joined by semicolons for the first entry, and
  // the single entries that follow it.
  std::wstring all, each;
  for (const KimFormatEnumRecord& format : ReadableFormats()) {
    all += (all.empty() ? L"*" : L";*") + std::wstring(format.extension);
    each += FilterEntry(format);
  }
  return Program().LoadText(kAllPicturesText) + L"|" + all + L"|" + each;
}

// The formats a gallery page shows: GIF, JPEG and PNG.
std::wstring SaveFilter() {
  std::wstring each;
  for (const KimFormatEnumRecord& format : ReadableFormats()) {
    const UINT id = format.format_id;
    if (id == kGifFormat || id == kJpegFormat || id == kPngFormat) each += FilterEntry(format);
  }
  return each;
}

// The format a chosen name's extension selects, in any case; the given one for other names.
int32_t FormatOfName(const std::wstring& path, int32_t format) {
  // Cuts the folders off first, so that a dot in a folder name is not taken for an extension:
  // "/a.png/out" has none. Without a slash, npos + 1 is 0 and the whole path is the name.
  const std::wstring name = path.substr(path.find_last_of(L'/') + 1);
  const size_t dot = name.find_last_of(L'.');
  const std::wstring extension = dot == std::wstring::npos ? std::wstring() : kp::ToLowerSimple(name.substr(dot + 1));
  // These three spellings alone select a format; "photo.jpeg" keeps the format passed in.
  if (extension == L"jpg") return kJpegFormat;
  if (extension == L"gif") return kGifFormat;
  if (extension == L"png") return kPngFormat;
  return format;
}

// The picture of a CImage argument; 0 for null or an object without one.
bool PictureArgument(ScriptCall& call, unsigned index, HIMAGE* picture) {
  // The handle still belongs to the argument's object, so callers copy it or draw on it but do not
  // delete it.
  CJSBaseClass* native = nullptr;
  if (!call.Object(index, &CJSImage::kClass, &native)) return false;
  *picture = native ? static_cast<CJSImage*>(native)->GetImage() : 0;
  return true;
}

// The file is readable through the host's confinement; false after the script error.
bool MayRead(ScriptCall& call, const CJSImage& self, const std::wstring& path, bool* found) {
  struct stat info {};
  std::wstring error;
  // A refused path becomes a script error. A path that does not exist, or is a folder or another
  // special file, only sets found to false, and Load then returns 0.
  const FileConfinement::Lookup lookup = self.GetRuntime()->GetConfinement().Stat(path, &info, &error);
  if (lookup == FileConfinement::Lookup::Refused) return call.Fail(kp::WideToUtf8(error));
  *found = lookup == FileConfinement::Lookup::Found && S_ISREG(info.st_mode);
  return true;
}

bool CreateNew(ScriptCall& call, CJSImage& self) {
  int32_t width = 0, height = 0, colour = 0, opacity = 0;
  if (!call.Int(0, &width) || !call.Int(1, &height) || !call.Int(2, &colour) || !call.Int(3, &opacity)) return false;
  return call.ReturnInt(self.CreateNew(width, height, colour, opacity) ? 1 : 0);
}

bool Load(ScriptCall& call, CJSImage& self) {
  std::wstring path;
  int32_t flags = 0;
  if (!call.String(0, &path) || !call.Int(1, &flags)) return false;
  // Emptied before anything can fail, so after a cancelled dialog or a missing file IsLoaded
  // reports false instead of showing the earlier picture.
  self.Release();
  bool found = false;
  if (!AskWhenFlagged(self.GetHost(), true, OpenFilter(), kOpenDialogFlags, flags, &path)) return call.ReturnInt(0);
  // Without the dialog flag AskWhenFlagged succeeds even when there is no host, so the host is
  // tested here, before MayRead uses the runtime.
  if (path.empty() || !self.GetHost()) return call.ReturnInt(0);
  // Comes after the dialog, which may have replaced the path.
  if (!MayRead(call, self, path, &found)) return false;
  if (!found) return call.ReturnInt(0);
  self.LoadFile(path);
  return call.ReturnInt(self.GetImage() ? 1 : 0);
}

// Tries three sources in turn until one gives a picture: the preview file the album names, the
// preview from the program's media context, and the fallback picture of the second argument. The
// fallback also serves when the folder does not exist, while a folder outside the confinement is a
// script error.
bool LoadDirPreview(ScriptCall& call, CJSImage& self) {
  std::wstring folder, error;
  HIMAGE fallback = 0;
  if (!call.String(0, &folder) || !PictureArgument(call, 1, &fallback)) return false;
  self.Release();
  if (!self.GetHost()) return call.ReturnBool(false);
  struct stat info {};
  const FileConfinement& confinement = self.GetRuntime()->GetConfinement();
  const FileConfinement::Lookup lookup = confinement.Stat(folder, &info, &error);
  if (lookup == FileConfinement::Lookup::Refused) return call.Fail(kp::WideToUtf8(error));
  if (lookup == FileConfinement::Lookup::Found && S_ISDIR(info.st_mode)) {
    // The album's preview is the user's choice, not the script's: one outside the gallery's
    // folders is passed over instead of ending the run.
    wchar_t named[260] = {};
    if (KdaAlbumGetFolderPreviewW(folder.c_str(), named, 260) && named[0]) {
      // A name that starts with a slash is taken as it is; any other is relative to the folder, so
      // "cover.jpg" in "/g/a" becomes "/g/a/cover.jpg".
      const std::wstring preview = named[0] == L'/' ? named : folder + L"/" + named;
      if (confinement.Stat(preview, &info, &error) == FileConfinement::Lookup::Found && S_ISREG(info.st_mode)) {
        self.LoadFile(preview);
      }
    }
    tagKdaContext* const media = Program().GetAppMediaContext();
    // Also reached when the named preview was found but could not be loaded, since LoadFile then
    // leaves the object empty.
    if (!self.GetImage() && media) self.Replace(As24Bits(KdaLoadFolderPreviewAsHIMAGEW(media, folder.c_str(), 4)));
  }
  // Copied, because the fallback stays with its own object; sharing the handle would have two
  // owners delete it.
  if (!self.GetImage() && fallback) self.Replace(KIMCreateImageFrom(fallback, 0));
  return call.ReturnBool(self.GetImage() != 0);
}

bool SaveAs(ScriptCall& call, CJSImage& self) {
  std::wstring path, error;
  int32_t format = 0, quality = 0, flags = 0;
  if (!call.String(0, &path) || !call.Int(1, &format) || !call.Int(2, &quality) || !call.Int(3, &flags)) return false;
  if (!self.GetImage() || !self.GetHost()) return call.ReturnBool(false);
  if (flags & kShowDialog) {
    if (!AskWhenFlagged(self.GetHost(), false, SaveFilter(), kSaveDialogFlags, flags, &path)) {
      return call.ReturnBool(false);
    }
    // After the dialog the extension the user chose outranks the script's format: "page.PNG" is
    // saved as PNG even when the script passed JPGformat.
    format = FormatOfName(path, format);
  }
  // The file is made through the confinement first, so nothing is written outside.
  const int fd = self.GetRuntime()->GetConfinement().OpenForWrite(path, &error);
  if (fd < 0) {
    // Tells a refused path, which is a script error, from an ordinary failure to create the file,
    // which returns false. The test is on the start of the message, so this text must stay in step
    // with the confinement's wording.
    if (error.rfind(L"access outside", 0) == 0) return call.Fail(kp::WideToUtf8(error));
    return call.ReturnBool(false);
  }
  // The descriptor is not used for writing; the save function below opens the file again by its
  // path.
  close(fd);
  self.ShowStatus(kSavingText, {path});
  // A one-pixel picture that holds the extended data during the save. The EXIF data is dropped
  // from the picture so that it does not reach the file, and comes back afterwards. With kKeepExif
  // nothing is moved.
  const HIMAGE keeper = (flags & kKeepExif) ? 0 : KIMCreateImage(1, 1, 24);
  if (keeper) {
    KimTransferExtendedData(self.GetImage(), keeper, 0, 0, 0, 0, 0);
    KimDropExifAndSpecialData(self.GetImage(), 0);
  }
  tagKbaFormatInfo settings{};
  settings.format_id = static_cast<UINT>(format);
  settings.compression = 1;
  settings.quality = quality;
  settings.mode = 4;
  settings.flags = KIMIsImageTransparent(self.GetImage()) ? 0x100 : 0;
  const bool saved = KimSaveImageToFileW(path.c_str(), self.GetImage(), &settings, nullptr, nullptr, nullptr) == 1;
  // Done whether or not the save succeeded, so the picture in memory keeps its data for a later
  // save.
  if (keeper) {
    KimTransferExtendedData(keeper, self.GetImage(), 0, 0, 0, 0, 0);
    KIMDeleteImage(keeper);
  }
  self.ShowStatusText(std::wstring());
  // The host learns of the file only after a complete save.
  if (saved) self.GetHost()->AddOutputFile(path);
  return call.ReturnBool(saved);
}

// A null argument or an empty CImage leaves this object empty and returns 0.
bool CopyImage(ScriptCall& call, CJSImage& self) {
  HIMAGE source = 0;
  if (!PictureArgument(call, 0, &source)) return false;
  self.Release();
  // A full copy carries a copy of the source's transparency of its own.
  self.Replace(source ? KIMCreateImageFrom(source, 0) : 0);
  return call.ReturnInt(self.GetImage() ? 1 : 0);
}

bool AddBorders(ScriptCall& call, CJSImage& self) {
  int32_t left = 0, top = 0, right = 0, bottom = 0, colour = 0, opacity = 0;
  if (!call.Int(0, &left) || !call.Int(1, &top) || !call.Int(2, &right) || !call.Int(3, &bottom) ||
      !call.Int(4, &colour) || !call.Int(5, &opacity)) {
    return false;
  }
  if (!self.GetImage()) return call.ReturnBool(false);
  // Negative borders count as zero, so this method cannot crop.
  left = std::max(left, 0), top = std::max(top, 0), right = std::max(right, 0), bottom = std::max(bottom, 0);
  // Taken out of the object before CreateNew, which would delete it. The reference owns it now and
  // deletes it on return, so when CreateNew fails the object stays empty.
  const KimImageRef old(self.Detach());
  const int width = KIMWidth(old.Get()), height = KIMHeight(old.Get());
  // A 100 x 80 picture with borders of 10 gets a 120 x 100 canvas in the border's colour and
  // opacity, and is then drawn at 10, 10.
  if (!self.CreateNew(left + width + right, top + height + bottom, colour, opacity)) return call.ReturnBool(false);
  return call.ReturnBool(
      CompositeImages(old.Get(), self.GetImage(), RECT{0, 0, width, height}, left, top, 255, kOverAlpha));
}

// Draws this picture, or the part of it in the rectangle, onto the picture of the first argument;
// this object stays unchanged.
bool Draw(ScriptCall& call, CJSImage& self) {
  HIMAGE target = 0;
  CJSBaseClass* rect = nullptr;
  int32_t x = 0, y = 0, opacity = 0, flags = 0;
  if (!PictureArgument(call, 0, &target) || !call.Object(1, &CJSRect::kClass, &rect) || !call.Int(2, &x) ||
      !call.Int(3, &y) || !call.Int(4, &opacity) || !call.Int(5, &flags)) {
    return false;
  }
  if (!rect) return call.ReturnBool(false);
  const auto* r = static_cast<CJSRect*>(rect);
  // Only the two composition bits are passed on; other flags a script adds have no effect here.
  return call.ReturnBool(CompositeImages(self.GetImage(), target, RECT{r->m_left, r->m_top, r->m_right, r->m_bottom},
                                         x, y, opacity, flags & (kOverAlpha | kKeepAlpha)));
}

bool Render(ScriptCall& call, CJSImage& self) {
  int32_t colour = 0;
  if (!call.Int(0, &colour)) return false;
  if (!self.GetImage()) return call.ReturnNothing();
  const int width = KIMWidth(self.GetImage()), height = KIMHeight(self.GetImage());
  // The flat picture is built apart and swapped in at the end, so after a failure the object keeps
  // its picture and transparency.
  KimImageRef flat(KIMCreateImage(width, height, 24));
  if (flat && KIMFillImageByRGBColor(flat.Get(), static_cast<COLORREF>(colour)) &&
      CompositeImages(self.GetImage(), flat.Get(), RECT{0, 0, width, height}, 0, 0, 255, kKeepAlpha)) {
    // The composition gives the flat picture an opaque alpha of its own; a flattened picture
    // has none.
    KIMSetImageTransparentEx(flat.Get(), 0);
    self.Replace(flat.Detach());
  }
  return call.ReturnNothing();
}

bool Rotate(ScriptCall& call, CJSImage& self) {
  double angle = 0;
  int32_t background = 0, flags = 0;
  if (!call.Number(0, &angle) || !call.Int(1, &background) || !call.Int(2, &flags)) return false;
  const HIMAGE turned = self.GetImage() ? RotatePicture(self.GetImage(), angle, static_cast<COLORREF>(background), flags) : 0;
  // When the rotation fails, the current picture stays and the script gets false.
  if (turned) self.Replace(turned);
  return call.ReturnBool(turned != 0);
}

// The arguments that CreateText and DrawText share, the text block's width or rectangle apart.
struct TextArguments {
  std::wstring text;
  // Points into the script's font object and is not owned. Null when the script passed null.
  const CJSFont* font = nullptr;
  // CreateText reads no opacity and leaves the 255; DrawText overwrites it from its arguments.
  int32_t background = 0, opacity = 255, outline = 0, outlineColour = 0, flags = 0;
};

// The text block as a picture: with the transparent flags only the glyphs and their outline
// are opaque. 0 without a font or when it cannot be made.
HIMAGE NewTextPicture(const TextArguments& a, int width) {
  // Without a font there is nothing to draw with, and 0 tells the caller so. The picture returned
  // belongs to the caller.
  if (!a.font) return 0;
  KimImageRef picture(RenderTextImage(a.text, width, *a.font, static_cast<COLORREF>(a.background), a.outline,
                                      static_cast<COLORREF>(a.outlineColour), a.flags, false));
  if (picture && (a.flags & kTextTransparent)) {
    // The same text, width, font, outline and flags as above, so that the mask matches the picture
    // in size and line breaks. The last argument asks for the mask, for which the colours are 0.
    KimImageRef mask(RenderTextImage(a.text, width, *a.font, 0, a.outline, 0, a.flags, true));
    // Without a usable mask the result is 0 rather than an opaque block, and the references delete
    // both pictures.
    if (!mask || !KIMSetImageTransparentEx(picture.Get(), mask.Get())) return 0;
    mask.Detach();
  }
  return picture.Detach();
}

// Null is accepted and gives a null font; false means that the argument could not be read as a
// font.
bool FontArgument(ScriptCall& call, unsigned index, const CJSFont** font) {
  CJSBaseClass* native = nullptr;
  if (!call.Object(index, &CJSFont::kClass, &native)) return false;
  *font = static_cast<const CJSFont*>(native);
  return true;
}

bool CreateText(ScriptCall& call, CJSImage& self) {
  TextArguments a;
  int32_t width = 0;
  if (!call.String(0, &a.text) || !call.Int(1, &width) || !FontArgument(call, 2, &a.font) ||
      !call.Int(3, &a.background) || !call.Int(4, &a.outline) || !call.Int(5, &a.outlineColour) ||
      !call.Int(6, &a.flags)) {
    return false;
  }
  // The old picture is gone even when the font turns out to be missing.
  self.Release();
  if (!a.font) return call.ReturnBool(false);
  self.Replace(NewTextPicture(a, width));
  return call.ReturnBool(true);
}

// Where a w x h block goes in the rectangle: its top-left corner, centred with the middle flag,
// on the bottom edge with the bottom flag.
POINT TextPlace(const CJSRect& r, int w, int h, int flags) {
  POINT place{r.m_left, r.m_top};
  // Centres in both directions. A 40 x 20 block in a rectangle from 10, 20 to 110, 80 goes to 60 -
  // 20 = 40 and 50 - 10 = 40.
  if (flags & kTextMiddle) place = POINT{(r.m_left + r.m_right) / 2 - w / 2, (r.m_top + r.m_bottom) / 2 - h / 2};
  // Comes after the middle flag and changes only y. In the same example the bottom flag gives y =
  // 80 - 20 = 60, and with both flags x stays centred.
  if (flags & kTextBottom) place.y = r.m_bottom - h;
  return place;
}

// Renders the block as a picture of its own and composes it onto this one, so the object must
// already hold a picture.
bool DrawText(ScriptCall& call, CJSImage& self) {
  TextArguments a;
  CJSBaseClass* rect = nullptr;
  if (!call.String(0, &a.text) || !call.Object(1, &CJSRect::kClass, &rect) || !FontArgument(call, 2, &a.font) ||
      !call.Int(3, &a.background) || !call.Int(4, &a.opacity) || !call.Int(5, &a.outline) ||
      !call.Int(6, &a.outlineColour) || !call.Int(7, &a.flags)) {
    return false;
  }
  if (!self.GetImage() || !rect) return call.ReturnBool(false);
  const auto& r = *static_cast<const CJSRect*>(rect);
  // Only the rectangle's width shapes the block. Its height serves the placement below and does
  // not limit how tall the text gets.
  const KimImageRef block(NewTextPicture(a, r.m_right - r.m_left));
  if (!block) return call.ReturnBool(false);
  const int w = KIMWidth(block.Get()), h = KIMHeight(block.Get());
  const POINT place = TextPlace(r, w, h, a.flags);
  // The opacity applies here to the finished block as a whole, glyphs and background alike.
  return call.ReturnBool(CompositeImages(block.Get(), self.GetImage(), RECT{0, 0, w, h}, place.x, place.y, a.opacity,
                                         a.flags & kTextTransparent));
}

bool Close(ScriptCall& call, CJSImage& self) {
  self.Release();
  return call.ReturnBool(true);
}

bool IsLoaded(ScriptCall& call, CJSImage& self) { return call.ReturnBool(self.GetImage() != 0); }

bool GetWidth(ScriptCall& call, CJSImage& self) { return call.ReturnInt(self.GetImage() ? KIMWidth(self.GetImage()) : 0); }

bool GetHeight(ScriptCall& call, CJSImage& self) {
  return call.ReturnInt(self.GetImage() ? KIMHeight(self.GetImage()) : 0);
}

bool Resize(ScriptCall& call, CJSImage& self) {
  int32_t width = 0, height = 0, flags = 0;
  if (!call.Int(0, &width) || !call.Int(1, &height) || !call.Int(2, &flags)) return false;
  if (!self.GetImage()) return call.ReturnBool(false);
  self.ShowStatus(kResizingText, {});
  const bool resized = self.Resize(width, height, flags);
  // Cleared on failure too, so that the resizing text does not stay on display.
  self.ShowStatusText(std::wstring());
  return call.ReturnBool(resized);
}

// The rectangle is a new CRect object with the picture's size as its right and bottom edges, both
// 0 without a picture; left and top stay as the constructor set them.
bool GetRect(ScriptCall& call, CJSImage& self) {
  JSObject* object = self.GetRuntime() ? self.GetRuntime()->ConstructObject("CRect") : nullptr;
  if (auto* rect = static_cast<CJSRect*>(kjs::NativeOf(object, &CJSRect::kClass))) {
    rect->m_right = self.GetImage() ? KIMWidth(self.GetImage()) : 0;
    rect->m_bottom = self.GetImage() ? KIMHeight(self.GetImage()) : 0;
  }
  return call.ReturnObject(object);
}

// Returns 0 without a picture or format information, a value that none of the three format
// constants has.
bool GetImageFormat(ScriptCall& call, CJSImage& self) {
  tagKbaFormatInfo info{};
  if (!self.GetImage() || !KbaGetFormatInfo(self.GetImage(), info)) return call.ReturnInt(0);
  return call.ReturnInt(static_cast<int32_t>(info.format_id));
}

// The picture's own methods. A new one must also be named in kMethodOrder, or InitImageClass
// leaves it out. The parentheses around Method keep the comma between its template arguments from
// splitting the macro's argument.
const JSFunctionSpec kMethods[] = {
    JS_FN("CreateNew", (Method<CJSImage, CreateNew>), 4, 0),
    JS_FN("Load", (Method<CJSImage, Load>), 2, 0),
    JS_FN("CopyImage", (Method<CJSImage, CopyImage>), 1, 0),
    JS_FN("SaveAs", (Method<CJSImage, SaveAs>), 4, 0),
    JS_FN("Close", (Method<CJSImage, Close>), 0, 0),
    JS_FN("IsLoaded", (Method<CJSImage, IsLoaded>), 0, 0),
    JS_FN("GetWidth", (Method<CJSImage, GetWidth>), 0, 0),
    JS_FN("GetHeight", (Method<CJSImage, GetHeight>), 0, 0),
    JS_FN("Resize", (Method<CJSImage, Resize>), 3, 0),
    JS_FN("AddBorders", (Method<CJSImage, AddBorders>), 6, 0),
    JS_FN("Draw", (Method<CJSImage, Draw>), 6, 0),
    JS_FN("Rotate", (Method<CJSImage, Rotate>), 3, 0),
    JS_FN("GetRect", (Method<CJSImage, GetRect>), 0, 0),
    JS_FN("DrawText", (Method<CJSImage, DrawText>), 8, 0),
    JS_FN("CreateText", (Method<CJSImage, CreateText>), 7, 0),
    JS_FN("GetImageFormat", (Method<CJSImage, GetImageFormat>), 0, 0),
    JS_FN("Render", (Method<CJSImage, Render>), 1, 0),
    JS_FN("LoadDirPreview", (Method<CJSImage, LoadDirPreview>), 2, 0),
    JS_FS_END,
};
const JSPropertySpec kProperties[] = {JS_PS_END};

}  // namespace

namespace {

// The order in which scripts find the methods, the effects among the picture's own.
constexpr const char* kMethodOrder[] = {
    "CreateNew", "Load", "CopyImage", "SaveAs", "Close", "IsLoaded", "GetWidth", "GetHeight", "Resize",
    "AddBorders", "Draw", "Rotate", "GetRect", "DrawText", "CreateText", "GetImageFormat", "Shadow", "Explosion",
    "OilifyRGB", "OilifyIntensity", "Wave", "Desaturate", "ColorBalance", "Sepia", "Buttonize", "BrightnessContrast",
    "Convolve3x3", "Edge", "Pixelize", "Render", "SharpenBlur", "GaussBlur", "LoadDirPreview"};

// The method of the name from the picture's table or the effects'.
const JSFunctionSpec* FindMethod(const char* name) {
  // The picture's own table is searched first, so its method would win over an effect of the same
  // name.
  for (const JSFunctionSpec* table : {kMethods, kImageEffectMethods}) {
    // Ends at the JS_FS_END entry, whose name is null; a table without it would be read past its
    // end.
    for (const JSFunctionSpec* spec = table; spec->name; ++spec) {
      if (std::strcmp(spec->name.string(), name) == 0) return spec;
    }
  }
  return nullptr;
}

}  // namespace

// Builds one method table in the order of kMethodOrder from the two separate tables and defines
// the class with it.
JSObject* InitImageClass(JSContext* cx, JS::HandleObject global) {
  std::vector<JSFunctionSpec> methods;
  for (const char* name : kMethodOrder) {
    // A name that neither table has is passed over without an error, so a misspelt entry shows
    // only as a missing method.
    if (const JSFunctionSpec* spec = FindMethod(name)) methods.push_back(*spec);
  }
  // Added after the loop because the terminator has to be the last entry.
  methods.push_back(JS_FS_END);
  return InitScriptClass(cx, global, &CJSImage::kClass, Construct<CJSImage>, kProperties, methods.data());
}
