// SPDX-License-Identifier: GPL-3.0-or-later
// The main wizard run modally on the headless host with the main application's language
// module: its own button row beside Help, the status line of the current slideshow, the
// pictures page's list, the question before unsaved changes are lost (on closing and on New),
// answered through the question box's buttons, Help, which the application answers with the
// notice that no help can be shown, and project files saved and opened through the file
// dialogs and the recent projects' menu, with the boxes of files that cannot be opened or saved
// and the history of recent projects in the registry.
#include "kmo/app/main_wizard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "kmo/app/kmo_app.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/language_module.h"
#include "platform/shell/special_folders.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/listbox.h"
#include "platform/ui/messages.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;
namespace fs = std::filesystem;

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// Text longer than 255 characters comes back cut, since the buffer holds 256 with the terminator.
// The buffer starts zeroed, so a window that gives no text yields an empty string.
std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

// Screen coordinates let controls be compared with each other and with the mapped client area. A
// null window leaves the rectangle all zero, so a missing control fails the position checks.
RECT ScreenRect(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

// Runs one wizard per test over a registry root and folder of its own. Tests hand their actions to
// Run as steps, because the modal loop holds the test's thread until the wizard closes. What the
// steps see is gathered in questions_ and told_ and checked after Run returns.
class MainWizard : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot(root_.c_str());
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(-1, -1, 100, 0);
    // Two pictures go straight into the first slideshow before the wizard has a window. The counts
    // of 2 pictures and 12.0 s in the tests below rest on them, 6 s for each picture.
    for (const char* name : {"/photos/a.jpg", "/photos/b.jpg"}) {
      wizard_.Project().AddImageFile(0, kp::Utf8ToWide(name), 768, 576);
    }
  }
  void TearDown() override {
    theThemeManager.Release();
    KbaDone();
  }

  // Runs the wizard modally; each step runs in turn whenever the wizard (or a box it shows)
  // waits for input. Answers whether the wizard closed.
  bool Run(const std::vector<std::function<void()>>& steps) {
    // The steps must be queued before DoModal, which does not return while the wizard is open. A
    // step that opens a box or dialog is followed by one that answers it, otherwise the modal loop
    // would keep waiting.
    for (const auto& step : steps) null_host::WhenIdle(step);
    // Whether the wizard survived the steps is noted before the next step closes it. open_ starts
    // false, so a wizard that closed before this point counts as closed.
    null_host::WhenIdle([this] { open_ = ::IsWindow(wizard_.m_hWnd) != FALSE; });
    // Ends a run whose wizard is still open. The modified flag is cleared first, because closing
    // with changes would bring up the question with no step left to answer it.
    null_host::WhenIdle([this] {
      if (!open_) return;
      wizard_.Project().bModified = 0;
      Close();
    });
    wizard_.DoModal();
    return !open_;
  }

  HWND Item(int id) const { return ::GetDlgItem(wizard_.m_hWnd, id); }
  // Posted rather than sent, so that the step returns before the command is handled. The question
  // box then comes up in the wizard's own loop and the next step can answer it.
  void Close() { ::PostMessageW(wizard_.m_hWnd, WM_COMMAND, IDCANCEL, 0); }
  // Presses a button of the question box in front, counting the questions; nothing while the
  // wizard itself is in front.
  void Answer(int button) {
    // With no box in front nothing is counted or pressed, so a test can queue an answer for a
    // question it expects not to come and then check that questions_ is still 0.
    const HWND box = ActiveMessageBox();
    if (!box || box == wizard_.m_hWnd) return;
    ++questions_;
    Press(box, button);
  }

  // Types the path into the file dialog in front and confirms it.
  static void ChooseFile(const fs::path& path) {
    // The dialog is taken to be the active window, so this must run as the step right after the
    // one that opens it.
    const HWND dialog = ::GetActiveWindow();
    ::SetDlgItemTextW(dialog, kFileNameId, Wide(path).c_str());
    ::SetFocus(::GetDlgItem(dialog, kFileNameId));
    ::SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  }
  // Notes the text of the box in front, then answers it.
  void Read(int button) {
    // The text has to be read before Answer presses the button, as the box may be gone afterwards.
    // The box counts in questions_ as well as in told_.
    if (const HWND box = ActiveMessageBox(); box && box != wizard_.m_hWnd) told_.push_back(ItemText(box, 0xFFFF));
    Answer(button);
  }
  static std::vector<std::wstring> History() {
    std::vector<std::wstring> history;
    CKmoMainWizard::ReadProjectHistory(history);
    return history;
  }
  // The project as XML text, for comparison with the bytes of a saved file.
  std::wstring SavedText() {
    std::wstring text;
    wizard_.Project().SaveToXml(text);
    return text;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("kmo-projects");
  // Kept as a member because the registry root's name must outlive its use, which lasts until
  // KbaDone in TearDown.
  const std::string root_ = "Software\\KmoWizardTest\\" + kelvo::test::MakeTempDir("root").filename().string();
  // Members are built in this order and destroyed in reverse, so the host and the language texts
  // exist before wizard_ and outlive it.
  null_host::Scope host_;
  const KluLanguageModule texts_;
  CKmoMainWizard wizard_;
  bool open_ = false;
  // Counts every box that Answer pressed a button of, notices and error boxes included.
  int questions_ = 0;
  std::vector<std::wstring> told_;
};

