// SPDX-License-Identifier: GPL-3.0-or-later
// The Canon maker note keeps its exposure values in arrays of 16-bit numbers: the camera
// settings (tag 1), the focal length (tag 2) and the shot information (tag 4). Exposure time
// and aperture are stored as exposure values in 1/32 steps whose fractions 12 and 20 stand for
// one and two thirds of a step; ISO speed as a base speed and an automatic factor.
#include "kba/metadata/canon_data_source.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "kba/kim/maker_notes.h"
#include "kba/kim_settings.h"
#include "kba/metadata/exif_data.h"

namespace {

enum : uint32_t {
  kItemExposureTime = 16,
  kItemAperture = 17,
  kItemFocalLength = 19,
  kItemIso = 21,
  kItemLens = 81,
  kItemAutofocus = 97,
  kItemAutofocusPoints45 = 98,
  kItemCameraOrientation = 103,
  kItemAutofocus2 = 106,
};

constexpr uint16_t kTagCameraSettings = 0x0001;
constexpr uint16_t kTagFocalLength = 0x0002;
constexpr uint16_t kTagShotInfo = 0x0004;
constexpr uint16_t kTagCameraInfo = 0x000D;
constexpr uint16_t kTagModelId = 0x0010;
constexpr uint16_t kTagLensModel = 0x0095;
// The autofocus records: the older one of 16-bit numbers, the newer one with a size per point,
// and the in-focus bits of the 45-point layout.
constexpr uint16_t kTagAutofocus = 0x0012;
constexpr uint16_t kTagAutofocus2 = 0x0026;
constexpr uint16_t kTagAutofocusPoints45 = 0x0094;

// Positions in the camera settings.
constexpr uint32_t kMaxFocalLength = 23;
constexpr uint32_t kMinFocalLength = 24;
constexpr uint32_t kFocalUnits = 25;
// Positions in the shot information.
constexpr uint32_t kAutoIso = 1;
constexpr uint32_t kBaseIso = 2;
constexpr uint32_t kFNumber = 21;
constexpr uint32_t kShotExposureTime = 22;
constexpr uint32_t kBulbDuration = 24;  // tenths of a second; 0 outside bulb exposures
// The turn the camera found itself in: 0 none, 1 a quarter clockwise, 2 a half, 3 a quarter
// anticlockwise; -1 when it did not tell.
constexpr uint32_t kAutoRotate = 27;
// Position in the focal-length record.
constexpr uint32_t kFocalLengthValue = 1;

// The models (by the note's model id) whose camera information holds the orientation sensor's
// reading in one byte at kCameraInfoOrientation: 0 level, 1 turned a quarter clockwise, 2 a
// quarter anticlockwise. The other models keep it elsewhere or not at all.
constexpr uint32_t kModelsWithOrientationByte[] = {0x80000169, 0x80000190, 0x80000215};
constexpr uint32_t kCameraInfoOrientation = 48;

constexpr int16_t kNoValue = -32768;
// The model (by the note's model id) whose shot information holds its exposure times at 32/1000
// of their length.
constexpr uint32_t kModelScaledExposureTime = 0x80000189;
constexpr double kScaledExposureFactor = 1000.0 / 32.0;

// An exposure value of the maker note's 1/32 steps, thirds read as thirds.
double CanonEv(int16_t raw) {
  const int magnitude = std::abs(static_cast<int>(raw));
  const int fraction = magnitude & 0x1F;
  double steps = magnitude - fraction;
  if (fraction == 12) steps += 32.0 / 3.0;
  else if (fraction == 20) steps += 64.0 / 3.0;
  else steps += fraction;
  return (raw < 0 ? -steps : steps) / 32.0;
}

bool Plausible(double value) { return std::isfinite(value) && value > 0 && value <= 1e6; }

// A time in seconds as a rational: fractions of a second as 1000 over a whole number, so that
// 1/128 stays 1/128.
InfoValue TimeRational(double seconds) {
  uint64_t numerator = 1000;
  uint64_t denominator = static_cast<uint64_t>(std::llround(1000.0 / seconds));
  if (seconds >= 1) {
    numerator = static_cast<uint64_t>(std::llround(seconds * 1000.0));
    denominator = 1000;
  }
  const uint64_t divisor = std::gcd(numerator, denominator);
  return InfoValue::Rational(static_cast<uint32_t>(numerator / divisor), static_cast<uint32_t>(denominator / divisor));
}

std::wstring MillimetreText(double value) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%.1f", value);
  return text;
}

}  // namespace

