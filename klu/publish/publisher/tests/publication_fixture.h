// SPDX-License-Identifier: GPL-3.0-or-later
// Publication tests on the started page engine, the media layer and the application's texts: a
// model with its engine ready, a temporary folder, the objects a page layer holds, photos made by
// ImageMagick and a document exported to PDF by the engine's own writer.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/orv_document.h"
#include "kba/orv_transport.h"
#include "klu/publish/publisher/document_objects.h"
#include "klu/publish/publisher/publish_document.h"
#include "klu/publish/publisher/publisher_settings.h"
#include "klu/publish/publisher/tests/application_texts.h"
#include "klu/utils/app_media_context.h"
#include "platform/com/com.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/started_page_engine.h"
#include "tests/support/test_support.h"

class PublicationTest : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    SetAppMediaContext(context_);
    ASSERT_EQ(engine_.Start(), S_OK);
    model_ = std::make_unique<CPublishDocument>();
    ASSERT_EQ(model_->InitEngine(), 1);
    folder_ = kelvo::test::MakeTempDir("publication");
  }
  void TearDown() override {
    model_.reset();
    engine_.Stop();
    SetAppMediaContext(nullptr);
    StartedMedia::TearDown();
  }

  static std::vector<std::array<POINT, 4>> Corners(IOrvDocument* document, int page, int layer) {
    std::vector<std::array<POINT, 4>> all;
    for (const tagOBJECTDATA& object : LayerObjects(document, page, layer)) {
      std::array<POINT, 4> c{};
      EXPECT_TRUE(ObjectCorners(document, object, c));
      all.push_back(c);
    }
    return all;
  }
  // The corners of the layer's objects as x, y pairs, for comparing.
  static std::vector<LONG> Flat(const std::vector<std::array<POINT, 4>>& corners) {
    std::vector<LONG> flat;
    for (const auto& c : corners) {
      for (const POINT& p : c) flat.insert(flat.end(), {p.x, p.y});
    }
    return flat;
  }
  // The plain texts of the layer's objects without the paragraph end and the space the engine
  // keeps in an empty text.
  static std::vector<std::wstring> Texts(IOrvDocument* document, int page, int layer) {
    std::vector<std::wstring> all;
    for (const tagOBJECTDATA& object : LayerObjects(document, page, layer)) {
      std::wstring text = ObjectText(document, object);
      while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
      all.push_back(text);
    }
    return all;
  }
  static RECT PageRect(IOrvDocument* document) {
    RECT page{};
    EXPECT_EQ(document->GetPageRect(&page), S_OK);
    return page;
  }
  // A JPEG of one colour made by ImageMagick.
  std::filesystem::path Photo(const std::string& name, const std::string& colour, const std::string& size) const {
    const auto path = folder_ / name;
    const auto made = kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", size, "xc:" + colour, path.string()});
    EXPECT_EQ(made.exit_code, 0) << made.err;
    return path;
  }
  // The pages of the document written as a PDF by the engine, its images limited to the
  // resolution (pixels per inch) when one is given.
  std::filesystem::path ExportPdf(IOrvDocument* document, const std::string& name, intptr_t resolution = 0) const {
    const auto path = folder_ / name;
    void* found = nullptr;
    EXPECT_EQ(document->QueryInterface(IID_IOrvTransportCore, &found), S_OK);
    auto* core = static_cast<IOrvTransportCore*>(found);
    const uint32_t ids[] = {304, 305, 313};
    const intptr_t values[] = {1, document->GetPageCount(), resolution};
    EXPECT_EQ(core->ExportFile(kp::Utf8ToWide(path.string()).c_str(), 1, 0, 0, ids, values, resolution ? 3 : 2),
              S_OK);
    core->Release();
    return path;
  }
  static std::string Run(const std::string& program, const std::vector<std::string>& args) {
    const auto ran = kelvo::test::RunProgram(program, args);
    EXPECT_EQ(ran.exit_code, 0) << program << ": " << ran.err;
    return ran.out;
  }

  // A visible popup of a plain window class at the screen rectangle.
  static HWND PlainWindow(int x, int y, int width, int height) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.lpszClassName = L"PublicationTestWindow";
    RegisterClassW(&window_class);
    return CreateWindowExW(0, L"PublicationTestWindow", L"", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr,
                           nullptr, nullptr, nullptr);
  }
  // A publication of one landscape page with two photo frames side by side.
  void BuildTwoFrames() {
    ASSERT_EQ(model_->GenerateGrid(-1, 200000, 100000, 5000, 5000, 5000, 5000, 2, 1, 10000, 2000, nullptr, {}, {}, {},
                                   {}, nullptr),
              1);
    ASSERT_EQ(model_->BuildPublication(0), 1);
  }

  // A text band in Arial, 4 mm high.
  static GridTextStyle Band() {
    GridTextStyle band;
    band.faceName = L"Arial";
    band.frameHeight = 4000;
    return band;
  }

  ApplicationTexts texts_;
  kelvo::test::StartedPageEngine engine_;
  std::unique_ptr<CPublishDocument> model_;
  std::filesystem::path folder_;
};
