// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/settings/param_lib.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "kba/image_rotation.h"
#include "kba/kim_raw.h"
#include "kba/registry.h"
#include "kdrk/settings/default_settings_lock.h"
#include "kdrk/settings/param_table.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace kdrk {
namespace {

constexpr const wchar_t* kDialogKey = L"Dialogs\\Kdrk";
constexpr const wchar_t* kRawKey = L"Preferences\\RAW";
// Flag bit in a transform value: SetInt combines the rest of the value with the current transform
// instead of replacing it.
constexpr UINT kCombineTransform = 0x40000000;

int RoundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

// Develop ids index ints_, floats_ and enabled_ directly, so this test has to precede such an
// access for an id from a caller.
bool IsDevelopId(UINT id) { return id <= kLastDevelopParam; }

// Bits outside the known groups are dropped, and a mask with nothing left means all groups: 0
// becomes kAllGroups.
UINT NormalMask(UINT mask) {
  mask &= kAllGroups;
  return mask == 0 ? UINT{kAllGroups} : mask;
}

// Parameters marked kWholeMaskOnly take part when every group is asked for, and in no partial
// mask. Expects a mask that went through NormalMask.
bool TakesPart(const ParamInfo& info, UINT mask) {
  if (info.group == kWholeMaskOnly) return mask == kAllGroups;
  return (info.group & mask) != 0;
}

// The size word must be set even in an empty block, because CopySizedBlock takes any other size as
// a sign of an invalid source.
void EmptyToneCurve(ToneCurveBlock& block) {
  block = ToneCurveBlock{};
  block.size = sizeof(ToneCurveBlock);
}

void EmptyColourShift(ColourShiftBlock& block) {
  block = ColourShiftBlock{};
  block.size = sizeof(ColourShiftBlock);
}

// Copies a sized block, or empties it when the block is missing or its size word is wrong; a
// count beyond the block's room is cut to it, so readers of the points stay inside.
template <typename Block, int Capacity>
void CopySizedBlock(Block& target, const void* source, void (*empty)(Block&)) {
  // The size word is read alone first, so a source with another size is rejected before a whole
  // block is read from it. The source needs at least that word.
  UINT size = 0;
  if (source) std::memcpy(&size, source, sizeof(size));
  if (size != sizeof(Block)) {
    empty(target);
    return;
  }
  std::memcpy(&target, source, sizeof(Block));
  if (target.count > static_cast<UINT>(Capacity)) target.count = Capacity;
}

// Reads a registry string, the default when missing.
std::wstring LoadRegText(const wchar_t* key, const wchar_t* name) {
  wchar_t* text = KbaLoadRegStringW(key, name, L"", 0);
  // Copied before the loaded text is freed on the next line.
  std::wstring value = text ? text : L"";
  KbaFreeLoadedStringW(text);
  return value;
}

}  // namespace

ConverterPreferences LoadConverterPreferences() {
  return ConverterPreferences{LoadRegText(kRawKey, L"DNGConverter"),
                              KbaLoadRegIntW(kRawKey, L"UseDNGDemosaic", 0, 0, 0, 0) != 0};
}

CParamLib::CParamLib() {
  for (BOOL& enabled : enabled_) enabled = TRUE;
  EmptyToneCurve(tone_curve_);
  EmptyColourShift(colour_shift_);
  // Building a record may read the user's default file under DefaultSettingsLock, so it costs more
  // than clearing memory.
  LoadDefaults(kAllGroups);
  // Cleared after the load, so nothing it left here survives. RefreshWhiteBalanceValue reads 0 as
  // no camera value present.
  floats_[kParamCamTemperature] = 0;
  floats_[kParamCamTint] = 0;
}

void CParamLib::Notify(UINT id, UINT kind, UINT value) const {
  if (!notify_window_) return;
  // The change lives on the stack and SendMessageW returns after the window has handled it, so the
  // receiver must copy what it wants to keep. Setters call this after storing, so the window can
  // already read the new value.
  ParamChange change{id, kind, value};
  SendMessageW(notify_window_, kParamChangedMessage, id, reinterpret_cast<LPARAM>(&change));
}

