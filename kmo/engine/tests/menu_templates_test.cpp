// SPDX-License-Identifier: GPL-3.0-or-later
// The disc menu templates: which templates of a file are valid, what a layout lacking text
// settings gets, the built-in template, the choice of a template for a project and the scaling
// of its rectangles to the frame, and the template file installed beside the program.
#include "kmo/engine/menu_templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "kmo/engine/project_record.h"
#include "platform/win/format.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// The parts of one template's text that a case leaves out or changes.
struct TemplateSpec {
  // The defaults describe a template that loads, so a case changes just the field it is about, and
  // a rejection can be put down to that field.
  std::wstring name = L"Grid";
  // Kept apart from entries so that a case can make the two disagree: a count of 2 with 3 entries
  // still loads, a count of 2 with 1 entry does not.
  int count = 2;    // iActiveSlideshows
  int entries = 2;  // slideshow elements per layout
  // Canvas width of the 4:3 layout. 768 gives the 16:9 layout its own 1024; another value goes to
  // both layouts, so 0 leaves neither with a width.
  int width = 768;
  bool wide_layout = true;
  bool title_rect = true;
  bool title_params = true;
  bool label_params = true;
  bool highlight = true;
  bool reversed = false;  // children written in the reverse order
};

// Writes one empty element whose four edges are attributes; the tag alone decides which rectangle
// of the layout it becomes.
std::wstring Rect(const wchar_t* tag, int left, int top, int right, int bottom) {
  return kp::FormatW(L"<%s left=\"%d\" top=\"%d\" right=\"%d\" bottom=\"%d\"/>", tag, left, top, right, bottom);
}

// Writes one text settings element. Everything but the size is fixed, so the size tells the tests
// which entry a setting was read from.
std::wstring Params(const wchar_t* tag, int size) {
  return kp::FormatW(L"<%s cFaceName=\"DejaVu Sans\" iSize=\"%d\" iWeight=\"700\" iItalic=\"1\" iUnderline=\"0\" "
                     L"dwAlign=\"33\" clTextColor=\"255\" clOutlineColor=\"65280\" iOutlineWidth=\"3\"/>",
                     tag, size);
}

// Takes the parts by value, so the reversal works on its own copy and the caller's list keeps its
// order.
std::wstring Joined(std::vector<std::wstring> parts, bool reversed) {
  if (reversed) std::reverse(parts.begin(), parts.end());
  std::wstring text;
  for (const auto& part : parts) text += part;
  return text;
}

// Builds one layout element. Entry i lies 100 pixels to the right of the one before and its label
// size is 20 + i, so a value read back names its entry: entry 3 has its picture at left 310 and
// its label at size 23.
std::wstring Layout(const TemplateSpec& spec, const wchar_t* tag, int width) {
  std::wstring entries;
  for (int i = 0; i < spec.entries; ++i) {
    std::vector<std::wstring> parts = {Rect(L"rcmenuimage", 10 + i * 100, 200, 90 + i * 100, 300),
                                       Rect(L"rcmenutext", 10 + i * 100, 310, 90 + i * 100, 340)};
    // The highlight lies two pixels outside the picture on each side, so a reader that mixed up
    // the two rectangles would be noticed.
    if (spec.highlight) parts.push_back(Rect(L"rcmenuhighlight", 8 + i * 100, 198, 92 + i * 100, 302));
    if (spec.label_params) parts.push_back(Params(L"menutextparams", 20 + i));
    entries += L"<slideshow>" + Joined(parts, spec.reversed) + L"</slideshow>";
  }
  // The slideshows element is one part among the title's parts, so the reversed order also puts
  // the entries before the title.
  std::vector<std::wstring> parts;
  if (spec.title_rect) parts.push_back(Rect(L"rcmenutitle", 40, 40, width - 40, 140));
  if (spec.title_params) parts.push_back(Params(L"menutitleparams", 30));
  parts.push_back(L"<slideshows>" + entries + L"</slideshows>");
  return kp::FormatW(L"<%s dwWidth=\"%d\" dwHeight=\"576\">", tag, width) + Joined(parts, spec.reversed) +
         kp::FormatW(L"</%s>", tag);
}

