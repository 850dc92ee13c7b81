// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker's font list and text look dialog on the headless host. The list: the
// installed families as fontconfig's own lister names them, each once and with its technology,
// a second Init adding nothing, the chosen font at height 36 and upright, Enter telling the
// parent, and the sample window beside the open list (borderless, never active, to the left at
// the monitor's right edge and moved up beside an upward list). The dialog: each control
// written into its field of the edited text at once, what it shows at the start, one change
// message 250 ms after the last of a burst, none without a target, and Cancel putting both
// texts back.
#include <gtest/gtest.h>

#include <cwctype>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "klu/tests/dialog_test_host.h"
#include "kmo/app/font_combo.h"
#include "kmo/app/font_select_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;
using D = CKmoFontSelectDlg;
constexpr UINT kChanged = WM_APP + 7;
// A message number of 0 is WM_NULL, which can reach a window for other reasons. This wParam marks
// the one that the dialog would have sent.
constexpr WPARAM kMarker = 77;

// Family names are compared without regard to case, so both sides of a comparison go through here.
std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// A parent that hosts a font list at a screen place, remembers the commands it receives and the
// virtual times of the change messages.
class Host : public CWnd {
 public:
  // The window has to go while the object that handles its messages still exists.
  ~Host() override {
    if (m_hWnd) DestroyWindow();
  }
  BOOL Make(RECT place) {
    return CreateEx(0, L"Static", L"", WS_POPUP | WS_VISIBLE, place.left, place.top, place.right - place.left,
                    place.bottom - place.top, nullptr, nullptr);
  }
  std::vector<std::pair<UINT, UINT>> commands;
  std::vector<uint64_t> changes;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Keeps the notification code of commands from the font list and drops commands of other
    // controls. The base class still gets every message afterwards.
    if (message == WM_COMMAND && LOWORD(wParam) == D::kFace) commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
    // Two ways to count as a change: the agreed message, or message 0 with the marker. The time
    // stored is that of the virtual clock, so tests can compare it to the millisecond.
    if (message == kChanged || (message == WM_NULL && wParam == kMarker)) changes.push_back(null_host::Now());
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// host_ is declared before combo_, so the list is destroyed before the window it is a child of.
// Both are reused within a test, which requires their old windows to be destroyed first.
class FontDialogs : public DialogTestHost {
 protected:
  // A font list made as a child of a host window filling `place`.
  kmo::CFontCombo& MakeCombo(RECT place) {
    EXPECT_TRUE(host_.Make(place));
    // The height of 200 is that of the opened list, as usual for a combo box. The closed field
    // takes its own height.
    EXPECT_TRUE(combo_.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL,
                              RECT{0, 0, place.right - place.left, 200}, &host_, D::kFace));
    return combo_;
  }
  // Runs the dialog on the two texts; once it is open `act` works on it and answers it.
  INT_PTR Run(SKmoTextParams& edited, SKmoTextParams& partner, std::function<void(D&, HWND)> act, bool notify = true) {
    // The dialog gets pointers to the caller's texts, so `act` can watch them change while it is
    // open.
    D dialog(Owner(), &edited, &partner);
    if (notify) dialog.SetNotify(host_.m_hWnd, kChanged, 0, 0);
    // Queued before DoModal, which blocks. `act` has to close the dialog itself, or DoModal does
    // not return.
    null_host::WhenIdle([&, act] { act(dialog, dialog.m_hWnd); });
    return dialog.DoModal();
  }
  // Plays the notification a control would send to its parent. It is sent, not posted, so the
  // dialog has handled it when this returns.
  static void Command(HWND dialog, UINT id, UINT code) {
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  }
  static void Close(HWND dialog, UINT button) { Command(dialog, button, BN_CLICKED); }
  static bool Checked(D& dialog, UINT id) {
    // The check state is asked for in two ways, by window message and from the bitmap button
    // object, and either one counts.
    return ::SendMessageW(::GetDlgItem(dialog.m_hWnd, id), BM_GETCHECK, 0, 0) == BST_CHECKED ||
           static_cast<CKBitmapButton*>(CWnd::FromHandle(::GetDlgItem(dialog.m_hWnd, id)))->GetCheck() != 0;
  }
  static std::wstring Selected(HWND dialog) {
    const HWND list = ::GetDlgItem(dialog, D::kFace);
    const LRESULT item = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
    wchar_t text[256] = {};
    // With nothing selected the item is negative, the text is not fetched, and the result is an
    // empty string.
    if (item >= 0) ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
    return text;
  }

