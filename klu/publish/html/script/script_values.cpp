// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script/script_values.h"

#include <cmath>
#include <cstdlib>

#include "klu/publish/html/script/script_binding.h"
#include "platform/gdi/text.h"

// Implements the font, point and rectangle values that scripts create, change and pass to other
// gallery functions. Their state is a handful of plain fields, which script properties read and
// write directly through the accessor templates, so nothing is checked or normalised when a field
// is set. Methods that need ordered edges or a real GDI font work that out from the fields at the
// time of the call. InitValueClasses ties the property and method tables to the three classes and
// has to run before a script can use them.
HFONT CJSFont::CreateGdiFont() const {
  // The style is a sum of these bits: 5 is 1 + 4, which gives weight 800 and an underline, without
  // italics or strikeout.
  constexpr int kBold = 1, kItalic = 2, kUnderline = 4, kStrikeOut = 8;
  return CreateFontW(m_height, 0, 1, 0, (m_style & kBold) ? 800 : 400, (m_style & kItalic) ? 1 : 0,
                     (m_style & kUnderline) ? 1 : 0, (m_style & kStrikeOut) ? 1 : 0, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, 0, m_name.c_str());
}

const JSClass CJSFont::kClass = kjs::MakeNativeClass("CFont");
const JSClass CJSPoint::kClass = kjs::MakeNativeClass("CPoint");
const JSClass CJSRect::kClass = kjs::MakeNativeClass("CRect");

// With y growing downwards, a positive angle turns counter-clockwise on the screen: (10, 0) about
// (0, 0) by 90 degrees becomes (0, -10). The casts cut the fraction off towards zero and do not
// round, so repeated small turns add up their losses.
void CJSPoint::Rotate(int32_t x, int32_t y, double angle) {
  const double radians = angle * M_PI / 180.0;
  // Both offsets are taken before m_x is overwritten, because the new y depends on the old x as
  // well.
  const double dx = static_cast<double>(m_x) - x, dy = static_cast<double>(m_y) - y;
  m_x = static_cast<int32_t>(x + dx * std::cos(radians) + dy * std::sin(radians));
  m_y = static_cast<int32_t>(y - dx * std::sin(radians) + dy * std::cos(radians));
}

// Clamps each edge on its own, so the result stays inside the given bounds. Edges 10 and 300
// cropped to 0 and 200 become 10 and 200; a rectangle wholly outside, such as 250 to 300,
// collapses to 200 and 200 with no width. If low exceeds high, the clamp gives high.
void CJSRect::CropRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const auto clamp = [](int32_t v, int32_t low, int32_t high) { return std::min(std::max(v, low), high); };
  m_left = clamp(m_left, left, right);
  m_right = clamp(m_right, left, right);
  m_top = clamp(m_top, top, bottom);
  m_bottom = clamp(m_bottom, top, bottom);
}

// Swaps edges so that left is not above right and top is not above bottom; the area covered stays
// the same.
void CJSRect::NormalizeRect() {
  if (m_left > m_right) std::swap(m_left, m_right);
  if (m_top > m_bottom) std::swap(m_top, m_bottom);
}

