// SPDX-License-Identifier: GPL-3.0-or-later
// The status texts on a real page document and view, in millimetres, inches and points: what
// reaches each pane of the process's status-bar group.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "kba/orv_progress.h"
#include "kba/vector/tools/tests/creation_fixture.h"
#include "kba/vector/tools/tool_status_text.h"

namespace kelvo::test {
namespace {

// The last text each pane was handed.
class Panes final : public COrvUnknown<IOrvUICtrlObject, IID_IOrvUICtrlObject> {
 public:
  HRESULT StateChanged(uint32_t, uint32_t, uint32_t) override { return S_OK; }
  // The item is the pane's number and the value the address of its text. The text is copied, so a
  // test can read it after the caller's buffer is gone; a null value is kept as "(null)", which
  // tells it from an empty text.
  HRESULT Invoke(uint32_t, uint32_t item, intptr_t value) override {
    texts[item] = value ? reinterpret_cast<const char*>(value) : "(null)";
    return S_OK;
  }
  HRESULT Query(uint32_t, uint32_t, intptr_t) override { return S_FALSE; }
  std::map<uint32_t, std::string> texts;
};

// The unit ids of millimetres, inches and points.
constexpr GUID kMillimetres{0x83D40FBF, 0x18B7, 0x11D2, {0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60}};
constexpr GUID kInches{0x83D40FC1, 0x18B7, 0x11D2, {0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60}};
constexpr GUID kPoints{0x83D40FC2, 0x18B7, 0x11D2, {0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60}};

// One Panes object stands behind panes 1 to 3 of the group, and the status text under test is told
// of the real document and view only through events.
class ToolStatusTextTest : public CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    ASSERT_EQ(ui_manager_->RegisterGroup(&GUID_UIProgress, 4, nullptr, 1, &status_group_), S_OK);
    panes_ = new Panes;
    // The fixture's own reference keeps the texts readable for the whole test; TearDown gives it
    // back after the group is unregistered.
    panes_->AddRef();
    for (uint32_t pane = 1; pane <= 3; ++pane) ui_manager_->SetControl(status_group_, pane, panes_);
    ASSERT_EQ(document_->GetVirtualLayers(&layers_), S_OK);
    SetOrigin({0, 0});
    status_ = new CToolStatusText;
  }
  // Runs even when an assertion in SetUp has stopped it halfway, hence the null checks. The status
  // text goes first, while the document, the view and the panes still stand, and the base teardown
  // last, since ui_manager_ is used until then.
  void TearDown() override {
    delete status_;
    if (layers_) layers_->Release();
    if (panes_) {
      ui_manager_->UnregisterGroup(status_group_);
      panes_->Release();
    }
    CreationTest::TearDown();
  }
  // Sends the start event with the document and, when asked, the active-view event. Leaving out
  // the second gives a status text that knows its document but no view.
  void Attach(bool with_view) {
    tagORVTOOLSTART start{};
    start.size = sizeof start;
    start.document = document_;
    status_->OnEvent(13, &start);
    tagORVEVENT_VIEW active{sizeof active, 0, view_};
    if (with_view) status_->OnEvent(421, &active);
  }
  // The property's value is the address of the GUID carried in a 64-bit integer, not the GUID
  // itself.
  void SetUnit(const GUID& unit) {
    uint32_t id = kLayerUnit;
    int64_t value = reinterpret_cast<intptr_t>(&unit);
    ASSERT_EQ(layers_->Properties(1, kLayerPageSetup, &id, &value, 1), S_OK);
  }
  void SetOrigin(POINT origin) {
    uint32_t id = kLayerSheetOrigin;
    int64_t value = reinterpret_cast<intptr_t>(&origin);
    ASSERT_EQ(layers_->Properties(1, kLayerPageSetup, &id, &value, 1), S_OK);
  }
  // A pane that was never written reads as an empty string. Texts stay until overwritten, so a
  // check must follow the call that writes its pane.
  std::string Pane(uint32_t pane) { return panes_->texts[pane]; }

  uint32_t status_group_ = 0;
  Panes* panes_ = nullptr;
  IOrvVirtualLayers* layers_ = nullptr;
  CToolStatusText* status_ = nullptr;
};