  Host host_;
  kmo::CFontCombo combo_;
};

// fontconfig's scalable families by their first name, with the outline formats of their faces.
std::map<std::wstring, std::set<std::string>> ListedByFontconfig() {
  // Asks for scalable fonts only and prints the family names and outline format of each face on a
  // line.
  const auto listed = kelvo::test::RunProgram("/usr/bin/fc-list", {":scalable=true", "family", "fontformat"});
  std::map<std::wstring, std::set<std::string>> families;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) {
    // A line such as "DejaVu Sans,DejaVu Sans Light:fontformat=TrueType" gives the family "dejavu
    // sans" and the format "TrueType": the cut is at the first comma, and the 12 skipped
    // characters are ":fontformat=". Lines without a format are passed over.
    const size_t colon = line.find(":fontformat=");
    if (colon == std::string::npos) continue;
    const std::string names = line.substr(0, colon);
    const std::string first = names.substr(0, names.find(','));
    // A set, because faces of one family can come in different formats.
    families[Lower(kp::Utf8ToWide(first))].insert(line.substr(colon + 12));
  }
  return families;
}

TEST_F(FontDialogs, ListsEveryInstalledFamilyOnceWithItsTechnology) {
  kmo::CFontCombo& combo = MakeCombo(RECT{100, 100, 300, 130});
  const auto expected = ListedByFontconfig();
  ASSERT_FALSE(expected.empty());
  std::map<std::wstring, int> shown;
  for (const kmo::SFont& font : combo.Fonts().fonts) {
    const std::wstring face = Lower(font.logFont.lfFaceName);
    // On Windows a leading @ marks the variant of a font for vertical text, which must not be
    // listed as a family of its own.
    EXPECT_NE(face[0], L'@');
    ++shown[face];
    const auto formats = expected.find(face);
    ASSERT_NE(formats, expected.end()) << kp::WideToUtf8(face) << " is not installed";
    const char* format = font.type == kmo::kFontType1 ? "Type 1" : font.type == kmo::kFontOpenType ? "CFF" : "TrueType";
    // Type 1 fonts may also be reported as "CID Type 1", so that name is accepted for them as
    // well.
    EXPECT_TRUE(formats->second.count(format) || (font.type == kmo::kFontType1 && formats->second.count("CID Type 1")))
        << kp::WideToUtf8(face) << " shown as " << format;
  }
  // The opposite direction of the loop above. Looking up a face that was not shown inserts a count
  // of 0, so a missing family fails here just as a doubled one with 2 does.
  for (const auto& [face, formats] : expected) EXPECT_EQ(shown[face], 1) << kp::WideToUtf8(face);
  EXPECT_EQ(combo.GetCount(), static_cast<int>(combo.Fonts().fonts.size()));
  EXPECT_EQ(combo.GetCurSel(), 0);

  // Init after the creation filled the list lists nothing twice.
  combo.Init();
  std::set<std::wstring> once;
  // insert reports false in `second` for a name already present, which is how a duplicate shows
  // up.
  for (const kmo::SFont& font : combo.Fonts().fonts) EXPECT_TRUE(once.insert(Lower(font.logFont.lfFaceName)).second);
  EXPECT_EQ(combo.GetCount(), static_cast<int>(once.size()));
}

TEST_F(FontDialogs, ChosenFontIsUprightAtHeight36) {
  kmo::CFontCombo& combo = MakeCombo(RECT{100, 100, 300, 130});
  LOGFONTW font{};
  // A null target is refused with FALSE and not written to.
  EXPECT_FALSE(combo.GetSelectedFont(nullptr));
  const int item = combo.FindStringExact(-1, L"DejaVu Serif");
  // The test needs DejaVu Serif installed. Without it there would be no item to choose.
  ASSERT_GE(item, 0);
  combo.SetCurSel(item);
  ASSERT_TRUE(combo.GetSelectedFont(&font));
  EXPECT_STREQ(font.lfFaceName, L"DejaVu Serif");
  EXPECT_EQ(font.lfHeight, 36);
  EXPECT_EQ(font.lfItalic, 0);
  // An emptied list has no selection, so there is no font to return.
  combo.ResetContent();
  EXPECT_FALSE(combo.GetSelectedFont(&font));
}

