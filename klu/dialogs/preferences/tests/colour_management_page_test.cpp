// SPDX-License-Identifier: GPL-3.0-or-later
// The colour management page over a colour folder of real profiles: each profile offered in
// the lists its class and colour space suit, a stored profile that is gone shown as the list's
// first entry and kept, a chosen profile reaching the record and the bitmap core, a browsed
// profile copied into the colour folder without overwriting and accepted by lcms2's transicc,
// the printing list without the fixed-layout mode, the defaults and the enabling.
#include "klu/dialogs/preferences/colour_management_page.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "kba/kim_icm.h"
#include "klu/dialogs/preferences/tests/one_page_sheet.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/tooltip.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using P = CSetupICMPage;

// Each test gets a data directory of its own, whose icc folder holds four files: an RGB monitor
// profile, an RGB and a CMYK printer profile, and one that is no profile. XDG_DATA_HOME points
// there until TearDown, so the tests never touch the user's own colour folder.
class ColourManagementPageTest : public PreferencePageTest {
 protected:
  void SetUp() override {
    KELVO_NEED_CORPORA();
    PreferencePageTest::SetUp();
    home_ = kelvo::test::MakeTempDir("colour home");
    previous_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", home_.c_str(), 1);
    folder_ = home_ / "icc";
    fs::create_directories(folder_);
    const fs::path corpora = kelvo::test::CorporaDir();
    fs::copy_file(corpora / "icc-profiles-free" / "sRGB.icc", folder_ / "monitor-rgb.icc");
    // A printer's RGB profile and a printer's CMYK profile: real profiles with the device class
    // of a printer in their headers.
    Patched(corpora / "icc-profiles-free" / "compatibleWithAdobeRGB1998.icc", folder_ / "printer-rgb.icc", "prtr");
    Patched(corpora / "icc-compact" / "profiles" / "CGATS001Compat-v2-micro.icc", folder_ / "printer-cmyk.icc", "prtr");
    // These 13 bytes are shorter than the 128-byte header of an ICC profile, so neither a class
    // nor a colour space can be read from them.
    kelvo::test::WriteFileBytes(folder_ / "broken.icc", "not a profile");
  }
  void TearDown() override {
    // `home_` is still empty when SetUp ended before the variable was changed; there is then
    // nothing to put back.
    if (!home_.empty()) setenv("XDG_DATA_HOME", previous_.c_str(), 1);
    PreferencePageTest::TearDown();
  }
  static void Patched(const fs::path& from, const fs::path& to, const char* deviceClass) {
    std::string bytes = kelvo::test::ReadFileBytes(from);
    // The device class is the four-character signature at bytes 12 to 15 of an ICC header.
    // `deviceClass` must be four characters long as well, or everything after it would shift and
    // the offsets in the profile would no longer fit.
    bytes.replace(12, 4, deviceClass);
    kelvo::test::WriteFileBytes(to, bytes);
  }
  std::wstring In(const char* name) const { return kp::Utf8ToWide((folder_ / name).string()); }
  // The entry of the list that carries the profile's path, or -1.
  int EntryOf(int role, const std::wstring& path) const {
    const HWND list = ::GetDlgItem(page_, P::kListIds[role]);
    const int count = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // An entry's data is a pointer to its path, or null for an entry that stands for no file.
      // The string is only read here and still belongs to the page.
      const auto* at = reinterpret_cast<const std::wstring*>(::SendMessageW(list, CB_GETITEMDATA, i, 0));
      if (at && *at == path) return i;
    }
    return -1;
  }
  // The open dialog, once it shows, takes the file.
  static void OpenWith(const std::wstring& file) {
    // This has to be called before the choice that opens the dialog, because that choice does not
    // return until the modal dialog closes. The path is captured by value, since this function has
    // returned by the time the step runs.
    null_host::WhenIdle([file] {
      const HWND dialog = ::GetActiveWindow();
      ::SetDlgItemTextW(dialog, kFileNameId, file.c_str());
      ::SetFocus(::GetDlgItem(dialog, kFileNameId));
      ::SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
    });
  }

  fs::path home_, folder_;
  std::string previous_;
};

