// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar template descriptor: a preset with every element written, checked by xmllint and
// read back field for field; the version, type and preset checks of the reader as a table of
// descriptor texts; the writer's refusals; and the preset lookup.
#include "klu/publish/publisher/template_descriptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "kba/code_pages.h"
#include "klu/publish/publisher/publish_document.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

// Builds one text style for EveryElement. The structure starts zeroed, so members not set here
// have a known value when the whole settings are compared byte by byte.
CalendarTextStyle Style(const wchar_t* face, int32_t colour, int32_t background, int bold, int italic, float size) {
  CalendarTextStyle style{};
  style.colour = colour;
  style.background = background;
  SetCalendarStyleFace(style, face);
  style.charset = KvdGetUserDefaultCharSet();  // what the reader gives every style
  style.bold = bold;
  style.italic = italic;
  style.relSize = size;
  return style;
}

// A week calendar preset that uses every element of the descriptor, in the form the reader
// gives back (flag 0x400000, no year and no week).
PublishCalendarSettings EveryElement() {
  PublishCalendarSettings s{};
  // The low value 2 makes this a week calendar. The special days are single bits: 0x10 is Monday
  // and 0x400 Sunday, and with kCalendarFreeDaysSpecial they come out as mondaysundayfreedays. The
  // reader sets kCalendarFromDescriptor itself, so it must be here too or the flags would differ
  // after the round trip.
  s.flags = 2 | 0x10 | 0x400 | kCalendarFreeDaysSpecial | kCalendarAxisRotated | 0x2000 | 0x50000 |
            kCalendarDayFrameVisible | kCalendarWeekLineVisible | kCalendarFromDescriptor | 0x02000000 | 0x08000000 |
            0x20000000 | kCalendarNeighbourMonths;
  s.flagsEx = 0x2 | 0x4 | kCalendarNameDays | kCalendarHolidays | 0x80 | 0x200 | 0x400;
  s.firstDayOfWeek = 6;
  s.clrDayFrameColor = 0x00112233;
  s.nDayFrameWidth = 254;  // 0.254 mm
  s.clrWeekLineColor = 0x000000FF;
  s.nWeekLineWidth = 1000;
  // The sizes 1.25, 0.5, 0.75 and 1 are exact binary fractions, so decimal text can carry them
  // without rounding and the byte comparison can hold. 0x80000000 is what the reader gives for a
  // colour missing from the text.
  s.monthStyle = Style(L"Liberation Serif", 0x0000FF, static_cast<int32_t>(0x80000000), 1, 0, 1.25f);
  s.weekDayStyle = Style(L"Liberation Sans", 0x00FF00, 0x00EEEEEE, 0, 1, 0.5f);
  s.dayStyle = Style(L"DejaVu Sans", 0x000000, static_cast<int32_t>(0x80000000), 1, 1, 1.0f);
  s.specialDayStyle = Style(L"Liberation Mono", 0x0000C0, static_cast<int32_t>(0x80000000), 0, 0, 1.0f);
  s.extraTextStyle = Style(L"Arial", static_cast<int32_t>(0x80000000), 0x00010203, 0, 0, 0.75f);
  s.year = -1;
  s.week = -1;
  return s;
}

// The tests judge a text only by what lands in a fresh target: whether a descriptor was seen, its
// kind and its presets.
TemplateInspection Read(const std::wstring& text) {
  TemplateInspection target;
  ReadTemplateDescriptor(text, target);
  return target;
}

using TemplateDescriptorTest = StartedLibrary;

