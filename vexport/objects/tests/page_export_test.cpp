// SPDX-License-Identifier: GPL-3.0-or-later
// A page sent to the transport: its begin record with the view, its guides record, each layer
// bracketed by its begin and end records with the objects between (consumed once sent, group
// members kept), the end record; a failing object ends the page with its error; the progress
// every fifty objects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/orv_progress.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/objects/obj_group.h"
#include "vexport/objects/tests/export_core.h"

namespace {

using namespace vexport;
using test::ExportCore;

// A master page and a page with the layers "Back" (hidden, bottom) and "Front".
struct ExportedPage : ::testing::Test {
  CKWDoc* document = new CKWDoc;
  CNode* page_node = nullptr;
  CKWPage* page = nullptr;
  ExportCore core;
  uint32_t counter = 0;
  const POINT origin{0, 0};
  // The two AddLayer calls differ in the three numbers after the first two pages' shared pattern
  // of name and switches: 0, 0, 1 for Back and 1, 1, 1 for Front, which the layer begin records
  // later show as the flag words 4 and 7.
  void SetUp() override {
    document->AddPage(nullptr, 0);
    document->AddLayer("Back", 0, 0, 1, 0, 1);
    document->AddLayer("Front", 1, 1, 1, 0, 1);
    page_node = document->AddPage(nullptr, 0);
    page = PageOf(page_node);
  }
  void TearDown() override { document->Release(); }
  // Puts a box at the end of the named layer's list. A box with tag n shows up in the transport as
  // a record of type 200 + n, so tag 1 is seen as 201 and the order of sending can be read from
  // the types. The list holds the box from here on, and a successful export takes it out again, so
  // the returned pointer is for use before the export.
  test::TaggedBox* Add(const char* layer, uint32_t tag) {
    auto* box = new test::TaggedBox;
    box->tag = tag;
    box->SetParent(document);
    const POINT corners[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    box->SetCorners(corners, nullptr);
    CNode* found = nullptr;
    document->FindLayer(page_node, layer, &found);
    srvAddToEnd(LayerOf(found)->GetObjectList(), nodeCreate(box, 0));
    return box;
  }
  uint32_t Objects(const char* layer) {
    CNode* found = nullptr;
    document->FindLayer(page_node, layer, &found);
    return srvGetCount(LayerOf(found)->GetObjectList());
  }
};

TEST_F(ExportedPage, SendsItsGuidesAndLayersBetweenBeginAndEnd) {
  page->AddHorizontalGuide(1000, 10, 20, 0, 0);
  page->AddVerticalGuide(2000, 30, 40, 0, 0);
  page->AddHorizontalGuide(3000, 50, 60, 0, 0);
  Add("Back", 1);
  Add("Front", 2);
  Add("Front", 3);
  ASSERT_EQ(page->ExportToTransport(&core, nullptr, &origin, nullptr, &counter, 3, nullptr, {100, 7}), S_OK);
  // 33 and 35 bracket the page, 34 holds the guides, and each 36 and 37 pair brackets one layer.
  // Back lies at the bottom, so its box 201 goes out before the boxes of Front.
  EXPECT_EQ(core.Types(), (std::vector<uint32_t>{33, 34, 36, 201, 37, 36, 202, 203, 37, 35}));
  EXPECT_EQ(counter, 3u);
  EXPECT_EQ(Objects("Back") + Objects("Front"), 0u) << "the export consumes the objects";

  const std::vector<uint8_t>& begin = core.records[0];
  // A 36-byte head and five words of view: 36 + 5 * 4 = 56.
  ASSERT_EQ(begin.size(), 56u);
  for (size_t at = 36; at < 56; at += 4) EXPECT_EQ(ExportCore::Word(begin, at), 0u) << "no valid view: kind 0";
  const std::vector<uint8_t>& guides = core.records[1];
  // After the head come the count at 36 and the word 12 at 40. The guides start at 36 + 12 = 48
  // and take four words each, so three of them end at 48 + 3 * 16 = 96 and the second begins at
  // 64.
  ASSERT_EQ(guides.size(), 96u);
  EXPECT_EQ(ExportCore::Word(guides, 36), 3u);
  EXPECT_EQ(ExportCore::Word(guides, 40), 12u);
  // The second guide, vertical: a segment (2), moved by the canvas offset's x.
  const uint32_t vertical[4] = {2, 2100, 130, 140};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ExportCore::Word(guides, 64 + 4 * i), vertical[i]) << i;
  const std::vector<uint8_t>& back = core.records[2];
  // The name starts at 36 + 16 = 52 and is stored with its closing zero: 52 + 4 letters + 1 = 57
  // bytes.
  ASSERT_EQ(back.size(), 4u + 53);
  EXPECT_EQ(ExportCore::Word(back, 36), 4u) << "printable only";
  EXPECT_EQ(ExportCore::Word(back, 40), 16u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&back[52])), "Back");
  EXPECT_EQ(ExportCore::Word(core.records[5], 36), 7u) << "visible, locked and printable";
}