TEST_F(ToolStatusTextTest, PositionSizeAndValueInTheDocumentsUnit) {
  Attach(true);
  struct Case {
    const GUID* unit;
    std::string position, size, value, no_position;
  };
  // Lengths come in thousandths of a millimetre: 12700 is 12.70 mm, 0.500 in or 36.00 pt. Inches
  // show three decimals, the other units two, so 254 reads 0.25 mm but 0.010 in. Numbers are
  // padded to five characters, which gives the two spaces before 0.25.
  const Case cases[] = {
      {&kMillimetres, "x: 12.70 mm, y: 25.40 mm", "dx: -2.54 mm, dy: 254.00 mm", "Value:  0.25 mm",
       "x: ----.--- mm, y: ----.--- mm"},
      {&kInches, "x: 0.500 in, y: 1.000 in", "dx: -0.100 in, dy: 10.000 in", "Value: 0.010 in",
       "x: ----.--- in, y: ----.--- in"},
      {&kPoints, "x: 36.00 pt, y: 72.00 pt", "dx: -7.20 pt, dy: 720.00 pt", "Value:  0.72 pt",
       "x: ----.--- pt, y: ----.--- pt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    // The unit changes after the attach, so the status text has to follow the document's present
    // setting rather than one read at the start.
    SetUnit(*c.unit);
    status_->ShowPosition(12700, 25400);
    EXPECT_EQ(Pane(1), c.position);
    status_->ShowSize(-2540, 254000);
    EXPECT_EQ(Pane(2), c.size);
    status_->ShowValue(254);
    EXPECT_EQ(Pane(3), c.value);
    status_->ShowNoPosition();
    EXPECT_EQ(Pane(1), c.no_position);
  }
  // Positions count from the origin; sizes do not.
  SetUnit(kMillimetres);
  // With this origin x is 12700 - 2540 = 10160, or 10.16 mm, and y is 25400 + 2540 = 27940, or
  // 27.94 mm.
  SetOrigin({2540, -2540});
  status_->ShowPosition(12700, 25400);
  EXPECT_EQ(Pane(1), "x: 10.16 mm, y: 27.94 mm");
  status_->ShowNoSize();
  EXPECT_EQ(Pane(2), "dx: ----.--- mm, dy: ----.--- mm");
}

TEST_F(ToolStatusTextTest, WithoutAViewPositionAndSizeShowDashesAndAnglesLoseTheirSign) {
  Attach(false);
  status_->ShowPosition(100, 100);
  EXPECT_EQ(Pane(1), "---");
  status_->ShowSize(100, 100);
  EXPECT_EQ(Pane(2), "---");
  // The angle needs no view: -30.26 loses its sign and rounds to 30.3.
  status_->ShowAngle(-30.26f);
  EXPECT_EQ(Pane(3), "Angle: 30.3 degrees");
  status_->ShowAngle(7.0f);
  EXPECT_EQ(Pane(3), "Angle: 7.0 degrees");
}

TEST_F(ToolStatusTextTest, TheSelectionIsDescribedByItsKindsAndLayer) {
  Attach(true);
  SetUnit(kMillimetres);
  status_->ShowSelection();
  EXPECT_EQ(Pane(2), "dx: ----.--- mm, dy: ----.--- mm") << "nothing selected";
  EXPECT_EQ(Pane(3), "---");
  const auto summary = [](int32_t n, std::initializer_list<std::pair<int, int>> kinds, int32_t groups = 0) {
    tagSELECTIONINFO info{};
    info.size = sizeof info;
    // The bottom lies below the top, so bottom minus top is -2540; the pane is still expected to
    // show a positive 2.54 mm.
    info.bounds = RECT{0, 0, 25400, -2540};
    info.top_level = info.count = n;
    info.top_groups = groups;
    info.layer = 0;
    for (const auto& [kind, count] : kinds) info.type_totals[kind] = count;
    return info;
  };
  struct Case {
    tagSELECTIONINFO info;
    std::string text;
  };
  // A single kind gives its own name, two kinds together give "Objects". The name stays plural for
  // one object, and kind 10 reads "Blends" even though it is counted in top_groups.
  const Case cases[] = {
      {summary(3, {{1, 3}}), "3x Rectangles on "},
      {summary(2, {{1, 1}, {2, 1}}), "2x Objects on "},
      {summary(1, {{6, 1}}), "1x Texts on "},
      {summary(1, {{5, 1}}), "1x Bitmaps on "},
      {summary(2, {{8, 2}}, 2), "2x Groups on "},
      {summary(1, {{10, 1}}, 1), "1x Blends on "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    status_->ShowSelectionSummary(&c.info);
    EXPECT_EQ(Pane(2), "dx: 25.40 mm, dy:  2.54 mm");
    // A search allowed to match only at position 0 is a prefix test; the layer's name itself is
    // left open.
    EXPECT_EQ(Pane(3).rfind(c.text, 0), 0u) << Pane(3);
    EXPECT_GT(Pane(3).size(), c.text.size()) << "the layer's name follows";
  }
  // With objects on several layers there is no one layer to name, so the " on " part must be
  // missing too.
  tagSELECTIONINFO mixed = summary(2, {{1, 2}});
  mixed.mixed_layers = 1;
  status_->ShowSelectionSummary(&mixed);
  EXPECT_EQ(Pane(3), "2x Rectangles");
}

}  // namespace
}  // namespace kelvo::test