// Joins the 4:3 and the 16:9 layout under one menutemplate element; the reversed order swaps the
// two layouts as well as the children inside them.
std::wstring TemplateXml(const TemplateSpec& spec) {
  std::vector<std::wstring> layouts = {Layout(spec, L"rc0403", spec.width)};
  if (spec.wide_layout) layouts.push_back(Layout(spec, L"rc1609", spec.width == 768 ? 1024 : spec.width));
  return kp::FormatW(L"<menutemplate cName=\"%s\" iActiveSlideshows=\"%d\">", spec.name.c_str(), spec.count) +
         Joined(layouts, spec.reversed) + L"</menutemplate>";
}

// Wraps the templates, in the order given, in the root element the loader expects. The order
// matters to the tests that pick a template by index.
std::wstring FileOf(std::initializer_list<TemplateSpec> specs) {
  std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<menutemplates>";
  for (const auto& spec : specs) text += TemplateXml(spec);
  return text + L"</menutemplates>";
}

// Gives each test its own project, created on the heap before the test body runs and freed after
// it.
class MenuTemplates : public testing::Test {
 protected:
  std::unique_ptr<SKmoProject> project_ = std::make_unique<SKmoProject>();
};

// Loads one file per case into the same project. The list has one template after each load, which
// also shows that a load replaces the earlier templates and does not add to them.
TEST_F(MenuTemplates, OnlyCompleteTemplatesLoad) {
  struct Case {
    const char* what;
    TemplateSpec spec;
    bool valid;
  };
  // Returns the valid default spec after one change, so that each row of the table states only its
  // difference.
  const auto with = [](auto change) {
    TemplateSpec spec;
    change(spec);
    return spec;
  };
  const Case cases[] = {
      {"complete", {}, true},
      {"children in any order", with([](TemplateSpec& s) { s.reversed = true; }), true},
      {"more entries than its count", with([](TemplateSpec& s) { s.entries = 3; }), true},
      {"sixteen slideshows", with([](TemplateSpec& s) { s.count = s.entries = 16; }), true},
      {"no text settings", with([](TemplateSpec& s) { s.title_params = s.label_params = false; }), true},
      {"fewer entries than its count", with([](TemplateSpec& s) { s.entries = 1; }), false},
      {"no name", with([](TemplateSpec& s) { s.name.clear(); }), false},
      {"no slideshows", with([](TemplateSpec& s) { s.count = s.entries = 0; }), false},
      {"more than sixteen", with([](TemplateSpec& s) { s.count = s.entries = 17; }), false},
      {"no 16:9 layout", with([](TemplateSpec& s) { s.wide_layout = false; }), false},
      {"no title rectangle", with([](TemplateSpec& s) { s.title_rect = false; }), false},
      {"an entry without its highlight", with([](TemplateSpec& s) { s.highlight = false; }), false},
      {"a canvas without width", with([](TemplateSpec& s) { s.width = 0; }), false},
  };
  for (const Case& c : cases) {
    LoadMenuTemplates(*project_, FileOf({c.spec}));
    ASSERT_EQ(project_->menuTemplates.size(), 1u) << c.what;
    // A rejected template leaves the list empty, and the built-in one named Default takes its
    // place. The size is therefore 1 either way and only the name tells the two outcomes apart.
    EXPECT_EQ(project_->menuTemplates[0].cName, c.valid ? c.spec.name : L"Default") << c.what;
  }
  // The valid ones of several load in file order.
  TemplateSpec second;
  second.name = L"Second";
  // The middle template has one entry for a count of 2 and is skipped, so the third of the file
  // ends up at index 1.
  LoadMenuTemplates(*project_, FileOf({TemplateSpec{}, with([](TemplateSpec& s) { s.entries = 1; }), second}));
  ASSERT_EQ(project_->menuTemplates.size(), 2u);
  EXPECT_EQ(project_->menuTemplates[1].cName, L"Second");
  // Empty text, text that is no XML and a different root element, even one holding a menutemplate,
  // each lead to the built-in template.
  for (const wchar_t* text : {L"", L"not xml", L"<other><menutemplate/></other>"}) {
    LoadMenuTemplates(*project_, text);
    ASSERT_EQ(project_->menuTemplates.size(), 1u) << text;
    EXPECT_EQ(project_->menuTemplates[0].cName, L"Default");
  }
}