TEST_F(TemplateDescriptorTest, APresetWithEveryElementIsWellFormedAndReadsBackWhole) {
  const PublishCalendarSettings written = EveryElement();
  std::wstring text;
  ASSERT_EQ(S_OK, WriteCalendarDescriptor(L"Everything", written, text));
  // The text goes through xmllint as well as the project's own reader, so a mistake in the XML
  // that the writer and the reader share is still caught.
  const auto file = kelvo::test::MakeTempDir("descriptor") / "calendar.xml";
  kelvo::test::WriteFileBytes(file, kp::WideToUtf8(text));
  const auto lint = kelvo::test::RunProgram("/usr/bin/xmllint", {"--noout", file.string()});
  EXPECT_EQ(0, lint.exit_code) << lint.err;
  const auto sub = kelvo::test::RunProgram("/usr/bin/xmllint", {"--xpath", "string(//type/@sub)", file.string()});
  EXPECT_EQ("week\n", sub.out);
  const auto days =
      kelvo::test::RunProgram("/usr/bin/xmllint", {"--xpath", "string(//preset/sday/@enum)", file.string()});
  EXPECT_EQ("mondaysundayfreedays\n", days.out);

  const TemplateInspection read = Read(text);
  EXPECT_EQ(1, read.seen);
  EXPECT_EQ(kTemplateWeekCalendar, read.kind);
  ASSERT_EQ(1u, read.presets.presets.size());
  EXPECT_EQ(L"Everything", read.presets.presets[0].first);
  const PublishCalendarSettings& back = read.presets.presets[0].second;
  EXPECT_EQ(written.flags, back.flags);
  EXPECT_EQ(written.flagsEx, back.flagsEx);
  EXPECT_EQ(written.nDayFrameWidth, back.nDayFrameWidth);
  EXPECT_EQ(written.clrWeekLineColor, back.clrWeekLineColor);
  // Compares the members without a check of their own too. A field added to the settings therefore
  // has to be written and read back, or hold in EveryElement the value the reader leaves in it.
  EXPECT_EQ(0, std::memcmp(&written, &back, sizeof written)) << "some other field changed on the way";
}

TEST_F(TemplateDescriptorTest, AMonthLabelCentredStaysCentred) {
  PublishCalendarSettings s{};
  // A month calendar, kind 1, with the label value 0x30000 and the alignment 0x10000000. The two
  // are checked through their masks because the reader adds flags of its own, such as
  // kCalendarFromDescriptor.
  s.flags = 1 | 0x30000 | 0x10000000;
  std::wstring text;
  ASSERT_EQ(S_OK, WriteCalendarDescriptor(L"Centred", s, text));
  const TemplateInspection read = Read(text);
  ASSERT_EQ(1u, read.presets.presets.size());
  EXPECT_EQ(kTemplateMonthCalendar, read.kind);
  EXPECT_EQ(0x10000000u, read.presets.presets[0].second.flags & kCalendarMonthAlignMask);
  EXPECT_EQ(0x30000u, read.presets.presets[0].second.flags & kCalendarMonthLabelMask);
}

