// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "kba/object_packers.h"
#include "kba/style_create.h"
#include "kba/vector/tests/shape_records.h"
#include "kba/vector/transport/tests/transfer_fixture.h"

namespace kelvo::test {
namespace {

class TransportCoreTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    core_ = CoreOf(document_);
    ASSERT_EQ(styleCreateSimpleSolidPen(&pen_, document_, 100, RGB(10, 20, 30), 0), S_OK);
    ASSERT_EQ(styleCreateSolidFill(&fill_, document_, RGB(200, 100, 50), kRecordFill, 0), S_OK);
  }
  void TearDown() override {
    if (core_) core_->Release();
    TransferTest::TearDown();
  }

  // A rectangle naming the two styles of the document and built-in style 3, sent by the packer
  // through the document's core over `channel`.
  HRESULT SendRectangle(void* channel, uint32_t pen, uint32_t fill, uint32_t transparency = 3) {
    return objTransportRectangleSimple(document_, channel, 0, pen, fill, kNoStyle, transparency, 0, 0, 1000, 500, 0,
                                       0.0f);
  }

  IOrvTransportCore* core_ = nullptr;
  uint32_t pen_ = 0, fill_ = 0;
  RecordingSide side_;
};

// On a mapped channel the styles a record names go first, each once, and the record arrives
// with the receiver's ids; built-in styles are neither fetched nor renumbered.
TEST_F(TransportCoreTest, MissingStylesGoFirstOnceAndTheRecordArrivesWithTheReceiversIds) {
  void* channel = nullptr;
  ASSERT_EQ(core_->OpenMappedChannel(&side_, &channel), S_OK);
  side_.core = core_;
  EXPECT_EQ(side_.begins, 1);
  ASSERT_EQ(SendRectangle(channel, pen_, fill_), S_OK);
  // The same pen twice, as the pen and the fill, travels once.
  ASSERT_EQ(SendRectangle(channel, pen_, pen_), S_OK);
  ASSERT_EQ(side_.received.size(), 4u);
  EXPECT_EQ(RecordType(WordAt(side_.received[0], 4)), kRecordPen);
  EXPECT_EQ(RecordType(WordAt(side_.received[1], 4)), kRecordFill);
  // The styles reach the receiver renumbered from 25 on, after the built-in styles.
  EXPECT_EQ(WordAt(side_.received[0], offsetof(tagORVTRANSPORTHEADER_RT, id)), 25u);
  EXPECT_EQ(WordAt(side_.received[1], offsetof(tagORVTRANSPORTHEADER_RT, id)), 26u);
  EXPECT_EQ(StyleIds(side_.received[2]), (std::vector<uint32_t>{1000, 1001, kNoStyle, 3}));
  EXPECT_EQ(StyleIds(side_.received[3]), (std::vector<uint32_t>{1000, 1000, kNoStyle, 3}));
  tagORVTRANSPORTHEADER_RT* current = nullptr;
  EXPECT_EQ(core_->GetChannelRecord(channel, &current), S_FALSE);
  EXPECT_EQ(current, nullptr);
  EXPECT_EQ(core_->CloseChannel(channel, 7), S_OK);
  EXPECT_EQ(side_.ends, 1);
  EXPECT_EQ(side_.end_value, 7);
  EXPECT_EQ(side_.references, 0u);
}

// The caller's record comes back with the receiver's style ids and its own id as it was.
TEST_F(TransportCoreTest, TheCallersRecordKeepsItsOwnIdAndCarriesTheReceiversStyleIds) {
  void* channel = nullptr;
  ASSERT_EQ(core_->OpenMappedChannel(&side_, &channel), S_OK);
  alignas(8) uint8_t buffer[116];
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(buffer);
  ASSERT_EQ(objPackRectangleSimple(record, sizeof buffer, pen_, fill_, kNoStyle, 0, 0, 0, 10, 10, 0, 0.0f), 116u);
  record->id = 4242;
  ASSERT_EQ(core_->SendRecord(record, 0, channel), S_OK);
  EXPECT_EQ(record->id, 4242u);
  EXPECT_EQ(StyleIds(BytesOf(record)), (std::vector<uint32_t>{1000, 1001, kNoStyle, 0}));
  // The receiver saw the record renumbered.
  EXPECT_EQ(WordAt(side_.received.back(), offsetof(tagORVTRANSPORTHEADER_RT, id)), 27u);
  EXPECT_EQ(core_->CloseChannel(channel, 0), S_OK);
}

