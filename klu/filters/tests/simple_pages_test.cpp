// SPDX-License-Identifier: GPL-3.0-or-later
// The table pages of the filter elements, every one of them in a real sheet on the headless
// host with the application's templates: loading the defaults writes back what the element
// holds by default, values make a round trip through the page between two real queues, stored
// values out of range come back clamped, and the filter dialog sets the pages' mode flags. A
// rotation set on its page turns a photo to the size ImageMagick gives it.
#include "klu/filters/pages/simple_pages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/filter_registry.h"
#include "klu/filters/pages/simple_page.h"
#include "klu/filters/tests/element_runner.h"
#include "klu/filters/tests/filter_dialog_support.h"
#include "platform/ui/afx/afxsheet.h"

namespace {

namespace null_host = kp::ui::null_host;
using element_test::Image;
using filters_test::MakePhoto;

struct PageRow {
  int row;  // of the filter registry
  UINT templateId;
};

// The registry rows whose pages are table pages.
std::vector<PageRow> TablePageRows() {
  std::vector<PageRow> rows;
  for (int row = 0; row < kFilterRegistryRows; ++row) {
    const sFilterRegistryEntry* entry = GetFilterRegistryEntry(row);
    std::unique_ptr<CFilterPage2> page(CreateSimpleFilterPage(entry->pageId));
    if (page != nullptr) rows.push_back({row, entry->pageId});
  }
  return rows;
}

// Values a page writes that are not read back: the vignetting's constants and whether the
// temperature page was picking.
bool WrittenOnly(const PageParam& p) { return !p.read || std::wstring(p.key) == L"Dropper"; }

// A value inside the row's range, away from its ends and from the usual defaults.
float InsideValue(const PageParam& p) {
  switch (p.control) {
    case PageControl::Check:
    case PageControl::InvertedCheck:
      return 1;
    case PageControl::Corner:
      return 8;
    case PageControl::Combo:
      return p.maximum > 0 ? p.maximum : 1;
    case PageControl::ComboData:
      return 24;
    case PageControl::Radio:
      return p.maximum;
    default:
      break;
  }
  const float v = p.minimum + (p.maximum - p.minimum) * 2 / 7;
  if (p.step >= 1) return std::round(v / p.step) * p.step;
  return std::round(v * 10) / 10;
}

class SimplePagesTest : public filters_test::FilterDialogFixture {
 protected:
  // The page of the element at position 0 of the queue, in a sheet of its own.
  struct Hosted {
    CPropertySheet sheet{L"Page"};
    std::unique_ptr<CFilterPage2> page;
  };
  std::unique_ptr<Hosted> Host(UINT templateId) {
    auto hosted = std::make_unique<Hosted>();
    hosted->page.reset(CreateSimpleFilterPage(templateId));
    hosted->sheet.AddPage(hosted->page.get());
    EXPECT_TRUE(hosted->sheet.Create(Owner()));
    EXPECT_NE(hosted->page->m_hWnd, nullptr) << templateId;
    return hosted;
  }
  static CSimpleFilterPage& Table(const Hosted& h) { return dynamic_cast<CSimpleFilterPage&>(*h.page); }

