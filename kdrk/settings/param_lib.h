// SPDX-License-Identifier: GPL-3.0-or-later
// The develop-parameter record of one photo: every develop parameter under its numeric id,
// the enabled flags that the active engine leaves, the change notification and the program's
// preference values. Ids 0 to 89 are develop parameters; ids from 4096 up belong to the
// program. The settings file that stores a record is written and read in settings_file.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/types.h"

namespace kdrk {

// Group bits of the group mask; 0 and 0xFFFF both mean every group.
enum : WORD {
  kGroupExposure = 0x0001,
  kGroupWhiteBalance = 0x0002,
  kGroupSharpness = 0x0004,
  kGroupToneCurve = 0x0008,
  kGroupColour = 0x0010,
  kGroupNoiseReduction = 0x0020,
  kGroupGeometry = 0x0040,
  kGroupHighlights = 0x0080,
  kGroupShadows = 0x0100,
  kGroupColourShift = 0x0200,
  kGroupGrayscale = 0x0400,
  kGroupConversion = 0x0800,
  kGroupCameraProfile = 0x1000,
  kGroupOutput = 0x2000,
  kGroupVignetting = 0x4000,
  kGroupResize = 0x8000,
  kAllGroups = 0xFFFF,
};

// The main application's RAW preferences on the DNG converter: the path of an outside
// converter program (empty: the support library converts) and whether that program is asked
// for a linear, already demosaiced DNG. Read from the registry at each call.
struct ConverterPreferences {
  std::wstring converter_path;
  bool linear = false;
};
ConverterPreferences LoadConverterPreferences();

// Parameter ids that code outside the record names.
enum : UINT {
  kParamWhiteBalance = 1,
  kParamTint = 2,
  kParamTemperature = 3,
  kParamExpComp = 4,
  kParamUsmStrength = 9,
  kParamPickX = 20,
  kParamPickY = 21,
  kParamWbX = 22,
  kParamWbY = 23,
  kParamProfile = 24,
  kParamTransform = 25,
  kParamLightsThreshold = 26,
  kParamDestPath = 34,
  kParamForcedName = 35,
  kParamCamTemperature = 37,
  kParamCamTint = 38,
  kParamSrcPath = 39,
  kParamToneCurve = 41,
  kParamRotate = 45,
  kParamColourShift = 46,
  kParamCropRect = 50,
  kParamWholeRecord = 51,
  kParamGroupTransform = 59,
  kParamMeasuredX = 65,
  kParamMeasuredY = 66,
  kParamAlreadyApplied = 69,
  kLastDevelopParam = 89,
  kPrefDngConverter = 4100,
  kPrefUseDngDemosaic = 4101,
  kPrefShowEvSliders = 4109,
  kPrefFormat = 4116,
  kPrefColourSpace = 4117,
  kPrefDestPath = 4118,
  kPrefFileOp = 4119,
  kPrefSize = 4120,
};

// The private message a record sends to its notification window: wParam the id, lParam the
// address of a ParamChange.
constexpr UINT kParamChangedMessage = 0x81F5;

enum : UINT { kChangeInt = 1, kChangeFloat = 2, kChangeString = 4, kChangeBlock = 8 };

struct ParamChange {
  UINT id;
  UINT kind;
  UINT value;  // the integer, the float's bits, 0 for strings and blocks
};
static_assert(sizeof(ParamChange) == 12);

constexpr int kToneCurvePoints = 32;
constexpr int kColourShiftEntries = 64;

struct ToneCurveBlock {
  UINT size;
  UINT count;
  INT points[kToneCurvePoints][2];  // input, output
};
static_assert(sizeof(ToneCurveBlock) == 264);

struct ColourShiftEntry {
  INT colour[3];    // red, green, blue 0 to 255
  INT reserved[3];  // 0, never stored in files
  float hue_shift;
  float saturation;
  float lightness;
};
static_assert(sizeof(ColourShiftEntry) == 36);

struct ColourShiftBlock {
  UINT size;
  UINT count;
  ColourShiftEntry entries[kColourShiftEntries];
};
static_assert(sizeof(ColourShiftBlock) == 2312);

struct CropRect {
  float left, top, right, bottom;
};

class CParamLib {
 public:
  CParamLib();
  CParamLib(const CParamLib&) = default;
  CParamLib& operator=(const CParamLib&) = default;

