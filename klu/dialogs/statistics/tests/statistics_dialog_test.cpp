// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics graph and dialog on the headless host: each of the three graph kinds paints
// its golden picture (with KELVO_WRITE_GOLDENS set to a folder the pictures are written there
// instead, to be looked at and copied into tests/data); the dialog offers the timeline only
// with "ShowAllSettings", recomputes the classes when the field changes and keeps its choices
// on Cancel as on OK.
#include "klu/dialogs/statistics/statistics_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/registry.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/tests/language_module.h"
#include "platform/com/unknown.h"
#include "platform/gdi/blit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/photo_tools.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

namespace {

// Tests the graph alone and then the whole dialog, both on a host without a screen. The graph
// tests put fixed classes into a control, read its pixels back and compare them with a decoded
// picture. The dialog tests run the modal loop on two tagged photos and act on the window from an
// idle callback. What the dialog stored is then read straight from the registry, so this key must
// match the one the dialog uses.
constexpr wchar_t kKey[] = L"Dialogs\\Statistics";
constexpr uint64_t kMay1 = 133589952000000000ull;  // 2024-05-01 00:00
constexpr uint64_t kHour = 36000000000ull;

// Collects the pixels row by row from the top as three bytes each, without padding. This is the
// headerless layout that the converter reads and writes as "rgb:", so both sides can be compared
// byte for byte.
std::string ShownRgb(HWND hwnd) {
  RECT client{};
  ::GetClientRect(hwnd, &client);
  const HDC dc = ::GetDC(hwnd);
  std::string rgb;
  for (int y = 0; y < client.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) {
      const COLORREF c = ::GetPixel(dc, x, y);
      rgb += {static_cast<char>(GetRValue(c)), static_cast<char>(GetGValue(c)), static_cast<char>(GetBValue(c))};
    }
  }
  ::ReleaseDC(hwnd, dc);
  return rgb;
}

// Twelve photos in six classes. The counts of the time points add up to the class count, except
// for the empty class, whose photo has no capture time.
StatisticsClassList Lenses() {
  return {{L"50 mm", 4, 50, {{kMay1, 1}, {kMay1 + 30 * 24 * kHour, 3}}},
          {L"35 mm", 3, 35, {{kMay1 + 10 * 24 * kHour, 2}, {kMay1 + 12 * 24 * kHour, 1}}},
          {L"85 mm", 2, 85, {{kMay1 + 60 * 24 * kHour, 2}}},
          {L"", 1, 0, {}},
          {L"24 mm", 1, 24, {{kMay1 + 90 * 24 * kHour, 1}}},
          {L"200 mm", 1, 200, {{kMay1 + 200 * 24 * kHour, 1}}}};
}

// Shares of twelve photos in 1/10000, as the dialog hands them over.
StatisticsClassList LensShares() {
  StatisticsClassList classes = Lenses();
  // 4, 3, 2 and 1 photos become 3333, 2500, 1667 and 833. The time points keep counting photos.
  for (auto& c : classes) c.count = static_cast<int>(std::lround(c.count / 12.0 * 10000));
  return classes;
}

class StatisticsGraph : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 460, nullptr,
                                nullptr));
    ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 10, 10, 640, 400, owner_.m_hWnd,
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(22682)), nullptr, nullptr);
    // The placeholder has to exist by now, as the graph takes over its place and id.
    ASSERT_TRUE(graph_.CreateFromPlaceholder(&owner_, 22682, TRUE));
  }
  void TearDown() override {
    // The child goes before its parent, while both objects still hold valid windows.
    graph_.DestroyWindow();
    owner_.DestroyWindow();
  }

  // Declared first, so the host exists before the windows and is destroyed after them.
  null_host::Scope host_;
  const KluLanguageModule texts_;
  CWnd owner_;
  CStatisticsCtrl graph_{0, 5};
};

