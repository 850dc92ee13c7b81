// SPDX-License-Identifier: GPL-3.0-or-later
// The Photo CD options dialog on the desktop: shown over a window for a pack with levels up to
// 16Base, switched to the custom choice by a click sent through the X server, photographed,
// and confirmed by a click on OK. Writes the screenshot to the path it is given and exits 0
// only when the dialog ended through the clicks with the custom choice.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/formats/pcd_codec.h"
#include "kba/res/resource_ids.h"
#include "kba/runtime.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/messages.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kTickMs = 250;
constexpr int kShownTicks = 4;   // ticks the dialog is left to show itself
constexpr int kMaxTicks = 160;   // the script gives up after this many
constexpr int kPatience = 8;     // ticks before a click is sent again
constexpr int kMinColours = 16;  // a dialog with text and edges has many more

struct Script {
  std::string screenshot;
  HWND dialog = nullptr;
  int ticks = 0;
  int waited = 0;
  bool photographed = false;
  std::vector<std::string> failures;

  void Tick() {
    if (!dialog || !IsWindow(dialog)) return;
    if (++ticks > kMaxTicks) {
      failures.push_back("the dialog did not end through the clicks");
      EndDialog(dialog, IDABORT);
      return;
    }
    if (ticks < kShownTicks) return;
    if (IsDlgButtonChecked(dialog, IDC_PCD_CUSTOM) != BST_CHECKED) {
      if (waited++ % kPatience == 0) kp::ui::qt_host::FakeClick(CentreOf(GetDlgItem(dialog, IDC_PCD_CUSTOM)));
      return;
    }
    if (!photographed) {
      Photograph();
      photographed = true;
      waited = 0;
    }
    if (waited++ % kPatience == 0) kp::ui::qt_host::FakeClick(CentreOf(GetDlgItem(dialog, IDOK)));
  }

  void Photograph() { PhotographScreen(screenshot, kMinColours, failures); }
};

int Run(const std::string& screenshot) {
  KbaInit();
  kp::ui::qt_host::Scope host;
  if (!kp::ui::RegisterStandardControlClasses()) throw std::runtime_error("the controls could not be registered");
  Script script;
  script.screenshot = screenshot;
  uint32_t levels = 63;
  int depth = 0;
  int width = 768;
  int height = 512;
  {
    ScriptedDialogOwner owner(kTickMs);
    owner.Drive(script);
    KimPhotoCdOptions(owner.hwnd(), &levels, &depth, &width, &height);
  }
  // The custom choice keeps Base selected and true colour.
  if (levels != 8 || depth != 24 || width != 768) script.failures.push_back("the dialog gave another choice");
  for (const std::string& failure : script.failures) std::fprintf(stderr, "pcd_options_window: %s\n", failure.c_str());
  KbaDone();
  return script.failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "pcd_options_window", Run); }
