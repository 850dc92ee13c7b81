// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script/script_global.h"

#include <js/GlobalObject.h>

#include <memory>

#include "klu/publish/html/html_progress_sink.h"
#include "klu/publish/html/script/script_binding.h"
#include "klu/publish/html/script/script_file_functions.h"
#include "klu/publish/html/script/script_text_functions.h"
#include "klu/publish/html/script_host.h"

namespace {

// Connects a template script's global object with the native functions behind it. Attach creates
// the native side and binds it to the host, and the function table leads the engine into
// GlobalFunction, which finds that side from `this`, wraps the arguments in a ScriptCall and runs
// the operation. An operation returns false as soon as an argument cannot be read. The host may be
// null, so the message box and the progress functions test for it and still return normally. The
// class hooks resolve the standard classes such as Array on first use and take their finalizer
// from the shared native class.
const JSClassOps kGlobalClassOps = {nullptr,
                                    nullptr,
                                    nullptr,
                                    JS_NewEnumerateStandardClasses,
                                    JS_ResolveStandardClass,
                                    JS_MayResolveStandardClass,
                                    kjs::kNativeClassOps.finalize,
                                    nullptr,
                                    nullptr,
                                    JS_GlobalObjectTraceHook};

struct Constant {
  const char* name;
  // Signed, because CP_UNICODE is -1.
  int value;
};

// The constants in the order InitEnv sets them; INIT_OK, the boolean, comes first.
constexpr Constant kConstants[] = {
    {"MB_OK", 0},
    {"MB_OKCANCEL", 1},
    {"MB_RETRYCANCEL", 5},
    {"MB_YESNO", 4},
    {"MB_YESNOCANCEL", 3},
    {"MB_ABORTRETRYIGNORE", 2},
    {"MB_ICONWARNING", 48},
    {"MB_ICONINFORMATION", 64},
    {"MB_ICONQUESTION", 32},
    {"MB_ICONERROR", 16},
    {"IDABORT", 3},
    {"IDCANCEL", 2},
    {"IDIGNORE", 5},
    {"IDNO", 7},
    {"IDOK", 1},
    {"IDRETRY", 4},
    {"IDYES", 6},
    {"JPGformat", 90},
    {"GIFformat", 20},
    {"PNGformat", 100},
    {"DLG_SHOW_DIALOG", 1},
    {"FIL_OM_ASK", 0},
    {"FIL_OM_OVERWRITE", 1},
    {"FIL_OM_FAIL", 2},
    {"FIL_KEEP_EXIF", 4},
    {"GFX_INTERPOLATE", 1},
    {"GFX_SMOOTH_EDGES", 2},
    {"GFX_KEEP_ASPECT", 16},
    {"GFX_ALLOW_ENLARGE", 32},
    {"GFX_OVER_ALPHA", 256},
    {"GFX_KEEP_ALPHA", 512},
    {"GFX_TEXT_TRANSPARENT", 768},
    {"GFX_TEXT_LEFT", 0},
    {"GFX_TEXT_CENTER", 4096},
    {"GFX_TEXT_RIGHT", 8192},
    {"GFX_TEXT_TOP", 0},
    {"GFX_TEXT_MIDDLE", 16384},
    {"GFX_TEXT_BOTTOM", 32768},
    {"GFX_BUTTON_LIGHT_TOPLEFT", 0},
    {"GFX_BUTTON_LIGHT_TOPRIGHT", 1},
    {"GFX_BUTTON_LIGHT_BOTTOMRIGHT", 2},
    {"GFX_BUTTON_LIGHT_BOTTOMLEFT", 3},
    {"FNT_BOLD", 1},
    {"FNT_ITALIC", 2},
    {"FNT_UNDERLINE", 4},
    {"FNT_STRIKEOUT", 8},
    {"SSFMOD_KEEPDST", 1},
    {"CP_ACP", 0},
    {"CP_UTF8", 65001},
    {"CP_UNICODE", -1},
};

// Scripts see the constants only after they call this. They are plain properties, so a script can
// overwrite one, and a second call sets them again. When a set fails, the constants before it stay
// defined.
bool InitEnv(ScriptCall& call, CJSglobal& self) {
  JS::RootedObject global(call.cx(), self.GetGlobal());
  JS::RootedValue value(call.cx(), JS::TrueValue());
  if (!JS_SetProperty(call.cx(), global, "INIT_OK", value)) return false;
  for (const Constant& constant : kConstants) {
    value.setInt32(constant.value);
    if (!JS_SetProperty(call.cx(), global, constant.name, value)) return false;
  }
  return call.ReturnNothing();
}

// Without a host the result is 0, which equals none of the ID constants (1 to 7). The type is a
// sum of constants: MB_YESNO and MB_ICONQUESTION give 4 + 32 = 36.
bool MessageBox(ScriptCall& call, CJSglobal& self) {
  std::wstring text, caption;
  int32_t type = 0;
  if (!call.String(0, &text) || !call.String(1, &caption) || !call.Int(2, &type)) return false;
  const int button = self.GetHost() ? self.GetHost()->ShowMessage(text, static_cast<UINT>(type), caption) : 0;
  return call.ReturnInt(button);
}

bool Debug(ScriptCall& call, CJSglobal& self) {
  std::wstring text;
  if (!call.String(0, &text)) return false;
  self.Log(text);
  return call.ReturnNothing();
}

// Null without a host or when the host has no sink. InitProgress and SetProgress then skip the
// report and still succeed, so a template runs the same with and without a progress display.
CVirtHtmlProgressDlg* SinkOf(const CJSglobal& self) { return self.GetHost() ? self.GetHost()->GetSink() : nullptr; }

bool InitProgress(ScriptCall& call, CJSglobal& self) {
  int32_t maximum = 0;
  if (!call.Int(0, &maximum)) return false;
  if (CVirtHtmlProgressDlg* sink = SinkOf(self)) sink->InitProgress(maximum);
  return call.ReturnNothing();
}

bool SetProgress(ScriptCall& call, CJSglobal& self) {
  int32_t position = 0;
  if (!call.Int(0, &position)) return false;
  if (CVirtHtmlProgressDlg* sink = SinkOf(self)) sink->SetProgress(position);
  return call.ReturnNothing();
}

bool SetXHTMLMode(ScriptCall& call, CJSglobal& self) {
  bool on = false;
  if (!call.Bool(0, &on)) return false;
  // The flag lives in the native side. Set on the temporary one of GlobalFunction, it is gone when
  // the call ends.
  self.m_xhtmlMode = on;
  return call.ReturnNothing();
}

// The table holds bare function pointers with no room for data, so each operation gets its own
// instance of GlobalFunction at compile time.
template <bool (*Operation)(ScriptCall&, CJSglobal&)>
constexpr JSNative G = GlobalFunction<Operation>;

// The number is the `length` that scripts read from the function. The engine does not enforce it,
// so a call may bring fewer or more arguments. JS_FS_END must stay last, since the engine reads up
// to it.
const JSFunctionSpec kFunctions[] = {
    JS_FN("MessageBox", G<MessageBox>, 3, 0),
    JS_FN("RGBColor", G<RGBColor>, 3, 0),
    JS_FN("NewRect", G<NewRect>, 4, 0),
    JS_FN("LoadString", G<LoadString>, 2, 0),
    JS_FN("SaveString", G<SaveString>, 3, 0),
    JS_FN("GetFileName", G<GetFileName>, 1, 0),
    JS_FN("GetFilePath", G<GetFilePath>, 1, 0),
    JS_FN("GetFileExt", G<GetFileExt>, 1, 0),
    JS_FN("IntToStr", G<IntToStr>, 2, 0),
    JS_FN("GetImageType", G<GetImageType>, 1, 0),
    JS_FN("CopyFile", G<CopyFile>, 3, 0),
    JS_FN("DeleteFile", G<DeleteFile>, 1, 0),
    JS_FN("FileExists", G<FileExists>, 1, 0),
    JS_FN("IsDirectory", G<IsDirectory>, 1, 0),
    JS_FN("GetFileSize", G<GetFileSize>, 1, 0),
    JS_FN("CreateDir", G<CreateDir>, 1, 0),
    JS_FN("NewFont", G<NewFont>, 4, 0),
    JS_FN("CalcRectBeforeRotate", G<CalcRectBeforeRotate>, 3, 0),
    JS_FN("CalcRectAfterRotate", G<CalcRectAfterRotate>, 3, 0),
    JS_FN("GetRotatedImageMap", G<GetRotatedImageMap>, 4, 0),
    JS_FN("HEXColor", G<HEXColor>, 1, 0),
    JS_FN("ReplaceExifStrings", G<ReplaceExifStrings>, 3, 0),
    JS_FN("SafeHTML", G<SafeHTML>, 1, 0),
    JS_FN("InitEnv", G<InitEnv>, 0, 0),
    JS_FN("DEBUG", G<Debug>, 1, 0),
    JS_FN("InitProgress", G<InitProgress>, 1, 0),
    JS_FN("SetProgress", G<SetProgress>, 1, 0),
    JS_FN("StripFilePath", G<StripFilePath>, 1, 0),
    JS_FN("StripFileExt", G<StripFileExt>, 1, 0),
    JS_FN("SetXHTMLMode", G<SetXHTMLMode>, 1, 0),
    JS_FN("GetReturnPathFromRelativePath", G<GetReturnPathFromRelativePath>, 1, 0),
    JS_FN("ForceRBSlash", G<ForceRBSlash>, 1, 0),
    JS_FN("StripRBSlash", G<StripRBSlash>, 1, 0),
    JS_FN("StrReplace", G<StrReplace>, 3, 0),
    JS_FN("SetSpecialFile", G<SetSpecialFile>, 3, 0),
    JS_FN("GetFileMD5", G<GetFileMD5>, 1, 0),
    JS_FN("GetStringMD5", G<GetStringMD5>, 2, 0),
    JS_FS_END,
};

// Only the terminator, so DefineProperties adds nothing.
const JSPropertySpec kProperties[] = {JS_PS_END};

}  // namespace

