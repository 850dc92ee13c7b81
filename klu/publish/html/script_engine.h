// SPDX-License-Identifier: GPL-3.0-or-later
// The script host: one context on the JavaScript engine, the global object with the gallery
// API, the template's main.js, the files a run writes, the special-file rules, script errors
// reported to the progress display, and cancel through the interrupt callback.
#pragma once

#include <jsapi.h>
#include <js/ErrorReport.h>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "klu/publish/html/file_confinement.h"
#include "klu/publish/html/html_progress_sink.h"
#include "platform/win/types.h"

namespace kjs {
class InterruptWatchdog;
}

struct SSpecialFile {
  std::wstring dirMask;
  std::wstring fileMask;
  int mode = 0;
};

class JSEngine {
 public:
  JSEngine();
  ~JSEngine();
  JSEngine(const JSEngine&) = delete;
  JSEngine& operator=(const JSEngine&) = delete;

  BOOL CreateRuntime(CVirtHtmlProgressDlg* sink);
  void DestroyRuntime();
  void Cancel() { m_cancel = 1; }
  BOOL IsCancelled() const { return m_cancel != 0; }

  void AddOutputFile(const std::wstring& path);
  void AddOutputFolder(const std::wstring& path);
  void RemoveOutputFile(const std::wstring& path);
  void SetSpecialFile(const std::wstring& dirMask, const std::wstring& fileMask, int mode);

  std::vector<std::wstring>& GetOutputList() { return m_outputList; }
  const std::list<SSpecialFile>& GetSpecialFiles() const { return m_specialFiles; }
  void ClearSpecialFiles() { m_specialFiles.clear(); }
  JSContext* GetContext() const { return m_cx; }
  CVirtHtmlProgressDlg* GetSink() const { return m_sink; }
  UINT GetScriptCodePage() const { return m_scriptCodePage; }
  UINT GetOutputCodePage() const { return m_outputCodePage; }
  const std::wstring& GetGpsLink() const { return m_gpsLink; }
  const FileConfinement& GetConfinement() const { return m_confinement; }

  // Logs one text through the sink.
  void Log(const std::wstring& text) const;
  // Logs a line "<kind> in '<file>' on line <n>: <message>"; errors are also shown in a box.
  void ReportProblem(const wchar_t* kind, const std::string& file, unsigned line, const std::wstring& message);
  // Reports what ended a failed evaluation or call (the cancel text, the pending exception or
  // nothing) and clears it, so the failure cannot be caught.
  void ReportFailure();
  // A message box over the sink's window: the application's title when the caption is empty,
  // the warning icon added to question-like boxes without one; the button chosen. Tests put
  // their own box in place.
  using MessageBoxFunction = std::function<int(HWND owner, const std::wstring& text, UINT type,
                                               const std::wstring& caption)>;
  void SetMessageBox(MessageBoxFunction show) { m_messageBox = std::move(show); }
  int ShowMessage(const std::wstring& text, UINT type, const std::wstring& caption = std::wstring()) const;
  // The suite's open or save dialog over the application's main window, starting in the
  // current folder with the name proposed and the filter ("|" separated pairs); the chosen
  // path, or an empty one on Cancel. Tests put their own answer in place.
  using FileDialogFunction =
      std::function<std::wstring(bool open, const std::wstring& name, const std::wstring& filter, DWORD flags)>;
  void SetFileDialog(FileDialogFunction ask) { m_fileDialog = std::move(ask); }
  std::wstring AskForFile(bool open, const std::wstring& name, const std::wstring& filter, DWORD flags) const;

  // The engine of the context.
  static JSEngine* Of(JSContext* cx) { return static_cast<JSEngine*>(JS_GetContextPrivate(cx)); }

 protected:
  std::vector<std::wstring> m_outputList;
  std::list<SSpecialFile> m_specialFiles;
  JSContext* m_cx = nullptr;
  CVirtHtmlProgressDlg* m_sink = nullptr;
  std::atomic<int> m_cancel{0};
  UINT m_scriptCodePage = 0;
  UINT m_outputCodePage = 0;
  std::wstring m_gpsLink;
  FileConfinement m_confinement;
  bool m_cancelReported = false;

  // Hooks for what the host keeps of the engine and must let go before the context ends.
  virtual void ReleaseScriptState() {}

 private:
  static bool InterruptHandler(JSContext* cx);
  static void WarningReporter(JSContext* cx, JSErrorReport* report);
  void ReportException(JS::HandleValue exception, JSErrorReport* report);

  std::unique_ptr<kjs::InterruptWatchdog> m_watchdog;
  MessageBoxFunction m_messageBox;
  FileDialogFunction m_fileDialog;
};

// The gallery tree and album description that a run hands to the script.
struct SGallery {
  int value = 1;
  std::wstring relativePath;
  std::vector<SGallery*> subGalleries;  // not owned
};

struct SAlbum {
  int albumMode = 0;
  int currentIsRoot = 1;
  std::wstring rootPath;
  std::wstring outputPath;
  std::wstring currentRelativePath;
  SGallery rootGallery;
};

// Marks the galleries whose relative path is the album's current one (null: from the root).
void MarkCurrentGallery(SAlbum& album, SGallery* gallery);

struct ScriptClasses;
class CJSGallery;

class CHTMLEngine : public JSEngine {
 public:
  CHTMLEngine();
  virtual ~CHTMLEngine();

  BOOL LoadTemplate(const std::wstring& templateFolder, CVirtHtmlProgressDlg* sink);
  std::wstring GenerateAlbum(const std::vector<std::wstring>& chosenPaths, const std::wstring& settingsText,
                             const std::wstring& outputFolder, UINT outputCodePage, HWND owner, BOOL showLog,
                             const SAlbum& album, const std::wstring& gpsLink);
  BOOL PassInputs(const std::vector<std::wstring>& chosenPaths, const std::wstring& settingsText, const SAlbum& album);
  BOOL FillGallery(const SGallery& gallery, CJSGallery* native);

  JSObject* GetGlobalObject() const { return m_global ? m_global->get() : nullptr; }
  const std::wstring& GetTemplateFolder() const { return m_templateFolder; }
  const std::wstring& GetTempOutFolder() const { return m_tempOutFolder; }
  // A new object of a gallery script class by its constructor; null when it cannot be made.
  JSObject* ConstructObject(const char* className);

 protected:
  void ReleaseScriptState() override;

 private:
  bool BuildGlobalObject();
  // Evaluates the source as the file; the completion value in result.
  bool Evaluate(const std::wstring& source, const char* fileName, JS::MutableHandleValue result);
  bool CallGlobal(const char* name, const JS::HandleValueArray& args, JS::MutableHandleValue result);
  JSObject* NewStringList(const std::vector<std::wstring>& paths, const char* property);

  std::unique_ptr<JS::PersistentRootedObject> m_global;
  std::unique_ptr<ScriptClasses> m_classes;
  std::wstring m_templateFolder;
  std::wstring m_tempOutFolder;
};
