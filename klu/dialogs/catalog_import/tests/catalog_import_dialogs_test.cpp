// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue import dialog on the headless host over a real folder of real photos with
// the folder's own catalogue: the values arrive in the photos and are counted, a choice of
// nothing keeps the dialog open; the keyword source dialog maps its options to the browser's
// sources and gives way from a disabled one.
#include "klu/dialogs/catalog_import/catalog_import_dialogs.h"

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

// Drives both import dialogs through DoModal, with scripted steps pressing the buttons. SetUp
// gives the tests an empty registry root and a folder of three photos with a catalogue that has
// records for two of them. The catalogue test reads the photos back through TitleAndAuthor, and
// the tests share settings with the dialogs through the registry, so a value has to be stored
// before the dialog is constructed.
class CatalogImportDialogs : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    KbaSetRegRoot("Software\\KelvoCatalogImportDialogsTest");
    // Clears what an earlier test saved under this root; the zeros stored by one test would
    // otherwise empty the choice in another. The root must be set first, so that the deletion
    // falls on it.
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    root_ = kelvo::test::MakeTempDir("catalog-dialogs") / "photos";
    fs::create_directories(root_);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) browser_test::MakePhoto(root_ / name, "16x16");
    // The only XML file in the folder, so the dialog takes it without opening a file choice. Its
    // names hold no backslash and are therefore matched by name in the photos' folder, where
    // "B.JPG" has to fit b.jpg.
    kelvo::test::WriteFileBytes(root_ / "ACDDatabase.xml",
                                "<?xml version=\"1.0\" encoding=\"utf-8\"?><ACDDatabase>"
                                "<ACDFile><RelativeFilename>a.jpg</RelativeFilename><Description>Sea</Description></ACDFile>"
                                "<ACDFile><RelativeFilename>B.JPG</RelativeFilename><Author>Bo</Author></ACDFile>"
                                "</ACDDatabase>");
    folder_ = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide(root_.string()).c_str());
    ASSERT_NE(folder_, nullptr);
    KdaFolderForceRescan(folder_);
    kp::ComPtr<IKdaFolder> object;
    ASSERT_EQ(folder_->QueryInterface(IID_IKdaFolder, object.PutVoid()), S_OK);
    object->CheckForEvents();
  }
  void TearDown() override {
    // The folder was opened on the context of the base fixture, so it is closed before that is
    // torn down.
    KdaFolderClose(folder_);
    StartedMedia::TearDown();
  }
  std::string TitleAndAuthor(const std::string& name) {
    KimImageTextDescriptionW texts{};
    KimDetectImageExtensionsW(kp::Utf8ToWide((root_ / name).string()).c_str(), nullptr, nullptr, nullptr, &texts,
                              nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    // Copies both texts before they are freed below. A missing text counts as empty: "Sea/" is a
    // title alone, "/Bo" an author alone and "/" neither.
    const std::string both = (texts.title ? kp::WideToUtf8(texts.title) : "") + "/" +
                             (texts.author ? kp::WideToUtf8(texts.author) : "");
    KimFreeImageTextDescriptionStringsW(&texts);
    return both;
  }

  null_host::Scope host_;
  const KluLanguageModule texts_;
  fs::path root_;
  IUnknown* folder_ = nullptr;
};

TEST_F(CatalogImportDialogs, TheFoldersCatalogueIsWrittenIntoItsPhotos) {
  CImportACDSeeXMLDlg dialog(folder_, nullptr);
  std::wstring told;
  // The first OK runs the import, which opens the summary box from within OnOK; the second step
  // runs inside that box, reads it and closes it.
  Steps({[] { ClickInActive(IDOK); },
         [&] {
           told = ActiveMessage();
           ClickInActive(IDOK);
         }});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // Two photos because c.jpg has no record, one catalogue because all three share a folder.
  EXPECT_EQ(told, L"2 photos were given texts from 1 description files.");
  EXPECT_EQ(TitleAndAuthor("a.jpg"), "Sea/");
  EXPECT_EQ(TitleAndAuthor("b.jpg"), "/Bo");
  EXPECT_EQ(TitleAndAuthor("c.jpg"), "/");
  // The registry began empty and the default is 0, so the 1 shows that OnInitDialog moved the
  // option and OnOK saved it.
  EXPECT_EQ(KbaLoadRegIntW(CImportACDSeeXMLDlg::kRegistryKey, L"From", 0, 0, 2, 0), 1)
      << "without a selection the folder's photos are chosen";
}

TEST_F(CatalogImportDialogs, NothingChosenKeepsTheDialogOpen) {
  // JoinKeywords is left out: it says how keywords are written and does not count as a value to
  // import.
  for (const wchar_t* value : {L"ImportAuthor", L"ImportDateTime", L"ImportDescription", L"ImportKeywords", L"ImportNotes"}) {
    KbaSaveRegIntW(CImportACDSeeXMLDlg::kRegistryKey, value, 0, 0);
  }
  CImportACDSeeXMLDlg dialog(folder_, nullptr);
  std::wstring told, still;
  // The third step finds the import dialog active again once the message is closed, which proves
  // that it stayed open, and then cancels it so that DoModal returns.
  Steps({[] { ClickInActive(IDOK); },
         [&] {
           told = ActiveMessage();
           ClickInActive(IDOK);
         },
         [&] {
           still = ActiveCaption();
           ClickInActive(IDCANCEL);
         }});
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(told, L"Choose at least one of the values to import.");
  EXPECT_EQ(still, L"Import ACDSee Catalogue");
  // The import stopped before the photos were touched, so a.jpg has no title although the
  // catalogue holds one.
  EXPECT_EQ(TitleAndAuthor("a.jpg"), "/");
}

TEST_F(CatalogImportDialogs, TheKeywordSourceMapsItsOptions) {
  const struct Case {
    int stored;
    // Whether the selection and the source list are offered. In the last two rows the stored
    // option is the disabled one: 0 and 3 both move to button 1, which is source 0.
    bool selected, sourceList;
    int source;
  } cases[] = {
      {0, true, true, 1}, {1, true, true, 0}, {2, true, true, 2}, {3, true, true, 3}, {0, false, true, 0}, {3, true, false, 0},
  };
  for (const Case& c : cases) {
    KbaSaveRegIntW(CImportKeywordsDlg::kRegistryKey, L"From", c.stored, 0);
    CImportKeywordsDlg dialog(nullptr);
    // Both calls come before DoModal, since OnInitDialog reads their flags.
    dialog.EnableSelectedOption(c.selected);
    dialog.EnableSourceListOption(c.sourceList);
    Steps({[] { ClickInActive(IDOK); }});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // OnOK has read the option back from the radio buttons by now, so the row also covers its way
    // through the controls.
    EXPECT_EQ(dialog.GetSource(), c.source) << c.stored;
  }
}

}  // namespace
