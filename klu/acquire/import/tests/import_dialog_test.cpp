// SPDX-License-Identifier: GPL-3.0-or-later
// The import dialog on the headless host: its settings as defaults, as moved from older
// versions, as last used and as a preset; the transfer from a card folder, also into the
// folders of a template with "/" and its token button; Transfer disabled
// while source and destination are one folder; and the camera choice without a camera.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/acquire/import/disk_device_camera.h"
#include "klu/acquire/import/disk_device_config.h"
#include "klu/acquire/import/disk_device_dialog.h"
#include "klu/acquire/import/disk_device_preferences.h"
#include "klu/tests/language_module.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

namespace null_host = kp::ui::null_host;

// Spelled out here and not taken from kImportSettingsKey, so that a changed storage path, which
// would lose the users' settings, makes the tests fail.
constexpr wchar_t kKey[] = L"Dialogs\\DiskDevice";
constexpr wchar_t kLastUsed[] = L"Dialogs\\DiskDevice\\LastUsed";

// A missing value reads as "(none)", which keeps it apart from one stored as an empty text. The
// migration test needs this to see that an old value is gone.
std::wstring RegText(const wchar_t* key, const wchar_t* name) {
  wchar_t* text = KbaLoadRegStringW(key, name, nullptr, 0);
  if (!text) return L"(none)";
  std::wstring value = text;
  KbaFreeLoadedStringW(text);
  return value;
}

// Sends the dialog the command that a click on the button causes, without touching the button: a
// check box does not change its mark by this (see SetCheck), and a disabled button does not hold
// it back. The dialog has handled the command when this returns, so the next line can look at the
// result.
void Click(HWND dialog, int id) { ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Gives every test a settings root of its own, an empty dest_ and a card_ with two small photos,
// IMG_0001.JPG and IMG_0002.JPG, both taken on 2025-08-09. A test stores what it needs in the
// registry first, then builds the dialog and answers it through Run.
class ImportDialog : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    // The root has to be set before the delete below, so that the delete falls on the settings of
    // this test program.
    KbaSetRegRoot("Software\\KelvoImportDialogTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    card_ = kelvo::test::MakeTempDir("dialog-card");
    dest_ = kelvo::test::MakeTempDir("dialog-dest");
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG"}) {
      ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "32x24", "xc:orange", (card_ / name).string()})
                    .exit_code,
                0);
      // The date subfolders are made from this date; without it a test could not name the folder
      // to expect. The overwrite option keeps exiftool from leaving "_original" backups on the
      // card.
      ASSERT_EQ(kelvo::test::RunProgram(
                    "/usr/bin/exiftool",
                    {"-q", "-overwrite_original", "-DateTimeOriginal=2025:08:09 10:11:12", (card_ / name).string()})
                    .exit_code,
                0);
    }
  }
  void TearDown() override { KbaDone(); }

  // Runs the dialog; once it is open, `act` looks at it and answers it.
  static INT_PTR Run(CDialog& dialog, const std::function<void(HWND)>& act) {
    // Registered before DoModal, which returns only once the dialog is closed. So act has to end
    // with an answer that closes it, or the test hangs.
    null_host::WhenIdle([&act] { act(::GetActiveWindow()); });
    return dialog.DoModal();
  }

  null_host::Scope host_;
  const KluLanguageModule texts_;
  fs::path card_, dest_;
};