std::optional<int16_t> CCanonImageDataSource::Number(uint16_t tag, uint32_t index) const {
  const KimMakerNoteItem* item = notes_ ? notes_->Find(KimMakerNotePropertyId(tag, kExifTypeShort)) : nullptr;
  if (!item || (static_cast<uint64_t>(index) + 1) * 2 > item->value_size()) return std::nullopt;
  int16_t value;
  std::memcpy(&value, item->value() + index * 2, sizeof value);
  if (value == kNoValue) return std::nullopt;
  return value;
}

std::optional<InfoValue> CCanonImageDataSource::Read(uint32_t item) const {
  if (!notes_) return std::nullopt;
  switch (item) {
    case kItemExposureTime: return ExposureTime();
    case kItemAperture: return Aperture();
    case kItemIso: return Iso();
    case kItemFocalLength: return FocalLength();
    case kItemLens: return Lens();
    case kItemCameraOrientation: return CameraOrientation();
    case kItemAutofocus: return Record(kTagAutofocus);
    case kItemAutofocus2: return Record(kTagAutofocus2);
    case kItemAutofocusPoints45: return Record(kTagAutofocusPoints45);
    default: return std::nullopt;
  }
}

std::optional<InfoValue> CCanonImageDataSource::ExposureTime() const {
  const std::optional<int16_t> raw = Number(kTagShotInfo, kShotExposureTime);
  if (!raw) return std::nullopt;
  double seconds = std::exp2(-CanonEv(*raw));
  if (KimGetFixCanonExpositionValues()) {
    if (ModelId() == kModelScaledExposureTime) seconds *= kScaledExposureFactor;
    // In a bulb exposure the shot information holds no time; the bulb duration does.
    const std::optional<int16_t> bulb = Number(kTagShotInfo, kBulbDuration);
    if (bulb && *bulb > 0) seconds = *bulb / 10.0;
  }
  if (!Plausible(seconds)) return std::nullopt;
  return TimeRational(seconds);
}

uint32_t CCanonImageDataSource::ModelId() const {
  const KimMakerNoteItem* model = notes_->Find(KimMakerNotePropertyId(kTagModelId, kExifTypeLong));
  uint32_t model_id = 0;
  if (model && model->value_size() >= sizeof model_id) std::memcpy(&model_id, model->value(), sizeof model_id);
  return model_id;
}

// The camera's orientation as an EXIF orientation value (1 level, 6 turned a quarter clockwise,
// 3 upside down, 8 turned a quarter anticlockwise): the camera information's sensor byte on the
// models that keep one, else the shot information's turn.
std::optional<InfoValue> CCanonImageDataSource::CameraOrientation() const {
  const uint32_t model_id = ModelId();
  for (const uint32_t model : kModelsWithOrientationByte) {
    if (model != model_id) continue;
    for (const uint16_t type : {kExifTypeUndefined, kExifTypeByte}) {
      const KimMakerNoteItem* info = notes_->Find(KimMakerNotePropertyId(kTagCameraInfo, type));
      if (!info || info->value_size() <= kCameraInfoOrientation) continue;
      constexpr int kBySensor[] = {1, 6, 8};
      const BYTE sensor = info->value()[kCameraInfoOrientation];
      return sensor < std::size(kBySensor) ? std::optional(InfoValue::Integer(kBySensor[sensor])) : std::nullopt;
    }
  }
  constexpr int kByTurn[] = {1, 6, 3, 8};
  const std::optional<int16_t> turn = Number(kTagShotInfo, kAutoRotate);
  if (!turn || *turn < 0 || *turn >= static_cast<int>(std::size(kByTurn))) return std::nullopt;
  return InfoValue::Integer(kByTurn[*turn]);
}

