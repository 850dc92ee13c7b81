// SPDX-License-Identifier: GPL-3.0-or-later
// The text and symbol layers' settings window on the null host with a stand-in tool: the first
// use's defaults, the default face as Fontconfig resolves it, loaded values clamped, typed
// values reaching the tool once after the delay on the virtual clock, reset, the two colour
// buttons' pick modes, OK writing the settings and Cancel not, and the window's place kept.
#include "klu/editor/text_layer_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/dialog_test_host.h"
#include "platform/gdi/font.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;
using D = CDlgEditorPasteLayerText;
using TextInfo = STIELayer_FloatingText_TextInfo;

// The tests seed and read back the window's stored settings under this key. The flag that says a
// window position was saved is kept here too.
constexpr wchar_t kTextKey[] = L"Dialogs\\Editor\\PasteLayerText";

// Records what the window asks of it; OK and Cancel end the window as the tools do.
class StandInTool : public IPasteLayerTextTool {
 public:
  // Takes a snapshot of the window's state at the moment of the call, so applied[i] holds the
  // settings as they stood then and spacingChanges[i] is the flag of that same call. The two lists
  // grow together and must be cleared together when a test indexes both.
  void ApplySettings(BOOL changed, BOOL lineSpacingChanged) override {
    TextInfo info;
    window->GetTextInfo(&info);
    applied.push_back(info);
    spacingChanges.push_back(lineSpacingChanged);
    EXPECT_TRUE(changed);
  }
  // Writes the settings but leaves the window standing; its destruction comes through
  // CloseSettingsWindow.
  void CommitFromDialog() override {
    window->CommitSettings();
    ++commits;
  }
  // Ends a colour pick still in progress and writes no settings, which is what lets the next
  // opening show the last committed values.
  void DiscardFromDialog() override {
    window->EndColorPick();
    ++discards;
  }
  void CloseSettingsWindow() override { window->DestroyWindow(); }
  void SetPickColourMode(BOOL on) override { picks.push_back(on); }
  IKdaItem* ImageItem() override { return nullptr; }

  // Not owned. ApplySettings and the OK and Cancel handlers use it without a null check, so Open
  // sets it before the window is created and can call back.
  D* window = nullptr;
  std::vector<TextInfo> applied;
  std::vector<BOOL> spacingChanges;
  std::vector<BOOL> picks;
  int commits = 0, discards = 0;
};

