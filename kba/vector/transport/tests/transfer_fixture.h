// SPDX-License-Identifier: GPL-3.0-or-later
// Documents that exchange transport records: a started engine, documents made by class, the
// records of a layer's objects packed the same way for comparison, and a receiver that keeps
// every record it is given and numbers the styles it receives from 1000 on, and a page drawn by
// the document into an image.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "kba/kim.h"
#include "kba/orv_object.h"
#include "kba/orv_transport.h"
#include "kba/vector/document/tests/document_fixture.h"
#include "kba/vector/objects/device_type.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/transport/transport_records.h"

namespace kelvo::test {

using Bytes = std::vector<uint8_t>;

inline Bytes BytesOf(const tagORVTRANSPORTHEADER_RT* record) {
  const auto* at = reinterpret_cast<const uint8_t*>(record);
  return Bytes(at, at + record->size);
}

inline uint32_t WordAt(const Bytes& record, size_t at) {
  uint32_t word = 0;
  std::memcpy(&word, record.data() + at, 4);
  return word;
}

// Where two records first differ (their common length when one is a prefix of the other).
inline size_t FirstDifference(const Bytes& a, const Bytes& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  return at;
}

// The style ids of a record's header array, as text.
std::vector<uint32_t> StyleIds(const Bytes& record);
inline std::string StyleIdText(const Bytes& record) {
  std::string text;
  for (uint32_t id : StyleIds(record)) text += std::to_string(static_cast<int32_t>(id)) + ' ';
  return text;
}

// The style ids of a record's header array.
inline std::vector<uint32_t> StyleIds(const Bytes& record) {
  std::vector<uint32_t> ids;
  const uint32_t count = WordAt(record, offsetof(tagORVTRANSPORTHEADER_RT, count));
  uint64_t at = 0;
  std::memcpy(&at, record.data() + offsetof(tagORVTRANSPORTHEADER_RT, ids), 8);
  for (uint32_t i = 0; i < count; ++i) ids.push_back(WordAt(record, at + 4 * i));
  return ids;
}

class RecordingSide final : public IOrvTransportSide {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvTransportSide)) return E_NOINTERFACE;
    *out = static_cast<IOrvTransportSide*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  HRESULT Receive(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, void* context) override {
    EXPECT_EQ(context, &context_);
    received.push_back(BytesOf(record));
    receive_flags.push_back(flags);
    if (core && channel) {
      tagORVTRANSPORTHEADER_RT* current = nullptr;
      EXPECT_EQ(core->GetChannelRecord(channel, &current), S_OK);
      EXPECT_EQ(current, record);
    }
    const uint32_t type = RecordType(record->type);
    if (type >= kRecordFill && type <= kRecordText) record->id = next_style++;
    return answer;
  }
  HRESULT Begin(void** context, intptr_t value) override {
    ++begins;
    channel = reinterpret_cast<void*>(value);
    *context = &context_;
    return S_OK;
  }
  HRESULT End(void* context, intptr_t value) override {
    EXPECT_EQ(context, &context_);
    end_value = value;
    ++ends;
    return S_OK;
  }
  HRESULT SetOption(void* context, uint32_t option, intptr_t value) override {
    EXPECT_EQ(context, &context_);
    options.push_back({option, value});
    return S_OK;
  }

  std::vector<Bytes> received;
  std::vector<uint32_t> receive_flags;
  std::vector<std::pair<uint32_t, intptr_t>> options;
  IOrvTransportCore* core = nullptr;  // asked for the current record during each delivery
  void* channel = nullptr;
  uint32_t next_style = 1000;
  HRESULT answer = S_OK;
  int begins = 0, ends = 0;
  intptr_t end_value = 0;
  ULONG references = 0;

 private:
  int context_ = 0;
};

class TransferTest : public DocumentTest {
 protected:
  // The area (document units) of page 1 drawn by the document into a new white 24-bit image
  // of the size, which the caller owns.
  HIMAGE DrawnArea(int width, int height, const RECT& area) {
    const HIMAGE image = KIMCreateImage(width, height, 24);
    std::memset(KIMGetBits(image), 0xFF, static_cast<size_t>(KIMGetScanBytes(image)) * height);
    const RECT whole{0, 0, width, height};
    const tagDEVICETYPE device{kOutputBitmap, 1, kDeviceNoClipNeeded, 0x20004};
    EXPECT_EQ(document_->RenderPageToBitmap(KIMGetBits(image), KIMGetBitmapInfoHeader(image), &whole, 1, &area,
                                            nullptr, nullptr, &device, 0, 0, nullptr, 0, nullptr),
              S_OK);
    return image;
  }
  static IOrvTransportCore* CoreOf(IUnknown* document) {
    void* core = nullptr;
    EXPECT_EQ(document->QueryInterface(IID_IOrvTransportCore, &core), S_OK);
    return static_cast<IOrvTransportCore*>(core);
  }

  // The objects of page 1, layer 0, each as its own record, packed into one buffer so that the
  // addresses a packed outline holds (its own place) are the same for equal objects.
  static std::vector<Bytes> PackedObjects(IOrvDocument* document, int32_t page = 1) {
    static std::array<uint64_t, 4096> buffer;
    std::vector<Bytes> records;
    IOrvObjectEnum* walk = nullptr;
    if (document->CreateObjectEnum(page, 0, &walk) != S_OK) return records;
    tagOBJECTDATA object{};
    while (walk->Next(&object) == S_OK) {
      COrvSmartPtr<IOrvObject> held;
      held.Attach(object.holder->GetObject());
      uint32_t size = 0;
      if (!held || held->GetRecordSize(0, &size, 0) != S_OK || size > sizeof buffer) {
        records.push_back({});
        continue;
      }
      auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(buffer.data());
      EXPECT_EQ(held->PackRecord(0, size, record, 0), S_OK);
      records.push_back(BytesOf(record));
    }
    walk->Release();
    return records;
  }

  static std::vector<tagOBJECTDATA> Objects(IOrvDocument* document, int32_t page = 1) {
    std::vector<tagOBJECTDATA> objects;
    IOrvObjectEnum* walk = nullptr;
    if (document->CreateObjectEnum(page, 0, &walk) != S_OK) return objects;
    tagOBJECTDATA object{};
    while (walk->Next(&object) == S_OK) objects.push_back(object);
    walk->Release();
    return objects;
  }

  // The record of every object of `from` sent over a mapped channel into `to`, which fetches
  // each style the first time a record names it.
  static void Transfer(IOrvDocument* from, IOrvDocument* to) {
    IOrvTransportCore* core = CoreOf(from);
    void* channel = nullptr;
    ASSERT_EQ(core->OpenMappedChannel(to, &channel), S_OK);
    for (const tagOBJECTDATA& object : Objects(from)) {
      COrvSmartPtr<IOrvObject> held;
      held.Attach(object.holder->GetObject());
      uint32_t size = 0;
      ASSERT_EQ(held->GetRecordSize(0, &size, 0), S_OK);
      std::vector<uint64_t> words(size / 8 + 1);
      auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data());
      ASSERT_EQ(held->PackRecord(0, size, record, 0), S_OK);
      EXPECT_EQ(core->SendRecord(record, 0, channel), S_OK);
    }
    EXPECT_EQ(core->CloseChannel(channel, 0), S_OK);
    core->Release();
  }
};

}  // namespace kelvo::test