TEST_F(ExportedPage, TheViewComesFromTheGivenRecordOrThePagesOwn) {
  page->view_valid = 1;
  page->view = {10, 20, 30, 40, 0};
  const int32_t given[5] = {1, 2, 3, 4, 1};
  struct Case {
    const int32_t* record;
    uint32_t expected[5];
  };
  // The canvas offset {100, 7} is added to the corners: the page's own 10, 20, 30, 40 become 110,
  // 27, 130, 47. The leading word is 5 for the page's view, whose fifth value is 0, and 7 for the
  // given one, whose fifth value is 1. The given record wins although the page's view is valid.
  const Case cases[] = {{nullptr, {5, 110, 27, 130, 47}}, {given, {7, 101, 9, 103, 11}}};
  for (const Case& c : cases) {
    // Both exports write to the same core, so without this the second case would read the first
    // one's begin record.
    core.records.clear();
    page->ExportToTransport(&core, nullptr, &origin, nullptr, &counter, 0, c.record, {100, 7});
    ASSERT_FALSE(core.records.empty());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ExportCore::Word(core.records[0], 36 + 4 * i), c.expected[i]) << i;
    EXPECT_EQ(core.Types(), (std::vector<uint32_t>{33, 36, 37, 36, 37, 35})) << "no guides, no guides record";
  }
}

TEST_F(ExportedPage, AFailingObjectEndsThePageWithItsError) {
  Add("Back", 1)->answer = E_FAIL;
  Add("Back", 2);
  Add("Front", 3);
  EXPECT_EQ(page->ExportToTransport(&core, nullptr, &origin, nullptr, &counter, 3, nullptr, {0, 0}), E_FAIL);
  // The failing box leaves no record, and Front is not begun, yet the open layer and the page
  // still get their end records, so the brackets stay balanced.
  EXPECT_EQ(core.Types(), (std::vector<uint32_t>{33, 36, 37, 35}));
  EXPECT_EQ(Objects("Back"), 2u) << "nothing was consumed";
}

TEST_F(ExportedPage, AGroupsMembersStayInTheirLayer) {
  test::TaggedBox* first = Add("Front", 1);
  test::TaggedBox* second = Add("Front", 2);
  Add("Front", 3);
  CNode* front = nullptr;
  document->FindLayer(page_node, "Front", &front);
  CStdServer* objects = LayerOf(front)->GetObjectList();
  auto* group = new CObjGroup;
  group->SetParent(document);
  // The group's node goes in after the second box (the index counts from 0), giving the order box
  // 1, box 2, group, box 3. The node has to exist before SetLocation and SetGroupLink, which both
  // take it.
  CNode* group_node = srvAddAfter(objects, srvGetNode(objects, 1), nodeCreate(group, 0));
  group->SetLocation(page_node, front, group_node);
  group->AddMember(srvGetFirst(objects), front);
  group->AddMember(srvGetNode(objects, 1), front);
  for (test::TaggedBox* member : {first, second}) member->SetGroupLink(group_node, front, page_node);
  ASSERT_EQ(page->ExportToTransport(&core, nullptr, &origin, nullptr, &counter, 3, nullptr, {0, 0}), S_OK);
  // 65 and 66 bracket the group. 201 and 202 appear once, between them, so the members are not
  // also sent from their own places ahead of the group.
  EXPECT_EQ(core.Types(), (std::vector<uint32_t>{33, 36, 37, 36, 65, 201, 202, 66, 203, 37, 35}))
      << "the members go with their group, in its place";
  EXPECT_EQ(Objects("Front"), 2u) << "the members stay, the group and the third box are consumed";
}

// Keeps the fractions it is told.
struct Fractions final : IOrvProgress {
  std::vector<float> told;
  HRESULT Step(const float* fraction, HINSTANCE, const char*) override {
    if (fraction != nullptr) told.push_back(*fraction);
    return 0;
  }
  HRESULT ShowBar(int) override { return S_OK; }
  HRESULT PushRange(uint32_t, const float*, int) override { return S_OK; }
  HRESULT NextRange() override { return 1; }
  HRESULT SetDelay(int32_t, int) override { return S_OK; }
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The object lives on the test's stack, so the counts are fixed answers and Release deletes
  // nothing.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
};

TEST_F(ExportedPage, ProgressIsToldEveryFiftyObjects) {
  for (uint32_t tag = 0; tag < 120; ++tag) Add("Front", tag % 50);
  Fractions progress;
  // The total is given as 200 while the layer holds 120 boxes: the fractions are 50 / 200 and 100
  // / 200, and the last 20 boxes bring no further call. Both values are exact in a float, so they
  // can be compared for equality.
  ASSERT_EQ(page->ExportToTransport(&core, nullptr, &origin, &progress, &counter, 200, nullptr, {0, 0}), S_OK);
  EXPECT_EQ(progress.told, (std::vector<float>{0.25f, 0.5f}));
  EXPECT_EQ(counter, 120u);
}

}  // namespace
