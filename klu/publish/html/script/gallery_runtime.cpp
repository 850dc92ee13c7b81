// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script/gallery_runtime.h"

#include <js/CompilationAndEvaluation.h>
#include <js/Context.h>
#include <js/Exception.h>
#include <js/GCAPI.h>
#include <js/Interrupt.h>
#include <js/SourceText.h>
#include <js/Warnings.h>
#include <sys/stat.h>

#include "klu/publish/html/script/script_album.h"
#include "klu/publish/html/script/script_global.h"
#include "klu/publish/html/script/script_image.h"
#include "klu/publish/html/script/script_strings.h"
#include "klu/publish/html/script/script_text_template.h"
#include "klu/publish/html/script/script_values.h"
#include "platform/ui/dialog.h"
#include "platform/win/text.h"

namespace {

// What the file system reports for a chosen path.
enum class ChosenKind { kFile, kFolder, kMissing };

// stat follows links, so a link to a folder counts as a folder and a dangling link as missing.
// Whatever else exists counts as a file.
ChosenKind KindOf(const std::wstring& path) {
  struct stat info {};
  if (stat(kp::WideToUtf8(path).c_str(), &info) != 0) return ChosenKind::kMissing;
  return S_ISDIR(info.st_mode) ? ChosenKind::kFolder : ChosenKind::kFile;
}

// Runs one of the host's calls into the module: a C++ exception that comes (memory that ran
// out, here or in the host's own reports) gives the failure the host expects instead of
// leaving the module, and the engine is left with nothing pending for the next call.
template <class Result, class Call>
Result Guarded(JSContext* cx, Result failed, const Call& call) {
  try {
    return call();
  } catch (...) {
    JS_ClearPendingException(cx);
    return failed;
  }
}

}  // namespace

GalleryRuntime::GalleryRuntime(JSContext* cx, ScriptHost* host) : m_cx(cx), m_host(host) {
  // Comes before the hooks are set, because the interrupt handler and the warning reporter find
  // this object through the context's private pointer.
  JS_SetContextPrivate(m_cx, this);
  // Past this size the engine's allocations fail as out of memory, which ends the script rather
  // than letting its heap grow on.
  JS_SetGCParameter(m_cx, JSGC_MAX_BYTES, kjs::kHeapLimitBytes);
  JS_AddInterruptCallback(m_cx, InterruptHandler);
  JS::SetWarningReporter(m_cx, WarningReporter);
  m_watchdog = std::make_unique<kjs::InterruptWatchdog>(m_cx);
}

GalleryRuntime::~GalleryRuntime() {
  // The watchdog uses the context and the persistent roots are registered with it, so they must go
  // before the context is destroyed. Left to the members' own destructors they would go after it,
  // which is too late.
  m_watchdog.reset();
  m_constructors.clear();
  m_global.reset();
  kjs::DestroyThreadContext(m_cx);
}

void GalleryRuntime::ReportException(JS::HandleValue exception, JSErrorReport* report) {
  const std::string file = report && report->filename ? report->filename : "";
  const unsigned line = report ? report->lineno : 0;
  // JS_ErrorFromException gives null for an object that is not an Error, so throw {code: 1} goes
  // on to the cases below like a thrown text.
  if (exception.isObject() && JS_ErrorFromException(m_cx, JS::RootedObject(m_cx, &exception.toObject()))) {
    m_host->ReportProblem(L"Error", file, line,
                          kp::Utf8ToWide(report && report->message() ? report->message().c_str() : ""));
    return;
  }
  if (m_host->IsCancelled()) {
    m_host->ReportProblem(L"Exception", file, line, std::wstring());
    return;
  }
  const std::wstring text = L"Exception in '" + kp::Utf8ToWide(file) + L"' on line " + std::to_wstring(line) + L"\n";
  m_host->Log(text);
  m_host->ShowMessage(text, MB_ICONERROR, std::wstring());
}

