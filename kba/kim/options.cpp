// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide options of the bitmap core. Plain values without a lock: they are
// written at start and from the user-interface thread and read from any thread. The start
// sets each one (see KIMInit); before it they hold no meaningful values.
#include <algorithm>

#include "kba/kim_settings.h"
#include "platform/win/buffer_copy.h"

namespace {

// Holds the bitmap core's process-wide settings as file-local variables behind getter and setter
// functions. Most setters store the value as given, some answering 1 through Store and others
// answering nothing. The JPEG quality is range-checked, the focal length precision is clamped and
// the application name is copied into a fixed buffer. The getter for RAW recognition in TIFF
// answers a constant with no variable behind it.
constexpr int kMinJpegQuality = 1;
constexpr int kMaxJpegQuality = 100;
// Stands for every negative precision, so readers have one value to test for.
constexpr int kFocalLengthPrecisionUnset = -1;
constexpr int kMaxFocalLengthPrecision = 8;
// Room for 254 characters and the terminator.
constexpr size_t kApplicationNameCapacity = 255;

// 0 lies outside the range that the setter accepts, so the getter answers 0 only until the first
// accepted value.
int g_default_jpeg_quality = 0;
int g_keep_maker_note = 0;
int g_read_from_xmp = 0;
int g_dng_sidecar_xmp = 0;
int g_write_keywords_to_exif = 0;
int g_read_keywords_from_iptc = 0;
int g_write_text_to_exif = 0;
int g_write_text_to_iptc = 0;
int g_primary_iptc_encoding = 0;
int g_fix_canon_exposure_values = 0;
int g_prefer_maker_note = 0;
// Starts as 0, a valid precision, and not as the unset value -1; that one appears only after a
// negative value was set.
int g_focal_length_precision = 0;
int g_preserve_subsampling = 0;
int g_exif_previews = 0;
int g_full_screen_preview = 0;
int g_large_preview = 0;
int g_allow_16_bits_per_channel = 0;
int g_auto_rotate = 0;
int g_resize_on_asymmetric_resolution = 0;
int g_file_to_stream_mode = 0;
int g_raw_large_thumb = 0;
int g_raw_interpolation = 0;
int g_raw_auto_white_balance = 0;
wchar_t g_application_name[kApplicationNameCapacity] = {};

// Stores a value for the setters that answer 1.
int Store(int& option, int value) {
  // Nothing is normalised to 0 or 1: a flag set to 2 reads back as 2, so flags are to be tested
  // against zero and not compared with 1.
  option = value;
  return 1;
}

}  // namespace

int KimGetDefaultJpegQuality() { return g_default_jpeg_quality; }

// Both ends are allowed: 1 and 100 are stored and answer 1, while 0 and 101 answer 0 and keep the
// earlier quality.
int KimSetDefaultJpegQuality(int quality) {
  if (quality < kMinJpegQuality || quality > kMaxJpegQuality) return 0;
  return Store(g_default_jpeg_quality, quality);
}

