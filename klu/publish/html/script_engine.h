// SPDX-License-Identifier: GPL-3.0-or-later
// The script host: one context on the JavaScript engine (in the engine's module, loaded with
// the first context), the template's main.js, the files a run writes, the special-file rules,
// script errors reported to the progress display, and cancel.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "klu/publish/html/html_progress_sink.h"
#include "klu/publish/html/script_host.h"
#include "platform/win/types.h"

struct SSpecialFile {
  std::wstring dirMask;
  std::wstring fileMask;
  int mode = 0;
};

class JSEngine : public ScriptHost {
 public:
  JSEngine();
  virtual ~JSEngine();
  JSEngine(const JSEngine&) = delete;
  JSEngine& operator=(const JSEngine&) = delete;

  // A new context for the thread; FALSE when the engine is not available (its module or the
  // engine's library missing) or the thread has a context already.
  BOOL CreateRuntime(CVirtHtmlProgressDlg* sink);
  void DestroyRuntime();
  void Cancel() { m_cancel = 1; }
  BOOL IsCancelled() const override { return m_cancel != 0; }

  void AddOutputFile(const std::wstring& path) override;
  void AddOutputFolder(const std::wstring& path) override;
  void RemoveOutputFile(const std::wstring& path) override;
  void SetSpecialFile(const std::wstring& dirMask, const std::wstring& fileMask, int mode) override;

  std::vector<std::wstring>& GetOutputList() { return m_outputList; }
  const std::list<SSpecialFile>& GetSpecialFiles() const { return m_specialFiles; }
  void ClearSpecialFiles() { m_specialFiles.clear(); }
  JSContext* GetContext() const { return m_runtime ? m_runtime->GetContext() : nullptr; }
  CVirtHtmlProgressDlg* GetSink() const override { return m_sink; }
  UINT GetScriptCodePage() const override { return m_scriptCodePage; }
  UINT GetOutputCodePage() const override { return m_outputCodePage; }
  const std::wstring& GetGpsLink() const override { return m_gpsLink; }

  void Log(const std::wstring& text) const override;
  void ReportProblem(const wchar_t* kind, const std::string& file, unsigned line,
                     const std::wstring& message) override;
  // Pumps the window's messages while the sink's window is open; false once cancelled.
  bool ContinueScript() override;
  // A message box over the sink's window: the application's title when the caption is empty,
  // the warning icon added to question-like boxes without one; the button chosen. Tests put
  // their own box in place.
  using MessageBoxFunction = std::function<int(HWND owner, const std::wstring& text, UINT type,
                                               const std::wstring& caption)>;
  void SetMessageBox(MessageBoxFunction show) { m_messageBox = std::move(show); }
  int ShowMessage(const std::wstring& text, UINT type, const std::wstring& caption) const override;
  // The suite's open or save dialog over the application's main window, starting in the
  // current folder with the name proposed and the filter ("|" separated pairs); the chosen
  // path, or an empty one on Cancel. Tests put their own answer in place.
  using FileDialogFunction =
      std::function<std::wstring(bool open, const std::wstring& name, const std::wstring& filter, DWORD flags)>;
  void SetFileDialog(FileDialogFunction ask) { m_fileDialog = std::move(ask); }
  std::wstring AskForFile(bool open, const std::wstring& name, const std::wstring& filter, DWORD flags) const override;

 protected:
  std::vector<std::wstring> m_outputList;
  std::list<SSpecialFile> m_specialFiles;
  std::unique_ptr<ScriptRuntime> m_runtime;
  CVirtHtmlProgressDlg* m_sink = nullptr;
  std::atomic<int> m_cancel{0};
  UINT m_scriptCodePage = 0;
  UINT m_outputCodePage = 0;
  std::wstring m_gpsLink;
  bool m_cancelReported = false;

 private:
  MessageBoxFunction m_messageBox;
  FileDialogFunction m_fileDialog;
};

// Marks the galleries whose relative path is the album's current one (null: from the root).
void MarkCurrentGallery(SAlbum& album, SGallery* gallery);

class CHTMLEngine : public JSEngine {
 public:
  CHTMLEngine();
  virtual ~CHTMLEngine();

  BOOL LoadTemplate(const std::wstring& templateFolder, CVirtHtmlProgressDlg* sink);
  std::wstring GenerateAlbum(const std::vector<std::wstring>& chosenPaths, const std::wstring& settingsText,
                             const std::wstring& outputFolder, UINT outputCodePage, HWND owner, BOOL showLog,
                             const SAlbum& album, const std::wstring& gpsLink);

  const std::wstring& GetTemplateFolder() const { return m_templateFolder; }
  const std::wstring& GetTempOutFolder() const { return m_tempOutFolder; }

 private:
  std::wstring m_templateFolder;
  std::wstring m_tempOutFolder;
};
