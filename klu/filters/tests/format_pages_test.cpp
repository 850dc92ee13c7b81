// SPDX-License-Identifier: GPL-3.0-or-later
// The output format pages on the headless host with the application's texts: the lists the
// Format page offers as the format and the colour mode change, the pending output of its
// hosts, the format record it fills, its element round trip, and the web page's rules; then
// one-element chains set through the pages, whose files ImageMagick, tiffinfo and pngcheck
// read back.
#include "klu/filters/pages/format_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kba/kim_settings.h"
#include "klu/controls/dialogs/modeless_property_sheet.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/filter_registry.h"
#include "klu/filters/format_options_dialog.h"
#include "klu/filters/tests/filter_dialog_support.h"

namespace {

using filters_test::Identify;
using filters_test::MakePhoto;
using filters_test::Narrow;
using filters_test::Wide;
using Page = CFormatFilterPage;
using Web = CFormatWebFilterPage;
namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Returns the number stored behind each item, not its text, in list order. Tests compare the whole
// vector, so a wrong order fails just as a missing or extra item does, and an empty list gives an
// empty vector.
std::vector<int> ItemData(HWND page, int id) {
  const HWND combo = ::GetDlgItem(page, id);
  std::vector<int> data;
  const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) data.push_back(static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, i, 0)));
  return data;
}

// Gives the data of the selected item, or -1 when nothing is selected. The formats and modes
// looked up through it in these tests are positive, so -1 cannot pass for one of them.
int Selected(HWND page, int id) {
  const HWND combo = ::GetDlgItem(page, id);
  const LRESULT at = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  return at == CB_ERR ? -1 : static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, at, 0));
}

bool Enabled(HWND page, int id) { return ::IsWindowEnabled(::GetDlgItem(page, id)) != FALSE; }
bool Checked(HWND page, int id) { return ::SendMessageW(::GetDlgItem(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Chooses the item with the data as the user does: the selection, then the notification.
void Choose(HWND page, int id, int data) {
  // The position in this vector is also the item's index in the list, because ItemData reads the
  // items from 0 upwards. That is what lets CB_SETCURSEL use the distance from begin().
  const std::vector<int> items = ItemData(page, id);
  const auto at = std::find(items.begin(), items.end(), data);
  // ASSERT_NE leaves only this helper: the failure is recorded, but the calling test runs on with
  // the old selection.
  ASSERT_NE(at, items.end()) << "list " << id << " has no " << data;
  // CB_SETCURSEL does not raise CBN_SELCHANGE by itself. Without the WM_COMMAND sent by hand the
  // page would not learn of the choice and its dependent lists would stay as they were.
  const HWND combo = ::GetDlgItem(page, id);
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at - items.begin()), 0);
  ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// Flips the current check rather than setting a given one, so the result depends on the state
// before the call. BM_SETCHECK sends no BN_CLICKED, so the notification follows by hand, and it
// comes second so that the page finds the new state when it handles it.
void Click(HWND page, int id) {
  const HWND box = ::GetDlgItem(page, id);
  ::SendMessageW(box, BM_SETCHECK, Checked(page, id) ? BST_UNCHECKED : BST_CHECKED, 0);
  ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(box));
}

// Types the number into a spin edit and lets it tell the page at once.
void Type(HWND page, int id, int value) {
  // The id belongs to an outer window whose first child holds the text. The number is written to
  // that child, while the flush message goes to the outer window.
  const HWND placeholder = ::GetDlgItem(page, id);
  ::SetWindowTextW(::GetWindow(placeholder, GW_CHILD), std::to_wstring(value).c_str());
  ::SendMessageW(placeholder, WM_EXT_FLUSHCHANGE, 0, 0);
}

// Shows one page at a time in a real property sheet and gives the tests short ways to load a chain
// and read its elements back. The usual order is: load the queue, set pending values if any, Show,
// change controls, SaveToElement, then read the queue with Ints.
class FormatPagesTest : public filters_test::FilterDialogFixture {
 protected:
  void SetUp() override {
    FilterDialogFixture::SetUp();
    // The switch is global and not part of a page or queue, so its value is kept here and put back
    // in TearDown. Tests start with 16-bit modes allowed, and a test that turns them off does not
    // affect the next one.
    allow16_ = KimGetAllow16BitsPerChannel();
    KimSetAllow16BitsPerChannel(1);
  }
  void TearDown() override {
    // The sheet's window is a child of the owner window, so it is destroyed while the base fixture
    // is still set up.
    sheet_.reset();
    KimSetAllow16BitsPerChannel(allow16_);
    FilterDialogFixture::TearDown();
  }
  // The page in a sheet inside the owner window, loaded from the element at the position.
  HWND Show(CFilterPage2& page, CFilterQueue& queue, int position = 0) {
    // A second Show in the same test replaces the sheet, which destroys the one before it.
    sheet_ = std::make_unique<CModelessPropertySheet>();
    sheet_->AddPage(&page);
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns an HWND.
    EXPECT_TRUE(CreatePropertySheetEx(sheet_.get(), Owner(), WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT));
    // The load follows the creation of the sheet, so the page's controls exist when the element's
    // values are put into them. Pending values have to be set before Show to take part in this
    // load.
    page.LoadFromElement(&queue, position, 0, 0);
    return page.m_hWnd;
  }
  // A chain of the text with a Path element after it that writes into the folder.
  static void Chain(CFilterQueue& queue, const std::wstring& text, const fs::path& out) {
    // The Path element goes last, so an element given alone in the text stays at position 0, where
    // the tests save the page. A failed load ends only this helper, not the test.
    ASSERT_TRUE(LoadChainText(queue, text + L" | Path PPFolderR=1 PPFolder=" + Wide(out)));
  }
  static std::map<std::wstring, int> Ints(CFilterQueue& queue, int position, const std::vector<const wchar_t*>& keys) {
    std::map<std::wstring, int> values;
    for (const wchar_t* key : keys) {
      // The start value is one that no test expects. A key that the call leaves untouched
      // therefore shows up as -12345 in the comparison instead of passing as a plausible 0.
      int value = -12345;
      queue.GetIntParam(position, key, &value, 0);
      values[key] = value;
    }
    return values;
  }

  // The sheet is owned here, but the page is not: AddPage gets only the address of an object that
  // belongs to the test.
  std::unique_ptr<CModelessPropertySheet> sheet_;
  int allow16_ = 1;
};

// The names do not match the contents: PFPalette holds the file format, such as 90 or 100,
// PFFormat holds the colour mode, such as 24 or 8, and PFBitDepth holds the choice in the palette
// list. The round trip compares only the keys listed here, so a new key of the element must be
// added to be covered.
const std::vector<const wchar_t*> kFormatKeys = {
    L"PFFormat",         L"PFBitDepth",    L"PFDithering",   L"PFPalette",     L"PFLZWInterlace",   L"PFJPGProgressive",
    L"PFJPGOptimized",   L"PFTIFColorConfig", L"PFInverted", L"PFJpegQuality", L"PFPNGQuality",     L"PFTIFCompression",
    L"PFJPGSampling",    L"PFHDPSampling", L"PFInfo",        L"BGTranspColor", L"PreserveAlpha"};
// These serve the web page's round trip and the reading of its dependent checks. As above, a key
// that is not in the list is not compared.
const std::vector<const wchar_t*> kWebKeys = {L"MinQ", L"MaxQ",      L"SizeKB", L"Optimized", L"Progressive", L"JPGSampling",
                                              L"Exif", L"Thumbnail", L"ICC",    L"Grey",      L"Rename"};

}  // namespace

