// SPDX-License-Identifier: GPL-3.0-or-later
// The colour and colour-shift pages on the headless host with the application's templates: the
// colour page's values between real queues, clamped, and its painted sliders; the colour-shift
// page's picks (near colours choose an entry, others add one, up to the cap), the sliders of the
// selected entry, deleting, and its block of records read and written back.
#include "klu/filters/pages/colour_pages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <chrono>
#include <functional>
#include <thread>

#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/filter_registry.h"
#include "klu/filters/pages/simple_page.h"
#include "klu/filters/tests/element_runner.h"
#include "klu/filters/tests/filter_dialog_support.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/host_null.h"

namespace {

int RowOf(const wchar_t* uid) {
  for (int row = 0; row < kFilterRegistryRows; ++row)
    if (std::wstring(GetFilterRegistryEntry(row)->uid) == uid) return row;
  return -1;
}

// A colour-shift page that counts its commits.
class CountingShiftPage : public CColorShiftFilterPage {
 public:
  void CommitToElement(int) override { ++commits; }
  int commits = 0;
};

class ColourPagesTest : public filters_test::FilterDialogFixture {
 protected:
  void Host(CFilterPage2* page, const wchar_t* uid) {
    page_.reset(page);
    ASSERT_NE(page_, nullptr);
    sheet_.AddPage(page_.get());
    ASSERT_TRUE(sheet_.Create(Owner()));
    ASSERT_NE(page_->m_hWnd, nullptr);
    queue_.AddElement(RowOf(uid), 0);
    ASSERT_EQ(queue_.GetCount(), 1);
  }
  int Stored(const wchar_t* key) {
    int value = -12345;
    queue_.GetIntParam(0, key, &value);
    return value;
  }
  HWND Item(int id) const { return ::GetDlgItem(page_->m_hWnd, id); }
  bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)) != 0; }

  CPropertySheet sheet_{L"Page"};
  std::unique_ptr<CFilterPage2> page_;
  CFilterQueue queue_;
};

TEST_F(ColourPagesTest, TheRegistryMakesBothPages) {
  const std::unique_ptr<CFilterPage2> colour(GetFilterRegistryEntry(RowOf(L"Color"))->createPage());
  const std::unique_ptr<CFilterPage2> shift(GetFilterRegistryEntry(RowOf(L"ColorShift"))->createPage());
  EXPECT_NE(dynamic_cast<CSimpleFilterPage*>(colour.get()), nullptr);
  EXPECT_NE(dynamic_cast<CColorShiftFilterPage*>(shift.get()), nullptr);
}

// Values inside the ranges come back as they were; values outside come back at the range's ends.
TEST_F(ColourPagesTest, ColourValuesRoundTripAndClamp) {
  Host(CreateColourFilterPage(3112), L"Color");
  struct Case {
    const wchar_t* key;
    int stored, saved;
  } const cases[] = {
      {L"Gamma", 150, 150},       {L"Red", 60, 60},          {L"Green", 140, 140},       {L"Blue", 75, 75},
      {L"Hue", -90, -90},         {L"Lightness", 180, 180},  {L"Saturation", 20, 20},    {L"Brightness", -40, -40},
      {L"Contrast", 55, 55},      {L"PreserveColors", 1, 1}, {L"AutoContrast", 1, 1},    {L"GammaMode", 2, 2},
      {L"Gamma", 500, 200},       {L"Gamma", 1, 25},         {L"Red", 151, 150},         {L"Hue", -400, -180},
      {L"Lightness", 999, 200},   {L"Saturation", -5, 0},    {L"Brightness", -300, -100}, {L"Contrast", 101, 100},
      {L"GammaMode", 9, 2},       {L"PreserveColors", 5, 1},
  };
  for (const Case& c : cases) {
    queue_.SetIntParam(0, c.key, c.stored);
    page_->LoadFromElement(&queue_, 0, 0, 0);
    CFilterQueue to;
    to.AddElement(RowOf(L"Color"), 0);
    page_->SaveToElement(&to, 0);
    int saved = -12345;
    to.GetIntParam(0, c.key, &saved);
    EXPECT_EQ(saved, c.saved) << c.key << " stored " << c.stored;
  }
}