std::wstring* CParamLib::StringField(UINT id) {
  // Sound because this overload runs on a non-const record; it keeps the id-to-field mapping in
  // one place.
  return const_cast<std::wstring*>(static_cast<const CParamLib*>(this)->StringField(id));
}

const std::wstring* CParamLib::StringField(UINT id) const {
  switch (id) {
    case kParamProfile: return &profile_;
    case kParamDestPath: return &dest_path_;
    case kParamForcedName: return &forced_name_;
    case kParamSrcPath: return &src_path_;
    case kPrefDngConverter: return &dng_converter_;
    case kPrefDestPath: return &pref_dest_path_;
    default: return nullptr;
  }
}

// A null block resets the item: an empty curve or colour shift, the full picture for the crop, and
// the user's defaults for the whole record. The block's type must match the id, as the casts
// cannot check it.
BOOL CParamLib::SetBlock(UINT id, const void* block, int notify) {
  switch (id) {
    case kParamToneCurve:
      CopySizedBlock<ToneCurveBlock, kToneCurvePoints>(tone_curve_, block, EmptyToneCurve);
      break;
    case kParamColourShift:
      CopySizedBlock<ColourShiftBlock, kColourShiftEntries>(colour_shift_, block, EmptyColourShift);
      break;
    case kParamCropRect:
      crop_ = block ? *static_cast<const CropRect*>(block) : CropRect{0, 0, 1, 1};
      break;
    case kParamWholeRecord:
      if (block) {
        CopyFrom(*static_cast<const CParamLib*>(block));
      } else {
        LoadDefaults(kAllGroups);
      }
      break;
    default: return FALSE;
  }
  if (notify) Notify(id, kChangeBlock, 0);
  return TRUE;
}

BOOL CParamLib::SetString(UINT id, const wchar_t* text, int notify) {
  std::wstring* field = StringField(id);
  if (!field) return FALSE;
  *field = text ? text : L"";
  if (notify) Notify(id, kChangeString, 0);
  return TRUE;
}

// Float parameters are stored as they are. Tint and temperature are kept as rounded integers, so
// 5498.6 is stored as 5499, though the notification carries the unrounded value. Any other id goes
// on to SetInt if the value is whole to within 0.0001: 3.0 passes, 2.5 gives FALSE.
BOOL CParamLib::SetFloat(UINT id, float value, int notify) {
  const ParamInfo* info = FindParam(id);
  if (info && info->kind == ParamKind::kFloat && IsDevelopId(id)) {
    floats_[id] = value;
  } else if (id == kParamTint || id == kParamTemperature) {
    ints_[id] = RoundHalfAway(value);
  } else {
    const float whole = std::trunc(value);
    if (std::fabs(value - whole) >= 0.0001f) return FALSE;
    // SetInt sends the notification itself, so this path returns at once and the window hears of
    // the change once.
    return SetInt(id, static_cast<int>(whole), notify);
  }
  if (notify) Notify(id, kChangeFloat, std::bit_cast<UINT>(value));
  return TRUE;
}

BOOL CParamLib::SetInt(UINT id, int value, int notify) {
  const ParamInfo* info = FindParam(id);
  if (!info) return FALSE;
  const bool is_bool = info->kind == ParamKind::kBool;
  if (!is_bool && info->kind != ParamKind::kInt && info->kind != ParamKind::kAction) return FALSE;
  // Any non-zero value becomes 1, so IsEqual can compare flags as plain integers.
  if (is_bool) value = value != 0;
  if (id == kParamTransform && (value & kCombineTransform)) {
    const int combined = KimGetCombinedOperation(ints_[kParamTransform], value & ~kCombineTransform);
    // A negative result means that the two operations have no combined form; the record is left
    // unchanged.
    if (combined < 0) return FALSE;
    value = combined;
  }
  // An action has no stored value; for it the call comes down to the notification.
  if (IsDevelopId(id) && info->kind != ParamKind::kAction) ints_[id] = value;
  // Setting the transform drops the picked point, even when the transform's value stays the same.
  if (id == kParamTransform) ints_[kParamPickX] = ints_[kParamPickY] = -1;
  switch (id) {
    case kPrefUseDngDemosaic: use_dng_demosaic_ = value; break;
    case kPrefShowEvSliders: show_ev_sliders_ = value; break;
    case kPrefFormat: pref_format_ = value; break;
    case kPrefColourSpace: pref_colour_space_ = value; break;
    case kPrefFileOp: pref_file_op_ = value; break;
    case kPrefSize: pref_size_ = value; break;
    default: break;
  }
  if (notify) Notify(id, kChangeInt, static_cast<UINT>(value));
  return TRUE;
}