TEST_F(FormatPagesTest, TheRegistryMakesBothPagesForTheirElements) {
  for (const auto& [uid, templateId] : {std::pair{L"Format", Page::kTemplate}, std::pair{L"FormatWeb", Web::kTemplate}}) {
    const sFilterRegistryEntry* row = nullptr;
    for (int i = 0; i < kFilterRegistryRows; ++i) {
      // The uid is turned into a wstring because comparing two wchar_t pointers would compare
      // addresses, not text. The loop does not stop at a match, so if two rows had the same uid
      // the later one would be tested.
      if (std::wstring(GetFilterRegistryEntry(i)->uid) == uid) row = GetFilterRegistryEntry(i);
    }
    ASSERT_NE(row, nullptr);
    // The caller owns the page that createPage returns; the unique_ptr deletes it although it was
    // never shown.
    std::unique_ptr<CFilterPage2> page(row->createPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPageId(), static_cast<int>(templateId));
    EXPECT_EQ(std::wstring(page->GetKey().GetString()), row->settingsKey);
  }
}

TEST_F(FormatPagesTest, TheColourModeListFollowsTheFormatAndThePaletteListsTheMode) {
  // Each case starts from a stored format and mode and then changes the page through its lists. An
  // empty dithering or palette vector means that the list must be empty and its control disabled.
  const struct {
    int fromFormat, fromMode, toFormat, toMode;  // toMode 0: the format alone changes
    std::vector<int> modes;
    int mode;
    std::vector<int> dithering, palettes;
  } cases[] = {
      // A 256-colour mode has no place in JPEG: the first mode it offers, and no palette.
      {100, 8, 90, 0, {24, 35}, 24, {}, {}},
      // GIF offers no 24 bits: the 256 colours.
      {100, 24, 20, 0, {1, 35, 8, 7, 6, 5, 4}, 8, {2, 3, 0}, {0, 1}},
      {90, 24, 100, 35, {1, 48, 24, 35, 16, 8, 4}, 35, {}, {}},
      {90, 24, 100, 1, {1, 48, 24, 35, 16, 8, 4}, 1, {2, 3, 0, 5, 6, 7, 8}, {}},
      {90, 24, 210, 0, {48, 24, 35, 16}, 24, {}, {}},
      {90, 24, 80, 0, {1, 24, 35, 8}, 24, {}, {}},
      {90, 24, 50, 0, {1, 35, 8, 4}, 8, {2, 3, 0}, {0, 1}},
      {90, 24, 40, 0, {1, 24, 35, 8, 4}, 24, {}, {}},
      // The 64 colours keep the lists of the 256 colours.
      {90, 24, 20, 6, {1, 35, 8, 7, 6, 5, 4}, 6, {2, 3, 0}, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromFormat << "/" << c.fromMode << " -> " << c.toFormat << "/" << c.toMode);
    // Queue and page are new in each pass, so the lists depend only on the case's own starting
    // point and not on the case before it.
    CFilterQueue queue;
    ASSERT_TRUE(LoadChainText(queue, L"Format PFPalette=" + std::to_wstring(c.fromFormat) +
                                         L" PFFormat=" + std::to_wstring(c.fromMode)));
    Page page;
    const HWND p = Show(page, queue);
    // If the stored format were not selected at the start, the change that follows would test a
    // different transition, so the test stops here.
    ASSERT_EQ(Selected(p, Page::kFormatList), c.fromFormat);
    Choose(p, Page::kFormatList, c.toFormat);
    // The mode is chosen after the format because a new format refills the mode list. In the case
    // from 90/24 to 20/6, mode 6 is missing from the JPEG list of 24 and 35 and appears only once
    // GIF is chosen.
    if (c.toMode != 0) Choose(p, Page::kModeList, c.toMode);
    EXPECT_EQ(ItemData(p, Page::kModeList), c.modes);
    EXPECT_EQ(Selected(p, Page::kModeList), c.mode);
    EXPECT_EQ(ItemData(p, Page::kDitheringList), c.dithering);
    EXPECT_EQ(ItemData(p, Page::kPaletteList), c.palettes);
    EXPECT_EQ(Enabled(p, Page::kDitheringList), !c.dithering.empty());
    EXPECT_EQ(Enabled(p, Page::kPaletteList), !c.palettes.empty());
    // What the page shows is what it writes.
    page.SaveToElement(&queue, 0);
    EXPECT_EQ(Ints(queue, 0, {L"PFPalette"})[L"PFPalette"], c.toFormat);
    EXPECT_EQ(Ints(queue, 0, {L"PFFormat"})[L"PFFormat"], c.mode);
  }
}

