// SPDX-License-Identifier: GPL-3.0-or-later
// The table pages of the filter elements, every one of them in a real sheet on the headless
// host with the application's templates: loading the defaults writes back what the element
// holds by default, values make a round trip through the page between two real queues, stored
// values out of range come back clamped, and the filter dialog sets the pages' mode flags. A
// rotation set on its page turns a photo to the size ImageMagick gives it.
#include "klu/filters/pages/simple_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/corner_control.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/gradient_stops.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/editor/tests/data_home.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/filter_registry.h"
#include "klu/filters/pages/simple_page.h"
#include "klu/filters/tests/element_runner.h"
#include "klu/filters/tests/filter_dialog_support.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/file_dialog.h"

namespace {

namespace null_host = kp::ui::null_host;
namespace fs = std::filesystem;
using element_test::Image;
using filters_test::MakePhoto;

// Ties a page template to its place in the registry. AddElement takes the row and the page
// factories take the template id, so the tests carry both.
struct PageRow {
  int row;  // of the filter registry
  UINT templateId;
};

// The page the registry makes for the template, the plain table page when no row names it.
CFilterPage2* CreateTablePage(UINT templateId) {
  // The first row with the template wins. The new page is a bare pointer that the caller owns;
  // Host puts it into a unique_ptr at once.
  for (int row = 0; row < kFilterRegistryRows; ++row) {
    const sFilterRegistryEntry* entry = GetFilterRegistryEntry(row);
    if (entry->pageId == templateId) return entry->createPage();
  }
  // The result can be null for a template that has no table; TablePageRows relies on that to tell
  // table pages from the others.
  return CreateSimpleFilterPage(templateId);
}

// The table pages with behaviour of their own in their own files: the colour page, the text
// page and the overlay page.
constexpr UINT kOwnTablePages[] = {3112, 3060, 3054};

// The registry rows whose pages are table pages.
std::vector<PageRow> TablePageRows() {
  // Finds the rows by trial: a page is built for each registry row and dropped again at the end of
  // the iteration, so a table page added to the registry joins the loops below without a change
  // here.
  std::vector<PageRow> rows;
  for (int row = 0; row < kFilterRegistryRows; ++row) {
    const sFilterRegistryEntry* entry = GetFilterRegistryEntry(row);
    std::unique_ptr<CFilterPage2> page(CreateSimpleFilterPage(entry->pageId));
    // These templates are let in by id, whatever CreateSimpleFilterPage gives for them. Their
    // pages must still derive from CSimpleFilterPage, because Table casts to that type.
    const bool own = std::find(std::begin(kOwnTablePages), std::end(kOwnTablePages), entry->pageId) !=
                     std::end(kOwnTablePages);
    if (page != nullptr || own) rows.push_back({row, entry->pageId});
  }
  return rows;
}

// Values a page writes that are not read back: the vignetting's constants and whether the
// temperature page was picking.
bool WrittenOnly(const PageParam& p) { return !p.read || std::wstring(p.key) == L"Dropper"; }
// Blocks of records have a test of their own.
bool Block(const PageParam& p) { return p.type == PageValue::Binary; }

// Names one parameter of one page. The key alone is not enough: Width, for instance, is a
// parameter of both 3117 and 3110.
struct PageKey {
  UINT page;
  const wchar_t* key;
};
bool Listed(std::initializer_list<PageKey> keys, UINT page, const wchar_t* key) {
  // Keys are compared by their text and not by pointer, since equal literals need not share an
  // address.
  for (const PageKey& k : keys)
    if (k.page == page && std::wstring(k.key) == key) return true;
  return false;
}
// The crop's defaults take the current image's size: without one, its spin edits' least.
const std::initializer_list<PageKey> kSizeFromImage = {{3117, L"Width"}, {3117, L"Height"}};
// The crop's alignment code is shown as the corner position it names; so are the text's and the
// overlay's position codes, where a code outside the nine shows the centre (their own test).
const std::initializer_list<PageKey> kShownAsPosition = {
    {3117, L"Align"}, {3060, L"PTPosition"}, {3054, L"PIPosition"}, {3054, L"PILight"}};
// The crop's Align is left out on purpose: it is shown as a position too, but the clamping test
// still covers its range.
const std::initializer_list<PageKey> kOutsideShowsCentre = {
    {3060, L"PTPosition"}, {3054, L"PIPosition"}, {3054, L"PILight"}};
// The text's unit sets the ranges of its size and offsets: the table's ranges are those of
// pixels, its value 0 (their conversion has a test of its own).
const std::initializer_list<PageKey> kUnitOfRanges = {{3060, L"Positioning"}};

// A value inside the row's range, away from its ends and from the usual defaults.
float InsideValue(const PageParam& p) {
  // The result is in the units the control shows, not in stored units; callers multiply by the
  // row's scale or let Store do it.
  switch (p.control) {
    case PageControl::Check:
    case PageControl::InvertedCheck:
      return 1;
    case PageControl::Corner:
      // The last of the corner positions 0 to 8, which is neither the first position nor the
      // centre, 4.
      return 8;
    case PageControl::Combo:
      // A combo whose row gives no maximum takes 1, its second item, so that the value differs
      // from a list left at its first item.
      return p.maximum > 0 ? p.maximum : 1;
    case PageControl::ComboData:
      // The last item offered.
      for (auto item = p.items.rbegin(); item != p.items.rend(); ++item)
        if (item->offered == nullptr || item->offered()) return static_cast<float>(item->data);
      // Reached when the row has no items or none of them is offered at present.
      return 0;
    case PageControl::Radio:
      return p.maximum;
    default:
      break;
  }
  // Two sevenths of the range rarely meets a round default. From 0 to 100 this is 28.57: a step of
  // 1 makes it 29 and a step of 5 makes it 30. From -100 to 100 with a step below 1, -42.857
  // becomes -42.9.
  const float v = p.minimum + (p.maximum - p.minimum) * 2 / 7;
  // The value has to lie on the step grid, or a control that rounds to its steps would show
  // something else and the comparison would fail.
  if (p.step >= 1) return std::round(v / p.step) * p.step;
  return std::round(v * 10) / 10;
}

// What the row's control shows, in the row's units; NAN for a row without a control.
double Shown(const CSimpleFilterPage& page, const PageParam& p) {
  // The handle is found by the row's id and serves the button, list and corner cases; sliders and
  // spin edits are reached through the page by key.
  const HWND control = ::GetDlgItem(page.m_hWnd, p.id);
  switch (p.control) {
    case PageControl::Slider:
      // NAN stands for a slider the page did not make. The round trip test still compares it, and
      // a comparison with NAN fails, so a missing slider is reported and not skipped.
      return page.Slider(p.key) != nullptr ? page.Slider(p.key)->GetValue() : NAN;
    case PageControl::Spin:
      return page.Spin(p.key) != nullptr ? page.Spin(p.key)->GetValue() : NAN;
    case PageControl::Check:
      return static_cast<double>(::SendMessageW(control, BM_GETCHECK, 0, 0));
    case PageControl::InvertedCheck:
      // The box shows the opposite of the stored value, so a checked box reads as 0 and a cleared
      // one as 1.
      return 1.0 - static_cast<double>(::SendMessageW(control, BM_GETCHECK, 0, 0));
    case PageControl::Combo:
      return static_cast<double>(::SendMessageW(control, CB_GETCURSEL, 0, 0));
    case PageControl::ComboData:
      // The item's data is compared, not its index. With nothing selected CB_GETCURSEL gives -1,
      // and asking for the data of item -1 gives -1 as well.
      return static_cast<double>(
          ::SendMessageW(control, CB_GETITEMDATA, static_cast<WPARAM>(::SendMessageW(control, CB_GETCURSEL, 0, 0)), 0));
    case PageControl::Corner: {
      // FromHandlePermanent finds just the objects already attached to a window and makes no
      // temporary wrapper, so the cast sees the control's real class or null.
      auto* corner = dynamic_cast<CCornerControl*>(CWnd::FromHandlePermanent(control));
      return corner != nullptr ? corner->GetCorner() : NAN;
    }
    case PageControl::Radio: {
      // The checked button's place in the group: the row's first button, then its others.
      std::vector<int> ids{p.id};
      // Zero entries are unused places and take no number: with id 10 and buttons 11, 0 and 12,
      // button 12 has place 2.
      for (const int b : p.buttons)
        if (b != 0) ids.push_back(b);
      for (size_t i = 0; i < ids.size(); ++i)
        if (::IsDlgButtonChecked(page.m_hWnd, ids[i]) == BST_CHECKED) return static_cast<double>(i);
      // No button of the group is checked, which cannot be mistaken for place 0.
      return -1;
    }
    default:
      return NAN;
  }
}

// The text of a string row: a profile's path, or a shader's source.
const wchar_t* TextOf(const PageParam& p) {
  // The profile has to be installed with Ghostscript's colour profiles for the test to run on a
  // real file. The shader text has two lines, so the trip also covers a line break.
  return std::wstring(p.key) == L"Profile" ? L"/usr/share/color/icc/ghostscript/srgb.icc" : L"// a shader\nreturn 1;";
}

// Hosts pages and reads or writes the parameters of one element. The helpers work on position 0 of
// a queue, which Fresh sets up, so a queue has to pass through Fresh before Stored or Store is
// used on it.
class SimplePagesTest : public filters_test::FilterDialogFixture {
 protected:
  // The page of the element at position 0 of the queue, in a sheet of its own.
  struct Hosted {
    // Members are destroyed in reverse order, so the page goes first and the sheet that refers to
    // it after.
    CPropertySheet sheet{L"Page"};
    std::unique_ptr<CFilterPage2> page;
  };
  std::unique_ptr<Hosted> Host(UINT templateId) {
    auto hosted = std::make_unique<Hosted>();
    // The page must be in the sheet before Create, which makes the windows; without a page window,
    // GetDlgItem in Shown would have nothing to search.
    hosted->page.reset(CreateTablePage(templateId));
    hosted->sheet.AddPage(hosted->page.get());
    // EXPECT and not ASSERT, because a fatal assertion can stand only in a function that returns
    // void, and this one returns the hosted page.
    EXPECT_TRUE(hosted->sheet.Create(Owner()));
    EXPECT_NE(hosted->page->m_hWnd, nullptr) << templateId;
    return hosted;
  }
  // A page of another class makes the reference cast throw std::bad_cast, which fails the test, so
  // callers need no null check.
  static CSimpleFilterPage& Table(const Hosted& h) { return dynamic_cast<CSimpleFilterPage&>(*h.page); }

