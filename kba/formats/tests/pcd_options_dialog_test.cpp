// SPDX-License-Identifier: GPL-3.0-or-later
// The Photo CD options dialog on the headless host, driven by scripted clicks and keys: the
// standard size, a custom level and depth, Cancel, the memory text and help to the owner.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kba/formats/pcd_codec.h"
#include "kba/formats/tests/reader_test_support.h"
#include "kba/kim/image_object.h"
#include "kba/kim/older_loader.h"
#include "kba/res/resource_ids.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_log.h"
#include "platform/ui/messages.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_steps.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;

// GetWindowRect gives screen coordinates, the ones in which the mouse input is injected, so no
// conversion from the dialog is needed.
POINT CentreOf(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Text beyond 199 characters is cut; the zeroed buffer gives an empty string when nothing is read.
std::wstring TextOf(HWND hwnd) {
  wchar_t text[200] = {};
  GetWindowTextW(hwnd, text, 200);
  return text;
}

// Each test queues its steps first and then opens the dialog, because the dialog call returns only
// once a step has ended it. The steps run in the order queued, so the last one has to be a click
// on OK or Cancel. Answers are read from the fields after Run.
class PcdOptions : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    kp::ui::RegisterStandardControlClasses();
    // The owner uses the log's window class, so messages sent to it, such as WM_HELP, can be
    // looked up afterwards.
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                             nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(owner_);
    StartedLibrary::TearDown();
  }

  // Steps run with the open dialog, the window that holds the memory text.
  static void Step(std::function<void(HWND)> step) { WhenDialogWaits(IDC_PCD_MEMORY, std::move(step)); }
  // The control is looked up inside the step, since the dialog does not exist yet when the click
  // is queued.
  static void ClickOn(int id) {
    Step([id](HWND dialog) {
      const POINT centre = CentreOf(GetDlgItem(dialog, id));
      kp::ui::InjectMouseMove(centre);
      kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, true, centre);
      kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, centre);
    });
  }
  // The key goes to whatever has the focus, so a step that sets the focus must come before it.
  static void Press(UINT vk) {
    Step([vk](HWND) {
      kp::ui::InjectKey(vk, true);
      kp::ui::InjectKey(vk, false);
    });
  }
  // Runs the dialog over the owner with the queued steps.
  void Run(uint32_t levels, int width, int height) {
    levels_ = levels;
    width_ = width;
    height_ = height;
    EXPECT_EQ(KimPhotoCdOptions(owner_, &levels_, &depth_, &width_, &height_), 0);
  }

  // Declared before the log, so the host is constructed first and destroyed last.
  null_host::Scope host_;
  null_host::MessageLog log_{L"PhotoCdOwner"};
  HWND owner_ = nullptr;
  uint32_t levels_ = 0;
  int depth_ = 0;
  int width_ = 0;
  int height_ = 0;
};

TEST_F(PcdOptions, StandardSizeIsBaseInTrueColour) {
  std::wstring memory;
  bool combo_enabled = true;
  // Texts and states are read while the dialog is open, as its controls are gone after Run.
  Step([&](HWND dialog) {
    memory = TextOf(GetDlgItem(dialog, IDC_PCD_MEMORY));
    combo_enabled = IsWindowEnabled(GetDlgItem(dialog, IDC_PCD_LEVELS));
  });
  ClickOn(IDOK);
  Run(63, 768, 512);
  // 768 * 512 pixels at 3 bytes each.
  EXPECT_EQ(memory, L"Memory needed: 1 179 648 bytes");
  EXPECT_FALSE(combo_enabled);
  // Bit 3, the Base level, is the only one left of the six offered.
  EXPECT_EQ(levels_, 8u);
  EXPECT_EQ(depth_, 24);
  EXPECT_EQ(width_, 768);
  EXPECT_EQ(height_, 512);
}