// How each kind of channel treats the style ids of the same record.
TEST_F(TransportCoreTest, EachKindOfChannelMapsOrPassesTheStyleIds) {
  struct Case {
    const char* name;
    int32_t id_map, fetch, drop_map;
    HRESULT sent;
    size_t received;
    std::vector<uint32_t> ids;  // of the rectangle as it arrived
  };
  const uint32_t p = 25, f = 26;
  const Case cases[] = {
      {"unmapped", 0, 0, 0, S_OK, 1, {p, f, kNoStyle, 3}},
      {"mapped, no fetching", 1, 0, 0, E_FAIL, 0, {}},
      {"map dropped", 1, 1, 1, S_OK, 1, {p, f, kNoStyle, 3}},
      {"mapped and fetching", 1, 1, 0, S_OK, 3, {1000, 1001, kNoStyle, 3}},
  };
  ASSERT_EQ(pen_, p);
  ASSERT_EQ(fill_, f);
  for (const Case& c : cases) {
    RecordingSide side;
    void* channel = nullptr;
    IOrvStyleManager* styles = nullptr;
    ASSERT_EQ(document_->GetStyleManager(&styles), S_OK);
    ASSERT_EQ(core_->OpenChannel(&side, styles, &channel, c.id_map, c.fetch, 1, 1), S_OK) << c.name;
    styles->Release();
    if (c.drop_map) EXPECT_EQ(core_->SetChannelOption(channel, 50, 0), S_OK) << c.name;
    EXPECT_EQ(SendRectangle(channel, pen_, fill_), c.sent) << c.name;
    ASSERT_EQ(side.received.size(), c.received) << c.name;
    if (!c.ids.empty()) EXPECT_EQ(StyleIds(side.received.back()), c.ids) << c.name;
    EXPECT_EQ(core_->CloseChannel(channel, 0), S_OK);
  }
}

// A style sent again after the map knows it is sent anew, and later records take the newer id.
TEST_F(TransportCoreTest, AStyleSentAgainReplacesItsMapping) {
  void* channel = nullptr;
  ASSERT_EQ(core_->OpenMappedChannel(&side_, &channel), S_OK);
  ASSERT_EQ(SendRectangle(channel, pen_, pen_), S_OK);
  IOrvStyleManager* styles = nullptr;
  ASSERT_EQ(document_->GetStyleManager(&styles), S_OK);
  void* found = nullptr;
  ASSERT_EQ(styles->GetStyle(pen_, &found, IID_IOrvStyle), S_OK);
  auto* pen = static_cast<IOrvStyle*>(found);
  uint32_t size = 0;
  ASSERT_EQ(pen->GetRecordSize(0, &size), S_OK);
  std::vector<uint64_t> words(size / 8 + 1);
  ASSERT_EQ(pen->WriteRecord(0, size, words.data()), S_OK);
  pen->Release();
  styles->Release();
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data());
  record->id = pen_;
  ASSERT_EQ(core_->SendRecord(record, 0, channel), S_OK);
  ASSERT_EQ(SendRectangle(channel, pen_, pen_), S_OK);
  ASSERT_EQ(side_.received.size(), 4u);
  EXPECT_EQ(StyleIds(side_.received[1])[0], 1000u);
  EXPECT_EQ(StyleIds(side_.received[3])[0], 1001u);
  EXPECT_EQ(core_->CloseChannel(channel, 0), S_OK);
}

TEST_F(TransportCoreTest, ChannelsRefuseWhatTheyCannotUse) {
  void* channel = reinterpret_cast<void*>(1);
  EXPECT_EQ(core_->OpenChannel(nullptr, nullptr, &channel, 1, 1, 1, 1), E_INVALIDARG);
  EXPECT_EQ(channel, nullptr);
  EXPECT_EQ(core_->OpenChannel(&side_, nullptr, nullptr, 1, 1, 1, 1), E_INVALIDARG);
  // An object that is no receiver.
  EXPECT_EQ(core_->OpenChannel(ui_manager_, nullptr, &channel, 1, 1, 1, 1), E_INVALIDARG);
  EXPECT_EQ(core_->SendRecord(nullptr, 0, &side_), E_INVALIDARG);
  EXPECT_EQ(core_->SetChannelOption(nullptr, 3, 1), E_INVALIDARG);
  EXPECT_EQ(core_->GetChannelRecord(nullptr, nullptr), E_INVALIDARG);
  ASSERT_EQ(core_->OpenMappedChannel(&side_, &channel), S_OK);
  for (uint32_t option = 51; option <= 60; ++option) EXPECT_EQ(core_->SetChannelOption(channel, option, 1), E_INVALIDARG);
  // Other options go to the receiver.
  EXPECT_EQ(core_->SetChannelOption(channel, 61, 5), S_OK);
  EXPECT_EQ(core_->SetChannelOption(channel, 3, 1), S_OK);
  EXPECT_EQ(side_.options, (std::vector<std::pair<uint32_t, intptr_t>>{{61, 5}, {3, 1}}));
  EXPECT_EQ(core_->SetChannelOption(channel, 50, 0), S_OK);
  EXPECT_EQ(core_->SetChannelOption(channel, 50, 0), S_FALSE);
  // A failed delivery leaves the channel usable.
  side_.answer = E_OUTOFMEMORY;
  EXPECT_EQ(SendRectangle(channel, pen_, fill_), E_OUTOFMEMORY);
  side_.answer = S_OK;
  EXPECT_EQ(SendRectangle(channel, pen_, fill_), S_OK);
  EXPECT_EQ(core_->CloseChannel(channel, 0), S_OK);
  EXPECT_EQ(core_->CloseChannel(nullptr, 0), E_INVALIDARG);
}