// Apart from the destination history nothing is stored, so what the dialog shows are the defaults
// of ImportSettings. With them the photos of 2025-08-09 go into a folder of that name.
TEST_F(ImportDialog, AFirstImportUsesTheDefaultsAndATransferSavesThemAsLastUsed) {
  // The dialog is given no destination below, so it takes the first entry of this history.
  KbaSaveRegStringW(L"History\\DiskDeviceDestFolders", L"0", dest_.wstring().c_str(), 0);
  CDiskDeviceDlg dialog(nullptr, nullptr, card_.wstring().c_str(), nullptr, FALSE);
  ImportSettings shown;
  std::wstring status;
  const INT_PTR result = Run(dialog, [&](HWND window) {
    // Copied while the dialog is open and before the transfer, so the checks below see the
    // settings it started with.
    shown = dialog.Settings();
    wchar_t text[128] = {};
    ::GetDlgItemTextW(window, CDiskDeviceDlg::kStatusId, text, 128);
    status = text;
    Click(window, CDiskDeviceDlg::kTransferId);
  });
  EXPECT_EQ(result, IDOK) << "the dialog closes after a transfer";
  EXPECT_TRUE(shown.excludeExistingItems);
  EXPECT_TRUE(shown.closeAfterTransfer);
  EXPECT_EQ(shown.subfolderText, L"{Y}-{M}-{D}");
  EXPECT_EQ(shown.dstSubFolderRadio, kSubfolderByPhotoDate);
  EXPECT_EQ(status, L"2 of 2 photos ticked");
  EXPECT_TRUE(fs::exists(dest_ / "2025-08-09" / "IMG_0001.JPG"));
  EXPECT_TRUE(fs::exists(dest_ / "2025-08-09" / "IMG_0002.JPG"));
  // Paths are compared element by element, and "2025-08-09/" differs from "2025-08-09": the
  // reported folder must end with a separator.
  EXPECT_EQ(fs::path(dialog.GetReportedFolder()), dest_ / "2025-08-09/");
  EXPECT_EQ(RegText(kLastUsed, L"SrcFolder"), card_.wstring());
  EXPECT_EQ(RegText(kLastUsed, L"DstFolder"), dest_.wstring());
  EXPECT_EQ(RegText(kLastUsed, L"SubfolderText"), L"{Y}-{M}-{D}");
  // The default of -1 tells a value that was not saved from one saved as 0.
  EXPECT_EQ(KbaLoadRegIntW(kLastUsed, L"ExcludeExistingItems", -1, 0, 0, 0), 1);
}

// The old values must be in place before the dialog opens. Choosing the preset then replaces the
// settings as a whole: the migrated TransformByExif is TRUE, Preset0 has no such value, and so it
// falls back to the default FALSE instead of staying TRUE.
TEST_F(ImportDialog, SettingsOfOlderVersionsMoveIntoTheLastUsedKeyAndAPresetApplies) {
  // Older versions kept the values directly under the dialog's key.
  KbaSaveRegBOOLW(kKey, L"TransformByExif", TRUE, 0);
  KbaSaveRegStringW(kKey, L"SubfolderText", L"{Y}/{M}", 0);
  KbaSaveRegIntW(kKey, L"DeviceFilenameConv", 2, 0);
  // A preset as the preset store keeps it.
  KbaSaveRegIntW(L"Dialogs\\DiskDevice\\Manager", L"count", 1, 0);
  KbaSaveRegIntW(L"Dialogs\\DiskDevice\\Manager", L"unique", 1, 0);
  // Entry 0 ties the name shown in the list, "Signed", to the key Preset0 that holds the preset's
  // values.
  KbaSaveRegStringW(L"Dialogs\\DiskDevice\\Manager\\0", L"name", L"Signed", 0);
  KbaSaveRegStringW(L"Dialogs\\DiskDevice\\Manager\\0", L"keyName", L"Preset0", 0);
  KbaSaveRegBOOLW(L"Dialogs\\DiskDevice\\Preset0", L"Author", TRUE, 0);
  KbaSaveRegStringW(L"Dialogs\\DiskDevice\\Preset0", L"AuthorText", L"Ana", 0);
  // 0 is kNoSubfolder and differs from the default 2, so the check below shows that the stored
  // value was read.
  KbaSaveRegIntW(L"Dialogs\\DiskDevice\\Preset0", L"DstSubFolderRadio", 0, 0);

  CDiskDeviceDlg dialog(nullptr, nullptr, card_.wstring().c_str(), dest_.wstring().c_str(), FALSE);
  ImportSettings migrated, preset;
  int selectedAfterChange = 0;
  std::wstring subfolderLabel;
  Run(dialog, [&](HWND window) {
    migrated = dialog.Settings();
    const HWND presets = ::GetDlgItem(window, CDiskDeviceDlg::kPresetsId);
    // A start of -1 searches the list from its first entry. Selecting by message sends no
    // notification, so the CBN_SELCHANGE that a user's choice would cause is sent separately.
    const LRESULT index =
        ::SendMessageW(presets, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"Signed"));
    ::SendMessageW(presets, CB_SETCURSEL, index, 0);
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(CDiskDeviceDlg::kPresetsId, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(presets));
    preset = dialog.Settings();
    wchar_t text[64] = {};
    ::GetDlgItemTextW(window, CDiskDeviceDlg::kSubfolderLabelId, text, 64);
    subfolderLabel = text;
    // A changed setting leaves no preset chosen.
    ::SendMessageW(::GetDlgItem(window, CDiskDeviceDlg::kNotifyId), BM_SETCHECK, BST_CHECKED, 0);
    // The mark set above tells the dialog nothing; this command makes it take the change over.
    Click(window, CDiskDeviceDlg::kNotifyId);
    // -1 (CB_ERR) is the answer when no entry is selected.
    selectedAfterChange = static_cast<int>(::SendMessageW(presets, CB_GETCURSEL, 0, 0));
    Click(window, IDCANCEL);
  });
  EXPECT_TRUE(migrated.transformByExif);
  EXPECT_EQ(migrated.subfolderText, L"{Y}/{M}");
  EXPECT_EQ(migrated.deviceFilenameConv, kUpperNameCase);
  // The values are moved and not copied: the old place must be empty afterwards.
  EXPECT_EQ(RegText(kKey, L"SubfolderText"), L"(none)");
  EXPECT_EQ(RegText(kLastUsed, L"SubfolderText"), L"{Y}/{M}");
  EXPECT_TRUE(preset.author);
  EXPECT_EQ(preset.authorText, L"Ana");
  EXPECT_EQ(preset.dstSubFolderRadio, kNoSubfolder);
  EXPECT_FALSE(preset.transformByExif) << "what the preset lacks takes its default";
  EXPECT_EQ(subfolderLabel, L"");
  EXPECT_EQ(selectedAfterChange, -1);
}