TEST_F(FontDialogs, EnterTellsTheParentTheChoiceIsMade) {
  kmo::CFontCombo& combo = MakeCombo(RECT{100, 100, 300, 130});
  // The message is handed straight to PreTranslateMessage, without a message loop. TRUE means the
  // key was used up; the arrow key below gets FALSE and goes on to the list as usual.
  MSG key{combo.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_TRUE(combo.PreTranslateMessage(&key));
  ASSERT_EQ(host_.commands.size(), 1u);
  EXPECT_EQ(host_.commands[0].second, static_cast<UINT>(CBN_SELENDOK));
  MSG other{combo.m_hWnd, WM_KEYDOWN, VK_DOWN, 0, 0, {}};
  EXPECT_FALSE(combo.PreTranslateMessage(&other));
}

// Where the sample window opens for a list placed on the 1920 x 1080 screen.
TEST_F(FontDialogs, SampleOpensBesideTheListWithoutTakingTheActivation) {
  // `left` and `up` say on which side of the list the sample is expected.
  struct Case {
    const char* name;
    RECT place;
    bool left;
    bool up;
  };
  const Case cases[] = {
      {"room on the right and below", {100, 100, 300, 124}, false, false},
      {"at the right edge", {1750, 100, 1900, 124}, true, false},
      {"near the bottom edge", {100, 1040, 300, 1064}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kmo::CFontCombo& combo = MakeCombo(c.place);
    ::SetActiveWindow(host_.m_hWnd);
    combo.ShowDropDown(TRUE);
    const HWND preview = combo.GetPreviewWindow();
    ASSERT_NE(preview, nullptr);
    RECT comboRect{}, dropped{}, shown{};
    ::GetWindowRect(combo.m_hWnd, &comboRect);
    combo.GetDroppedControlRect(&dropped);
    ::GetWindowRect(preview, &shown);
    // The sample is 250 wide. Beside a list ending at 300 it fits and opens at 300; beside one
    // ending at 1900 it would reach 2150, past the screen's 1920, so it opens at 1750 - 250 =
    // 1500.
    EXPECT_EQ(shown.left, c.left ? comboRect.left - 250 : comboRect.right);
    // For an upward list only the height of the dropped rectangle counts: it is taken off the
    // field's bottom edge, and the sample sits 13 below that.
    EXPECT_EQ(shown.top, c.up ? comboRect.bottom - (dropped.bottom - dropped.top) + 13 : comboRect.bottom);
    EXPECT_EQ(shown.right - shown.left, 250);
    EXPECT_EQ(shown.bottom - shown.top, 50);
    const LONG style = ::GetWindowLongW(preview, GWL_STYLE);
    // None of the three border styles may be set, not even one of them.
    EXPECT_EQ(style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME), 0);
    EXPECT_TRUE(::IsWindowVisible(preview));
    EXPECT_NE(::GetActiveWindow(), preview);
    // Closing the list must destroy the sample, not just hide it, hence the check on the old
    // handle.
    combo.ShowDropDown(FALSE);
    EXPECT_EQ(combo.GetPreviewWindow(), nullptr);
    EXPECT_FALSE(::IsWindow(preview));
    // The next round creates both windows again through the same two objects, so they are
    // destroyed here, the child first.
    combo_.DestroyWindow();
    host_.DestroyWindow();
  }
}

// Each control writes its field as soon as it changes.
TEST_F(FontDialogs, EachControlWritesItsField) {
  // `start` prepares the text, `change` works a control, and `expect` makes the same change by
  // hand on a copy. Comparing whole texts also shows that no other field moved.
  struct Case {
    const char* name;
    std::function<void(SKmoTextParams&)> start;
    std::function<void(D&, HWND)> change;
    std::function<void(SKmoTextParams&)> expect;
  };
  const Case cases[] = {
      {"bold from normal", [](SKmoTextParams& p) { p.iWeight = 400; },
       [](D&, HWND d) { Command(d, D::kBold, BN_CLICKED); }, [](SKmoTextParams& p) { p.iWeight = 700; }},
      {"bold from semi-bold", [](SKmoTextParams& p) { p.iWeight = 600; },
       [](D&, HWND d) { Command(d, D::kBold, BN_CLICKED); }, [](SKmoTextParams& p) { p.iWeight = 400; }},
      {"italic", [](SKmoTextParams&) {}, [](D&, HWND d) { Command(d, D::kItalic, BN_CLICKED); },
       [](SKmoTextParams& p) { p.iItalic = 1; }},
      {"underline off", [](SKmoTextParams& p) { p.iUnderline = 3; },
       [](D&, HWND d) { Command(d, D::kUnderline, BN_CLICKED); }, [](SKmoTextParams& p) { p.iUnderline = 0; }},
      {"size typed", [](SKmoTextParams&) {}, [](D&, HWND d) { ::SetDlgItemTextW(d, D::kSize, L"48"); },
       [](SKmoTextParams& p) { p.iSize = 48; }},
      {"outline width typed", [](SKmoTextParams&) {},
       [](D&, HWND d) { ::SetDlgItemTextW(d, D::kOutlineWidth, L"7"); }, [](SKmoTextParams& p) { p.iOutlineWidth = 7; }},
      {"text colour", [](SKmoTextParams&) {},
       [](D& dlg, HWND d) {
         dlg.TextColourButton().SetColor(RGB(10, 20, 30));
         Command(d, D::kTextColour, BN_CLICKED);
       },
       [](SKmoTextParams& p) { p.clTextColor = RGB(10, 20, 30); }},
      {"magenta text", [](SKmoTextParams&) {},
       [](D& dlg, HWND d) {
         // Pure magenta is not kept as a text colour: 0xFF00FF is stored as 0xFE00FF, one step
         // less blue. The outline case below keeps the value unchanged.
         dlg.TextColourButton().SetColor(0xFF00FF);
         Command(d, D::kTextColour, BN_CLICKED);
       },
       [](SKmoTextParams& p) { p.clTextColor = 0xFE00FF; }},
      {"magenta outline", [](SKmoTextParams&) {},
       [](D& dlg, HWND d) {
         dlg.OutlineColourButton().SetColor(0xFF00FF);
         Command(d, D::kOutlineColour, BN_CLICKED);
       },
       [](SKmoTextParams& p) { p.clOutlineColor = 0xFF00FF; }},
      {"place bottom right", [](SKmoTextParams&) {},
       [](D& dlg, HWND d) {
         // The places are numbered row by row from the top left, so 8 is the bottom right and 5
         // the middle right. They are stored as 34 and 18.
         dlg.PositionControl().SetCorner(8);
         Command(d, D::kPosition, BN_CLICKED);
       },
       [](SKmoTextParams& p) { p.dwAlign = 34; }},
      {"place middle right", [](SKmoTextParams&) {},
       [](D& dlg, HWND d) {
         dlg.PositionControl().SetCorner(5);
         Command(d, D::kPosition, BN_CLICKED);
       },
       [](SKmoTextParams& p) { p.dwAlign = 18; }},
      {"face", [](SKmoTextParams&) {},
       [](D& dlg, HWND d) {
         // Setting the selection from code sends no notification, so CBN_SELCHANGE is sent by
         // hand. The typed sizes need no such step, because an edit control reports a new text
         // itself.
         dlg.FaceCombo().SetCurSel(dlg.FaceCombo().FindStringExact(-1, L"DejaVu Serif"));
         Command(d, D::kFace, CBN_SELCHANGE);
       },
       [](SKmoTextParams& p) { p.cFaceName = L"DejaVu Serif"; }},
  };
  ASSERT_TRUE(host_.Make(RECT{0, 0, 10, 10}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SKmoTextParams edited = KmoTahoma(20, 17), partner = KmoTahoma(14, 33);
    c.start(edited);
    SKmoTextParams expected = edited, partnerExpected = partner;
    c.expect(expected);
    // The outline colour is shared: a change in the edited text is also written to the partner.
    // The other fields leave the partner alone.
    if (expected.clOutlineColor != edited.clOutlineColor) partnerExpected.clOutlineColor = expected.clOutlineColor;
    SKmoTextParams during;
    EXPECT_EQ(Run(edited, partner, [&](D& dlg, HWND d) {
                c.change(dlg, d);
                // Copied before OK is pressed, to prove that the change is written at once and not
                // when the dialog closes.
                during = edited;
                Close(d, IDOK);
              }),
              IDOK);
    EXPECT_EQ(during, expected);
    EXPECT_EQ(edited, expected);
    EXPECT_EQ(partner, partnerExpected);
  }
}

TEST_F(FontDialogs, ShowsTheTextAtTheStart) {
  ASSERT_TRUE(host_.Make(RECT{0, 0, 10, 10}));
  // Weight 600 already shows as bold. A null `selected` stands for a face that is not installed.
  struct Case {
    int weight;
    int align;
    const wchar_t* face;
    bool bold;
    int position;
    const wchar_t* selected;
  };
  const Case cases[] = {
      {600, 48, L"dejavu serif", true, 0, L"DejaVu Serif"},
      {400, 33, L"DejaVu Sans Mono", false, 7, L"DejaVu Sans Mono"},
      {700, 17, L"No Such Face At All", true, 4, nullptr},
  };
  for (const Case& c : cases) {
    SKmoTextParams edited = KmoTahoma(20, c.align), partner;
    edited.iWeight = c.weight;
    edited.cFaceName = c.face;
    Run(edited, partner, [&](D& dlg, HWND d) {
      EXPECT_EQ(Checked(dlg, D::kBold), c.bold);
      EXPECT_EQ(dlg.PositionControl().GetCorner(), c.position);
      // The list shows its own spelling of a name found in another case, and its first font when
      // the face is unknown.
      EXPECT_EQ(Selected(d), c.selected ? std::wstring(c.selected) : std::wstring(dlg.FaceCombo().Fonts().fonts[0].logFont.lfFaceName));
      // Long enough for a pending change message to go out, so the empty list checked at the end
      // means that none was started.
      null_host::AdvanceClock(1000);
      Close(d, IDOK);
    });
    // Showing the text must not rewrite it: the lower case spelling and the unknown face both
    // survive OK.
    EXPECT_EQ(edited.cFaceName, c.face);
  }
  // Filling the controls is no change.
  EXPECT_TRUE(host_.changes.empty());
}

TEST_F(FontDialogs, OneChangeMessageAQuarterSecondAfterTheLastChange) {
  ASSERT_TRUE(host_.Make(RECT{0, 0, 10, 10}));
  SKmoTextParams edited, partner;
  uint64_t last = 0;
  Run(edited, partner, [&](D&, HWND d) {
    Command(d, D::kItalic, BN_CLICKED);
    // Less than the 250 ms wait, so each further change starts the wait again. At the check below,
    // 449 ms have passed since the first change and still nothing was sent.
    null_host::AdvanceClock(100);
    Command(d, D::kBold, BN_CLICKED);
    null_host::AdvanceClock(100);
    ::SetDlgItemTextW(d, D::kSize, L"30");
    last = null_host::Now();
    // One millisecond short of the wait. The longer step after it lets the message out and would
    // also let out a second one.
    null_host::AdvanceClock(249);
    EXPECT_TRUE(host_.changes.empty());
    null_host::AdvanceClock(1000);
    Close(d, IDOK);
  });
  ASSERT_EQ(host_.changes.size(), 1u);
  EXPECT_EQ(host_.changes[0], last + 250);
  EXPECT_EQ(edited.iSize, 30);
}

TEST_F(FontDialogs, NoTargetNoMessageButTheChangesStay) {
  ASSERT_TRUE(host_.Make(RECT{0, 0, 10, 10}));
  // Two ways of having no target: message 0 with a window, then a message without a window.
  // Neither may send anything, yet the underline still reaches the text.
  for (UINT message : {0u, kChanged}) {
    SKmoTextParams edited, partner;
    D dialog(Owner(), &edited, &partner);
    dialog.SetNotify(message ? nullptr : host_.m_hWnd, message, kMarker, 0);
    null_host::WhenIdle([&] {
      Command(dialog.m_hWnd, D::kUnderline, BN_CLICKED);
      null_host::AdvanceClock(1000);
      Close(dialog.m_hWnd, IDOK);
    });
    dialog.DoModal();
    EXPECT_EQ(edited.iUnderline, 1);
  }
  EXPECT_TRUE(host_.changes.empty());
}

TEST_F(FontDialogs, CancelPutsBothTextsBack) {
  ASSERT_TRUE(host_.Make(RECT{0, 0, 10, 10}));
  // The two texts differ in size and place, so restoring one from the other's copy would be
  // noticed.
  SKmoTextParams edited = KmoTahoma(20, 17), partner = KmoTahoma(14, 33);
  partner.clOutlineColor = RGB(1, 2, 3);
  const SKmoTextParams editedBefore = edited, partnerBefore = partner;
  EXPECT_EQ(Run(edited, partner, [&](D& dlg, HWND d) {
              dlg.OutlineColourButton().SetColor(RGB(200, 0, 0));
              Command(d, D::kOutlineColour, BN_CLICKED);
              Command(d, D::kBold, BN_CLICKED);
              ::SetDlgItemTextW(d, D::kOutlineWidth, L"9");
              // Makes sure both texts really changed before Cancel. Otherwise finding the old
              // values afterwards would prove nothing.
              EXPECT_EQ(partner.clOutlineColor, RGB(200, 0, 0));
              EXPECT_EQ(edited.iOutlineWidth, 9);
              Close(d, IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_EQ(edited, editedBefore);
  EXPECT_EQ(partner, partnerBefore);
}

}  // namespace
