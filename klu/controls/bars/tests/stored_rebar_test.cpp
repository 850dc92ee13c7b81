// SPDX-License-Identifier: GPL-3.0-or-later
// The module rebar: its band order, widths, row breaks and hidden states written at destroy
// and read back with the sqlite3 program, a restore that gives the saved layout back, the
// layouts it ignores, and the raised edges it paints in a colour scheme.
#include "klu/controls/bars/stored_rebar.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/controls/bars/tests/hive_values.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/control_pixels.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/gdi/draw.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

constexpr char kRoot[] = "Software\\KelvoStoredRebarTest";
constexpr wchar_t kKey[] = L"Bands";

struct Band {
  UINT id;
  UINT cx;
  bool lineBreak;
  bool hidden;
  bool operator==(const Band&) const = default;
};

class StoredRebarTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaSetRegRoot(kRoot);
    KbaDeleteRegKeyRecursiveW(kKey, 0);
    theThemeManager.Initialize(3, 0, 100, 0);
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 600, 200, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
  }
  void TearDown() override {
    rebar_.reset();
    parent_.Detach();
    DestroyWindow(owner_);
    theThemeManager.Release();
  }
  // A rebar with the bands 11, 12 and 13 inserted in that order, 100, 80 and 120 wide.
  void Make() {
    rebar_ = std::make_unique<CKReBarCtrl>();
    rebar_->registryKey = kKey;
    ASSERT_TRUE(rebar_->Create(RECT{0, 0, 600, 60}, &parent_, 40));
    for (UINT id : {11u, 12u, 13u}) {
      REBARBANDINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = RBBIM_ID | RBBIM_SIZE | RBBIM_STYLE | RBBIM_CHILDSIZE;
      info.wID = id;
      info.cx = 100 + (id == 12 ? -20 : id == 13 ? 20 : 0);
      info.cyMinChild = 22;
      ASSERT_TRUE(rebar_->InsertBand(static_cast<UINT>(-1), &info));
    }
  }
  std::vector<Band> Bands() const {
    std::vector<Band> bands;
    for (UINT i = 0; i < rebar_->GetBandCount(); ++i) {
      REBARBANDINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = RBBIM_ID | RBBIM_SIZE | RBBIM_STYLE;
      rebar_->GetBandInfo(i, &info);
      bands.push_back({info.wID, info.cx, (info.fStyle & RBBS_BREAK) != 0, (info.fStyle & RBBS_HIDDEN) != 0});
    }
    return bands;
  }
  void SetBand(UINT index, UINT cx, bool lineBreak) {
    REBARBANDINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = RBBIM_SIZE | RBBIM_STYLE;
    rebar_->GetBandInfo(index, &info);
    info.cx = cx;
    info.fStyle = lineBreak ? info.fStyle | RBBS_BREAK : info.fStyle & ~RBBS_BREAK;
    rebar_->SetBandInfo(index, &info);
  }

  null_host::Scope host_;
  null_host::MessageLog log_{L"RebarOwner"};
  HWND owner_ = nullptr;
  CWnd parent_;
  std::unique_ptr<CKReBarCtrl> rebar_;
};

TEST_F(StoredRebarTest, CreatesWithTheModuleRebarStyle) {
  Make();
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(rebar_->m_hWnd, GWL_STYLE)), 0x5600464Cu);
}

TEST_F(StoredRebarTest, DestroyWritesTheLayoutAndRestoreGivesItBack) {
  Make();
  rebar_->MoveBand(0, 2);  // 12, 13, 11
  SetBand(1, 150, true);   // 13 begins the second row
  rebar_->ShowBand(2, FALSE);
  const std::vector<Band> saved = Bands();
  ASSERT_EQ(saved[0].id, 12u);
  ASSERT_TRUE(saved[2].hidden);
  rebar_->DestroyWindow();

  const std::map<std::string, int> stored = StoredDwords("KelvoStoredRebarTest", "Bands");
  const std::map<std::string, int> expected = {
      {"BandCount", 3}, {"ID_0", 12}, {"cx_0", static_cast<int>(saved[0].cx)}, {"BreakLine_0", 0}, {"Hidden_0", 0},
      {"ID_1", 13},     {"cx_1", 150}, {"BreakLine_1", 1}, {"Hidden_1", 0},
      {"ID_2", 11},     {"cx_2", static_cast<int>(saved[2].cx)}, {"BreakLine_2", 0}, {"Hidden_2", 1}};
  EXPECT_EQ(stored, expected);

  Make();
  rebar_->RestoreBands(13);
  std::vector<Band> restored = Bands();
  // Order, widths and the row break come back; a restore hides no band.
  ASSERT_EQ(restored.size(), 3u);
  EXPECT_FALSE(restored[2].hidden);
  restored[2].hidden = true;
  EXPECT_EQ(restored, saved);
}