  // The stored value of a row, in the element's own form.
  static double Stored(CFilterQueue& q, const PageParam& p, int useDefaults = 0) {
    // The getter has to match the parameter's type. The start value -12345 lies far from what the
    // tests expect, so a parameter the getter did not fill in stands out in the failure message.
    if (p.type == PageValue::Float) {
      float f = -12345;
      q.GetFloatParam(0, p.key, &f, useDefaults);
      return f;
    }
    if (p.type == PageValue::Colour) {
      unsigned c = 0;
      // Read as unsigned to match the COLORREF from RGB; a double holds any 32-bit value exactly,
      // so the later comparison loses nothing.
      q.GetUIntParam(0, p.key, &c, useDefaults);
      return c;
    }
    int i = -12345;
    q.GetIntParam(0, p.key, &i, useDefaults);
    return i;
  }
  static void Store(CFilterQueue& q, const PageParam& p, double shown) {
    // Takes the value as the control shows it and applies the row's scale: with a scale of 10, a
    // shown 1.5 is stored as 15.
    if (p.type == PageValue::Float) {
      q.SetFloatParam(0, p.key, static_cast<float>(shown * p.scale));
    } else {
      // Rounded, not cut off: 0.7 held as a float and multiplied by 10 is 6.9999999, which a plain
      // cast would store as 6. Colours take this branch too.
      q.SetIntParam(0, p.key, static_cast<int>(std::lround(shown * p.scale)));
    }
  }
  static void Fresh(CFilterQueue& q, int row) {
    // Clearing first makes the new element the one at position 0 even when the queue served an
    // earlier case.
    q.ClearChain();
    q.AddElement(row, 0);
    // This ends Fresh alone; the calling test goes on after a failure here.
    ASSERT_EQ(q.GetCount(), 1);
  }
};

// The element first gets values away from its defaults. If the page ignored the defaults flag, it
// would write those back, and the comparison with a second, untouched element would show it.
TEST_F(SimplePagesTest, LoadingTheDefaultsWritesBackWhatTheElementHoldsByDefault) {
  for (const PageRow& r : TablePageRows()) {
    auto h = Host(r.templateId);
    // The element holds values of its own; the defaults replace them.
    CFilterQueue queue;
    Fresh(queue, r.row);
    // A copy of the parameter list, so the later loops do not depend on what the page does to its
    // table meanwhile.
    const auto params = Table(*h).PageTable().params;
    for (const PageParam& p : params)
      if (!WrittenOnly(p) && p.type != PageValue::String && !Block(p)) Store(queue, p, InsideValue(p));
    // The third argument asks for the defaults; the other tests pass 0 there and get the element's
    // own values.
    h->page->LoadFromElement(&queue, 0, 1, 0);
    CFilterQueue defaults;
    Fresh(defaults, r.row);
    h->page->SaveToElement(&queue, 0);
    for (const PageParam& p : params) {
      // The same rows are skipped as when storing, since there is no planted value to tell apart
      // from a default.
      if (WrittenOnly(p) || p.type == PageValue::String || Block(p)) continue;
      // Without 16 bits per channel the colour depth of 48 has no item: nothing is selected.
      const bool noItem = p.control == PageControl::ComboData && KimGetAllow16BitsPerChannel() == 0 &&
                          Stored(defaults, p, 1) == 48;
      // A row read without the defaults flag keeps the element's value (the unsharp type).
      const double expected = !p.readsDefaults                             ? InsideValue(p) * p.scale
                              : noItem                                     ? -1
                              : Listed(kSizeFromImage, r.templateId, p.key) ? p.minimum
                                                                           : Stored(defaults, p, 1);
      EXPECT_NEAR(Stored(queue, p), expected, 1e-4) << r.templateId << " " << p.key;
    }
  }
}

// The second queue starts from a fresh element and not from a copy. A value can therefore arrive
// there only if the page read it from the first queue and wrote it out itself.
TEST_F(SimplePagesTest, ValuesMakeARoundTripThroughThePageIntoAnotherQueue) {
  for (const PageRow& r : TablePageRows()) {
    auto h = Host(r.templateId);
    CFilterQueue from, to;
    Fresh(from, r.row);
    Fresh(to, r.row);
    const auto params = Table(*h).PageTable().params;
    for (const PageParam& p : params) {
      if (p.type == PageValue::String) {
        from.SetStringParam(0, p.key, TextOf(p));
      } else if (p.type == PageValue::Colour) {
        // Three different channels, so a page that swapped red and blue would return RGB(56, 34,
        // 12) and fail.
        from.SetIntParam(0, p.key, static_cast<int>(RGB(12, 34, 56)));
      } else if (!WrittenOnly(p) && !Block(p)) {
        // The unit stays at 0, pixels, because InsideValue takes the other rows' values from the
        // table's pixel ranges.
        Store(from, p, Listed(kUnitOfRanges, r.templateId, p.key) ? 0 : InsideValue(p));
      }
    }
    h->page->LoadFromElement(&from, 0, 0, 0);
    for (const PageParam& p : params) {
      const double shown = Shown(Table(*h), p);
      // For these rows the control shows something other than the stored number. The crop's Align
      // is a corner row with the value 8, and code 8 is shown as position 5, so a direct
      // comparison would fail on a correct page.
      if (Listed(kShownAsPosition, r.templateId, p.key) || Listed(kUnitOfRanges, r.templateId, p.key)) continue;
      if (p.control == PageControl::Colour) {
        // Fatal, because the next line uses the button.
        ASSERT_NE(Table(*h).ColourButton(p.key), nullptr) << r.templateId << " " << p.key;
        EXPECT_EQ(Table(*h).ColourButton(p.key)->GetColor(), RGB(12, 34, 56)) << r.templateId << " " << p.key;
      } else if (!std::isnan(shown) || p.control == PageControl::Slider || p.control == PageControl::Spin) {
        // Rows without a readable control were dropped by the NAN test, except sliders and spin
        // edits, which must exist and so fail here when they are absent.
        EXPECT_NEAR(shown, InsideValue(p), 1e-3) << r.templateId << " " << p.key << ": the page shows the value";
      }
    }
    h->page->SaveToElement(&to, 0);
    for (const PageParam& p : params) {
      if (Block(p)) continue;
      if (p.type == PageValue::String) {
        // Starting from null makes EXPECT_STREQ report a mismatch if the element has no text.
        const wchar_t* text = nullptr;
        to.GetStringParam(0, p.key, &text);
        EXPECT_STREQ(text, TextOf(p)) << r.templateId;
        continue;
      }
      // The order of the choices matters. A row that is not read gets its table constant whatever
      // was stored, so it is tested before WrittenOnly, which is true for it as well; what remains
      // there is Dropper, 0 because no picking was started.
      const double expected = p.type == PageValue::Colour             ? RGB(12, 34, 56)
                              : Listed(kUnitOfRanges, r.templateId, p.key) ? 0
                              : !p.read                               ? p.initial
                              : WrittenOnly(p)            ? 0
                                                          : InsideValue(p) * p.scale;
      EXPECT_NEAR(Stored(to, p), expected, 1e-3) << r.templateId << " " << p.key;
    }
  }
}

// Runs two values through the page for each limited row, one above and one below its range. Both
// go through the same hosted page, so loading must replace all that the earlier case left in it.
TEST_F(SimplePagesTest, StoredValuesOutOfRangeComeBackClamped) {
  for (const PageRow& r : TablePageRows()) {
    auto h = Host(r.templateId);
    for (const PageParam& p : Table(*h).PageTable().params) {
      // Check boxes, corners and plain lists have natural limits even when the table gives no
      // range. Other rows count only when their minimum lies below their maximum.
      const bool clamps = p.minimum < p.maximum || p.control == PageControl::Check ||
                          p.control == PageControl::InvertedCheck || p.control == PageControl::Corner ||
                          p.control == PageControl::Combo;
      if (!clamps || WrittenOnly(p) || p.type == PageValue::Colour || Block(p) ||
          Listed(kOutsideShowsCentre, r.templateId, p.key) || Listed(kUnitOfRanges, r.templateId, p.key)) {
        continue;
      }
      // Used to count the items of a list whose row has no range of its own: a list of 5 items has
      // 4 as its highest value.
      const HWND combo = ::GetDlgItem(h->page->m_hWnd, p.id);
      const float high = p.control == PageControl::Check || p.control == PageControl::InvertedCheck ? 1
                         : p.control == PageControl::Corner                                        ? 8
                         : p.control == PageControl::Combo && !(p.minimum < p.maximum)
                             ? static_cast<float>(::SendMessageW(combo, CB_GETCOUNT, 0, 0) - 1)
                             : p.maximum;
      const float low = p.minimum < p.maximum ? p.minimum : 0;
      struct Case {
        double stored, expected;
      };
      // A range the page widens keeps a larger value and, reaching below 0, a smaller one too.
      const Case cases[] = {{high + 1000, p.widens ? high + 1000 : high},
                            {low - 1000, p.widens && low < 0 ? low - 1000 : low}};
      // A fixed range of 0 to 100 turns 1100 into 100 and -1000 into 0. If that range widens, 1100
      // stays and -1000 still becomes 0; a widening range of -100 to 100 keeps both 1100 and
      // -1100.
      for (const Case& c : cases) {
        CFilterQueue queue;
        Fresh(queue, r.row);
        // The unit is set before the load because it decides which ranges the other rows of that
        // page are held to.
        for (const PageParam& unit : Table(*h).PageTable().params)
          if (Listed(kUnitOfRanges, r.templateId, unit.key)) Store(queue, unit, 0);
        Store(queue, p, c.stored);
        h->page->LoadFromElement(&queue, 0, 0, 0);
        h->page->SaveToElement(&queue, 0);
        EXPECT_NEAR(Stored(queue, p), c.expected * p.scale, 1e-3)
            << r.templateId << " " << p.key << " stored " << c.stored;
      }
    }
  }
}

// Runs `act` on the dialog's thread once `ready` holds, checking while the loop is idle.
void WhenReady(std::function<bool()> ready, std::function<void()> act, int tries = 6000) {
  // The lambda copies its captures, since it runs after this call has returned. The act itself
  // usually captures by reference, so the caller has to stay in scope, as it does while it is
  // inside DoModal.
  null_host::WhenIdle([ready, act, tries] {
    // With the default count the wait lasts about a minute, 6000 times 10 ms; when the tries run
    // out, act is called whether or not the condition holds.
    if (ready() || tries <= 0) return act();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Queues a new idle call instead of looping here, so the dialog's messages are handled between
    // two checks and the awaited state can come about.
    WhenReady(ready, act, tries - 1);
  });
}

// Opens the dialog modally for each table page over one image in memory, reads the flags of the
// active page from inside the modal loop and checks them after the dialog has closed.
TEST_F(SimplePagesTest, TheFilterDialogSetsThePagesModeFlags) {
  Image source(Load(MakePhoto(dir_ / "a.png", "32x24")));
  ASSERT_NE(source.Get(), 0u);
  for (const PageRow& r : TablePageRows()) {
    CFilterDialog2 dialog(Owner(), r.templateId);
    const HIMAGE images[] = {source.Get()};
    dialog.AddImages(images, nullptr, nullptr, 1, 0, 0);
    // -1 is neither on nor off, so a flag that was never read fails the test.
    int single = -1, oneFile = -1, inMemory = -1;
    bool isTablePage = false;
    // Must be queued before DoModal, which does not return until the dialog closes.
    WhenReady([&] { return dialog.GetActivePage() != nullptr; },
              [&] {
                // The page is read before the cancel message is posted, as it goes away with the
                // dialog. Posting instead of sending lets this callback finish before the dialog
                // starts to close.
                CFilterPage2* page = dialog.GetActivePage();
                isTablePage = dynamic_cast<CSimpleFilterPage*>(page) != nullptr;
                single = page->singleMode, oneFile = page->singleFile, inMemory = page->inMemoryImages;
                ::PostMessageW(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
              });
    dialog.DoModal();
    EXPECT_TRUE(isTablePage) << r.templateId << ": the registry made the table page";
    EXPECT_EQ(single, 1) << r.templateId;
    EXPECT_EQ(oneFile, 1) << r.templateId;
    EXPECT_EQ(inMemory, 1) << r.templateId;
  }
}

TEST_F(SimplePagesTest, AChainOverFilesSetsNoModeFlag) {
  // Stored before the dialog is created: template id 0 names no page, so the active page the test
  // waits for has to come from a chain.
  StoreChain(L"Dialogs\\Filter2\\LastUsed", L"Rotate");
  const std::wstring a = filters_test::Wide(MakePhoto(dir_ / "a.png", "40x30"));
  const std::wstring b = filters_test::Wide(MakePhoto(dir_ / "b.png", "30x40"));
  // The array holds pointers into the two strings above, which therefore have to live as long as
  // the dialog may read the names.
  const wchar_t* names[] = {a.c_str(), b.c_str()};
  CFilterDialog2 dialog(Owner(), 0);
  dialog.AddFiles(names, nullptr, 2);
  int single = -1, oneFile = -1, inMemory = -1;
  WhenReady([&] { return dialog.GetActivePage() != nullptr; },
            [&] {
              CFilterPage2* page = dialog.GetActivePage();
              single = page->singleMode, oneFile = page->singleFile, inMemory = page->inMemoryImages;
              ::PostMessageW(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
            });
  dialog.DoModal();
  EXPECT_EQ(single, 0);
  EXPECT_EQ(oneFile, 0);
  EXPECT_EQ(inMemory, 0);
}

}  // namespace

namespace {

// An integer parameter to store in an element before its page is loaded.
struct Setting {
  const wchar_t* key;
  int value;
};

// Adds user actions to the hosted page: clicks, list choices and change notifications. Loaded and
// Saved share queue_, so a test can load, act, save and load again on the same element.
class SimplePageBehaviourTest : public SimplePagesTest {
 protected:
  // Hosts the page of the element kind, loaded from an element holding the settings.
  std::unique_ptr<Hosted> Loaded(UINT templateId, std::initializer_list<Setting> settings) {
    // Fresh empties queue_ each time, so a test that calls this in a loop carries no values from
    // one case to the next. Parameters not named in the settings keep what a new element holds.
    auto h = Host(templateId);
    for (const PageRow& r : TablePageRows())
      if (r.templateId == templateId) Fresh(queue_, r.row);
    for (const Setting& s : settings) queue_.SetIntParam(0, s.key, s.value);
    h->page->LoadFromElement(&queue_, 0, 0, 0);
    return h;
  }
  static HWND Item(CWnd* page, int id) { return ::GetDlgItem(page->m_hWnd, id); }
  // Sends the notification a control would send to its parent. SendMessage returns after the page
  // has handled it, so the result can be checked on the next line.
  static void Command(CWnd* page, int id, int code) {
    ::SendMessageW(page->m_hWnd, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Item(page, id)));
  }
  // A click as the user makes it: the button changes its state and tells the page.
  static void Click(CWnd* page, int id) { ::SendMessageW(Item(page, id), BM_CLICK, 0, 0); }
  static void Choose(CWnd* page, int id, int index) {
    ::SendMessageW(Item(page, id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL changes the list without a notification, so the page has to be told separately
    // or it would go on with the old choice.
    Command(page, id, CBN_SELCHANGE);
  }
  static bool Enabled(CWnd* page, int id) { return ::IsWindowEnabled(Item(page, id)) != 0; }
  static bool Checked(CWnd* page, int id) { return ::IsDlgButtonChecked(page->m_hWnd, id) == BST_CHECKED; }
  // Commits the whole page and then reads one parameter. The other parameters in queue_ are
  // overwritten too, which matters to tests that store a value there before loading again.
  int Saved(CFilterPage2& page, const wchar_t* key) {
    page.SaveToElement(&queue_, 0);
    int value = -12345;
    queue_.GetIntParam(0, key, &value);
    return value;
  }

  // Holds the one element that the page is loaded from and saved to.
  CFilterQueue queue_;
};

// Which controls the loaded values leave enabled.
TEST_F(SimplePageBehaviourTest, LoadedValuesEnableTheControlsThatDependOnThem) {
  struct Case {
    UINT page;
    std::initializer_list<Setting> settings;
    int control;
    bool enabled;
  };
  // Several controls appear in both states, such as 21133 with NoiseChar 1 and 2, so a page that
  // left them always enabled or always disabled would fail. In the symmetric fade border the left
  // side's box 21042 stays usable, while its width 21043 waits until the side is set.
  const Case cases[] = {
      {3111, {{L"Desaturate", 0}}, 20883, false},
      {3111, {{L"Desaturate", 1}}, 20880, true},
      {3124, {{L"MethodN", 9}}, 20956, true},
      {3124, {{L"MethodN", 8}}, 20957, false},
      {3125, {{L"Method", 5}}, 20960, false},
      {3125, {{L"Method", 0}}, 20961, true},
      {3125, {{L"Method", 2}}, 20962, false},
      {3126, {{L"DistortAmount", -1}}, 20964, true},
      {3126, {{L"DistortAmount", 0}}, 20964, false},
      {3138, {{L"AutoEnhance", 1}}, 21034, false},
      {3138, {{L"AutoEnhance", 1}}, 21037, false},
      {3138, {{L"AutoEnhance", 1}}, 21032, true},
      {3138, {{L"AutoEnhance", 0}}, 21033, true},
      {3146, {{L"RemoveAdditive", 1}, {L"NoiseChar", 2}}, 21133, false},
      {3146, {{L"RemoveAdditive", 1}, {L"NoiseChar", 1}}, 21133, true},
      {3146, {{L"Despecle", 0}}, 21130, false},
      {3157, {{L"Type", 0}}, 21172, false},
      {3157, {{L"Type", 2}}, 21174, true},
      {3157, {{L"Type", 2}}, 21171, false},
      {3158, {{L"UseDiameter", 1}}, 21180, false},
      {3158, {{L"UseDiameter", 0}}, 21180, true},
      {3155, {{L"Mode", 1}}, 21160, true},
      {3155, {{L"Mode", 1}}, 21164, false},
      {3155, {{L"Mode", 2}}, 21165, true},
      {3129, {{L"ComboIndex", 4}}, 20981, false},
      {3129, {{L"ComboIndex", 0}}, 20981, true},
      {3108, {{L"Type", 0}}, 20869, false},
      {3108, {{L"Type", 4}}, 20869, true},
      {3108, {{L"Type", 3}}, 20863, true},
      {3108, {{L"Type", 2}}, 20864, false},
      {3108, {{L"Type", 0}}, 20865, false},
      {3116, {{L"AutoScale", 1}}, 20944, false},
      {3116, {{L"AutoScale", 0}}, 20944, true},
      {3139, {{L"FadeBorderSymetrically", 1}, {L"FadeBorderLeft", 0}}, 21042, true},
      {3139, {{L"FadeBorderSymetrically", 1}, {L"FadeBorderLeft", 0}}, 21046, true},
      {3139, {{L"FadeBorderSymetrically", 1}, {L"FadeBorderLeft", 0}}, 21047, false},
      {3139, {{L"FadeBorderSymetrically", 1}, {L"FadeBorderLeft", 0}}, 21043, false},
      {3139, {{L"FadeBorderSymetrically", 1}, {L"FadeBorderTop", 1}}, 21048, false},
      {3139, {{L"FadeBorderSymetrically", 0}, {L"FadeBorderTop", 1}}, 21048, true},
      {3139, {{L"FadeBorderSymetrically", 0}, {L"FadeBorderRight", 0}}, 21045, false},
      {3113, {{L"Mode", 0}}, 20886, false},
      {3113, {{L"Mode", 1}}, 20886, true},
  };
  for (const Case& c : cases) {
    auto h = Loaded(c.page, c.settings);
    // A page whose loading leaves the enabling alone follows it when the dialog enables it.
    if (!Table(*h).PageTable().loadUpdates) h->page->EnableAllControls(1);
    EXPECT_EQ(Enabled(h->page.get(), c.control), c.enabled) << c.page << " control " << c.control;
  }
}

TEST_F(SimplePageBehaviourTest, TheEnhancementNoteDescribesTheSelectedOperation) {
  // The note is checked once after loading and once after a choice in the list, because the page
  // reaches the same text by two paths.
  auto h = Loaded(3129, {{L"ComboIndex", 4}});
  wchar_t note[256]{};
  ::GetDlgItemTextW(h->page->m_hWnd, 20983, note, 256);
  EXPECT_EQ(std::wstring(note), Text(30548));
  Choose(h->page.get(), 20978, 0);
  ::GetDlgItemTextW(h->page->m_hWnd, 20983, note, 256);
  EXPECT_EQ(std::wstring(note), Text(30549));
  EXPECT_TRUE(Enabled(h->page.get(), 20980)) << "the light type applies again";
}

TEST_F(SimplePageBehaviourTest, TheRotationPresetsAndDirectionsFollowTheAngle) {
  struct Case {
    float typed;   // into the angle, or NAN for none
    int clicked;   // then this button, or 0
    float angle;   // what the page then holds
    int preset, direction;
  };
  // Angles without a matching preset check 22094. -90 does so as well: it is kept as typed and not
  // turned into 270. Clicking direction 22095 on 45 gives -45, while choosing preset 22092 after
  // -30 replaces the angle with 270 and moves the direction to 22096.
  const Case cases[] = {
      {180, 0, 180, 22091, 22096},
      {-90, 0, -90, 22094, 22095},
      {45, 22095, -45, 22094, 22095},
      {-45, 22096, 45, 22094, 22096},
      {-30, 22092, 270, 22092, 22096},
      {0, 0, 0, 22094, 22096},
  };
  for (const Case& c : cases) {
    auto h = Loaded(3151, {});
    auto& page = Table(*h);
    page.Spin(L"Angle")->SetValue(c.typed);
    // Tells the page of the change as typing in the edit would; the preset and direction buttons
    // are brought up to date from here.
    Command(&page, 22090, EN_CHANGE);
    if (c.clicked != 0) Click(&page, c.clicked);
    page.SaveToElement(&queue_, 0);
    float angle = NAN;
    queue_.GetFloatParam(0, L"Angle", &angle);
    EXPECT_FLOAT_EQ(angle, c.angle) << c.typed << " then " << c.clicked;
    EXPECT_TRUE(Checked(&page, c.preset)) << c.typed << " then " << c.clicked;
    EXPECT_TRUE(Checked(&page, c.direction)) << c.typed << " then " << c.clicked;
  }
}

TEST_F(SimplePageBehaviourTest, SliderRangesFollowTheSourceImage) {
  struct Case {
    UINT page;
    int width, height;
    std::initializer_list<Setting> settings;
    const wchar_t* key;
    int low, high;
  };
  // The button width reaches half the image's 3000, but a value of 1800 already lies beyond 1500,
  // so the end becomes twice the value, 3600. For an 80 pixel high image half would be 40, and the
  // range stays at 100. Shifts reach the image's full side both ways and the blur half of 4000;
  // for a 50 by 50 image they keep 100.
  const Case cases[] = {
      {3106, 3000, 2000, {{L"3DButtonWidth", 40}}, L"3DButtonWidth", 0, 1500},
      {3106, 3000, 2000, {{L"3DButtonWidth", 1800}}, L"3DButtonWidth", 0, 3600},
      {3106, 120, 80, {{L"3DButtonHeight", 20}}, L"3DButtonHeight", 0, 100},
      {3154, 4000, 3000, {}, L"ShiftX", -4000, 4000},
      {3154, 4000, 3000, {}, L"ShiftY", -3000, 3000},
      {3154, 4000, 3000, {}, L"Blur", 0, 2000},
      {3154, 50, 50, {}, L"ShiftX", -100, 100},
      {3154, 50, 50, {}, L"Blur", 0, 100},
  };
  for (const Case& c : cases) {
    auto h = Loaded(c.page, c.settings);
    Image source(KIMCreateImage(c.width, c.height, 24));
    // The image comes after the load, so the range is worked out with the loaded value already in
    // the slider, as the 1800 case needs.
    h->page->OnSourceImage(source.Get(), 0, 0, nullptr);
    CExtSliderCtrl* slider = Table(*h).Slider(c.key);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetRangeMin(), c.low) << c.page << " " << c.key << " " << c.width;
    EXPECT_EQ(slider->GetRangeMax(), c.high) << c.page << " " << c.key << " " << c.width;
  }
}

TEST_F(SimplePageBehaviourTest, LargerStoredValuesWidenTheirSliders) {
  struct Case {
    UINT page;
    Setting stored;
    int low, high;
  };
  // No image is given, so the stored value alone sets the range. A shift widens both ends alike,
  // whatever its sign; the blur ends at the value itself and the button width at twice it.
  const Case cases[] = {
      {3154, {L"ShiftX", 6000}, -6000, 6000},
      {3154, {L"ShiftY", -7000}, -7000, 7000},
      {3154, {L"Blur", 3000}, 0, 3000},
      {3106, {L"3DButtonWidth", 1200}, 0, 2400},
  };
  for (const Case& c : cases) {
    auto h = Loaded(c.page, {c.stored});
    CExtSliderCtrl* slider = Table(*h).Slider(c.stored.key);
    EXPECT_EQ(slider->GetRangeMin(), c.low) << c.stored.key;
    EXPECT_EQ(slider->GetRangeMax(), c.high) << c.stored.key;
    // Saving must return the stored number unchanged: the range gives way to the value and not the
    // value to the range.
    EXPECT_EQ(Saved(*h->page, c.stored.key), c.stored.value) << c.stored.key;
  }
}

TEST_F(SimplePageBehaviourTest, TheTemperatureModePicksTheGreyPointFromThePreview) {
  auto h = Loaded(3155, {{L"Mode", 0}});
  auto& page = Table(*h);
  CExtColorButton* grey = page.ColourButton(L"Grey");
  ASSERT_NE(grey, nullptr);
  Click(&page, 21162);
  EXPECT_TRUE(grey->IsPicking()) << "the grey point mode picks";
  // Saved commits the page as it stands, so Dropper records whether picking is on at that moment.
  EXPECT_EQ(Saved(page, L"Dropper"), 1) << "and stores that it picks";
  Click(&page, 21163);
  EXPECT_FALSE(grey->IsPicking()) << "the slider mode does not";
  EXPECT_EQ(Saved(page, L"Dropper"), 0);
  // A preset with the grey point mode and picking on picks again when applied.
  queue_.SetIntParam(0, L"Mode", 1);
  // Both parameters are stored again because the last Saved wrote the slider mode and a cleared
  // Dropper into the same element.
  queue_.SetIntParam(0, L"Dropper", 1);
  page.LoadFromElement(&queue_, 0, 0, 0);
  // Loading by itself starts no picking; ValidateAndApply does that from the loaded values.
  EXPECT_FALSE(grey->IsPicking());
  page.ValidateAndApply(&queue_, 0);
  EXPECT_TRUE(grey->IsPicking());
  page.OnPickedColor(RGB(90, 80, 70));
  EXPECT_EQ(Saved(page, L"Grey"), static_cast<int>(RGB(90, 80, 70))) << "a picked colour becomes the grey point";
}

TEST_F(SimplePageBehaviourTest, UnsharpShowsTheRadiusAsATenthAndHoldsTheStrengthToItsType) {
  auto h = Loaded(3157, {{L"Type", 2}, {L"Strength", 450}});
  auto& page = Table(*h);
  // The type sets the strength's limit, here 400 for type 2, so the stored 450 is cut to 400 on
  // load and the cut value is what gets saved.
  EXPECT_EQ(page.Slider(L"Strength")->GetRangeMax(), 400);
  EXPECT_EQ(page.Slider(L"Strength")->GetValue(), 400) << "shown as the type's maximum";
  EXPECT_EQ(Saved(page, L"Strength"), 400) << "and written so";
  // The radius is stored at ten times what the slider shows: 7.0 appears as 0.7, and 1.5 set below
  // is saved as 15.
  queue_.SetFloatParam(0, L"Radius", 7.0f);
  page.LoadFromElement(&queue_, 0, 0, 0);
  EXPECT_NEAR(page.Slider(L"Radius")->GetValue(), 0.7, 1e-4);
  page.Slider(L"Radius")->SetValue(1.5f);
  page.SaveToElement(&queue_, 0);
  float radius = 0;
  queue_.GetFloatParam(0, L"Radius", &radius);
  EXPECT_NEAR(radius, 15.0, 1e-3);
  EXPECT_FALSE(::IsWindowVisible(Item(&page, 21170))) << "the quality check box is hidden";
}

TEST_F(SimplePageBehaviourTest, MixChannelsShowsOneColumnAndKeepsTheOthers) {
  auto h = Loaded(3144, {{L"Method", 0}, {L"RedChannel1", -40}});
  auto& page = *h->page;
  // The slider sits inside a host control, so the test finds the host by its id and takes the
  // slider from it.
  auto* host = dynamic_cast<CExtSliderParent*>(CWnd::FromHandlePermanent(Item(&page, 21126)));
  ASSERT_TRUE(host != nullptr && host->slider != nullptr) << "the red share's slider";
  CExtSliderCtrl& red = *host->slider;
  EXPECT_EQ(red.GetValue(), 100) << "column 0 of the defaults";
  red.SetValue(50);
  // The page has to take over the 50 before the column changes, since the same slider then shows
  // the value of the next column.
  Command(&page, 21126, EN_CHANGE);
  Choose(&page, 21123, 1);
  EXPECT_EQ(red.GetValue(), -40) << "column 1";
  Choose(&page, 21123, 0);
  EXPECT_EQ(red.GetValue(), 50) << "the value typed in column 0 survived the switch";
  // Saving writes the hidden columns along with the one on show, so column 1 keeps its -40
  // although column 0 is selected.
  EXPECT_EQ(Saved(page, L"RedChannel0"), 50);
  EXPECT_EQ(Saved(page, L"RedChannel1"), -40);
  EXPECT_EQ(Saved(page, L"Method"), 0);
}

TEST_F(SimplePageBehaviourTest, AClickInThePreviewPlacesTheBlurCentreInPercent) {
  auto h = Loaded(3108, {{L"Type", 4}});
  Image source(KIMCreateImage(1000, 400, 24));
  h->page->OnSourceImage(source.Get(), 0, 0, nullptr);
  // Given in image pixels: 250 of 1000 across and 100 of 400 down are both 25 percent.
  h->page->OnPreviewPoint(250, 100);
  EXPECT_EQ(Saved(*h->page, L"X"), 25);
  EXPECT_EQ(Saved(*h->page, L"Y"), 25);
  // The centre toggle picks; a blur without a centre ends it.
  auto* toggle = dynamic_cast<CKBitmapButton*>(CWnd::FromHandlePermanent(Item(h->page.get(), 20869)));
  ASSERT_NE(toggle, nullptr);
  // Only the page is told, and the button itself gets no click, so the check state seen next was
  // set by the page's handler.
  Command(h->page.get(), 20869, BN_CLICKED);
  EXPECT_EQ(toggle->GetCheck(), 1);
  // Type 1 has no centre to place. Besides disabling the toggle, the page has to release it, or
  // picking would stay on with no way to end it.
  Choose(h->page.get(), 20866, 1);
  EXPECT_EQ(toggle->GetCheck(), 0);
  EXPECT_FALSE(Enabled(h->page.get(), 20869));
}

TEST_F(SimplePageBehaviourTest, TheCanvasSwitchesBetweenASizeAndAChangeOfSize) {
  auto h = Loaded(3110, {{L"Relative", 1}, {L"Width", 100}, {L"Height", 10}});
  Image source(KIMCreateImage(800, 600, 24));
  h->page->OnSourceImage(source.Get(), 0, 0, nullptr);
  // Turning Relative off adds the image's size to the change, 800 + 100 and 600 + 10. Turning it
  // on again subtracts it, 900 - 800, so the original change comes back.
  Click(h->page.get(), 20872);
  EXPECT_EQ(Saved(*h->page, L"Width"), 900) << "off: the absolute size";
  EXPECT_EQ(Saved(*h->page, L"Height"), 610);
  Click(h->page.get(), 20872);
  EXPECT_EQ(Saved(*h->page, L"Width"), 100) << "on again: the change of size";
  // A fit without a current image keeps the loaded size.
  queue_.SetIntParam(0, L"Width", 321);
  // The last argument asks for the fit; the other loads in these tests pass 0 there.
  h->page->LoadFromElement(&queue_, 0, 0, 1);
  EXPECT_EQ(Saved(*h->page, L"Width"), 321);
}

TEST_F(SimplePageBehaviourTest, TheCropKeepsItsAspectAndStoresItsAlignmentAsACode) {
  auto h = Loaded(3117, {{L"KeepAspect", 1}, {L"Align", 3}});
  auto& page = Table(*h);
  Image source(KIMCreateImage(4000, 3000, 24));
  page.OnSourceImage(source.Get(), 0, 0, nullptr);
  page.Spin(L"Width")->SetValue(800);
  Command(&page, 20487, EN_CHANGE);
  // The image is 4000 by 3000, so a width of 800 gives 800 * 3000 / 4000 = 600.
  EXPECT_EQ(page.Spin(L"Height")->GetValue(), 600);
  auto* corner = dynamic_cast<CCornerControl*>(CWnd::FromHandlePermanent(Item(&page, 20473)));
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->GetCorner(), 2) << "code 3, top right";
  struct Case {
    int position, code;
  };
  // Positions run row by row from the top left, codes do not: 1 to 3 are the top row, 4 to 6 the
  // bottom row, 7 and 8 the middle left and right, and 0 the centre. Position 2 is missing here
  // because the load above covers it with code 3.
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{3, 7}, Case{4, 0}, Case{5, 8}, Case{6, 4}, Case{7, 5}, Case{8, 6}}) {
    corner->SetCorner(c.position);
    EXPECT_EQ(Saved(page, L"Align"), c.code) << "position " << c.position;
  }
}

