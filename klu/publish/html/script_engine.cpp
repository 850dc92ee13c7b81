// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script_engine.h"

#include <js/CompilationAndEvaluation.h>
#include <js/Context.h>
#include <js/Exception.h>
#include <js/GCAPI.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/SourceText.h>
#include <js/Warnings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "klu/publish/html/publish_file_utils.h"
#include "klu/publish/html/script_album.h"
#include "klu/publish/html/script_global.h"
#include "klu/publish/html/script_image.h"
#include "klu/publish/html/script_runtime.h"
#include "klu/publish/html/script_strings.h"
#include "klu/publish/html/script_text_template.h"
#include "klu/publish/html/script_values.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kCancelledText = 30724;
constexpr UINT kOutputFileText = 30749;
constexpr UINT kOutputFolderText = 30743;
constexpr UINT kRemovedFileText = 30744;

std::wstring WithSlash(std::wstring folder) {
  if (folder.empty() || folder.back() != L'/') folder += L'/';
  return folder;
}

bool IsFolderPath(const std::wstring& path) {
  struct stat info {};
  return stat(kp::WideToUtf8(path).c_str(), &info) != 0 || S_ISDIR(info.st_mode);
}


}  // namespace

// The constructors of the script classes, rooted for the life of the context.
struct ScriptClasses {
  std::map<std::string, std::unique_ptr<JS::PersistentRootedObject>> constructors;
};

JSEngine::JSEngine() = default;

JSEngine::~JSEngine() { DestroyRuntime(); }

BOOL JSEngine::CreateRuntime(CVirtHtmlProgressDlg* sink) {
  m_cancel = 0;
  m_cancelReported = false;
  m_sink = sink;
  m_cx = kjs::NewThreadContext();
  if (!m_cx) return FALSE;
  JS_SetContextPrivate(m_cx, this);
  JS_SetGCParameter(m_cx, JSGC_MAX_BYTES, kjs::kHeapLimitBytes);
  if (!JS::InitSelfHostedCode(m_cx)) {
    DestroyRuntime();
    return FALSE;
  }
  JS_AddInterruptCallback(m_cx, InterruptHandler);
  JS::SetWarningReporter(m_cx, WarningReporter);
  m_watchdog = std::make_unique<kjs::InterruptWatchdog>(m_cx);
  return TRUE;
}

void JSEngine::DestroyRuntime() {
  m_watchdog.reset();
  if (!m_cx) return;
  ReleaseScriptState();
  kjs::DestroyThreadContext(m_cx);
  m_cx = nullptr;
}

void JSEngine::Log(const std::wstring& text) const {
  if (m_sink) m_sink->AddLog(text.c_str());
}

void JSEngine::AddOutputFile(const std::wstring& path) {
  Log(LoadTextFilled(kOutputFileText, {path}));
  if (std::find(m_outputList.begin(), m_outputList.end(), path) == m_outputList.end()) m_outputList.push_back(path);
}

void JSEngine::AddOutputFolder(const std::wstring& path) {
  Log(LoadTextFilled(kOutputFolderText, {path}));
  if (std::find(m_outputList.begin(), m_outputList.end(), path) == m_outputList.end()) m_outputList.push_back(path);
}

void JSEngine::RemoveOutputFile(const std::wstring& path) {
  Log(LoadTextFilled(kRemovedFileText, {path}));
  m_outputList.erase(std::remove(m_outputList.begin(), m_outputList.end(), path), m_outputList.end());
}

void JSEngine::SetSpecialFile(const std::wstring& dirMask, const std::wstring& fileMask, int mode) {
  bool found = false;
  for (SSpecialFile& rule : m_specialFiles) {
    if (rule.dirMask == dirMask && rule.fileMask == fileMask) {
      rule.mode = mode;
      found = true;
    }
  }
  if (!found) m_specialFiles.push_back({dirMask, fileMask, mode});
}

int JSEngine::ShowMessage(const std::wstring& text, UINT type, const std::wstring& caption) const {
  const HWND owner = m_sink ? m_sink->GetWindow() : nullptr;
  if (m_messageBox) return m_messageBox(owner, text, AppMessageBoxType(type), caption);
  return AppMessageBox(owner, text.c_str(), type, caption.empty() ? nullptr : caption.c_str());
}