TEST_F(MainWizard, ItsButtonRowStandsLeftOfTheWizardsButtonsAndTheStatusLineCountsTheSlideshow) {
  Run({[&] {
    RECT client{};
    ::GetClientRect(wizard_.m_hWnd, &client);
    ::MapWindowPoints(wizard_.m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const RECT help = ScreenRect(Item(IDHELP));
    // The row's buttons are 3 pixels taller than Help and share its bottom edge. All but the
    // narrow recent projects' button are square.
    const int side = help.bottom - help.top + 3;
    const struct {
      UINT id;
      int width;
      int gapAfter;
    } row[] = {{CKmoMainWizard::kNewCommand, side, 4},
               {CKmoMainWizard::kOpenCommand, side, 0},
               {CKmoMainWizard::kRecentCommand, 14, 4},
               {CKmoMainWizard::kSaveCommand, side, 15}};
    // The left margin mirrors the gap between Help and the right edge. With a client area from 0
    // to 500, Help ending at 490 and a side of 26, New starts at 10, Open at 40, Recent at 66,
    // Save at 84 and the status text at 125.
    int x = client.left + (client.right - help.right);
    for (const auto& button : row) {
      SCOPED_TRACE(button.id);
      const RECT at = ScreenRect(Item(button.id));
      EXPECT_EQ(at.left, x);
      EXPECT_EQ(at.right - at.left, button.width);
      EXPECT_EQ(at.bottom, help.bottom);
      EXPECT_EQ(at.bottom - at.top, side);
      EXPECT_TRUE(::IsWindowEnabled(Item(button.id)));
      x = at.right + button.gapAfter;
    }
    EXPECT_EQ(ScreenRect(Item(CKmoMainWizard::kStatusText)).left, x);
    EXPECT_EQ(TextOf(Item(CKmoMainWizard::kStatusText)), L"2 pictures, 12.0 s; 0 sounds, 0.0 s");
    EXPECT_EQ(TextOf(Item(IDCANCEL)), L"Close");
    EXPECT_EQ(TextOf(wizard_.m_hWnd), L"Kelvo Reel");
  },
       [&] { ::SendMessageW(wizard_.m_hWnd, PSM_SETCURSEL, 1, 0); },
       [&] {
         EXPECT_EQ(wizard_.ImagesPage().List().GetItemCount(), 2);
         wizard_.Project().AddImageFile(0, L"/photos/c.jpg", 768, 576);
         // The picture was added behind the wizard's back. This call is what brings the status
         // line up to date and marks the project modified.
         wizard_.OnProjectChanged();
         EXPECT_EQ(TextOf(Item(CKmoMainWizard::kStatusText)), L"3 pictures, 18.0 s; 0 sounds, 0.0 s");
         EXPECT_TRUE(wizard_.Project().bModified);
       }});
}

TEST_F(MainWizard, AnUnchangedProjectClosesWithoutAQuestion) {
  // The second step is there for the failing case: a question that came up after all would be
  // answered and counted instead of leaving the run waiting.
  EXPECT_TRUE(Run({[&] { Close(); }, [&] { Answer(IDNO); }}));
  EXPECT_EQ(questions_, 0);
}

TEST_F(MainWizard, ClosingWithChangesAsksAndCancelKeepsTheWizardOpen) {
  // Cancel leaves the window in place, so Run answers false and its own last step closes the
  // wizard.
  EXPECT_FALSE(Run({[&] {
                      wizard_.OnProjectChanged();
                      Close();
                    },
                    [&] { Answer(IDCANCEL); }}));
  EXPECT_EQ(questions_, 1);
}

TEST_F(MainWizard, ClosingWithChangesAndNoClosesTheWizard) {
  EXPECT_TRUE(Run({[&] {
                     wizard_.OnProjectChanged();
                     Close();
                   },
                   [&] { Answer(IDNO); }}));
  EXPECT_EQ(questions_, 1);
}

TEST_F(MainWizard, NewAsksAboutChangesAndNoStartsAFreshProject) {
  Run({[&] {
         wizard_.OnProjectChanged();
         ::PostMessageW(wizard_.m_hWnd, WM_COMMAND, CKmoMainWizard::kNewCommand, 0);
       },
       [&] { Answer(IDNO); },
       [&] {
         // A fresh project still has its first slideshow, now without pictures, so index 0 stays
         // valid.
         EXPECT_TRUE(wizard_.Project().slideshows[0].images.empty());
         EXPECT_FALSE(wizard_.Project().bModified);
         EXPECT_EQ(TextOf(Item(CKmoMainWizard::kStatusText)), L"0 pictures, 0.0 s; 0 sounds, 0.0 s");
       }});
  EXPECT_EQ(questions_, 1);
}

TEST_F(MainWizard, HelpShowsTheNoticeThatNoHelpCanBeShown) {
  // The application object has to exist during the run, since it is what answers the Help command.
  CKmoApp app;
  std::wstring notice;
  Run({[&] { ::PostMessageW(wizard_.m_hWnd, WM_COMMAND, IDHELP, 0); },
       [&] {
         if (const HWND box = ActiveMessageBox(); box && box != wizard_.m_hWnd) notice = ItemText(box, 0xFFFF);
         Answer(IDOK);
       }});
  EXPECT_EQ(questions_, 1);
  EXPECT_EQ(notice, LoadText(30694));
  // Guards the comparison above, which would also hold if both the notice and the loaded text were
  // empty.
  EXPECT_FALSE(notice.empty());
}

TEST_F(MainWizard, ASavedProjectIsTheFileOfItsTextAndOpensAgain) {
  wizard_.Project().cMenuTitle = L"Sea & \"sun\"";
  const fs::path file = dir_ / "trip.kmo";
  std::wstring saved;
  Run({[&] {
         wizard_.OnProjectChanged();
         // Taken after the change and before the save, so it is the text the file must hold. The
         // name typed below has no extension, and the file is expected as trip.kmo.
         saved = SavedText();
         ::PostMessageW(wizard_.m_hWnd, WM_COMMAND, CKmoMainWizard::kSaveCommand, 0);
       },
       [&] { ChooseFile(dir_ / "trip"); },
       [&] {
         EXPECT_EQ(kelvo::test::ReadFileBytes(file), kp::WideToUtf16LEBytes(saved, false));
         EXPECT_FALSE(wizard_.Project().bModified);
         EXPECT_EQ(wizard_.Project().cProjectFileName, Wide(file));
         EXPECT_EQ(CKmoMainWizard::GetLastSavedProject(), Wide(file));
         // Title and pictures are spoiled so that only a real load can bring them back. Marking
         // the change makes Open ask first, and No lets it go on to the file dialog.
         wizard_.Project().cMenuTitle = L"changed";
         wizard_.Project().slideshows[0].images.clear();
         wizard_.OnProjectChanged();
         ::SendMessageW(wizard_.m_hWnd, PSM_SETCURSEL, 1, 0);
         ::PostMessageW(wizard_.m_hWnd, WM_COMMAND, CKmoMainWizard::kOpenCommand, 0);
       },
       [&] { Answer(IDNO); },
       [&] { ChooseFile(file); },
       [&] {
         EXPECT_EQ(wizard_.Project().cMenuTitle, L"Sea & \"sun\"");
         EXPECT_EQ(wizard_.Project().slideshows[0].images.size(), 2u);
         EXPECT_FALSE(wizard_.Project().bModified);
         EXPECT_EQ(TextOf(Item(CKmoMainWizard::kStatusText)), L"2 pictures, 12.0 s; 0 sounds, 0.0 s");
         // The pictures page was already selected before opening, so this checks that a page on
         // display is filled anew.
         EXPECT_EQ(wizard_.ImagesPage().List().GetItemCount(), 2) << "the pictures page shows the opened project";
       }});
  // The one question came from Open. Saving asked nothing.
  EXPECT_EQ(questions_, 1);
  EXPECT_TRUE(told_.empty());
  EXPECT_EQ(History(), std::vector<std::wstring>{Wide(file)});
  const fs::path utf8 = dir_ / "trip.xml";
  // Outside programs check the file independently of the project's own reader. An ampersand or
  // quote left unescaped in the title would make the XML malformed and xmllint fail. The newline
  // in the expected output is added by xmllint.
  const auto converted = kelvo::test::RunProgram("/usr/bin/iconv", {"-f", "UTF-16LE", "-t", "UTF-8", file.string()});
  kelvo::test::WriteFileBytes(utf8, converted.out);
  const auto title = kelvo::test::RunProgram("/usr/bin/xmllint", {"--xpath", "string(/dstl/@cMenuTitle)", utf8.string()});
  EXPECT_EQ(title.exit_code, 0) << title.err;
  EXPECT_EQ(title.out, "Sea & \"sun\"\n");
}

TEST_F(MainWizard, AFileThatCannotBeOpenedIsToldAndTheProjectStays) {
  // The first file is well-formed XML, but its root element is notes instead of dstl, and it gets
  // another message than the missing file.
  const struct {
    const char* name;
    const char* content;  // null: no file
    UINT text;
  } cases[] = {{"notes.kmo", "<\0n\0o\0t\0e\0s\0/\0>\0", 31858}, {"gone.kmo", nullptr, 31857}};
  wizard_.Project().cMenuTitle = L"kept";
  wizard_.Project().cProjectFileName = L"/projects/open.kmo";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / c.name;
    // The length is given because the text holds zero bytes. Eight UTF-16 characters make 16
    // bytes, while a plain conversion would stop after the first byte.
    const std::string bytes = c.content ? std::string(c.content, 16) : std::string();
    if (c.content) kelvo::test::WriteFileBytes(file, bytes);
    told_.clear();
    HRESULT result = S_OK;
    // LoadProject shows its box modally, so the first step is still inside the call while the
    // second reads and confirms the box. Only then is result set.
    Run({[&] { result = wizard_.LoadProject(Wide(file)); }, [&] { Read(IDOK); }});
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(told_, std::vector<std::wstring>{LoadTextFilled(c.text, {Wide(file)})});
    EXPECT_EQ(wizard_.Project().cMenuTitle, L"kept");
    EXPECT_EQ(wizard_.Project().slideshows[0].images.size(), 2u);
    EXPECT_EQ(wizard_.Project().cProjectFileName, L"/projects/open.kmo");
    EXPECT_TRUE(History().empty());
    if (c.content) {
      EXPECT_EQ(kelvo::test::ReadFileBytes(file), bytes);
    }
  }
}

