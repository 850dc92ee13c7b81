// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/app/klu_app.h"

#include "kba/archive.h"
#include "kba/debug_log.h"
#include "kba/kim_settings.h"
#include "kba/components.h"
#include "kba/media_context.h"
#include "kba/orv_global.h"
#include "kba/prepared_listing.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "kba/system_disk.h"
#include "kba/vector_formats.h"
#include "kbadlgs/library.h"
#include "klu/acquire/capture/screen_capture_controller.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/vector_editor_global_section.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/notice/notice_dialog.h"
#include "klu/editor/plugin_scanner.h"
#include "klu/publish/memory_image_protocol.h"
#include "klu/shell/app/help_topics.h"
#include "klu/shell/app/idle_processing.h"
#include "klu/shell/app/running_instance.h"
#include "klu/shell/files/exit_deletions.h"
#include "klu/shell/frame/frame_module_host.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/help_request.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/services/document_classes.h"
#include "klu/shell/shell_helpers.h"
#include "klu/shell/updater_start.h"
#include "klu/utils/language_loader.h"
#include "klu/utils/wait_cursor.h"
#include "klu/viewer/shared_preview.h"
#include "klu/wizards/first_run/first_run.h"
#include "platform/com/com.h"
#include "platform/gdi/bitmap.h"
#include "platform/shell/system_image_list.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/messages.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/sysmetrics.h"
#include "platform/win/clock.h"
#include "platform/win/module.h"
#include "platform/win/process.h"
#include "platform/win/resource.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

constexpr char kRegistryRoot[] = "Software\\KELVO\\Kelvo Lumiva 13";
constexpr wchar_t kPreferences[] = L"Preferences";
constexpr wchar_t kGeneral[] = L"Preferences\\General";
constexpr wchar_t kArchiveDefragment[] = L"OfflineArchiveDefragment";
constexpr wchar_t kWindows[] = L"Windows";

// Texts of the language module.
constexpr UINT kTitleText = 100;
constexpr UINT kDiskFullText = 30927;
constexpr UINT kComponentsMissingText = 31838;
// The element of the component descriptions that lists the tool plug-ins.
constexpr char kToolPluginElement[] = "KdaToolPlugin";
constexpr UINT kDiskLowQuestion = 30928;
constexpr UINT kCompactionFailedFormat = 30929;
constexpr UINT kCompactionDoneText = 30931;
constexpr UINT kCompactionDiskFullText = 30932;
constexpr UINT kCompactionQuestion = 30933;
constexpr UINT kDatabaseDriverNotice = 30816;
constexpr UINT kColorDepthNotice = 30817;
constexpr UINT kNoticeLink = 30820;
constexpr wchar_t kNoticeKey[] = L"InstallSomethingDlg";
// The notices of a fault that ended the last run, in the application and in the media
// services, with their link.
constexpr UINT kApplicationFaultNotice = 30292;
constexpr UINT kMediaFaultNotice = 30290;
constexpr UINT kFaultNoticeLink = 30295;
constexpr UINT kFaultNoticeLinkText = 30296;

constexpr uint64_t kDiskStopMB = 20;
constexpr uint64_t kDiskAskMB = 40;

DWORD g_constructedTick = 0;
DWORD g_lastLogTick = 0;

void ShutdownLine(const wchar_t* text) { Kba::DebugLogPrintW(Kba::DltAppShutdown, text); }

int LoadGeneralInt(const wchar_t* name, int def) {
  return KbaLoadRegIntW(kGeneral, name, def, INT32_MIN, INT32_MAX, 0);
}
int LoadRootInt(const wchar_t* name, int def) { return KbaLoadRegIntW(L"", name, def, INT32_MIN, INT32_MAX, 0); }

CString Text(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text;
}

int ScreenBitsPerPixel() {
  const HDC screen = GetDC(nullptr);
  const int bits = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  return bits;
}

// The dialogs library's look follows the application's when the library is loaded.
template <typename Function>
Function DialogsLibraryExport(const char* name) {
  HMODULE library = GetModuleHandleW(L"KBADLGS.DLL");
  return library ? reinterpret_cast<Function>(GetProcAddress(library, name)) : nullptr;
}

}  // namespace