std::wstring JSEngine::AskForFile(bool open, const std::wstring& name, const std::wstring& filter,
                                  DWORD flags) const {
  if (m_fileDialog) return m_fileDialog(open, name, filter, flags);
  CFileDialog dialog(open, nullptr, name.c_str(), flags, filter.c_str(), AfxGetMainWnd());
  dialog.m_ofn.lpstrInitialDir = L".";
  return dialog.DoModal() == IDOK ? std::wstring(dialog.GetPathName().GetString()) : std::wstring();
}

void JSEngine::ReportProblem(const wchar_t* kind, const std::string& file, unsigned line,
                             const std::wstring& message) {
  if (IsCancelled()) {
    if (!m_cancelReported) Log(LoadText(kCancelledText));
    m_cancelReported = true;
    return;
  }
  const std::wstring text = std::wstring(kind) + L" in '" + kp::Utf8ToWide(file) + L"' on line " +
                            std::to_wstring(line) + L": " + message + L"\n";
  Log(text);
  if (std::wstring(kind) == L"Error") ShowMessage(text, MB_ICONERROR);
}

void JSEngine::ReportException(JS::HandleValue exception, JSErrorReport* report) {
  const std::string file = report && report->filename ? report->filename : "";
  const unsigned line = report ? report->lineno : 0;
  if (exception.isObject() && JS_ErrorFromException(m_cx, JS::RootedObject(m_cx, &exception.toObject()))) {
    ReportProblem(L"Error", file, line, kp::Utf8ToWide(report && report->message() ? report->message().c_str() : ""));
    return;
  }
  if (IsCancelled()) {
    ReportProblem(L"Exception", file, line, std::wstring());
    return;
  }
  const std::wstring text = L"Exception in '" + kp::Utf8ToWide(file) + L"' on line " + std::to_wstring(line) + L"\n";
  Log(text);
  ShowMessage(text, MB_ICONERROR);
}

void JSEngine::ReportFailure() {
  if (!JS_IsExceptionPending(m_cx)) {
    if (IsCancelled()) ReportProblem(L"Error", "", 0, std::wstring());
    return;
  }
  JS::ExceptionStack stack(m_cx);
  if (!JS::StealPendingExceptionStack(m_cx, &stack)) return;
  JS::ErrorReportBuilder builder(m_cx);
  if (!builder.init(m_cx, stack, JS::ErrorReportBuilder::NoSideEffects)) {
    JS_ClearPendingException(m_cx);
    return;
  }
  ReportException(stack.exception(), builder.report());
}

bool JSEngine::InterruptHandler(JSContext* cx) {
  JSEngine* engine = Of(cx);
  if (engine->m_sink && IsWindow(engine->m_sink->GetWindow())) PumpMessages(nullptr, 0, 0);
  return !engine->IsCancelled();
}

void JSEngine::WarningReporter(JSContext* cx, JSErrorReport* report) {
  JSEngine* engine = Of(cx);
  if (!engine || !report) return;
  const wchar_t* kind = report->isWarning() ? L"Warning" : L"Error";
  engine->ReportProblem(kind, report->filename ? report->filename : "", report->lineno,
                        kp::Utf8ToWide(report->message() ? report->message().c_str() : ""));
}

void MarkCurrentGallery(SAlbum& album, SGallery* gallery) {
  if (!gallery) {
    album.currentIsRoot = 0;
    gallery = &album.rootGallery;
  }
  gallery->value = gallery->relativePath == album.currentRelativePath ? 1 : 0;
  if (gallery == &album.rootGallery && gallery->value) album.currentIsRoot = 1;
  for (SGallery* child : gallery->subGalleries) MarkCurrentGallery(album, child);
}

CHTMLEngine::CHTMLEngine() = default;

CHTMLEngine::~CHTMLEngine() { DestroyRuntime(); }

void CHTMLEngine::ReleaseScriptState() {
  m_classes.reset();
  m_global.reset();
}