  virtual BOOL SetBlock(UINT id, const void* block, int notify);
  virtual BOOL SetString(UINT id, const wchar_t* text, int notify);
  virtual BOOL SetFloat(UINT id, float value, int notify);
  virtual BOOL SetInt(UINT id, int value, int notify);
  virtual float GetValue(UINT id);
  virtual const wchar_t* GetString(UINT id) const;
  virtual const void* GetBlock(UINT id) const;
  virtual BOOL SetValueIfEnabled(UINT id, float value);
  virtual void EnableParam(UINT id, BOOL enabled);
  virtual BOOL IsParamEnabled(UINT id) const;

  // The value of a numeric id as stored, without the refresh of tint and temperature.
  float StoredValue(UINT id) const;

  void ResetGroups(UINT mask);
  void LoadDefaults(UINT mask);
  void CopyFrom(const CParamLib& other);
  BOOL IsEqual(const CParamLib& other, int compare_output) const;
  BOOL IsDefault() const;

  BOOL SaveToFile(const wchar_t* path, UINT mask) const;
  BOOL LoadFromFile(const wchar_t* path, UINT mask, int no_reset);
  BOOL LoadFromPhoto(const wchar_t* photo_path);

  void InitPreferences();
  void LoadPreferences();
  void SavePreferences() const;
  void ApplyOutputPreferences();
  void CopyOutputPreferences(const CParamLib* other);
  void ClearWhiteBalancePoint();

  // The main window's registry key that InitPreferences sets.
  const std::wstring& RegistryKey() const { return dialog_key_; }

  void SetNotifyWindow(HWND window) { notify_window_ = window; }
  HWND NotifyWindow() const { return notify_window_; }

  // The stored value of `kdv:groupresize`, which has no id.
  int GroupResize() const { return group_resize_; }
  void SetGroupResize(int value) { group_resize_ = value; }

 private:
  friend class SettingsFileReader;

  void Notify(UINT id, UINT kind, UINT value) const;
  void RefreshWhiteBalanceValue(UINT id);
  std::wstring* StringField(UINT id);
  const std::wstring* StringField(UINT id) const;

  int ints_[kLastDevelopParam + 1] = {};
  float floats_[kLastDevelopParam + 1] = {};
  BOOL enabled_[kLastDevelopParam + 1] = {};
  std::wstring profile_, dest_path_, forced_name_, src_path_;
  ToneCurveBlock tone_curve_{};
  ColourShiftBlock colour_shift_{};
  CropRect crop_{0, 0, 1, 1};
  int group_resize_ = 1;

  HWND notify_window_ = nullptr;
  std::wstring dialog_key_;
  std::wstring dng_converter_, pref_dest_path_;
  int use_dng_demosaic_ = 0, show_ev_sliders_ = 0, pref_format_ = 3, pref_colour_space_ = 0, pref_file_op_ = 1,
      pref_size_ = 0;
};

// The converter's settings folder "$XDG_DATA_HOME/kelvo/Kdrk/" (both levels made when missing,
// each creation reported to the folder change journal), ending with "/"; the process's private
// temporary folder (temp_files.h) when the data folder cannot be made.
std::wstring GetSettingsFolder();
// The user's default settings file in the settings folder.
std::wstring GetDefaultSettingsPath();
// The per-photo settings file of a queued develop: folder + the photo's file name + ".kdv", or
// the photo's whole path + ".kdv" with no folder.
std::wstring GetSettingsFilePath(const wchar_t* folder, const wchar_t* photo_path);

// The crop's pixel rectangle, edges included; all 0 for an empty or inverted crop.
RECT CropRectToPixels(const CropRect& crop, int width, int height);
RECT CropRectToPixelsRotated(const CropRect& crop, int width, int height, float angle);

}  // namespace kdrk