void LogStartupTime(const wchar_t* label) {
  const DWORD now = GetTickCount();
  Kba::DebugLogPrintFW(Kba::DltStartupTimeLog, L"DltStartupTimeLog-%s StartDelta: %ims, LastDelta: %ims\n", label,
                       static_cast<int>(now - g_constructedTick), static_cast<int>(now - g_lastLogTick));
  g_lastLogTick = now;
}

// ---- The process reference ----

CKluApp::ProcessReference::ProcessReference() : thread_(GetCurrentThreadId()) {}

HRESULT CKluApp::ProcessReference::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_INVALIDARG;
  if (iid != IID_IUnknown) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  *object = static_cast<IUnknown*>(this);
  return S_OK;
}

ULONG CKluApp::ProcessReference::AddRef() { return ++count_; }

ULONG CKluApp::ProcessReference::Release() {
  const ULONG left = --count_;
  if (left == 0) PostThreadMessageW(thread_, WM_NULL, 0, 0);
  return left;
}

void CKluApp::ProcessReference::WaitForHolders() {
  if (!ownDropped_) {
    ownDropped_ = true;
    if (Release() == 0) return;
  }
  MSG msg{};
  while (count_.load() > 0 && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// ---- Construction and destruction ----

CKluApp::CKluApp() {
  g_constructedTick = g_lastLogTick = GetTickCount();
  LogStartupTime(L"CKluApp::CKluApp()");
  // Other processes may look for a running instance by this name; nothing tests it here.
  m_hRunningMutex = CreateMutexW(nullptr, FALSE, L"KLU13RunningMutex");
  CThreadList::SetApplication(&m_webFetchThreads);
}

CKluApp::~CKluApp() {
  CThreadList::SetApplication(nullptr);
  if (m_hLanguageModule != nullptr) FreeLanguageResourceDll(m_hLanguageModule);
  if (m_hRunningMutex != nullptr) CloseHandle(m_hRunningMutex);
  if (KbaLoadRegBOOLW(kPreferences, L"KdaTerm_CKDAAppTerminateProcess", 0, 0)) TerminateProcess(GetCurrentProcess(), 0);
  m_processReference.WaitForHolders();
}

// ---- Start-up ----

BOOL CKluApp::EndStart(int exitCode) {
  m_nStartExitCode = exitCode;
  return FALSE;
}

void CKluApp::SetCommandLine(int argc, char** argv) {
  m_arguments.clear();
  for (int i = 1; i < argc; ++i) m_arguments.push_back(kp::Utf8ToWide(argv[i]));
}

void CKluApp::ParseCommandLine() { ::ParseCommandLine(m_arguments, *this); }

BOOL CKluApp::InitInstance() {
  LogStartupTime(L"CKluApp::InitInstance() - Begin");
  m_textWarmUp.Start();
  if (!StartLibraries()) return EndStart(1);
  ParseCommandLine();
  if (HandOffToRunningInstance(*this)) return EndStart(0);
  // The pixel memory of the main window's first frame is faulted in on a thread of its own while
  // the start goes on: about five screens, for the surfaces the frame has on its way to its
  // placed size and the buffers of its placement's paint and of the redraw after it, and one
  // more for the thumbnails of the browser's first page, read from the disk cache.
  kp::gdi::FaultInPixelMemory(size_t{6} * 4 * static_cast<size_t>(GetSystemMetrics(SM_CXSCREEN)) *
                              static_cast<size_t>(GetSystemMetrics(SM_CYSCREEN)));
  // The browser's start folder is listed on a worker while the window is made, and the 256-pixel
  // system icons are made, which the thumbnail view's first drawing asks for (to find them too
  // large for its cells and take a smaller size).
  if (m_nStartMode == kStartBrowser && !m_strStartPath.empty()) {
    KluPrepareFolderListingW(m_strStartPath.c_str());
    kp::shell::MakeSystemImageListAhead(SHIL_JUMBO);
  }
  if (!CheckResources()) return EndStart(1);
  if (LoadRootInt(L"KimMode", 0) > 0) KimSetOperatingMode(LoadRootInt(L"KimMode", 0));
  // The page engine and its plug-ins come first: the media layer learns at its start which
  // files the engine opens as documents (the packages among them).
  if (!CreateComponents()) return EndStart(1);
  if (KdaInit() != 1) return EndStart(1);
  ApplyEngineOptions();
  KbaDlgsSetAppName(m_strTitle.c_str());
  KimSetApplicationName(m_strTitle.c_str());
  KVLInitLibraries();
  KimSetMessageCallback(KluMessageCallback);
  SetHelpTopicOpener(ShowHelpTopic);
  InitializeLook();
  RegisterWithTheSystem();
  CCommandTable::Initialize();
  LogStartupTime(L"CKluApp::InitInstance() - Position 1");
  if (!ComponentEngineWorks()) {
    AppMessageBoxId(nullptr, kComponentsMissingText, MB_OK | MB_ICONERROR, -1);
    TerminateProcess(GetCurrentProcess(), 1);
  }
  // The first start's wizard, and the settings it takes over, come before the options are read.
  RunFirstRunWizard(nullptr, FALSE);
  OpenMediaContext();
  KluContextStartIndexingThread(m_pContext);
  LogStartupTime(L"CKluApp::InitInstance() - Position 2");
  if (StartModeStartsPluginScanner(m_nStartMode)) StartPlugInScan(m_coordinator.GetPluginPathList());
  OsdSetKdaContext(m_pContext);
  OfferArchiveCompaction();
  theThemeManager.SetIconColorAdjustment(LoadGeneralInt(L"ToolBarSaturation", 100),
                                         LoadGeneralInt(L"ToolBarContrast", 0));
  // The icon strips that the frame's bars draw, and the marks that the browser's first thumbnails
  // carry, are decoded while the frame is made.
  theThemeManager.DecodePicturesAhead(m_coordinator.GetLargeIcons());
  LoadPluginMenuItems(m_pPluginMenuItems);
  SetAppPluginMenuItems(&m_pPluginMenuItems);
  m_terminationWatch.Start();
  RegisterMemoryImageProtocol();
  if (!CreateMainFrame()) return EndStart(1);
  m_terminationWatch.SetTarget(m_pFrame->GetSafeHwnd());
  // F8 held while the frame appears forgets every stored window placement.
  if (GetKeyState(VK_F8) < 0) KbaDeleteRegKeyW(nullptr, kWindows);
  LogStartupTime(L"CKluApp::InitInstance() - Position 3");
  // A start in acquire mode on a volume imports it once the browser has opened its folder.
  if (m_nStartMode == kStartAcquire && !m_strStartPath.empty()) {
    SetStartVolumeImport([this, root = m_strStartPath] {
      m_volumeMonitor.RunOffer([&] { m_pFrame->OnRemovableVolume(root.c_str(), FALSE, TRUE); });
      // The dialog ran before the frame's first whole paint: the frame is drawn again.
      ::RedrawWindow(m_pFrame->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    });
  }
  const BOOL result = RunStartMode();
  LogStartupTime(L"CKluApp::InitInstance() - Position 4");
  if (result) {
    ShowStartupNotices();
    InstallIdleHook();
    m_volumeMonitor.Create(
        m_pContext, [this] { return m_pFrame != nullptr && m_pFrame->GetSafeHwnd() != nullptr; },
        [this](const wchar_t* root) { m_pFrame->OnRemovableVolume(root, TRUE, FALSE); });
  } else {
    if (m_pMainWnd != nullptr) m_pMainWnd->SendMessage(WM_CLOSE);
    m_nStartExitCode = 0;
  }
  LogStartupTime(L"CKluApp::InitInstance() - Before return");
  return result;
}

// The controls, the language module, the support library, the settings root and
// a requested reset of the settings.
bool CKluApp::StartLibraries() {
  if (!kp::ui::RegisterStandardControlClasses()) return false;
  LoadLanguageResourceDll("KLURes", &m_hLanguageModule);
  AfxSetResourceHandle(m_hLanguageModule);
  KbaInit();
  KbaSetRegRoot(kRegistryRoot);
  ApplyLoadDefaultSettings();
  m_strTitle = Text(kTitleText).GetString();
  SetShellObjects(KluShellObjects{this, &m_coordinator, nullptr, nullptr});
  return true;
}

// The free space of the system disk, for the starts that open the browser or the
// editor; the viewer and the one-shot tasks skip it.
bool CKluApp::CheckResources() {
  if (!StartModeChecksDiskAndBrowser(m_nStartMode)) return true;
  const uint64_t free = KvdGetSystemDiskFreeSpaceInMB();
  if (free < kDiskStopMB) {
    AppMessageBoxId(nullptr, kDiskFullText, MB_OK | MB_ICONERROR, -1);
    return false;
  }
  if (free < kDiskAskMB) return AppMessageBoxId(nullptr, kDiskLowQuestion, MB_YESNO | MB_ICONWARNING, -1) == IDYES;
  return true;
}

void CKluApp::ApplyEngineOptions() {
  const int cpuAccel = LoadRootInt(L"CPUAccel", -1);
  if (cpuAccel == 0 || cpuAccel == 1) KimEnableCpuAccel(cpuAccel);
  KimSetAllow16BitsPerChannel(1);
  if (const int patch = LoadRootInt(L"KMPatch", 0); patch > 0) KimSetPreferMakernoteOverExif(patch);
  if (const int mode = LoadRootInt(L"FileToStream", -1); mode >= 0) KimSetFileToStreamMode(mode);
  if (const int decimals = LoadGeneralInt(L"FocalDecimals", -1); decimals >= 0) KimSetFocalLengthPrecision(decimals);
}

// The look object in the stored colour scheme, and the dialogs library's look with it.
void CKluApp::InitializeLook() {
  const int scheme = LoadGeneralInt(L"UIColorTheme", 3);
  const int toolBarBackground = LoadGeneralInt(L"ToolBarBGTheme", 0);
  theThemeManager.Initialize(scheme, toolBarBackground, 100, 0);
  theThemeManager.SetFilterPreviewTimer(LoadGeneralInt(L"FilterPreviewTimer", 300));
  using InitTheme = int (*)(int, int);
  if (auto init = DialogsLibraryExport<InitTheme>("KBADlgsInitTheme")) init(scheme, toolBarBackground);
}

// The still-image launch entry, the suite's page document and the offline archive's medium
// files; each is written only when it is missing or out of date.
void CKluApp::RegisterWithTheSystem() {
  RegisterStillImageLaunch();
  RegisterPageDocument();
  RegisterArchiveTypes();
}

// The user-interface thread's media context, with the options loaded into it.
void CKluApp::OpenMediaContext() {
  m_pContext = KdaContextCreate_V6W(0, 0);
  SetShellObjects(KluShellObjects{this, &m_coordinator, nullptr, m_pContext});
  RegisterSharedPreview();
  m_coordinator.AttachMediaContext(m_pContext);
  m_coordinator.Load();
  // The loaded delay is held to its range; the stored number read for the look was not.
  theThemeManager.SetFilterPreviewTimer(m_coordinator.GetFilterPreviewTimer());
}

// A compaction of the offline archive that an earlier run asked for is offered once.
void CKluApp::OfferArchiveCompaction() {
  if (KbaLoadRegBOOLW(kArchiveDefragment, L"DefragmentEnable", 0, 0)) {
    KbaSaveRegBOOLW(kArchiveDefragment, L"DefragmentEnable", 0, 0);
  }
  const std::wstring file = LoadRegString(kArchiveDefragment, L"DefragmentFile", L"");
  if (file.empty()) return;
  if (AppMessageBoxId(nullptr, kCompactionQuestion, MB_YESNO | MB_ICONWARNING, -1) != IDYES) return;
  HRESULT result = S_OK;
  {
    const WaitCursor wait;
    result = KdaArchiveADOCompactJetDatabase(nullptr, file.c_str());
  }
  if (SUCCEEDED(result)) {
    AppMessageBoxId(nullptr, kCompactionDoneText, MB_OK, -1);
  } else if (result == KDA_E_ARCHIVE_DISK_FULL) {
    AppMessageBoxId(nullptr, kCompactionDiskFullText, MB_OK | MB_ICONWARNING, -1);
  } else {
    CString text;
    text.Format(Text(kCompactionFailedFormat), static_cast<unsigned>(result));
    AppMessageBox(nullptr, text.GetString(), MB_OK | MB_ICONWARNING, nullptr);
  }
}

// The main frame, told the start mode and path before its window exists.
bool CKluApp::CreateMainFrame() {
  auto* frame = new CMainFrame;
  frame->m_bEditorStart = m_nStartMode == kStartEditor;
  frame->m_bViewerStart = m_nStartMode == kStartViewer;
  frame->m_bBrowserStart = m_nStartMode == kStartBrowser;
  frame->m_bAcquireStart = m_nStartMode == kStartAcquire;
  frame->SetStartPath(m_strStartPath.c_str());
  if (!frame->LoadFrame(&m_coordinator)) {
    delete frame;
    return false;
  }
  m_pFrame = frame;
  m_pMainWnd = frame;
  frame->SetVolumeOfferGate([this](const std::function<void()>& work) { m_volumeMonitor.RunOffer(work); });
  frame->m_bFrameCreated = TRUE;
  frame->SetCaption();
  SetShellObjects(KluShellObjects{this, &m_coordinator, frame, m_pContext});
  KdaContextSetParentWindow(m_pContext, frame->GetSafeHwnd());
  return true;
}

BOOL CKluApp::RunStartMode() {
  if (IsOneShotTask(m_nStartMode)) {
    // The wizard's pages show previews of the media worker, which reach this thread while the
    // wizard's modal loop idles only through the hook.
    InstallIdleHook();
    const HWND frame = m_pFrame->GetSafeHwnd();
    return RunOneShotTask(
        *this, {[frame](const wchar_t* start, const wchar_t* output) { CMainFrame::RunPublishWizard(frame, start, output); },
                [frame](const wchar_t* start) { CMainFrame::RunHtmlPublishWizard(frame, start); },
                [frame] { CMainFrame::RunAnaglyphWizard(frame); }});
  }
  // The photo and data folders fall back to their defaults and are made when missing, so the
  // browser finds the folders of new albums, disc albums and web sites.
  m_coordinator.EnsureDefaultFolders(false);
  m_pFrame->ShowInitial(m_strStartPath.c_str());
  return TRUE;
}

void CKluApp::ShowStartupNotices() {
  if (m_bNoticeUpdateCheck) StartUpdater(L"auto", nullptr);
  ShowLastRunFaultNotice();
  if (m_bNoticeColorDepth && ScreenBitsPerPixel() <= 16) {
    CInstallSomethingDlg::Run(m_pMainWnd, MAKEINTRESOURCEW(kColorDepthNotice), MAKEINTRESOURCEW(kNoticeLink),
                              MAKEINTRESOURCEW(kNoticeLink), TRUE, kNoticeKey, L"bShowNextTimeBPP");
  }
  if (m_bNoticeDatabaseDriver && !KdaArchiveIsADOInstaled()) {
    CInstallSomethingDlg::Run(m_pMainWnd, MAKEINTRESOURCEW(kDatabaseDriverNotice), MAKEINTRESOURCEW(kNoticeLink),
                              MAKEINTRESOURCEW(kNoticeLink), TRUE, kNoticeKey, L"bShowNextTimeADO");
  }
}

void CKluApp::ShowLastRunFaultNotice() {
  const int fault = m_pFrame->TakeLastRunFault();
  if (fault == 0) return;
  const std::wstring valueName = L"bShowNextTimeEAV-" + std::to_wstring(fault);
  CInstallSomethingDlg::Run(m_pMainWnd, MAKEINTRESOURCEW(fault == 1 ? kApplicationFaultNotice : kMediaFaultNotice),
                            MAKEINTRESOURCEW(kFaultNoticeLink), MAKEINTRESOURCEW(kFaultNoticeLinkText), TRUE,
                            kNoticeKey, valueName.c_str());
}

// ---- The run ----

int CKluApp::StartAndRun() {
  if (!InitInstance()) {
    ExitInstance();
    return m_nStartExitCode;
  }
  return Run();
}

// ---- Shut-down ----

void CKluApp::KeepSettingsWithoutDisplay() {
  ShutdownLine(L"CKluApp::KeepSettingsWithoutDisplay - the display is gone\n");
  if (m_pFrame != nullptr) m_pFrame->KeepStateWithoutDisplay();
  if (m_pContext != nullptr) m_coordinator.Save();
}

bool CKluApp::CreateComponents() {
  if (m_spModuleInit) return true;
  void* made = nullptr;
  if (FAILED(KgiCreateInstance(CLSID_CKvdModuleInit, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &made))) return false;
  m_spModuleInit = static_cast<IUnknown*>(made);
  made = nullptr;
  if (SUCCEEDED(KgiCreateInstance(CLSID_OrvGlobal, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvGlobal, &made))) {
    m_spEngineGlobals = static_cast<IOrvGlobal*>(made);
    if (SUCCEEDED(m_spEngineGlobals->LoadToolPlugins(kToolPluginElement))) {
      RegisterGlobalDialogSection();
      return true;
    }
  }
  ReleaseComponents();
  return false;
}

void CKluApp::ReleaseComponents() {
  if (m_spEngineGlobals) UnregisterGlobalDialogSection();
  if (m_spEngineGlobals) m_spEngineGlobals->Release();
  m_spEngineGlobals = nullptr;
  if (m_spModuleInit) m_spModuleInit->Release();
  m_spModuleInit = nullptr;
}

bool CKluApp::ComponentEngineWorks() {
  void* made = nullptr;
  if (FAILED(KgiCreateInstance(CLSID_OrvGlobalTest, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &made)) || !made) {
    return false;
  }
  static_cast<IUnknown*>(made)->Release();
  return true;
}

int CKluApp::ExitInstance() {
  ShutdownLine(L"CKluApp::ExitInstance - begin\n");
  m_textWarmUp.Wait();
  // A screen capture run ends with the application: its hot keys and windows go, its counter is kept.
  if (CScreenCaptureController* capture = FrameModuleHost().GetScreenCaptureController(); capture->IsRunning())
    capture->Stop();
  // The frame's end cancels background copies and moves; an end without it (the display gone)
  // cancels them here, so no copy's thread outlives the program's state.
  EndFileOperations();
  m_terminationWatch.Stop();
  RemoveIdleHook();
  m_volumeMonitor.Destroy();
  UnregisterMemoryImageProtocol();
  if (m_pContext != nullptr) {
    m_coordinator.Save();
    m_coordinator.DetachMediaContext();
    OsdSetKdaContext(nullptr);
    KdaContextClose(m_pContext);
    m_pContext = nullptr;
  }
  ShutdownLine(L"CKluApp::ExitInstance - after Unhook & context close\n");
  ReleaseComponents();
  ShutdownLine(L"CKluApp::ExitInstance - after DoneKVD\n");
  KimSetMessageCallback(nullptr);
  ShutdownLine(L"CKluApp::ExitInstance - after CanonFinishSDK\n");
  KVLFreeLibraries();
  ShutdownLine(L"CKluApp::ExitInstance - after KVLFreeLibraries\n");
  KdaDone();
  ShutdownLine(L"CKluApp::ExitInstance - after KdaDone\n");
  m_webFetchThreads.WaitForAll();
  ShutdownLine(L"CKluApp::ExitInstance - after the web fetch threads\n");
  ShutdownLine(L"CKluApp::ExitInstance - before KbaDone\n");
  SetAppPluginMenuItems(nullptr);
  FreePluginMenuItems(m_pPluginMenuItems);
  theThemeManager.Release();
  using DestroyTheme = int (*)();
  if (auto destroy = DialogsLibraryExport<DestroyTheme>("KBADlgsDestroyTheme")) destroy();
  SetShellObjects(KluShellObjects{});
  SetStartVolumeImport(nullptr);
  SetHelpTopicOpener(nullptr);
  m_pFrame = nullptr;
  m_pMainWnd = nullptr;
  KbaDone();
  DeleteFilesListedForExit();
  CCommandTable::Shutdown(true);
  return CWinApp::ExitInstance();
}