// Layouts the restore ignores: band 13 stored first of 13, 12, 11, or at position 50 after
// bands that no longer exist.
TEST_F(StoredRebarTest, LayoutsWithoutTheRequiredBandKeepTheInsertedOrder) {
  struct Case {
    const char* what;
    int requiredId;
    int storedCount;  // BandCount as stored
    int positionOf13; // where band 13 is stored
  };
  const Case cases[] = {
      {"no key at all", 13, 0, 0},
      {"a layout saved before band 14 existed", 14, 3, 0},
      {"a count above 50 is read as 50, so band 13 stored at 50 is not seen", 13, 60, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KbaDeleteRegKeyRecursiveW(kKey, 0);
    if (c.storedCount > 0) {
      KbaSaveRegIntW(kKey, L"BandCount", c.storedCount, 0);
      for (int i = 0; i <= c.positionOf13 || i < 3; ++i) {
        const int id = i == c.positionOf13 ? 13 : c.positionOf13 == 0 ? 13 - i : 999;
        KbaSaveRegIntW(kKey, (L"ID_" + std::to_wstring(i)).c_str(), id, 0);
        KbaSaveRegIntW(kKey, (L"cx_" + std::to_wstring(i)).c_str(), 40, 0);
      }
    }
    Make();
    rebar_->RestoreBands(c.requiredId);
    const std::vector<Band> bands = Bands();
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0].id, 11u);
    EXPECT_EQ(bands[0].cx, 100u);
    EXPECT_EQ(bands[2].id, 13u);
    rebar_->DestroyWindow();
    rebar_.reset();
  }
}

TEST_F(StoredRebarTest, AStoredIdThatTheRebarDoesNotHaveIsSkipped) {
  KbaSaveRegIntW(kKey, L"BandCount", 2, 0);
  KbaSaveRegIntW(kKey, L"ID_0", 77, 0);
  KbaSaveRegIntW(kKey, L"cx_0", 60, 0);
  KbaSaveRegIntW(kKey, L"ID_1", 13, 0);
  KbaSaveRegIntW(kKey, L"cx_1", 90, 0);
  Make();
  rebar_->RestoreBands(-1);
  const std::vector<Band> bands = Bands();
  EXPECT_EQ(bands[0], (Band{13, 90, false, false}));
  EXPECT_EQ(bands[1], (Band{11, 100, false, false})) << "band 77's width goes to no band";
  EXPECT_EQ(bands[2].id, 12u);
}

// The face comes with the erase; the paint must still end the whole update, frame included,
// or the window is sent WM_PAINT without end.
TEST_F(StoredRebarTest, InAColourSchemeAPaintLeavesNoUpdatePending) {
  Make();
  rebar_->useScheme = 1;
  RedrawWindow(rebar_->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  MSG pending{};
  EXPECT_FALSE(PeekMessageW(&pending, rebar_->m_hWnd, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(StoredRebarTest, InAColourSchemeTheEraseDrawsRaisedEdgesAroundTheBarAndEachBand) {
  Make();
  rebar_->useScheme = 1;
  RECT client{};
  rebar_->GetClientRect(&client);
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(TRUE);
  const std::vector<COLORREF> pixels =
      control_pixels::PixelsAfter(SIZE{client.right, client.bottom}, client, [&](HDC dc) {
        EXPECT_EQ(SendMessageW(rebar_->m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
      });
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * client.right + x)]; };
  EXPECT_EQ(at(0, 0), scheme.clrHighlight);
  EXPECT_EQ(at(client.right - 1, client.bottom - 1), scheme.clrShadow);
  RECT band{}, borders{};
  rebar_->GetRect(2, &band);
  rebar_->GetBandBorders(2, &borders);
  // The last band's frame (drawn over its neighbour's): its left edge one pixel out, its right three.
  const int top = band.top - borders.top, bottom = band.bottom + borders.bottom;
  EXPECT_EQ(at(band.left - 1, (top + bottom) / 2), scheme.clrHighlight);
  EXPECT_EQ(at(band.right + 2, (top + bottom) / 2), scheme.clrShadow);
  // In scheme 0 without a tool-bar background the erase gives the face the control paints, which
  // the bars in its bands take as their own background.
  rebar_->useScheme = 0;
  const std::vector<COLORREF> classic =
      control_pixels::PixelsAfter(SIZE{client.right, client.bottom}, client, [&](HDC dc) {
        EXPECT_EQ(SendMessageW(rebar_->m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
      });
  EXPECT_EQ(classic[static_cast<size_t>(client.bottom / 2 * client.right + client.right / 2)],
            GetSysColor(COLOR_BTNFACE));
}

}  // namespace