TEST_F(MenuTemplates, LayoutsReadTheirRectanglesAndSettings) {
  TemplateSpec spec;
  spec.count = 4;
  // One entry more than the count, to see that reading stops at the count while the template stays
  // valid.
  spec.entries = 5;
  LoadMenuTemplates(*project_, FileOf({spec}));
  const SKmoMenuLayout& layout = project_->menuTemplates.at(0).rc1609;
  EXPECT_EQ(layout.dwWidth, 1024);
  // The builder puts the right edge at the width less 40, here 1024 - 40 = 984; the 4:3 layout
  // would give 728.
  EXPECT_EQ(layout.rcMenuTitle.right, 984);
  EXPECT_EQ(layout.rcMenuImage[3].left, 310);
  EXPECT_EQ(layout.rcMenuHighlight[3].bottom, 302);
  // Its picture would start at 10 + 4 * 100 = 410 had it been read; 0 is the untouched value.
  EXPECT_EQ(layout.rcMenuImage[4].left, 0) << "the fifth entry is left out";
  const SKmoTextParams& label = layout.menuTextParams[2];
  EXPECT_EQ(label.cFaceName, L"DejaVu Sans");
  // 20 + 2, the size written for entry 2, so the settings come from the right entry.
  EXPECT_EQ(label.iSize, 22);
  EXPECT_EQ(label.iWeight, 700);
  EXPECT_EQ(label.iItalic, 1);
  EXPECT_EQ(label.dwAlign, 33);
  EXPECT_EQ(label.clTextColor, 255u);
  EXPECT_EQ(label.clOutlineColor, 65280u);
  EXPECT_EQ(label.iOutlineWidth, 3);

  // Without settings elements the layout falls back to Tahoma, size 32 for the title and 24 for
  // the labels, both centred across and down.
  spec.title_params = spec.label_params = false;
  LoadMenuTemplates(*project_, FileOf({spec}));
  const SKmoMenuLayout& plain = project_->menuTemplates.at(0).rc0403;
  EXPECT_EQ(plain.menuTitleParams, KmoTahoma(32, kKmoAlignCentre | kKmoAlignMiddle));
  EXPECT_EQ(plain.menuTextParams[0], KmoTahoma(24, kKmoAlignCentre | kKmoAlignMiddle));
}

TEST_F(MenuTemplates, TheDefaultTemplateScalesToTheOverscanFrame) {
  // Empty text is the short way to the built-in template.
  LoadMenuTemplates(*project_, L"");
  const SKmoMenuTemplate& menu = project_->menuTemplates.at(0);
  EXPECT_EQ(menu.iActiveSlideshows, 1);
  EXPECT_EQ(menu.rc0403.menuTitleParams, KmoTahoma(32, kKmoAlignCentre));
  EXPECT_EQ(menu.rc1609.menuTitleParams, SKmoTextParams()) << "the 16:9 title keeps the layout default";
  EXPECT_EQ(menu.rc1609.menuTextParams[0], KmoTahoma(24, kKmoAlignCentre));
  EXPECT_EQ(menu.rc1609.rcMenuText[0].right, 984);

  SKmoProject& p = *project_;
  // The overscan is set before the choice because SelectMenuTemplate scales the rectangles with
  // it. The text sizes are not scaled: the title is 32 in the template and still 32 in the
  // project.
  p.dOverscan = 0.9;
  SelectMenuTemplate(p, 0);
  EXPECT_EQ(p.rcMenuTitle.left, 36);
  EXPECT_EQ(p.rcMenuTitle.top, 36);
  EXPECT_EQ(p.rcMenuTitle.right, 655);
  EXPECT_EQ(p.rcMenuTitle.bottom, 126);
  EXPECT_EQ(p.menuTitleParams.iSize, 32);
  EXPECT_EQ(p.slideshows[0].menuTextParams.iSize, 24);

  p.dOverscan = 1.0;
  p.eAspect = 3;
  // The frame's new width must be known before UpdateMenuRects, which scales the rectangles to it;
  // in the other order they would still fit the old frame.
  p.UpdateVideoFormat();
  UpdateMenuRects(p);
  EXPECT_EQ(p.slideshows[0].rcMenuImage.right, 984) << "images to the frame's 1024 pixels";
  // An edge at 984 of 1024 lies at 984 * 720 / 1024 = 691.9 on the narrower subpicture, rounded to
  // 692; one at 40 gives 28.1, so 28.
  EXPECT_EQ(p.slideshows[0].rcMenuHighlight.right, 692) << "highlights to the subpicture's 720";
  EXPECT_EQ(p.slideshows[0].rcMenuHighlight.left, 28);
  EXPECT_EQ(p.slideshows[0].rcMenuHighlight.top, 160);
}

