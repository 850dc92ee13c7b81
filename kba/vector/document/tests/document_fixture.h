// SPDX-License-Identifier: GPL-3.0-or-later
// A started engine and a page document made by its class, with a receiver that records the
// document's tool events (code and payload data) and its outermost view commands in order.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/components.h"
#include "kba/orv_document.h"
#include "kba/runtime.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/ui_manager.h"
#include "platform/com/com.h"

namespace kelvo::test {

// One report: a tool event with the i32 words of its payload from offset 8 (pointers left
// out), or a view command (code 8 or 9 with `view` set).
struct Report {
  uint32_t code;
  std::vector<int32_t> data;
  bool view = false;
  bool operator==(const Report&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Report& report) {
  out << (report.view ? "view " : "event ") << report.code;
  for (int32_t word : report.data) out << ' ' << word;
  return out;
}

inline Report Event(uint32_t code, std::vector<int32_t> data = {}) { return {code, std::move(data)}; }
inline Report View(uint32_t command) { return {command, {}, true}; }

class RecordingObserver final : public IKvdDocumentObserver {
 public:
  void ToolEvent(IUnknown*, uint32_t code, const void* payload) override {
    Report report{code, {}};
    const auto word = [payload](size_t at) {
      int32_t value = 0;
      std::memcpy(&value, static_cast<const uint8_t*>(payload) + at, 4);
      return value;
    };
    switch (code) {
      case kEventLayerAdded:
      case kEventLayerPreDelete:
      case kEventLayerPostDelete:
      case kEventGuideAdded:
      case kEventGuidePreRemove:
      case kEventGuidePreChange:
      case kEventGuidePostChange: report.data = {word(8)}; break;
      case kEventCurrentLayer:
      case kEventLayerPreMove:
      case kEventLayerPostMove: report.data = {word(8), word(12)}; break;
      case kEventPageAdded:
      case kEventPagePreDelete:
      case kEventPagePostDelete: report.data = {word(16)}; break;
      case kEventLayerPreChange:
      case kEventLayerPostChange: {
        // The layer, then the property ids.
        const auto* props = static_cast<const tagORVEVENT_LAYERPROPS*>(payload);
        report.data = {props->layer};
        for (uint32_t i = 0; i < props->count; ++i) report.data.push_back(static_cast<int32_t>(props->ids[i]));
        break;
      }
      default: break;
    }
    if (payload) EXPECT_EQ(static_cast<const uint32_t*>(payload)[0], PayloadSize(code)) << code;
    reports.push_back(report);
  }
  static uint32_t PayloadSize(uint32_t code) {
    switch (code) {
      case kEventLayerAdded:
      case kEventLayerPreDelete:
      case kEventLayerPostDelete: return 12;
      case kEventCurrentLayer:
      case kEventLayerPreMove:
      case kEventLayerPostMove: return 16;
      case kEventLayerPreChange:
      case kEventLayerPostChange: return 32;
      case kEventViewCreated: return 16;
      // A view's own events: its record.
      case 16:
      case 417:
      case 418:
      case 419:
      case 420: return 16;
      default: return 20;
    }
  }
  void ViewCommand(IUnknown*, uint32_t command) override { reports.push_back({command, {}, true}); }

  std::vector<Report> reports;
};

class DocumentTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    int32_t message = 0;
    ASSERT_EQ(KvdInit(kKvdThreadScreenDC, nullptr, &message), S_OK);
    // Tool events of the document data go out while the process has its UI manager.
    ui_manager_ = KvdGetGlobalUIManager(1);
    document_ = MakeDocument();
    ASSERT_NE(document_, nullptr);
    ASSERT_EQ(document_->GetVirtualLayers(&layers_), S_OK);
    data_ = KvdGetKWDocFromIUnknownNR(document_);
    ASSERT_NE(data_, nullptr);
    ASSERT_EQ(KvdSetDocumentObserver(document_, &observer_), S_OK);
  }
  void TearDown() override {
    if (layers_) layers_->Release();
    if (document_) document_->Release();
    if (ui_manager_) ui_manager_->Release();
    KvdDone(0);
    KbaDone();
  }

  // A document of one page with its base layer and margin guide lines.
  static IOrvDocument* MakeDocument(int32_t pages = 1) {
    void* made = nullptr;
    if (FAILED(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made))) {
      return nullptr;
    }
    auto* document = static_cast<IOrvDocument*>(made);
    if (FAILED(document->Create(pages, 1, 1, nullptr, nullptr))) {
      document->Release();
      return nullptr;
    }
    return document;
  }

  // The names of the layers of every page, page by page.
  std::vector<std::vector<std::string>> LayerNames() const {
    std::vector<std::vector<std::string>> pages;
    for (CStdNode* page = data_->GetMasterPage(); page; page = data_->GetNextPage(page)) {
      std::vector<std::string> names;
      for (int32_t i = 0; CKWLayer* layer = CKWDoc::PageOf(page)->Layer(i); ++i) names.emplace_back(layer->name);
      pages.push_back(names);
    }
    return pages;
  }

  int64_t Property(int32_t layer, uint32_t id) {
    int64_t value = -99;
    EXPECT_EQ(layers_->Properties(0, layer, &id, &value, 1), S_OK) << layer << ' ' << id;
    return value;
  }

  IOrvUIManager* ui_manager_ = nullptr;
  IOrvDocument* document_ = nullptr;
  IOrvVirtualLayers* layers_ = nullptr;
  CKWDoc* data_ = nullptr;
  RecordingObserver observer_;
};

}  // namespace kelvo::test
