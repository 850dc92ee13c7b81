// SPDX-License-Identifier: GPL-3.0-or-later
// Where the gallery's script host meets the module that holds the JavaScript engine
// (libkluscript.so beside the program's libraries). The host (CHTMLEngine) keeps a run's
// lists, rules, code pages and progress sink, and loads the module when it first makes a
// context. The module holds all the code that calls the engine: its contexts, the global
// object and the classes of the gallery API. Each side reaches the other only through the
// abstract classes and the table of program functions below, so the program maps the engine
// only when a template's script is about to run, and the module holds no copy of the
// program's own code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "klu/publish/html/gallery_text.h"
#include "platform/win/types.h"

struct JSContext;
struct tagKdaContext;
class CVirtHtmlProgressDlg;

#define KLU_SCRIPT_MODULE "libkluscript.so"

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

// What the gallery API and the engine's hooks ask of the host that runs the script.
class ScriptHost {
 public:
  // Logs one text through the sink.
  virtual void Log(const std::wstring& text) const = 0;
  // Logs a line "<kind> in '<file>' on line <n>: <message>"; errors are also shown in a box.
  virtual void ReportProblem(const wchar_t* kind, const std::string& file, unsigned line,
                             const std::wstring& message) = 0;
  // A message box over the sink's window; the button chosen.
  virtual int ShowMessage(const std::wstring& text, UINT type, const std::wstring& caption) const = 0;
  // The suite's open or save dialog; the chosen path, or an empty one on Cancel.
  virtual std::wstring AskForFile(bool open, const std::wstring& name, const std::wstring& filter,
                                  DWORD flags) const = 0;
  virtual void AddOutputFile(const std::wstring& path) = 0;
  virtual void AddOutputFolder(const std::wstring& path) = 0;
  virtual void RemoveOutputFile(const std::wstring& path) = 0;
  virtual void SetSpecialFile(const std::wstring& dirMask, const std::wstring& fileMask, int mode) = 0;
  virtual BOOL IsCancelled() const = 0;
  // Asked while a script runs: lets the progress window work; false once the run is cancelled.
  virtual bool ContinueScript() = 0;
  virtual CVirtHtmlProgressDlg* GetSink() const = 0;
  virtual UINT GetScriptCodePage() const = 0;
  virtual UINT GetOutputCodePage() const = 0;
  virtual const std::wstring& GetGpsLink() const = 0;

 protected:
  ~ScriptHost() = default;
};

// One context of the engine with the gallery API, as the host drives it. Made by the module
// for a host, on the thread that runs the host's scripts; deleting it ends the context. No C++
// exception leaves its calls, not even one thrown by the host's own functions that it calls:
// each gives its failure (false, an empty text) instead.
class ScriptRuntime {
 public:
  virtual ~ScriptRuntime() = default;

  virtual JSContext* GetContext() const = 0;
  // The global object with the gallery API and its classes; its scripts read below the
  // template folder and write below the temporary output folder.
  virtual bool BuildGlobalObject(const std::wstring& templateFolder, const std::wstring& tempOutFolder) = 0;
  // Calls the global function without arguments; false when it failed (the failure reported).
  virtual bool CallGlobal(const char* name) = 0;
  // Evaluates the source as the file; true only when it completed with the value true.
  virtual bool EvaluateToTrue(const std::wstring& source, const char* fileName) = 0;
  // One run: the settings evaluated, the chosen paths and the album handed to the script,
  // which may then write below the output folder, and its GenerateAlbum called with both
  // folders; the text that it returned, empty when it failed or was not called because its
  // album could not be handed to it.
  virtual std::wstring GenerateAlbum(const std::vector<std::wstring>& chosenPaths, const std::wstring& settingsText,
                                     const SAlbum& album, const std::wstring& templateFolder,
                                     const std::wstring& outputFolder) = 0;
};

// The program's functions that the gallery API calls, handed to the module when it starts.
struct ScriptProgramFunctions {
  std::wstring (*ReplaceAll)(std::wstring text, const std::wstring& search, const std::wstring& replacement);
  std::wstring (*SafeHtml)(const std::wstring& text);
  std::wstring (*GetFilePath)(const std::wstring& path);
  std::wstring (*StripFilePath)(const std::wstring& path);
  std::wstring (*GetFileName)(const std::wstring& path);
  std::wstring (*GetFileExt)(const std::wstring& path);
  std::wstring (*StripFileExt)(const std::wstring& path);
  std::wstring (*ForceSlash)(const std::wstring& path);
  std::wstring (*StripSlash)(const std::wstring& path);
  std::wstring (*ReturnPath)(const std::wstring& relativePath);
  std::wstring (*CharsetName)(UINT codePage);
  std::wstring (*IntToStr)(int32_t value, int32_t digits);
  std::wstring (*HexColor)(int32_t colour);
  int32_t (*RgbColor)(int32_t red, int32_t green, int32_t blue);
  gallery::Bounds (*RotatedBounds)(double angle, int32_t width, int32_t height);
  gallery::Bounds (*BoundsBeforeRotate)(double angle, int32_t width, int32_t height);
  std::wstring (*RotatedImageMap)(int32_t width, int32_t height, double angle, int32_t x, int32_t y);
  std::wstring (*DecodeText)(const std::string& bytes, UINT codePage);
  std::string (*EncodeText)(const std::wstring& text, UINT codePage);
  std::string (*LoadFileBytes)(int fd);
  std::wstring (*LoadText)(UINT id);
  std::wstring (*LoadTextFilled)(UINT id, std::initializer_list<std::wstring> values);
  tagKdaContext* (*GetAppMediaContext)();
  // The MD5 digest of the bytes, and of what the descriptor reads to its end (empty when a
  // read fails).
  std::wstring (*BytesMd5)(const std::string& bytes);
  std::wstring (*DescriptorMd5)(int fd);
};

// The table of the program's own functions above.
const ScriptProgramFunctions& ScriptProgramTable();

extern "C" {
// Starts the engine for the process and keeps the program's functions; later calls answer as
// the first. 0 when the engine cannot start, and for a null table, which is not kept.
int KluScriptStart(const ScriptProgramFunctions* functions);
// A new context for the host on the calling thread; null when the thread has one already or
// the engine cannot make one.
ScriptRuntime* KluScriptNewRuntime(ScriptHost* host);
}