TEST_F(ColourManagementPageTest, EachProfileIsOfferedInTheListsItsClassAndSpaceSuit) {
  // ICC signatures are always four characters, which is why the colour space is "RGB " with a
  // space at its end.
  EXPECT_EQ(P::RolesFor("scnr", "RGB "), std::vector<P::Role>{P::kScanner});
    Open<P>();
  const struct {
    const char* file;
    std::vector<P::Role> in;
  } cases[] = {
      {"monitor-rgb.icc", {P::kMonitor, P::kWorkingSpace, P::kCamera, P::kPrinter, P::kScanner}},
      {"printer-rgb.icc", {P::kPrinter, P::kWorkingSpace}},
      {"printer-cmyk.icc", {P::kCMYKIn, P::kCMYKOut}},
      {"broken.icc", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    for (int role = 0; role < P::kRoles; ++role) {
      const bool listed = std::find(c.in.begin(), c.in.end(), role) != c.in.end();
      // Every file is checked against every list, so a profile offered where it does not belong
      // fails just as one that is missing does.
      EXPECT_EQ(EntryOf(role, In(c.file)) >= 0, listed) << "list " << role;
    }
  }
  EXPECT_EQ(Text(P::kListIds[P::kMonitor]), LoadText(P::kDeviceProfileText)) << "nothing stored";
}

TEST_F(ColourManagementPageTest, AMissingStoredProfileShowsTheFirstEntryAndIsKept) {
  // No file of this name is ever made in the folder, so the stored path leads nowhere.
  KbaSaveRegStringW(L"Preferences\\ICM", L"Camera", In("gone.icc").c_str(), 0);
    Open<P>();
  EXPECT_EQ(Chosen(P::kListIds[P::kCamera]), 0);
  // Changing the switch gives the commit something to write. The camera list shows its first entry
  // at that moment, and a page that simply wrote what it shows would lose the stored path.
  Click(P::kUseICMId);
  Apply();
  EXPECT_EQ(StoredText(L"Preferences\\ICM", L"Camera"), In("gone.icc"));
  EXPECT_EQ(StoredInt(L"Preferences\\ICM", L"ICM"), 1);
  EXPECT_TRUE(KimICMGetUseICM());
  EXPECT_NE(coordinator_->ChangeMask & OC_USE_ICM, 0u);
}

// The page's balloon tip: the tool-tip window tracking a tool of the page, and the text it shows
// (empty while hidden).
struct Balloon {
  HWND window = nullptr;
  std::wstring Shown(HWND page) const {
    if (window == nullptr || !::IsWindowVisible(window)) return L"";
    wchar_t text[256]{};
    // A tool is identified by its window and its id together; the id stays 0 here, so this asks
    // for the tool registered under the page with id 0. The tool-tip window copies the text into
    // `text`, and the count of 256 sent along is that buffer's size.
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = page;
    tool.lpszText = text;
    ::SendMessageW(window, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    return text;
  }
};

Balloon BalloonOf(HWND page) {
  // The callback cannot capture anything, as it is passed as a plain function pointer. This record
  // takes the page in and brings the result out through the LPARAM.
  struct Search {
    HWND page;
    Balloon found;
  } search{page, {}};
  // A tool-tip window is a popup and not a child of the page, so it is looked for among the
  // thread's top-level windows.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t kind[64]{};
        ::GetClassNameW(window, kind, 64);
        TOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.hwnd = s->page;
        // The class is compared before the message is sent, and that order matters: tool-tip
        // messages are numbered from WM_USER, where another class may give the same number another
        // meaning. Of the tool-tip windows, only one that knows the page's tool answers with a
        // nonzero value.
        if (std::wstring(kind) == TOOLTIPS_CLASSW && ::SendMessageW(window, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)))
          s->found.window = window;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Switching colour management on and choosing a print mode show their tips; the first focus
// loss after a tip leaves it up, the next takes it down; switching off hides it at once.
TEST_F(ColourManagementPageTest, BalloonTipsFollowTheSwitchAndThePrintModeList) {
  // The switch is stored as off so that the first click turns it on, which is what brings up the
  // tip.
  KbaSaveRegIntW(L"Preferences\\ICM", L"ICM", 0, 0);
  Open<P>();
  ASSERT_FALSE(Checked(P::kUseICMId));
  const Balloon balloon = BalloonOf(page_);
  ASSERT_NE(balloon.window, nullptr);
  EXPECT_NE(::GetWindowLongW(balloon.window, GWL_STYLE) & TTS_BALLOON, 0);
  EXPECT_EQ(balloon.Shown(page_), L"");
  // Sends the notification a control gives when it loses the focus, without moving the real focus,
  // so the test decides exactly how many losses the page counts.
  const auto focusLeaves = [this](int id, WORD code) {
    ::SendMessageW(page_, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(page_, id)));
  };
  Click(P::kUseICMId);
  EXPECT_EQ(balloon.Shown(page_), LoadText(P::kUseICMTip));
  focusLeaves(P::kUseICMId, BN_KILLFOCUS);
  EXPECT_EQ(balloon.Shown(page_), LoadText(P::kUseICMTip)) << "the focus change of the show itself";
  focusLeaves(P::kUseICMId, BN_KILLFOCUS);
  EXPECT_EQ(balloon.Shown(page_), L"");

  Choose(P::kPrintModeId, 1);
  EXPECT_EQ(balloon.Shown(page_), LoadText(P::kPrintModeTip));
  EXPECT_TRUE(Modified());
  // Two losses again: the first belongs to the showing of the tip and leaves it up, the second
  // takes it down.
  focusLeaves(P::kPrintModeId, CBN_KILLFOCUS);
  focusLeaves(P::kPrintModeId, CBN_KILLFOCUS);
  EXPECT_EQ(balloon.Shown(page_), L"");

  // Going back to the first mode is a fresh choice and should raise the tip again; otherwise the
  // check after switching off could pass with nothing to hide.
  Choose(P::kPrintModeId, 0);
  Click(P::kUseICMId);
  EXPECT_EQ(balloon.Shown(page_), L"") << "switching off hides the tip at once";
}

TEST_F(ColourManagementPageTest, AChosenProfileReachesTheRecordAndTheBitmapCore) {
    Open<P>();
  Click(P::kUseICMId);
  Choose(P::kListIds[P::kMonitor], EntryOf(P::kMonitor, In("monitor-rgb.icc")));
  Choose(P::kListIds[P::kCMYKOut], EntryOf(P::kCMYKOut, In("printer-cmyk.icc")));
  EXPECT_TRUE(Modified());
  Apply();
  EXPECT_EQ(StoredText(L"Preferences\\ICM", L"Monitor"), In("monitor-rgb.icc"));
  EXPECT_EQ(std::wstring(KimICMGetMonitorProfilePath()), In("monitor-rgb.icc"));
  EXPECT_EQ(std::wstring(KimICMGetCMYKOutProfilePath()), In("printer-cmyk.icc"));
  EXPECT_NE(coordinator_->ChangeMask & OC_PROFILES, 0u);
  // The first entry carries no path, so committing it must replace the stored path with an empty
  // string rather than leave the old one.
  Choose(P::kListIds[P::kMonitor], 0);
  Apply();
  EXPECT_EQ(StoredText(L"Preferences\\ICM", L"Monitor"), L"") << "the device's own profile";
}

TEST_F(ColourManagementPageTest, ABrowsedProfileIsCopiedIntoTheColourFolderWithoutOverwriting) {
  const fs::path outside = kelvo::test::MakeTempDir("elsewhere");
  fs::copy_file(kelvo::test::CorporaDir() / "icc-compact" / "profiles" / "DisplayP3-v4.icc", outside / "display.icc");
  kelvo::test::WriteFileBytes(outside / "printer-rgb.icc", "another file of a name already in the folder");
  kelvo::test::WriteFileBytes(outside / "text.icc", "no profile at all");
  // The bytes are read before anything is browsed, to compare with the folder's file afterwards.
  const std::string before = kelvo::test::ReadFileBytes(folder_ / "printer-rgb.icc");
    Open<P>();
  Click(P::kUseICMId);
  const int camera = P::kListIds[P::kCamera];

  // The steps for the file dialog are queued first; choosing entry 1 then opens the dialog, and
  // Choose returns only when it has closed.
  OpenWith(kp::Utf8ToWide((outside / "display.icc").string()));
  Choose(camera, 1);
  const fs::path copied = folder_ / "display.icc";
  ASSERT_TRUE(fs::exists(copied));
  EXPECT_EQ(EntryOf(P::kCamera, In("display.icc")), Chosen(camera));
  EXPECT_EQ(EntryOf(P::kScanner, In("display.icc")), -1) << "added to this list only";
  // An independent tool opens the copy as its input profile, so a damaged or partial copy shows as
  // a nonzero exit code.
  const kelvo::test::RunResult check =
      kelvo::test::RunProgram("/usr/bin/transicc", {"-i", copied.string(), "-o", "*sRGB", "-n"}, {});
  EXPECT_EQ(check.exit_code, 0) << check.err;

  // The browsed file shares its name with one in the folder but has other contents. The folder's
  // file must keep its bytes and become the chosen entry, although the browsed file is no profile
  // itself.
  OpenWith(kp::Utf8ToWide((outside / "printer-rgb.icc").string()));
  Choose(P::kListIds[P::kPrinter], 1);
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder_ / "printer-rgb.icc"), before) << "never overwritten";
  EXPECT_EQ(Chosen(P::kListIds[P::kPrinter]), EntryOf(P::kPrinter, In("printer-rgb.icc")));

  std::wstring message;
  null_host::WhenIdle([&] {
    const HWND dialog = ::GetActiveWindow();
    ::SetDlgItemTextW(dialog, kFileNameId, kp::Utf8ToWide((outside / "text.icc").string()).c_str());
    ::SetFocus(::GetDlgItem(dialog, kFileNameId));
    // The message box opens while the click on OK below is still being handled, so its answer must
    // be queued before that click. It reads the text first, because pressing OK destroys the box.
    null_host::WhenIdle([&] {
      message = ItemText(ActiveMessageBox(), 0xFFFF);
      Press(ActiveMessageBox(), IDOK);
    });
    ::SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  });
  Choose(P::kListIds[P::kScanner], 1);
  EXPECT_EQ(message, LoadText(P::kCopyFailed));
  EXPECT_FALSE(fs::exists(folder_ / "text.icc"));
  EXPECT_EQ(Chosen(P::kListIds[P::kScanner]), 0) << "back on the value it had";
  // The failed copy must not spoil the rest: the camera profile chosen earlier on the same page is
  // still committed.
  Apply();
  EXPECT_EQ(StoredText(L"Preferences\\ICM", L"Camera"), In("display.icc"));
}