JSObject* CHTMLEngine::ConstructObject(const char* className) {
  if (!m_classes) return nullptr;
  const auto found = m_classes->constructors.find(className);
  if (found == m_classes->constructors.end()) return nullptr;
  JS::RootedValue constructor(m_cx, JS::ObjectValue(*found->second->get()));
  JS::RootedObject object(m_cx);
  if (!JS::Construct(m_cx, constructor, JS::HandleValueArray::empty(), &object)) return nullptr;
  return object;
}

bool CHTMLEngine::BuildGlobalObject() {
  JS::RealmOptions options;
  JS::RootedObject global(m_cx, JS_NewGlobalObject(m_cx, &CJSglobal::kClass, nullptr, JS::FireOnNewGlobalHook,
                                                   options));
  if (!global) return false;
  m_global = std::make_unique<JS::PersistentRootedObject>(m_cx, global);
  JS::EnterRealm(m_cx, global);
  if (!jsCJSglobal::DefineFunctions(m_cx, global) || !jsCJSglobal::DefineProperties(m_cx, global) ||
      !jsCJSglobal::Attach(m_cx, global, this) || !JS::InitRealmStandardClasses(m_cx)) {
    return false;
  }
  m_classes = std::make_unique<ScriptClasses>();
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
  for (const auto& [name, constructor] : classes) {
    m_classes->constructors[name] = std::make_unique<JS::PersistentRootedObject>(m_cx, constructor);
  }
  return true;
}

bool CHTMLEngine::Evaluate(const std::wstring& source, const char* fileName, JS::MutableHandleValue result) {
  const std::u16string units = kp::WideToUtf16(source);
  JS::SourceText<char16_t> text;
  if (!text.init(m_cx, units.data(), units.size(), JS::SourceOwnership::Borrowed)) return false;
  JS::CompileOptions options(m_cx);
  options.setFileAndLine(fileName, 1);
  if (JS::Evaluate(m_cx, options, text, result)) return true;
  ReportFailure();
  return false;
}

bool CHTMLEngine::CallGlobal(const char* name, const JS::HandleValueArray& args, JS::MutableHandleValue result) {
  JS::RootedObject global(m_cx, GetGlobalObject());
  if (JS_CallFunctionName(m_cx, global, name, args, result)) return true;
  ReportFailure();
  return false;
}

BOOL CHTMLEngine::LoadTemplate(const std::wstring& templateFolder, CVirtHtmlProgressDlg* sink) {
  DestroyRuntime();
  if (templateFolder.empty()) return FALSE;
  m_templateFolder = WithSlash(templateFolder);
  m_tempOutFolder = m_templateFolder + L"temp_out/";
  CreateFolderTree(m_tempOutFolder);
  m_confinement.Clear();
  m_confinement.AddReadRoot(m_templateFolder);
  m_confinement.AddWriteRoot(m_tempOutFolder);
  if (!CreateRuntime(sink) || !BuildGlobalObject()) return FALSE;
  JS::RootedValue result(m_cx);
  if (!CallGlobal("InitEnv", JS::HandleValueArray::empty(), &result) && IsCancelled()) return FALSE;
  m_scriptCodePage = static_cast<UINT>(std::atoi(ReadTextFile(m_templateFolder + L"encoding").c_str()));
  const std::wstring source = DecodeText(ReadTextFile(m_templateFolder + L"main.js"), m_scriptCodePage);
  if (!Evaluate(source, "main.js", &result)) return FALSE;
  return JS::ToBoolean(result) && result.isTrue() ? TRUE : FALSE;
}

JSObject* CHTMLEngine::NewStringList(const std::vector<std::wstring>& paths, const char* property) {
  JS::RootedObject list(m_cx, ConstructObject("CStrings"));
  auto* native = static_cast<CJSStrings*>(kjs::NativeOf(list, &CJSStrings::kClass));
  if (!native) return nullptr;
  native->m_tracking = 1;
  for (const std::wstring& path : paths) native->AddTail(path);
  JS::RootedObject global(m_cx, GetGlobalObject());
  JS::RootedValue value(m_cx, JS::ObjectValue(*list));
  return JS_SetProperty(m_cx, global, property, value) ? list.get() : nullptr;
}