TEST_F(SimplePageBehaviourTest, TheSymmetricFadeBorderCopiesTheLeftWidthToEverySide) {
  auto h = Loaded(3139, {{L"FadeBorderSymetrically", 0}, {L"FadeBorderLeft", 0}, {L"FadeBorderLeftValue", 25},
                         {L"FadeBorderTopValue", 5}, {L"FadeBorderRightValue", 6}, {L"FadeBorderBottomValue", 7}});
  auto& page = *h->page;
  // The left side was off. Switching the symmetric mode on has to turn it on as well, since its
  // width now stands for the whole border.
  Click(&page, 21046);
  EXPECT_TRUE(Checked(&page, 21042)) << "the left side is set";
  // The boxes and widths of the other three sides are locked, as they follow the left side; the
  // left width itself stays open for editing.
  for (const int id : {21047, 21044, 21039, 21048, 21045, 21040}) EXPECT_FALSE(Enabled(&page, id)) << id;
  EXPECT_TRUE(Enabled(&page, 21043));
  for (const wchar_t* key : {L"FadeBorderTopValue", L"FadeBorderRightValue", L"FadeBorderBottomValue"})
    EXPECT_EQ(Saved(page, key), 25) << key;
  Click(&page, 21046);
  EXPECT_TRUE(Enabled(&page, 21047));
  // The right width was 6 before the mode was switched on; that value is gone and the copied 25
  // remains.
  EXPECT_EQ(Saved(page, L"FadeBorderRightValue"), 25) << "clearing the mode keeps the copies";
}

