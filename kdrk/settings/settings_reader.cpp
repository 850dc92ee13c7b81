// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a develop-settings file into a record: the groups that both the caller's mask and
// the file's own mask name, element by element, each looked up by name wherever it stands.
// Missing or unreadable elements keep the value the record had.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "kba/xml_document.h"
#include "kdrk/settings/param_lib.h"
#include "kdrk/settings/param_table.h"
#include "kdrk/settings/settings_reader.h"
#include "kdrk/settings/settings_text.h"
#include "platform/win/text.h"

namespace kdrk {

// Turns develop-settings XML into values of a CParamLib record. LoadFromFile reads the whole file,
// switches the thread to the C locale and passes the bytes to ReadSettingsText, which makes a
// fresh SettingsFileReader for a single Read. Read settles the group mask, loads the defaults
// unless told not to, and then goes through the groups, whose helpers write straight into the
// record. The helpers share the document's cursor, which they rewind before a lookup, and
// engine_version_, which must be known before the highlight threshold is read.
class SettingsFileReader {
 public:
  explicit SettingsFileReader(CParamLib& record) : record_(record) {}

  BOOL Read(std::string_view text, UINT mask, int no_reset) {
    mask &= kAllGroups;
    // No known group asked for means all of them, so a mask of 0 and one with only unknown bits
    // both load everything.
    if (mask == 0) {
      mask = kAllGroups;
    }
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (!doc_.SetDoc(kp::Utf8ToWide(text)) || !doc_.FindElem(L"kdv:develop") || !doc_.IntoElem()) {
      // Text that is not a settings document still counts as read: the result is TRUE, and the
      // record holds defaults, or its old values with no_reset.
      if (!no_reset) record_.LoadDefaults(mask);
      return TRUE;
    }
    UINT file_mask = 0;
    if (!Scan(L"kdv:GroupMask", "%x", &file_mask) || (file_mask & kAllGroups) == 0) file_mask = kAllGroups;
    const UINT effective = mask & file_mask;
    if (!no_reset) record_.LoadDefaults(effective);
    // Read ahead of the groups because LightsThreshold depends on it; a file without the element
    // counts as version 0.
    Scan(L"kdv:EngineVersion", "%d", &engine_version_);
    Int(kParamAlreadyApplied);
    ReadGroups(effective);
    return TRUE;
  }

 private:
  void ReadGroups(UINT mask) {
    if (mask & kGroupExposure) {
      Ints({52, 6, 5, 7, 49});
      Floats({4});
      Ints({89});
    }
    if (mask & kGroupWhiteBalance) {
      Ints({53, 1});
      Floats({22, 23});
      Ints({3, 2});
    }
    if (mask & kGroupSharpness) {
      Ints({56, 9, 11, 12});
      Floats({10});
      Ints({13});
    }
    if (mask & kGroupToneCurve) {
      Ints({57});
      ToneCurve();
    }
    if (mask & kGroupColour) {
      Ints({54, 8, 48, 47});
    }
    if (mask & kGroupNoiseReduction) {
      Ints({58, 18, 19});
    }
    if (mask & kGroupGeometry) {
      Ints({59, 25});
      Floats({45});
      Crop();
    }
    if (mask & kGroupHighlights) {
      Ints({62});
      LightsThreshold();
      Ints({28, 30, 32});
      Floats({67});
    }
    if (mask & kGroupShadows) {
      Ints({63, 27, 29, 31, 33});
      Floats({68});
    }
    if (mask & kGroupColourShift) {
      Ints({55});
      ColourShift();
    }
    if (mask & kGroupGrayscale) {
      Ints({64, 42, 43, 44});
    }
    if (mask & kGroupConversion) {
      Ints({60, 14, 15});
    }
    if (mask & kGroupCameraProfile) {
      Ints({61});
      Text(kParamProfile);
    }
    if (mask & kGroupOutput) {
      Ints({36, 16, 17});
      Text(kParamDestPath);
    }
    if (mask & kGroupResize) {
      Ints({83});
      Scan(L"kdv:groupresize", "%d", &record_.group_resize_);
    }
    // These two names are read only when neither mask leaves out a group; a partial load keeps the
    // record's own.
    if (mask == kAllGroups) {
      Text(kParamForcedName);
      Text(kParamSrcPath);
    }
    if (mask & kGroupVignetting) {
      Ints({87});
      Floats({85, 86});
    }
  }

  // The text of the root's first child of that name; false when there is none.
  bool Find(const wchar_t* name, std::string* text) {
    doc_.ResetMainPos();
    if (!doc_.FindElem(name)) return false;
    *text = kp::WideToUtf8(doc_.GetData());
    return true;
  }