TEST_F(StatisticsGraph, EachKindPaintsItsGolden) {
  EXPECT_EQ(::GetDlgItem(owner_.m_hWnd, 22682), graph_.m_hWnd) << "the graph takes the placeholder's id";
  const struct {
    int kind;
    const char* name;
  } kinds[] = {{0, "statistics_bars"}, {1, "statistics_pie"}, {2, "statistics_timeline"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    graph_.graphKind = k.kind;
    graph_.FreeClasses();
    // Limiting and ordering rework the list, so each kind gets a freshly built one.
    graph_.SetClasses(LensShares(), 0);
    ASSERT_EQ(graph_.Classes().size(), 5u) << "past five classes the smallest merge into one";
    // The two merged classes, 24 mm and 200 mm, make 833 + 833 = 1666. That is just below the 1667
    // of 85 mm and above the 833 of the empty class, which puts the merged class fourth.
    EXPECT_EQ(graph_.Classes()[3].text, L"Others");
    ::InvalidateRect(graph_.m_hWnd, nullptr, FALSE);
    ::UpdateWindow(graph_.m_hWnd);
    RECT client{};
    ::GetClientRect(graph_.m_hWnd, &client);
    const std::string shown = ShownRgb(graph_.m_hWnd);
    // The raw file carries no dimensions, so the converter must be told them.
    const std::string size = std::to_string(client.right) + "x" + std::to_string(client.bottom);
    const fs::path raw = kelvo::test::MakeTempDir("graph") / (std::string(k.name) + ".rgb");
    kelvo::test::WriteFileBytes(raw, shown);
    const fs::path golden = kelvo::test::SourceDir() / "klu/dialogs/statistics/tests/data" / (std::string(k.name) + ".png");
    if (const char* write = std::getenv("KELVO_WRITE_GOLDENS")) {
      const auto made = kelvo::test::RunProgram("/usr/bin/convert", {"-size", size, "-depth", "8", "rgb:" + raw.string(),
                                                                     (fs::path(write) / golden.filename()).string()});
      EXPECT_EQ(made.exit_code, 0) << made.err;
      // A run that writes pictures compares nothing, so its success says nothing about the
      // existing ones.
      continue;
    }
    const auto decoded = kelvo::test::RunProgram("/usr/bin/convert", {golden.string(), "-depth", "8", "rgb:-"});
    ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
    // Must stop the test on a mismatch: the loop below uses the same offsets in both strings, and
    // compare throws when an offset lies past the end.
    ASSERT_EQ(decoded.out.size(), shown.size());
    size_t differing = 0;
    // Steps by whole pixels, so a pixel that is off in all three channels counts once.
    for (size_t i = 0; i < shown.size(); i += 3) differing += shown.compare(i, 3, decoded.out, i, 3) != 0;
    EXPECT_EQ(differing, 0u) << "pixels that differ from " << golden;
  }
}

class StatisticsDialog : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    // The root is switched before the deletion, so that the deletion and the choices saved later
    // apply to the test's own settings.
    KbaSetRegRoot("Software\\KelvoStatisticsDialogTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    const fs::path first = dir_ / "a.jpg";
    MakeTaggedPhoto(first, {"-Model=Alpha", "-FNumber=2.8"});
    const fs::path second = dir_ / "b.jpg";
    // Same aperture but another model than the first photo, so the number of classes shows which
    // field was counted.
    MakeTaggedPhoto(second, {"-Model=Beta", "-FNumber=2.8"});
    for (const auto& path : {first, second}) {
      items_.emplace_back();
      items_.back().Attach(KdaCreateShellItem(context_, kp::Utf8ToWide(path.string()).c_str(), 0));
      raw_.push_back(items_.back().Get());
    }
  }
  void TearDown() override {
    // The raw pointers are borrowed from items_, so they go first, and the items are released
    // before the base class shuts down.
    raw_.clear();
    items_.clear();
    KbaSaveRegBOOLW(L"", L"ShowAllSettings", 0, 0);
    StartedMediaTest::TearDown();
    fs::remove_all(dir_);
  }
  // The action must be queued before DoModal, which does not return until the dialog ends. For the
  // same reason the action itself has to close the dialog. The captured references stay valid
  // because DoModal returns before they go out of scope.
  INT_PTR Run(const std::function<void(CStatisticsDlg&, HWND)>& act) {
    CStatisticsDlg dialog(nullptr);
    dialog.items = raw_.data();
    dialog.itemCount = static_cast<int>(raw_.size());
    null_host::WhenIdle([&] { act(dialog, ::GetActiveWindow()); });
    return dialog.DoModal();
  }
  static int Entries(HWND dialog, int id) {
    return static_cast<int>(::SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0));
  }
  // Setting the selection by message does not notify the parent, so the notification a user's
  // choice would cause is sent by hand.
  static void Choose(HWND dialog, int id, int index) {
    ::SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  }
  static std::vector<std::wstring> Texts(const CStatisticsDlg& dialog) {
    std::vector<std::wstring> texts;
    // Graph() is not const, hence the cast; the classes are just read.
    for (const auto& c : const_cast<CStatisticsDlg&>(dialog).Graph().Classes()) texts.push_back(c.text);
    return texts;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("statistics_dialog");
  const KluLanguageModule texts_;
  std::vector<kp::ComPtr<IKdaItem>> items_;
  std::vector<IKdaItem*> raw_;
};

TEST_F(StatisticsDialog, OffersTheTimelineOnlyWithAllSettingsShown) {
  for (const int all : {0, 1}) {
    // Saved before the dialog opens, as OnInitDialog reads the setting once while building the
    // list.
    KbaSaveRegBOOLW(L"", L"ShowAllSettings", all, 0);
    // Stays -1 if the action never runs, which neither expected count would match.
    int kinds = -1;
    Run([&](CStatisticsDlg&, HWND dialog) {
      kinds = Entries(dialog, CStatisticsDlg::kGraphKindId);
      ::SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(kinds, all ? 3 : 2) << "ShowAllSettings " << all;
  }
}

TEST_F(StatisticsDialog, RecomputesWhenTheFieldChangesAndKeepsTheChoicesOnCancel) {
  std::vector<std::wstring> byAperture, byModel;
  const INT_PTR result = Run([&](CStatisticsDlg& dialog, HWND window) {
    byAperture = Texts(dialog);
    const HWND data = ::GetDlgItem(window, CStatisticsDlg::kDataId);
    for (int i = 0; i < Entries(window, CStatisticsDlg::kDataId); ++i) {
      // Looks the field up by its id, because unnamed fields are left out and positions may shift.
      if (::SendMessageW(data, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 36) Choose(window, CStatisticsDlg::kDataId, i);
    }
    Choose(window, CStatisticsDlg::kGraphKindId, 0);
    byModel = Texts(dialog);
    ::SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(result, IDCANCEL);
  // The default field gives both photos the same 2.8, hence a single class.
  EXPECT_EQ(byAperture.size(), 1u);
  // Both models have half the photos and the numeric value 0, so the text settles the order.
  EXPECT_EQ(byModel, (std::vector<std::wstring>{L"Alpha", L"Beta"}));
  // The default of -1 differs from the expected values, so a choice that was not saved would show
  // up here.
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"Data", -1, -100, 1000, 0), 36);
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"Graph", -1, -100, 1000, 0), 0);
  // The count was not touched, so this checks that the initial 10 comes back unchanged from the
  // edit field.
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"Count", -1, -100, 1000, 0), 10);
}

}  // namespace