// Rectangles, lines, ellipses and stars sent into a second document arrive with that document's style ids,
// and sent back into a third they pack byte for byte as they left the first.
TEST_F(TransportCoreTest, EveryObjectKindTravelsIntoASecondDocumentAndBackByteEqual) {
  // Styles are made in the order the objects' records name them (fill, then pen), so that a
  // document that receives them in that order numbers them alike.
  uint32_t fill = 0, pen = 0;
  ASSERT_EQ(styleCreateSolidFill(&fill, document_, RGB(9, 8, 7), kRecordFill, 0), S_OK);
  ASSERT_EQ(styleCreateSimpleSolidPen(&pen, document_, 250, RGB(1, 1, 1), 0), S_OK);
  ASSERT_EQ(fill, 27u);
  void* channel = nullptr;
  ASSERT_EQ(core_->OpenDocumentChannel(&channel), S_OK);
  const POINT a{1000, 2000}, b{4000, 6000};
  const POINT frame[4] = {{0, 0}, {3000, 1000}, {2000, 4000}, {-1000, 3000}};
  ASSERT_EQ(objTransportRectangleSimple(document_, channel, 0, pen, fill, kNoStyle, kNoStyle, 100, 200, 5100, 3200, 2,
                                        0.25f),
            S_OK);
  ASSERT_EQ(objTransportRectangle(document_, channel, 0, pen, 0, kNoStyle, kNoStyle, &frame[0], &frame[1], &frame[2],
                                  &frame[3], 0, 0.0f),
            S_OK);
  ASSERT_EQ(objTransportCurveSimpleLine(document_, channel, 0, pen, kNoStyle, kNoStyle, kNoStyle, &a, &b), S_OK);
  const std::vector<std::pair<uint32_t, uint32_t>> styles = {{fill, kStyleKindFill}, {pen, kStyleKindPen}};
  const std::vector<uint8_t> ellipse =
      ObjectRecordBytes(51, 3000, 4000, frame).Put(0.5f).Put(4.0f).Put<int32_t>(1).Finish(styles);
  for (const std::vector<uint8_t>& record : {ellipse, StarRecordBytes(3000, 4000, frame, 7, 0.35f, styles)}) {
    std::vector<uint64_t> words(record.size() / 8 + 1);
    std::memcpy(words.data(), record.data(), record.size());
    ASSERT_EQ(core_->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data()), 0, channel), S_OK);
  }
  EXPECT_EQ(core_->CloseChannel(channel, 0), S_OK);
  const std::vector<Bytes> sent = PackedObjects(document_);
  ASSERT_EQ(sent.size(), 5u);

  // The second document has three styles of its own, so that the first's ids mean other styles
  // there; the third has two, as the first had.
  IOrvDocument* second = MakeDocument();
  IOrvDocument* third = MakeDocument();
  ASSERT_TRUE(second && third);
  uint32_t own = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(styleCreateSolidFill(&own, second, RGB(1, 2, i), kRecordFill, 0), S_OK);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(styleCreateSolidFill(&own, third, RGB(3, 2, i), kRecordFill, 0), S_OK);
  Transfer(document_, second);
  const std::vector<Bytes> arrived = PackedObjects(second);
  ASSERT_EQ(arrived.size(), sent.size());
  const auto renamed = [](std::vector<uint32_t> ids) {
    for (uint32_t& id : ids) id = id == 27 ? 28 : id == 28 ? 29 : id;
    return ids;
  };
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(StyleIds(arrived[i]), renamed(StyleIds(sent[i]))) << i;
  Transfer(second, third);
  const std::vector<Bytes> back = PackedObjects(third);
  ASSERT_EQ(back.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(back[i], sent[i]) << i << " at " << FirstDifference(back[i], sent[i]) << ": " << StyleIdText(back[i])
                                << "/ " << StyleIdText(sent[i]);
  }
  second->Release();
  third->Release();
}

// A transfer's own use of each style it made ends with the transfer: what is left are the uses
// of the objects that name the style.
TEST_F(TransportCoreTest, StyleUsesAreBalancedOnceTheTransferEnds) {
  void* channel = nullptr;
  ASSERT_EQ(core_->OpenDocumentChannel(&channel), S_OK);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(SendRectangle(channel, pen_, fill_), S_OK);
  EXPECT_EQ(core_->CloseChannel(channel, 0), S_OK);
  IOrvDocument* second = MakeDocument();
  ASSERT_NE(second, nullptr);
  Transfer(document_, second);
  IOrvStyleManager* styles = nullptr;
  ASSERT_EQ(second->GetStyleManager(&styles), S_OK);
  const std::vector<uint32_t> ids = StyleIds(PackedObjects(second)[0]);
  for (uint32_t id : {ids[0], ids[1]}) {
    void* found = nullptr;
    ASSERT_EQ(styles->GetStyle(id, &found, IID_IOrvStyle), S_OK);
    EXPECT_EQ(static_cast<IOrvStyle*>(found)->GetUseCount(), 3u) << id;
    static_cast<IOrvStyle*>(found)->Release();
  }
  styles->Release();
  second->Release();
}

}  // namespace
}  // namespace kelvo::test