// Every slider is painted with what it does; the check box without a parameter is hidden.
TEST_F(ColourPagesTest, ColourSlidersArePaintedAndTheSpareCheckBoxIsHidden) {
  Host(CreateColourFilterPage(3112), L"Color");
  auto& page = dynamic_cast<CSimpleFilterPage&>(*page_);
  struct Case {
    const wchar_t* key;
    int stops;
  } const cases[] = {{L"Gamma", 3},      {L"Red", 3},        {L"Green", 3},      {L"Blue", 3},    {L"Hue", 7},
                     {L"Lightness", 2}, {L"Saturation", 2}, {L"Brightness", 2}, {L"Contrast", 2}};
  for (const Case& c : cases) {
    ASSERT_NE(page.Slider(c.key), nullptr) << c.key;
    EXPECT_EQ(page.Slider(c.key)->GetStopCount(), c.stops) << c.key;
  }
  ASSERT_NE(Item(20900), nullptr);
  EXPECT_FALSE(::IsWindowVisible(Item(20900)));
  EXPECT_TRUE(::IsWindowVisible(Item(20901)));
  EXPECT_EQ(::SendMessageW(Item(20902), CB_GETCOUNT, 0, 0), 3);
}

// Runs `act` on the dialog's thread once `ready` holds, checking while the loop is idle.
void WhenReady(std::function<bool()> ready, std::function<void()> act, int tries = 6000) {
  kp::ui::null_host::WhenIdle([ready, act, tries] {
    if (ready() || tries <= 0) return act();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    WhenReady(ready, act, tries - 1);
  });
}

