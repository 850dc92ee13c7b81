// SPDX-License-Identifier: GPL-3.0-or-later
// A page document with the test plug-in of the ".kvt" format registered by class and through
// the global object, a folder of its own for files, and the document's core and selection.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/orv_global.h"
#include "kba/orv_selection.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/transport/tests/text_import_plugin.h"
#include "kba/vector/transport/tests/transfer_fixture.h"

namespace kelvo::test {

namespace fs = std::filesystem;

class PlugInTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    g_text_import = {};
    ASSERT_EQ(RegisterTextImportPlugin(), S_OK);
    core_ = CoreOf(document_);
    folder_ = fs::temp_directory_path() / ("kelvo-plugin-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    ASSERT_EQ(document_->GetPageRect(&page_), S_OK);
    ASSERT_EQ(document_->GetSelection(&selection_), S_OK);
    IOrvUndoManager* undo = nullptr;
    ASSERT_EQ(document_->GetUndoManager(&undo), S_OK);
    undo_ = dynamic_cast<CUndoManager*>(undo);
    undo->Release();
  }
  void TearDown() override {
    if (selection_) selection_->Release();
    if (core_) core_->Release();
    UnregisterTextImportPlugin();
    TransferTest::TearDown();
    EXPECT_EQ(g_text_import.alive, 0);  // every plug-in let go
    fs::remove_all(folder_);
  }

  std::wstring File(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    std::ofstream(path) << text;
    return path.wstring();
  }

  // The frame's first corner of each object of page 1, layer 0.
  std::vector<POINT> Corners() {
    std::vector<POINT> corners;
    for (const Bytes& record : PackedObjects(document_)) {
      corners.push_back({static_cast<LONG>(WordAt(record, 44)), static_cast<LONG>(WordAt(record, 48))});
    }
    return corners;
  }

  // The content of page 1 drawn by the document into a new white 24-bit image of the size,
  // which the caller owns.
  HIMAGE DrawnContent(int width, int height) {
    RECT content{};
    EXPECT_EQ(document_->GetPageBounds(1, 132, &content, nullptr, nullptr), S_OK);
    return DrawnArea(width, height, content);
  }

  HRESULT Import(const std::wstring& path) {
    void* import = nullptr;
    const HRESULT opened = core_->OpenImportFile(3, path.c_str(), nullptr, &import, 0);
    if (opened != S_OK) return opened;
    return core_->PlaceImport(import, nullptr, nullptr, nullptr, 0);
  }

  IOrvTransportCore* core_ = nullptr;
  IOrvSelection* selection_ = nullptr;
  CUndoManager* undo_ = nullptr;
  fs::path folder_;
  RECT page_{};
};

}  // namespace kelvo::test
