// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/app/kdrk_app.h"

#include <climits>
#include <clocale>
#include <filesystem>

#include "kba/cache_manager.h"
#include "kba/kim_icm.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "kdrk/app/hand_off.h"
#include "kdrk/app/host_link.h"
#include "kdrk/app/kdrk_dlg.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/utils/cache_store_path.h"
#include "klu/utils/language_loader.h"
#include "platform/com/unknown.h"
#include "platform/ui/messages.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace kdrk {

namespace {

// Starts the converter, runs its window modally and takes the libraries down again. StartAndRun
// drives it: InitInstance does the start-up and blocks in DoModal, then ExitInstance and Shutdown
// follow. Settings are read below one registry root, so the root has to be set before the first of
// them is loaded. The media context is opened before the dialog and lent to it, and is closed
// after the dialog has gone. A start that fails leaves its result in exit_code_, and Shutdown
// undoes just what was reached.
constexpr char kRegistryRoot[] = "Software\\KELVO\\Kelvo Lumiva 13";
constexpr wchar_t kGeneral[] = L"Preferences\\General";
constexpr wchar_t kIcm[] = L"Preferences\\ICM";
constexpr wchar_t kThumbnails[] = L"Preferences\\Thumbnails";
constexpr wchar_t kCache[] = L"Preferences\\Cache";

int LoadInt(const wchar_t* key, const wchar_t* name, int def, int low = INT_MIN, int high = INT_MAX) {
  return KbaLoadRegIntW(key, name, def, low, high, 0);
}

std::wstring LoadString(const wchar_t* key, const wchar_t* name) {
  wchar_t* text = KbaLoadRegStringW(key, name, L"", 0);
  std::wstring value = text ? text : L"";
  // The text is copied into value first, because the loaded string is freed here.
  KbaFreeLoadedStringW(text);
  return value;
}

}  // namespace

HWND LoadHandOffFile(const std::wstring& command_line, CKdrkDlg& dialog) {
  HandOff hand_off = ReadCommandLine(command_line);
  for (std::wstring& path : hand_off.paths) {
    const std::filesystem::path file(kp::WideToUtf8(path));
    // The path is made absolute from the current folder and tidied as text, without asking the
    // disk: in /home/u/pics, ../a.nef becomes /home/u/a.nef.
    if (file.is_relative()) path = kp::Utf8ToWide(std::filesystem::absolute(file).lexically_normal().string());
  }
  dialog.AddPhotos(hand_off.paths);
  if (!hand_off.focus.empty()) dialog.SetFocusPath(hand_off.focus);
  return FindHostFrame(hand_off.host_window);
}

CKdrkApp::CKdrkApp() = default;

CKdrkApp::~CKdrkApp() { Shutdown(); }

void CKdrkApp::SetCommandLine(int argc, char** argv) {
  command_line_ = argc > 1 ? kp::Utf8ToWide(argv[1]) : std::wstring();
}

BOOL CKdrkApp::InitInstance() {
  std::setlocale(LC_ALL, "");
  if (!kp::ui::RegisterStandardControlClasses()) {
    exit_code_ = 1;
    return FALSE;
  }
  KbaInit();
  LoadLanguageResourceDll("KLURes", &language_module_);
  // Templates and strings are loaded through the resource handle, so it must be the language
  // module before the dialog is made below.
  AfxSetResourceHandle(language_module_);
  CWinApp::InitInstance();
  if (KdaInit() != 1) {
    exit_code_ = 1;
    return FALSE;
  }
  // Tells Shutdown that KdaDone is owed; after a failed KdaInit it is left out.
  media_started_ = true;
  // Must come before the first LoadInt and before the dialog is constructed, as its constructor
  // already reads the pane flags from the registry.
  KbaSetRegRoot(kRegistryRoot);
  CCommandTable::Initialize();
  theThemeManager.Initialize(LoadInt(kGeneral, L"UIColorTheme", 3), 0, 100, 0);
  theThemeManager.SetIconColorAdjustment(LoadInt(kGeneral, L"ToolBarSaturation", 100),
                                         LoadInt(kGeneral, L"ToolBarContrast", 0));
  ApplyColourManagement();
  thumb_x_ = LoadInt(kThumbnails, L"SizeX", 120, 48, 250);
  thumb_y_ = LoadInt(kThumbnails, L"SizeY", 90, 48, 250);
  cache_size_ = LoadInt(kCache, L"CacheSize", 5000, 1000, 100000);
  cache_format_ = LoadInt(kCache, L"CacheFormat", 0);
  cache_compression_ = LoadInt(kCache, L"CacheCompression", 75);
  OpenMediaContext();
  CKdrkDlg dialog;
  m_pMainWnd = &dialog;
  DeclareRawConverterMessages();
  // The host reaches the converter's window only once its dialogs are published.
  if (!command_line_.empty() && PublishConverterWindows()) host_ = LoadHandOffFile(command_line_, dialog);
  else if (!command_line_.empty()) LoadHandOffFile(command_line_, dialog);
  // The photos were added while the dialog had no window, so they are waiting in it; the context
  // has to be set before DoModal, whose set-up registers the thumbnail notifications with it.
  dialog.SetMediaContext(context_);
  dialog.SetHostWindow(host_);
  dialog.DoModal();
  // The dialog is a local of this method, so the application's pointer to it is cleared before it
  // goes out of scope.
  m_pMainWnd = nullptr;
  return FALSE;
}