// Updates the one value asked for, temperature or tint, from the source of the current white
// balance mode. Mode 0 uses the camera's values, mode 1 the measured x and y, and mode 9 the
// custom x and y. Other modes keep the stored number.
void CParamLib::RefreshWhiteBalanceValue(UINT id) {
  const bool temperature = id == kParamTemperature;
  switch (ints_[kParamWhiteBalance]) {
    case 0: {
      const float taken = floats_[temperature ? kParamCamTemperature : kParamCamTint];
      if (taken != 0) ints_[id] = RoundHalfAway(taken);
      return;
    }
    case 1:
    case 9: {
      const bool custom = ints_[kParamWhiteBalance] == 9;
      const float x = floats_[custom ? kParamWbX : kParamMeasuredX];
      const float y = floats_[custom ? kParamWbY : kParamMeasuredY];
      // A zero coordinate means that no white point is known, so the stored value stays and the
      // conversion is not tried.
      if (x == 0 || y == 0) return;
      double kelvin = 0, tint = 0;
      KimDNGSDKConvertWBXYToTemperature(x, y, &kelvin, &tint);
      ints_[id] = RoundHalfAway(temperature ? kelvin : tint);
      return;
    }
    default: return;
  }
}

// Not const, because reading tint or temperature may first rewrite the stored number. StoredValue
// reads without that refresh.
float CParamLib::GetValue(UINT id) {
  if (id == kParamTint || id == kParamTemperature) RefreshWhiteBalanceValue(id);
  return StoredValue(id);
}

// Strings, blocks, actions and unknown ids all give 0, so a 0 does not prove that the parameter
// exists.
float CParamLib::StoredValue(UINT id) const {
  const ParamInfo* info = FindParam(id);
  if (!info) return 0;
  if (IsDevelopId(id)) {
    if (info->kind == ParamKind::kFloat) return floats_[id];
    if (info->kind == ParamKind::kInt || info->kind == ParamKind::kBool) return static_cast<float>(ints_[id]);
    return 0;
  }
  switch (id) {
    case kPrefUseDngDemosaic: return static_cast<float>(use_dng_demosaic_);
    case kPrefShowEvSliders: return static_cast<float>(show_ev_sliders_);
    case kPrefFormat: return static_cast<float>(pref_format_);
    case kPrefColourSpace: return static_cast<float>(pref_colour_space_);
    case kPrefFileOp: return static_cast<float>(pref_file_op_);
    case kPrefSize: return static_cast<float>(pref_size_);
    default: return 0;
  }
}

// The pointer goes into the record's own string and is good until that string changes; an id
// without a text gives null.
const wchar_t* CParamLib::GetString(UINT id) const {
  const std::wstring* field = StringField(id);
  return field ? field->c_str() : nullptr;
}

// Points into the record, so later changes show through it. Unlike SetBlock, it has no case for
// the whole record.
const void* CParamLib::GetBlock(UINT id) const {
  switch (id) {
    case kParamToneCurve: return &tone_curve_;
    case kParamColourShift: return &colour_shift_;
    case kParamCropRect: return &crop_;
    default: return nullptr;
  }
}

BOOL CParamLib::SetValueIfEnabled(UINT id, float value) {
  if (!IsParamEnabled(id)) return FALSE;
  // Where SetFloat refuses a fraction, the value is rounded instead: 2.5 for an integer parameter
  // is stored as 3. No notification is sent.
  return SetFloat(id, value, 0) || SetInt(id, RoundHalfAway(value), 0);
}