void GalleryRuntime::ReportFailure() {
  // A script ended by InterruptHandler leaves no exception pending. It is reported here only when
  // the host is cancelled; otherwise this method stays silent.
  if (!JS_IsExceptionPending(m_cx)) {
    if (m_host->IsCancelled()) m_host->ReportProblem(L"Error", "", 0, std::wstring());
    return;
  }
  JS::ExceptionStack stack(m_cx);
  // Takes the exception off the context, so neither the reporting below nor the next call into the
  // engine finds it pending.
  if (!JS::StealPendingExceptionStack(m_cx, &stack)) return;
  JS::ErrorReportBuilder builder(m_cx);
  // NoSideEffects keeps the builder from running script code, such as a thrown object's own
  // toString, while the failure is being reported.
  if (!builder.init(m_cx, stack, JS::ErrorReportBuilder::NoSideEffects)) {
    JS_ClearPendingException(m_cx);
    return;
  }
  ReportException(stack.exception(), builder.report());
}

// The engine's hooks run inside its own calls, which no C++ exception may pass through: a
// failure of the host's while it lets the script go on ends the script, one while it reports
// a warning loses the warning.
bool GalleryRuntime::InterruptHandler(JSContext* cx) {
  try {
    // False ends the running script in a way its own catch blocks cannot stop.
    return Of(cx)->m_host->ContinueScript();
  } catch (...) {
    return false;
  }
}

void GalleryRuntime::WarningReporter(JSContext* cx, JSErrorReport* report) {
  GalleryRuntime* runtime = Of(cx);
  if (!runtime || !report) return;
  const wchar_t* kind = report->isWarning() ? L"Warning" : L"Error";
  try {
    runtime->m_host->ReportProblem(kind, report->filename ? report->filename : "", report->lineno,
                                   kp::Utf8ToWide(report->message() ? report->message().c_str() : ""));
  } catch (...) {
  }
}

// Uses the constructors kept in m_constructors, not the names in the global object, so a script
// that assigns something else to CStrings does not change what is built here. An unknown name
// gives null with no exception pending; a constructor that throws leaves its exception for
// ReportFailure.
JSObject* GalleryRuntime::ConstructObject(const char* className) {
  const auto found = m_constructors.find(className);
  if (found == m_constructors.end()) return nullptr;
  JS::RootedValue constructor(m_cx, JS::ObjectValue(*found->second->get()));
  JS::RootedObject object(m_cx);
  if (!JS::Construct(m_cx, constructor, JS::HandleValueArray::empty(), &object)) return nullptr;
  return object;
}

bool GalleryRuntime::BuildGlobalObject(const std::wstring& templateFolder, const std::wstring& tempOutFolder) {
  return Guarded(m_cx, false, [&] { return MakeGlobalObject(templateFolder, tempOutFolder); });
}

bool GalleryRuntime::MakeGlobalObject(const std::wstring& templateFolder, const std::wstring& tempOutFolder) {
  m_templateFolders.AddReadRoot(templateFolder);
  m_templateFolders.AddWriteRoot(tempOutFolder);
  // Scripts evaluated before the first run reach the template's own folders and nothing else;
  // RunGenerateAlbum later starts from the same set.
  m_confinement = m_templateFolders;
  JS::RealmOptions options;
  JS::RootedObject global(m_cx, JS_NewGlobalObject(m_cx, &CJSglobal::kClass, nullptr, JS::FireOnNewGlobalHook,
                                                   options));
  if (!global) return false;
  // The root in the local variable ends with this method; this one keeps the global object alive
  // for the later calls.
  m_global = std::make_unique<JS::PersistentRootedObject>(m_cx, global);
  // Entered and not left here, so later evaluations and calls on this context run in this global
  // object's realm.
  JS::EnterRealm(m_cx, global);
  if (!jsCJSglobal::DefineFunctions(m_cx, global) || !jsCJSglobal::DefineProperties(m_cx, global) ||
      !jsCJSglobal::Attach(m_cx, global, m_host) || !JS::InitRealmStandardClasses(m_cx)) {
    return false;
  }
  JSObject *point = nullptr, *rect = nullptr, *font = nullptr, *album = nullptr, *gallery = nullptr;
  JSObject* strings = InitStringsClass(m_cx, global);
  const bool values = InitValueClasses(m_cx, global, &point, &rect, &font);
  JSObject* image = InitImageClass(m_cx, global);
  JSObject* textTemplate = InitTemplateClass(m_cx, global);
  const bool albums = InitAlbumClasses(m_cx, global, &album, &gallery);
  if (!strings || !values || !image || !textTemplate || !albums) return false;
  const std::pair<const char*, JSObject*> classes[] = {{"CStrings", strings}, {"CPoint", point}, {"CRect", rect},
                                                       {"CFont", font},       {"CImage", image},
                                                       {"CTemplate", textTemplate},
                                                       {"CAlbum", album},     {"CGallery", gallery}};
  // ConstructObject makes object values of these without testing for null, so none is kept until
  // the setup of every class above has succeeded.
  for (const auto& [name, constructor] : classes) {
    m_constructors[name] = std::make_unique<JS::PersistentRootedObject>(m_cx, constructor);
  }
  return true;
}

