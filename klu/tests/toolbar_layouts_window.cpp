// SPDX-License-Identifier: GPL-3.0-or-later
// The stored tool bar layouts reaching an open window on a real desktop, in the dark scheme:
// a stand-in viewer window, registered with the coordinator, shows the viewer's main bar
// (bar 6) in a stored rebar with its default layout. The layouts then get a customised list
// for that bar, as the preferences give it, and the window rebuilds its bar at once; a click
// through the X server (XTEST) on a button of the new layout reaches the window; hiding the
// bar hides its band. The screen is photographed with the default bar ("<name>_default.png")
// and with the customised one. Exits 0 only when every check passes.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/controls/bars/stored_rebar.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "klu/tests/resource_module_suite.h"
#include "klu/tests/scripted_dialog.h"
#include "klu/tests/tool_bar_band.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

constexpr int kViewerMainBar = 6;
constexpr int kBandId = 1;  // the id InsertToolBarBand gives its band
constexpr int kFirstDefault = 10641;
constexpr int kCopy = 10386, kPaste = 10420, kRename = 10434;
constexpr int kRebarId = 300;
constexpr int kBandHeight = 35;
constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 160;
constexpr int kPatience = 8;
constexpr int kMinColours = 32;

kp::ui::DialogSpec ViewerTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  spec.x = 30;
  spec.y = 20;
  spec.cx = 420;
  spec.cy = 90;
  spec.title = L"Viewer";
  return spec;
}

const std::vector<SExtToolBarEntry> kCustomised = {
    {1, kCopy, TBI_BUTTON}, {1, kPaste, TBI_BUTTON}, {1, 0, TBI_SEPARATOR}, {1, kRename, TBI_BUTTON}};

// A viewer as the coordinator knows it: it rebuilds its bar when the layouts change it.
class ViewerWindow : public ScriptedDialog<CExtDialog>, public CToolBarLayoutsClient {
 public:
  ViewerWindow() : ScriptedDialog(0), script_(kMaxTicks, kPatience) { strRegistryKey = L"Dialogs\\Viewer"; }

  void SetScreenshot(std::string path) { screenshot_ = std::move(path); }
  std::vector<std::string> Failures() const { return failures_; }

  void RefreshToolBar(int bar, int, int) override {
    if (bar != kViewerMainBar && bar != -1) return;
    ++rebuilds_;
    theToolBarLayouts.ApplyTo(&tools_);
    tools_.SelectItemGroup(1);
    REBARBANDINFOW band{};
    band.cbSize = sizeof(band);
    band.fMask = RBBIM_CHILDSIZE;
    band.cxMinChild = static_cast<UINT>(tools_.CalcGroupWidth(1));
    band.cyMinChild = kBandHeight;
    rebar_.SetBandInfo(BandIndex(), &band);
    tools_.Invalidate();
  }
  void ShowToolBar(int bar, BOOL show) override {
    if (bar == kViewerMainBar) rebar_.ShowBand(BandIndex(), show);
  }

  BOOL OnInitDialog() override {
    CExtDialog::OnInitDialog();
    RECT client{};
    GetClientRect(&client);
    width_ = client.right;
    MakeToolBarBand();
    GetCoordinator()->AddViewer(this);
    script_.SetSteps(Steps());
    StartTicks(kTickMs);
    return TRUE;
  }

