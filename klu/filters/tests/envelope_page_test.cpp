// SPDX-License-Identifier: GPL-3.0-or-later
// The envelope page on the headless host with the application's templates and a small envelopes
// folder of our own: the kind list and the stored kind, the sub-sheet page each kind shows,
// changes and colour picks of the sub-pages reaching the page by its messages, the puzzle's
// one-shot flag, and the frame sub-page's thumbnails.
#include "klu/filters/pages/envelope_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "klu/controls/anchor_grid.h"
#include "klu/controls/ext_color_button.h"
#include "klu/filters/envelope_categories.h"
#include "klu/filters/envelope_element.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/filter_registry.h"
#include "klu/filters/tests/filter_dialog_support.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/host_null.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

fs::path Sample() { return kelvo::test::SourceDir() / "klu/filters/tests/data/envelopes"; }

int EnvelopeRow() {
  for (int row = 0; row < kFilterRegistryRows; ++row)
    if (std::wstring(GetFilterRegistryEntry(row)->uid) == L"Envelope") return row;
  return -1;
}

// Counts the page's commits.
class CountingEnvelopePage : public CEnvelopeFilterPage {
 public:
  using CEnvelopeFilterPage::CEnvelopeFilterPage;
  void CommitToElement(int) override { ++commits; }
  int commits = 0;
};

TEST(EnvelopeKinds, StoredKindsAndListPositions) {
  struct Case {
    int stored, categories, position, sheetPage;
  } const cases[] = {
      {102, 3, 5, 3}, {0, 0, 0, 1}, {50, 3, 6, 4}, {-5, 3, 0, 0}, {100, 3, 3, 1}, {1, 3, 1, 0}, {103, 0, 3, 4},
  };
  for (const Case& c : cases) {
    const int position = CEnvelopeFilterPage::PositionOfKind(c.stored, c.categories, c.categories + 4);
    EXPECT_EQ(position, c.position) << c.stored << " of " << c.categories;
    EXPECT_EQ(CEnvelopeFilterPage::SheetPageOf(position, c.categories), c.sheetPage) << c.stored;
  }
  for (int position = 0; position < 7; ++position) {
    const int stored = CEnvelopeFilterPage::KindOfPosition(position, 3);
    EXPECT_EQ(stored, position < 3 ? position : position + 97);
    EXPECT_EQ(CEnvelopeFilterPage::PositionOfKind(stored, 3, 7), position);
  }
}

