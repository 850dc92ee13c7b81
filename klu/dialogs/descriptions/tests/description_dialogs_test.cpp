// SPDX-License-Identifier: GPL-3.0-or-later
// The description file dialogs on the headless host over a real folder of real photos with a
// sub-folder: the titles exported into each folder's file and imported back into cleared
// photos give the start again, counted and read back from the photos' own metadata; a folder
// whose file cannot be written is told, not skipped.
#include "klu/dialogs/descriptions/description_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/kim_info_files.h"
#include "kba/registry.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "klu/tests/language_module.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Each test runs a dialog's whole course against real files: SetUp makes four titled photos in a
// fresh folder and its sub-folder, opens that folder and stores the settings the dialogs start
// with. Run queues the button presses, shows the dialog and hands back the message boxes' texts.
// SetTitle and Title go straight to the photos' metadata, past the dialogs, so that what an import
// wrote is checked independently.
class DescriptionDialogs : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    KbaSetRegRoot("Software\\KelvoDescriptionDialogsTest");
    // Comes after the root is set, so that settings left by an earlier run under the test's own
    // root cannot sway the dialogs.
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    root_ = kelvo::test::MakeTempDir("descriptions") / "photos";
    fs::create_directories(root_ / "sub");
    for (const auto& [name, title] : titles_) {
      browser_test::MakePhoto(root_ / name, "16x16");
      SetTitle(name, title);
    }
    folder_ = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide(root_.string()).c_str());
    ASSERT_NE(folder_, nullptr);
    // The photos are on disk before the folder is opened and scanned, since the dialogs take their
    // photos from this folder object.
    KdaFolderForceRescan(folder_);
    kp::ComPtr<IKdaFolder> object;
    ASSERT_EQ(folder_->QueryInterface(IID_IKdaFolder, object.PutVoid()), S_OK);
    object->CheckForEvents();
    // Run only presses OK, so the choice of photos has to be stored beforehand; the tests expect
    // it to take in the photos of "sub" too.
    KbaSaveRegIntW(CExportDescriptionsDlg::kRegistryKey, L"From", 2, 0);
    KbaSaveRegIntW(CImportDescriptionsDlg::kRegistryKey, L"From", 2, 0);
  }
  void TearDown() override {
    KdaFolderClose(folder_);
    StartedMedia::TearDown();
  }
  // An empty title is passed as null with the title flag still set, which clears the photo's
  // title.
  void SetTitle(const std::string& name, const std::string& title) {
    const std::wstring text = kp::Utf8ToWide(title);
    ASSERT_NE(KimSetImageTextDataW(kp::Utf8ToWide((root_ / name).string()).c_str(), title.empty() ? nullptr : text.c_str(),
                                   nullptr, nullptr, nullptr, nullptr, nullptr, 0, kKimTextTitle),
              0)
        << name;
  }
  std::string Title(const std::string& name) {
    KimImageTextDescriptionW texts{};
    KimDetectImageExtensionsW(kp::Utf8ToWide((root_ / name).string()).c_str(), nullptr, nullptr, nullptr, &texts,
                              nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    // Copied before the call below frees the strings.
    const std::string title = texts.title ? kp::WideToUtf8(texts.title) : "";
    KimFreeImageTextDescriptionStringsW(&texts);
    return title;
  }
  // Runs the dialog to OK; the texts of the message boxes that follow, each answered.
  template <typename Dialog>
  std::vector<std::wstring> Run(int boxes) {
    // DoModal returns only once the dialog is closed, so every press is queued before it. The
    // first step answers the dialog, each further one a message box, whose text must be read
    // before OK closes it. The boxes argument has to match the number of boxes that really appear.
    Dialog dialog(folder_, nullptr);
    std::vector<std::wstring> messages;
    std::vector<std::function<void()>> steps{[] { ClickInActive(IDOK); }};
    for (int i = 0; i < boxes; ++i) {
      steps.push_back([&messages] {
        messages.push_back(ActiveMessage());
        ClickInActive(IDOK);
      });
    }
    Steps(steps);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    return messages;
  }

  // Declared first, so the host is there before the language module is made and outlives it.
  null_host::Scope host_;
  const KluLanguageModule texts_;
  // A name with a blank and a title with a double blank and a line break, a plain pair, a photo
  // without a title, and a title beyond ASCII in the sub-folder.
  const std::vector<std::pair<std::string, std::string>> titles_ = {
      {"IMG 1.jpg", "Sunset  over\r\nthe sea"}, {"b.jpg", "Boats"}, {"c.jpg", ""}, {"sub/d.jpg", "D\xC3\xA9j\xC3\xA0 vu"}};
  fs::path root_;
  IUnknown* folder_ = nullptr;
};

TEST_F(DescriptionDialogs, ExportThenImportGivesTheTitlesBack) {
  EXPECT_TRUE(Run<CExportDescriptionsDlg>(0).empty());
  // The name with a blank is quoted, c.jpg has no line as it has no title, and the line break and
  // double blank each become one blank, which keeps a photo on one line.
  EXPECT_EQ(kelvo::test::ReadFileBytes(root_ / "descript.ion"), "b.jpg Boats\r\n\"IMG 1.jpg\" Sunset over the sea\r\n");
  EXPECT_EQ(kelvo::test::ReadFileBytes(root_ / "sub" / "descript.ion"), "d.jpg D\xC3\xA9j\xC3\xA0 vu\r\n");

  // Cleared first, so that titles found later can only come from the import.
  for (const auto& [name, title] : titles_) SetTitle(name, "");
  const std::vector<std::wstring> told = Run<CImportDescriptionsDlg>(1);
  ASSERT_EQ(told.size(), 1u);
  // Three and not four: c.jpg has no line in the file.
  EXPECT_EQ(told[0], L"3 photos were given texts from 2 description files.");
  // The title returns in the one-line form the file holds, not with its former line break.
  EXPECT_EQ(Title("IMG 1.jpg"), "Sunset over the sea");
  EXPECT_EQ(Title("b.jpg"), "Boats");
  EXPECT_EQ(Title("c.jpg"), "");
  EXPECT_EQ(Title("sub/d.jpg"), "D\xC3\xA9j\xC3\xA0 vu");
}

TEST_F(DescriptionDialogs, AFileThatCannotBeWrittenIsTold) {
  fs::create_directory(root_ / "sub" / "descript.ion");  // a folder where the file would go
  // The failure costs one message box, yet the dialog still ends with IDOK, which Run checks.
  const std::vector<std::wstring> told = Run<CExportDescriptionsDlg>(1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(kp::Utf8ToWide((root_ / "sub" / "descript.ion").string())), std::wstring::npos)
      << kp::WideToUtf8(told[0]);
  EXPECT_TRUE(fs::is_regular_file(root_ / "descript.ion")) << "the other folder's file is written";
}

}  // namespace