// Opens the dialog once with the source as its destination and once with another folder. The
// second case is needed because a button that is disabled under all conditions would pass the
// first.
TEST_F(ImportDialog, TransferStaysDisabledWhileSourceAndDestinationAreOneFolder) {
  std::wstring upper = card_.wstring();
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  struct Case {
    std::wstring destination;
    BOOL enabled;
  } const cases[] = {{card_.wstring(), FALSE}, {dest_.wstring(), TRUE}};
  for (const Case& c : cases) {
    // Overwrites entry 0 in each round, so the new dialog starts with this round's destination.
    KbaSaveRegStringW(L"History\\DiskDeviceDestFolders", L"0", c.destination.c_str(), 0);
    CDiskDeviceDlg dialog(nullptr, nullptr, card_.wstring().c_str(), nullptr, FALSE);
    // Neither TRUE nor FALSE, so both cases fail if the callback does not run.
    BOOL enabled = -1;
    Run(dialog, [&](HWND window) {
      enabled = ::IsWindowEnabled(::GetDlgItem(window, CDiskDeviceDlg::kTransferId));
      Click(window, IDCANCEL);
    });
    EXPECT_EQ(enabled, c.enabled) << c.destination;
  }
}

// Gives at most MAX_PATH - 1 characters; a longer text comes back cut.
std::wstring ItemText(HWND window, int id) {
  wchar_t text[MAX_PATH] = {};
  ::GetDlgItemTextW(window, id, text, MAX_PATH);
  return text;
}