// In the filter dialog over one image each page gets the dialog's mode flags, and a colour
// picked in the preview reaches the colour-shift element as one record.
TEST_F(ColourPagesTest, TheFilterDialogHostsBothPages) {
  element_test::Image source(Load(filters_test::MakePhoto(dir_ / "a.png", "32x24")));
  ASSERT_NE(source.Get(), 0u);
  for (const UINT templateId : {3112u, 3114u}) {
    CFilterDialog2 dialog(Owner(), templateId);
    const HIMAGE images[] = {source.Get()};
    dialog.AddImages(images, nullptr, nullptr, 1, 0, 0);
    bool ownPage = false;
    int single = -1, oneFile = -1, inMemory = -1, length = -1;
    WhenReady([&] { return dialog.GetActivePage() != nullptr; },
              [&] {
                CFilterPage2* page = dialog.GetActivePage();
                ownPage = templateId == 3112 ? dynamic_cast<CSimpleFilterPage*>(page) != nullptr
                                             : dynamic_cast<CColorShiftFilterPage*>(page) != nullptr;
                single = page->singleMode, oneFile = page->singleFile, inMemory = page->inMemoryImages;
                ::SendMessageW(page->m_hWnd, CFilterPage2::kPickedColourMessage, RGB(10, 200, 30), 0);
                void* data = nullptr;
                dialog.Queue().GetBinaryParam(0, L"Data", &data, &length);
                ::PostMessageW(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
              });
    dialog.DoModal();
    EXPECT_TRUE(ownPage) << templateId;
    EXPECT_EQ(single, 1) << templateId;
    EXPECT_EQ(oneFile, 1) << templateId;
    EXPECT_EQ(inMemory, 1) << templateId;
    if (templateId == 3114) {
      EXPECT_EQ(length, static_cast<int>(sizeof(ColorShiftEntry)));
    }
  }
}

class ColourShiftPageTest : public ColourPagesTest {
 protected:
  void SetUp() override {
    ColourPagesTest::SetUp();
    Host(new CountingShiftPage, L"ColorShift");
  }
  CountingShiftPage& Page() { return dynamic_cast<CountingShiftPage&>(*page_); }
  void LoadEntries(const std::vector<ColorShiftEntry>& entries, size_t extraBytes = 0) {
    std::string block(entries.size() * sizeof(ColorShiftEntry) + extraBytes, '\x5a');
    if (!entries.empty()) std::memcpy(block.data(), entries.data(), entries.size() * sizeof(ColorShiftEntry));
    queue_.SetBinaryParam(0, L"Data", block.empty() ? nullptr : block.data(), static_cast<int>(block.size()));
    Page().LoadFromElement(&queue_, 0, 0, 0);
  }
  std::string SavedBlock() {
    Page().SaveToElement(&queue_, 0);
    void* data = nullptr;
    int length = 0;
    queue_.GetBinaryParam(0, L"Data", &data, &length);
    return data != nullptr ? std::string(static_cast<const char*>(data), static_cast<size_t>(length)) : "";
  }
  void Click(int id) { ::SendMessageW(Item(id), BM_CLICK, 0, 0); }
  // Selects the row (-1: none) as a click in the list does.
  void SelectRow(int row) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    ::SendMessageW(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    if (row < 0) return;
    item.state = LVIS_SELECTED;
    ::SendMessageW(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  }
  std::wstring RowText(int row) {
    wchar_t text[32] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = 32;
    ::SendMessageW(List(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
  }
  HWND List() const { return Item(CColorShiftFilterPage::kList); }
  static ColorShiftEntry Colour(int r, int g, int b) { return {r, g, b, {0, 0, 0}, 0, 1, 1}; }
};

// A pick within a sum of squares below 64 of an entry selects it and adds nothing; the others add.
TEST_F(ColourShiftPageTest, NearPicksChooseAnEntryOthersAddOne) {
  LoadEntries({Colour(10, 10, 10), Colour(100, 150, 200)});
  const int commits = Page().commits;
  struct Case {
    COLORREF picked;
    int count, selected, commits;
  } const cases[] = {
      {RGB(105, 154, 203), 2, 1, 0},  // (5, 4, 3): 50
      {RGB(10, 10, 10), 2, 0, 0},
      {RGB(108, 150, 200), 3, 2, 1},  // (8, 0, 0): 64
      {RGB(0, 0, 0), 4, 3, 2},
  };
  for (const Case& c : cases) {
    Page().OnPickedColor(c.picked);
    EXPECT_EQ(Page().EntryCount(), c.count) << std::hex << c.picked;
    EXPECT_EQ(Page().Selected(), c.selected) << std::hex << c.picked;
    EXPECT_EQ(Page().commits - commits, c.commits) << std::hex << c.picked;
  }
  const ColorShiftEntry& added = Page().Entry(2);
  EXPECT_EQ(added.red, 108);
  EXPECT_EQ(added.hueShift, 0);
  EXPECT_EQ(added.saturationFactor, 1);
  EXPECT_EQ(RowText(2), L"#6c96c8");
}

TEST_F(ColourShiftPageTest, TheListStopsAtItsCap) {
  LoadEntries({});
  for (int i = 0; i < CColorShiftFilterPage::kMaxEntries + 5; ++i) Page().OnPickedColor(RGB(i % 16 * 16, i / 16 * 16, 0));
  EXPECT_EQ(Page().EntryCount(), CColorShiftFilterPage::kMaxEntries);
}

// The sliders show the selected entry's factors as percent changes, rounded half away from zero,
// and write a change back as factors.
TEST_F(ColourShiftPageTest, SlidersShowAndChangeTheSelectedEntry) {
  LoadEntries({{1, 2, 3, {7, 8, 9}, 12.5f, 1.25f, 0.8f}, {200, 0, 0, {0, 0, 0}, -12.5f, 1.375f, 1.3f}});
  EXPECT_EQ(Page().Selected(), 0);
  EXPECT_EQ(Page().hue, 13);
  EXPECT_EQ(Page().saturation, 25);
  EXPECT_EQ(Page().lightness, -20);
  SelectRow(1);
  EXPECT_EQ(Page().Selected(), 1);
  EXPECT_EQ(Page().hue, -13);
  EXPECT_EQ(Page().saturation, 38);
  EXPECT_EQ(Page().lightness, 30);
  const int commits = Page().commits;
  Page().SaturationSlider().SetValue(-40);
  EXPECT_EQ(Page().commits, commits + 1);
  EXPECT_FLOAT_EQ(Page().Entry(1).saturationFactor, 0.6f);
  EXPECT_FLOAT_EQ(Page().Entry(1).valueFactor, 1.3f);
  EXPECT_FLOAT_EQ(Page().Entry(0).saturationFactor, 1.25f);
  // The selected colour's hue, either side, on the hue slider.
  EXPECT_EQ(Page().HueSlider().GetStopCount(), 3);
}

TEST_F(ColourShiftPageTest, WithoutDataTheListIsEmptyAndTheControlsOff) {
  const int commits = Page().commits;
  Page().LoadFromElement(&queue_, 0, 0, 0);
  EXPECT_EQ(Page().commits, commits + 1);
  EXPECT_EQ(Page().EntryCount(), 0);
  for (const int id : {CColorShiftFilterPage::kHue, CColorShiftFilterPage::kSaturation,
                       CColorShiftFilterPage::kLightness, CColorShiftFilterPage::kDelete})
    EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_EQ(SavedBlock(), "");
  // A slider change with nothing selected changes nothing.
  Page().HueSlider().SetValue(20);
  EXPECT_EQ(Page().commits, commits + 1);
}

// Deleting selects the entry before (or the first); deleting the last one leaves no selection.
TEST_F(ColourShiftPageTest, DeletingSelectsTheEntryBefore) {
  LoadEntries({Colour(1, 0, 0), Colour(100, 0, 0), Colour(200, 0, 0), Colour(250, 0, 0)});
  struct Case {
    int select, count, selected, selectedRed;
  } const cases[] = {{2, 3, 1, 100}, {0, 2, 0, 100}, {1, 1, 0, 100}, {0, 0, -1, -1}};
  for (const Case& c : cases) {
    SelectRow(c.select);
    Click(CColorShiftFilterPage::kDelete);
    EXPECT_EQ(Page().EntryCount(), c.count) << c.select;
    EXPECT_EQ(Page().Selected(), c.selected) << c.select;
    EXPECT_EQ(::SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0), c.count);
    if (c.selected >= 0) {
      EXPECT_EQ(Page().Entry(c.selected).red, c.selectedRed) << c.select;
    }
  }
  EXPECT_FALSE(Enabled(CColorShiftFilterPage::kDelete));
  EXPECT_EQ(SavedBlock(), "");
}

// Whole records are read, a trailing part of one is dropped, and the block is written back with
// the reserved fields as they were.
TEST_F(ColourShiftPageTest, TheBlockComesBackWithoutItsPartialRecord) {
  const std::vector<ColorShiftEntry> entries = {{1, 2, 3, {7, 8, 9}, 12.5f, 1.25f, 0.8f},
                                                {4, 5, 6, {1, 1, 1}, -3, 1, 1}};
  LoadEntries(entries, 20);
  EXPECT_EQ(Page().EntryCount(), 2);
  const std::string saved = SavedBlock();
  ASSERT_EQ(saved.size(), 72u);
  EXPECT_EQ(std::memcmp(saved.data(), entries.data(), 72), 0);
}

// The pick button toggles picking from the preview.
TEST_F(ColourShiftPageTest, ThePickButtonToggles) {
  auto* pick = dynamic_cast<CKBitmapButton*>(CWnd::FromHandlePermanent(Item(CColorShiftFilterPage::kPick)));
  ASSERT_NE(pick, nullptr);
  for (const int checked : {1, 0, 1}) {
    Click(CColorShiftFilterPage::kPick);
    EXPECT_EQ(pick->GetCheck(), checked);
  }
}

}  // namespace
