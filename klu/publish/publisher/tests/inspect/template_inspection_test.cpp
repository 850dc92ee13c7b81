// SPDX-License-Identifier: GPL-3.0-or-later
// The inspection of template files: the suite's installed templates and layout documents saved
// by the page engine with descriptor texts, read through the vector pack beside this program.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "klu/publish/publisher/page_format.h"
#include "klu/publish/publisher/publish_object_writers.h"
#include "klu/publish/publisher/publisher_settings.h"
#include "klu/publish/publisher/template_inspection.h"
#include "klu/publish/publisher/tests/publication_fixture.h"
#include "platform/win/module.h"

namespace {

namespace fs = std::filesystem;

// The build's installed templates: this program lies two folders below the build.
fs::path InstalledTemplates() {
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  // The first parent_path() drops the program's own name and the next two its two folders, so
  // build/a/b/program gives build/Publish.
  return fs::path(program).parent_path().parent_path().parent_path() / "Publish";
}

// The numbers start at -1 so that a test can tell an output the inspection left unwritten from one
// it set; the refusal tests rely on this for width and kind. The presets, where there are some,
// belong to this struct.
struct Facts {
  int answer = -1, width = -1, height = -1, kind = -1;
  std::unique_ptr<PublishPresetList> presets;
};

Facts Inspect(const fs::path& file) {
  Facts facts;
  facts.answer = InspectTemplateFile(file.wstring().c_str(), &facts.width, &facts.height, &facts.kind, &facts.presets);
  return facts;
}

class TemplateInspectionTest : public PublicationTest {
 protected:
  // A layout document of 148 x 105 mm holding a header text and then each of `texts` in its
  // own text frame, saved by the page engine.
  fs::path Saved(const std::vector<std::wstring>& texts) {
    COrvSmartPtr<IOrvDocument> document;
    document.Attach(CreateBlankTemplate(model_->GetGlobal(), 148000, 105000, 5000, 5000, 5000, 5000));
    EXPECT_TRUE(document);
    // EXPECT_TRUE lets the function run on, and the ASSERT macros cannot be used in a function
    // that returns a value, so this return keeps a null document from being used below.
    if (!document) return {};
    COrvSmartPtr<IOrvTransportCore> core;
    document->QueryInterface(IID_IOrvTransportCore, reinterpret_cast<void**>(&core));
    void* channel = nullptr;
    EXPECT_EQ(core->OpenMappedDocumentChannel(&channel), S_OK);
    GridTextStyle style;
    style.faceName = L"Arial";
    style.frameHeight = 5000;
    style.textSize = 8;
    // The heading goes in ahead of the texts under test, so a descriptor is not the document's
    // first text and the inspection has to look past the heading to find it.
    std::vector<std::wstring> all{L"Our holidays"};
    all.insert(all.end(), texts.begin(), texts.end());
    // Each frame starts 6000 below the last, more than the frameHeight of 5000: a heading and two
    // texts start at 5000, 11000 and 17000.
    int y = 5000;
    for (const std::wstring& text : all) {
      EXPECT_TRUE(WriteTextFrame(core.get(), channel, 1, &style, nullptr, kLayerHeader, 5000, y, 100000, text.c_str()));
      y += 6000;
    }
    // The channel the frames were written through is closed before the document is saved.
    core->CloseChannel(channel, 0);
    // The counter gives every layout saved within one test its own file: layout0.kvd, layout1.kvd
    // and so on.
    const fs::path file = folder_ / ("layout" + std::to_string(saved_++) + ".kvd");
    EXPECT_EQ(core->SaveDocument(file.wstring().c_str(), 1, nullptr, nullptr, 0), S_OK);
    return file;
  }

  // The descriptor of a week calendar with two presets, the second with its day frame and week
  // line shown.
  static std::wstring WeekDescriptor() {
    PublishCalendarSettings plain{};
    plain.flags = 2 | 0x05000000;
    std::wstring first, second;
    EXPECT_EQ(WriteCalendarDescriptor(L"Plain", plain, first), S_OK);
    PublishCalendarSettings framed = plain;
    // The second preset differs from the first in its name and these two bits, so a mask of both
    // bits is enough to tell them apart after reading.
    framed.flags |= kCalendarDayFrameVisible | kCalendarWeekLineVisible;
    EXPECT_EQ(WriteCalendarDescriptor(L"Framed", framed, second), S_OK);
    // One descriptor holding both presets: the second's preset element moved into the first.
    const size_t from = second.find(L"<preset "), to = second.find(L"</presets>");
    // The space in "<preset " keeps the search from stopping at the enclosing <presets> tag. The
    // piece goes in just before the first closing tag, which leaves the order Plain, Framed that
    // the tests index by. Were the element not found, substr would throw instead of giving a
    // descriptor with one preset.
    first.insert(first.find(L"</presets>"), second.substr(from, to - from));
    return first;
  }