BOOL CHTMLEngine::FillGallery(const SGallery& gallery, CJSGallery* native) {
  native->m_isCurrent = gallery.value != 0;
  native->m_relativePath = gallery.relativePath;
  for (const SGallery* child : gallery.subGalleries) {
    JS::RootedObject object(m_cx, ConstructObject("CGallery"));
    auto* childNative = static_cast<CJSGallery*>(kjs::NativeOf(object, &CJSGallery::kClass));
    if (!childNative) return FALSE;
    native->m_children.emplace_back(object);
    if (!FillGallery(*child, childNative)) return FALSE;
  }
  return TRUE;
}

BOOL CHTMLEngine::PassInputs(const std::vector<std::wstring>& chosenPaths, const std::wstring& settingsText,
                             const SAlbum& album) {
  JS::RootedValue ignored(m_cx);
  Evaluate(settingsText, "vars.internal", &ignored);
  std::vector<std::wstring> files, folders;
  for (const std::wstring& path : chosenPaths) (IsFolderPath(path) ? folders : files).push_back(path);
  NewStringList(files, "lSelectedFiles");
  NewStringList(chosenPaths, "lSelectedFilesAndDirs");
  NewStringList(folders, "lSelectedDirs");
  for (const std::wstring& file : files) m_confinement.AddReadFile(file);
  for (const std::wstring& folder : folders) m_confinement.AddReadRoot(folder);
  if (!album.rootPath.empty()) m_confinement.AddReadRoot(album.rootPath);

  JS::RootedObject albumObject(m_cx, ConstructObject("CAlbum"));
  auto* albumNative = static_cast<CJSAlbum*>(kjs::NativeOf(albumObject, &CJSAlbum::kClass));
  JS::RootedObject global(m_cx, GetGlobalObject());
  JS::RootedValue albumValue(m_cx, JS::ObjectOrNullValue(albumObject));
  if (!albumNative || !JS_SetProperty(m_cx, global, "pAlbum", albumValue)) return FALSE;
  albumNative->m_albumMode = album.albumMode != 0;
  albumNative->m_currentIsRoot = album.currentIsRoot != 0;
  albumNative->m_rootPath = album.rootPath;
  albumNative->m_outputPath = album.outputPath;
  albumNative->m_currentRelativePath = album.currentRelativePath;
  JS::RootedObject root(m_cx, ConstructObject("CGallery"));
  auto* rootNative = static_cast<CJSGallery*>(kjs::NativeOf(root, &CJSGallery::kClass));
  if (!rootNative) return FALSE;
  albumNative->m_rootGallery = root;
  return FillGallery(album.rootGallery, rootNative);
}

std::wstring CHTMLEngine::GenerateAlbum(const std::vector<std::wstring>& chosenPaths, const std::wstring& settingsText,
                                        const std::wstring& outputFolder, UINT outputCodePage, HWND owner,
                                        BOOL showLog, const SAlbum& album, const std::wstring& gpsLink) {
  m_cancel = 0;
  m_cancelReported = false;
  if (m_sink) m_sink->Begin(this, owner, showLog);
  m_outputCodePage = outputCodePage;
  m_gpsLink = gpsLink;
  std::wstring result;
  if (m_cx && GetGlobalObject()) {
    m_confinement.AddWriteRoot(outputFolder);
    PassInputs(chosenPaths, settingsText, album);
    JS::RootedValueArray<2> args(m_cx);
    JSString* folder = kjs::NewString(m_cx, m_templateFolder);
    JSString* output = folder ? kjs::NewString(m_cx, outputFolder) : nullptr;
    JS::RootedValue value(m_cx);
    if (output) {
      args[0].setString(folder);
      args[1].setString(output);
      if (CallGlobal("GenerateAlbum", args, &value)) kjs::ValueToWide(m_cx, value, &result);
    }
  }
  if (m_sink) {
    m_sink->Finish();
    while (!m_sink->IsClosed()) {
      PumpMessages(nullptr, 0, 0);
      Sleep(0);
    }
    m_sink->Close();
  }
  return result;
}