void CParamLib::EnableParam(UINT id, BOOL enabled) {
  if (IsDevelopId(id)) enabled_[id] = enabled;
}

// Ids beyond the develop range count as disabled, so SetValueIfEnabled cannot change a preference.
BOOL CParamLib::IsParamEnabled(UINT id) const { return IsDevelopId(id) ? enabled_[id] : FALSE; }

// Restores the built-in values from the parameter table, not the user's defaults. The
// already-applied mark is cleared whatever the mask, and parameters of group 0 are left alone.
void CParamLib::ResetGroups(UINT mask) {
  mask = NormalMask(mask);
  ints_[kParamAlreadyApplied] = 0;
  for (const ParamInfo* info = ParamsBegin(); info != ParamsEnd(); ++info) {
    if (info->group == 0 || !TakesPart(*info, mask)) continue;
    switch (info->kind) {
      case ParamKind::kInt:
      case ParamKind::kBool: ints_[info->id] = static_cast<int>(info->default_value); break;
      case ParamKind::kFloat: floats_[info->id] = info->default_value; break;
      // The pointer is used unchecked, so a string parameter that belongs to a group needs its
      // case in StringField.
      case ParamKind::kString: StringField(info->id)->clear(); break;
      case ParamKind::kBlock: SetBlock(info->id, nullptr, 0); break;
      case ParamKind::kAction: break;
    }
  }
  if (mask & kGroupResize) group_resize_ = 1;
}

void CParamLib::LoadDefaults(UINT mask) {
  // The built-in values come first and the user's file is read over them, so whatever the file
  // does not set keeps its built-in value.
  ResetGroups(mask);
  // Held from the existence test to the end of the read, so no other holder of the lock can delete
  // or rewrite the file in between.
  const DefaultSettingsLock lock;
  const std::wstring path = GetDefaultSettingsPath();
  std::error_code error;
  if (std::filesystem::is_regular_file(kp::WideToUtf8(path), error)) LoadFromFile(path.c_str(), mask, 1);
}

void CParamLib::CopyFrom(const CParamLib& other) {
  // The target keeps its own already-applied mark, which the copy of ints_ would overwrite.
  // Enabled flags, preferences and the notification window are not copied either.
  const int already_applied = ints_[kParamAlreadyApplied];
  std::memcpy(ints_, other.ints_, sizeof(ints_));
  std::memcpy(floats_, other.floats_, sizeof(floats_));
  ints_[kParamAlreadyApplied] = already_applied;
  profile_ = other.profile_;
  dest_path_ = other.dest_path_;
  forced_name_ = other.forced_name_;
  src_path_ = other.src_path_;
  tone_curve_ = other.tone_curve_;
  colour_shift_ = other.colour_shift_;
  crop_ = other.crop_;
}

// Floats are compared exactly, without a tolerance. A new develop parameter has to be added to one
// of these lists, or a change to it goes unnoticed here and in IsDefault.
BOOL CParamLib::IsEqual(const CParamLib& other, int compare_output) const {
  static constexpr UINT kInts[] = {15, 6, 5, 7, 49, 8, 48, 47, 9, 11, 12, 14, 18, 19, 13, 20, 21, 25,
                                   26, 27, 28, 29, 30, 31, 32, 33, 42, 43, 44, 52, 53, 54, 55, 56, 57,
                                   58, 59, 60, 61, 62, 63, 64, 87, 89};
  static constexpr UINT kFloats[] = {4, 10, 22, 23, 45, 67, 68, 85, 86};
  static constexpr UINT kOutputInts[] = {16, 83, 17, 36};
  for (const UINT id : kInts) {
    if (ints_[id] != other.ints_[id]) return FALSE;
  }
  for (const UINT id : kFloats) {
    if (floats_[id] != other.floats_[id]) return FALSE;
  }
  if (ints_[kParamWhiteBalance] != other.ints_[kParamWhiteBalance]) return FALSE;
  // In mode 0 these numbers are derived from the camera's values, so a difference in them does not
  // make the settings differ.
  if (ints_[kParamWhiteBalance] != 0 &&
      (ints_[kParamTemperature] != other.ints_[kParamTemperature] || ints_[kParamTint] != other.ints_[kParamTint] ||
       floats_[kParamMeasuredX] != other.floats_[kParamMeasuredX] ||
       floats_[kParamMeasuredY] != other.floats_[kParamMeasuredY])) {
    return FALSE;
  }
  if (profile_ != other.profile_) return FALSE;
  if (crop_.left != other.crop_.left || crop_.top != other.crop_.top || crop_.right != other.crop_.right ||
      crop_.bottom != other.crop_.bottom) {
    return FALSE;
  }
  // Compares the raw bytes, including entries beyond `count`: two curves with the same points in
  // use can still differ by leftovers behind them.
  if (std::memcmp(&tone_curve_, &other.tone_curve_, sizeof(tone_curve_)) != 0) return FALSE;
  if (std::memcmp(&colour_shift_, &other.colour_shift_, sizeof(colour_shift_)) != 0) return FALSE;
  if (!compare_output) return TRUE;
  for (const UINT id : kOutputInts) {
    if (ints_[id] != other.ints_[id]) return FALSE;
  }
  return dest_path_ == other.dest_path_;
}

