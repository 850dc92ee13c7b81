// SPDX-License-Identifier: GPL-3.0-or-later
// The develop-settings file: a small XML text, UTF-8 with a byte-order mark and CR LF line
// ends, whose elements all carry the prefix "kdv:" (there is no namespace declaration).
// Numbers are written and read in the C locale of the calling thread only, so other threads
// and the user's number format are untouched.
#include <cmath>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "kdrk/settings/param_lib.h"
#include "kdrk/settings/param_table.h"
#include "kdrk/settings/settings_text.h"
#include "platform/win/file_replace.h"
#include "platform/win/text.h"

namespace kdrk {
namespace {

// Builds the whole settings text in memory and then replaces the file with it in one call.
// SaveToFile sets the number locale, WriteBody decides which elements appear and in what order,
// and SettingsWriter formats them and collects the text. Most elements depend on the record's
// enabled flag for their id; a few header lines are written whatever the flags say.
constexpr int kEngineVersion = 1;

// Reads through the table entry and its element unchecked, so the id must be one with a stored
// element; 20 or 70 would lead to a null pointer.
std::string ElementOf(UINT id) { return kp::WideToUtf8(FindParam(id)->element); }

// Works on the UTF-8 bytes: the parts of a multi-byte character are all 0x80 or above, so they
// cannot be mistaken for one of the three characters. Quotes stay as they are because the text
// goes between tags, not into attributes.
std::string Escaped(const std::wstring& text) {
  std::string out;
  for (const char c : kp::WideToUtf8(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// Builds the file's text line by line.
class SettingsWriter {
 public:
  // Keeps a reference, so the record must outlive the writer.
  explicit SettingsWriter(const CParamLib& record) : record_(record) {}

  // Does no escaping, so free text belongs in Text. The indexes 2 and 3 count the hidden object
  // argument as 1.
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    char buffer[512];
    const int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // vsnprintf returns the length the full text needs, not what fitted: for 600 characters the
    // buffer holds 511 and a zero, so 511 are added. A negative result adds only the line end.
    if (length > 0) text_.append(buffer, std::min<size_t>(length, sizeof(buffer) - 1));
    text_ += "\r\n";
  }

  // One element on a line of its own, when the parameter is enabled.
  void Value(UINT id, const char* format, double value) {
    if (!record_.IsParamEnabled(id)) return;
    const std::string element = ElementOf(id);
    text_ += "<" + element + ">";
    AppendNumber(format, value);
    text_ += "</" + element + ">\r\n";
  }
  void Ints(std::initializer_list<UINT> ids) {
    for (const UINT id : ids) Value(id, "%d", Int(id));
  }
  void Floats(std::initializer_list<UINT> ids, const char* format) {
    for (const UINT id : ids) Value(id, format, Float(id));
  }
  void Text(UINT id) {
    if (!record_.IsParamEnabled(id)) return;
    const std::string element = ElementOf(id);
    // Appended directly, so a long path is not cut by a fixed buffer.
    text_ += "<" + element + ">" + Escaped(record_.GetString(id)) + "</" + element + ">\r\n";
  }
  void Raw(const std::string& text) { text_ += text; }

  // The cast drops any fraction towards zero.
  double Int(UINT id) const { return static_cast<int>(record_.StoredValue(id)); }
  double Float(UINT id) const { return record_.StoredValue(id); }

  const std::string& text() const { return text_; }

 private:
  void AppendNumber(const char* format, double value) {
    char buffer[64];
    // Value passes every number as a double, but "%d" needs an int, so the character after the
    // percent sign picks the argument type. A format with a width, such as "%5d", would be taken
    // for a float format.
    const int length = format[1] == 'd' ? std::snprintf(buffer, sizeof(buffer), format, static_cast<int>(value))
                                        : std::snprintf(buffer, sizeof(buffer), format, value);
    if (length > 0) text_.append(buffer, std::min<size_t>(length, sizeof(buffer) - 1));
  }

  const CParamLib& record_;
  std::string text_ = "\xEF\xBB\xBF";
};

void WriteToneCurve(SettingsWriter& out, const ToneCurveBlock& curve) {
  out.Raw("<kdv:tonecurve>");
  // The opening tag has no line end, so the first point follows it on the same line.
  for (UINT i = 0; i < curve.count; ++i) out.Line("<kdv:tcpoint>%d,%d</kdv:tcpoint>", curve.points[i][0], curve.points[i][1]);
  out.Line("</kdv:tonecurve>");
}

void WriteColourShift(SettingsWriter& out, const ColourShiftBlock& shift) {
  out.Raw("<kdv:colorshift>");
  for (UINT i = 0; i < shift.count; ++i) {
    const ColourShiftEntry& entry = shift.entries[i];
    out.Line("<kdv:cspoint>%d,%d,%d,%.3f,%.3f,%.3f</kdv:cspoint>", entry.colour[0], entry.colour[1], entry.colour[2],
             entry.hue_shift, entry.saturation, entry.lightness);
  }
  out.Line("</kdv:colorshift>");
}

void WriteBody(SettingsWriter& out, const CParamLib& record, UINT mask) {
  out.Line("<kdv:develop>");
  out.Line("<kdv:EngineVersion>%d</kdv:EngineVersion>", kEngineVersion);
  out.Line("<kdv:AlreadyApplied>%d</kdv:AlreadyApplied>", static_cast<int>(out.Int(kParamAlreadyApplied)));
  // The mask is only recorded, in hexadecimal without a prefix (0x0012 gives 12); it does not
  // filter the elements below. Masks 0 and 0xFFFF both mean every group and leave no element.
  if (mask != 0 && mask != kAllGroups) out.Line("<kdv:GroupMask>%x</kdv:GroupMask>", mask);
  if (*record.GetString(kParamSrcPath)) out.Text(kParamSrcPath);
  out.Ints({15, 6, 5, 7, 49});
  if (record.IsParamEnabled(kParamTemperature)) {
    out.Value(kParamTemperature, "%d", out.Int(kParamTemperature));
    // Shares the flag of the temperature and is rounded, not cut: 5600.6 is written as 5601.
    out.Line("<kdv:camtemperature>%d</kdv:camtemperature>", static_cast<int>(std::lround(out.Float(37))));
  }
  if (record.IsParamEnabled(kParamTint)) {
    out.Value(kParamTint, "%d", out.Int(kParamTint));
    out.Line("<kdv:camtint>%d</kdv:camtint>", static_cast<int>(std::lround(out.Float(38))));
  }
  out.Ints({8, 48, 47, 1});
  for (const UINT id : {kParamWbX, kParamWbY}) {
    // A coordinate of 0, the table's default, is left out, each one by itself: 0.25 and 0 write
    // only the first.
    if (out.Float(id) != 0) out.Value(id, "%f", out.Float(id));
  }
  out.Ints({16, 83, 14, 17, 36, 9});
  out.Floats({10}, "%.2f");
  out.Ints({11, 12});
  out.Floats({4}, "%.2f");
  out.Ints({18, 19, 13});
  out.Text(kParamProfile);
  out.Ints({25});
  out.Floats({45}, "%.3f");
  if (record.IsParamEnabled(kParamCropRect)) {
    const auto* crop = static_cast<const CropRect*>(record.GetBlock(kParamCropRect));
    out.Line("<kdv:croprect>%f,%f,%f,%f</kdv:croprect>", crop->left, crop->top, crop->right, crop->bottom);
  }
  out.Text(kParamDestPath);
  out.Text(kParamForcedName);
  out.Ints({89, 26, 27, 28, 29, 30, 31, 32, 33});
  out.Floats({67, 68}, "%f");
  if (record.IsParamEnabled(kParamToneCurve)) {
    WriteToneCurve(out, *static_cast<const ToneCurveBlock*>(record.GetBlock(kParamToneCurve)));
  }
  if (record.IsParamEnabled(kParamColourShift)) {
    WriteColourShift(out, *static_cast<const ColourShiftBlock*>(record.GetBlock(kParamColourShift)));
  }
  out.Ints({42, 43, 44});
  out.Floats({85, 86}, "%f");
  out.Ints({52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 87});
  out.Line("</kdv:develop>");
}

}  // namespace

BOOL CParamLib::SaveToFile(const wchar_t* path, UINT mask) const {
  if (!path || !*path) return FALSE;
  // Must stay alive until the text is complete: a decimal comma would blend with the commas that
  // separate the numbers of a crop or colour-shift entry.
  const CLocaleScope locale;
  SettingsWriter out(*this);
  WriteBody(out, *this, mask);
  return kp::ReplaceFileContent(kp::WideToUtf8(path), out.text()) == 0;
}

}  // namespace kdrk
