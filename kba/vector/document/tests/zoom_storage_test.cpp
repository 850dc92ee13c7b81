// SPDX-License-Identifier: GPL-3.0-or-later
// A document's zoom storage: the order of its entries, their names, applying one to a view,
// and the zoom-state records they travel as, written and read back byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/orv_view.h"
#include "kba/vector/document/tests/document_fixture.h"
#include "kba/vector/document/tests/recording_view.h"
#include "tests/support/transport_core_double.h"
#include "kba/vector/transport/record_check.h"
#include "kba/vector/transport/transport_records.h"

namespace kelvo::test {
namespace {

using Log = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// Keeps every record it is sent and offers the record a test puts on its channel.
class ChannelCore final : public COrvUnknown<CoreWithoutChannels, IID_IOrvTransportCore> {
 public:
  HRESULT SendRecord(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, void* channel) override {
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    sent.emplace_back(bytes, bytes + record->size);
    flags_seen = flags;
    channel_seen = channel;
    return sent.size() == fail_at ? E_FAIL : S_OK;
  }
  HRESULT GetChannelRecord(void* channel, tagORVTRANSPORTHEADER_RT** record) override {
    if (!channel || !record) return E_INVALIDARG;
    *record = current.empty() ? nullptr : reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(current.data());
    return *record ? S_OK : S_FALSE;
  }

  std::vector<Bytes> sent;
  Bytes current;
  size_t fail_at = 0;
  uint32_t flags_seen = 0;
  void* channel_seen = nullptr;
};

class ZoomStorageTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ASSERT_EQ(document_->GetZoomStorage(&zooms_), S_OK);
    view_ = new RecordingView("v", &log_);
    view_->AddRef();
    core_ = new ChannelCore;
    core_->AddRef();
  }
  void TearDown() override {
    core_->Release();
    view_->Release();
    if (zooms_) zooms_->Release();
    DocumentTest::TearDown();
  }
  // Adds what the view shows now under the name.
  int32_t Keep(const std::wstring& name, int32_t after, uint32_t page, int32_t left) {
    view_->page = page;
    view_->zoom = {1, {left, 2, left + 100, 200}};
    BSTR text = SysAllocString(name.c_str());
    int32_t index = -7;
    EXPECT_EQ(zooms_->Add(view_, text, after, &index), S_OK);
    SysFreeString(text);
    return index;
  }
  std::vector<std::wstring> Names() {
    int32_t count = 0;
    EXPECT_EQ(zooms_->GetCount(&count), S_OK);
    std::vector<std::wstring> names;
    for (int32_t i = 0; i < count; ++i) {
      BSTR name = nullptr;
      EXPECT_EQ(zooms_->GetName(i, &name), S_OK);
      names.emplace_back(name ? std::wstring(name) : L"(none)");
      SysFreeString(name);
    }
    return names;
  }

  IOrvZoomStorage* zooms_ = nullptr;
  RecordingView* view_ = nullptr;
  ChannelCore* core_ = nullptr;
  Log log_;
};

TEST_F(ZoomStorageTest, EntriesKeepTheOrderTheUserGivesThem) {
  EXPECT_EQ(Keep(L"a", -1, 1, 0), 0);
  EXPECT_EQ(Keep(L"b", 0, 1, 0), 1);
  // After an entry that does not exist: first.
  EXPECT_EQ(Keep(L"c", 5, 1, 0), 0);
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"c", L"a", L"b"}));
  struct Case {
    int32_t index, after;
    std::vector<std::wstring> order;
  };
  const Case moves[] = {
      {0, 0, {L"c", L"a", L"b"}},   // after itself
      {1, -1, {L"a", L"c", L"b"}},  // to the front
      {0, 2, {L"c", L"b", L"a"}},   // to the end
      {2, 9, {L"a", L"c", L"b"}},   // after a missing entry: to the front
      {0, 1, {L"c", L"a", L"b"}},
  };
  for (const Case& move : moves) {
    EXPECT_EQ(zooms_->Move(move.index, move.after), S_OK);
    EXPECT_EQ(Names(), move.order) << move.index << " after " << move.after;
  }
  EXPECT_EQ(zooms_->Move(3, 0), E_INVALIDARG);
  EXPECT_EQ(zooms_->SetName(1, nullptr), S_OK);
  BSTR renamed = SysAllocString(L"top");
  EXPECT_EQ(zooms_->SetName(0, renamed), S_OK);
  SysFreeString(renamed);  // the storage keeps its own copy
  EXPECT_EQ(zooms_->Delete(2), S_OK);
  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"top", L"(none)"}));
  const int32_t missing[] = {-1, 2};
  for (int32_t index : missing) {
    BSTR name = nullptr;
    EXPECT_EQ(zooms_->Delete(index), E_INVALIDARG);
    EXPECT_EQ(zooms_->GetName(index, &name), E_INVALIDARG);
    EXPECT_EQ(zooms_->SetName(index, nullptr), E_INVALIDARG);
    EXPECT_EQ(zooms_->Update(index, view_), E_INVALIDARG);
    EXPECT_EQ(zooms_->Apply(index, view_), E_INVALIDARG);
  }
  EXPECT_EQ(zooms_->DeleteAll(), S_OK);
  EXPECT_TRUE(Names().empty());
}