TEST_F(FormatPagesTest, SixteenBitModesAppearOnlyWhenAllowedAndAPendingOutputFollowsTheFormat) {
  // The shown mode and the offer are checked apart because they can differ: format 290 lists 48
  // and still shows 24. Format 90 does not list 48 at all, so the pending 48 gives way to 24
  // there.
  const struct {
    int allow, format, mode, shownMode;
    bool offers48;
  } cases[] = {
      {1, 100, 48, 48, true}, {1, 30, 48, 48, true}, {1, 90, 48, 24, false},
      {1, 290, 48, 24, true}, {0, 100, 48, 24, false},
      // Without 16 bits a pending 16-bit grey is not offered: the mode shown before stays.
      {0, 30, 16, 24, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.allow << " " << c.format << " " << c.mode);
    // This is set before the page is shown, so that the mode list is filled under the case's
    // setting. TearDown restores the earlier value.
    KimSetAllow16BitsPerChannel(c.allow);
    CFilterQueue queue;
    ASSERT_TRUE(LoadChainText(queue, L"Format"));
    Page page;
    // The element holds no format of its own here, so the format selected below comes from this
    // call. It is made before the page has a window, and the values must last until the page is
    // loaded.
    page.SetPendingOutput(c.format, c.mode, -1, -1);
    page.EnableFormatList(FALSE);
    const HWND p = Show(page, queue);
    EXPECT_TRUE(page.ValidateAndApply(&queue, 0));
    EXPECT_EQ(Selected(p, Page::kFormatList), c.format);
    EXPECT_EQ(Selected(p, Page::kModeList), c.shownMode);
    const std::vector<int> modes = ItemData(p, Page::kModeList);
    // For a case that offers 48 the count must be exactly 1, so a doubled entry fails as well.
    EXPECT_EQ(std::count(modes.begin(), modes.end(), 48) == 1, c.offers48);
    if (!c.allow) EXPECT_EQ(std::count(modes.begin(), modes.end(), 16), 0);
    EXPECT_FALSE(Enabled(p, Page::kFormatList)) << "the host fixed the format";
  }
}