// The families Fontconfig lists, one a line.
std::string InstalledFamilies() {
  const auto run = kelvo::test::RunProgram("/usr/bin/env", {"fc-list", ":", "family"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The leading newline lets the first family be found like the others, as a whole line between
  // two newlines. A search for "\nDejaVu Sans\n" then does not match the line "DejaVu Sans Mono".
  return "\n" + run.out;
}

class TextLayerDialogTest : public DialogTestHost {
 protected:
  TextLayerDialogTest() : DialogTestHost("Software\\KelvoTextLayerDialogTest", RECT{100, 80, 900, 680}) {}
  void SetUp() override {
    DialogTestHost::SetUp();
    theThemeManager.Initialize(1, 0, 100, 0);
  }
  void TearDown() override {
    // The handle is already null when OK or Cancel ended the window, so it is checked first. The
    // window goes while the tool and the theme manager it works with are still there.
    if (window_ != nullptr && window_->m_hWnd != nullptr) window_->DestroyWindow();
    window_.reset();
    theThemeManager.Release();
    DialogTestHost::TearDown();
  }
  // Replaces the window and starts the tool's records afresh. The old window is destroyed before
  // the tool is reset, so calls made during its closing do not land in the new records. A
  // reference returned by an earlier call dangles afterwards, so tests that open twice go on
  // through window_.
  D& Open(BOOL symbol = FALSE) {
    if (window_ != nullptr && window_->m_hWnd != nullptr) window_->DestroyWindow();
    tool_ = StandInTool{};
    window_ = std::make_unique<D>(Owner(), &tool_, symbol);
    tool_.window = window_.get();
    EXPECT_TRUE(window_->CreateModeless());
    window_->ShowWindow(SW_SHOWNA);
    // Handles the messages queued by creating and showing the window, so that a test starts from a
    // settled state.
    null_host::PumpMessages();
    return *window_;
  }
  // Reads the controls through the window rather than the tool's records, so a typed value shows
  // here without waiting for the delay.
  TextInfo Shown() {
    TextInfo info;
    window_->GetTextInfo(&info);
    return info;
  }
  HWND Item(int id) const { return ::GetDlgItem(window_->m_hWnd, id); }
  HWND SpinEdit(int id) const { return ::GetDlgItem(Item(id), kValueEditId); }
  void Click(int id) { ::SendMessageW(Item(id), BM_CLICK, 0, 0); }
  // Presses the picker part of a colour button.
  void PressPicker(int id) {
    RECT client{};
    ::GetClientRect(Item(id), &client);
    // Aims half the button's height in from its right edge, at mid height: a client area of 80 x
    // 20 gives the point (70, 10).
    POINT point{client.right - client.bottom / 2, client.bottom / 2};
    ::ClientToScreen(Item(id), &point);
    null_host::Click(point);
  }
  // Moves the virtual clock one millisecond past the preview delay, so a pending change is due
  // whatever delay the theme manager is set to.
  void Rest() { null_host::AdvanceClock(static_cast<uint32_t>(theThemeManager.GetFilterPreviewTimer()) + 1); }

  // Declared before window_ so that it is destroyed after it, since the window is given a pointer
  // to it.
  StandInTool tool_;
  std::unique_ptr<D> window_;
};

TEST_F(TextLayerDialogTest, FirstUseShowsTheDefaultsInTheFaceFontconfigGivesTheDefault) {
  D& window = Open();
  const TextInfo info = Shown();
  EXPECT_EQ(info.text, L"Kelvo");
  EXPECT_EQ(info.font.lfHeight, -36);
  // A COLORREF keeps red in its low byte: 0x0077FF is red 255, green 119, blue 0, an orange.
  EXPECT_EQ(info.textColor, 0x0077FFu);
  EXPECT_EQ(info.alignment, 0);
  EXPECT_FLOAT_EQ(info.lineSpacing, 1.0f);
  EXPECT_FALSE(info.boxed);
  EXPECT_EQ(info.renderQuality, 2);
  EXPECT_FALSE(::IsWindowEnabled(Item(D::kOpacity))) << "the background's controls follow its box";
  // The default face is not installed here: the list shows the family the font matching draws
  // it in, one that Fontconfig lists.
  const std::wstring expected = D::ResolvedFace(L"Tahoma");
  EXPECT_NE(expected, L"Tahoma");
  EXPECT_NE(InstalledFamilies().find("\n" + kp::WideToUtf8(expected) + "\n"), std::string::npos) << kp::WideToUtf8(expected);
  EXPECT_EQ(std::wstring(info.font.lfFaceName), expected) << "the font list shows the default's match";
  CString face;
  window.FontList().GetLBText(window.FontList().GetCurSel(), face);
  EXPECT_EQ(std::wstring(face.GetString()), expected);
  // Opening may or may not send the settings once; tests that count calls therefore clear the
  // records first.
  EXPECT_TRUE(tool_.applied.empty() || tool_.applied.size() == 1u);
}

TEST_F(TextLayerDialogTest, StoredValuesAreClampedAndAWeightOf600CommitsAs700) {
  struct Case {
    int height, weight;
    LONG shownHeight;
    bool bold;
  };
  // Heights are stored positive and shown negative, limited to 1 to 10000: 0 gives -1, 20000 gives
  // -10000 and 50 gives -50. Weights end as one of two values: 600 becomes 700, while 400 and 50
  // become 400.
  for (const Case& c : {Case{0, 600, -1, true}, Case{20000, 400, -10000, false}, Case{50, 50, -50, false}}) {
    SCOPED_TRACE(c.height);
    KbaSaveRegIntW(kTextKey, L"Font.lfHeight", c.height, 0);
    KbaSaveRegIntW(kTextKey, L"Font.lfWeight", c.weight, 0);
    KbaSaveRegIntW(kTextKey, L"Alignment", 7, 0);
    Open();
    const TextInfo info = Shown();
    EXPECT_EQ(info.font.lfHeight, c.shownHeight);
    EXPECT_EQ(info.font.lfWeight, c.bold ? 700 : 400);
    EXPECT_EQ(info.alignment, 2) << "a stored 7 loads as 2";
    Click(IDOK);
    // The fallback of -1 matches no expected value, so a setting that was not written fails the
    // check.
    EXPECT_EQ(KbaLoadRegIntW(kTextKey, L"Font.lfWeight", -1, INT32_MIN, INT32_MAX, 0), c.bold ? 700 : 400);
    EXPECT_EQ(KbaLoadRegIntW(kTextKey, L"Font.lfHeight", -1, INT32_MIN, INT32_MAX, 0), -c.shownHeight);
  }
}

TEST_F(TextLayerDialogTest, TypingReachesTheToolOnceAfterTheDelay) {
  Open();
  // Lets anything pending from the opening arrive before the records are cleared, otherwise it
  // would be counted as typing.
  Rest();
  tool_.applied.clear();
  tool_.spacingChanges.clear();
  for (const wchar_t* text : {L"H", L"He", L"Hel", L"Hello"}) {
    ::SetDlgItemTextW(window_->m_hWnd, D::kText, text);
    // Ten milliseconds between edits is too short for the delay to run out, so the four texts end
    // in one call carrying the last.
    null_host::AdvanceClock(10);
  }
  EXPECT_TRUE(tool_.applied.empty()) << "nothing before the delay";
  Rest();
  ASSERT_EQ(tool_.applied.size(), 1u);
  EXPECT_EQ(tool_.applied[0].text, L"Hello");
  EXPECT_FALSE(tool_.spacingChanges[0]);
  ::SetWindowTextW(SpinEdit(D::kLineSpacing), L"1.5");
  Rest();
  ASSERT_EQ(tool_.applied.size(), 2u);
  EXPECT_FLOAT_EQ(tool_.applied[1].lineSpacing, 1.5f);
  EXPECT_TRUE(tool_.spacingChanges[1]);
  Rest();
  EXPECT_EQ(tool_.applied.size(), 2u) << "no change, nothing sent";
  Click(D::kBold);
  ASSERT_EQ(tool_.applied.size(), 3u) << "a click applies at once";
  EXPECT_EQ(tool_.applied[2].font.lfWeight, 700);
}

TEST_F(TextLayerDialogTest, ResetKeepsTheTextAndBringsBackEverythingElse) {
  Open();
  ::SetDlgItemTextW(window_->m_hWnd, D::kText, L"Harbour at dusk");
  Click(D::kItalic);
  Click(D::kAlignRight);
  Click(D::kBackground);
  ::SetWindowTextW(SpinEdit(D::kSize), L"72");
  // Delivers the pending edits now, so that what is recorded after the clear below comes from the
  // reset.
  Rest();
  TextInfo changed = Shown();
  EXPECT_EQ(changed.font.lfHeight, -72);
  EXPECT_EQ(changed.alignment, 2);
  EXPECT_TRUE(changed.boxed);
  tool_.applied.clear();
  Click(D::kReset);
  ASSERT_FALSE(tool_.applied.empty()) << "the layer shows the defaults at once";
  const TextInfo reset = tool_.applied.back();
  EXPECT_EQ(reset.text, L"Harbour at dusk");
  EXPECT_EQ(reset.font.lfHeight, -36);
  EXPECT_EQ(reset.font.lfItalic, 0);
  EXPECT_EQ(reset.alignment, 0);
  EXPECT_FALSE(reset.boxed);
  EXPECT_FALSE(::IsWindowEnabled(Item(D::kOpacity)));
}

TEST_F(TextLayerDialogTest, PickingWithOneButtonEndsTheOthersPickMode) {
  D& window = Open();
  // The background is off by default and its colour button disabled with it, so the box is ticked
  // before the picker is pressed.
  Click(D::kBackground);
  PressPicker(D::kBackgroundColour);
  EXPECT_TRUE(window.BackgroundColourButton().IsPicking());
  EXPECT_EQ(tool_.picks, std::vector<BOOL>{TRUE}) << "the view picks for the window";
  PressPicker(D::kTextColour);
  EXPECT_FALSE(window.BackgroundColourButton().IsPicking()) << "the background button leaves pick mode";
  ::SendMessageW(window.m_hWnd, WM_KLU_PICKEDCOLOUR, RGB(10, 20, 30), 0);
  EXPECT_EQ(Shown().textColor, RGB(10, 20, 30)) << "the text button in pick mode takes the colour";
  EXPECT_NE(Shown().boxColor, RGB(10, 20, 30));
  // The second click unticks the box, which disables the colour button again.
  Click(D::kBackground);
  EXPECT_FALSE(::IsWindowEnabled(Item(D::kBackgroundColour)));
}

TEST_F(TextLayerDialogTest, CancelWritesNothingAndTheNextOpeningShowsTheLastOk) {
  Open();
  ::SetDlgItemTextW(window_->m_hWnd, D::kText, L"Kept");
  Click(IDOK);
  EXPECT_EQ(tool_.commits, 1);
  EXPECT_EQ(window_->m_hWnd, nullptr) << "the tool destroyed the window";
  Open();
  EXPECT_EQ(Shown().text, L"Kept");
  ::SetDlgItemTextW(window_->m_hWnd, D::kText, L"Dropped");
  Click(IDCANCEL);
  EXPECT_EQ(tool_.discards, 1);
  Open();
  EXPECT_EQ(Shown().text, L"Kept");
}

TEST_F(TextLayerDialogTest, TheWindowComesBackWhereItWas) {
  D& window = Open();
  ::SetWindowPos(window.m_hWnd, nullptr, 321, 234, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // The position is saved as the window is destroyed, with neither OK nor Cancel pressed.
  window.DestroyWindow();
  EXPECT_TRUE(KbaLoadRegBOOLW(kTextKey, L"DlgIsPosSaved", FALSE, 0));
  Open();
  RECT placed{};
  ::GetWindowRect(window_->m_hWnd, &placed);
  EXPECT_EQ(placed.left, 321);
  EXPECT_EQ(placed.top, 234);
}

}  // namespace

// Symbol mode over fonts that fonttools makes, which a configuration of the test's own adds to
// the system's: a face whose character map is the (3,0) symbol one is offered as a symbol font,
// one with only a Unicode map and no symbol blocks is not; a symbol chosen in the map reaches
// the tool with its face. The configuration is taken when the process first matches a font, so
// the test runs in a process of its own, as ctest runs every test.
class SymbolLayerDialogTest : public TextLayerDialogTest {
 protected:
  // Runs before the suite's first test and its SetUp, so the variable is set before a window of
  // this suite looks up a font.
  static void SetUpTestSuite() {
    const std::filesystem::path folder = kelvo::test::MakeTempDir("symbol-fonts");
    const auto made = kelvo::test::RunProgram(
        "/usr/bin/python3",
        {(kelvo::test::SourceDir() / "klu/controls/fonts/tests/make_cmap_fonts.py").string(), folder.string()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    const std::filesystem::path config = folder / "fonts.conf";
    // Includes the system's configuration, so its fonts stay available, and keeps the cache in the
    // temporary folder. The stream is a temporary: it is closed, and the file complete, at the end
    // of this statement.
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                          << "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
                          << "<dir>" << folder.string() << "</dir>\n<cachedir>" << (folder / "cache").string()
                          << "</cachedir>\n</fontconfig>\n";
    ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
    kp::gdi::BringFontsUpToDate();
  }
  // Returns null for a face the list does not offer. An item's value is kFontItem plus its index
  // in Fonts(), so kFontItem + 3 leads to Fonts().at(3). The pointer belongs to the window's list
  // and must not outlive it.
  const FontComboFont* Listed(const wchar_t* face) {
    int index = -1;
    if (FAILED(window_->FontList().FindFontItem(face, &index))) return nullptr;
    DWORD value = 0;
    window_->FontList().GetItem(index, nullptr, &value);
    return &window_->FontList().Fonts().at(value - CFontComboEx::kFontItem);
  }
};

TEST_F(SymbolLayerDialogTest, FacesWithTheSymbolMapAreOfferedAndAChosenSymbolReachesTheTool) {
  D& window = Open(TRUE);
  const FontComboFont* symbol = Listed(L"Kelvo Cmap symbol");
  ASSERT_NE(symbol, nullptr) << "the face with the (3,0) map is a symbol font";
  EXPECT_TRUE(symbol->symbolCharset);
  EXPECT_EQ(Listed(L"Kelvo Cmap trimmed"), nullptr) << "a Unicode map without symbol blocks is not";
  int index = -1;
  ASSERT_EQ(window.FontList().FindFontItem(L"Kelvo Cmap symbol", &index), S_OK);
  // SetCurSel sends no notification to the parent, so the CBN_SELCHANGE that a user's choice would
  // cause is sent by hand below.
  window.FontList().SetCurSel(index);
  ::SendMessageW(window.m_hWnd, WM_COMMAND, MAKEWPARAM(D::kFont, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(window.FontList().m_hWnd));
  // Cell 5, the sixth, is used below and must exist.
  ASSERT_GT(window.Charmap().GetCellCount(), 5);
  WORD code = 0;
  std::wstring face;
  ASSERT_EQ(window.Charmap().GetCharAt(5, &code, &face), S_OK);
  EXPECT_EQ(face, L"Kelvo Cmap symbol");
  // Drops what the font change may have sent, so the single record expected next is the click's.
  tool_.applied.clear();
  ::SendMessageW(window.m_hWnd, WM_CHARMAP_NOTIFY, kCharmapClick, 5);
  ASSERT_EQ(tool_.applied.size(), 1u) << "a click on a symbol applies at once";
  EXPECT_EQ(tool_.applied[0].text, std::wstring(1, static_cast<wchar_t>(code)));
  EXPECT_EQ(std::wstring(tool_.applied[0].font.lfFaceName), L"Kelvo Cmap symbol");
  EXPECT_EQ(tool_.applied[0].font.lfHeight, -256) << "the symbol default size";
}
