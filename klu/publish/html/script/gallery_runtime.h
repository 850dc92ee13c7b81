// SPDX-License-Identifier: GPL-3.0-or-later
// The module's side of a script host: one context of the engine with its watchdog, the global
// object with the gallery API, the constructors of its classes, the folders the scripts may
// reach, and the reports of what ends a script, all handed to the host.
#pragma once

#include <jsapi.h>
#include <js/ErrorReport.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "klu/publish/html/html_progress_sink.h"
#include "klu/publish/html/script/file_confinement.h"
#include "klu/publish/html/script/script_runtime.h"
#include "klu/publish/html/script_host.h"

class CJSGallery;

// No C++ exception leaves the calls of the host's interface: each gives its failure instead.
class GalleryRuntime : public ScriptRuntime {
 public:
  // Takes the thread's context, made by kjs::NewThreadContext, for the host.
  GalleryRuntime(JSContext* cx, ScriptHost* host);
  ~GalleryRuntime() override;
  GalleryRuntime(const GalleryRuntime&) = delete;
  GalleryRuntime& operator=(const GalleryRuntime&) = delete;

  JSContext* GetContext() const override { return m_cx; }
  bool BuildGlobalObject(const std::wstring& templateFolder, const std::wstring& tempOutFolder) override;
  bool CallGlobal(const char* name) override;
  bool EvaluateToTrue(const std::wstring& source, const char* fileName) override;
  std::wstring GenerateAlbum(const std::vector<std::wstring>& chosenPaths, const std::wstring& settingsText,
                             const SAlbum& album, const std::wstring& templateFolder,
                             const std::wstring& outputFolder) override;

  ScriptHost& Host() const { return *m_host; }
  const FileConfinement& GetConfinement() const { return m_confinement; }
  JSObject* GetGlobalObject() const { return m_global ? m_global->get() : nullptr; }
  // A new object of a gallery script class by its constructor; null when it cannot be made.
  JSObject* ConstructObject(const char* className);
  // Reports what ended a failed evaluation or call (the cancel text, the pending exception or
  // nothing) and clears it, so the failure cannot be caught.
  void ReportFailure();

  // The runtime of the context.
  static GalleryRuntime* Of(JSContext* cx) { return static_cast<GalleryRuntime*>(JS_GetContextPrivate(cx)); }

 private:
  static bool InterruptHandler(JSContext* cx);
  static void WarningReporter(JSContext* cx, JSErrorReport* report);
  void ReportException(JS::HandleValue exception, JSErrorReport* report);
  // What BuildGlobalObject and GenerateAlbum do, which may throw.
  bool MakeGlobalObject(const std::wstring& templateFolder, const std::wstring& tempOutFolder);
  std::wstring RunGenerateAlbum(const std::vector<std::wstring>& chosenPaths, const std::wstring& settingsText,
                                const SAlbum& album, const std::wstring& templateFolder,
                                const std::wstring& outputFolder);
  // Evaluates the source as the file; the completion value in result.
  bool Evaluate(const std::wstring& source, const char* fileName, JS::MutableHandleValue result);
  bool CallGlobal(const char* name, const JS::HandleValueArray& args, JS::MutableHandleValue result);
  // A string list of the paths as the global property; null when it cannot be made (reported).
  JSObject* NewStringList(const std::vector<std::wstring>& paths, const char* property);
  bool FillGallery(const SGallery& gallery, CJSGallery* native);
  // The settings evaluated and the lists and the album made global; a list that cannot be made
  // is left out, false when the album or a gallery cannot be made.
  bool PassInputs(const std::vector<std::wstring>& chosenPaths, const std::wstring& settingsText, const SAlbum& album);

  JSContext* m_cx;
  ScriptHost* m_host;
  std::unique_ptr<kjs::InterruptWatchdog> m_watchdog;
  // Rooted for the life of the context, and let go before it ends.
  std::unique_ptr<JS::PersistentRootedObject> m_global;
  std::map<std::string, std::unique_ptr<JS::PersistentRootedObject>> m_constructors;
  // The template's own folders, which each run's folders start from, and those of the run.
  FileConfinement m_templateFolders;
  FileConfinement m_confinement;
};