  // GoogleTest makes a new fixture object for each test, so the numbering starts again at 0.
  int saved_ = 0;
};

TEST_F(TemplateInspectionTest, InstalledTemplatesTellTheirPageAndKind) {
  const struct {
    const char* folder;
    int kind;
  } cases[] = {{"Layout.KPT", kTemplateGeneral}, {"Calendar.KPT", kTemplateMonthCalendar}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const Facts facts = Inspect(InstalledTemplates() / c.folder / "layout.kvd");
    EXPECT_EQ(facts.answer, 1);
    EXPECT_EQ(facts.width, 210000);
    EXPECT_EQ(facts.height, 297000);
    EXPECT_EQ(facts.kind, c.kind);
    // A template may be accepted and have its kind told without any preset list being made.
    EXPECT_EQ(facts.presets, nullptr);
  }
}

TEST_F(TemplateInspectionTest, TheDescriptorGivesTheKindAndItsPresets) {
  // The second text names a month calendar, yet a week calendar is expected: the descriptor
  // decides over the block.
  const Facts facts = Inspect(Saved({WeekDescriptor(), L"<Block><Type>CalendarMonth</Type></Block>"}));
  ASSERT_EQ(facts.answer, 1);
  EXPECT_EQ(facts.width, 148000);
  EXPECT_EQ(facts.height, 105000);
  EXPECT_EQ(facts.kind, kTemplateWeekCalendar);
  ASSERT_NE(facts.presets, nullptr);
  ASSERT_EQ(facts.presets->presets.size(), 2u);
  EXPECT_EQ(facts.presets->presets[0].first, L"Plain");
  EXPECT_EQ(facts.presets->presets[1].first, L"Framed");
  const uint32_t both = kCalendarDayFrameVisible | kCalendarWeekLineVisible;
  EXPECT_EQ(facts.presets->presets[0].second.flags & both, 0u);
  EXPECT_EQ(facts.presets->presets[1].second.flags & both, both);
  // Without a place for them the presets stay in the inspection.
  int kind = 0;
  // Null is passed for the width, the height and the presets, so the inspection must accept a
  // caller that asks for the kind alone.
  EXPECT_EQ(InspectTemplateFile(Saved({WeekDescriptor()}).wstring().c_str(), nullptr, nullptr, &kind, nullptr), 1);
  EXPECT_EQ(kind, kTemplateWeekCalendar);
}

TEST_F(TemplateInspectionTest, VersionsDecideWhetherTheDescriptorHoldsAndBlocksMarkMonthCalendars) {
  const std::wstring descriptor = WeekDescriptor();
  const auto With = [&](const std::wstring& from, const std::wstring& to) {
    std::wstring changed = descriptor;
    // The change is made to a copy, so each case starts from the same descriptor. If the searched
    // text is not there, find gives npos and replace throws, so a case cannot pass on an unchanged
    // descriptor.
    changed.replace(changed.find(from), from.size(), to);
    return changed;
  };
  // The unchanged descriptor has version 1 and minversion 11 and is accepted; minversion 10 is
  // accepted too, while 12 and version 2 are refused. A refused case expects kind -1, the starting
  // value of Facts, so the kind must stay unwritten.
  const struct {
    const char* what;
    std::vector<std::wstring> texts;
    int answer, kind;
  } cases[] = {
      {"version 2", {With(L"version=\"1\"", L"version=\"2\"")}, 0, -1},
      {"minversion 12", {With(L"minversion=\"11\"", L"minversion=\"12\"")}, 0, -1},
      {"minversion 10", {With(L"minversion=\"11\"", L"minversion=\"10\"")}, 1, kTemplateWeekCalendar},
      {"an unknown main type", {With(L"main=\"calendar\"", L"main=\"poster\"")}, 0, -1},
      {"a general layout's descriptor", {With(L"main=\"calendar\" sub=\"week\"", L"main=\"normal\"")}, 1,
       kTemplateGeneral},
      {"only a block", {L"<block><Type>CalendarMonth</Type></block>"}, 1, kTemplateMonthCalendar},
      {"no marker", {L"<?xml version=\"1.0\"?><other/>"}, 1, kTemplateGeneral},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Facts facts = Inspect(Saved(c.texts));
    EXPECT_EQ(facts.answer, c.answer);
    EXPECT_EQ(facts.kind, c.kind);
  }
}

TEST_F(TemplateInspectionTest, FilesThatAreNoLayoutAreRefused) {
  const fs::path text = folder_ / "notes.kvd";
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the inspection opens it.
  std::ofstream(text) << "not a layout";
  for (const fs::path& file : {folder_ / "missing.kvd", text}) {
    SCOPED_TRACE(file);
    const Facts facts = Inspect(file);
    EXPECT_EQ(facts.answer, 0);
    EXPECT_EQ(facts.width, -1);
    EXPECT_EQ(facts.kind, -1);
  }
}

}  // namespace