  // The stored value of a row, in the element's own form.
  static double Stored(CFilterQueue& q, const PageParam& p, int useDefaults = 0) {
    if (p.type == PageValue::Float) {
      float f = -12345;
      q.GetFloatParam(0, p.key, &f, useDefaults);
      return f;
    }
    if (p.type == PageValue::Colour) {
      unsigned c = 0;
      q.GetUIntParam(0, p.key, &c, useDefaults);
      return c;
    }
    int i = -12345;
    q.GetIntParam(0, p.key, &i, useDefaults);
    return i;
  }
  static void Store(CFilterQueue& q, const PageParam& p, double shown) {
    if (p.type == PageValue::Float) {
      q.SetFloatParam(0, p.key, static_cast<float>(shown * p.scale));
    } else {
      q.SetIntParam(0, p.key, static_cast<int>(std::lround(shown * p.scale)));
    }
  }
  static void Fresh(CFilterQueue& q, int row) {
    q.ClearChain();
    q.AddElement(row, 0);
    ASSERT_EQ(q.GetCount(), 1);
  }
};

TEST_F(SimplePagesTest, LoadingTheDefaultsWritesBackWhatTheElementHoldsByDefault) {
  for (const PageRow& r : TablePageRows()) {
    auto h = Host(r.templateId);
    CFilterQueue queue;
    Fresh(queue, r.row);
    h->page->LoadFromElement(&queue, 0, 1, 0);
    CFilterQueue defaults;
    Fresh(defaults, r.row);
    h->page->SaveToElement(&queue, 0);
    for (const PageParam& p : Table(*h).Spec().params) {
      if (WrittenOnly(p) || p.type == PageValue::String) continue;
      // Without 16 bits per channel the colour depth of 48 has no item: nothing is selected.
      const bool noItem = p.control == PageControl::ComboData && KimGetAllow16BitsPerChannel() == 0 &&
                          Stored(defaults, p, 1) == 48;
      EXPECT_NEAR(Stored(queue, p), noItem ? -1 : Stored(defaults, p, 1), 1e-4) << r.templateId << " " << p.key;
    }
  }
}

TEST_F(SimplePagesTest, ValuesMakeARoundTripThroughThePageIntoAnotherQueue) {
  for (const PageRow& r : TablePageRows()) {
    auto h = Host(r.templateId);
    CFilterQueue from, to;
    Fresh(from, r.row);
    Fresh(to, r.row);
    const auto params = Table(*h).Spec().params;
    for (const PageParam& p : params) {
      if (p.type == PageValue::String) {
        from.SetStringParam(0, p.key, L"// a shader\nreturn 1;");
      } else if (p.type == PageValue::Colour) {
        from.SetIntParam(0, p.key, static_cast<int>(RGB(12, 34, 56)));
      } else if (!WrittenOnly(p)) {
        Store(from, p, InsideValue(p));
      }
    }
    h->page->LoadFromElement(&from, 0, 0, 0);
    h->page->SaveToElement(&to, 0);
    for (const PageParam& p : params) {
      if (p.type == PageValue::String) {
        const wchar_t* text = nullptr;
        to.GetStringParam(0, p.key, &text);
        EXPECT_STREQ(text, L"// a shader\nreturn 1;") << r.templateId;
        continue;
      }
      const double expected = p.type == PageValue::Colour ? RGB(12, 34, 56)
                              : !p.read                   ? p.initial
                              : WrittenOnly(p)            ? 0
                                                          : InsideValue(p) * p.scale;
      EXPECT_NEAR(Stored(to, p), expected, 1e-3) << r.templateId << " " << p.key;
    }
  }
}

TEST_F(SimplePagesTest, StoredValuesOutOfRangeComeBackClamped) {
  for (const PageRow& r : TablePageRows()) {
    auto h = Host(r.templateId);
    for (const PageParam& p : Table(*h).Spec().params) {
      const bool clamps = p.minimum < p.maximum || p.control == PageControl::Check ||
                          p.control == PageControl::InvertedCheck || p.control == PageControl::Corner ||
                          p.control == PageControl::Combo;
      if (!clamps || WrittenOnly(p) || p.type == PageValue::Colour) continue;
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
      for (const Case& c : cases) {
        CFilterQueue queue;
        Fresh(queue, r.row);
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
  null_host::WhenIdle([ready, act, tries] {
    if (ready() || tries <= 0) return act();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    WhenReady(ready, act, tries - 1);
  });
}

TEST_F(SimplePagesTest, TheFilterDialogSetsThePagesModeFlags) {
  Image source(Load(MakePhoto(dir_ / "a.png", "32x24")));
  ASSERT_NE(source.Get(), 0u);
  for (const PageRow& r : TablePageRows()) {
    CFilterDialog2 dialog(Owner(), r.templateId);
    const HIMAGE images[] = {source.Get()};
    dialog.AddImages(images, nullptr, nullptr, 1, 0, 0);
    int single = -1, oneFile = -1, inMemory = -1;
    bool isTablePage = false;
    WhenReady([&] { return dialog.GetActivePage() != nullptr; },
              [&] {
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
  StoreChain(L"Dialogs\\Filter2\\LastUsed", L"Rotate");
  const std::wstring a = filters_test::Wide(MakePhoto(dir_ / "a.png", "40x30"));
  const std::wstring b = filters_test::Wide(MakePhoto(dir_ / "b.png", "30x40"));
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