TEST_F(MenuTemplates, ChoosingATemplateSetsTheSlideshowCount) {
  TemplateSpec two, six;
  two.name = L"Two";
  six.name = L"Six";
  six.count = six.entries = 6;
  LoadMenuTemplates(*project_, FileOf({six, two}));
  SKmoProject& p = *project_;
  SelectMenuTemplate(p, 0);
  EXPECT_EQ(p.iSlideshowCount, 6);
  // Label size 20 + 5 and picture left 10 + 5 * 100 = 510 show that the last slot was filled from
  // its own entry, at a scale of 1.
  EXPECT_EQ(p.slideshows[5].menuTextParams.iSize, 25);
  EXPECT_EQ(p.slideshows[5].rcMenuImage.left, 510);
  // The current slideshow is the last of six; the next template has two, so the index must come
  // down to 1 to stay within the count.
  p.iCurrentSlideshow = 5;
  SelectMenuTemplate(p, 1);
  EXPECT_EQ(p.iCurrentMenuTemplate, 1);
  EXPECT_EQ(p.iSlideshowCount, 2);
  EXPECT_EQ(p.iCurrentSlideshow, 1);
  // One below the first index and one past the last: the call changes neither the chosen template
  // nor the count.
  for (const int outside : {-1, 2}) {
    SelectMenuTemplate(p, outside);
    EXPECT_EQ(p.iCurrentMenuTemplate, 1);
    EXPECT_EQ(p.iSlideshowCount, 2);
  }
  // The reset goes back to template 0 and takes its text settings, but the count becomes 1 and not
  // the 6 of that template.
  p.ResetToDefaults();
  EXPECT_EQ(p.iCurrentMenuTemplate, 0);
  EXPECT_EQ(p.menuTitleParams.cFaceName, L"DejaVu Sans") << "template 0's settings";
  EXPECT_EQ(p.iSlideshowCount, 1);
  EXPECT_EQ(p.menuTemplates.size(), 2u) << "the templates stay";
}

// The file installed beside the program: every template in it is valid, 8 slideshows on the
// eighth, each entry on its canvas, no two pictures overlapping.
TEST_F(MenuTemplates, TheInstalledTemplatesAreComplete) {
  const auto path = kelvo::test::BinDir() / "kmomenu.xml";
  // xmllint counts the elements independently of the loader, so a template the loader skips shows
  // up as a difference. It ends its output with a newline, hence the one added in the comparison.
  const auto counted = kelvo::test::RunProgram("/usr/bin/xmllint", {"--xpath", "count(/menutemplates/menutemplate)",
                                                                   path.string()});
  ASSERT_EQ(counted.exit_code, 0) << counted.err;
  LoadMenuTemplates(*project_, LoadUtf8File(kp::Utf8ToWide(path.string())));
  const auto& menus = project_->menuTemplates;
  EXPECT_EQ(std::to_string(menus.size()) + "\n", counted.out) << "none skipped";
  // An assertion and not an expectation, because the next line reads index 7.
  ASSERT_GE(menus.size(), 8u);
  EXPECT_EQ(menus[7].iActiveSlideshows, 8);
  for (const SKmoMenuTemplate& menu : menus) {
    for (const SKmoMenuLayout* layout : {&menu.rc0403, &menu.rc1609}) {
      // Inside means not empty, no edge below zero and none past the canvas; an edge equal to the
      // canvas size is still accepted.
      const auto inside = [&](const RECT& r) {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= layout->dwWidth &&
               r.bottom <= layout->dwHeight;
      };
      EXPECT_TRUE(inside(layout->rcMenuTitle));
      // Only the active entries are looked at, since the rectangles beyond the count stay zero and
      // would fail as empty.
      for (int i = 0; i < menu.iActiveSlideshows; ++i) {
        EXPECT_TRUE(inside(layout->rcMenuImage[i]) && inside(layout->rcMenuText[i]) &&
                    inside(layout->rcMenuHighlight[i]))
            << kp::WideToUtf8(menu.cName) << " entry " << i;
        // Running j only below i compares each pair once and no entry with itself.
        for (int j = 0; j < i; ++j) {
          const RECT& a = layout->rcMenuImage[i];
          const RECT& b = layout->rcMenuImage[j];
          // The comparison is strict, so pictures that merely touch fail too: one ending at 90 and
          // the next starting at 90 count as overlapping.
          EXPECT_TRUE(a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top)
              << kp::WideToUtf8(menu.cName) << " entries " << j << " and " << i;
        }
      }
    }
  }
}

}  // namespace
