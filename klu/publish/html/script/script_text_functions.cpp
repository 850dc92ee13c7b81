// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script/script_text_functions.h"

#include <cstdlib>
#include <ctime>
#include <vector>

#include "kba/text_templates.h"
#include "klu/publish/html/script/gallery_runtime.h"
#include "klu/publish/html/script/program_functions.h"
#include "klu/publish/html/script/script_binding.h"
#include "klu/publish/html/script/script_global.h"
#include "klu/publish/html/script/script_values.h"
#include "platform/win/clock.h"

namespace {

// Implements the functions for colours, strings, photo placeholders and rectangles that gallery
// scripts call. Each one reads its arguments by position from the ScriptCall, returns false as
// soon as one cannot be read, and sends its result back through the same call. Colour, HTML and
// rotation work is done by Program(), while placeholders go through Evaluate, the one place here
// that calls the template engine. Functions that hand back a CRect or CFont let the runtime
// construct the script object first and then fill its native fields.
constexpr size_t kEvaluationCapacity = 16384;

// A new CRect holding the bounds; null when it cannot be made.
bool ReturnRect(ScriptCall& call, CJSglobal& self, const gallery::Bounds& bounds) {
  JSObject* object = self.GetRuntime() ? self.GetRuntime()->ConstructObject("CRect") : nullptr;
  // An object without a CRect native behind it is still returned, only with no bounds written to
  // it.
  if (auto* rect = static_cast<CJSRect*>(kjs::NativeOf(object, &CJSRect::kClass))) {
    rect->m_left = bounds.left;
    rect->m_top = bounds.top;
    rect->m_right = bounds.right;
    rect->m_bottom = bounds.bottom;
  }
  return call.ReturnObject(object);
}

bool ReadRotation(ScriptCall& call, double* angle, int32_t* width, int32_t* height) {
  return call.Number(0, angle) && call.Int(1, width) && call.Int(2, height);
}

// The text evaluated by the text-template engine for the path (empty: no file) with the
// number, with the current time as the extra keyword CT.
std::wstring Evaluate(const std::wstring& text, const std::wstring& path, int number) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // The table carries the address of now as a plain integer, so now must stay alive until
  // ReplaceExifInStringsW has returned.
  Kda::ReplaceKeywordTable table{};
  table.keyword = L"CT";
  table.valueFunction = Kda::TimeDateReplaceTagValueW;
  table.data = reinterpret_cast<uintptr_t>(&now);
  // Zero filling makes an untouched buffer yield an empty string. The return value is built up to
  // the first zero, so at most 16383 characters fit beside the terminator.
  std::vector<wchar_t> output(kEvaluationCapacity, L'\0');
  const wchar_t* sources[] = {text.c_str()};
  wchar_t* outputs[] = {output.data()};
  const size_t capacities[] = {kEvaluationCapacity};
  Kda::ReplaceExifInStringsW(Program().GetAppMediaContext(), path.empty() ? nullptr : path.c_str(), 1, sources, outputs,
                             capacities, number, &table, 1, 1, nullptr);
  return output.data();
}

}  // namespace

bool RGBColor(ScriptCall& call, CJSglobal&) {
  int32_t red = 0, green = 0, blue = 0;
  if (!call.Int(0, &red) || !call.Int(1, &green) || !call.Int(2, &blue)) return false;
  return call.ReturnInt(Program().RgbColor(red, green, blue));
}

bool HEXColor(ScriptCall& call, CJSglobal&) {
  int32_t colour = 0;
  if (!call.Int(0, &colour)) return false;
  return call.ReturnString(Program().HexColor(colour));
}

bool IntToStr(ScriptCall& call, CJSglobal&) {
  int32_t value = 0, width = 0;
  if (!call.Int(0, &value) || !call.Int(1, &width)) return false;
  return call.ReturnString(Program().IntToStr(value, width));
}

bool SafeHTML(ScriptCall& call, CJSglobal&) {
  std::wstring text;
  if (!call.String(0, &text)) return false;
  return call.ReturnString(Program().SafeHtml(text));
}