void CKdrkApp::ApplyColourManagement() {
  // The value in force serves as the default, so a missing setting changes nothing; the intent
  // below works the same way.
  KimICMSetUseICM(KbaLoadRegBOOLW(kIcm, L"ICM", KimICMGetUseICM(), 0));
  KimICMSetIntent(static_cast<DWORD>(LoadInt(kIcm, L"Intent", static_cast<int>(KimICMGetIntent()))));
  const wchar_t* current = KimICMGetMonitorProfilePath();
  const std::wstring monitor = LoadString(kIcm, L"Monitor");
  // An empty setting keeps the profile in use, and one equal to the current path is not set again.
  if (!monitor.empty() && (!current || monitor != current)) KimICMSetMonitorProfilePath(monitor.c_str());
}

// The user-interface thread's media context with the shared thumbnail cache, and the catalogue
// indexing thread on it. A cache path that resolves to nothing is refused by the cache: the
// converter then runs without it.
void CKdrkApp::OpenMediaContext() {
  context_ = KdaContextCreate_V6W(0, 0);
  // Without a context the window still opens; the film strip then registers no media
  // notifications.
  if (!context_) return;
  KdaContextSetThumbnailSizes(context_, thumb_x_, thumb_y_);
  kp::ComPtr<IKluCacheManager> manager;
  if (SUCCEEDED(KdaContextGetCacheManager(context_, manager.Put()))) {
    const std::wstring path = ResolveThumbnailCachePath();
    manager->Open(path.c_str(), FALSE, cache_size_);
    manager->SetThumbnailFormat(cache_format_, cache_compression_);
  }
  // Indexing starts even when the cache manager could not be had.
  KluContextStartIndexingThread(context_);
}

int CKdrkApp::ExitInstance() {
  CCommandTable::Shutdown(false);
  return CWinApp::ExitInstance();
}

BOOL CKdrkApp::PreTranslateMessage(MSG* pMsg) {
  if ((pMsg->message == WM_MOUSEWHEEL || pMsg->message == WM_MOUSEHWHEEL) && ::GetCapture() == nullptr) {
    const POINT at{GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam)};
    const HWND under = ::WindowFromPoint(at);
    DWORD process = 0;
    // The window under the pointer must belong to this thread. The thread comparison comes first
    // because that call also fills in process, which the next test reads. A window that already is
    // the target takes the normal way.
    if (under && under != pMsg->hwnd && ::GetWindowThreadProcessId(under, &process) == GetCurrentThreadId() &&
        process == GetCurrentProcessId()) {
      ::SendMessageW(under, pMsg->message, pMsg->wParam, pMsg->lParam);
      return TRUE;
    }
  }
  return CWinApp::PreTranslateMessage(pMsg);
}

int CKdrkApp::StartAndRun() {
  InitInstance();
  // The result of InitInstance is not looked at: it is FALSE after a normal run too, and a failed
  // start shows in exit_code_.
  const int code = ExitInstance();
  Shutdown();
  return exit_code_ != 0 ? exit_code_ : code;
}

// Runs once although StartAndRun and the destructor both call it; down_ stops the second pass. The
// context is closed before KdaDone, as it belongs to the media layer, and the support library goes
// after both.
void CKdrkApp::Shutdown() {
  if (down_) return;
  down_ = true;
  if (context_) KdaContextClose(context_);
  context_ = nullptr;
  theThemeManager.Release();
  if (media_started_) KdaDone();
  KbaDone();
  if (language_module_) FreeLanguageResourceDll(language_module_);
  language_module_ = nullptr;
}

}  // namespace kdrk
