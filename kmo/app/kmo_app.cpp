// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/kmo_app.h"

#include <sys/stat.h>

#include <algorithm>
#include <clocale>

#include "kba/cache_manager.h"
#include "kba/file_sync.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/help_request.h"
#include "klu/utils/cache_store_path.h"
#include "klu/utils/language_loader.h"
#include "klu/utils/path_helpers.h"
#include "kmo/app/cmd_params.h"
#include "kmo/app/main_wizard.h"
#include "kmo/engine/menu_templates.h"
#include "platform/com/unknown.h"
#include "platform/shell/special_folders.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

constexpr char kMainApplicationRoot[] = "Software\\KELVO\\Kelvo Lumiva 13";
constexpr char kProgramRoot[] = "Software\\KELVO\\Kelvo Reel";
constexpr wchar_t kThumbnails[] = L"Preferences\\Thumbnails";
constexpr wchar_t kCache[] = L"Preferences\\Cache";
constexpr wchar_t kLocalDataFolder[] = L"/kelvo";
constexpr int kPathCapacity = 260;

// The size counts the terminator and must be at least 1, which both callers check first. With a
// size of 4, "abcdef" is stored as "abc" and a terminator.
void CopyCut(wchar_t* buffer, int size, const std::wstring& text) {
  const size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
  text.copy(buffer, length);
  buffer[length] = L'\0';
}

}  // namespace

// The numbers after each name are the default and then the lower and upper limit, so SizeX is 120
// when nothing is stored. The keys are relative, so the result depends on the registry root set at
// the time of the call.
SKmoSharedCache ReadSharedCacheSettings() {
  SKmoSharedCache settings;
  settings.thumbnailWidth = KbaLoadRegIntW(kThumbnails, L"SizeX", 120, 48, 250, 0);
  settings.thumbnailHeight = KbaLoadRegIntW(kThumbnails, L"SizeY", 90, 48, 250, 0);
  wchar_t cacheFile[kPathCapacity] = {};
  GetMainCacheFilePath(cacheFile, kPathCapacity);
  settings.cacheFile = cacheFile;
  settings.cacheSize = KbaLoadRegIntW(kCache, L"CacheSize", 5000, 1000, 100000, 0);
  settings.cacheFormat = KbaLoadRegIntW(kCache, L"CacheFormat", 0, 0, 0, 0);
  settings.cacheCompression = KbaLoadRegIntW(kCache, L"CacheCompression", 75, 0, 0, 0);
  return settings;
}

// Locking is given up only when the setting is 0 and the shared file name is empty.
bool KeepsFileLocking(int forceSync, const std::wstring& sharedCacheFile) {
  return forceSync != 0 || !sharedCacheFile.empty();
}

void GetMainCacheFilePath(wchar_t* buffer, int size) {
  if (!buffer || size <= 0) return;
  CopyCut(buffer, size, ResolveThumbnailCachePath());
}