  template <typename T>
  bool Scan(const wchar_t* name, const char* format, T* value) {
    std::string text;
    return Find(name, &text) && std::sscanf(text.c_str(), format, value) == 1;
  }

  // Stored as read: switches are not reduced to 0 and 1.
  bool Int(UINT id) { return Scan(FindParam(id)->element, "%d", &record_.ints_[id]); }
  void Ints(std::initializer_list<UINT> ids) {
    for (const UINT id : ids) Int(id);
  }
  void Floats(std::initializer_list<UINT> ids) {
    for (const UINT id : ids) Scan(FindParam(id)->element, "%f", &record_.floats_[id]);
  }
  void Text(UINT id) {
    doc_.ResetMainPos();
    if (doc_.FindElem(FindParam(id)->element)) *record_.StringField(id) = doc_.GetData();
  }

  // Files of the first engine stored the highlight threshold on another scale.
  void LightsThreshold() {
    if (!Int(kParamLightsThreshold) || engine_version_ != 0) return;
    int& threshold = record_.ints_[kParamLightsThreshold];
    // A stored 100 becomes (256 - 100) / 2 = 78; 300 gives -22 and is raised to 0, and -10 gives
    // 133 and is cut to 125. The 64-bit subtraction keeps a hugely negative value from
    // overflowing.
    threshold = static_cast<int>(std::clamp<int64_t>((int64_t{256} - threshold) / 2, 0, 125));
  }

  void Crop() {
    std::string text;
    if (!Find(L"kdv:croprect", &text)) return;
    CropRect& crop = record_.crop_;
    // The edges are written as they parse: "0.1,0.2" sets left and top and leaves right and bottom
    // as they were.
    std::sscanf(text.c_str(), "%f,%f,%f,%f", &crop.left, &crop.top, &crop.right, &crop.bottom);
  }

  // Calls `point` with the text of each child of the block element, at most `capacity` times;
  // further children are ignored. False when the block element is absent.
  template <typename Point>
  bool Children(const wchar_t* block, const wchar_t* child, int capacity, Point point) {
    doc_.ResetMainPos();
    if (!doc_.FindElem(block)) return false;
    // The capacity is tested before the next child is sought, so the index stays inside the
    // callers' fixed arrays.
    for (int i = 0; i < capacity && doc_.FindChildElem(child); ++i) point(i, kp::WideToUtf8(doc_.GetChildData()));
    return true;
  }

  void ToneCurve() {
    ToneCurveBlock curve{};
    curve.size = sizeof(curve);
    const bool present = Children(L"kdv:tonecurve", L"kdv:tcpoint", kToneCurvePoints, [&](int i, const std::string& text) {
      // A point that does not parse stays 0,0 but still counts, so the count follows the children
      // seen.
      std::sscanf(text.c_str(), "%d,%d", &curve.points[i][0], &curve.points[i][1]);
      curve.count = i + 1;
    });
    if (present) record_.tone_curve_ = curve;
  }

  void ColourShift() {
    ColourShiftBlock shift{};
    shift.size = sizeof(shift);
    const bool present =
        Children(L"kdv:colorshift", L"kdv:cspoint", kColourShiftEntries, [&](int i, const std::string& text) {
          ColourShiftEntry& entry = shift.entries[i];
          // Set ahead of the scan so that a short entry keeps neutral factors: "10,20,30,5" gives
          // a hue shift of 5 with both at 1.
          entry.saturation = entry.lightness = 1.0f;
          std::sscanf(text.c_str(), "%d,%d,%d,%f,%f,%f", &entry.colour[0], &entry.colour[1], &entry.colour[2],
                      &entry.hue_shift, &entry.saturation, &entry.lightness);
          shift.count = i + 1;
        });
    if (present) record_.colour_shift_ = shift;
  }

  CParamLib& record_;
  CEDOMW doc_;
  int engine_version_ = 0;
};

BOOL CParamLib::LoadFromFile(const wchar_t* path, UINT mask, int no_reset) {
  if (!path || !*path) return FALSE;
  std::ifstream file(kp::WideToUtf8(path), std::ios::binary);
  if (!file) return FALSE;
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return FALSE;
  // sscanf follows the thread's locale; under one with a decimal comma, "0.5" would be read as 0.
  const CLocaleScope locale;
  return ReadSettingsText(*this, bytes, mask, no_reset);
}

BOOL ReadSettingsText(CParamLib& record, std::string_view bytes, UINT mask, int no_reset) {
  return SettingsFileReader(record).Read(bytes, mask, no_reset);
}

}  // namespace kdrk
