// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script_engine.h"

#include <algorithm>
#include <cstdlib>

#include "klu/publish/html/publish_file_utils.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"
#include "platform/win/library_functions.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace {

// Hosts a gallery template's JavaScript and answers what the script asks for while it runs.
// LoadTemplate makes the runtime, builds its global object and evaluates main.js; GenerateAlbum
// then runs the script on that same runtime, which calls back into JSEngine to log, record output
// paths, show boxes and ask whether to go on. The cancel flag, the sink pointer and the output
// list are the state these callbacks share. The output list and the special-file rules carry over
// from one run to the next until the owner empties them.
constexpr UINT kCancelledText = 30724;
constexpr UINT kOutputFileText = 30749;
constexpr UINT kOutputFolderText = 30743;
constexpr UINT kRemovedFileText = 30744;

#define KLU_SCRIPT_FUNCTIONS(X) X(KluScriptStart) X(KluScriptNewRuntime)
struct ScriptModuleFunctions {
  KLU_SCRIPT_FUNCTIONS(KP_FUNCTION_SLOT)
};
KP_FUNCTION_TABLE(ScriptModuleFunctions, ScriptModule, KLU_SCRIPT_FUNCTIONS, L"" KLU_SCRIPT_MODULE)

// The engine's module with the engine started; null when either is not available.
const ScriptModuleFunctions* StartedScriptModule() {
  // The static local loads and starts the module once per process; a failure is kept as null too,
  // so later contexts fail at once without another try.
  static const ScriptModuleFunctions* const started = [] {
    const ScriptModuleFunctions* module = ScriptModule();
    return module && module->KluScriptStart(&ScriptProgramTable()) ? module : nullptr;
  }();
  return started;
}

std::wstring WithSlash(std::wstring folder) {
  // An empty folder would become "/", so LoadTemplate turns an empty name away before calling
  // this.
  if (folder.empty() || folder.back() != L'/') folder += L'/';
  return folder;
}

}  // namespace

JSEngine::JSEngine() = default;

// The runtime was made with this object as its host, so it ends here while all of JSEngine's
// members still exist. Left to member destruction, those declared after m_runtime, such as
// m_gpsLink, would go first.
JSEngine::~JSEngine() { DestroyRuntime(); }

BOOL JSEngine::CreateRuntime(CVirtHtmlProgressDlg* sink) {
  m_cancel = 0;
  m_cancelReported = false;
  m_sink = sink;
  const ScriptModuleFunctions* module = StartedScriptModule();
  // The new context is asked for before reset drops the old one, and the module gives null while
  // the thread has a context. Without DestroyRuntime first, a second call on the same thread
  // therefore ends with no runtime.
  if (module) m_runtime.reset(module->KluScriptNewRuntime(this));
  return m_runtime ? TRUE : FALSE;
}

void JSEngine::DestroyRuntime() { m_runtime.reset(); }

void JSEngine::Log(const std::wstring& text) const {
  if (m_sink) m_sink->AddLog(text.c_str());
}

void JSEngine::AddOutputFile(const std::wstring& path) {
  Log(LoadTextFilled(kOutputFileText, {path}));
  // Files and folders share this list, in the order first added and compared by exact text. A path
  // added twice is logged twice but listed once.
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
      // The pair of masks is the key: setting a known pair again changes its mode in place and
      // keeps its position in the list.
      rule.mode = mode;
      found = true;
    }
  }
  if (!found) m_specialFiles.push_back({dirMask, fileMask, mode});
}

int JSEngine::ShowMessage(const std::wstring& text, UINT type, const std::wstring& caption) const {
  const HWND owner = m_sink ? m_sink->GetWindow() : nullptr;
  // The replacement box receives the type after AppMessageBoxType has adjusted it, while
  // AppMessageBox takes the type as given.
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
  // Once cancelled, whatever the engine reports counts as a result of the stop: the first report
  // logs the cancelled text, later ones are dropped, and no box opens.
  if (IsCancelled()) {
    if (!m_cancelReported) Log(LoadText(kCancelledText));
    m_cancelReported = true;
    return;
  }
  const std::wstring text = std::wstring(kind) + L" in '" + kp::Utf8ToWide(file) + L"' on line " +
                            std::to_wstring(line) + L": " + message + L"\n";
  Log(text);
  // Only the exact kind "Error" opens a box; other kinds are just logged.
  if (std::wstring(kind) == L"Error") ShowMessage(text, MB_ICONERROR, std::wstring());
}

bool JSEngine::ContinueScript() {
  // Pumping comes before the flag is read, so a cancel handled by the pump stops the script at
  // this call and not at the next.
  if (m_sink && IsWindow(m_sink->GetWindow())) PumpMessages(nullptr, 0, 0);
  return !IsCancelled();
}

// Walks the tree depth first and gives each gallery it visits 1 or 0. With the current path "a/b",
// the gallery "a/b" gets 1 and a root with an empty path gets 0, leaving currentIsRoot 0.
// subGalleries must hold no null, because null means the root and would start the walk again
// without end.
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

CHTMLEngine::~CHTMLEngine() = default;

BOOL CHTMLEngine::LoadTemplate(const std::wstring& templateFolder, CVirtHtmlProgressDlg* sink) {
  // The earlier template's runtime goes even when the new folder name is empty; GenerateAlbum then
  // returns an empty text.
  DestroyRuntime();
  if (templateFolder.empty()) return FALSE;
  m_templateFolder = WithSlash(templateFolder);
  m_tempOutFolder = m_templateFolder + L"temp_out/";
  CreateFolderTree(m_tempOutFolder);
  if (!CreateRuntime(sink) || !m_runtime->BuildGlobalObject(m_templateFolder, m_tempOutFolder)) return FALSE;
  // A failed InitEnv does not stop the load by itself; it does so only when the run was cancelled
  // as well.
  if (!m_runtime->CallGlobal("InitEnv") && IsCancelled()) return FALSE;
  // The code page has to be known before main.js is decoded. A file holding "1252" gives 1252, and
  // text that does not start with a number gives 0.
  m_scriptCodePage = static_cast<UINT>(std::atoi(ReadTextFile(m_templateFolder + L"encoding").c_str()));
  const std::wstring source = DecodeText(ReadTextFile(m_templateFolder + L"main.js"), m_scriptCodePage);
  return m_runtime->EvaluateToTrue(source, "main.js") ? TRUE : FALSE;
}

std::wstring CHTMLEngine::GenerateAlbum(const std::vector<std::wstring>& chosenPaths, const std::wstring& settingsText,
                                        const std::wstring& outputFolder, UINT outputCodePage, HWND owner,
                                        BOOL showLog, const SAlbum& album, const std::wstring& gpsLink) {
  // Clears a cancel left from loading or an earlier run. This must come before Begin hands the
  // engine to the sink, or a cancel made from then on would be lost.
  m_cancel = 0;
  m_cancelReported = false;
  if (m_sink) m_sink->Begin(this, owner, showLog);
  m_outputCodePage = outputCodePage;
  m_gpsLink = gpsLink;
  std::wstring result;
  if (m_runtime) result = m_runtime->GenerateAlbum(chosenPaths, settingsText, album, m_templateFolder, outputFolder);
  if (m_sink) {
    m_sink->Finish();
    // The result is ready by now, but the call returns only after the window is closed; the pump
    // lets that window handle its messages meanwhile.
    while (!m_sink->IsClosed()) {
      PumpMessages(nullptr, 0, 0);
      Sleep(0);
    }
    m_sink->Close();
  }
  return result;
}
