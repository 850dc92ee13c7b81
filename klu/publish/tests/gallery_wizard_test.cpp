// SPDX-License-Identifier: GPL-3.0-or-later
// The gallery wizard on the headless host over a folder of photos made by ImageMagick and
// templates copied from the suite's own: the photos taken from the image page, the template
// page's catalogue, categories and the template used last, the output page making the gallery
// only when something changed (saved into folders, opened through a stand-in for the desktop's
// opener, offered to the upload dialog), the temporary folders it deletes without following
// links, and the old template paths it finds again.
#include "klu/publish/publish_wizards.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kba/folder_api.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/acquire/preset_save_dialog.h"
#include "klu/net/ftp_upload_dialog.h"
#include "klu/publish/site_state_file.h"
#include "klu/shell/options/registry_values.h"
#include "platform/com/unknown.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;

// Drives the wizard and its pages on a windowless host, then compares what they leave on disk, in
// the registry and in the wizard's fields. The first two tests call plain path functions; the rest
// share a fixture that makes photos, a two-template catalogue and a fake opener placed on PATH.
// DoModal and the dialogs block their caller, so the steps or answers are queued with
// host::WhenIdle before the blocking call and run once its loop is idle. The pages pass state
// through wizard fields such as m_chosenPaths, m_templatePath and m_outputPreviewOutdated, so
// steps inside a test depend on the ones before them.
std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }
std::string Narrow(const std::wstring& text) { return kp::WideToUtf8(text); }

TEST(UpgradeTemplatePathTest, EarlierVersionsFolderNamesLeadToTheNewestWhenItExists) {
  const fs::path root = kelvo::test::MakeTempDir("gallery-upgrade");
  // Just the Lumiva 11 folder is made, so the cases for 8, 9 and 10 can succeed only by having the
  // folder name replaced. A template is a directory whose name ends in .KHT, not a file.
  fs::create_directories(root / "Lumiva 11" / "HTMLPublish" / "Classic.KHT");
  fs::create_directories(root / "Other" / "Classic.KHT");
  const std::string found = (root / "Lumiva 11" / "HTMLPublish" / "Classic.KHT").string();
  // A path that exists comes back unchanged, even outside a Lumiva folder. The result is empty
  // when the template is absent from the newest folder too (Gone.KHT), and when the folder name
  // differs in case (lumiva 9), because the match is exact.
  const struct {
    std::string stored;
    std::string expected;
  } cases[] = {
      {(root / "Lumiva 8" / "HTMLPublish" / "Classic.KHT").string(), found},
      {(root / "Lumiva 9" / "HTMLPublish" / "Classic.KHT").string(), found},
      {(root / "Lumiva 10" / "HTMLPublish" / "Classic.KHT").string(), found},
      {found, found},
      {(root / "Other" / "Classic.KHT").string(), (root / "Other" / "Classic.KHT").string()},
      {(root / "Lumiva 9" / "HTMLPublish" / "Gone.KHT").string(), ""},
      {(root / "lumiva 9" / "HTMLPublish" / "Classic.KHT").string(), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Narrow(UpgradeTemplatePath(kp::Utf8ToWide(c.stored))), c.expected) << c.stored;
  }
}

TEST(OpenableGalleryPageTest, OnlyAPageFileInsideTheOutputFolder) {
  const fs::path root = kelvo::test::MakeTempDir("gallery-openable");
  fs::create_directories(root / "out" / "pages");
  fs::create_directories(root / "elsewhere");
  // The four files hold the same HTML, so notes.txt can be refused for its extension but not for
  // its content. The upper-case .HTM checks that the extension is compared without regard to case.
  for (const char* name : {"out/index.html", "out/pages/p1.HTM", "out/notes.txt", "elsewhere/index.html"}) {
    kelvo::test::WriteFileBytes(root / name, "<html></html>");
  }
  // The link lies inside the output folder and has a page's extension, but its target is outside;
  // the expected refusal means the resolved location counts, not the link's own path.
  fs::create_symlink(root / "elsewhere" / "index.html", root / "out" / "link.html");
  const std::wstring out = Wide(root / "out") + L"/";
  // The case out/../elsewhere/index.html starts with the text of the output folder, so a plain
  // prefix comparison would accept it. The folder out/pages exists and lies inside, yet it is not
  // a page file.
  const struct {
    std::string page;
    bool openable;
  } cases[] = {
      {"out/index.html", true},           {"out/pages/p1.HTM", true},      {"out/notes.txt", false},
      {"elsewhere/index.html", false},    {"out/../elsewhere/index.html", false},
      {"out/link.html", false},           {"out/missing.html", false},     {"out/pages", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsOpenableGalleryPage(Wide(root / c.page), out), c.openable) << c.page;
  }
  EXPECT_FALSE(IsOpenableGalleryPage(L"", out));
}