// A profile browsed to is copied into the user's colour folder and chosen when it describes RGB
// colours; any other file is refused with a message and the profile stays.
TEST_F(SimplePageBehaviourTest, ABrowsedProfileServesOnlyWhenItDescribesRgbColours) {
  const fs::path ghostscript = "/usr/share/color/icc/ghostscript";
  const fs::path home = dir_ / "data";
  // As long as this lives, the user's data folder is the test's own, so the copied profile lands
  // under home / "icc" and not in the real user's folder.
  ScopedDataHome dataHome(home);
  fs::create_directories(dir_ / "elsewhere");
  // Placed outside the colour folder and under another name, so the path the page ends up with
  // shows that the file was copied and not merely referred to.
  fs::copy_file(ghostscript / "a98.icc", dir_ / "elsewhere" / "wide.icc");
  std::ofstream(dir_ / "elsewhere" / "not.icc") << "no profile";
  struct Case {
    fs::path browsed;
    bool refused;
    fs::path chosen;  // the profile the page then holds
  };
  const fs::path before = ghostscript / "srgb.icc";
  // There are two kinds of refusal: a readable profile for CMYK colours and a file that is no
  // profile at all.
  const Case cases[] = {{dir_ / "elsewhere" / "wide.icc", false, home / "icc" / "wide.icc"},
                        {ghostscript / "ps_cmyk.icc", true, before},
                        {dir_ / "elsewhere" / "not.icc", true, before}};
  for (const Case& c : cases) {
    auto h = Host(3113);
    for (const PageRow& r : TablePageRows())
      if (r.templateId == 3113) Fresh(queue_, r.row);
    // Starting from a known profile lets a refused choice show itself as no change.
    queue_.SetStringParam(0, L"Profile", filters_test::Wide(before).c_str());
    h->page->LoadFromElement(&queue_, 0, 0, 0);
    std::wstring message;
    // Queued before the click below, because that click does not return until the file dialog and
    // any message box after it have closed.
    null_host::WhenIdle([&] {
      const HWND files = ::GetActiveWindow();
      ::SetDlgItemTextW(files, kFileNameId, filters_test::Wide(c.browsed).c_str());
      ::SendDlgItemMessageW(files, IDOK, BM_CLICK, 0, 0);
      // The message box can open only after the file dialog has ended, so answering it is left to
      // a second idle call.
      null_host::WhenIdle([&] {
        const HWND box = ::GetActiveWindow();
        // With the sheet itself active again no message came up; the text stays empty, which is
        // what an accepted profile expects.
        if (box == ::GetAncestor(h->page->m_hWnd, GA_ROOT)) return;
        for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
          wchar_t line[512]{};
          ::GetWindowTextW(child, line, 512);
          // The box's children include its button as well as the message, so the longest text is
          // taken for the message.
          if (std::wcslen(line) > message.size()) message = line;
        }
        ::SendDlgItemMessageW(box, IDOK, BM_CLICK, 0, 0);
      });
    });
    Click(h->page.get(), 20885);
    EXPECT_EQ(message, c.refused ? Text(30751) : L"") << c.browsed;
    h->page->SaveToElement(&queue_, 0);
    const wchar_t* profile = nullptr;
    queue_.GetStringParam(0, L"Profile", &profile);
    EXPECT_EQ(fs::path(profile != nullptr ? profile : L""), c.chosen) << c.browsed;
  }
}