// A record as the camera wrote it, its 16-bit numbers little-endian whatever the note's order;
// the reader of the record checks its sizes.
std::optional<InfoValue> CCanonImageDataSource::Record(uint16_t tag) const {
  if (const KimMakerNoteItem* item = notes_->Find(KimMakerNotePropertyId(tag, kExifTypeShort))) {
    std::vector<BYTE> bytes(item->value_size() & ~1u);
    for (size_t at = 0; at < bytes.size(); at += 2) {
      uint16_t number;
      std::memcpy(&number, item->value() + at, sizeof number);
      bytes[at] = static_cast<BYTE>(number & 0xFF);
      bytes[at + 1] = static_cast<BYTE>(number >> 8);
    }
    if (!bytes.empty()) return InfoValue::Block(std::move(bytes));
  }
  for (const uint16_t type : {kExifTypeByte, kExifTypeUndefined}) {
    const KimMakerNoteItem* item = notes_->Find(KimMakerNotePropertyId(tag, type));
    if (item && item->value_size() > 0)
      return InfoValue::Block(std::vector<BYTE>(item->value(), item->value() + item->value_size()));
  }
  return std::nullopt;
}

std::optional<InfoValue> CCanonImageDataSource::Aperture() const {
  const std::optional<int16_t> raw = Number(kTagShotInfo, kFNumber);
  if (!raw) return std::nullopt;
  const double f_number = std::exp2(CanonEv(*raw) / 2);
  if (!Plausible(f_number)) return std::nullopt;
  return InfoValue::Float(static_cast<float>(f_number));
}

// The base speed (100 at the exposure value 5) times the automatic factor (1 at 0).
std::optional<InfoValue> CCanonImageDataSource::Iso() const {
  const std::optional<int16_t> base = Number(kTagShotInfo, kBaseIso);
  const std::optional<int16_t> automatic = Number(kTagShotInfo, kAutoIso);
  if (!base || !automatic) return std::nullopt;
  const double speed = std::exp2(*base / 32.0) * 100.0 / 32.0 * std::exp2(*automatic / 32.0);
  if (!Plausible(speed)) return std::nullopt;
  return InfoValue::Integer(static_cast<int32_t>(std::lround(speed)));
}

double CCanonImageDataSource::FocalUnits() const {
  const std::optional<int16_t> units = Number(kTagCameraSettings, kFocalUnits);
  return units && *units > 0 ? *units : 1.0;
}

std::optional<InfoValue> CCanonImageDataSource::FocalLength() const {
  const std::optional<int16_t> raw = Number(kTagFocalLength, kFocalLengthValue);
  if (!raw) return std::nullopt;
  const double millimetres = static_cast<uint16_t>(*raw) / FocalUnits();
  if (!Plausible(millimetres)) return std::nullopt;
  return InfoValue::Float(static_cast<float>(millimetres));
}

// The lens's name where the camera states it, else its focal range.
std::optional<InfoValue> CCanonImageDataSource::Lens() const {
  if (const KimMakerNoteItem* model = notes_->Find(KimMakerNotePropertyId(kTagLensModel, kExifTypeAscii))) {
    std::wstring name = InfoDecodeText(model->value(), strnlen(reinterpret_cast<const char*>(model->value()),
                                                                model->value_size()));
    if (!name.empty()) return InfoValue::Text(std::move(name));
  }
  const std::optional<int16_t> longest = Number(kTagCameraSettings, kMaxFocalLength);
  const std::optional<int16_t> shortest = Number(kTagCameraSettings, kMinFocalLength);
  if (!longest || !shortest) return std::nullopt;
  const double units = FocalUnits();
  const double wide = static_cast<uint16_t>(*shortest) / units;
  const double tele = static_cast<uint16_t>(*longest) / units;
  if (!Plausible(wide) || !Plausible(tele)) return std::nullopt;
  if (wide == tele) return InfoValue::Text(MillimetreText(wide) + L" mm");
  return InfoValue::Text(MillimetreText(wide) + L" - " + MillimetreText(tele) + L" mm");
}