TEST_F(MainWizard, AFailedSaveIsToldAndKeepsTheFileAndTheChanges) {
  // The new file beside it would need a longer name than the folder allows.
  const fs::path old = dir_ / (std::string(240, 'p') + ".kmo");
  // The name has 244 characters, within the usual limit of 255 on Linux, so the old file itself
  // can be written.
  kelvo::test::WriteFileBytes(old, "old project");
  HRESULT result = S_OK;
  bool modified = false;
  Run({[&] {
         wizard_.OnProjectChanged();
         result = wizard_.SaveProject(Wide(old));
         // Must be read inside the step, because Run's last step clears the flag before DoModal
         // returns.
         modified = wizard_.Project().bModified;
       },
       [&] { Read(IDOK); }});
  EXPECT_EQ(result, E_FAIL);
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_EQ(told_[0], LoadTextFilled(31859, {Wide(old), L"File name too long"}));
  EXPECT_EQ(kelvo::test::ReadFileBytes(old), "old project");
  EXPECT_TRUE(modified);
  // A failed save must leave no trace of the path: not in the project, nor as the last saved
  // project, nor in the history.
  EXPECT_TRUE(wizard_.Project().cProjectFileName.empty());
  EXPECT_TRUE(CKmoMainWizard::GetLastSavedProject().empty());
  EXPECT_TRUE(History().empty());
}

