// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/frame/frame_module_host.h"

#include "klu/acquire/capture/screen_capture_controller.h"
#include "klu/acquire/scan_command.h"
#include "klu/editor/editor_frame.h"
#include "klu/shell/frame/coordinator_names.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/shell_helpers.h"

namespace {

// Screen capture's view of the application: the main frame, an editor tab, the main browser.
class CFrameCaptureShell : public IScreenCaptureShell {
 public:
  // Looks the frame up on each call, so the answer follows the tab set's current frame; null while
  // there is none.
  HWND MainWindow() override {
    CMainFrame* frame = theModuleTabSet.GetFrame();
    return frame != nullptr ? frame->GetSafeHwnd() : nullptr;
  }
  BOOL OpenImageInEditor(HIMAGE image) override {
    CKluCoordinator* coordinator = GetCoordinator();
    // Without a coordinator the test stops before the dereference and the answer is FALSE. The
    // leading :: is needed because this method hides the free function of the same name.
    return coordinator != nullptr && ::OpenImageInEditor(*coordinator, image, nullptr, TRUE);
  }
  void BrowseToFolder(const wchar_t* folder) override {
    CKluCoordinator* coordinator = GetCoordinator();
    kp::ComPtr<IKluPath> location;
    // Any result but S_OK, S_FALSE included, drops the request silently.
    if (coordinator != nullptr && KluCreateShellPathFromPath(folder, location.Put()) == S_OK)
      coordinator->OpenInMainBrowser(location.Get());
  }
};

class CFrameModuleHost : public IBrowserModuleHost {
 public:
  CScreenCaptureController* GetScreenCaptureController() override { return &capture_; }

  BOOL ScanIntoFolder(CWnd* browser, const wchar_t* folder) override {
    CMainFrame* frame = theModuleTabSet.GetFrame();
    if (frame == nullptr) return FALSE;
    // The TRUE that follows says only that a frame was there to run the command, whatever came of
    // the scan.
    RunScanCommand(browser, folder, frame->GetSafeHwnd(), frame->TwainHelper(), frame->ScanPages());
    return TRUE;
  }

  void WhileVolumeOffersWait(const std::function<void()>& work) override {
    CMainFrame* frame = theModuleTabSet.GetFrame();
    if (frame != nullptr) {
      frame->WhileVolumeOffersWait(work);
    } else {
      // The work has to run in either case; without a frame it runs directly, with no wait
      // offered.
      work();
    }
  }

  CKluBrowser* GetOrCreateBrowser() override { return theModuleTabSet.GetOrCreateBrowser(); }

  void ShowActiveInViewer(BOOL reuse) override { theModuleTabSet.ShowActiveInViewer(reuse); }

  BOOL OpenDocument(const wchar_t* path, BOOL reuse, CKluBrowser* source) override {
    CMainFrame* frame = theModuleTabSet.GetFrame();
    if (frame == nullptr || path == nullptr || *path == L'\0') return FALSE;
    // Vector documents are sorted out first and go to their own editor, which is not told the
    // source browser. In both branches reuse chooses between the existing editor and a new tab,
    // and a null editor becomes FALSE.
    if (IsVectorDocument(path)) {
      return (reuse ? frame->OpenInVectorEditor(path) : frame->OpenInVectorEditorTab(path)) != nullptr;
    }
    return (reuse ? frame->OpenInEditor(path, source) : frame->OpenInNewEditorTab(path, source)) != nullptr;
  }

  BOOL ShowFullScreenViewer(CKluBrowser* browser, BOOL allKinds, BOOL showSettings) override {
    CMainFrame* frame = theModuleTabSet.GetFrame();
    return frame != nullptr && frame->ShowFullScreenViewer(browser, allKinds, showSettings);
  }

  BOOL PasteAsNewEditorImage(IDataObject* data) override {
    CKluCoordinator* coordinator = GetCoordinator();
    return coordinator != nullptr && ::PasteAsNewEditorImage(*coordinator, data, FALSE);
  }

  BOOL StartRawConverter(const std::vector<std::wstring>& photos, const std::wstring& focus) override {
    CMainFrame* frame = theModuleTabSet.GetFrame();
    return frame != nullptr && frame->StartRawConverterOn(photos, focus);
  }

 private:
  // Must stay declared before capture_: members are built in declaration order and destroyed in
  // reverse, so the shell exists for as long as the controller holds its reference.
  CFrameCaptureShell captureShell_;
  CScreenCaptureController capture_{captureShell_};
};

}  // namespace

IBrowserModuleHost& FrameModuleHost() {
  // Built on the first call and kept until the program ends, so the reference stays valid and all
  // callers share one capture controller.
  static CFrameModuleHost host;
  return host;
}