// With a cache folder of /home/u/.cache and the name a.dat the result is
// /home/u/.cache/kelvo/a.dat. A null name gives the folder alone, with its closing slash.
void GetLocalDataFilePath(wchar_t* buffer, int size, const wchar_t* name) {
  if (!buffer || size <= 0) return;
  const std::wstring cache = kp::shell::CacheHomeFolder();
  std::wstring path;
  if (!cache.empty()) {
    const std::wstring folder = cache + kLocalDataFolder;
    ::mkdir(kp::WideToUtf8(cache).c_str(), 0700);
    ::mkdir(kp::WideToUtf8(folder).c_str(), 0700);
    struct stat info {};
    // The results of mkdir are not examined, since it also fails for a folder that already exists.
    // This test decides instead, and an empty path afterwards means the temporary folder is used.
    if (::stat(kp::WideToUtf8(folder).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) path = folder + L"/";
  }
  if (path.empty()) {
    wchar_t temporary[MAX_PATH] = {};
    // GetTempPathW ends its path with a separator, so the name can be appended directly.
    GetTempPathW(MAX_PATH, temporary);
    path = temporary;
  }
  CopyCut(buffer, size, path + (name ? name : L""));
}

BEGIN_MESSAGE_MAP(CKmoApp, CWinApp)
ON_COMMAND(CKmoMainWizard::kHelpCommand, OnHelp)
END_MESSAGE_MAP()

BOOL CKmoApp::InitInstance() {
  std::setlocale(LC_ALL, "");
  // Nothing that needs taking down has been started yet, so this early return has nothing to undo.
  if (!kp::ui::RegisterStandardControlClasses()) return FALSE;
  HMODULE language = nullptr;
  LoadLanguageResourceDll("KLURes", &language);
  // The language module becomes the resource source before any dialog is made.
  AfxSetResourceHandle(language);
  KbaInit();
  theThemeManager.Initialize(-1, -1, 100, 0);
  // The order of the two roots matters: the shared settings must be read before the switch, and
  // KmoForceSync after it, from the program's own root.
  KbaSetRegRoot(kMainApplicationRoot);
  const SKmoSharedCache shared = ReadSharedCacheSettings();
  KbaSetRegRoot(kProgramRoot);
  KdaInit();
  if (!KeepsFileLocking(KbaLoadRegIntW(L"", L"KmoForceSync", 0, 0, 0, 0), shared.cacheFile)) {
    KdaSyncDisableFileLocking(1);
  }
  wchar_t thumbnailCache[kPathCapacity] = {};
  if (!shared.cacheFile.empty()) {
    CopyCut(thumbnailCache, kPathCapacity, shared.cacheFile);
  } else {
    // The program's own thumbnail file is used only when the main application has none; the images
    // cache below is always its own.
    GetLocalDataFilePath(thumbnailCache, kPathCapacity, L"KmoThumbnailsCache.dat");
  }
  wchar_t imagesCache[kPathCapacity] = {};
  GetLocalDataFilePath(imagesCache, kPathCapacity, L"KmoImagesCache.dat");
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  kp::ComPtr<IKluCacheManager> manager;
  // A null context does not end the run: the cache set-up is skipped and the wizard still opens,
  // with a null appContext.
  if (context) {
    KdaContextSetThumbnailSizes(context, shared.thumbnailWidth, shared.thumbnailHeight);
    if (SUCCEEDED(KdaContextGetCacheManager(context, manager.Put()))) {
      manager->Open(thumbnailCache, FALSE, shared.cacheSize);
      manager->SetThumbnailFormat(shared.cacheFormat, shared.cacheCompression);
    }
  }
  {
    // The block ends the wizard and its project before the context is closed below, because the
    // project holds the context's pointer.
    CKmoMainWizard wizard;
    m_pMainWnd = &wizard;
    wizard.Project().appContext = context;
    wizard.Project().cCacheFolder = imagesCache;
    // The disc menu templates beside the program, the first one chosen.
    LoadMenuTemplates(wizard.Project(), LoadUtf8File(ProgramFolderPath() + L"/kmomenu.xml"));
    SelectMenuTemplate(wizard.Project(), 0);
    {
      // The parser object is gone before the wizard runs; what it took from the arguments has to
      // be in the project by then.
      CCmdParams params(&wizard.Project());
      ParseCommandLine(params, m_arguments);
    }
    wizard.DoModal();
    // The wizard is a local object, so the application must not keep its address past this block.
    m_pMainWnd = nullptr;
  }
  if (context) KdaContextClose(context);
  theThemeManager.Release();
  KbaDone();
  KdaDone();
  manager.Reset();
  FreeLanguageResourceDll(language);
  // FALSE tells the framework not to start a message loop, as the modal wizard has already run its
  // own.
  return FALSE;
}

void CKmoApp::OnHelp() { ShowNoHelpNotice(::GetActiveWindow()); }