namespace {

// Accessors of one field: reads give the stored value, writes convert and always succeed.
template <class Native, int32_t Native::*Field>
bool GetInt(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedObject self(cx);
  if (!args.computeThis(cx, &self)) return false;
  // The cast is valid only for the class named in the lookup, so both must use the same Native.
  auto* native = static_cast<Native*>(kjs::NativeOf(self, &Native::kClass));
  if (!native) return false;
  args.rval().setInt32(native->*Field);
  return true;
}

template <class Native, int32_t Native::*Field>
bool SetInt(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedObject self(cx);
  if (!args.computeThis(cx, &self)) return false;
  auto* native = static_cast<Native*>(kjs::NativeOf(self, &Native::kClass));
  if (!native) return false;
  args.rval().setUndefined();
  // Converts by the script language's own rules: 3.7 is stored as 3, and undefined or text that is
  // no number as 0. Converting an object can run script code and throw, and the write then fails.
  return JS::ToInt32(cx, args.get(0), &(native->*Field));
}

bool GetFontName(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedObject self(cx);
  if (!args.computeThis(cx, &self)) return false;
  auto* native = static_cast<CJSFont*>(kjs::NativeOf(self, &CJSFont::kClass));
  if (!native) return false;
  JSString* text = kjs::NewString(cx, native->m_name);
  if (!text) return false;
  args.rval().setString(text);
  return true;
}

bool SetFontName(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedObject self(cx);
  if (!args.computeThis(cx, &self)) return false;
  auto* native = static_cast<CJSFont*>(kjs::NativeOf(self, &CJSFont::kClass));
  if (!native) return false;
  args.rval().setUndefined();
  return kjs::ValueToWide(cx, args.get(0), &native->m_name);
}

// Makes a getter and setter pair for one field. The parentheses keep the commas between the
// template arguments from being taken as separators of the JS_PSGS macro's own arguments.
#define KELVO_INT_PROPERTY(Native, name, field) \
  JS_PSGS(name, (GetInt<Native, &Native::field>), (SetInt<Native, &Native::field>), JSPROP_ENUMERATE)

const JSPropertySpec kFontProperties[] = {
    JS_PSGS("cName", GetFontName, SetFontName, JSPROP_ENUMERATE),
    KELVO_INT_PROPERTY(CJSFont, "iHeight", m_height),
    KELVO_INT_PROPERTY(CJSFont, "iStyle", m_style),
    KELVO_INT_PROPERTY(CJSFont, "iColor", m_color),
    JS_PS_END,
};
const JSPropertySpec kPointProperties[] = {
    KELVO_INT_PROPERTY(CJSPoint, "iX", m_x),
    KELVO_INT_PROPERTY(CJSPoint, "iY", m_y),
    JS_PS_END,
};
const JSPropertySpec kRectProperties[] = {
    KELVO_INT_PROPERTY(CJSRect, "iLeft", m_left),
    KELVO_INT_PROPERTY(CJSRect, "iTop", m_top),
    KELVO_INT_PROPERTY(CJSRect, "iRight", m_right),
    KELVO_INT_PROPERTY(CJSRect, "iBottom", m_bottom),
    JS_PS_END,
};
#undef KELVO_INT_PROPERTY

// The native side of an object argument of the class; none (null included) fails silently.
template <class Native>
Native* Required(ScriptCall& call, unsigned index) {
  const JS::HandleValue value = call.args()[index];
  // The object test must come first, since toObject may only be called on a value that holds an
  // object.
  return value.isObject() ? static_cast<Native*>(kjs::NativeOf(&value.toObject(), &Native::kClass)) : nullptr;
}

bool FontCopyFrom(ScriptCall& call, CJSFont& self) {
  const CJSFont* other = Required<CJSFont>(call, 0);
  if (!other) return false;
  self.m_name = other->m_name;
  self.m_height = other->m_height;
  self.m_style = other->m_style;
  self.m_color = other->m_color;
  return call.ReturnNothing();
}

bool PointCopyFrom(ScriptCall& call, CJSPoint& self) {
  const CJSPoint* other = Required<CJSPoint>(call, 0);
  if (!other) return false;
  self.m_x = other->m_x;
  self.m_y = other->m_y;
  // Returns 0 to the script, whereas the copy methods of CFont and CRect return nothing.
  return call.ReturnInt(0);
}

bool PointRotate(ScriptCall& call, CJSPoint& self) {
  int32_t x = 0, y = 0;
  double angle = 0;
  if (!call.Int(0, &x) || !call.Int(1, &y) || !call.Number(2, &angle)) return false;
  self.Rotate(x, y, angle);
  return call.ReturnNothing();
}

// The absolute value makes this work on a rectangle that was never normalised: left 30 and right
// 10 give 20.
bool RectWidth(ScriptCall& call, CJSRect& self) { return call.ReturnInt(std::abs(self.m_right - self.m_left)); }

bool RectHeight(ScriptCall& call, CJSRect& self) { return call.ReturnInt(std::abs(self.m_bottom - self.m_top)); }

// Shifts opposite edges by the same amount, so width and height do not change.
bool RectMove(ScriptCall& call, CJSRect& self) {
  int32_t dx = 0, dy = 0;
  if (!call.Int(0, &dx) || !call.Int(1, &dy)) return false;
  self.m_left += dx;
  self.m_right += dx;
  self.m_top += dy;
  self.m_bottom += dy;
  return call.ReturnNothing();
}

bool RectCopy(ScriptCall& call, CJSRect& self) {
  const CJSRect* other = Required<CJSRect>(call, 0);
  if (!other) return false;
  self.m_left = other->m_left;
  self.m_top = other->m_top;
  self.m_right = other->m_right;
  self.m_bottom = other->m_bottom;
  return call.ReturnNothing();
}

bool RectClear(ScriptCall& call, CJSRect& self) {
  self.m_left = self.m_top = self.m_right = self.m_bottom = 0;
  return call.ReturnNothing();
}

bool RectCropRect(ScriptCall& call, CJSRect& self) {
  int32_t l = 0, t = 0, r = 0, b = 0;
  if (!call.Int(0, &l) || !call.Int(1, &t) || !call.Int(2, &r) || !call.Int(3, &b)) return false;
  self.CropRect(l, t, r, b);
  return call.ReturnNothing();
}

bool RectNormalize(ScriptCall& call, CJSRect& self) {
  self.NormalizeRect();
  return call.ReturnNothing();
}

const JSFunctionSpec kFontMethods[] = {
    JS_FN("CopyFrom", (Method<CJSFont, FontCopyFrom>), 1, 0),
    JS_FS_END,
};
const JSFunctionSpec kPointMethods[] = {
    JS_FN("CopyFrom", (Method<CJSPoint, PointCopyFrom>), 1, 0),
    JS_FN("Rotate", (Method<CJSPoint, PointRotate>), 3, 0),
    JS_FS_END,
};
const JSFunctionSpec kRectMethods[] = {
    JS_FN("Width", (Method<CJSRect, RectWidth>), 0, 0),
    JS_FN("Height", (Method<CJSRect, RectHeight>), 0, 0),
    JS_FN("Move", (Method<CJSRect, RectMove>), 2, 0),
    JS_FN("Copy", (Method<CJSRect, RectCopy>), 1, 0),
    JS_FN("Clear", (Method<CJSRect, RectClear>), 0, 0),
    JS_FN("CropRect", (Method<CJSRect, RectCropRect>), 4, 0),
    JS_FN("NormalizeRect", (Method<CJSRect, RectNormalize>), 0, 0),
    JS_FS_END,
};

}  // namespace

bool InitValueClasses(JSContext* cx, JS::HandleObject global, JSObject** point, JSObject** rect, JSObject** font) {
  *point = InitScriptClass(cx, global, &CJSPoint::kClass, Construct<CJSPoint>, kPointProperties, kPointMethods);
  *rect = InitScriptClass(cx, global, &CJSRect::kClass, Construct<CJSRect>, kRectProperties, kRectMethods);
  *font = InitScriptClass(cx, global, &CJSFont::kClass, Construct<CJSFont>, kFontProperties, kFontMethods);
  // All three registrations are attempted even if an earlier one fails, so after a false result
  // some of the out pointers may still be set.
  return *point && *rect && *font;
}
