// SPDX-License-Identifier: GPL-3.0-or-later
// The application object of the main program. It brings the process up in a fixed order (the
// language module, the support library, the settings root, the start mode, the resource checks,
// the imaging and media layers, the look, the command table,
// the media context with the options, the catalogue indexing thread, the main frame and its
// first module tab), keeps the user-interface thread's pending media work flowing while the
// program idles or a modal loop waits, and takes everything down in the reverse order.
//
// The program makes one object (`theApp` of main.cpp) and runs InitInstance, then the pump,
// then ExitInstance (StartAndRun). A start that fails ends the process with a non-zero code.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "klu/net/web_file_fetch.h"
#include "klu/shell/app/command_line.h"
#include "klu/shell/app/termination_signal.h"
#include "klu/shell/app/text_warm_up.h"
#include "klu/shell/app/volume_monitor.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/options/plugin_menu_items.h"
#include "kba/orv_global.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxapp.h"

struct tagKdaContext;
class CMainFrame;

// The start fields (KluStartFields) are written by ParseCommandLine.
class CKluApp : public CWinApp, public KluStartFields {
 public:
  // Keeps the process alive while other threads hold references to it: the last release
  // wakes the owning thread's loop with WM_NULL. It lives inside the application object and
  // never deletes itself.
  class ProcessReference : public IUnknown {
   public:
    ProcessReference();
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // Drops the object's own reference (once) and runs a plain message loop until every
    // other holder has let go (or WM_QUIT arrives).
    void WaitForHolders();
    ULONG Count() const { return count_.load(); }

   private:
    std::atomic<ULONG> count_{1};
    DWORD thread_;
    bool ownDropped_ = false;
  };

  CKluApp();
  ~CKluApp() override;

  // Nonzero when the program runs on; zero when it is to end (see ExitCodeOfStart).
  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnIdle(LONG lCount) override;
  BOOL IsIdleMessage(MSG* pMsg) override;

  // The display went away under the running program (see qt_host::SetDisplayLostHandler):
  // writes what a normal end writes without using a window: the frame's state and the options.
  // The files listed for deletion at the end stay listed for the next end: telling which are on
  // the clipboard needs the display.
  void KeepSettingsWithoutDisplay();
  // The program's whole life after construction: InitInstance, the pump and ExitInstance.
  // Answers the process's exit code: the pump's code, 0 after a one-shot task, and 1 when the
  // start failed.
  int StartAndRun();
  // The code a start that ended in InitInstance leaves: 0 for a one-shot task, 1 for a failure.
  int ExitCodeOfStart() const { return m_nStartExitCode; }

  // The help (also F1) and the table of contents of the help.
  static constexpr UINT kHelpCommand = 57670;
  static constexpr UINT kHelpContentsCommand = 10519;

  // The next message counts as an idle message, so idle processing runs once more.
  void RequestIdle() { m_bForceIdle = TRUE; }

  tagKdaContext* GetMediaContext() const { return m_pContext; }
  CKluCoordinator& GetCoordinatorRecord() { return m_coordinator; }
  // The plug-ins' menu items, read at start; the command of item n is kFirstPluginCommand + n.
  const CKLUPlugins_MenuItemArray& GetPluginMenuItems() const { return m_pPluginMenuItems; }
  CMainFrame* GetFrame() const { return m_pFrame; }
  const CVolumeMonitor& GetVolumeMonitor() const { return m_volumeMonitor; }
  // The application's title, which names it to the libraries and heads its windows.
  const std::wstring& GetTitle() const { return m_strTitle; }
  ProcessReference& GetProcessReference() { return m_processReference; }
  // The web fetch workers that outlive the window that started them: the end of the program
  // waits for them once the media services are closed, before the support library stops.
  CThreadList& GetWebFetchThreads() { return m_webFetchThreads; }

  // The program's arguments (without its name), which ParseCommandLine reads into the start
  // fields before the start goes on.
  void SetCommandLine(int argc, char** argv);
  void ParseCommandLine();

 protected:
  void OnHelp();
  void OnHelpContents();
  DECLARE_MESSAGE_MAP()

 private:
  // The start-up steps of InitInstance, in their order; each answers false to end the start.
  bool StartLibraries();
  bool CheckResources();
  void ApplyEngineOptions();
  // The page engine's start object and its global object, and the plug-ins it loads.
  bool CreateComponents();
  // Releases the global object, then the start object (which stops the engine).
  void ReleaseComponents();
  // Whether the component engine makes the global object's test class.
  static bool ComponentEngineWorks();
  void InitializeLook();
  void RegisterWithTheSystem();
  void OpenMediaContext();
  void OfferArchiveCompaction();
  bool CreateMainFrame();
  // The first module tab of modes 0 to 4: 1 when the program runs on.
  BOOL RunStartMode();
  void ShowStartupNotices();
  // The notice of the fault that ended the last run, once per fault class until its box is cleared.
  void ShowLastRunFaultNotice();
  // Ends the start: the code the process leaves with, and zero for InitInstance.
  BOOL EndStart(int exitCode);

  IUnknown* m_spModuleInit = nullptr;
  IOrvGlobal* m_spEngineGlobals = nullptr;
  tagKdaContext* m_pContext = nullptr;
  HMODULE m_hLanguageModule = nullptr;
  CKluCoordinator m_coordinator;
  CKLUPlugins_MenuItemArray m_pPluginMenuItems;
  BOOL m_bForceIdle = FALSE;
  HANDLE m_hRunningMutex = nullptr;
  CMainFrame* m_pFrame = nullptr;
  std::wstring m_strTitle;
  std::vector<std::wstring> m_arguments;
  int m_nStartExitCode = 0;
  CVolumeMonitor m_volumeMonitor;
  // SIGTERM closes the main frame as the user's close does (then nothing is lost).
  CTerminationWatch m_terminationWatch;
  CThreadList m_webFetchThreads;
  // The interface fonts made ready beside the start; waited for before the end.
  TextWarmUp m_textWarmUp;
  // Waited for in the destructor, before any member goes.
  ProcessReference m_processReference;
};

// Writes the start-up time line for the label: milliseconds since the application object was
// made and since the previous line.
void LogStartupTime(const wchar_t* label);