// The suite's template copied under other names and categories into a catalogue of the test.
void CopyTemplate(const fs::path& catalogue, const std::string& name, const std::string& categories) {
  const fs::path target = catalogue / (name + ".KHT");
  // Makes the missing parents as well, which fs::copy would not do; the first template copied is
  // what brings the catalogue folder into being.
  fs::create_directories(target);
  fs::copy(KELVO_GALLERY_TEMPLATE, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // Replaces the details.ini that came with the copy. Semicolons separate categories, so
  // "Simple;Photos" puts one template under two of them, and @encoding=65001 marks the file as
  // UTF-8.
  kelvo::test::WriteFileBytes(target / "details.ini", "[general]\n@encoding=65001\nname=" + name +
                                                          "\ndescription=The " + name + " look.\ncategory=" +
                                                          categories + "\n[preview]\nimages=0\n");
}

// Owns the library's start, one context and one open folder for each test. A wizard borrows the
// context and the folder handle, so it must be destroyed before TearDown closes them; the tests
// ensure this by keeping wizards on the stack.
class GalleryWizardTest : public ShellDialogTest {
 protected:
  GalleryWizardTest() : ShellDialogTest("Software\\KelvoGalleryWizardTest") {}
  void SetUp() override {
    // A fatal failure in the base's SetUp returns from that function alone; the wrapper makes this
    // SetUp stop too.
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
    ASSERT_NE(context_, nullptr);
    root_ = kelvo::test::MakeTempDir("gallery-wizard");
    fs::create_directories(root_ / "photos");
    // The names sort as a, b, c, and the tests rely on it: item 1 on the image page is b.png and
    // item 2 is c.jpg.
    for (const char* name : {"a.jpg", "b.png", "c.jpg"}) {
      ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "64x48", "plasma:", (root_ / "photos" / name).string()})
                    .exit_code,
                0);
    }
    // The Lumiva 11 level lets a stored path under Lumiva 9 be led to this catalogue in the test
    // of the template used last.
    catalogue_ = root_ / "Lumiva 11" / "HTMLPublish";
    CopyTemplate(catalogue_, "Classic", "Simple;Photos");
    CopyTemplate(catalogue_, "Frames", "Frames");
    handle_ = KdaFolderOpenFromPathW(context_, Wide(root_ / "photos").c_str());
    ASSERT_NE(handle_, nullptr);
    // The folder is rescanned and its events are checked before a wizard is built on it, since the
    // tests count on finding the three photos listed.
    KdaFolderForceRescan(handle_);
    kp::ComPtr<IKdaFolder> folder;
    handle_->QueryInterface(IID_IKdaFolder, folder.PutVoid());
    folder->CheckForEvents();
    // The desktop's opener stands in as a script that notes what it was given.
    fs::create_directories(root_ / "bin");
    opened_ = root_ / "opened.txt";
    // The script writes "count|first argument" to a .part file and then renames it. The rename
    // puts the finished text in place at once, so TakeOpened, which waits for the name to appear,
    // cannot read half of it.
    kelvo::test::WriteFileBytes(root_ / "bin" / "xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" +
                                                                 opened_.string() + ".part' && mv '" +
                                                                 opened_.string() + ".part' '" + opened_.string() +
                                                                 "'\n");
    // The file was written as plain text; without the execute permission a search of PATH would
    // pass over it.
    fs::permissions(root_ / "bin" / "xdg-open", fs::perms::owner_all);
    const char* path = ::getenv("PATH");
    // An unset PATH is kept as empty text, because a std::string cannot be built from null. The
    // test's bin folder then goes in front, so its xdg-open is found before an installed one.
    savedPath_ = path != nullptr ? path : "";
    ::setenv("PATH", ((root_ / "bin").string() + ":" + savedPath_).c_str(), 1);
  }
  // Undoes SetUp in reverse: the folder is closed before its context, and the context before the
  // library. It also runs when an ASSERT ended SetUp early, hence the null check on the handle.
  void TearDown() override {
    ::setenv("PATH", savedPath_.c_str(), 1);
    if (handle_ != nullptr) KdaFolderClose(handle_);
    KdaContextClose(context_);
    KdaDone();
    ShellDialogTest::TearDown();
  }

  // Runs the wizard over the photos; the steps run once it waits for input, then it is
  // cancelled.
  void Run(const std::function<void(CHtmlPublishWizard&)>& steps) {
    CHtmlPublishWizard wizard(nullptr, 0, kHtmlPublishKey, 3, context_, handle_, 0, 0);
    // Points the template page at the test's catalogue before the wizard opens, so that the
    // templates listed do not depend on what is installed.
    wizard.m_templatePage.SetCataloguePattern(Wide(catalogue_ / "*.KHT"));
    // Capturing by reference works because the wizard and the steps outlive DoModal, inside which
    // the lambda runs.
    host::WhenIdle([&] {
      steps(wizard);
      // Posted rather than sent, so the modal loop handles it after the steps have returned. A
      // failed ASSERT in the steps leaves just their lambda, so the wizard is still cancelled and
      // the test does not hang.
      wizard.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    // DoModal gives -1 when the window cannot be created; a cancelled wizard returns another
    // value.
    ASSERT_NE(wizard.DoModal(), -1);
  }
  // Answers the folder picker, once it is open over the wizard, with the folder typed and OK.
  static void AnswerPicker(HWND wizard, const fs::path& folder) {
    // The window and the folder are captured by value, as the lambda can run after this function
    // has returned.
    host::WhenIdle([wizard, folder] {
      for (const HWND window : host::TopLevelWindows()) {
        // The picker is told apart from other top-level windows by being visible, having a file
        // name field and not being the wizard.
        if (window != wizard && ::IsWindowVisible(window) && ::GetDlgItem(window, kFileNameId) != nullptr) {
          ::SetDlgItemTextW(window, kFileNameId, Wide(folder).c_str());
          ::SendDlgItemMessageW(window, IDOK, BM_CLICK, 0, 0);
          return;
        }
      }
      // The picker is not open yet, so the same search is queued for the next idle moment.
      AnswerPicker(wizard, folder);
    });
  }
  // The folder picker, opened at the folder stored last, answered with OK.
  static void SaveInto(CHtmlPublishFinish& page, const fs::path& folder) {
    // The folder must exist before the picker is given it, and storing it as the last path makes
    // the picker open there.
    fs::create_directories(folder);
    KbaSaveRegStringW(kHtmlPublishKey, L"cLastPath", Wide(folder).c_str(), 0);
    // The answer is queued first because OnSaveToFolder does not return until the picker is
    // closed.
    AnswerPicker(::GetParent(page.m_hWnd), folder);
    page.OnSaveToFolder();
  }
  // What the stand-in opener was given: the count of its arguments and the first.
  std::string TakeOpened() {
    // The opener runs as a separate process, so its note may come late. The wait lasts at most 500
    // rounds of 20 ms, about ten seconds; after that the result is empty and the caller's
    // comparison fails.
    for (int i = 0; i < 500 && !fs::exists(opened_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string text = fs::exists(opened_) ? kelvo::test::ReadFileBytes(opened_) : std::string();
    // Taken away so that the next call waits for a new note instead of reading this one again.
    fs::remove(opened_);
    return text;
  }
  static std::vector<std::string> Names(const std::vector<std::wstring>& paths) {
    std::vector<std::string> names;
    for (const std::wstring& path : paths) names.push_back(fs::path(Narrow(path)).filename().string());
    return names;
  }
  static std::string Category(CHtmlPublishTemplate& page) {
    CString text;
    page.CategoryList().GetLBText(page.CategoryList().GetCurSel(), text);
    return Narrow(text.GetString());
  }
  // Asks the button's window itself, so the tests see what a user would see and not a flag of the
  // wizard.
  static bool NextEnabled(CHtmlPublishWizard& wizard) {
    return ::IsWindowEnabled(::GetDlgItem(wizard.m_hWnd, 0x3024)) != FALSE;
  }

  tagKdaContext* context_ = nullptr;
  IUnknown* handle_ = nullptr;
  fs::path root_, catalogue_, opened_;
  std::string savedPath_;
};

TEST_F(GalleryWizardTest, TheTickedPhotosGoToATemplateAndIntoFoldersOnlyWhenSomethingChanged) {
  const fs::path first = root_ / "first", second = root_ / "second";
  Run([&](CHtmlPublishWizard& wizard) {
    ASSERT_EQ(&wizard.m_imagePage, wizard.GetActivePage());
    ASSERT_EQ(3, wizard.m_imagePage.GetImageCount());
    // Unticks b.png, which leaves a.jpg and c.jpg. The gallery numbers its pages by position among
    // the chosen photos, so p0002.html belongs to c.jpg and p0003.html must not exist.
    wizard.m_imagePage.List().SetItemCheck(1, 0);
    wizard.PressButton(PSBTN_NEXT);
    ASSERT_EQ(&wizard.m_templatePage, wizard.GetActivePage());
    EXPECT_EQ(Names(wizard.m_chosenPaths), (std::vector<std::string>{"a.jpg", "c.jpg"}));
    ASSERT_NE(wizard.m_templatePage.GetSelectedTemplate(), nullptr);
    // Copied now, to be compared with the wizard's own path once the template and settings pages
    // have been left.
    const std::wstring chosen = wizard.m_templatePage.GetSelectedTemplate()->GetPath();
    wizard.PressButton(PSBTN_NEXT);
    ASSERT_EQ(&wizard.m_settingsPage, wizard.GetActivePage());
    wizard.PressButton(PSBTN_NEXT);
    ASSERT_EQ(&wizard.m_finishPage, wizard.GetActivePage());
    EXPECT_EQ(wizard.m_templatePath, chosen);

    CHtmlPublishFinish& page = wizard.m_finishPage;
    // The first save makes the gallery directly in the chosen folder: the main page lies there and
    // the outdated flag is cleared.
    SaveInto(page, first);
    ASSERT_EQ(Narrow(page.MainPage()), (first / "index.html").string());
    EXPECT_TRUE(fs::exists(first / "pages" / "p0002.html"));
    EXPECT_FALSE(fs::exists(first / "pages" / "p0003.html"));
    EXPECT_EQ(0, wizard.m_outputPreviewOutdated);

    // Nothing changed: the same folder is left alone and the browser opens what was saved.
    fs::remove(first / "thumbs" / "p0001.jpg");
    // The thumbnail just removed serves as a marker: making the gallery again would bring it back,
    // so its absence shows that nothing was written.
    SaveInto(page, first);
    EXPECT_FALSE(fs::exists(first / "thumbs" / "p0001.jpg"));
    page.OnOpenInBrowser();
    EXPECT_EQ(TakeOpened(), "1|" + (first / "index.html").string());

    // A change on an earlier page makes the browser's copy anew in the temporary folder, which
    // a save then copies.
    wizard.m_outputPreviewOutdated = 1;
    // The flag was set by hand, as a change on an earlier page would do. The gallery is then made
    // in the temporary folder and the opener receives that copy.
    page.OnOpenInBrowser();
    // The reserved name ends in a separator, so file names can be appended to it directly.
    const std::string temp = Narrow(wizard.m_reservedTempName);
    EXPECT_EQ(TakeOpened(), "1|" + temp + "index.html");
    SaveInto(page, second);
    // The main page still points into the temporary folder, since this save copied a current
    // gallery and did not make one.
    EXPECT_EQ(Narrow(page.MainPage()), temp + "index.html");
    EXPECT_EQ(kelvo::test::ReadFileBytes(second / "index.html"), kelvo::test::ReadFileBytes(temp + "index.html"));
    EXPECT_TRUE(fs::exists(second / "thumbs" / "p0001.jpg"));

    // The main page gone by hand: the next save makes the gallery again.
    fs::remove(temp + "index.html");
    // The outdated flag is not set here; the missing main page alone causes the rebuild. The
    // thumbnail deleted earlier returns, and the main page now lies in the first folder.
    SaveInto(page, first);
    EXPECT_TRUE(fs::exists(first / "thumbs" / "p0001.jpg"));
    EXPECT_EQ(Narrow(page.MainPage()), (first / "index.html").string());

    // The upload dialog offers the whole gallery just made, folders and all.
    std::vector<std::string> offered;
    // Queued before OnUpload, which blocks while its dialog is open. The list is read and the
    // dialog cancelled, so nothing is uploaded.
    host::WhenIdle([&] {
      auto* dialog = dynamic_cast<CFTPDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
      if (dialog == nullptr) return;
      for (const CFTPDlg::SFTPFile& file : dialog->RecursiveList()) {
        offered.push_back(fs::path(Narrow(file.path)).lexically_relative(first).string());
      }
      dialog->PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    page.OnUpload();
    // Sorted, so the comparison does not depend on the order in which the folders are walked.
    std::sort(offered.begin(), offered.end());
    // Eleven entries: three folders, the index, the style sheet, and a page, photo and thumbnail
    // for each of the two ticked photos.
    EXPECT_EQ(offered, (std::vector<std::string>{"index.html", "pages/.", "pages/p0001.html", "pages/p0002.html",
                                                 "photos/.", "photos/p0001.jpg", "photos/p0002.jpg", "style.css",
                                                 "thumbs/.", "thumbs/p0001.jpg", "thumbs/p0002.jpg"}));

    // Back on the image page another photo unticked: the list is taken again and the output
    // is stale.
    for (int i = 0; i < 3; ++i) wizard.PressButton(PSBTN_BACK);
    // Three steps back lead from the output page past the settings and template pages.
    ASSERT_EQ(&wizard.m_imagePage, wizard.GetActivePage());
    // Cleared by hand so that the 1 expected below can come only from the changed choice.
    wizard.m_outputPreviewOutdated = 0;
    // Item 2 is c.jpg. b.png is still unticked from before, so a.jpg is the one photo left.
    wizard.m_imagePage.List().SetItemCheck(2, 0);
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(Names(wizard.m_chosenPaths), (std::vector<std::string>{"a.jpg"}));
    EXPECT_EQ(1, wizard.m_outputPreviewOutdated);
  });
  // The wizard's temporary folder is gone with it.
  EXPECT_TRUE(fs::exists(first / "index.html"));
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 tests for a prefix. The second page of a gallery is required too, so a
    // KPL folder without one, perhaps of another process, is not reported.
    if (name.rfind("KPL", 0) == 0 && fs::exists(entry.path() / "gallery" / "pages" / "p0002.html")) {
      ADD_FAILURE() << "left behind: " << entry.path();
    }
  }
}

// The title field of the suite's template: its page's first container's first control.
CLineCtrl* TitleField(CHtmlPublishSettings& page) {
  // dynamic_cast gives null for a null pointer as well as for another type, so a missing page ends
  // in a null result that the callers can assert on.
  auto* gallery = dynamic_cast<CCtrlContainer*>(page.Pages().GetPage(0));
  if (gallery == nullptr || gallery->Children().empty()) return nullptr;
  auto* box = dynamic_cast<CCtrlContainer*>(gallery->Children().front().get());
  return box != nullptr && !box->Children().empty() ? dynamic_cast<CLineCtrl*>(box->Children().front().get()) : nullptr;
}

std::string PresetText(CHtmlPublishSettings& page, int index) {
  CString text;
  // An index past the end gives empty text, so a missing preset shows up as a failed comparison.
  if (index < page.Presets().GetCount()) page.Presets().GetLBText(index, text);
  return Narrow(text.GetString());
}

// The preset dialog, once it is open, answered with the name and OK; a message box after it
// with OK.
void AnswerPresetName(const std::wstring& name) {
  // The name is copied into the lambda, because the caller's string is a temporary that is gone
  // when the lambda runs.
  host::WhenIdle([name] {
    const HWND ask = ::GetActiveWindow();
    // Until a window with the preset name field is active, the attempt is queued again.
    if (ask == nullptr || ::GetDlgItem(ask, CPresetSaveDialog::kNameId) == nullptr) return AnswerPresetName(name);
    ::SetDlgItemTextW(ask, CPresetSaveDialog::kNameId, name.c_str());
    ::SendDlgItemMessageW(ask, IDOK, BM_CLICK, 0, 0);
    // A refused name raises a message box that would block OnSavePreset. This second step closes
    // it, and does nothing when the name was accepted.
    host::WhenIdle([] {
      if (const HWND box = ActiveMessageBox()) ::SendDlgItemMessageW(box, IDOK, BM_CLICK, 0, 0);
    });
  });
}

TEST_F(GalleryWizardTest, TheSettingsPageBuildsTheTemplatesControlsKeepsPresetsAndGivesThemToTheGallery) {
  const fs::path saved = root_ / "saved";
  std::wstring settingsFile, templatePath;
  Run([&](CHtmlPublishWizard& wizard) {
    wizard.PressButton(PSBTN_NEXT);
    wizard.PressButton(PSBTN_NEXT);
    CHtmlPublishSettings& page = wizard.m_settingsPage;
    ASSERT_EQ(&page, wizard.GetActivePage());
    // Both paths are copied out because the wizard no longer exists when the files are checked
    // after Run.
    settingsFile = wizard.m_templateSettingsPath;
    templatePath = wizard.m_templatePath;
    // The template's page and the map links' page, the first one shown.
    ASSERT_EQ(page.Pages().GetPageCount(), 2);
    EXPECT_EQ(Narrow(page.Pages().GetTitle(0)), "Gallery");
    EXPECT_EQ(page.Pages().GetCurSel(), 0);
    EXPECT_TRUE(::IsWindowVisible(page.Pages().GetPage(0)->m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(page.Pages().GetPage(1)->m_hWnd));
    // The tab is set from code and the handler called directly, in place of a user's click; the
    // handler is what swaps the visible page.
    page.Pages().SetCurSel(1);
    page.OnControlPageChange();
    EXPECT_FALSE(::IsWindowVisible(page.Pages().GetPage(0)->m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(page.Pages().GetPage(1)->m_hWnd));
    page.Pages().SetCurSel(0);
    page.OnControlPageChange();
    EXPECT_EQ(PresetText(page, 0), Narrow(LoadText(31107)));
    EXPECT_EQ(page.Presets().GetCurSel(), 0);
    // The settings are script text, one variable to a line; Photos is the title the template
    // starts with.
    EXPECT_NE(Narrow(wizard.m_settingsText).find("var cTitle = \"Photos\";"), std::string::npos);
    // The template declares its code page: UTF-8 chosen takes the combo's choice away.
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page.m_hWnd, CHtmlPublishSettings::kUtf8Id)));
    EXPECT_EQ(wizard.m_outputCodePage, 65001u);
    EXPECT_FALSE(::IsWindowEnabled(page.Encodings().m_hWnd));

    // A title typed: the preset choice goes and what was made from the settings is stale.
    CLineCtrl* title = TitleField(page);
    ASSERT_NE(title, nullptr);
    // Cleared so that the 1 below can come only from the typed title.
    wizard.m_outputPreviewOutdated = 0;
    // The ampersand checks escaping: the variable and the preset keep it as typed, while the HTML
    // made later must hold &amp;amp;.
    title->Edit().SetWindowText(L"Summer & sea");
    EXPECT_EQ(page.Presets().GetCurSel(), -1);
    EXPECT_EQ(wizard.m_outputPreviewOutdated, 1);

    // Saved as a preset, which is listed and chosen; a name with a bracket is refused.
    AnswerPresetName(L"Bright");
    page.OnSavePreset();
    // Two entries stand before it, so the first preset saved takes index 2.
    EXPECT_EQ(PresetText(page, 2), "Bright");
    EXPECT_EQ(page.Presets().GetCurSel(), 2);
    AnswerPresetName(L"a[b");
    page.OnSavePreset();
    // The count stays at three. Each preset is a section of an INI file, where brackets delimit
    // the section name.
    EXPECT_EQ(page.Presets().GetCount(), 3);
    // The template's own settings, then the preset's again.
    page.OnDefaultPreset();
    // Loading the defaults changes the variables but leaves the saved preset alone, which is why
    // choosing it again brings the typed title back.
    EXPECT_EQ(Narrow(page.Variables().GetValue(L"cTitle")), "Photos");
    page.Presets().SetCurSel(2);
    page.OnPresetChange();
    EXPECT_EQ(Narrow(page.Variables().GetValue(L"cTitle")), "Summer & sea");
    // The field is looked up again and the earlier pointer left unused, as loading settings may
    // build the controls anew.
    ASSERT_NE(TitleField(page), nullptr);
    CString shown;
    TitleField(page)->Edit().GetWindowText(shown);
    EXPECT_EQ(Narrow(shown.GetString()), "Summer & sea");

    // The preview of a ticked photo opens in the browser; pressed again without a change it is
    // opened as it stands.
    page.Images().SetItemChecked(0, TRUE);
    page.OnPreview();
    const std::string temp = Narrow(wizard.m_reservedTempName);
    EXPECT_EQ(TakeOpened(), "1|" + temp + "index.html");
    EXPECT_NE(kelvo::test::ReadFileBytes(temp + "index.html").find("<title>Summer &amp; sea</title>"), std::string::npos);
    // The missing thumbnail is the marker again: a second preview without a change must open the
    // page without remaking it.
    fs::remove(temp + "thumbs/p0001.jpg");
    page.OnPreview();
    EXPECT_EQ(TakeOpened(), "1|" + temp + "index.html");
    EXPECT_FALSE(fs::exists(temp + "thumbs/p0001.jpg"));

    // What is typed last goes forward, into the settings last used; the preset keeps its own.
    TitleField(page)->Edit().SetWindowText(L"Autumn");
    wizard.PressButton(PSBTN_NEXT);
    ASSERT_EQ(&wizard.m_finishPage, wizard.GetActivePage());
    SaveInto(wizard.m_finishPage, saved);
  });
  // The title typed last reached the saved gallery, so the preview made with the earlier title was
  // not reused.
  EXPECT_NE(kelvo::test::ReadFileBytes(saved / "index.html").find("<h1>Autumn</h1>"), std::string::npos);
  // The settings last used and the preset, as Python's configparser reads the template's file.
  const auto python = kelvo::test::RunProgram(
      "/usr/bin/python3", {"-c",
                           "import configparser,sys\n"
                           "c=configparser.RawConfigParser(); c.optionxform=str; c.read(sys.argv[1], encoding='utf-8')\n"
                           "print(c['default']['cTitle'], c['Bright']['cTitle'], c['Bright']['iThumbSize'])",
                           Narrow(settingsFile)});
  // Texts are stored in quotes behind !STRING:, numbers bare with six decimals. Autumn stands in
  // the default section while Bright keeps its own title, so an edit after choosing a preset does
  // not alter the preset.
  EXPECT_EQ(python.out, "\"!STRING:Autumn\" \"!STRING:Summer & sea\" 160.000000\n") << python.err;
  EXPECT_EQ(LoadRegStringA("Dialogs\\HTMLPublish", "cLastTemplatePath", ""), Narrow(templatePath));
}

// The settings page alone in a sheet, over the suite's template loaded into the wizard.
void RunSettingsPage(CHtmlPublishWizard& wizard, const fs::path& catalogue, const std::function<void()>& steps) {
  // The page expects its wizard to have a template path and a loaded script before it is shown, so
  // both are prepared ahead of the sheet.
  wizard.m_templatePath = Wide(catalogue / "Classic.KHT");
  CHtmlTemplate templ(wizard.m_templatePath);
  ASSERT_TRUE(wizard.m_scriptHost.LoadTemplate(templ.Extract(std::wstring())));
  wizard.m_settingsPage.SetWizard(&wizard);
  CPropertySheet sheet(L"Settings");
  sheet.AddPage(&wizard.m_settingsPage);
  host::WhenIdle([&] {
    steps();
    // Posted for the same reason as in Run: the sheet closes after the steps are done, even when
    // one of them fails.
    sheet.PostMessage(WM_COMMAND, IDCANCEL, 0);
  });
  sheet.DoModal();
}

// IsWindowVisible is false when a parent is hidden, so this has meaning only while the sheet is
// running.
bool Shown(const CWnd& page, int id) { return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, id)) != FALSE; }
bool Enabled(const CWnd& page, int id) { return ::IsWindowEnabled(::GetDlgItem(page.m_hWnd, id)) != FALSE; }

TEST_F(GalleryWizardTest, ConfiguringASiteTheSettingsComeFromTheSitesFileAndGoBackWithTheTemplate) {
  const fs::path site = root_ / "site";
  fs::create_directories(site);
  const std::wstring siteFile = Wide(site / "album.ini");
  // An older version number is written on purpose; saving must raise it from 3 to 4.
  WriteSiteValue(siteFile, kSiteSection, L"ConfigVer", L"3");
  WriteSiteValue(siteFile, kSitePublishSettingsSection, L"cTitle", L"\"!STRING:Our site\"");
  // No folder handle is passed, and the seventh argument is 1 where the other tests pass 0: this
  // wizard configures an existing site.
  CHtmlPublishWizard wizard(nullptr, 0, kHtmlPublishKey, 3, context_, nullptr, 1, 0);
  wizard.m_siteSettingsPath = wizard.m_albumSettingsPath = siteFile;
  // A separate file for the template's own settings, so that a write to the wrong place can be
  // noticed.
  wizard.m_templateSettingsPath = Wide(root_ / "Classic.ini");
  wizard.m_templateDeclaresCodePage = 1;
  CHtmlPublishSettings& page = wizard.m_settingsPage;
  RunSettingsPage(wizard, catalogue_, [&] {
    EXPECT_EQ(page.Presets().GetCurSel(), 0);
    // The title comes from the site's file and not from the template, whose own is Photos.
    EXPECT_EQ(Narrow(page.Variables().GetValue(L"cTitle")), "Our site");
    TitleField(page)->Edit().SetWindowText(L"Our new site");
    // Called directly, as the sheet holds one page and has no next page to go to.
    page.OnWizardNext();
  });
  // Reading takes off the outer quotes that the file holds, but the !STRING: mark stays.
  EXPECT_EQ(Narrow(ReadSiteValue(siteFile, kSitePublishSettingsSection, L"cTitle", L"")), "!STRING:Our new site");
  EXPECT_EQ(ReadSiteValue(siteFile, kSiteSection, L"TemplatePath", L""), wizard.m_templatePath);
  EXPECT_EQ(Narrow(ReadSiteValue(siteFile, kSiteSection, L"OutEncoding", L"")), "65001");
  EXPECT_EQ(Narrow(ReadSiteValue(siteFile, kSiteSection, L"ConfigVer", L"")), "4");
  // Passes when the file is absent or lacks the new title; the existence test comes first so that
  // a missing file is not read.
  EXPECT_FALSE(fs::exists(root_ / "Classic.ini") &&
               kelvo::test::ReadFileBytes(root_ / "Classic.ini").find("Our new site") != std::string::npos);
  // Configuring a site leaves the template remembered for new galleries untouched.
  EXPECT_EQ(LoadRegStringA("Dialogs\\HTMLPublish", "cLastTemplatePath", ""), "");
}

TEST_F(GalleryWizardTest, TheEncodingIsChosenOnlyWhenTheTemplateDeclaresACodePageAndUtf8IsOff) {
  // A stored choice other than UTF-8, so that each half of the test can tell whether it was used,
  // ignored or overwritten.
  KbaSaveRegIntW(kHtmlPublishKey, L"iOutEncoding", 1252, 0);
  KbaSaveRegBOOLW(kHtmlPublishKey, L"bUseUTF8", 0, 0);
  {
    CHtmlPublishWizard wizard(nullptr, 0, kHtmlPublishKey, 3, context_, nullptr, 0, 0);
    wizard.m_templateDeclaresCodePage = 0;
    CHtmlPublishSettings& page = wizard.m_settingsPage;
    RunSettingsPage(wizard, catalogue_, [&] {
      EXPECT_TRUE(Shown(page, CHtmlPublishSettings::kNoEncodingId));
      EXPECT_FALSE(Shown(page, CHtmlPublishSettings::kUtf8Id));
      EXPECT_FALSE(Enabled(page, CHtmlPublishSettings::kEncodingId));
      // The system's code page, which is UTF-8 here.
      EXPECT_EQ(wizard.m_outputCodePage, 65001u);
      page.OnWizardNext();
    });
    // Going on without a choice of encoding must not replace the stored 1252 with the 65001 in
    // use.
    EXPECT_EQ(KbaLoadRegIntW(kHtmlPublishKey, L"iOutEncoding", 0, 0, 100000, 0), 1252);
  }
  CHtmlPublishWizard wizard(nullptr, 0, kHtmlPublishKey, 3, context_, nullptr, 0, 0);
  wizard.m_templateDeclaresCodePage = 1;
  CHtmlPublishSettings& page = wizard.m_settingsPage;
  RunSettingsPage(wizard, catalogue_, [&] {
    EXPECT_FALSE(Shown(page, CHtmlPublishSettings::kNoEncodingId));
    EXPECT_TRUE(Enabled(page, CHtmlPublishSettings::kEncodingId));
    // The same stored value now takes effect, because the template declares a code page and UTF-8
    // is off.
    EXPECT_EQ(wizard.m_outputCodePage, 1252u);
    // Setting the check from code does not notify the page, so OnUtf8 is called after it.
    page.CheckDlgButton(CHtmlPublishSettings::kUtf8Id, BST_CHECKED);
    page.OnUtf8();
    EXPECT_EQ(wizard.m_outputCodePage, 65001u);
    EXPECT_FALSE(Enabled(page, CHtmlPublishSettings::kEncodingId));
    page.CheckDlgButton(CHtmlPublishSettings::kUtf8Id, BST_UNCHECKED);
    page.OnUtf8();
    EXPECT_TRUE(Enabled(page, CHtmlPublishSettings::kEncodingId));
    // Turning UTF-8 off enables the list again but does not restore 1252. The selection stays at
    // 65001, which is therefore the encoding stored by Next, along with a cleared UTF-8 flag.
    EXPECT_EQ(static_cast<UINT>(page.Encodings().GetItemData(page.Encodings().GetCurSel())), 65001u);
    page.OnWizardNext();
  });
  EXPECT_EQ(KbaLoadRegIntW(kHtmlPublishKey, L"iOutEncoding", 0, 0, 100000, 0), 65001);
  EXPECT_EQ(KbaLoadRegBOOLW(kHtmlPublishKey, L"bUseUTF8", 1, 0), 0);
}

TEST_F(GalleryWizardTest, TheTemplateUsedLastIsFoundUnderTheNewestFolderOnTheAllTemplatesCategory) {
  // No Lumiva 9 folder exists in this test; the stored path works only by being led to Frames.KHT
  // under Lumiva 11.
  const std::string stored = (root_ / "Lumiva 9" / "HTMLPublish" / "Frames.KHT").string();
  KbaSaveRegString("Dialogs\\HTMLPublish", "cLastTemplatePath", stored.c_str(), 0);
  Run([&](CHtmlPublishWizard& wizard) {
    wizard.PressButton(PSBTN_NEXT);
    CHtmlPublishTemplate& page = wizard.m_templatePage;
    ASSERT_EQ(&page, wizard.GetActivePage());
    ASSERT_NE(page.GetSelectedTemplate(), nullptr);
    EXPECT_EQ(Narrow(page.GetSelectedTemplate()->GetName()), "Frames");
    EXPECT_EQ(Category(page), "All templates");
    // Restoring the last template does not count as a change; choosing another category further
    // down does.
    EXPECT_EQ(0, wizard.m_siteSettingsChanged);
    std::vector<std::string> categories;
    for (int i = 0; i < page.CategoryList().GetCount(); ++i) {
      CString text;
      page.CategoryList().GetLBText(i, text);
      categories.push_back(Narrow(text.GetString()));
    }
    // Simple, Photos and Frames from the two details.ini files, plus the entry for all templates.
    // The assertion also guards back() and end() - 1 against an empty list.
    ASSERT_EQ(categories.size(), 4u);
    EXPECT_EQ(categories.back(), "All templates");
    // The last entry is left out of the sort because its place at the end is part of what is
    // checked.
    std::sort(categories.begin(), categories.end() - 1);
    EXPECT_EQ(categories, (std::vector<std::string>{"Frames", "Photos", "Simple", "All templates"}));

    // Another category lists its templates and selects the first.
    page.CategoryList().SelectString(-1, L"Photos");
    // Selecting from code sends no notice, so the one a user's choice would cause is sent by hand.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(CHtmlPublishTemplate::kCategoryId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(page.CategoryList().m_hWnd));
    // Classic alone lists Photos among its categories.
    ASSERT_EQ(1, page.TemplateList().GetItemCount());
    ASSERT_NE(page.GetSelectedTemplate(), nullptr);
    EXPECT_EQ(Narrow(page.GetSelectedTemplate()->GetName()), "Classic");
    wchar_t description[256] = {};
    ::GetDlgItemTextW(page.m_hWnd, CHtmlPublishTemplate::kDescriptionId, description, 256);
    EXPECT_EQ(Narrow(description), "The Classic look.");
    EXPECT_EQ(1, wizard.m_siteSettingsChanged);
    EXPECT_TRUE(NextEnabled(wizard));
    ::SendMessageW(page.TemplateList().m_hWnd, LVM_SETITEMSTATE, 0, [] {
      // Static, so that the address returned stays valid after the lambda ends. A state of 0 under
      // the LVIS_SELECTED mask deselects item 0 and leaves its other states alone.
      static LVITEMW item{};
      item.stateMask = LVIS_SELECTED;
      item.state = 0;
      return reinterpret_cast<LPARAM>(&item);
    }());
    EXPECT_EQ(page.GetSelectedTemplate(), nullptr);
    EXPECT_FALSE(NextEnabled(wizard));
    // PressButton is tried despite the disabled button: the page itself must refuse to go on
    // without a template.
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(&page, wizard.GetActivePage());
  });
}

TEST_F(GalleryWizardTest, AnEmptyCatalogueLeavesNextDisabled) {
  // Removes the folder itself, so the pattern refers to a place that does not exist, not merely to
  // one without matches.
  fs::remove_all(catalogue_);
  Run([&](CHtmlPublishWizard& wizard) {
    wizard.PressButton(PSBTN_NEXT);
    ASSERT_EQ(&wizard.m_templatePage, wizard.GetActivePage());
    EXPECT_EQ(0, wizard.m_templatePage.TemplateList().GetItemCount());
    EXPECT_FALSE(NextEnabled(wizard));
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(&wizard.m_templatePage, wizard.GetActivePage());
  });
}

TEST_F(GalleryWizardTest, SkippingTheImagePageOpensOnTheTemplatesWithTheFoldersPhotos) {
  KbaSaveRegBOOLW(kHtmlPublishKey, L"bSkipImageSelectPage", TRUE, 0);
  Run([&](CHtmlPublishWizard& wizard) {
    EXPECT_EQ(&wizard.m_templatePage, wizard.GetActivePage());
    // With no image page to untick anything, the list holds the folder's three photos in name
    // order.
    EXPECT_EQ(Names(wizard.m_chosenPaths), (std::vector<std::string>{"a.jpg", "b.png", "c.jpg"}));
  });
}

TEST_F(GalleryWizardTest, TemporaryPathsGoWithoutFollowingLinks) {
  const fs::path outside = root_ / "outside";
  fs::create_directories(outside / "keep");
  kelvo::test::WriteFileBytes(outside / "keep" / "photo.jpg", "keep");
  const fs::path made = root_ / "made";
  fs::create_directories(made / "sub");
  kelvo::test::WriteFileBytes(made / "sub" / "page.html", "page");
  // One link lies inside a folder to be deleted and another is listed itself. Both lead to the
  // same outside folder, whose photo must survive.
  fs::create_directory_symlink(outside / "keep", made / "sub" / "link");
  fs::create_directory_symlink(outside / "keep", root_ / "listed-link");
  kelvo::test::WriteFileBytes(root_ / "file.txt", "file");
  std::string parent;
  {
    CHtmlPublishWizard wizard(nullptr, 0, kHtmlPublishKey, 3, context_, handle_, 0, 0);
    ASSERT_FALSE(wizard.m_reservedTempName.empty());
    // The name ends in a separator, so the first parent_path drops just that and the second gives
    // the folder above: /tmp/KPLx/gallery/ becomes /tmp/KPLx/gallery, then /tmp/KPLx.
    parent = fs::path(Narrow(wizard.m_reservedTempName)).parent_path().parent_path().string();
    struct stat info {};
    ASSERT_EQ(0, ::stat(parent.c_str(), &info));
    // The mask drops the file type bits from the mode; 0700 leaves access to the owner alone.
    EXPECT_EQ(0700u, info.st_mode & 0777u) << "the preview's folder lies in a private folder";
    // Four kinds of entry: a folder tree, a link to a folder, a plain file and a path that was not
    // created, which must not stop the rest.
    for (const fs::path& path : {made, root_ / "listed-link", root_ / "file.txt", root_ / "never-made"}) {
      wizard.m_tempPaths.push_back(Wide(path));
    }
    // The constructor reserves the name; the folder is filled here so that there is something to
    // delete, though it is not in the list.
    fs::create_directories(Narrow(wizard.m_reservedTempName) + "pages");
    wizard.DeleteTempPaths();
    EXPECT_TRUE(wizard.m_tempPaths.empty());
    EXPECT_FALSE(fs::exists(made));
    // exists would follow the link and report on its target; is_symlink looks at the link itself.
    EXPECT_FALSE(fs::is_symlink(root_ / "listed-link"));
    EXPECT_FALSE(fs::exists(root_ / "file.txt"));
    EXPECT_EQ(kelvo::test::ReadFileBytes(outside / "keep" / "photo.jpg"), "keep");
    EXPECT_FALSE(fs::exists(Narrow(wizard.m_reservedTempName)));
    // Made again and also listed, so the destructor meets the same folder both in the list and as
    // its reserved name, and must still remove the parent.
    fs::create_directories(Narrow(wizard.m_reservedTempName) + "pages");
    wizard.m_tempPaths.push_back(wizard.m_reservedTempName);
  }
  EXPECT_FALSE(fs::exists(parent)) << "the wizard's own temporary folder is gone with it";
}

}  // namespace