TEST_F(FormatPagesTest, TheFormatRecordCarriesTheChosenOptions) {
  // The record goes in through InitFromFormatInfo and comes out through FillFormatInfo, and the
  // two may differ. In the case "png level 7" the colour mode 35 makes a given record mode of 4
  // come back as 1, while colour mode 24 keeps the 4.
  const struct {
    const char* name;
    int format, mode;
    tagKbaFormatInfo given;
    tagKbaFormatInfo expected;
  } cases[] = {
      // A PNG compression level of 0 is taken as 6.
      {"png level 0", 100, 24, {100, 1, 0, 4, 0x80, 0, 0}, {100, 1, 6.0, 4, 0x80, 0, 0}},
      {"png level 7", 100, 35, {100, 1, 7, 4, 0, 0, 0}, {100, 1, 7.0, 1, 0, 0, 0}},
      {"jpeg", 90, 24, {90, 16, 70, 4, 0xC00, 2, 0}, {90, 16, 70.0, 4, 0xC00, 2, 0}},
      // Subsampling keeps its two low bits: 4 is none.
      {"jpeg subsampling 4", 90, 24, {90, 16, 80, 4, 0, 4, 0}, {90, 16, 80.0, 4, 0, 0, 0}},
      {"tiff cmyk lzw", 30, 24, {30, 4, 0, 5, 0x80, 0, 0}, {30, 4, 0, 5, 0x80, 0, 0}},
      {"tiff lab", 30, 24, {30, 1, 0, 7, 0, 0, 0}, {30, 1, 0, 7, 0, 0, 0}},
      {"gif interlaced", 20, 8, {20, 1, 0, 4, 0x80, 0, 0}, {20, 1, 0, 4, 0x80, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFilterQueue queue;
    ASSERT_TRUE(LoadChainText(queue, L"Format"));
    Page page;
    Show(page, queue);
    page.InitFromFormatInfo(c.format, c.mode, 2, 0, &c.given, 1);
    // The record starts zeroed, so a field that FillFormatInfo does not write reads as 0 and not
    // as a leftover value.
    tagKbaFormatInfo info{};
    ASSERT_TRUE(page.FillFormatInfo(&info));
    EXPECT_EQ(info.format_id, c.expected.format_id);
    EXPECT_EQ(info.compression, c.expected.compression);
    // A quality of 0 in the record leaves the page's JPEG quality.
    if (c.expected.quality != 0) EXPECT_DOUBLE_EQ(info.quality, c.expected.quality);
    EXPECT_EQ(info.mode, c.expected.mode);
    EXPECT_EQ(info.flags, c.expected.flags);
    EXPECT_EQ(info.chroma_subsampling, c.expected.chroma_subsampling);
    // The mode and the index start at 0, which no case expects, so a getter that wrote nothing
    // would fail the checks below. The index must be the 1 passed as the last argument of
    // InitFromFormatInfo.
    int mode = 0, palette = -1, dithering = 0, index = 0;
    page.GetListSelections(&mode, &palette, &dithering);
    page.GetInfoIndex(&index);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(index, 1);
  }
  Page page;
  // A null record is refused with FALSE, even on a page that has never had a window.
  EXPECT_FALSE(page.FillFormatInfo(nullptr));
}

TEST_F(FormatPagesTest, BothPagesWriteBackWhatTheyReadAndTheDefaultsAreTheElements) {
  const struct {
    std::wstring chain;
    const std::vector<const wchar_t*>* keys;
    bool web;
  } cases[] = {
      {L"Format PFPalette=30 PFFormat=4 PFDithering=0 PFBitDepth=1 PFLZWInterlace=1 PFJPGProgressive=0 "
       L"PFJPGOptimized=0 PFTIFColorConfig=0 PFInverted=1 PFJpegQuality=55 PFPNGQuality=3 PFTIFCompression=4 "
       L"PFJPGSampling=2 PFHDPSampling=5 PFInfo=2 BGTranspColor=1193046 PreserveAlpha=0",
       &kFormatKeys, false},
      {L"FormatWeb MinQ=35 MaxQ=85 SizeKB=250 Optimized=1 Progressive=0 JPGSampling=3 Exif=1 Thumbnail=1 ICC=1 "
       L"Grey=1 Rename=1",
       &kWebKeys, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.web ? "web" : "format");
    CFilterQueue queue;
    // The chain gets a second, bare element of the same kind. The page reads position 0 and writes
    // position 1, so the stored values can reach the second element only through the page.
    ASSERT_TRUE(LoadChainText(queue, c.chain + L" | " + (c.web ? L"FormatWeb" : L"Format")));
    const auto stored = Ints(queue, 0, *c.keys);
    // The cast gives both branches of the conditional a common type: the two page classes are
    // different pointer types, and the second one converts to the base pointer.
    std::unique_ptr<CFilterPage2> page(c.web ? static_cast<CFilterPage2*>(new Web) : new Page);
    Show(*page, queue);
    page->SaveToElement(&queue, 1);
    EXPECT_EQ(Ints(queue, 1, *c.keys), stored) << "every key comes back as it was stored";
    // The defaults flag reads the element's defaults, which the page then holds.
    page->LoadFromElement(&queue, 0, 1, 0);
    page->SaveToElement(&queue, 0);
    CFilterQueue fresh;
    ASSERT_TRUE(LoadChainText(fresh, c.web ? L"FormatWeb" : L"Format"));
    std::map<std::wstring, int> defaults;
    // The reference values are read from an element that no page has touched, so they do not
    // depend on what the page wrote. Taking the address of defaults[key] creates the entry that
    // the call fills.
    for (const wchar_t* key : *c.keys) fresh.GetIntParam(0, key, &defaults[key], 1);
    if (!c.web) {
      // 24 bits empty the dithering and palette lists, and an empty list is written as -1.
      defaults[L"PFDithering"] = -1;
      defaults[L"PFBitDepth"] = -1;
    }
    EXPECT_EQ(Ints(queue, 0, *c.keys), defaults);
    // The sheet goes while the page it was given still exists, because the unique_ptr deletes the
    // page at the end of this pass.
    sheet_.reset();
  }
}

TEST_F(FormatPagesTest, ThePickedColourReplacesTransparencyAndAPendingOneWinsTheLoad) {
  CFilterQueue queue;
  ASSERT_TRUE(LoadChainText(queue, L"Format PFPalette=100 BGTranspColor=255"));
  Page page;
  // The element stores 255, which is pure red in a COLORREF, and the pending colour RGB(1, 2, 3)
  // is 197121. The two cannot be confused when the element is read back.
  page.SetPendingTranspColor(RGB(1, 2, 3));
  Show(page, queue);
  page.SaveToElement(&queue, 0);
  unsigned colour = 0;
  queue.GetUIntParam(0, L"BGTranspColor", &colour, 0);
  EXPECT_EQ(colour, RGB(1, 2, 3));
  // The pick changes only what the page holds, so the element is saved again before it is read.
  page.OnPickedColor(RGB(200, 100, 50));
  page.SaveToElement(&queue, 0);
  queue.GetUIntParam(0, L"BGTranspColor", &colour, 0);
  EXPECT_EQ(colour, RGB(200, 100, 50));
}

TEST_F(FormatPagesTest, TheKeepAlphaCheckFollowsFormatLayoutAndMode) {
  // The layout matters for TIFF: format 30 with mode 24 enables the check for layout 0 and
  // disables it for layout 1. Mode 35 enables it for format 100 but not for 30 or 290.
  const struct {
    int format, mode, layout;
    bool enabled;
  } cases[] = {{20, 8, 0, true},  {100, 35, 0, true}, {30, 24, 0, true},  {30, 24, 1, false},
               {30, 35, 0, false}, {290, 48, 0, true}, {290, 35, 0, false}, {90, 24, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " " << c.mode << " " << c.layout);
    CFilterQueue queue;
    ASSERT_TRUE(LoadChainText(queue, L"Format PFPalette=" + std::to_wstring(c.format) + L" PFFormat=" +
                                         std::to_wstring(c.mode) + L" PFTIFColorConfig=" + std::to_wstring(c.layout)));
    Page page;
    const HWND p = Show(page, queue);
    EXPECT_EQ(Enabled(p, Page::kKeepAlpha), c.enabled);
    // The profile list depends on the format alone. Format 90 therefore has it enabled although
    // the keep-alpha check is off, and format 20 is the reverse.
    EXPECT_EQ(Enabled(p, Page::kProfileList), c.format == 30 || c.format == 90 || c.format == 100 || c.format == 290);
  }
}

TEST_F(FormatPagesTest, TheWebPageKeepsItsQualityRangeAndItsDependentChecks) {
  // The bound being typed gives way to the other one, which stays where it was. With a range of 50
  // to 90, typing 30 as the maximum gives 50 to 50, not 30 to 30.
  const struct {
    const char* name;
    int minQ, maxQ;
    int typed, typedId;
    int expectMin, expectMax;
  } cases[] = {
      {"max below min", 50, 90, 30, Web::kMaxQuality, 50, 50},
      {"min above max", 20, 60, 80, Web::kMinQuality, 60, 60},
      {"inside", 20, 60, 40, Web::kMinQuality, 40, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CFilterQueue queue;
    ASSERT_TRUE(LoadChainText(queue, L"FormatWeb MinQ=" + std::to_wstring(c.minQ) + L" MaxQ=" + std::to_wstring(c.maxQ)));
    Web page;
    const HWND p = Show(page, queue);
    Type(p, c.typedId, c.typed);
    page.SaveToElement(&queue, 0);
    const auto values = Ints(queue, 0, {L"MinQ", L"MaxQ"});
    EXPECT_EQ(values.at(L"MinQ"), c.expectMin);
    EXPECT_EQ(values.at(L"MaxQ"), c.expectMax);
  }
  CFilterQueue queue;
  // Both checks that the clicks turn on or off start in the opposite state: Optimized is 0 and
  // must become 1, and Thumbnail is 1 and must become 0.
  ASSERT_TRUE(LoadChainText(queue, L"FormatWeb Progressive=0 Optimized=0 Exif=1 Thumbnail=1"));
  Web page;
  const HWND p = Show(page, queue);
  EXPECT_TRUE(Enabled(p, Web::kOptimized));
  Click(p, Web::kProgressive);
  EXPECT_TRUE(Checked(p, Web::kOptimized)) << "progressive JPEG is always optimised";
  EXPECT_FALSE(Enabled(p, Web::kOptimized));
  EXPECT_TRUE(Enabled(p, Web::kThumbnail));
  Click(p, Web::kExif);
  EXPECT_FALSE(Checked(p, Web::kThumbnail)) << "no thumbnail without Exif";
  EXPECT_FALSE(Enabled(p, Web::kThumbnail));
  page.SaveToElement(&queue, 0);
  // A check that the page forces must be stored too, not just shown, so the element is read as
  // well as the controls.
  EXPECT_EQ(Ints(queue, 0, kWebKeys).at(L"Optimized"), 1);
  EXPECT_EQ(Ints(queue, 0, kWebKeys).at(L"Thumbnail"), 0);
}

TEST_F(FormatPagesTest, FilesWrittenThroughTheFormatPageCarryItsChoices) {
  const fs::path photo = MakePhoto(dir_ / "photo.png", "96x64", "plasma:", {"-seed", "5"});
  // The expected strings are parts of the tool's output, so extra output does no harm. For
  // example, quality 70 with flags 0x800 and subsampling 1 has to read back as "70 2x1,1x1,1x1
  // JPEG", where the last word is the interlace type of a progressive file.
  const struct {
    const char* name;
    int format, mode;
    tagKbaFormatInfo info;
    std::string file, tool;
    std::vector<std::string> args, expected;
  } cases[] = {
      {"jpeg", 90, 24, {90, 16, 70, 4, 0x800, 1, 0}, "photo.jpg", "/usr/bin/identify",
       {"-format", "%Q %[jpeg:sampling-factor] %[interlace]"}, {"70 2x1,1x1,1x1 JPEG"}},
      {"jpeg full colour", 90, 24, {90, 16, 92, 4, 0, 3, 0}, "photo.jpg", "/usr/bin/identify",
       {"-format", "%Q %[jpeg:sampling-factor] %[interlace]"}, {"92 1x1,1x1,1x1 None"}},
      {"grey jpeg", 90, 35, {90, 16, 85, 4, 0, 0, 0}, "photo.jpg", "/usr/bin/identify",
       {"-format", "%Q %[colorspace] %[interlace]"}, {"85 Gray None"}},
      {"tiff lzw", 30, 24, {30, 4, 0, 4, 0, 0, 0}, "photo.tif", "/usr/bin/tiffinfo", {},
       {"Compression Scheme: LZW", "Photometric Interpretation: RGB color"}},
      {"tiff cmyk", 30, 24, {30, 1, 0, 5, 0, 0, 0}, "photo.tif", "/usr/bin/tiffinfo", {},
       {"Compression Scheme: None", "Photometric Interpretation: separated"}},
      {"png palette", 100, 8, {100, 1, 9, 4, 0, 0, 0}, "photo.png", "/usr/bin/pngcheck", {"-v"},
       {"8-bit palette", "No errors"}},
      {"png grey", 100, 35, {100, 1, 6, 4, 0, 0, 0}, "photo.png", "/usr/bin/pngcheck", {"-v"}, {"8-bit grayscale"}},
      {"png 48 bits", 100, 48, {100, 1, 6, 4, 0, 0, 0}, "photo.png", "/usr/bin/pngcheck", {"-v"}, {"48-bit RGB"}},
      {"png black and white", 100, 1, {100, 1, 6, 4, 0, 0, 0}, "photo.png", "/usr/bin/pngcheck", {"-v"}, {"1-bit"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes to a folder of its own. Several cases produce the same file name, and the
    // PNG cases even reuse the name of the source photo, so a shared folder could let an old file
    // pass for a new one.
    const fs::path out = kelvo::test::MakeTempDir("out");
    CFilterQueue queue;
    Chain(queue, L"Format", out);
    Page page;
    Show(page, queue);
    page.InitFromFormatInfo(c.format, c.mode, 2, 0, &c.info, 0);
    page.SaveToElement(&queue, 0);
    // From here on the choices live only in the queue: the chain runs without the page's window,
    // so the file shows what was saved in the element.
    sheet_.reset();
    ASSERT_EQ(RunChainOverFiles(queue, {Wide(photo)}).saveResults, std::vector<int>{1});
    // The case is const, so its arguments are copied before the path of the written file is added
    // as the last one.
    std::vector<std::string> args = c.args;
    args.push_back((out / c.file).string());
    const auto checked = kelvo::test::RunProgram(c.tool, args);
    EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
    for (const std::string& expected : c.expected) {
      EXPECT_NE(checked.out.find(expected), std::string::npos) << expected << " in\n" << checked.out;
    }
  }
}

TEST_F(FormatPagesTest, ChoosingLzwOnTheTiffPanelReachesTheFile) {
  const fs::path photo = MakePhoto(dir_ / "photo.png", "96x64", "plasma:", {"-seed", "6"});
  const fs::path out = kelvo::test::MakeTempDir("out");
  CFilterQueue queue;
  Chain(queue, L"Format PFPalette=90", out);
  Page page;
  const HWND p = Show(page, queue);
  // The format is changed first because the compression list sits on the option panel that belongs
  // to TIFF, and the page starts on format 90.
  Choose(p, Page::kFormatList, 30);
  // The panel is the page's child dialog that holds the compression list.
  HWND tiffPanel = nullptr;
  // GetDlgItem finds only direct children, so asking the page itself would miss a list that sits
  // on a panel inside it. Each child of the page is asked in turn instead.
  for (HWND child = ::GetWindow(p, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (::GetDlgItem(child, CFormatOptionsDlg::kTiffCompression) != nullptr) tiffPanel = child;
  }
  ASSERT_NE(tiffPanel, nullptr) << "TIFF shows its option panel";
  // The panel is passed as the parent, since it is the window that must receive the list's
  // notification.
  Choose(tiffPanel, CFormatOptionsDlg::kTiffCompression, 4);
  page.SaveToElement(&queue, 0);
  EXPECT_EQ(Ints(queue, 0, {L"PFTIFCompression"}).at(L"PFTIFCompression"), 4);
  sheet_.reset();
  ASSERT_EQ(RunChainOverFiles(queue, {Wide(photo)}).saveResults, std::vector<int>{1});
  const auto info = kelvo::test::RunProgram("/usr/bin/tiffinfo", {(out / "photo.tif").string()});
  EXPECT_NE(info.out.find("Compression Scheme: LZW"), std::string::npos) << info.out;
}

TEST_F(FormatPagesTest, TheWebPageSizeLimitAndQualityRangeHoldForTheWrittenFile) {
  const fs::path photo = MakePhoto(dir_ / "photo.png", "640x480", "plasma:", {"-seed", "7"});
  // The two limits pull against each other: a smaller file needs a lower quality, and the quality
  // may not fall below minQ. A case can pass only if the picture fits the size at some quality
  // inside its range.
  const struct {
    int sizeKb, minQ, maxQ;
  } cases[] = {{20, 30, 90}, {60, 10, 95}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sizeKb);
    const fs::path out = kelvo::test::MakeTempDir("out");
    CFilterQueue queue;
    Chain(queue,
          L"FormatWeb SizeKB=" + std::to_wstring(c.sizeKb) + L" MinQ=" + std::to_wstring(c.minQ) + L" MaxQ=" +
              std::to_wstring(c.maxQ),
          out);
    Web page;
    Show(page, queue);
    page.SaveToElement(&queue, 0);
    sheet_.reset();
    ASSERT_EQ(RunChainOverFiles(queue, {Wide(photo)}).saveResults, std::vector<int>{1});
    const fs::path file = out / "photo.jpg";
    ASSERT_TRUE(fs::exists(file));
    // A KB is 1024 bytes here, so a limit of 20 allows 20480 bytes and a limit of 60 allows 61440.
    EXPECT_LE(fs::file_size(file), static_cast<uintmax_t>(c.sizeKb) * 1024);
    const int quality = std::stoi(Identify(file, "%Q"));
    EXPECT_GE(quality, c.minQ);
    EXPECT_LE(quality, c.maxQ);
  }
}

TEST_F(FormatPagesTest, InTheFilterDialogTheColourButtonPicksTheTransparencyFromThePreview) {
  const fs::path photo = MakePhoto(dir_ / "photo.png", "80x60");
  CFilterDialog2 dialog(Owner(), Page::kTemplate);
  const std::wstring name = Wide(photo);
  const wchar_t* names[] = {name.c_str()};
  dialog.AddFiles(names, nullptr, 1);
  // The flags start at the opposite of what is expected, pickingAfterEnd included. If the idle
  // callback never ran or found another page, the checks after DoModal would fail.
  bool isFormatPage = false, pickingAfterStart = false, pickingAfterEnd = true;
  unsigned stored = 0;
  // DoModal does not return until the dialog closes, so the steps are queued beforehand and run
  // inside its message loop. The cancel stands outside the page check, so the dialog is closed
  // even when the wrong page is shown. The results go into locals and are checked afterwards.
  null_host::WhenIdle([&] {
    auto* page = dynamic_cast<Page*>(dialog.GetActivePage());
    isFormatPage = page != nullptr;
    if (page != nullptr) {
      ::SendMessageW(page->m_hWnd, WM_KLU_PICKSTARTED, Page::kTransparencyColour, 0);
      pickingAfterStart = page->IsPickActive() != FALSE;
      // The preview's pick goes to the dialog, which hands it to the page shown.
      ::SendMessageW(dialog.m_hWnd, CFilterDialog2::kPickedColourMessage, RGB(12, 34, 56), 0);
      // The test makes no SaveToElement call of its own, so the colour must have reached the queue
      // through the dialog's handling of the pick. It is read before the dialog is cancelled.
      dialog.Queue().GetUIntParam(0, L"BGTranspColor", &stored, 0);
      ::SendMessageW(page->m_hWnd, WM_KLU_PICKENDED, Page::kTransparencyColour, 0);
      pickingAfterEnd = page->IsPickActive() != FALSE;
    }
    ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
  });
  dialog.DoModal();
  EXPECT_TRUE(isFormatPage) << "the Format element opens its page";
  EXPECT_TRUE(pickingAfterStart);
  EXPECT_EQ(stored, RGB(12, 34, 56)) << "the picked colour reached the element";
  EXPECT_FALSE(pickingAfterEnd);
}

TEST_F(FormatPagesTest, StoredWebValuesOutOfRangeComeBackInRange) {
  // Values outside the limits move to the nearest one: quality runs from 1 to 100 and the size
  // from 1 to 1024. A range that lies wholly below, -7 to -3, collapses to 1 to 1.
  const struct {
    std::wstring chain;
    int minQ, maxQ, sizeKb;
  } cases[] = {
      {L"FormatWeb MinQ=0 MaxQ=500 SizeKB=5000", 1, 100, 1024},
      {L"FormatWeb MinQ=-7 MaxQ=-3 SizeKB=0", 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.chain));
    CFilterQueue queue;
    ASSERT_TRUE(LoadChainText(queue, c.chain));
    Web page;
    Show(page, queue);
    page.SaveToElement(&queue, 0);
    const auto values = Ints(queue, 0, {L"MinQ", L"MaxQ", L"SizeKB"});
    EXPECT_EQ(values.at(L"MinQ"), c.minQ);
    EXPECT_EQ(values.at(L"MaxQ"), c.maxQ);
    EXPECT_EQ(values.at(L"SizeKB"), c.sizeKb);
  }
}

TEST_F(FormatPagesTest, StoredFormatChoicesThePageDoesNotOfferComeBackAsOnesItDoes) {
  // The first chain stores unknown numbers, the second a mode that exists but that JPEG does not
  // offer, and the third negative ones.
  const std::wstring chains[] = {L"Format PFPalette=12345 PFFormat=99 PFDithering=77 PFBitDepth=9",
                                 L"Format PFPalette=90 PFFormat=8 PFDithering=5", L"Format PFPalette=-4 PFFormat=-1"};
  for (const std::wstring& chain : chains) {
    SCOPED_TRACE(Narrow(chain));
    CFilterQueue queue;
    ASSERT_TRUE(LoadChainText(queue, chain));
    Page page;
    const HWND p = Show(page, queue);
    page.SaveToElement(&queue, 0);
    const auto saved = Ints(queue, 0, {L"PFPalette", L"PFFormat", L"PFDithering", L"PFBitDepth"});
    // A saved value counts as offered if it is in the list exactly once, or if the list is empty
    // and the value is -1. If the second chain settles on mode 24, for example, its dithering list
    // is empty and the stored 5 must come back as -1.
    const auto offered = [&](int id, int value) {
      const std::vector<int> items = ItemData(p, id);
      return items.empty() ? value == -1 : std::count(items.begin(), items.end(), value) == 1;
    };
    EXPECT_TRUE(offered(Page::kFormatList, saved.at(L"PFPalette"))) << saved.at(L"PFPalette");
    EXPECT_TRUE(offered(Page::kModeList, saved.at(L"PFFormat"))) << saved.at(L"PFFormat");
    EXPECT_TRUE(offered(Page::kDitheringList, saved.at(L"PFDithering"))) << saved.at(L"PFDithering");
    EXPECT_TRUE(offered(Page::kPaletteList, saved.at(L"PFBitDepth"))) << saved.at(L"PFBitDepth");
  }
}