int KimExifGetKeepMakerNote() { return g_keep_maker_note; }
int KimExifSetKeepMakerNote(int keep) { return Store(g_keep_maker_note, keep); }
int KimGetReadFromAdobeXMP() { return g_read_from_xmp; }
int KimSetReadFromAdobeXMP(int read) { return Store(g_read_from_xmp, read); }
int KimGetUseForDNGSidecarXMP() { return g_dng_sidecar_xmp; }
int KimSetUseForDNGSidecarXMP(int use) { return Store(g_dng_sidecar_xmp, use); }
int KimGetWriteKeywordsToEXIF() { return g_write_keywords_to_exif; }
int KimSetWriteKeywordsToEXIF(int write) { return Store(g_write_keywords_to_exif, write); }
int KimGetReadKeywordsFromIPTC() { return g_read_keywords_from_iptc; }
int KimSetReadKeywordsFromIPTC(int read) { return Store(g_read_keywords_from_iptc, read); }
int KimGetWriteTextToEXIF() { return g_write_text_to_exif; }
int KimSetWriteTextToEXIF(int write) { return Store(g_write_text_to_exif, write); }
int KimGetWriteTextToIPTC() { return g_write_text_to_iptc; }
int KimSetWriteTextToIPTC(int write) { return Store(g_write_text_to_iptc, write); }
int KimInfoGetPrimaryIPTCEncoding() { return g_primary_iptc_encoding; }
// The code page is stored unchecked, and the caller gets no result.
void KimInfoSetPrimaryIPTCEncoding(int code_page) { g_primary_iptc_encoding = code_page; }
int KimGetFixCanonExpositionValues() { return g_fix_canon_exposure_values; }
void KimSetFixCanonExpositionValues(int fix) { g_fix_canon_exposure_values = fix; }
int KimGetPreferMakernoteOverExif() { return g_prefer_maker_note; }
void KimSetPreferMakernoteOverExif(int prefer) { g_prefer_maker_note = prefer; }
int KimGetFocalLengthPrecision() { return g_focal_length_precision; }

// Out-of-range values are adjusted, not refused as in KimSetDefaultJpegQuality: -5 becomes -1, 0
// stays 0 and 12 becomes 8.
void KimSetFocalLengthPrecision(int precision) {
  g_focal_length_precision =
      precision < 0 ? kFocalLengthPrecisionUnset : std::min(precision, kMaxFocalLengthPrecision);
}

int KimGetPreserveSubsamplingSetting() { return g_preserve_subsampling; }
int KimSetPreserveSubsamplingSetting(int preserve) { return Store(g_preserve_subsampling, preserve); }
int KimIsExifPreviewsEnabled() { return g_exif_previews; }
int KimExifPreviewsEnable(int enable) { return Store(g_exif_previews, enable); }
int KimGetUseFullScreenPreview() { return g_full_screen_preview; }
void KimSetUseFullScreenPreview(int use) { g_full_screen_preview = use; }
int KimGetUseLargePreview() { return g_large_preview; }
void KimSetUseLargePreview(int use) { g_large_preview = use; }
int KimGetAllow16BitsPerChannel() { return g_allow_16_bits_per_channel; }
void KimSetAllow16BitsPerChannel(int allow) { g_allow_16_bits_per_channel = allow; }
int KimGetAutoRotateImage() { return g_auto_rotate; }
void KimSetAutoRotateImage(int rotate) { g_auto_rotate = rotate; }
int KimGetResizeOnAsymmetricResolution() { return g_resize_on_asymmetric_resolution; }
void KimSetResizeOnAsymmetricResolution(int resize) { g_resize_on_asymmetric_resolution = resize; }
int KimGetFileToStreamMode() { return g_file_to_stream_mode; }
void KimSetFileToStreamMode(int mode) { g_file_to_stream_mode = mode; }

int KimRawGetUseLargeThumb() { return g_raw_large_thumb; }
void KimRawSetUseLargeThumb(int use) { g_raw_large_thumb = use; }
int KimRawGetInterpolation() { return g_raw_interpolation; }
void KimRawSetInterpolation(int quality) { g_raw_interpolation = quality; }
int KimRawGetUseAutoWB() { return g_raw_auto_white_balance; }
void KimRawSetUseAutoWB(int use) { g_raw_auto_white_balance = use; }
// The setter below ignores its argument, so this answers 1 whatever was set.
int KimRawGetRecognizeInTiff() { return 1; }
void KimRawSetRecognizeInTiff(int) {}

// Hands out the live buffer, not a copy: the text changes under the pointer at the next
// KimSetApplicationName, so a caller that needs a stable name copies it.
const wchar_t* KimGetApplicationName() { return g_application_name; }

void KimSetApplicationName(const wchar_t* name) {
  // Null is replaced before the call, so CopyTerminated gets a real string; the capacity passed
  // counts the terminator.
  kp::CopyTerminated(name ? name : L"", g_application_name, kApplicationNameCapacity);
}
