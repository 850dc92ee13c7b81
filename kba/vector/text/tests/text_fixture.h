// SPDX-License-Identifier: GPL-3.0-or-later
// What the text engine's tests share: the engine started, a document with a real style manager,
// font and paragraph styles made in it, and an engine loaded with paragraphs of one run each in
// a straight frame of the given width.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/runtime/library_frame.h"
#include "kba/style_create.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/tests/style_document.h"
#include "kba/vector/text/text_engine.h"
#include "platform/com/bstr.h"
#include "tests/support/test_support.h"

namespace kelvo::test {

// Default styles of every manager: solid black and white fills.
constexpr uint32_t kBlackFill = 3;
constexpr uint32_t kWhiteFill = 5;

class TextFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_EQ(KvdInit(kKvdThreadScreenDC, nullptr, nullptr), S_OK);
    document_ = new StyleDocument;
    document_->AddRef();
  }
  void TearDown() override {
    document_->Release();
    KvdDone(0);
    KbaDone();
  }

  IOrvStyleManager* Styles() const { return document_->Styles(); }
  uint32_t Font(const char* face, float points, uint32_t fill = kBlackFill, uint32_t pen = kNoStyle) {
    uint32_t id = 0;
    EXPECT_EQ(styleCreateFont(&id, Styles(), face, 0, points, 0, fill, pen, kNoStyle), S_OK);
    return id;
  }
  uint32_t Paragraph(uint32_t alignment, float spacing, uint32_t font) {
    uint32_t id = 0;
    EXPECT_EQ(styleCreateParagraph(&id, Styles(), alignment, spacing, font, kNoStyle), S_OK);
    return id;
  }
  // A new engine bound to the document.
  COrvTextEngine* Engine() {
    auto* engine = new COrvTextEngine;
    engine->AddRef();
    EXPECT_EQ(engine->SetDocument(document_), S_OK);
    return engine;
  }
  // A frame-text placement of the width and height from the origin.
  static tagTEXTPLACEMENT Frame(int32_t width, int32_t height, uint32_t flags = kTextFrameText | kTextBelowTop) {
    tagTEXTPLACEMENT p{};
    p.flags = flags;
    p.p0 = {0, 0};
    p.p1 = {width, 0};
    p.p3 = {0, height};
    return p;
  }
  // One run of the text in the style, added to the engine's open paragraph.
  static void AddRun(IOrvTextEngine* engine, uint32_t style, const wchar_t* text) {
    BSTR run = SysAllocString(text);
    EXPECT_EQ(engine->AddRun(style, run, 0), S_OK);
    SysFreeString(run);
  }
  // Loads each text as one paragraph of one run (its closing mark included when it has one).
  static void Load(IOrvTextEngine* engine, const tagTEXTPLACEMENT& placement, uint32_t paragraph, uint32_t font,
                   const std::vector<std::wstring>& paragraphs) {
    ASSERT_EQ(engine->SetPlacement(&placement), S_OK);
    for (const std::wstring& text : paragraphs) {
      ASSERT_EQ(engine->BeginParagraph(paragraph), S_OK);
      BSTR run = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
      ASSERT_EQ(engine->AddRun(font, run, 0), S_OK);
      SysFreeString(run);
      engine->EndParagraph();
    }
  }
  // The characters of each line, as text.
  static std::vector<std::wstring> LineTexts(COrvTextEngine* engine) {
    std::vector<std::wstring> out;
    for (const TextLine& line : engine->Lines()) {
      std::wstring text;
      CharIt c = line.first;
      for (uint32_t i = 0; i < line.count; ++i, ++c) text.push_back(c->code == 13 ? L'|' : wchar_t(c->code));
      out.push_back(text);
    }
    return out;
  }
  static std::string FontFile(const char* family) {
    return RunProgram("/usr/bin/fc-match", {"--format", "%{file}", family}).out;
  }

  StyleDocument* document_ = nullptr;
};

}  // namespace kelvo::test
