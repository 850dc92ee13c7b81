// SPDX-License-Identifier: GPL-3.0-or-later
// What a test of the print publisher wizard stands on, on the headless host: the shell's dialog
// set-up over a settings root of the test's own, the media services with the application's
// media context, the page engine, and a folder of photos made by ImageMagick opened as the
// wizard's source, beside an empty folder of calendar templates; runs of the wizard whose steps
// are scripted once it waits for input.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kba/folder_api.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/publish/publisher/publish_image_select.h"
#include "klu/publish/publisher/publish_type_page.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "klu/utils/app_media_context.h"
#include "platform/com/com.h"
#include "platform/com/unknown.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_null.h"
#include "platform/ui/property_sheet.h"
#include "platform/win/text.h"
#include "tests/support/started_page_engine.h"
#include "tests/support/test_support.h"

// A control's rectangle in the client coordinates of the wizard.
inline RECT RectInWizard(HWND wizard, HWND control) {
  RECT r{};
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, wizard, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Makes the wizard wider and taller by the given amounts.
inline void GrowWizard(HWND wizard, int wider, int taller) {
  RECT window{};
  ::GetWindowRect(wizard, &window);
  ::SetWindowPos(wizard, nullptr, 0, 0, window.right - window.left + wider, window.bottom - window.top + taller,
                 SWP_NOMOVE | SWP_NOZORDER);
}

// A value the wizard stored, -12345 when it stored none.
inline int StoredInt(const wchar_t* key, const wchar_t* name) { return KbaLoadRegIntW(key, name, -12345, 0, 0, 0); }

class PublishWizardFixture : public ShellDialogTest {
 protected:
  PublishWizardFixture(const char* settingsRoot, std::vector<std::string> photos)
      : ShellDialogTest(settingsRoot), photos_(std::move(photos)) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
    ASSERT_NE(context_, nullptr);
    SetAppMediaContext(context_);
    ASSERT_EQ(engine_.Start(), S_OK);
    root_ = kelvo::test::MakeTempDir("publish-wizard");
    std::filesystem::create_directories(root_ / "photos");
    std::filesystem::create_directories(root_ / "templates");
    for (const std::string& name : photos_) {
      const auto made = kelvo::test::RunProgram("/usr/bin/convert", {"-size", "64x48", "plasma:", (root_ / "photos" / name).string()});
      ASSERT_EQ(made.exit_code, 0) << made.err;
    }
    handle_ = KdaFolderOpenFromPathW(context_, Wide(root_ / "photos").c_str());
    ASSERT_NE(handle_, nullptr);
    KdaFolderForceRescan(handle_);
    kp::ComPtr<IKdaFolder> folder;
    handle_->QueryInterface(IID_IKdaFolder, folder.PutVoid());
    folder->CheckForEvents();
  }
  void TearDown() override {
    if (handle_ != nullptr) KdaFolderClose(handle_);
    engine_.Stop();
    SetAppMediaContext(nullptr);
    KdaContextClose(context_);
    KdaDone();
    ShellDialogTest::TearDown();
  }

  static std::wstring Wide(const std::filesystem::path& path) { return kp::Utf8ToWide(path.string()); }
  // No calendar template is installed for the tests.
  std::wstring TemplatePattern() const { return Wide(root_ / "templates" / "*.KPT"); }
  // Runs the wizard over the photos with the given type and output path; the steps run once it
  // waits for input, then it is cancelled.
  void Run(int type, const wchar_t* output, const std::function<void(CPublishWizard&)>& steps) {
    CPublishWizard wizard(nullptr, 0, kPublishKey, 19, context_, handle_, output, type);
    wizard.SetTemplatePattern(TemplatePattern());
    kp::ui::null_host::WhenIdle([&] {
      steps(wizard);
      wizard.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_NE(wizard.DoModal(), -1);
  }
  static void Choose(CPublishWizard& wizard, int type) {
    CPublishType* page = wizard.GetTypePage();
    ASSERT_EQ(wizard.GetActivePage(), page);
    for (int i = 0; i < 4; ++i) {
      ::SendDlgItemMessageW(page->m_hWnd, CPublishType::kRadioIds[static_cast<size_t>(i)], BM_SETCHECK,
                            i == type ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    wizard.PressButton(PSBTN_NEXT);
  }
  // Selects the item of a page's drop-down list as a user does, telling the page.
  static void SelectListItem(HWND page, int id, int item) {
    ::SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
  }
  // The slots of the pages after the head pages, in the sheet's order.
  static std::vector<PublishSlot> Slots(const CPublishWizard& wizard, int head) {
    std::vector<PublishSlot> slots;
    for (int index = head; index < wizard.GetPageCount(); ++index) {
      for (int slot = 0; slot < kPublishSlotCount; ++slot) {
        if (wizard.GetSlotPage(static_cast<PublishSlot>(slot)) == wizard.GetPage(index)) {
          slots.push_back(static_cast<PublishSlot>(slot));
        }
      }
    }
    return slots;
  }

  std::vector<std::string> photos_;
  tagKdaContext* context_ = nullptr;
  kelvo::test::StartedPageEngine engine_;
  IUnknown* handle_ = nullptr;
  std::filesystem::path root_;
};

namespace publish_test {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;

// The wizard over three photos under the publisher tests' own settings root.
class PublishWizardTest : public PublishWizardFixture {
 protected:
  PublishWizardTest() : PublishWizardFixture("Software\\KelvoPublishWizardTest", {"a.jpg", "b.jpg", "c.jpg"}) {}
};

}  // namespace publish_test