class EnvelopePageTest : public filters_test::FilterDialogFixture {
 protected:
  struct Hosted {
    CPropertySheet sheet{L"Page"};
    std::unique_ptr<CountingEnvelopePage> page;
  };
  // The page over the folder in a sheet of its own, and a fresh envelope element.
  void Open(const fs::path& folder) {
    hosted_.reset();
    hosted_ = std::make_unique<Hosted>();
    hosted_->page = std::make_unique<CountingEnvelopePage>(folder.wstring());
    page_ = hosted_->page.get();
    hosted_->sheet.AddPage(page_);
    ASSERT_TRUE(hosted_->sheet.Create(Owner()));
    ASSERT_NE(page_->m_hWnd, nullptr);
    ASSERT_NE(page_->SubSheet().m_hWnd, nullptr);
    queue_.ClearChain();
    queue_.AddElement(EnvelopeRow(), 0);
    ASSERT_EQ(queue_.GetCount(), 1);
  }
  void Load(std::initializer_list<std::pair<const wchar_t*, int>> settings, int defaults = 0) {
    for (const auto& [key, value] : settings) queue_.SetIntParam(0, key, value);
    page_->LoadFromElement(&queue_, 0, defaults, 0);
  }
  int Saved(const wchar_t* key) {
    page_->SaveToElement(&queue_, 0);
    int value = -12345;
    queue_.GetIntParam(0, key, &value);
    return value;
  }
  HWND Kinds() const { return ::GetDlgItem(page_->m_hWnd, CEnvelopeFilterPage::kKinds); }
  int Shown() const { return static_cast<int>(::SendMessageW(Kinds(), CB_GETCURSEL, 0, 0)); }
  void Choose(int position) {
    ::SendMessageW(Kinds(), CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    ::SendMessageW(page_->m_hWnd, WM_COMMAND, MAKEWPARAM(CEnvelopeFilterPage::kKinds, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(Kinds()));
  }
  CEnvelopeFilterPPBmp& Frame() { return dynamic_cast<CEnvelopeFilterPPBmp&>(page_->SubPage(0)); }
  HWND SubItem(int page, int id) { return ::GetDlgItem(page_->SubPage(page).m_hWnd, id); }

  std::unique_ptr<Hosted> hosted_;
  CountingEnvelopePage* page_ = nullptr;
  CFilterQueue queue_;
};

// The named categories come first, in folder order, then the four drawn kinds.
TEST_F(EnvelopePageTest, TheKindListHoldsTheCategoriesThenTheDrawnKinds) {
  Open(Sample());
  EXPECT_EQ(page_->CategoryCount(), 3);
  const std::wstring expected[] = {kp::Utf8ToWide("Cadres anciens \xC3\xA0 l\xE2\x80\x99or"), L"Plain paper",
                                   kp::Utf8ToWide("Wide frames \xCE\xA9"), Text(30432), Text(30434), Text(30429),
                                   Text(30431)};
  ASSERT_EQ(::SendMessageW(Kinds(), CB_GETCOUNT, 0, 0), 7);
  for (int i = 0; i < 7; ++i) {
    wchar_t text[64] = {};
    ::SendMessageW(Kinds(), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(text, expected[i]) << i;
  }
  EXPECT_FALSE(expected[3].empty());
}

// A stored kind selects its list entry and shows its sub-page; saving stores it again.
TEST_F(EnvelopePageTest, AStoredKindShowsItsSubPage) {
  struct Case {
    const fs::path folder;
    int stored, position, sheetPage, saved;
  } const cases[] = {
      {Sample(), 102, 5, 3, 102},
      {Sample(), 50, 6, 4, 103},
      {Sample(), 1, 1, 0, 1},
      {Sample() / "missing", 0, 0, 1, 100},
  };
  for (const Case& c : cases) {
    Open(c.folder);
    Load({{L"EnvelopeSelCategoryID", c.stored}});
    EXPECT_EQ(Shown(), c.position) << c.stored;
    EXPECT_EQ(page_->SubSheet().GetActiveIndex(), c.sheetPage) << c.stored;
    EXPECT_EQ(Saved(L"EnvelopeSelCategoryID"), c.saved) << c.stored;
  }
}

// A change on a sub-page reaches the envelope page as a message and commits it.
TEST_F(EnvelopePageTest, SubPageChangesCommitThePage) {
  Open(Sample());
  Load({{L"EnvelopeSelCategoryID", 100}});
  const int commits = page_->commits;
  ::SendMessageW(SubItem(1, 21013), CB_SETCURSEL, 2, 0);
  ::SendMessageW(page_->SubPage(1).m_hWnd, WM_COMMAND, MAKEWPARAM(21013, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(SubItem(1, 21013)));
  kp::ui::null_host::PumpMessages();
  EXPECT_EQ(page_->commits, commits + 1);
  EXPECT_EQ(Saved(L"EnvelopeStampPlacement"), 2);
}

// The sub-pages show what the element holds, also when the dialog loads its defaults.
TEST_F(EnvelopePageTest, SubPagesReadTheStoredValuesEvenForDefaults) {
  Open(Sample());
  Load({{L"EnvelopeSelCategoryID", 103}, {L"EnvelopeStampShadow", 40}, {L"EnvelopeNoteStyle", 65},
        {L"EnvelopeStripHorizontal", 0}, {L"EnvelopeProportion", 999}},
       1);
  struct Case {
    const wchar_t* key;
    int saved;
  } const cases[] = {{L"EnvelopeStampShadow", 40},
                     {L"EnvelopeNoteStyle", 65},
                     {L"EnvelopeStripHorizontal", 0},
                     {L"EnvelopeProportion", 300},
                     {L"EnvelopePuzzlePieces", 10}};
  for (const Case& c : cases) EXPECT_EQ(Saved(c.key), c.saved) << c.key;
}

// The note's edges with holes switch on and off one at a time at their middles: the left edge
// alone clicked goes off, the top one then comes on; the centre is not offered; each change
// commits the page.
TEST_F(EnvelopePageTest, TheNotesEdgesSwitchOneAtATime) {
  Open(Sample());
  Load({{L"EnvelopeSelCategoryID", 103}, {L"EnvelopeNoteStyle", 4}});
  const HWND edges = SubItem(4, 20997);
  ASSERT_NE(edges, nullptr);
  const AnchorGrid grid = AnchorGridOf(edges);
  const auto click = [&](int cell) {
    POINT point = grid.Point(cell);
    ::ClientToScreen(edges, &point);
    kp::ui::null_host::Click(point);
    kp::ui::null_host::PumpMessages();
  };
  const struct {
    int cell, style;
    bool commits;
  } clicks[] = {{3, 0, true}, {1, 1, true}, {4, 1, false}, {7, 65, true}};
  for (const auto& c : clicks) {
    const int before = page_->commits;
    click(c.cell);
    if (c.commits) EXPECT_GT(page_->commits, before) << c.cell;
    EXPECT_EQ(Saved(L"EnvelopeNoteStyle"), c.style) << c.cell;
  }
}

// After one press of Generate the next two saves write 1 and then 0.
TEST_F(EnvelopePageTest, GenerateIsWrittenOnce) {
  Open(Sample());
  Load({{L"EnvelopeSelCategoryID", 101}});
  ::SendMessageW(page_->SubPage(2).m_hWnd, WM_COMMAND, MAKEWPARAM(21005, BN_CLICKED),
                 reinterpret_cast<LPARAM>(SubItem(2, 21005)));
  EXPECT_EQ(Saved(L"EnvelopePuzzleGenerate"), 1);
  EXPECT_EQ(Saved(L"EnvelopePuzzleGenerate"), 0);
  EXPECT_EQ(::SendMessageW(SubItem(2, 21006), CB_GETCOUNT, 0, 0), CEnvelopeFilterPPPuzzle::kShapes);
}

// A sub-page's colour button that starts picking is remembered by the page, and a picked colour
// goes into that button of the shown kind.
TEST_F(EnvelopePageTest, APickedColourGoesToThePickingButton) {
  Open(Sample());
  struct Case {
    int stored, page, button;
    const wchar_t* key;
  } const cases[] = {{100, 1, 21011, L"EnvelopeStampColor"},
                     {100, 1, 21010, L"EnvelopeStampBkgndColor"},
                     {102, 3, 21016, L"EnvelopeStripBkgndColor"},
                     {103, 4, 20993, L"EnvelopeNoteColor"}};
  COLORREF colour = RGB(1, 2, 3);
  for (const Case& c : cases) {
    Load({{L"EnvelopeSelCategoryID", c.stored}});
    ::SendMessageW(page_->SubPage(c.page).m_hWnd, WM_KLU_PICKSTARTED, static_cast<WPARAM>(c.button), 0);
    kp::ui::null_host::PumpMessages();
    EXPECT_EQ(page_->PickingId(), c.button) << c.key;
    page_->OnPickedColor(colour);
    EXPECT_EQ(static_cast<COLORREF>(Saved(c.key)), colour) << c.key;
    ::SendMessageW(page_->SubPage(c.page).m_hWnd, WM_KLU_PICKENDED, 0, 0);
    kp::ui::null_host::PumpMessages();
    EXPECT_EQ(page_->PickingId(), 0) << c.key;
    colour += 0x010101;
  }
  // The puzzle and the frame take it in their background colour.
  Load({{L"EnvelopeSelCategoryID", 101}});
  page_->OnPickedColor(RGB(9, 8, 7));
  EXPECT_EQ(static_cast<COLORREF>(Saved(L"EnvelopePuzzleBkgndColor")), RGB(9, 8, 7));
  Load({{L"EnvelopeSelCategoryID", 0}});
  page_->OnPickedColor(RGB(7, 8, 9));
  EXPECT_EQ(static_cast<COLORREF>(Saved(L"EnvelopeBkgndColor")), RGB(7, 8, 9));
}

// The frame sub-page lists the category's previews in ordinal order; a stored frame beyond them
// selects the first, and the element lays the picture of the preview the page shows.
TEST_F(EnvelopePageTest, TheFrameSubPageListsTheCategorysPreviews) {
  Open(Sample());
  Load({{L"EnvelopeSelCategoryID", 0}, {L"EnvelopeSelItem", 7}});
  const fs::path classic = Sample() / "Classic";
  ASSERT_EQ(Frame().Previews().size(), 3u);
  EXPECT_EQ(Frame().Previews()[1], (classic / "preview_C.png").wstring());
  EXPECT_EQ(Frame().Thumbnails().GetItemCount(), 3);
  EXPECT_EQ(Saved(L"EnvelopeSelItem"), 0);
  EXPECT_EQ(CFE_Envelope::FramePath(Sample().wstring(), 0, 2),
            EnvelopeFrameOfPreview(Frame().Previews()[2]));
}

// Choosing another frame puts the offsets back to 0; the same frame again changes nothing.
TEST_F(EnvelopePageTest, AnotherFrameResetsTheOffsets) {
  Open(Sample());
  Load({{L"EnvelopeSelCategoryID", 0}, {L"EnvelopeSelItem", 1}, {L"EnvelopeLeft", 5}, {L"EnvelopeTop", -6}});
  struct Case {
    int item, selItem, left, top;
  } const cases[] = {{1, 1, 5, -6}, {2, 2, 0, 0}};
  for (const Case& c : cases) {
    Frame().Thumbnails().SetItemState(c.item, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(Saved(L"EnvelopeSelItem"), c.selItem) << c.item;
    EXPECT_EQ(Saved(L"EnvelopeLeft"), c.left) << c.item;
    EXPECT_EQ(Saved(L"EnvelopeTop"), c.top) << c.item;
  }
}

// Between two categories the frame sub-page stays and reloads its thumbnails; from a drawn kind
// a category brings the frame sub-page back.
TEST_F(EnvelopePageTest, ChangingTheKindShowsItsSubPage) {
  Open(Sample());
  Load({{L"EnvelopeSelCategoryID", 0}});
  const int commits = page_->commits;
  struct Case {
    int position, sheetPage;
    size_t previews;
  } const cases[] = {{1, 0, 1}, {4, 2, 1}, {0, 0, 3}, {6, 4, 3}};
  for (const Case& c : cases) {
    Choose(c.position);
    EXPECT_EQ(page_->SubSheet().GetActiveIndex(), c.sheetPage) << c.position;
    EXPECT_EQ(Frame().Previews().size(), c.previews) << c.position;
  }
  EXPECT_EQ(page_->commits, commits + 4);
  EXPECT_EQ(Saved(L"EnvelopeSelCategoryID"), 103);
}

}  // namespace