TEST_F(TemplateDescriptorTest, RefusesSettingsItCannotWrite) {
  // The wrong kinds are refused with E_INVALIDARG. The other cases have the valid kind 1, so that
  // the field in question is what gets refused. Month alignment, for example: 0x10000000 and
  // 0x20000000 are each written by other tests, but both together, 0x30000000, give E_UNEXPECTED.
  const struct {
    const char* name;
    uint32_t flags;
    uint32_t flags_ex;
    HRESULT result;
  } cases[] = {
      {"no calendar kind", 0, 0, E_INVALIDARG},
      {"kind 5", 5, 0, E_INVALIDARG},
      {"day alignment without a value", 1 | 0x0C000000, 0, E_UNEXPECTED},
      {"day vertical alignment without a value", 1 | 0x03000000, 0, E_UNEXPECTED},
      {"month label 8", 1 | 0x80000, 0, E_UNEXPECTED},
      {"month alignment without a value", 1 | 0x10000 | 0x30000000, 0, E_UNEXPECTED},
      {"week-day label 3", 1 | 0x3000, 0, E_UNEXPECTED},
      {"week-day alignment without a value", 1 | 0x1000, 0xC00, E_UNEXPECTED},
      {"extra text alignment without a value", 1, kCalendarNameDays | 0x3, E_UNEXPECTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PublishCalendarSettings s{};
    s.flags = c.flags;
    s.flagsEx = c.flags_ex;
    // Filled beforehand, so the check for empty text proves that a refusal clears the output.
    std::wstring text = L"left over";
    EXPECT_EQ(c.result, WriteCalendarDescriptor(L"Bad", s, text));
    EXPECT_TRUE(text.empty());
  }
}

// Joins the parts without escaping, so the arguments must already be XML; an empty type leaves the
// element out. A zero character inside the presets survives, since the strings carry their
// lengths.
std::wstring Descriptor(const std::wstring& root_attributes, const std::wstring& type, const std::wstring& presets) {
  return L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template-descriptor " + root_attributes + L">" + type +
         L"<presets>" + presets + L"</presets></template-descriptor>";
}

TEST_F(TemplateDescriptorTest, ReadsTheKindAndThePresetsOfADescriptor) {
  // In the cases below version 1 is read with minversion 3 or 11, while minversion 12 or version 2
  // leaves the kind unsettled and the list empty.
  const std::wstring v1 = L"version=\"1\" minversion=\"11\"";
  const std::wstring month = L"<type main=\"calendar\" sub=\"month\"/>";
  const std::wstring preset = L"<preset name=\"A\"><day/></preset>";
  // The case below passes the array's size less the terminator, since a string built from the bare
  // pointer would end at the first zero. The first name, B, zero, x, is cut to B; the second
  // begins with the zero, becomes empty and is skipped like a nameless preset.
  static constexpr wchar_t kZeroNames[] = L"<preset name=\"B\0x\"><day/></preset><preset name=\"\0C\"><day/></preset>";
  // A text with the right root counts as seen even when its version or type is refused and the
  // kind stays unsettled. Another root, or a text without the XML declaration, gives seen 0.
  const struct {
    const char* name;
    std::wstring text;
    int seen;
    int kind;
    std::vector<std::wstring> presets;
  } cases[] = {
      {"a month calendar", Descriptor(v1, month, preset), 1, kTemplateMonthCalendar, {L"A"}},
      {"a week calendar", Descriptor(v1, L"<type main=\"calendar\" sub=\"week\"/>", preset), 1, kTemplateWeekCalendar,
       {L"A"}},
      {"sub normal", Descriptor(v1, L"<type main=\"calendar\" sub=\"normal\"/>", preset), 1, kTemplateMonthCalendar,
       {L"A"}},
      {"no sub", Descriptor(v1, L"<type main=\"calendar\"/>", preset), 1, kTemplateMonthCalendar, {L"A"}},
      {"a general layout has no presets", Descriptor(v1, L"<type main=\"normal\"/>", preset), 1, kTemplateGeneral, {}},
      {"minversion below", Descriptor(L"version=\"1\" minversion=\"3\"", month, preset), 1, kTemplateMonthCalendar,
       {L"A"}},
      {"version 2", Descriptor(L"version=\"2\" minversion=\"11\"", month, preset), 1, kTemplateKindUnsettled, {}},
      {"minversion 12", Descriptor(L"version=\"1\" minversion=\"12\"", month, preset), 1, kTemplateKindUnsettled, {}},
      {"type values keep their case", Descriptor(v1, L"<type main=\"calendar\" sub=\"Week\"/>", preset), 1,
       kTemplateKindUnsettled, {}},
      {"an unknown main type", Descriptor(v1, L"<type main=\"Calendar\"/>", preset), 1, kTemplateKindUnsettled, {}},
      {"no type", Descriptor(v1, L"", preset), 1, kTemplateKindUnsettled, {}},
      {"another root", L"<?xml version=\"1.0\"?><descriptor version=\"1\"/>", 0, kTemplateKindUnsettled, {}},
      {"not XML", L"<template-descriptor version=\"1\"/>", 0, kTemplateKindUnsettled, {}},
      {"presets without a day or a name are skipped",
       Descriptor(v1, month,
                  L"<preset name=\"A\"><day/></preset><preset name=\"B\"><month type=\"string\"/></preset>"
                  L"<preset name=\"\"><day/></preset><preset name=\"C\"><day/></preset>"),
       1, kTemplateMonthCalendar, {L"A", L"C"}},
      {"a name is cut at a zero character",
       Descriptor(v1, month, std::wstring(kZeroNames, std::size(kZeroNames) - 1)),
       1, kTemplateMonthCalendar, {L"B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TemplateInspection read = Read(c.text);
    EXPECT_EQ(c.seen, read.seen);
    EXPECT_EQ(c.kind, read.kind);
    std::vector<std::wstring> names;
    for (const auto& [name, settings] : read.presets.presets) names.push_back(name);
    EXPECT_EQ(c.presets, names);
  }
}

TEST_F(TemplateDescriptorTest, ReadsAPresetsDefaultsAndLooseWords) {
  // Alignment words are accepted in capitals, as RIGHT shows, unlike the type values in the table
  // above, where Week is refused.
  const std::wstring text = Descriptor(L"version=\"1\" minversion=\"11\"", L"<type main=\"calendar\"/>",
                                       L"<preset name=\"Loose\"><day align=\"RIGHT\" valign=\"middle\"/>"
                                       L"<sday enum=\"Saturday,Sunday\" color=\"rgb(1,2,3)\"/>"
                                       L"<dayframe visible=\"yes\" color=\"nocolor\" width=\"1\"/>"
                                       L"<misc first-day-of-week=\"someday\" week-orientation=\"VERTICAL\"/></preset>");
  const TemplateInspection read = Read(text);
  ASSERT_EQ(1u, read.presets.presets.size());
  const PublishCalendarSettings& s = read.presets.presets[0].second;
  // 1 comes from the type without a sub, 0x08000000 from RIGHT, 0x01000000 from middle, 0x200 from
  // Saturday and 0x400 from Sunday.
  EXPECT_EQ(1u | kCalendarFromDescriptor | 0x08000000 | 0x01000000 | 0x200 | 0x400, s.flags)
      << "right, centred, Saturday and Sunday, no day frame without its colour";
  EXPECT_EQ(0x40u, s.flagsEx);
  // The word someday names no day, so the value falls back to 0.
  EXPECT_EQ(0, s.firstDayOfWeek);
  EXPECT_EQ(-1, s.year);
  EXPECT_EQ(-1, s.week);
  EXPECT_EQ(L"Arial", CalendarStyleFace(s.dayStyle));
  EXPECT_EQ(1.0f, s.dayStyle.relSize);
  // Red is the lowest byte: rgb(1,2,3) gives 3 * 65536 + 2 * 256 + 1 = 0x030201.
  EXPECT_EQ(0x030201, s.specialDayStyle.colour);
  EXPECT_EQ(static_cast<int32_t>(0x80000000), s.dayStyle.colour);
}

TEST_F(TemplateDescriptorTest, GetPresetCopiesOneAndZeroesOutsideTheList) {
  PublishPresetList list;
  PublishCalendarSettings first{};
  first.month = 3;
  list.presets.emplace_back(L"March", first);
  PublishCalendarSettings out{};
  EXPECT_EQ(std::wstring(L"March"), CPublishDocument::GetPreset(&list, 0, &out));
  EXPECT_EQ(3, out.month);
  // Index 1 is one past the only entry. The output still holds month 3 from the call before, so
  // the 0 below shows that it was cleared.
  EXPECT_EQ(nullptr, CPublishDocument::GetPreset(&list, 1, &out));
  EXPECT_EQ(0, out.month);
  EXPECT_EQ(nullptr, CPublishDocument::GetPreset(nullptr, 0, &out));
}

}  // namespace