 protected:
  void OnScriptTick() override { if (!script_.Tick()) Finish(); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) break;
        commands_.push_back(LOWORD(wParam));
        return 0;
      case WM_DESTROY: GetCoordinator()->RemoveViewer(this); break;
      default: break;
    }
    return ScriptedDialog::WindowProc(message, wParam, lParam);
  }

 private:
  // The bar is made with the window as its parent, so that its commands come here; the band
  // makes the rebar its parent on the screen.
  void MakeToolBarBand() {
    rebar_.useScheme = 1;
    rebar_.registryKey = L"ToolBarLayoutsWindow\\Rebar";
    rebar_.Create(RECT{0, 0, width_, kBandHeight + 4}, this, kRebarId);
    const RECT bar{0, 0, width_, kBandHeight};
    tools_.nLayoutIndex = kViewerMainBar;
    tools_.Create(this, &bar);
    theToolBarLayouts.ApplyTo(&tools_);
    tools_.SelectItemGroup(1);
    if (!InsertToolBarBand(rebar_, tools_, width_, kBandHeight)) failures_.push_back("the tool bar band was refused");
  }

  UINT BandIndex() { return static_cast<UINT>(rebar_.SendMessage(RB_IDTOINDEX, kBandId, 0)); }
  bool BandHidden() {
    REBARBANDINFOW band{};
    band.cbSize = sizeof(band);
    band.fMask = RBBIM_STYLE;
    rebar_.GetBandInfo(BandIndex(), &band);
    return (band.fStyle & RBBS_HIDDEN) != 0;
  }
  std::string BesideScreenshot(const char* suffix) const {
    std::filesystem::path path(screenshot_);
    return (path.parent_path() / (path.stem().string() + suffix + ".png")).string();
  }
  bool Received(int command) const { return std::count(commands_.begin(), commands_.end(), command) != 0; }
  // Items left out of the layout stay made but hidden.
  bool Shows(int command) {
    const CThemeToolBarButton* button = tools_.GetToolButton(command);
    return button && ::IsWindowVisible(button->m_hWnd);
  }

  std::vector<ScriptStep> Steps() {
    namespace qt = kp::ui::qt_host;
    return {
        {"the default layout of the viewer's bar is shown",
         [] {}, [this] { return Shows(kFirstDefault) && !Shows(kCopy) && ::IsWindowVisible(tools_.m_hWnd); }},
        {"the screen photographed with the default bar",
         [this] { PhotographScreen(BesideScreenshot("_default"), kMinColours, failures_); }, [] { return true; }},
        {"a customised layout rebuilds the open window's bar",
         [] { theToolBarLayouts.SetLayout(kViewerMainBar, kCustomised); },
         [this] { return rebuilds_ == 1 && tools_.Entries() == kCustomised && Shows(kCopy) && !Shows(kFirstDefault); }},
        {"a click on the new Paste button sends its command",
         [this] { qt::FakeClick(CentreOf(tools_.GetToolButton(kPaste)->m_hWnd)); },
         [this] { return Received(kPaste) && ::GetCapture() == nullptr; }},
        {"the screen photographed with the customised bar",
         [this] { PhotographScreen(screenshot_, kMinColours, failures_); }, [] { return true; }},
        {"hiding the bar hides its band", [] { theToolBarLayouts.SetVisible(kViewerMainBar, FALSE); },
         [this] { return BandHidden() && !::IsWindowVisible(tools_.m_hWnd); }},
    };
  }

  void Finish() {
    StopTicks();
    for (const std::string& failure : script_.Unfinished()) failures_.push_back(failure);
    for (const int command : commands_) {
      if (command != kPaste) failures_.push_back("stray command " + std::to_string(command));
    }
    EndDialog(IDOK);
  }

  int width_ = 0;
  int rebuilds_ = 0;
  StepScript script_;
  std::string screenshot_;
  CKReBarCtrl rebar_;
  CExtToolBarCtrl tools_;
  std::vector<int> commands_;
  std::vector<std::string> failures_;
};

int Run(const std::string& screenshot) {
  const HMODULE module = resource_module_suite::Open("Software\\KelvoToolBarLayoutsWindow", "barmenus.res");
  if (!module) throw std::runtime_error("the test resources could not be loaded");
  KbaDeleteRegKeyRecursiveW(L"ToolBars11", 0);
  int result = 0;
  {
    kp::ui::qt_host::Scope host;
    CCommandTable::Initialize();
    theThemeManager.Initialize(3, 0, 100, 0);
    {
      CKluCoordinator coordinator;
      SetShellObjects({nullptr, &coordinator, nullptr, nullptr});
      theToolBarLayouts.Init();
      ViewerWindow window;
      window.SetScreenshot(screenshot);
      result = RunScriptedDialog("toolbar_layouts_window", window, ViewerTemplate(), [&] { return window.Failures(); });
      SetShellObjects({});
    }
    theThemeManager.Release();
    CCommandTable::Shutdown(false);
  }
  resource_module_suite::Close(module);
  return result;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "toolbar_layouts_window", Run); }