bool GalleryRuntime::Evaluate(const std::wstring& source, const char* fileName, JS::MutableHandleValue result) {
  // The engine is given UTF-16 units and only borrows them, so this string must live until the
  // evaluation is over.
  const std::u16string units = kp::WideToUtf16(source);
  JS::SourceText<char16_t> text;
  if (!text.init(m_cx, units.data(), units.size(), JS::SourceOwnership::Borrowed)) return false;
  JS::CompileOptions options(m_cx);
  // Reported line numbers count from 1 at the first line of the source.
  options.setFileAndLine(fileName, 1);
  if (JS::Evaluate(m_cx, options, text, result)) return true;
  ReportFailure();
  return false;
}

bool GalleryRuntime::EvaluateToTrue(const std::wstring& source, const char* fileName) {
  return Guarded(m_cx, false, [&] {
    JS::RootedValue result(m_cx);
    // isTrue accepts the boolean true alone: a source whose last value is 1 or "yes" gives false,
    // as does one that fails.
    return Evaluate(source, fileName, &result) && result.isTrue();
  });
}

// Looks the function up by name at each call, so a script that has replaced it gets the new one
// called. A missing function is a script error and is reported like one. The global object must
// have been built before.
bool GalleryRuntime::CallGlobal(const char* name, const JS::HandleValueArray& args, JS::MutableHandleValue result) {
  JS::RootedObject global(m_cx, GetGlobalObject());
  if (JS_CallFunctionName(m_cx, global, name, args, result)) return true;
  ReportFailure();
  return false;
}

bool GalleryRuntime::CallGlobal(const char* name) {
  return Guarded(m_cx, false, [&] {
    JS::RootedValue result(m_cx);
    return CallGlobal(name, JS::HandleValueArray::empty(), &result);
  });
}

JSObject* GalleryRuntime::NewStringList(const std::vector<std::wstring>& paths, const char* property) {
  JS::RootedObject list(m_cx, ConstructObject("CStrings"));
  auto* native = static_cast<CJSStrings*>(kjs::NativeOf(list, &CJSStrings::kClass));
  if (!native) {
    ReportFailure();
    return nullptr;
  }
  native->m_tracking = 1;
  // Filled before it becomes a global property, so a script finds the list complete.
  for (const std::wstring& path : paths) native->AddTail(path);
  JS::RootedObject global(m_cx, GetGlobalObject());
  JS::RootedValue value(m_cx, JS::ObjectValue(*list));
  if (JS_SetProperty(m_cx, global, property, value)) return list.get();
  ReportFailure();
  return nullptr;
}

// Copies the tree depth first, one level of recursion for each level of galleries. False from a
// deeper level is passed straight up and leaves the objects made so far in place; PassInputs then
// fails too and the script's GenerateAlbum is not called.
bool GalleryRuntime::FillGallery(const SGallery& gallery, CJSGallery* native) {
  native->m_isCurrent = gallery.value != 0;
  native->m_relativePath = gallery.relativePath;
  for (const SGallery* child : gallery.subGalleries) {
    JS::RootedObject object(m_cx, ConstructObject("CGallery"));
    auto* childNative = static_cast<CJSGallery*>(kjs::NativeOf(object, &CJSGallery::kClass));
    if (!childNative) return false;
    native->m_children.emplace_back(object);
    if (!FillGallery(*child, childNative)) return false;
  }
  return true;
}