// The stops of the gradient map's block as the page writes it back.
std::vector<std::pair<COLORREF, unsigned>> StoredStops(CFilterQueue& queue) {
  void* block = nullptr;
  int length = 0;
  queue.GetBinaryParam(0, L"GradientMapColorPos", &block, &length);
  std::vector<std::pair<COLORREF, unsigned>> stops;
  const auto* records = static_cast<const GradientColorPos*>(block);
  // A record is 8 bytes, and the division drops an incomplete one at the end. Without a block the
  // result is empty.
  for (int i = 0; block != nullptr && i < length / 8; ++i) stops.emplace_back(records[i].color, records[i].pos);
  return stops;
}

TEST_F(SimplePageBehaviourTest, TheGradientMapLoadsWholeStopsInOrderAndWritesThemBack) {
  using Stops = std::vector<std::pair<COLORREF, unsigned>>;
  struct Case {
    std::vector<GradientColorPos> block;
    int length;  // bytes of the block given, -1 for none
    Stops written;
  };
  // No block and an empty block both give the black to white map. Twelve bytes hold one whole
  // record and half of another, so one stop is kept. In the damaged block the position 300 is cut
  // to 100 before sorting, which puts that stop last.
  const Case cases[] = {
      {{}, -1, {{RGB(0, 0, 0), 0}, {RGB(255, 255, 255), 100}}},
      {{}, 0, {{RGB(0, 0, 0), 0}, {RGB(255, 255, 255), 100}}},
      {{{RGB(1, 2, 3), 0}, {RGB(4, 5, 6), 100}}, 12, {{RGB(1, 2, 3), 0}}},
      {{{RGB(9, 9, 9), 0}, {RGB(40, 50, 60), 30}, {RGB(7, 7, 7), 100}}, 24,
       {{RGB(9, 9, 9), 0}, {RGB(40, 50, 60), 30}, {RGB(7, 7, 7), 100}}},
      // A damaged block: a position beyond the end and the stops out of order.
      {{{RGB(7, 7, 7), 300}, {RGB(9, 9, 9), 0}, {RGB(40, 50, 60), 30}}, 24,
       {{RGB(9, 9, 9), 0}, {RGB(40, 50, 60), 30}, {RGB(7, 7, 7), 100}}},
  };
  for (const Case& c : cases) {
    auto h = Loaded(3141, {});
    // A length of -1 leaves the parameter unset, which is a different case from storing a block of
    // 0 bytes.
    if (c.length >= 0) queue_.SetBinaryParam(0, L"GradientMapColorPos", c.block.data(), c.length);
    h->page->LoadFromElement(&queue_, 0, 0, 0);
    h->page->SaveToElement(&queue_, 0);
    EXPECT_EQ(StoredStops(queue_), c.written) << c.length;
  }
}