TEST_F(MainWizard, ClosingWithChangesAndAFailedSaveKeepsTheWizardOpen) {
  // The project has no path yet, so Yes leads to the file dialog. Saving into a folder that does
  // not exist fails, and the close is given up so that the changes are not lost.
  EXPECT_FALSE(Run({[&] {
                      wizard_.OnProjectChanged();
                      Close();
                    },
                    [&] { Answer(IDYES); },
                    [&] { ChooseFile(dir_ / "no folder" / "a.kmo"); },
                    [&] { Read(IDOK); }}));
  // Answering the question with Answer notes no text, so this one entry is the message of the
  // failed save.
  EXPECT_EQ(told_.size(), 1u);
  EXPECT_FALSE(fs::exists(dir_ / "no folder"));
}

TEST_F(MainWizard, ARecentProjectOpensFromTheMenuBelowOpen) {
  const fs::path file = dir_ / "recent.kmo";
  wizard_.Project().cMenuTitle = L"recent";
  ASSERT_EQ(wizard_.SaveProject(Wide(file)), S_OK);
  // Added last, so it heads the menu and recent.kmo is second, which takes two presses of the down
  // key. This file is never written, so opening it by mistake would put a message into told_.
  CKmoMainWizard::AddToProjectHistory(Wide(dir_ / "other.kmo"));
  // Drops the title, so that finding it again at the end proves the project was read from the
  // file.
  wizard_.Project().ResetToDefaults();
  Run({[&] { ::PostMessageW(wizard_.m_hWnd, WM_COMMAND, CKmoMainWizard::kRecentCommand, 0); },
       [&] {
         kp::ui::InjectKey(VK_DOWN, true);
         kp::ui::InjectKey(VK_DOWN, false);
       },
       [&] {
         kp::ui::InjectKey(VK_DOWN, true);
         kp::ui::InjectKey(VK_DOWN, false);
       },
       [&] {
         kp::ui::InjectKey(VK_RETURN, true);
         kp::ui::InjectKey(VK_RETURN, false);
       },
       [&] { Read(IDOK); },
       [&] { EXPECT_EQ(wizard_.Project().cMenuTitle, L"recent"); }});
  EXPECT_TRUE(told_.empty());
  // Opening the project moved it from second place to the front.
  EXPECT_EQ(History(), (std::vector<std::wstring>{Wide(file), Wide(dir_ / "other.kmo")}));
}