// Types a text into a history combo: no entry stays selected.
void TypeInCombo(HWND window, int id, const wchar_t* text) {
  ::SendMessageW(::GetDlgItem(window, id), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  ::SetDlgItemTextW(window, id, text);
}

// Both steps are needed: the message alone changes the mark without telling the dialog, and the
// command alone leaves the mark as it was.
void SetCheck(HWND window, int id, bool on) {
  ::SendMessageW(::GetDlgItem(window, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  Click(window, id);
}

// The options change the settings at once, are kept as last used, and subfolders of the source
// join the list.
TEST_F(ImportDialog, TheOptionsTakeEffectAtOnceAndAreKeptAsLastUsed) {
  // The third photo lies one level down, so the count tells a flat listing (2) from one with
  // subfolders (3).
  fs::create_directories(card_ / "sub");
  ASSERT_EQ(
      kelvo::test::RunProgram("/usr/bin/convert", {"-size", "8x8", "xc:red", (card_ / "sub" / "IMG_0003.JPG").string()})
          .exit_code,
      0);
  KbaSaveRegStringW(L"History\\DiskDeviceDestFolders", L"0", dest_.wstring().c_str(), 0);
  CDiskDeviceDlg dialog(nullptr, nullptr, card_.wstring().c_str(), nullptr, FALSE);
  int listedBefore = 0, listedAfter = 0;
  std::wstring label;
  Run(dialog, [&](HWND window) {
    listedBefore = dialog.List().GetItemCount();
    // Has to be registered before the click on Options. That click opens a second modal dialog and
    // does not return until it is closed, so nothing after it could answer the options.
    null_host::WhenIdle([&] {
      const HWND options = ::GetActiveWindow();
      SetCheck(options, CDiskDevicePreferences::kRecursiveId, true);
      SetCheck(options, CDiskDevicePreferences::kAuthorId, true);
      ::SetDlgItemTextW(options, CDiskDevicePreferences::kAuthorTextId, L"Ana");
      Click(options, IDOK);
    });
    Click(window, CDiskDeviceDlg::kOptionsId);
    // The click has returned, so the options are closed and their effect on the list can be read
    // while the import is still open.
    listedAfter = dialog.List().GetItemCount();
    label = ItemText(window, CDiskDeviceDlg::kSourceLabelId);
    // The import is left without a transfer, so the stored values checked below cannot come from
    // one.
    Click(window, IDCANCEL);
  });
  EXPECT_EQ(listedBefore, 2);
  EXPECT_EQ(listedAfter, 3) << "the subfolder's photo joins the list";
  EXPECT_EQ(label, L"Source: the folder and its subfolders");
  EXPECT_TRUE(dialog.Settings().loadRecursive);
  EXPECT_TRUE(dialog.Settings().author);
  EXPECT_EQ(dialog.Settings().authorText, L"Ana");
  EXPECT_EQ(dialog.Settings().subfolderText, L"{Y}-{M}-{D}");
  EXPECT_EQ(RegText(kLastUsed, L"AuthorText"), L"Ana");
  EXPECT_EQ(KbaLoadRegIntW(kLastUsed, L"LoadRecursive", -1, 0, 0, 0), 1);
}

// Notes the text of the message box that opens next and closes it.
void NoteNextMessageBox(std::wstring* text) {
  // This returns before any box is open, and the callback writes through the pointer later: the
  // text must live until the box has closed.
  null_host::WhenIdle([text] {
    const HWND box = ::GetActiveWindow();
    *text = ItemText(box, 0xFFFF);
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
}

// A date subfolder without a name template is refused with a message and the default template
// is offered; one that would lead out of the destination is refused as a folder that cannot be
// made. The options stay open.
TEST_F(ImportDialog, ADateSubfolderNeedsANameTemplateThatStaysInTheDestination) {
  // An empty template is replaced in the field by the default one, while a refused one stays as
  // typed. The refused ones start with "/", start with "..", climb out further on, use a backslash
  // or hold a control character. "{Y}/../.." goes one folder down and two up, which ends one above
  // the destination.
  struct Case {
    std::wstring subfolderTemplate, message, offered;
  } const cases[] = {
      {L"", L"A date subfolder needs a name template.", L"{Y}-{M}-{D}"},
      {L"/{Y}", L"The folder \"/{Y}\" cannot be created.", L"/{Y}"},
      {L"../{Y}", L"The folder \"../{Y}\" cannot be created.", L"../{Y}"},
      {L"{Y}/../..", L"The folder \"{Y}/../..\" cannot be created.", L"{Y}/../.."},
      {L"{Y}\\..", L"The folder \"{Y}\\..\" cannot be created.", L"{Y}\\.."},
      {L"{Y}\t{M}", L"The folder \"{Y}\t{M}\" cannot be created.", L"{Y}\t{M}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kp::WideToUtf8(c.subfolderTemplate));
    // The default settings already ask for a subfolder by photo date, so a template is required
    // without setting anything else.
    CDiskDevicePreferences options(nullptr, ImportSettings{});
    std::wstring refused, offered;
    bool stayedOpen = false;
    const INT_PTR result = Run(options, [&](HWND window) {
      TypeInCombo(window, CDiskDevicePreferences::kTemplateId, c.subfolderTemplate.c_str());
      // Must come before the click on OK, which does not return until the message box has been
      // closed.
      NoteNextMessageBox(&refused);
      ::SendDlgItemMessageW(window, IDOK, BM_CLICK, 0, 0);
      // Looked at after the box is gone and before Cancel is posted, so it shows what the refusal
      // itself did to the dialog.
      stayedOpen = ::IsWindow(window) && ::IsWindowVisible(window);
      offered = ItemText(window, CDiskDevicePreferences::kTemplateId);
      ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    // The dialog ended by the posted Cancel: the click on OK did not confirm it.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(refused, c.message);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(offered, c.offered);
  }
}

// The middle of a window on the screen.
POINT MiddleOf(HWND window) {
  RECT place{};
  ::GetWindowRect(window, &place);
  return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
}

// "/" passes the template's editor, and the token button puts the chosen token where the caret
// was.
TEST_F(ImportDialog, TheTemplatesTokenButtonInsertsAtTheCaretAndASlashMakesFolders) {
  ImportSettings dated;
  dated.dstSubFolderRadio = kSubfolderByPhotoDate;
  // Empty instead of the default, so the text read at the end consists of what was typed and
  // inserted.
  dated.subfolderText = L"";
  CDiskDevicePreferences options(nullptr, dated);
  std::wstring typed;
  const INT_PTR result = Run(options, [&](HWND window) {
    // The editor is a child of the combo and not of the dialog, hence the two lookups.
    const HWND edit = ::GetDlgItem(::GetDlgItem(window, CDiskDevicePreferences::kTemplateId), CHistoryComboBox::kEditId);
    ::SetFocus(edit);
    null_host::TypeText(L"{Y}/");
    // Set up before the click that opens the token menu, so that the key press reaches the open
    // menu.
    null_host::WhenIdle([] {
      kp::ui::InjectKey('M', true);  // the menu's "Month"
      kp::ui::InjectKey('M', false);
    });
    // A mouse click at the button's place, unlike the command that the helper Click sends.
    null_host::Click(MiddleOf(::GetDlgItem(window, CDiskDevicePreferences::kTokensId)));
    // Lets the click and the keys take effect before the text is read.
    null_host::PumpMessages();
    typed = ItemText(window, CDiskDevicePreferences::kTemplateId);
    // With any other text the dialog is cancelled: OK could be refused with a message box that
    // nothing here would close.
    Click(window, typed == L"{Y}/{M}" ? IDOK : IDCANCEL);
  });
  EXPECT_EQ(typed, L"{Y}/{M}");
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(options.Settings().subfolderText, L"{Y}/{M}");
}

// A template with "/" puts the photos into folders within folders, named as exiftool names
// them; a stored template leading out of the destination copies nothing.
TEST_F(ImportDialog, ATransferPutsThePhotosIntoTheFoldersOfItsTemplate) {
  // exiftool's testname prints the new names and renames nothing, so the card stays as it is for
  // the dialog. "%Y/%m%d" is its counterpart of "{Y}/{M}{D}": IMG_0001.JPG belongs into 2025/0809.
  const kelvo::test::RunResult named = kelvo::test::RunProgram(
      "/usr/bin/exiftool", {"-d", "%Y/%m%d", "-testname<" + dest_.string() + "/$DateTimeOriginal/%f.%e", card_.string()});
  ASSERT_EQ(named.exit_code, 0) << named.err;
  std::set<fs::path> expected;
  std::istringstream lines(named.out);
  for (std::string line; std::getline(lines, line);) {
    // A line reads 'old' --> 'new'. The marker searched for has 7 characters, and the closing
    // quote is one more to leave out. In 'a' --> 'b', which is 11 long, the marker stands at 2, so
    // 11 - 2 - 8 = 1 character is taken from position 9: b.
    const size_t arrow = line.find("' --> '");
    if (arrow != std::string::npos) expected.insert(line.substr(arrow + 7, line.size() - arrow - 8));
  }
  // Without this check an empty set, from output that was not understood, would match a transfer
  // that copied nothing.
  ASSERT_EQ(expected.size(), 2u);
  // "../{Y}" would lead here, to a folder 2025 beside dest_.
  const fs::path outside = dest_.parent_path();
  const auto filesBelow = [](const fs::path& folder) {
    std::set<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) files.insert(entry.path());
    return files;
  };
  // The refused template comes first because its check needs an empty dest_; the second case fills
  // it.
  struct Case {
    const wchar_t* subfolderTemplate;
    bool copied;
  } const cases[] = {{L"../{Y}", false}, {L"{Y}/{M}{D}", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(kp::WideToUtf8(c.subfolderTemplate));
    KbaSaveRegStringW(L"History\\DiskDeviceDestFolders", L"0", dest_.wstring().c_str(), 0);
    // Stored directly in the registry, the template does not pass the check that the options
    // dialog makes on OK, so the transfer itself has to refuse it.
    KbaSaveRegStringW(kLastUsed, L"SubfolderText", c.subfolderTemplate, 0);
    KbaSaveRegIntW(kLastUsed, L"DstSubFolderRadio", kSubfolderByPhotoDate, 0);
    CDiskDeviceDlg dialog(nullptr, nullptr, card_.wstring().c_str(), nullptr, FALSE);
    std::wstring told;
    Run(dialog, [&](HWND window) {
      NoteNextMessageBox(&told);
      Click(window, CDiskDeviceDlg::kTransferId);
      // A successful transfer closes the dialog, as closeAfterTransfer is on by default. After a
      // refused one it is still open and needs the Cancel, or Run would not return.
      if (::IsWindow(window)) Click(window, IDCANCEL);
    });
    if (c.copied) {
      EXPECT_EQ(filesBelow(dest_), expected);
    } else {
      // Searching backwards from position 0 can match at the start only, so this checks how the
      // message begins.
      EXPECT_EQ(told.rfind(L"The folder \"", 0), 0u) << kp::WideToUtf8(told);
      EXPECT_TRUE(fs::is_empty(dest_));
      EXPECT_FALSE(fs::exists(outside / "2025"));
    }
  }
}

// Folders typed over the entries the source and destination histories show are the ones a
// Transfer uses.
TEST_F(ImportDialog, ATransferCopiesFromAndToTheFoldersTypedOverTheHistoryEntries) {
  // These two are the folders the histories show at first. A transfer that used them instead of
  // the typed ones would find no photos in the one or write into the other.
  const fs::path empty = kelvo::test::MakeTempDir("dialog-empty"), old = kelvo::test::MakeTempDir("dialog-old");
  KbaSaveRegStringW(L"History\\DiskDeviceDestFolders", L"0", old.wstring().c_str(), 0);
  CDiskDeviceDlg dialog(nullptr, nullptr, empty.wstring().c_str(), nullptr, FALSE);
  // Marks the whole text of the editor (0 to -1) so that the keys replace it. Unlike TypeInCombo
  // it does not clear the combo's selection first, as the test is about an entry that is still
  // selected while its text changes.
  const auto typeOver = [](HWND window, int id, const fs::path& folder) {
    const HWND combo = ::GetDlgItem(window, id);
    ASSERT_GE(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 0) << "a history entry is selected";
    ::SetFocus(combo);
    ::SendMessageW(::GetDlgItem(combo, kComboEditId), EM_SETSEL, 0, -1);
    null_host::TypeText(folder.wstring().c_str());
  };
  Run(dialog, [&](HWND window) {
    typeOver(window, CDiskDeviceDlg::kSourceId, card_);
    typeOver(window, CDiskDeviceDlg::kDestinationId, dest_);
    Click(window, CDiskDeviceDlg::kTransferId);
    if (::IsWindow(window)) Click(window, IDCANCEL);
  });
  size_t copied = 0;
  // Counted through all levels, since the default template puts the photos into a date folder
  // below dest_.
  for (const auto& entry : fs::recursive_directory_iterator(dest_)) copied += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(copied, 2u);
  EXPECT_TRUE(fs::is_empty(old));
}

// The list holds one entry even without a camera, the notice itself. A count above zero therefore
// does not mean that there is a camera, and OK has to be disabled.
TEST_F(ImportDialog, WithoutACameraTheCameraChoiceSaysSoAndCannotBeConfirmed) {
  CDiskDeviceEngine engine;
  CDiskDeviceCamera dialog(nullptr, &engine);
  std::wstring entry;
  int count = 0;
  // Starts as the opposite of the expected value, so the test fails if the callback does not run.
  BOOL okEnabled = TRUE;
  Run(dialog, [&](HWND window) {
    const HWND cameras = ::GetDlgItem(window, CDiskDeviceCamera::kCamerasId);
    count = static_cast<int>(::SendMessageW(cameras, CB_GETCOUNT, 0, 0));
    wchar_t text[128] = {};
    ::SendMessageW(cameras, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    entry = text;
    okEnabled = ::IsWindowEnabled(::GetDlgItem(window, IDOK));
    Click(window, IDCANCEL);
  });
  wchar_t expected[128] = {};
  // If the text could not be loaded, the entry and this buffer might both be empty and still be
  // equal; the comparison with the literal below rules that out.
  LoadStringW(AfxGetResourceHandle(), CDiskDeviceCamera::kNoCameraText, expected, 128);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(entry, expected);
  EXPECT_STREQ(expected, L"No camera is connected");
  EXPECT_FALSE(okEnabled);
}

std::vector<std::wstring> ComboEntries(HWND window, int id) {
  const HWND combo = ::GetDlgItem(window, id);
  std::vector<std::wstring> entries;
  for (int i = 0; i < static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0)); ++i) {
    wchar_t text[MAX_PATH] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    entries.push_back(text);
  }
  return entries;
}

// Sends the edit notification along with the new text, so the dialog has brought its OK and search
// buttons up to date when this returns.
void TypeFolder(HWND window, const std::wstring& text) {
  TypeInCombo(window, CDiskDeviceConfig::kFolderId, text.c_str());
  ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(CDiskDeviceConfig::kFolderId, CBN_EDITCHANGE), 0);
}

bool Enabled(HWND window, int id) { return ::IsWindowEnabled(::GetDlgItem(window, id)); }

// The remembered source is gone: the import asks for one. The history's folders and camera
// names part between the two lists; a folder that is not there cannot be confirmed; after OK
// the import lists the chosen folder, and its sources are the folders, then the cameras.
TEST_F(ImportDialog, AnImportWhoseSourceIsGoneAsksForOneAndUsesTheChoice) {
  // This folder is not created, so the first source of the history leads nowhere.
  const std::wstring gone = (card_ / "gone").wstring();
  KbaSaveRegStringW(L"History\\DiskDeviceSourceFolders", L"0", gone.c_str(), 0);
  // A history entry that is no path; it is expected in the list of cameras even though no such
  // camera is connected.
  KbaSaveRegStringW(L"History\\DiskDeviceSourceFolders", L"1", L"Studio Camera", 0);
  KbaSaveRegStringW(L"History\\DiskDeviceDestFolders", L"0", dest_.wstring().c_str(), 0);
  // Without a source argument the dialog turns to the history. As its folder is gone, the first
  // window to open is the choice of a source, and the callback below works on that one.
  CDiskDeviceDlg dialog(nullptr, nullptr, nullptr, nullptr, FALSE);
  std::vector<std::wstring> folders, cameras, sources;
  // Each flag starts as the opposite of what is expected, so a callback that did not run cannot
  // pass.
  bool okWithGoneFolder = true, searchWithGoneFolder = false, okWithCard = false, searchWithCard = true;
  std::wstring status;
  Run(dialog, [&](HWND window) {
    folders = ComboEntries(window, CDiskDeviceConfig::kFolderId);
    cameras = ComboEntries(window, CDiskDeviceConfig::kCameraId);
    okWithGoneFolder = Enabled(window, IDOK);
    searchWithGoneFolder = Enabled(window, CDiskDeviceConfig::kSearchId);
    // The path leads through a folder that does not exist, so it names card_ only once its dots
    // are folded as text. The sources checked below must show the folded form.
    TypeFolder(window, card_.wstring() + L"/gone/..");
    okWithCard = Enabled(window, IDOK);
    searchWithCard = Enabled(window, CDiskDeviceConfig::kSearchId);
    // Waits for the import window, which opens after OK has closed the choice of a source.
    null_host::WhenIdle([&] {
      const HWND import = ::GetActiveWindow();
      status = ItemText(import, CDiskDeviceDlg::kStatusId);
      sources = ComboEntries(import, CDiskDeviceDlg::kSourceId);
      Click(import, IDCANCEL);
    });
    Click(window, IDOK);
  });
  EXPECT_EQ(folders, std::vector<std::wstring>{gone});
  EXPECT_EQ(cameras, std::vector<std::wstring>{L"Studio Camera"});
  EXPECT_FALSE(okWithGoneFolder);
  EXPECT_TRUE(searchWithGoneFolder);
  EXPECT_TRUE(okWithCard);
  EXPECT_FALSE(searchWithCard);
  EXPECT_EQ(status, L"2 of 2 photos ticked");
  // The folder just chosen heads the list, before the older entry.
  EXPECT_EQ(sources, (std::vector<std::wstring>{card_.wstring(), gone, L"Studio Camera"}));
}

// The search looks at the last connected card only while no folder is typed, and finds its
// photo folder; camera mode without a camera lists none; Cancel closes the import at once.
TEST_F(ImportDialog, TheSourceSearchFindsTheLastCardsPhotoFolderAndCancelEndsTheImport) {
  // Laid out like a camera's card, with the photo two levels down: the search must give the folder
  // that holds it and not the root of the volume.
  const fs::path volume = kelvo::test::MakeTempDir("dialog-volume");
  fs::create_directories(volume / "DCIM" / "100KELVO");
  fs::copy_file(card_ / "IMG_0001.JPG", volume / "DCIM" / "100KELVO" / "IMG_0001.JPG");
  NoteArrivedVolume(volume.wstring().c_str());
  const std::wstring gone = (card_ / "gone").wstring();
  // The folder given as the source does not exist, so the choice of a source opens first here as
  // well.
  CDiskDeviceDlg dialog(nullptr, nullptr, gone.c_str(), nullptr, FALSE);
  std::wstring afterTypedSearch, afterEmptySearch;
  bool okAfterSearch = false, okForCamera = true;
  // Filled beforehand, so that an empty list at the end proves the callback has read it.
  std::vector<std::wstring> cameras{L"?"};
  const INT_PTR result = Run(dialog, [&](HWND window) {
    Click(window, CDiskDeviceConfig::kSearchId);
    afterTypedSearch = ItemText(window, CDiskDeviceConfig::kFolderId);
    TypeFolder(window, L"");
    Click(window, CDiskDeviceConfig::kSearchId);
    afterEmptySearch = ItemText(window, CDiskDeviceConfig::kFolderId);
    okAfterSearch = Enabled(window, IDOK);
    ::CheckRadioButton(window, CDiskDeviceConfig::kCameraModeId, CDiskDeviceConfig::kFolderModeId,
                       CDiskDeviceConfig::kCameraModeId);
    // Checking the radio button above only moves the mark; this command tells the dialog that the
    // mode has changed.
    Click(window, CDiskDeviceConfig::kCameraModeId);
    cameras = ComboEntries(window, CDiskDeviceConfig::kCameraId);
    okForCamera = Enabled(window, IDOK);
    Click(window, IDCANCEL);
  });
  // The noted volume outlives the dialog, so it is cleared here to keep it out of the tests that
  // follow.
  NoteArrivedVolume(nullptr);
  EXPECT_EQ(afterTypedSearch, gone);
  EXPECT_EQ(fs::path(afterEmptySearch), volume / "DCIM" / "100KELVO");
  EXPECT_TRUE(okAfterSearch);
  EXPECT_TRUE(cameras.empty());
  EXPECT_FALSE(okForCamera);
  // Cancel in the choice of a source is also the result of the import dialog's own DoModal.
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace
