// SPDX-License-Identifier: GPL-3.0-or-later
// The outside programs page in a sheet of its own on the headless host: programs named from
// desktop entries (else by their file names), a damaged entry reported and left alone, a name
// in use refused, assignments shown for the selected formats and committed only on OK, the
// defaults clearing the page; and a program whose path holds ";", "$(...)" and a leading "-"
// started by the browser with the file as one argument.
#include "klu/dialogs/preferences/outside_programs_page.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "kba/media_context.h"
#include "klu/browser/commands/browser_menus.h"
#include "klu/browser/frame/browser_folder.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/list_view.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;

// Gives each test a temporary folder for desktop entries, scripts and photos, and an open media
// context. TearDown undoes this in reverse order: the context is closed before the media services
// end, and the folder is removed last.
class OutsideProgramsPageTest : public ShellDialogTest {
 protected:
  OutsideProgramsPageTest() : ShellDialogTest("Software\\KelvoOutsideProgramsTest") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    root_ = kelvo::test::MakeTempDir("outside-programs");
    // The media services' format table fills the format list.
    ASSERT_EQ(1, KdaInit());
    context_ = KdaContextCreate_V6W(0, 0);
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override {
    KdaContextClose(context_);
    KdaDone();
    ShellDialogTest::TearDown();
    fs::remove_all(root_);
  }
  // The stream is a temporary that is closed at the end of its statement, so the text is on disk
  // before the path is returned.
  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path path = root_ / name;
    std::ofstream(path) << text;
    return path;
  }
  static void Run(const std::function<void(CSetupUserAppsPage&)>& steps, UINT end) { RunInOwnSheet(steps, end); }
  // A button of the page, or a command the sheet passes on (the defaults button is the sheet's).
  static void Click(CWnd& page, UINT id) {
    // GetDlgItem gives null for an id that is no control of the page, so the defaults command
    // arrives with an empty lParam.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, id)));
  }
  static void SelectFormats(CSetupUserAppsPage& page, std::initializer_list<const wchar_t*> extensions) {
    // Index -1 addresses every row, so the earlier selection is dropped before the named formats
    // are selected.
    page.Formats().SetItemState(-1, 0, LVIS_SELECTED);
    for (const wchar_t* extension : extensions) {
      const int row = page.FormatRow(extension);
      ASSERT_GE(row, 0) << kp::WideToUtf8(extension);
      page.Formats().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
  }
  // Reads the names in the list's own order, which the tests compare as well.
  static std::vector<std::wstring> Assigned(CSetupUserAppsPage& page) {
    std::vector<std::wstring> names;
    const HWND list = ::GetDlgItem(page.m_hWnd, CSetupUserAppsPage::kAssigned);
    for (int i = 0; i < static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i) {
      wchar_t text[256]{};
      ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      names.push_back(text);
    }
    return names;
  }

  tagKdaContext* context_ = nullptr;
  fs::path root_;
};

TEST_F(OutsideProgramsPageTest, ProgramsAreNamedByTheirDesktopEntryElseByTheirFileName) {
  const fs::path painter = Write("painter.desktop", "[Desktop Entry]\nName=Painter\nExec=/usr/bin/painter %F\n");
  // Without a Name the entry is called after its file, "sketch", and not after the "sketcher" it
  // runs.
  const fs::path nameless = Write("sketch.desktop", "[Desktop Entry]\nExec=sketcher\n");
  // The keys stand before any group header, which makes this no valid desktop entry.
  const fs::path damaged = Write("broken.desktop", "Name=Broken\nExec=/bin/broken\n");
  const fs::path plain = Write("resize-tool", "#!/bin/sh\n");
  std::wstring warning;
  Run(
      [&](CSetupUserAppsPage& page) {
        page.AddProgramFile(painter.wstring().c_str());
        page.AddProgramFile(nameless.wstring().c_str());
        page.AddProgramFile(plain.wstring().c_str());
        // The same entry once more: its name is already in use, so the store must still end with
        // three programs.
        page.AddProgramFile(painter.wstring().c_str());
        // Queued right before the damaged entry is added, as that call does not return until its
        // message box is answered. The earlier calls have returned by then, so the text read is
        // that of this warning.
        host::WhenIdle([&] {
          const HWND box = ::GetActiveWindow();
          wchar_t text[512]{};
          ::GetDlgItemTextW(box, 0xFFFF, text, 512);
          warning = text;
          ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        page.AddProgramFile(damaged.wstring().c_str());
      },
      IDOK);
  CUserAppList stored;
  coordinator_->GetUserApps(stored);
  ASSERT_EQ(stored.Apps().size(), 3u) << "the repeated name added nothing, nor did the damaged entry";
  EXPECT_EQ(stored.Apps()[0].name, L"Painter");
  EXPECT_EQ(stored.Apps()[0].path, L"/usr/bin/painter");
  EXPECT_EQ(stored.Apps()[1].name, L"sketch");
  EXPECT_EQ(stored.Apps()[2].name, L"resize-tool");
  EXPECT_EQ(stored.Apps()[2].path, plain.wstring());
  // The warning must name the file by its full path, whatever the rest of its wording.
  EXPECT_NE(warning.find(damaged.wstring()), std::wstring::npos) << kp::WideToUtf8(warning);
  std::ifstream kept(damaged);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "Name=Broken\nExec=/bin/broken\n") << "left as it was";
}

TEST_F(OutsideProgramsPageTest, AssignmentsShowForTheSelectedFormatsAndReachTheStoreOnlyOnOk) {
  const fs::path first = Write("a.desktop", "[Desktop Entry]\nName=First\nExec=/bin/first\n");
  const fs::path second = Write("b.desktop", "[Desktop Entry]\nName=Second\nExec=/bin/second\n");
  // Cancel runs first, while the store is still empty; after the OK round it would hold two
  // programs and the check for an empty store would fail.
  for (const UINT end : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(end);
    Run(
        [&](CSetupUserAppsPage& page) {
          page.AddProgramFile(first.wstring().c_str());
          page.AddProgramFile(second.wstring().c_str());
          // "Second" is the current program: assigned to both formats; "First" to JPEG only.
          SelectFormats(page, {L"jpg", L"png"});
          Click(page, CSetupUserAppsPage::kAssign);
          auto* programs = static_cast<CComboBox*>(page.GetDlgItem(CSetupUserAppsPage::kPrograms));
          // SetCurSel sends no change notice, so the assign command has to go by the selection it
          // finds at the click.
          programs->SetCurSel(0);
          SelectFormats(page, {L"jpg"});
          Click(page, CSetupUserAppsPage::kAssign);
          // The order is that of assigning: "Second" went to JPEG first, although "First" stands
          // before it in the program list.
          EXPECT_EQ(Assigned(page), (std::vector<std::wstring>{L"Second", L"First"}));
          SelectFormats(page, {L"jpg", L"png"});
          // JPEG has Second and First, PNG only Second, so the common part is Second.
          EXPECT_EQ(Assigned(page), std::vector<std::wstring>{L"Second"}) << "only what both have";
          SelectFormats(page, {L"jpg", L"tif"});
          // TIFF has no programs and does not narrow the result: JPEG's two are still shown
          // instead of an empty list.
          EXPECT_EQ(Assigned(page), (std::vector<std::wstring>{L"Second", L"First"})) << "a format without any";
        },
        end);
    CUserAppList stored;
    coordinator_->GetUserApps(stored);
    const UserAppExtension* jpeg = stored.FindExtension(L"jpg");
    if (end == IDCANCEL) {
      EXPECT_TRUE(stored.Apps().empty());
      EXPECT_EQ(jpeg, nullptr);
    } else {
      ASSERT_NE(jpeg, nullptr);
      // The ids follow the order of assigning as well: Second is program 1 of the store and First
      // is program 0.
      EXPECT_EQ(jpeg->appIds[0], stored.Apps()[1].id);
      EXPECT_EQ(jpeg->appIds[1], stored.Apps()[0].id);
    }
  }
  // The OK round left two programs stored, so an empty store afterwards shows that the cleared
  // page was committed.
  Run(
      [&](CSetupUserAppsPage& page) {
        Click(page, kPreferencesDefaultsCommand);
        EXPECT_EQ(page.Programs().Apps().size(), 0u);
      },
      IDOK);
  CUserAppList cleared;
  coordinator_->GetUserApps(cleared);
  EXPECT_TRUE(cleared.Apps().empty());
}

TEST_F(OutsideProgramsPageTest, AProgramIsStartedWithTheFileAsOneArgumentWhateverTheirNames) {
  // If a shell ever parsed the path, ";" would end the command and "$(...)" would run touch,
  // leaving a file that the checks at the end look for.
  const fs::path folder = root_ / "tools;$(touch pwned)";
  fs::create_directories(folder);
  const fs::path program = folder / "-record";
  const fs::path record = root_ / "arguments";
  // The script writes its argument count and first argument to a ".tmp" file and then renames it.
  // The record thus appears only when it is complete, and the wait below cannot read half of it.
  std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record.string() << ".tmp'\nmv '"
                         << record.string() << ".tmp' '" << record.string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);
  std::string quoted;
  // The Exec value is unescaped twice, first as a string and then as a quoted argument, so two
  // backslashes go before a special character. "$(touch" is written as "\\$(touch", becomes
  // "\$(touch" after the first step and "$(touch" after the second.
  for (const char c : program.string()) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
    quoted += c;
  }
  const fs::path entry = Write("record.desktop", "[Desktop Entry]\nName=Record\nExec=\"" + quoted + "\" %F\n");
  Run([&](CSetupUserAppsPage& page) { page.AddProgramFile(entry.wstring().c_str()); }, IDOK);
  CUserAppList stored;
  coordinator_->GetUserApps(stored);
  ASSERT_EQ(stored.Apps().size(), 1u);
  // Shows that the quoting was undone exactly; otherwise a failed start below could be due to a
  // wrong path.
  ASSERT_EQ(stored.Apps()[0].path, program.wstring());
  const fs::path photo = root_ / "-x; $(touch pwned2).jpg";
  std::ofstream(photo) << "x";
  CBrowserFolder unused(nullptr);
  // The list holds a single program, so the first application command picks "Record".
  RunContextMenuChoice(kFirstApplicationCommand, nullptr, unused, {{L"Record", stored.Apps()[0].path}},
                       photo.wstring().c_str());
  // The program runs as a process of its own and needs real time, while the host's clock has to be
  // moved by hand. A hundred rounds with 50 ms of sleep wait about five seconds at most.
  for (int i = 0; i < 100 && !fs::exists(record); ++i) host::AdvanceClock(50), ::usleep(50000);
  ASSERT_TRUE(fs::exists(record));
  std::ifstream in(record);
  std::string count, argument;
  // The first line is the argument count, the second the argument itself. A photo name split at
  // its spaces would give a count above 1.
  std::getline(in, count);
  std::getline(in, argument);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(argument, photo.string());
  // touch with a bare name creates its file in the working directory of the process that runs it,
  // so the temporary folder is searched, and for "pwned2" the test's own directory too.
  EXPECT_FALSE(fs::exists(root_ / "pwned"));
  EXPECT_FALSE(fs::exists(root_ / "pwned2"));
  EXPECT_FALSE(fs::exists("pwned2"));
}

}  // namespace