TEST_F(MainWizard, WithoutHistoryOrPathTheDialogsStartInTheDocumentsFolder) {
  wchar_t documents[MAX_PATH] = {};
  ASSERT_EQ(::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents), S_OK);
  // The folder may not exist yet in the test's home, and the dialogs are to start in it.
  fs::create_directories(kp::WideToUtf8(documents));
  std::vector<std::wstring> folders;
  // The folder is noted in one step and the dialog cancelled in the next, once for Open and once
  // for Save, which gives the two equal entries expected below.
  const auto note = [&] { folders.push_back(ItemText(::GetActiveWindow(), kFolderFieldId)); };
  const auto cancel = [&] { ::SendDlgItemMessageW(::GetActiveWindow(), IDCANCEL, BM_CLICK, 0, 0); };
  Run({[&] { ::PostMessageW(wizard_.m_hWnd, WM_COMMAND, CKmoMainWizard::kOpenCommand, 0); }, note, cancel,
       [&] { ::PostMessageW(wizard_.m_hWnd, WM_COMMAND, CKmoMainWizard::kSaveCommand, 0); }, note, cancel});
  EXPECT_EQ(folders, (std::vector<std::wstring>(2, fs::path(documents).wstring())));
}

// Uses the wizard's static history functions without a wizard, so it sets up the host, the runtime
// and a registry root itself.
TEST(ProjectHistory, HoldsTenPathsOnceNewestFirst) {
  null_host::Scope host;
  KbaInit();
  const std::string root = "Software\\KmoHistoryTest\\" + kelvo::test::MakeTempDir("root").filename().string();
  KbaSetRegRoot(root.c_str());
  std::vector<std::wstring> added;
  for (int i = 1; i <= 11; ++i) added.push_back(L"/p/" + std::to_wstring(i) + L".kmo");
  // The cases build on each other's history and must stay in this order. Adding 1 to 11 leaves 11
  // down to 2, the reversed list without its last entry. Adding 5 again moves it to the front and
  // keeps ten. The path with a capital P counts as new, so 2 falls off.
  const struct {
    const char* what;
    std::vector<std::wstring> adds;
    std::vector<std::wstring> history;
  } cases[] = {
      {"eleven: the first falls off", added, {added.rbegin(), added.rend() - 1}},
      {"again: moved to the front", {L"/p/5.kmo"}, {L"/p/5.kmo", L"/p/11.kmo", L"/p/10.kmo", L"/p/9.kmo", L"/p/8.kmo",
                                                   L"/p/7.kmo", L"/p/6.kmo", L"/p/4.kmo", L"/p/3.kmo", L"/p/2.kmo"}},
      {"other letter case: another file", {L"/P/5.kmo"}, {L"/P/5.kmo", L"/p/5.kmo", L"/p/11.kmo", L"/p/10.kmo",
                                                          L"/p/9.kmo", L"/p/8.kmo", L"/p/7.kmo", L"/p/6.kmo",
                                                          L"/p/4.kmo", L"/p/3.kmo"}},
  };
  for (const auto& c : cases) {
    for (const std::wstring& path : c.adds) CKmoMainWizard::AddToProjectHistory(path);
    std::vector<std::wstring> history;
    CKmoMainWizard::ReadProjectHistory(history);
    EXPECT_EQ(history, c.history) << c.what;
  }
  EXPECT_EQ(CKmoMainWizard::GetLastOpenedProject(), L"/P/5.kmo");
  CKmoMainWizard::WriteProjectHistory({L"/only.kmo"});
  // A shorter list must also wipe the old slots. Slot 10 held a path before, and now reads as an
  // empty string instead of the default, so the value is present but blank.
  wchar_t* tenth = KbaLoadRegStringW(L"ProjectHistory", L"10", L"<none>", 0);
  EXPECT_STREQ(tenth, L"");
  KbaFreeLoadedStringW(tenth);
  KbaDone();
}

}  // namespace