TEST_F(ZoomStorageTest, AnEntryShowsItsPageAndZoomOnAViewWhileTheViewPauses) {
  Keep(L"far", -1, 3, 4000);
  view_->page = 1;
  view_->zoom = {};
  EXPECT_EQ(zooms_->Apply(0, view_), S_OK);
  EXPECT_EQ(log_, (Log{"v Command 1", "v SetCurrentPage 3", "v Zoom 16 1:4000,2,4100,200", "v Command 2"}));
  // Update takes what the view shows now.
  view_->page = 2;
  view_->zoom = {1, {7, 8, 9, 10}};
  EXPECT_EQ(zooms_->Update(0, view_), S_OK);
  log_.clear();
  view_->page = 1;
  EXPECT_EQ(zooms_->Apply(0, view_), S_OK);
  EXPECT_EQ(log_, (Log{"v Command 1", "v SetCurrentPage 2", "v Zoom 16 1:7,8,9,10", "v Command 2"}));
  // Something that is no view is refused and nothing is kept.
  int32_t index = 5;
  EXPECT_EQ(zooms_->Add(nullptr, nullptr, -1, &index), E_INVALIDARG);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(zooms_->Add(core_, nullptr, -1, &index), E_INVALIDARG);
  EXPECT_EQ(zooms_->Apply(0, core_), E_INVALIDARG);
  EXPECT_EQ(zooms_->Update(0, nullptr), E_INVALIDARG);
  EXPECT_EQ(Names().size(), 1u);
}

TEST_F(ZoomStorageTest, EntriesTravelAsZoomStateRecordsAndComeBackTheSame) {
  Keep(L"", -1, 1, 10);  // an empty name
  view_->page = 2;
  view_->zoom = {5, {-1, -2, -3, -4}};
  int32_t index = -1;
  ASSERT_EQ(zooms_->Add(view_, nullptr, 0, &index), S_OK);  // no name
  Keep(L"Seite \u00e9\U0001F600", 1, 7, 30);  // beyond 16 bits: a surrogate pair
  int channel = 0;
  ASSERT_EQ(zooms_->Save(core_, &channel, 0x21), S_OK);
  EXPECT_EQ(core_->flags_seen, 0x21u);
  EXPECT_EQ(core_->channel_seen, &channel);
  ASSERT_EQ(core_->sent.size(), 3u);
  // The record without a name: 62 bytes, the terminator alone behind the page.
  const Bytes unnamed = {62, 0, 0, 0, 38, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // size, type, version, styles
                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    // style id and role offsets
                         0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0,                // id -1, zoom flags
                         0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF,    // zoom rectangle
                         0xFD, 0xFF, 0xFF, 0xFF, 0xFC, 0xFF, 0xFF, 0xFF,
                         2, 0, 0, 0, 0, 0};                                 // page, terminator
  EXPECT_EQ(core_->sent[1], unnamed);
  EXPECT_EQ(core_->sent[0].size(), 62u);
  const Bytes& named = core_->sent[2];
  ASSERT_EQ(named.size(), 62u + 18u);
  const Bytes name_bytes(named.begin() + 60, named.end());
  EXPECT_EQ(name_bytes,
            (Bytes{'S', 0, 'e', 0, 'i', 0, 't', 0, 'e', 0, ' ', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}));
  for (const Bytes& record : core_->sent) {
    EXPECT_EQ(CheckTransportRecord(reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(record.data()), record.size(),
                                   RecordOrigin::kOutside),
              S_OK);
  }

  // Read back, one record per delivery, into another document's storage.
  IOrvDocument* other = MakeDocument();
  IOrvZoomStorage* loaded = nullptr;
  ASSERT_EQ(other->GetZoomStorage(&loaded), S_OK);
  for (const Bytes& record : core_->sent) {
    core_->current = record;
    EXPECT_EQ(loaded->Load(core_, &channel), S_OK);
  }
  core_->current.clear();
  EXPECT_EQ(loaded->Load(core_, &channel), S_FALSE);  // no record on the channel
  core_->sent.clear();
  ASSERT_EQ(loaded->Save(core_, &channel, 0), S_OK);
  ASSERT_EQ(core_->sent.size(), 3u);
  EXPECT_EQ(core_->sent[1], unnamed);
  EXPECT_EQ(core_->sent[2], named);
  BSTR name = reinterpret_cast<BSTR>(1);
  EXPECT_EQ(loaded->GetName(1, &name), S_OK);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(loaded->GetName(2, &name), S_OK);
  EXPECT_EQ(std::wstring(name), L"Seite \u00e9\U0001F600");
  SysFreeString(name);

  // A record whose name runs past its end, or of another type, adds nothing.
  Bytes cut = named;
  cut[cut.size() - 2] = 'x';
  core_->current = cut;
  EXPECT_TRUE(FAILED(loaded->Load(core_, &channel)));
  Bytes other_type = unnamed;
  other_type[4] = 36;
  core_->current = other_type;
  EXPECT_EQ(loaded->Load(core_, &channel), E_INVALIDARG);
  int32_t count = 0;
  loaded->GetCount(&count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(loaded->Load(nullptr, &channel), E_INVALIDARG);
  EXPECT_EQ(loaded->Load(core_, nullptr), E_INVALIDARG);
  EXPECT_EQ(loaded->Save(view_, &channel, 0), E_INVALIDARG);  // no transport core
  // The first failing delivery ends the walk and is answered.
  core_->sent.clear();
  core_->fail_at = 2;
  EXPECT_EQ(loaded->Save(core_, &channel, 0), E_FAIL);
  EXPECT_EQ(core_->sent.size(), 2u);
  loaded->Release();
  other->Release();
}

}  // namespace
}  // namespace kelvo::test