TEST_F(ColourManagementPageTest, PrintingOffersNoFixedLayoutModeHere) {
    Open<P>();
  Click(P::kUseICMId);
  const HWND list = ::GetDlgItem(page_, P::kPrintModeId);
  std::vector<LRESULT> modes;
  for (int i = 0; i < ComboCount(P::kPrintModeId); ++i) modes.push_back(::SendMessageW(list, CB_GETITEMDATA, i, 0));
  // An entry's position and its mode differ, because mode 1 is left out: positions 0, 1, 2 and 3
  // carry modes 0, 2, 3 and 4. Choosing position 3 must therefore store 4; a page storing the
  // position would write 3.
  EXPECT_EQ(modes, (std::vector<LRESULT>{0, 2, 3, 4}));
  Choose(P::kPrintModeId, 3);
  Apply();
  EXPECT_EQ(StoredInt(L"Preferences\\ICM", L"PrintMode"), 4);
}

TEST_F(ColourManagementPageTest, TheDefaultsChooseTheCmykOutputProfileWhenItIsThereAndEnableByTheSwitch) {
  const struct {
    bool present;
  } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.present);
    if (c.present) fs::copy_file(folder_ / "printer-cmyk.icc", folder_ / "euroscalecoated.icc");
    // The first round's defaults are not applied, but the switch is stored as on before each
    // opening anyway, so that the defaults always have it to turn off.
    KbaSaveRegIntW(L"Preferences\\ICM", L"ICM", 1, 0);
        Open<P>();
    EXPECT_TRUE(Enabled(P::kListIds[P::kWorkingSpace]));
    Defaults();
    EXPECT_TRUE(Modified());
    EXPECT_FALSE(Checked(P::kUseICMId));
    EXPECT_FALSE(Enabled(P::kListIds[P::kWorkingSpace]));
    EXPECT_FALSE(Enabled(P::kIntentId));
    EXPECT_TRUE(Enabled(P::kListIds[P::kCMYKOut])) << "the CMYK lists work without colour management";
    const int expected = c.present ? EntryOf(P::kCMYKOut, In("euroscalecoated.icc")) : 0;
    EXPECT_EQ(Chosen(P::kListIds[P::kCMYKOut]), expected);
  }
}