// With 88 stops the add button picks a colour for the 89th; with 89 it does nothing.
TEST_F(SimplePageBehaviourTest, TheGradientMapAddsNoStopBeyondItsLast) {
  struct Case {
    unsigned stops;
    bool picks;
    size_t after;
  };
  for (const Case c : {Case{88, true, 89}, Case{89, false, 89}}) {
    std::vector<GradientColorPos> block;
    // Spreads the stops over 0 to 100 in whole numbers: with 88 of them, stop 1 is at 100 / 87 = 1
    // and stop 87 at 100. The spacing is more than 1, so no two share a position.
    for (unsigned i = 0; i < c.stops; ++i) block.push_back({RGB(i, i, i), i * 100 / (c.stops - 1)});
    auto h = Loaded(3141, {});
    queue_.SetBinaryParam(0, L"GradientMapColorPos", block.data(), static_cast<int>(block.size() * 8));
    h->page->LoadFromElement(&queue_, 0, 0, 0);
    // Answers a colour picker that opens; disarmed once the click is over.
    auto armed = std::make_shared<bool>(true);
    bool picked = false;
    // The flag is shared by copy because with 89 stops no picker opens, and this call may still be
    // pending when the iteration ends.
    null_host::WhenIdle([armed, &picked, root = ::GetAncestor(h->page->m_hWnd, GA_ROOT)] {
      const HWND active = ::GetActiveWindow();
      // The flag is tested first: once disarmed, the call returns before it touches picked, which
      // may no longer exist by then.
      if (!*armed || active == nullptr || active == root) return;
      picked = true;
      ::SendDlgItemMessageW(active, IDOK, BM_CLICK, 0, 0);
    });
    // With 88 stops this returns only after the picker has been answered, so picked is settled
    // when the flag is cleared.
    Command(h->page.get(), 21089, BN_CLICKED);
    *armed = false;
    EXPECT_EQ(picked, c.picks) << c.stops;
    h->page->SaveToElement(&queue_, 0);
    EXPECT_EQ(StoredStops(queue_).size(), c.after) << c.stops;
  }
}