bool StrReplace(ScriptCall& call, CJSglobal&) {
  std::wstring text, search, replacement;
  if (!call.String(0, &text) || !call.String(1, &search) || !call.String(2, &replacement)) return false;
  return call.ReturnString(Program().ReplaceAll(std::move(text), search, replacement));
}

// Runs the engine once for each path given and feeds the first result into the second pass. With
// image a.jpg and other b.jpg the text is evaluated for a.jpg with number 1, and what comes out is
// evaluated for b.jpg with number -1. With neither path there is one pass without a file and with
// number 0.
bool ReplaceExifStrings(ScriptCall& call, CJSglobal& self) {
  std::wstring text, image, other;
  if (!call.String(0, &text) || !call.String(1, &image) || !call.String(2, &other)) return false;
  const std::wstring tag = self.m_xhtmlMode ? L"{_FORMAT_XHTML}" : L"{_FORMAT_HTML}";
  std::wstring gps;
  // The host's link is used only when the image yields a longitude; otherwise gps stays empty and
  // both placeholders are replaced by nothing.
  if (!image.empty() && !Evaluate(L"{CAM_LONGITUDE}", image, 1).empty() && self.GetHost()) {
    gps = self.GetHost()->GetGpsLink();
  }
  // Filled before the evaluation below, so the engine sees the link as part of the text and not
  // the placeholder.
  text = Program().ReplaceAll(std::move(text), L"{GPSLINK}", gps);
  text = Program().ReplaceAll(std::move(text), L"{gpslink}", gps);
  if (!image.empty()) text = Evaluate(tag + text, image, 1);
  if (!other.empty()) text = Evaluate(tag + text, other, -1);
  if (image.empty() && other.empty()) text = Evaluate(tag + text, std::wstring(), 0);
  return call.ReturnString(text);
}

bool NewRect(ScriptCall& call, CJSglobal& self) {
  gallery::Bounds bounds;
  if (!call.Int(0, &bounds.left) || !call.Int(1, &bounds.top) || !call.Int(2, &bounds.right) ||
      !call.Int(3, &bounds.bottom)) {
    return false;
  }
  return ReturnRect(call, self, bounds);
}

bool NewFont(ScriptCall& call, CJSglobal& self) {
  std::wstring name;
  int32_t height = 0, style = 0, colour = 0;
  if (!call.String(0, &name) || !call.Int(1, &height) || !call.Int(2, &style) || !call.Int(3, &colour)) return false;
  JSObject* object = self.GetRuntime() ? self.GetRuntime()->ConstructObject("CFont") : nullptr;
  if (auto* font = static_cast<CJSFont*>(kjs::NativeOf(object, &CJSFont::kClass))) {
    font->m_name = name;
    font->m_height = height;
    font->m_style = style;
    font->m_color = colour;
  }
  return call.ReturnObject(object);
}

bool CalcRectAfterRotate(ScriptCall& call, CJSglobal& self) {
  double angle = 0;
  int32_t width = 0, height = 0;
  if (!ReadRotation(call, &angle, &width, &height)) return false;
  return ReturnRect(call, self, Program().RotatedBounds(angle, width, height));
}

bool CalcRectBeforeRotate(ScriptCall& call, CJSglobal& self) {
  double angle = 0;
  int32_t width = 0, height = 0;
  if (!ReadRotation(call, &angle, &width, &height)) return false;
  return ReturnRect(call, self, Program().BoundsBeforeRotate(angle, width, height));
}

bool GetRotatedImageMap(ScriptCall& call, CJSglobal&) {
  CJSBaseClass* native = nullptr;
  double angle = 0;
  int32_t x = 0, y = 0;
  if (!call.Object(0, &CJSRect::kClass, &native) || !call.Number(1, &angle) || !call.Int(2, &x) || !call.Int(3, &y)) {
    return false;
  }
  const auto* rect = static_cast<const CJSRect*>(native);
  // Reading the argument can succeed and still leave no native rectangle; the script then gets an
  // empty string, not a failed call. Below, only the size counts, and swapped edges are accepted:
  // left 50 and right 10 give a width of 40.
  if (!rect) return call.ReturnString(std::wstring());
  return call.ReturnString(Program().RotatedImageMap(std::abs(rect->m_right - rect->m_left),
                                                    std::abs(rect->m_bottom - rect->m_top), angle, x, y));
}
