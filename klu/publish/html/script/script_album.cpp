// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script/script_album.h"

#include <js/TracingAPI.h>

#include "klu/publish/html/script/script_binding.h"

// Gives scripts two native objects: an album with flags, paths and a root gallery, and a gallery
// with a flag, a path and an ordered list of children. The property accessors read and write the
// native fields directly, while the two gallery methods go through ScriptCall and its argument
// checks. Scripts can replace an album's root gallery, but the tables here offer them nothing that
// adds to m_children. Each class reports its object references in Trace, which keeps them alive
// and current across garbage collection.
const JSClass CJSGallery::kClass = kjs::MakeNativeClass("CGallery");
const JSClass CJSAlbum::kClass = kjs::MakeNativeClass("CAlbum");

void CJSGallery::Trace(JSTracer* tracer) {
  // The loop variable must stay a reference: a moving collection writes the new address back
  // through the edge, and a copy would leave the old one in m_children.
  for (JS::Heap<JSObject*>& child : m_children) JS::TraceEdge(tracer, &child, "CGallery child");
}

void CJSAlbum::Trace(JSTracer* tracer) { JS::TraceEdge(tracer, &m_rootGallery, "CAlbum root gallery"); }

namespace {

// The native side of `this` for an accessor of the class; null fails silently.
template <class Native>
Native* Self(JSContext* cx, JS::CallArgs& args) {
  JS::RootedObject self(cx);
  if (!args.computeThis(cx, &self)) return nullptr;
  // The cast relies on Native::kClass being the class record of Native itself, since NativeOf is
  // asked for exactly that class.
  return static_cast<Native*>(kjs::NativeOf(self, &Native::kClass));
}

// The field is a template argument, so each property gets its own plain native function and needs
// no lookup by name at run time.
template <class Native, bool Native::*Field>
bool GetFlag(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Native* native = Self<Native>(cx, args);
  if (!native) return false;
  args.rval().setBoolean(native->*Field);
  return true;
}

template <class Native, bool Native::*Field>
bool SetFlag(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Native* native = Self<Native>(cx, args);
  if (!native) return false;
  // A call without an argument reads undefined here and stores false. ToBoolean cannot fail, so
  // there is no error path.
  native->*Field = JS::ToBoolean(args.get(0));
  args.rval().setUndefined();
  return true;
}

template <class Native, std::wstring Native::*Field>
bool GetText(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Native* native = Self<Native>(cx, args);
  if (!native) return false;
  JSString* text = kjs::NewString(cx, native->*Field);
  if (!text) return false;
  args.rval().setString(text);
  return true;
}

template <class Native, std::wstring Native::*Field>
bool SetText(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Native* native = Self<Native>(cx, args);
  if (!native) return false;
  args.rval().setUndefined();
  // The text is converted straight into the field. A failed conversion returns false, and the
  // engine then ignores the result set above.
  return kjs::ValueToWide(cx, args.get(0), &(native->*Field));
}

bool GetRootGallery(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  CJSAlbum* album = Self<CJSAlbum>(cx, args);
  if (!album) return false;
  // An album whose root gallery was not set reads as null, not as undefined.
  args.rval().setObjectOrNull(album->m_rootGallery.get());
  return true;
}

// Only a CGallery object is accepted; anything else fails without a message.
bool SetRootGallery(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  CJSAlbum* album = Self<CJSAlbum>(cx, args);
  // isObject() is false for null, so a script can swap the root gallery but cannot clear it.
  if (!album || !args.get(0).isObject()) return false;
  JSObject* gallery = &args.get(0).toObject();
  if (!kjs::NativeOf(gallery, &CJSGallery::kClass)) return false;
  // Assigning to the JS::Heap member runs the write barrier the collector needs; a raw pointer
  // member would not be updated when the gallery moves.
  album->m_rootGallery = gallery;
  args.rval().setUndefined();
  return true;
}

bool GetSubgalleryCount(ScriptCall& call, CJSGallery& self) {
  return call.ReturnInt(static_cast<int32_t>(self.m_children.size()));
}

bool GetSubgallery(ScriptCall& call, CJSGallery& self) {
  int32_t index = 0;
  if (!call.Int(0, &index)) return false;
  // The sign is tested before the cast because -1 as size_t would be a huge number. With two
  // children, indexes 0 and 1 give objects, while -1 and 2 give null and no error.
  const bool inside = index >= 0 && static_cast<size_t>(index) < self.m_children.size();
  return call.ReturnObject(inside ? self.m_children[static_cast<size_t>(index)].get() : nullptr);
}

// The accessors stand in parentheses because the macro would otherwise split its arguments at the
// comma inside the template brackets.
const JSPropertySpec kAlbumProperties[] = {
    JS_PSGS("bIsAlbumMode", (GetFlag<CJSAlbum, &CJSAlbum::m_albumMode>), (SetFlag<CJSAlbum, &CJSAlbum::m_albumMode>),
            JSPROP_ENUMERATE),
    JS_PSGS("bIsCurrentGalleryRootGallery", (GetFlag<CJSAlbum, &CJSAlbum::m_currentIsRoot>),
            (SetFlag<CJSAlbum, &CJSAlbum::m_currentIsRoot>), JSPROP_ENUMERATE),
    JS_PSGS("cAlbumRootPath", (GetText<CJSAlbum, &CJSAlbum::m_rootPath>),
            (SetText<CJSAlbum, &CJSAlbum::m_rootPath>), JSPROP_ENUMERATE),
    JS_PSGS("cAlbumOutputPath", (GetText<CJSAlbum, &CJSAlbum::m_outputPath>),
            (SetText<CJSAlbum, &CJSAlbum::m_outputPath>), JSPROP_ENUMERATE),
    JS_PSGS("cCurrentGalleryRelativePath", (GetText<CJSAlbum, &CJSAlbum::m_currentRelativePath>),
            (SetText<CJSAlbum, &CJSAlbum::m_currentRelativePath>), JSPROP_ENUMERATE),
    JS_PSGS("RootGallery", GetRootGallery, SetRootGallery, JSPROP_ENUMERATE),
    JS_PS_END,
};
const JSPropertySpec kGalleryProperties[] = {
    JS_PSGS("bIsCurrentGallery", (GetFlag<CJSGallery, &CJSGallery::m_isCurrent>),
            (SetFlag<CJSGallery, &CJSGallery::m_isCurrent>), JSPROP_ENUMERATE),
    JS_PSGS("cGalleryRelativePath", (GetText<CJSGallery, &CJSGallery::m_relativePath>),
            (SetText<CJSGallery, &CJSGallery::m_relativePath>), JSPROP_ENUMERATE),
    JS_PS_END,
};
const JSFunctionSpec kAlbumMethods[] = {JS_FS_END};
const JSFunctionSpec kGalleryMethods[] = {
    JS_FN("GetSubgalleryCount", (Method<CJSGallery, GetSubgalleryCount>), 0, 0),
    JS_FN("GetSubgallery", (Method<CJSGallery, GetSubgallery>), 1, 0),
    JS_FS_END,
};

}  // namespace

bool InitAlbumClasses(JSContext* cx, JS::HandleObject global, JSObject** album, JSObject** gallery) {
  *album = InitScriptClass(cx, global, &CJSAlbum::kClass, Construct<CJSAlbum>, kAlbumProperties, kAlbumMethods);
  *gallery =
      InitScriptClass(cx, global, &CJSGallery::kClass, Construct<CJSGallery>, kGalleryProperties, kGalleryMethods);
  // Both registrations have been attempted by now, so a false result can still leave one of the
  // two outputs set.
  return *album && *gallery;
}