// Switching colour management while an editor is open warns once the change is committed,
// unless the warning was silenced.
TEST_F(ColourManagementPageTest, SwitchingWithAnEditorOpenWarnsAfterTheCommitUnlessSilenced) {
  // A plain popup window serves as the editor, for the coordinator is only given a window pointer
  // to register.
  CWnd editor;
  ASSERT_TRUE(editor.CreateEx(0, L"Static", L"Editor", WS_POPUP, 0, 0, 50, 50, nullptr, 0));
  const struct {
    bool silenced;
    bool editorOpen;
    int warnings;  // shown so far
  } cases[] = {{false, false, 0}, {false, true, 1}, {true, true, 1}};
  // An answer waits for the next modal loop, which may be a later case's: the count is shared.
  const auto warnings = std::make_shared<int>(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "silenced " << c.silenced << ", editor " << c.editorOpen);
    KbaSaveRegBOOLW(kShowOnceKey, L"HideICCOnOfWarning", c.silenced, 0);
    Open<P>();
    if (c.editorOpen) coordinator_->AddEditor(&editor);
    null_host::WhenIdle([warnings] {
      const HWND active = ::GetActiveWindow();
      // The idle step may run while some other window is active. Without the warning's button
      // there it neither counts nor clicks.
      if (!::GetDlgItem(active, CWarningDlg::kNoticeOkId)) return;
      ++*warnings;
      ::SendDlgItemMessageW(active, CWarningDlg::kNoticeOkId, BM_CLICK, 0, 0);
    });
    // Each round flips the switch from what the round before committed, so every commit is a real
    // change, whether on or off.
    Click(P::kUseICMId);
    Apply();
    EXPECT_EQ(*warnings, c.warnings);
    // The editor is taken out again before the next round, and so before its window is destroyed;
    // the coordinator is never left with a pointer to a window that is gone.
    if (c.editorOpen) coordinator_->RemoveEditor(&editor);
  }
  editor.DestroyWindow();
}

}  // namespace
