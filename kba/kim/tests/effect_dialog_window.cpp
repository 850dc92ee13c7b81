// SPDX-License-Identifier: GPL-3.0-or-later
// The brightness-and-contrast dialog on the desktop, over a picture made here: its brightness
// trackbar dragged through the X server, the dialog with its two previews photographed, then
// confirmed with a click on OK. Writes the screenshot to the path it is given and exits 0 only
// when the result equals the adjustment applied to the picture directly.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim/bitmap_effects.h"
#include "kba/kim/image_object.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/kim_bitmap_effects.h"
#include "kba/kim_effects.h"
#include "kba/res/resource_ids.h"
#include "kba/runtime.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/messages.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/trackbar.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kTickMs = 250;
constexpr int kShownTicks = 4;   // ticks the dialog is left to show itself
constexpr int kMaxTicks = 160;   // the script gives up after this many
constexpr int kPatience = 8;     // ticks before a click is sent again
constexpr int kDrag = 60;        // pixels the thumb is dragged to the right
constexpr int kMinColours = 64;  // two previews of a colourful picture have many more

// A picture with hues across and light down, for previews worth looking at.
HIMAGE MakePicture() {
  const int width = 240;
  const int height = 160;
  const HIMAGE image = KIMCreateImage(width, height, 24);
  if (!image) return 0;
  for (int y = 0; y < height; ++y) {
    BYTE* row = KIMGetBits(image) + y * KIMGetScanBytes(image);
    for (int x = 0; x < width; ++x) {
      row[x * 3] = static_cast<BYTE>(255 - x);
      row[x * 3 + 1] = static_cast<BYTE>((x + y) / 2);
      row[x * 3 + 2] = static_cast<BYTE>(y + 60);
    }
  }
  return image;
}

POINT ThumbCentre(HWND trackbar) {
  RECT thumb{};
  SendMessageW(trackbar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  POINT centre{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  ClientToScreen(trackbar, &centre);
  return centre;
}

struct Script {
  std::string screenshot;
  HWND dialog = nullptr;
  int ticks = 0;
  int waited = 0;
  int stage = 0;
  POINT grip{};
  std::vector<std::string> failures;

  void Tick() {
    if (!dialog || !IsWindow(dialog)) return;
    if (++ticks > kMaxTicks) {
      failures.push_back("the dialog did not end through the clicks");
      EndDialog(dialog, IDABORT);
      return;
    }
    if (ticks < kShownTicks) return;
    const HWND trackbar = GetDlgItem(dialog, IDC_BC_BRIGHTNESS_SLIDER);
    switch (stage) {
      case 0:
        grip = ThumbCentre(trackbar);
        kp::ui::qt_host::FakeMouse(grip, 1, true);
        break;
      case 1:
        kp::ui::qt_host::FakeMouse(POINT{grip.x + kDrag / 2, grip.y}, 0, false);
        break;
      case 2:
        kp::ui::qt_host::FakeMouse(POINT{grip.x + kDrag, grip.y}, 0, false);
        break;
      case 3:
        kp::ui::qt_host::FakeMouse(POINT{grip.x + kDrag, grip.y}, 1, false);
        break;
      case 4:
        if (KimEffectState().p1 <= 0 || KimEffectState().previewed_p1 != KimEffectState().p1) {
          if (waited++ > kPatience) failures.push_back("the drag did not reach the brightness");
          if (waited <= kPatience + 1) return;
        }
        Photograph();
        waited = 0;
        break;
      default:
        if (waited++ % kPatience == 0) kp::ui::qt_host::FakeClick(CentreOf(GetDlgItem(dialog, IDOK)));
        return;
    }
    ++stage;
  }

  void Photograph() { PhotographScreen(screenshot, kMinColours, failures); }
};

void CheckResult(HIMAGE picture, HIMAGE result, Script& script) {
  if (!result) return script.failures.push_back("the confirmed dialog gave no result");
  std::vector<BYTE> expected = kim_test::PixelBytes(picture);
  const KimEffectDialogState& state = KimEffectState();
  for (size_t i = 0; i + 2 < expected.size(); i += 3) {
    KimAdjustBrightnessContrast(&expected[i + 2], &expected[i + 1], &expected[i], state.p2, state.p1);
  }
  if (kim_test::PixelBytes(result) != expected) script.failures.push_back("the result differs from the adjustment");
  std::fprintf(stderr, "effect_dialog_window: brightness %d, contrast %d\n", state.p1, state.p2);
}

int Run(const std::string& screenshot) {
  KbaInit();
  kp::ui::qt_host::Scope host;
  if (!kp::ui::RegisterStandardControlClasses()) throw std::runtime_error("the controls could not be registered");
  Script script;
  script.screenshot = screenshot;
  {
    // The picture and the result are given back before the library stops.
    const KimImageRef picture(MakePicture());
    KimImageRef result;
    {
      ScriptedDialogOwner owner(kTickMs);
      owner.Drive(script);
      result.Reset(KIMBitmapEffect(owner.hwnd(), picture.Get(), KIM_EFFECT_BRIGHTNESS_CONTRAST, 0, nullptr));
    }
    CheckResult(picture.Get(), result.Get(), script);
  }
  for (const std::string& failure : script.failures) std::fprintf(stderr, "effect_dialog_window: %s\n", failure.c_str());
  KbaDone();
  return script.failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "effect_dialog_window", Run); }