// The foreground flag keeps the finalizer off the engine's background sweeping thread.
// GlobalFunction compares the address of this object to recognise a global.
const JSClass CJSglobal::kClass = {
    "Cglobal", JSCLASS_GLOBAL_FLAGS | JSCLASS_FOREGROUND_FINALIZE, &kGlobalClassOps, nullptr, nullptr, nullptr};

template <bool (*Operation)(ScriptCall&, CJSglobal&)>
bool GlobalFunction(JSContext* cx, unsigned argc, JS::Value* vp) {
  ScriptCall call(cx, argc, vp);
  JS::RootedObject self(cx);
  // A plain call such as FileExists(p) has no `this`; computeThis then yields the global object.
  if (!call.args().computeThis(cx, &self)) return false;
  auto* native = static_cast<CJSglobal*>(kjs::NativeOf(self, &CJSglobal::kClass));
  // Declared outside the branch because native points into it until the operation has run.
  std::unique_ptr<CJSglobal> temporary;
  // A missing native side alone is not enough: `this` must also be the current global and of this
  // class, so that a function borrowed by another object gets no temporary side.
  if (!native && self == JS::CurrentGlobalOrNull(cx) && JS::GetClass(self) == &CJSglobal::kClass) {
    temporary = std::make_unique<CJSglobal>();
    temporary->Bind(cx, self, self, nullptr);
    native = temporary.get();
  }
  if (!native) return false;
  return call.Run([&] { return Operation(call, *native); });
}

bool jsCJSglobal::DefineFunctions(JSContext* cx, JS::HandleObject object) {
  return JS_DefineFunctions(cx, object, kFunctions);
}

bool jsCJSglobal::DefineProperties(JSContext* cx, JS::HandleObject object) {
  return JS_DefineProperties(cx, object, kProperties);
}

bool jsCJSglobal::Attach(JSContext* cx, JS::HandleObject object, ScriptHost* host) {
  auto* native = new jsCJSglobal;
  // The object is passed twice, as the temporary side above does it, since a global object is its
  // own global. The host is bound before SetNative makes the side reachable for scripts.
  native->Bind(cx, object, object, host);
  kjs::SetNative(object, native);
  return true;
}
