// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/gps_metadata.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "kba/kim_codecs.h"
#include "kba/kim_formats.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_info.h"
#include "kba/kim_loading.h"
#include "klu/filters/save_image_as.h"

namespace {

// Turns a dialog's position into GPS items of a loaded image, and takes those items out of a photo
// file again. Writing changes only the image in memory and leaves saving to the caller, while
// removal loads the file, drops the items and saves over the original. Both end in
// KimInfoSetDataValue, where the item number and type in InfoItemDetails say what to store or
// remove.
constexpr uint32_t kLongitudeItem = 82, kLatitudeItem = 83, kAltitudeItem = 84;

// value × scale rounded half away from zero, over scale; out-of-range values are held at the
// ends of the 32-bit numerator rather than wrapped.
void Scaled(double value, uint32_t scale, uint32_t& numerator, uint32_t& denominator) {
  // NaN fails `scaled > 0` and so becomes 0 together with negative values; casting it to an
  // integer would be undefined. 12.3456 at scale 1000 gives 12346 over 1000.
  const double scaled = std::round(value * scale);
  numerator = !(scaled > 0) ? 0 : scaled >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(scaled);
  denominator = scale;
}

GPSCoordinate Coordinate(float degrees, float minutes, float seconds, uint32_t reference) {
  GPSCoordinate coordinate{};
  Scaled(degrees, 100000, coordinate.degrees_numerator, coordinate.degrees_denominator);
  Scaled(minutes, 1000, coordinate.minutes_numerator, coordinate.minutes_denominator);
  Scaled(seconds, 1000, coordinate.seconds_numerator, coordinate.seconds_denominator);
  coordinate.reference = reference;
  return coordinate;
}

bool WriteCoordinate(HIMAGE image, uint32_t item, const GPSCoordinate& coordinate) {
  InfoItemDetails details{};
  details.id = item;
  details.type = kInfoTypeGPS;
  details.size = sizeof(coordinate);
  return KimInfoSetDataValue(image, &coordinate, &details) != 0;
}

// The value travels inside `details`, so the data pointer is null. -12.5 m becomes -12500, held as
// the unsigned 4294954796 with the same bits.
bool WriteAltitude(HIMAGE image, float altitude) {
  InfoItemDetails details{};
  details.id = kAltitudeItem;
  details.type = kInfoTypeSRational;
  // A signed rational: the numerator's bits hold the signed metres × 1000, held within range.
  const double scaled = std::round(static_cast<double>(altitude) * 1000);
  // Without the finiteness test, fmin would turn NaN into 2e9 and an altitude of 2,000,000 m would
  // be written.
  const int32_t metres = std::isfinite(scaled) ? static_cast<int32_t>(std::fmax(-2e9, std::fmin(2e9, scaled))) : 0;
  details.value.rational.numerator = static_cast<uint32_t>(metres);
  details.value.rational.denominator = 1000;
  return KimInfoSetDataValue(image, nullptr, &details) != 0;
}

bool RemoveItem(HIMAGE image, uint32_t item) {
  InfoItemDetails details{};
  details.id = item;
  details.type = kInfoTypeNone;
  return KimInfoSetDataValue(image, nullptr, &details) != 0;
}

bool HasItem(HIMAGE image, uint32_t item) {
  InfoItemDetails details{};
  details.id = item;
  return KimInfoGetDataValue(image, nullptr, &details) != 0;
}

// A format added here also needs a decision in TakesMetadataOnly, which sets how RemoveGpsFromFile
// loads and saves it.
bool IsGpsFormat(UINT format) {
  for (UINT handled : {30u, 90u, 150u, 180u, 190u, 200u, 250u, 260u, 210u, 290u}) {
    if (format == handled) return true;
  }
  return false;
}

// JPEG files take a metadata-only rewrite and RAW files a side file; the others are saved
// whole and need their pixels.
bool TakesMetadataOnly(UINT format) { return format == 90 || format == 180 || IsDigitalCameraRaw(format) != 0; }

}  // namespace

// Both items are attempted even when the first fails, so a result of 0 can leave one new
// coordinate in the image.
int WriteCoordinatesToImage(HIMAGE image, const TrackPosition& position) {
  if (image == 0) return 0;
  const TrackPosition& p = position;
  const bool longitude = WriteCoordinate(
      image, kLongitudeItem,
      Coordinate(p.longitude_degrees, p.longitude_minutes, p.longitude_seconds, p.longitude_hemisphere ? 'W' : 'E'));
  const bool latitude = WriteCoordinate(
      image, kLatitudeItem,
      Coordinate(p.latitude_degrees, p.latitude_minutes, p.latitude_seconds, p.latitude_hemisphere ? 'S' : 'N'));
  return longitude && latitude ? 1 : 0;
}

int WritePositionToImage(HIMAGE image, const TrackPosition& position, bool altitude_known) {
  if (image == 0) return 0;
  const bool coordinates = WriteCoordinatesToImage(image, position) != 0;
  const bool altitude = altitude_known ? WriteAltitude(image, position.altitude) : RemoveItem(image, kAltitudeItem);
  return coordinates && altitude ? 1 : 0;
}

bool CanRemoveGpsFromFile(const wchar_t* path) { return path != nullptr && IsGpsFormat(KIMGetFormatFileNDAW(path)); }

BOOL RemoveGpsFromFile(const wchar_t* path) {
  if (!CanRemoveGpsFromFile(path)) return FALSE;
  const UINT format = KIMGetFormatFileNDAW(path);
  const bool metadataOnly = TakesMetadataOnly(format);
  const UINT flags = KIMLOAD_METADATA | (metadataOnly ? 0 : KIMLOAD_PIXELS);
  const KimImageRef image(KimLoadImageFromFileW(path, 0, 0, flags, nullptr, nullptr, nullptr));
  if (!image) return FALSE;
  // Returning before the save keeps a file without a position byte for byte as it was.
  if (!HasItem(image.Get(), kLatitudeItem) && !HasItem(image.Get(), kAltitudeItem) &&
      !HasItem(image.Get(), kLongitudeItem)) {
    return TRUE;
  }
  // The items leave only the loaded image here, so a failed removal returns before anything
  // reaches the file.
  for (uint32_t item : {kLatitudeItem, kAltitudeItem, kLongitudeItem}) {
    if (!RemoveItem(image.Get(), item)) return FALSE;
  }
  // This must agree with the load flags above: an image loaded without pixels can only be saved as
  // metadata.
  int saveFlags = metadataOnly ? kSaveMetadataOnly : 0;
  return SaveImageToOriginalFile(image.Get(), path, nullptr, nullptr, &saveFlags, nullptr) == 1 ? TRUE : FALSE;
}