BOOL CParamLib::IsDefault() const {
  // A fresh record already includes the user's default file, so the answer follows that file, and
  // each call takes the lock to read it.
  const CParamLib fresh;
  return IsEqual(fresh, 0);
}

void CParamLib::InitPreferences() {
  // Must be set before LoadPreferences, which uses it as the registry key, as SavePreferences does
  // later.
  dialog_key_ = kDialogKey;
  LoadPreferences();
}

void CParamLib::LoadPreferences() {
  const ConverterPreferences converter = LoadConverterPreferences();
  dng_converter_ = converter.converter_path;
  use_dng_demosaic_ = converter.linear ? 1 : 0;
  pref_dest_path_ = LoadRegText(dialog_key_.c_str(), L"DestPath");
  pref_colour_space_ = KbaLoadRegIntW(dialog_key_.c_str(), L"ColorProfile", 0, 0, 0, 0);
  pref_format_ = KbaLoadRegIntW(dialog_key_.c_str(), L"Format", 3, 0, 0, 0);
  pref_file_op_ = KbaLoadRegIntW(dialog_key_.c_str(), L"DestFileOp", 1, 0, 0, 0);
  show_ev_sliders_ = KbaLoadRegBOOLW(L"", L"ILoveKelvo", 0, 0);
}

// Writes back the four output choices; the converter path, the demosaic flag and the slider flag
// are read by LoadPreferences but not saved here.
void CParamLib::SavePreferences() const {
  KbaSaveRegStringW(dialog_key_.c_str(), L"DestPath", pref_dest_path_.c_str(), 0);
  KbaSaveRegIntW(dialog_key_.c_str(), L"ColorProfile", pref_colour_space_, 0);
  KbaSaveRegIntW(dialog_key_.c_str(), L"Format", pref_format_, 0);
  KbaSaveRegIntW(dialog_key_.c_str(), L"DestFileOp", pref_file_op_, 0);
}

// Writes the fields directly, so no notification goes out. The ids are those in IsEqual's
// kOutputInts, so the effect shows there only when compare_output is set.
void CParamLib::ApplyOutputPreferences() {
  ints_[36] = pref_file_op_;
  ints_[16] = pref_format_;
  ints_[17] = pref_colour_space_;
  dest_path_ = pref_dest_path_;
  ints_[83] = pref_size_;
}

void CParamLib::CopyOutputPreferences(const CParamLib* other) {
  if (!other) return;
  pref_format_ = other->pref_format_;
  pref_colour_space_ = other->pref_colour_space_;
  pref_dest_path_ = other->pref_dest_path_;
  pref_file_op_ = other->pref_file_op_;
  pref_size_ = other->pref_size_;
}

// Clears the x coordinate alone and leaves y as it was, whereas a new transform resets both.
void CParamLib::ClearWhiteBalancePoint() { ints_[kParamPickX] = -1; }

}  // namespace kdrk