bool GalleryRuntime::PassInputs(const std::vector<std::wstring>& chosenPaths, const std::wstring& settingsText,
                                const SAlbum& album) {
  JS::RootedValue ignored(m_cx);
  // The settings are evaluated before the chosen paths and the album's root become readable. A
  // failure is reported inside Evaluate and does not stop the run, and the completion value is not
  // used.
  Evaluate(settingsText, "vars.internal", &ignored);
  // A path that cannot be found is listed as a folder, but the script may read nothing more for
  // it: not what may be made there later, nor the whole disk for an empty path.
  std::vector<std::wstring> files, folders;
  for (const std::wstring& path : chosenPaths) {
    // For a file a.jpg, a folder trips and a path gone that does not exist, lSelectedFiles gets
    // a.jpg, lSelectedDirs gets trips and gone, and lSelectedFilesAndDirs gets the three in the
    // order chosen. Read access is given to a.jpg and to trips with what lies below it.
    const ChosenKind kind = KindOf(path);
    (kind == ChosenKind::kFile ? files : folders).push_back(path);
    if (kind == ChosenKind::kFile) m_confinement.AddReadFile(path);
    if (kind == ChosenKind::kFolder) m_confinement.AddReadRoot(path);
  }
  NewStringList(files, "lSelectedFiles");
  NewStringList(chosenPaths, "lSelectedFilesAndDirs");
  NewStringList(folders, "lSelectedDirs");
  if (!album.rootPath.empty()) m_confinement.AddReadRoot(album.rootPath);

  JS::RootedObject albumObject(m_cx, ConstructObject("CAlbum"));
  auto* albumNative = static_cast<CJSAlbum*>(kjs::NativeOf(albumObject, &CJSAlbum::kClass));
  JS::RootedObject global(m_cx, GetGlobalObject());
  JS::RootedValue albumValue(m_cx, JS::ObjectOrNullValue(albumObject));
  // The native part is tested first, so pAlbum is set only when there is an album to fill. Its
  // fields are filled through the native object afterwards, which is early enough because the
  // script is called only once PassInputs has succeeded.
  if (!albumNative || !JS_SetProperty(m_cx, global, "pAlbum", albumValue)) return false;
  albumNative->m_albumMode = album.albumMode != 0;
  albumNative->m_currentIsRoot = album.currentIsRoot != 0;
  albumNative->m_rootPath = album.rootPath;
  albumNative->m_outputPath = album.outputPath;
  albumNative->m_currentRelativePath = album.currentRelativePath;
  JS::RootedObject root(m_cx, ConstructObject("CGallery"));
  auto* rootNative = static_cast<CJSGallery*>(kjs::NativeOf(root, &CJSGallery::kClass));
  if (!rootNative) return false;
  albumNative->m_rootGallery = root;
  return FillGallery(album.rootGallery, rootNative);
}

std::wstring GalleryRuntime::GenerateAlbum(const std::vector<std::wstring>& chosenPaths,
                                           const std::wstring& settingsText, const SAlbum& album,
                                           const std::wstring& templateFolder, const std::wstring& outputFolder) {
  return Guarded(m_cx, std::wstring(),
                 [&] { return RunGenerateAlbum(chosenPaths, settingsText, album, templateFolder, outputFolder); });
}

// The result is empty when there is no global object, when the inputs or arguments cannot be made
// and when the call fails, so the caller cannot tell these from a script that returned an empty
// text; the difference shows only in what the host was told.
std::wstring GalleryRuntime::RunGenerateAlbum(const std::vector<std::wstring>& chosenPaths,
                                              const std::wstring& settingsText, const SAlbum& album,
                                              const std::wstring& templateFolder, const std::wstring& outputFolder) {
  std::wstring result;
  if (!GetGlobalObject()) return result;
  // The script reaches only this run's folders, not those an earlier run was given, though the
  // paths it kept from that run stay in its objects.
  m_confinement = m_templateFolders;
  // Added before PassInputs evaluates the settings, so the output folder is within reach for them
  // as well.
  m_confinement.AddWriteRoot(outputFolder);
  // A script that cannot be given its album or its arguments is not called: what stopped them
  // is reported as a script error is.
  const auto stopped = [this] {
    ReportFailure();
    return std::wstring();
  };
  // Has to come before the call: it sets the globals the script works from and adds the chosen
  // paths and the album's root to this run's confinement.
  if (!PassInputs(chosenPaths, settingsText, album)) return stopped();
  JS::RootedValueArray<2> args(m_cx);
  JSString* folder = kjs::NewString(m_cx, templateFolder);
  JSString* output = folder ? kjs::NewString(m_cx, outputFolder) : nullptr;
  if (!output) return stopped();
  args[0].setString(folder);
  args[1].setString(output);
  JS::RootedValue value(m_cx);
  // CallGlobal has already reported a failed call, so nothing more is reported here and the result
  // stays empty.
  if (CallGlobal("GenerateAlbum", args, &value)) kjs::ValueToWide(m_cx, value, &result);
  return result;
}