// The 16-bit depths are offered only while images keep 16 bits per channel; a stored depth no
// item carries leaves nothing selected, and a commit then writes -1.
TEST_F(SimplePageBehaviourTest, TheColourDepthsFollowTheSixteenBitOption) {
  struct Case {
    int allow, stored, written;
  };
  // The option is global to the process, so the old value is kept and put back after the loop; the
  // checks in the loop are non-fatal, so a failed one does not skip that.
  const int before = KimGetAllow16BitsPerChannel();
  for (const Case c : {Case{1, 48, 48}, Case{0, 48, -1}, Case{0, 35, 35}, Case{1, 16, 16}}) {
    // Set before the page is created and loaded, so that its list is filled under the option being
    // tested.
    KimSetAllow16BitsPerChannel(c.allow);
    auto h = Loaded(3109, {{L"BPP", c.stored}});
    const HWND list = Item(h->page.get(), 20870);
    std::vector<int> items;
    for (LRESULT i = 0; i < ::SendMessageW(list, CB_GETCOUNT, 0, 0); ++i)
      items.push_back(static_cast<int>(::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    // The lists are compared in order too: 48 comes first and 16 last when 16 bits per channel are
    // allowed.
    const std::vector<int> offered = c.allow ? std::vector<int>{48, 24, 35, 16} : std::vector<int>{24, 35};
    EXPECT_EQ(items, offered) << c.allow;
    EXPECT_EQ(Saved(*h->page, L"BPP"), c.written) << c.allow << " " << c.stored;
  }
  KimSetAllow16BitsPerChannel(before);
}

// In the filter dialog, showing another output column commits nothing; switching to or from the
// monochrome output reaches the element at once.
TEST_F(SimplePageBehaviourTest, MixChannelsCommitsOnlyASwitchOfTheMonochromeOutput) {
  Image source(Load(MakePhoto(dir_ / "a.png", "32x24")));
  CFilterDialog2 dialog(Owner(), 3144);
  const HIMAGE images[] = {source.Get()};
  dialog.AddImages(images, nullptr, nullptr, 1, 0, 0);
  struct Case {
    int chosen, inElement;
  };
  // The second number is what the element holds right after the choice. Columns 1 and 2 leave it
  // at 0, the monochrome output 3 is stored at once, and leaving it stores the new column, even if
  // that is 2.
  const Case cases[] = {{1, 0}, {2, 0}, {3, 3}, {0, 0}, {3, 3}, {2, 2}};
  std::vector<int> seen;
  WhenReady([&] { return dialog.GetActivePage() != nullptr; },
            [&] {
              CFilterPage2* page = dialog.GetActivePage();
              for (const Case& c : cases) {
                Choose(page, 21123, c.chosen);
                int method = -1;
                // Read straight from the dialog's own queue with no save in between, so what is
                // seen was committed by the choice itself.
                dialog.Queue().GetIntParam(0, L"Method", &method);
                seen.push_back(method);
              }
              ::PostMessageW(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
            });
  dialog.DoModal();
  std::vector<int> expected;
  for (const Case& c : cases) expected.push_back(c.inElement);
  EXPECT_EQ(seen, expected);
}

TEST_F(SimplePageBehaviourTest, VignettingWritesItsConstantsAndInvertsTheDiameterCheck) {
  // Gamma and AutoContrast get values other than the page's constants, so the last check shows
  // that saving replaces them and does not pass them through.
  auto h = Loaded(3158, {{L"UseDiameter", 1}, {L"Gamma", 55}, {L"AutoContrast", 1}});
  auto& page = *h->page;
  // The box means the opposite of UseDiameter, so 1 loads as cleared; the click checks it, which
  // stores 0 and enables 21180.
  EXPECT_FALSE(Checked(&page, 21177));
  Click(&page, 21177);
  EXPECT_TRUE(Enabled(&page, 21180));
  EXPECT_EQ(Saved(page, L"UseDiameter"), 0);
  for (const Setting& constant : {Setting{L"Gamma", 100}, Setting{L"AutoContrast", 0}, Setting{L"PreserveColors", 0}})
    EXPECT_EQ(Saved(page, constant.key), constant.value) << constant.key;
}

}  // namespace

namespace {

// The width and height ImageMagick reports for a file.
std::string IdentifiedSize(const fs::path& file) {
  // Gives the program's printed text, such as "40 61", and an empty string if it printed nothing,
  // which the caller checks for.
  return kelvo::test::RunProgram("/usr/bin/identify", {"-format", "%w %h", file.string()}).out;
}

// An angle set on the rotation page, typed or chosen as a preset, run as a one-element chain
// over a photo, turns it to the size ImageMagick's rotation gives.
TEST_F(SimplePageBehaviourTest, ARotationSetOnItsPageTurnsAPhotoToImageMagicksSize) {
  struct Case {
    float typed;
    int preset;  // clicked after typing, or 0
    const char* degrees;  // for ImageMagick
  };
  // Quarter turns only: at other angles the element's canvas is a few pixels smaller than
  // ImageMagick's, whose rotation by shearing pads it.
  const Case cases[] = {{-90, 0, "-90"}, {0, 22092, "270"}, {-20, 22093, "90"}, {45, 22091, "180"}};
  fs::create_directories(dir_ / "in");
  // The sides differ, so a quarter turn is visible in the size: 61 by 40 becomes 40 by 61, while a
  // half turn leaves it as it is.
  const fs::path photo = MakePhoto(dir_ / "in" / "x.png", "61x40");
  for (const Case& c : cases) {
    // The case's index is worked out from its address, which needs the loop to go by reference. A
    // folder for each case keeps an earlier result from being measured in place of a new one.
    const fs::path out = dir_ / ("out" + std::to_string(&c - cases));
    fs::create_directories(out);
    CFilterQueue queue;
    // The rotation stands at position 0, where the page is loaded and saved; the path element
    // after it sends the result to the case's folder.
    ASSERT_TRUE(LoadChainText(queue, L"Rotate | Path PPFolderR=1 PPFolder=" + filters_test::Wide(out)));
    auto h = Host(3151);
    auto& page = Table(*h);
    page.LoadFromElement(&queue, 0, 0, 0);
    page.Spin(L"Angle")->SetValue(c.typed);
    Command(&page, 22090, EN_CHANGE);
    // The preset replaces the typed angle: -20 followed by 22093 is saved as 90.
    if (c.preset != 0) Click(&page, c.preset);
    page.SaveToElement(&queue, 0);
    // One photo goes in, so exactly one result is expected, and it has to be 1 before the output
    // file is measured.
    ASSERT_EQ(RunChainOverFiles(queue, {filters_test::Wide(photo)}).saveResults, std::vector<int>{1});
    const fs::path turned = dir_ / "turned.png";
    ASSERT_EQ(kelvo::test::RunProgram("/usr/local/bin/convert", {photo.string(), "-rotate", c.degrees, turned.string()})
                  .exit_code,
              0);
    const std::string expected = IdentifiedSize(turned);
    // Without this, two failed measurements would both be empty and compare as equal.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(IdentifiedSize(out / "x.png"), expected) << "angle " << c.degrees;
  }
}

}  // namespace