TEST_F(PcdOptions, CustomLevelAndGreyScaleTheSize) {
  std::wstring entry;
  std::wstring memory;
  ClickOn(IDC_PCD_CUSTOM);
  Step([](HWND dialog) { SetFocus(GetDlgItem(dialog, IDC_PCD_LEVELS)); });
  Press(VK_DOWN);  // from Base, the fourth entry, to 4Base, the fifth
  ClickOn(IDC_PCD_GREY);
  Step([&](HWND dialog) {
    wchar_t text[100] = {};
    // Entries count from 0, so 4 is the fifth, 4Base.
    SendDlgItemMessageW(dialog, IDC_PCD_LEVELS, CB_GETLBTEXT, 4, reinterpret_cast<LPARAM>(text));
    entry = text;
    memory = TextOf(GetDlgItem(dialog, IDC_PCD_MEMORY));
  });
  ClickOn(IDOK);
  Run(31, 512, 768);
  EXPECT_EQ(entry, L"1024 x 1536 pixels");
  // Grey counts one byte a pixel: 1024 * 1536. The answer for depth is 9, not 8.
  EXPECT_EQ(memory, L"Memory needed: 1 572 864 bytes");
  EXPECT_EQ(levels_, 16u);
  EXPECT_EQ(depth_, 9);
  EXPECT_EQ(width_, 1024);
  EXPECT_EQ(height_, 1536);
}

TEST_F(PcdOptions, CancelTakesTheHighestLevel) {
  ClickOn(IDCANCEL);
  Run(127, 768, 512);
  // Cancel still returns 0 and gives a full answer: the top bit of 127 is 64, level 6, three
  // doublings above Base, so 768 becomes 6144.
  EXPECT_EQ(levels_, 64u);
  EXPECT_EQ(depth_, 24);
  EXPECT_EQ(width_, 6144);
  EXPECT_EQ(height_, 4096);
}

TEST_F(PcdOptions, HelpGoesToTheOwnerAsTheDialogsContext) {
  HELPINFO help{};
  Step(HelpRequestOf(IDC_PCD_GREY, help));
  ClickOn(IDCANCEL);
  Run(15, 768, 512);
  // Help asked for on the grey button arrives with the dialog's own id as context and no control
  // id.
  EXPECT_EQ(help.dwContextId, static_cast<DWORD_PTR>(IDD_PHOTO_CD_OPTIONS));
  EXPECT_EQ(help.iCtrlId, 0);
  EXPECT_FALSE(log_.Messages({WM_HELP}).empty());
}

// The older loader asks through the dialog when a pack offers several levels, and reads the
// answer's level and form; a single level asked for loads without a question.
TEST_F(PcdOptions, OlderLoaderAsksWhenSeveralLevelsAreOffered) {
  const std::filesystem::path folder = kelvo::test::MakeTempDir();
  RunShell(folder, "convert -size 512x768 plasma:fractal -seed 9 p.pcd");
  const std::string pack = (folder / "p.pcd").string();
  // These steps wait for the dialog that the loader opens itself. Custom leaves Base selected, so
  // only the depth changes.
  ClickOn(IDC_PCD_CUSTOM);
  ClickOn(IDC_PCD_GREY);
  ClickOn(IDOK);
  tagKimFileRecord record{};
  const KimImageRef grey(KimLoadImageFileOld(owner_, pack.c_str(), 0, 0, &record, kPcdSelectAll, nullptr));
  ASSERT_TRUE(grey);
  EXPECT_EQ(KIMbpp(grey.Get()), 8);
  EXPECT_EQ(KIMWidth(grey.Get()), 512);
  EXPECT_EQ(KIMHeight(grey.Get()), 768);

  record = tagKimFileRecord{};
  // A mask of 8 names Base alone. No steps are queued, so nothing would answer a dialog here.
  const KimImageRef base(KimLoadImageFileOld(owner_, pack.c_str(), 0, 0, &record, 8, nullptr));
  ASSERT_TRUE(base);
  EXPECT_EQ(KIMbpp(base.Get()), 24);
  EXPECT_EQ(KIMWidth(base.Get()), 512);
  EXPECT_EQ(KIMHeight(base.Get()), 768);
}

}  // namespace
