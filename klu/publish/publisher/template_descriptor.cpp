// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/template_descriptor.h"

#include <cwchar>
#include <new>

#include "kba/code_pages.h"
#include "kba/xml_document.h"
#include "klu/publish/publisher/calendar_style_text.h"
#include "platform/win/format.h"

namespace {

// One keyword of an attribute and the bits it stands for.
struct Word {
  const wchar_t* text;
  // Masked value of a whole field, not always a single flag. In the month table 0x30000 means
  // string, not number together with roman-number.
  uint32_t bits;
};

constexpr Word kMonthLabels[] = {{L"none", 0},
                                 {L"number", 0x10000},
                                 {L"roman-number", 0x20000},
                                 {L"string", 0x30000},
                                 {L"number-with-year", 0x40000},
                                 {L"string-with-year", 0x50000},
                                 {L"week-number", 0x60000},
                                 {L"week-number-with-year", 0x70000}};
constexpr Word kWeekDayLabels[] = {{L"none", 0}, {L"abbreviation", 0x1000}, {L"normal", 0x2000}};
constexpr Word kMonthAlign[] = {{L"left", 0}, {L"center", 0x10000000}, {L"right", 0x20000000}};
constexpr Word kDayAlign[] = {{L"left", 0}, {L"center", 0x04000000}, {L"right", 0x08000000}};
constexpr Word kDayVAlign[] = {{L"top", 0}, {L"center", 0x01000000}, {L"bottom", 0x02000000}};
constexpr Word kWeekDayAlign[] = {{L"center", 0}, {L"left", 0x400}, {L"right", 0x800}};
constexpr Word kWeekDayVAlign[] = {{L"center", 0}, {L"top", 0x100}, {L"bottom", 0x200}};
constexpr Word kExtraAlign[] = {{L"left", 0}, {L"center", 0x4}, {L"right", 0x8}};
constexpr Word kExtraVAlign[] = {{L"top", 0}, {L"center", 0x1}, {L"bottom", 0x2}};
// Unlike the tables above, these bits are independent and can be combined, so they are tested one
// by one and never go through WordOf.
constexpr Word kSpecialDays[] = {{L"monday", 0x10},    {L"tuesday", 0x20},  {L"wenesday", 0x40},
                                 {L"thursday", 0x80},  {L"friday", 0x100},  {L"saturday", 0x200},
                                 {L"sunday", 0x400},   {L"freedays", kCalendarFreeDaysSpecial}};
// The index is the value of firstDayOfWeek, 0 for monday to 6 for sunday, so the order must not
// change.
constexpr const wchar_t* kDays[] = {L"monday", L"tuesday", L"wednesday", L"thursday", L"friday", L"saturday",
                                    L"sunday"};

// Compares for equality, so callers mask the flags down to one field first. With kDayAlign,
// 0x04000000 gives center, while 0x0C000000 equals no entry and gives null, which Set turns into a
// throw.
template <size_t N>
const wchar_t* WordOf(const Word (&words)[N], uint32_t bits) {
  for (const Word& w : words) {
    if (w.bits == bits) return w.text;
  }
  return nullptr;
}

// The element with the attributes given; throws E_UNEXPECTED for bits without a word.
class DescriptorWriter {
 public:
  explicit DescriptorWriter(CEDOMW& dom) : dom_(dom) {}
  template <size_t N>
  void Set(const wchar_t* name, const Word (&words)[N], uint32_t bits) {
    const wchar_t* text = WordOf(words, bits);
    if (!text) throw HRESULT{E_UNEXPECTED};
    dom_.SetAttrib(name, text);
  }
  void Set(const wchar_t* name, const wchar_t* text) { dom_.SetAttrib(name, text); }
  void YesNo(const wchar_t* name, bool on) { dom_.SetAttrib(name, on ? L"yes" : L"no"); }
  // Adds the element first, because the attributes that follow go to the element just added. The
  // width is stored in thousandths of a millimetre and written in millimetres: 500 * 25.4 / 25400
  // gives 0.500000, which ReadLine turns back into 500.
  void Line(const wchar_t* element, int32_t colour, int32_t width) {
    dom_.AddElem(element);
    YesNo(L"visible", true);
    Set(L"color", ColourText(colour).c_str());
    Set(L"width", kp::FormatW(L"%f", width * 25.4 / 25400).c_str());
  }
  CEDOMW& dom_;
};

// Writes the preset's child elements side by side, each AddElem followed by the attributes of that
// element. Optional parts are left out when their flags are clear, and the reader takes a missing
// element as switched off. The caller must already have stepped into the preset element.
void WritePreset(DescriptorWriter& w, const PublishCalendarSettings& s) {
  CEDOMW& dom = w.dom_;
  PublishCalendarSettings styles = s;
  // With no month label the whole element is omitted, so the month style, alignment and
  // neighbour-month flag are not stored either.
  if (s.flags & kCalendarMonthLabelMask) {
    dom.AddElem(L"month");
    w.Set(L"type", kMonthLabels, s.flags & kCalendarMonthLabelMask);
    WriteTextStyleAttributes(dom, styles.monthStyle);
    w.Set(L"align", kMonthAlign, s.flags & kCalendarMonthAlignMask);
    w.YesNo(L"neighbour-month-preview", s.flags & kCalendarNeighbourMonths);
  }
  if (s.flags & kCalendarWeekDayLabelMask) {
    dom.AddElem(L"week");
    w.Set(L"type", kWeekDayLabels, s.flags & kCalendarWeekDayLabelMask);
    WriteTextStyleAttributes(dom, styles.weekDayStyle);
    w.Set(L"align", kWeekDayAlign, s.flagsEx & kCalendarWeekDayHAlignMask);
    w.Set(L"valign", kWeekDayVAlign, s.flagsEx & kCalendarWeekDayVAlignMask);
  }
  // Written unconditionally, because ReadCalendarPreset drops a preset that has no day element.
  dom.AddElem(L"day");
  WriteTextStyleAttributes(dom, styles.dayStyle);
  w.Set(L"align", kDayAlign, s.flags & kCalendarDayHAlignMask);
  w.Set(L"valign", kDayVAlign, s.flags & kCalendarDayVAlignMask);
  if (s.flags & (kCalendarSpecialDaysMask | kCalendarFreeDaysSpecial)) {
    dom.AddElem(L"sday");
    WriteTextStyleAttributes(dom, styles.specialDayStyle);
    // The words are joined without a separator, which ReadSpecialDays copes with by searching for
    // each word inside the text. Bits 0x10 and 0x100 give "mondayfriday".
    std::wstring days;
    for (const Word& word : kSpecialDays) {
      if (s.flags & word.bits) days += word.text;
    }
    w.Set(L"enum", days.c_str());
  }
  if (s.flagsEx & (kCalendarNameDays | kCalendarHolidays)) {
    dom.AddElem(L"xtext");
    w.YesNo(L"namedays", s.flagsEx & kCalendarNameDays);
    w.YesNo(L"holidays", s.flagsEx & kCalendarHolidays);
    WriteTextStyleAttributes(dom, styles.extraTextStyle);
    w.Set(L"align", kExtraAlign, s.flagsEx & kCalendarExtraHAlignMask);
    w.Set(L"valign", kExtraVAlign, s.flagsEx & kCalendarExtraVAlignMask);
  }
  if (s.flags & kCalendarDayFrameVisible) w.Line(L"dayframe", s.clrDayFrameColor, s.nDayFrameWidth);
  if (s.flags & kCalendarWeekLineVisible) w.Line(L"weekline", s.clrWeekLineColor, s.nWeekLineWidth);
  dom.AddElem(L"misc");
  // A day outside 0 to 6 is written as monday, which also keeps the index inside the table.
  w.Set(L"first-day-of-week", kDays[s.firstDayOfWeek >= 0 && s.firstDayOfWeek < 7 ? s.firstDayOfWeek : 0]);
  w.YesNo(L"rotated-week-axis-ccw", s.flags & kCalendarAxisRotated);
  const uint32_t orientation = s.flagsEx & kCalendarWeekOrientationMask;
  // Values other than exactly 0x40 or 0x80 become auto, for which the reader sets neither bit.
  w.Set(L"week-orientation", orientation == 0x40 ? L"vertical" : orientation == 0x80 ? L"horizontal" : L"auto");
}

// ---- Reading ----

bool Is(const std::wstring& value, const wchar_t* word) { return wcscasecmp(value.c_str(), word) == 0; }
bool Yes(const CEDOMW& dom, const wchar_t* name) { return Is(dom.GetChildAttrib(name), L"yes"); }

// An unknown word gives 0, the same as "none" in the two label tables it is used with, so an
// unrecognised label type reads as no label.
template <size_t N>
uint32_t BitsOf(const Word (&words)[N], const std::wstring& value) {
  for (const Word& w : words) {
    if (Is(value, w.text)) return w.bits;
  }
  return 0;
}

// Horizontal and vertical alignment words of the reader: left, right, anything else centre.
uint32_t Horizontal(const CEDOMW& dom, uint32_t left, uint32_t centre, uint32_t right) {
  // The caller supplies the bits because the zero value differs between fields: left is 0 for
  // months and days, but centre is 0 for week days.
  const int a = ParseAlignment(dom.GetChildAttrib(L"align").c_str());
  return a == kAlignLeft ? left : a == kAlignRight ? right : centre;
}
uint32_t Vertical(const CEDOMW& dom, uint32_t top, uint32_t centre, uint32_t bottom) {
  const int a = ParseAlignment(dom.GetChildAttrib(L"valign").c_str());
  return a == kAlignTop ? top : a == kAlignBottom ? bottom : centre;
}

// Rewinds before searching, so the elements of a preset can be read in any order. On success the
// found element is the current child, which the GetChildAttrib calls of the readers then refer to.
bool Child(CEDOMW& dom, const wchar_t* name) {
  dom.ResetChildPos();
  return dom.FindChildElem(name) != 0;
}

// A visible line whose colour parses: its bit, colour and width.
void ReadLine(CEDOMW& dom, const wchar_t* name, uint32_t bit, int32_t& colour, int32_t& width,
              PublishCalendarSettings& s) {
  if (!Child(dom, name) || !Yes(dom, L"visible")) return;
  const std::wstring text = dom.GetChildAttrib(L"color");
  const int32_t parsed = ParseColor(text.c_str());
  // Nothing has been stored yet, so a line with an unusable colour stays invisible and keeps its
  // zero colour and width.
  if (parsed == kNoColour) return;
  s.flags |= bit;
  colour = parsed;
  const double millimetres = std::wcstod(dom.GetChildAttrib(L"width").c_str(), nullptr);
  // Inverse of DescriptorWriter::Line. The added 0.5 rounds to the nearest unit before the cast
  // cuts off the fraction: 0.75 mm gives 750.5 and so 750. Text without a number gives a width of
  // 0.
  width = static_cast<int32_t>(millimetres * 25400 / 25.4 + 0.5);
}

void ReadMonth(CEDOMW& dom, PublishCalendarSettings& s) {
  if (!Child(dom, L"month")) return;
  // The bits are only ever added, which relies on the label field still being zero from the fresh
  // settings of ReadCalendarPreset.
  s.flags |= BitsOf(kMonthLabels, dom.GetChildAttrib(L"type"));
  if (s.flags & kCalendarMonthLabelMask) {
    if (Yes(dom, L"neighbour-month-preview")) s.flags |= kCalendarNeighbourMonths;
    ReadTextStyle(dom, s.monthStyle);
  }
  // Stored even when the label type is none, whereas ReadWeekDays returns before its alignment in
  // that case.
  s.flags |= Horizontal(dom, 0, 0x10000000, 0x20000000);
}

void ReadWeekDays(CEDOMW& dom, PublishCalendarSettings& s) {
  if (!Child(dom, L"week")) return;
  s.flags |= BitsOf(kWeekDayLabels, dom.GetChildAttrib(L"type"));
  if (!(s.flags & kCalendarWeekDayLabelMask)) return;
  ReadTextStyle(dom, s.weekDayStyle);
  // Centre is the zero value of both week day fields, so only the other alignments add bits.
  s.flagsEx |= Horizontal(dom, 0x400, 0, 0x800) | Vertical(dom, 0x100, 0, 0x200);
}

void ReadSpecialDays(CEDOMW& dom, PublishCalendarSettings& s) {
  if (!Child(dom, L"sday")) return;
  std::wstring value = dom.GetChildAttrib(L"enum");
  // The search below is case-sensitive and the table is in lower case, so the text is lowered
  // first.
  for (wchar_t& c : value) c = static_cast<wchar_t>(std::towlower(c));
  uint32_t bits = 0;
  for (const Word& word : kSpecialDays) {
    if (value.find(word.text) != std::wstring::npos) bits |= word.bits;
  }
  s.flags |= bits;
  // The style is read only if at least one day was recognised; otherwise it keeps its zeroed
  // state.
  if (bits) ReadTextStyle(dom, s.specialDayStyle);
}

void ReadExtraText(CEDOMW& dom, PublishCalendarSettings& s) {
  if (!Child(dom, L"xtext")) return;
  if (Yes(dom, L"namedays")) s.flagsEx |= kCalendarNameDays;
  if (Yes(dom, L"holidays")) s.flagsEx |= kCalendarHolidays;
  // Without name days or holidays there is no extra text to show, so its style and alignment are
  // skipped.
  if (!(s.flagsEx & (kCalendarNameDays | kCalendarHolidays))) return;
  ReadTextStyle(dom, s.extraTextStyle);
  s.flagsEx |= Horizontal(dom, 0, 0x4, 0x8) | Vertical(dom, 0, 0x1, 0x2);
}

void ReadMisc(CEDOMW& dom, PublishCalendarSettings& s) {
  if (!Child(dom, L"misc")) return;
  const std::wstring first = dom.GetChildAttrib(L"first-day-of-week");
  // Monday stays in place when the word matches no day.
  s.firstDayOfWeek = 0;
  for (int day = 0; day < 7; ++day) {
    if (Is(first, kDays[day])) s.firstDayOfWeek = day;
  }
  if (Yes(dom, L"rotated-week-axis-ccw")) s.flags |= kCalendarAxisRotated;
  const std::wstring orientation = dom.GetChildAttrib(L"week-orientation");
  if (Is(orientation, L"vertical")) s.flagsEx |= 0x40;
  if (Is(orientation, L"horizontal")) s.flagsEx |= 0x80;
}

// The calendar kind of a descriptor's type element; unsettled for a type that stops the reading.
int KindOfType(const std::wstring& main, const std::wstring& sub) {
  if (main == L"calendar") {
    // These comparisons are case-sensitive, unlike those of the attribute words. An empty sub type
    // counts as the normal one: calendar with no sub is a month calendar, calendar with week a
    // week calendar, and calendar with any other word is unsettled.
    if (sub == L"month" || sub == L"normal" || sub.empty()) return kTemplateMonthCalendar;
    if (sub == L"week") return kTemplateWeekCalendar;
    return kTemplateKindUnsettled;
  }
  if (main == L"normal" && (sub == L"normal" || sub.empty())) return kTemplateGeneral;
  return kTemplateKindUnsettled;
}

// Reads the leading digits and gives 0 when there are none. An empty version therefore fails the
// check for 1, while an empty minversion passes the limit of 11.
int IntegerOf(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

}  // namespace

HRESULT WriteCalendarDescriptor(const wchar_t* presetName, const PublishCalendarSettings& settings,
                                std::wstring& text) {
  // Cleared up front and assigned only once the document is complete, so each failure path leaves
  // it empty.
  text.clear();
  const uint32_t kind = settings.flags & kCalendarKindMask;
  if (kind < 1 || kind > 4) return E_INVALIDARG;
  try {
    CEDOMW dom;
    DescriptorWriter w(dom);
    dom.AddHeader();
    dom.AddElem(L"template-descriptor");
    w.Set(L"version", L"1");
    w.Set(L"minversion", L"11");
    dom.IntoElem();
    dom.AddElem(L"type");
    w.Set(L"main", L"calendar");
    // Only kind 2 is written as week. Kinds 1, 3 and 4 all become month, so the reader gives each
    // of them back as kind 1.
    w.Set(L"sub", kind == 2 ? L"week" : L"month");
    dom.AddElem(L"presets");
    dom.IntoElem();
    dom.AddElem(L"preset");
    // A null name is written as an empty one, and the reader skips presets with an empty name.
    w.Set(L"name", presetName ? presetName : L"");
    dom.IntoElem();
    WritePreset(w, settings);
    text = dom.GetDoc();
    return S_OK;
  } catch (HRESULT failure) {
    // Catches the E_UNEXPECTED thrown by DescriptorWriter::Set for bits without a word.
    return failure;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

int ReadTemplateDescriptor(const std::wstring& text, TemplateInspection& target) {
  // The declaration must be the very first characters; text with leading blanks is not taken for a
  // descriptor.
  if (wcsncasecmp(text.c_str(), L"<?xml", 5) != 0) return 0;
  CEDOMW dom;
  dom.SetDoc(text);
  if (!dom.FindElem(L"template-descriptor")) return 0;
  // Set before the checks, so a descriptor that fails one still counts as seen, with its kind left
  // unsettled. InspectTemplateFile relies on this to reject the file.
  target.seen = 1;
  target.kind = kTemplateKindUnsettled;
  if (IntegerOf(dom.GetAttrib(L"version")) != 1 || IntegerOf(dom.GetAttrib(L"minversion")) > 11) return 1;
  dom.IntoElem();
  if (!dom.FindElem(L"type")) return 1;
  target.kind = KindOfType(dom.GetAttrib(L"main"), dom.GetAttrib(L"sub"));
  if (target.kind == kTemplateKindUnsettled) return 1;
  // Goes back to the start of the level, so presets is found even if it stands before type.
  dom.ResetMainPos();
  if (!dom.FindElem(L"presets")) return 1;
  dom.IntoElem();
  while (dom.FindElem(L"preset")) ReadCalendarPreset(dom, target);
  return 1;
}

void ReadCalendarPreset(CEDOMW& dom, TemplateInspection& target) {
  // The name is handed on as a C string: what follows a zero character is not part of it.
  const std::wstring name = dom.GetAttrib(L"name").c_str();
  const bool calendar = target.kind == kTemplateMonthCalendar || target.kind == kTemplateWeekCalendar;
  // In a general template every preset is passed over here, as is one without a name.
  if (name.empty() || !target.seen || !calendar) return;
  // Must start zeroed, since the readers below mostly add bits and leave absent parts alone.
  PublishCalendarSettings s{};
  // The low bits hold the calendar kind that WriteCalendarDescriptor checks: 2 for week, 1 for
  // month.
  s.flags = kCalendarFromDescriptor | (target.kind == kTemplateWeekCalendar ? 2u : 1u);
  s.year = -1;
  s.week = -1;
  if (!Child(dom, L"day")) return;
  ReadTextStyle(dom, s.dayStyle);
  s.flags |= Horizontal(dom, 0, 0x04000000, 0x08000000) | Vertical(dom, 0, 0x01000000, 0x02000000);
  ReadMonth(dom, s);
  ReadWeekDays(dom, s);
  ReadSpecialDays(dom, s);
  ReadExtraText(dom, s);
  ReadLine(dom, L"dayframe", kCalendarDayFrameVisible, s.clrDayFrameColor, s.nDayFrameWidth, s);
  ReadLine(dom, L"weekline", kCalendarWeekLineVisible, s.clrWeekLineColor, s.nWeekLineWidth, s);
  ReadMisc(dom, s);
  // Reached only after the whole preset was read. Presets with equal names are all kept.
  target.presets.presets.emplace_back(name, s);
}

void ReadTextStyle(CEDOMW& dom, CalendarTextStyle& style) {
  style.colour = ParseColor(dom.GetChildAttrib(L"color").c_str());
  style.background = ParseColor(dom.GetChildAttrib(L"background-color").c_str());
  const std::wstring face = dom.GetChildAttrib(L"font-facename");
  SetCalendarStyleFace(style, face.empty() ? L"Arial" : face);
  // The character set is not part of the descriptor; it comes from the user's defaults on the
  // machine that reads it.
  style.charset = KvdGetUserDefaultCharSet();
  const std::wstring fontStyle = dom.GetChildAttrib(L"font-style");
  const bool both = Is(fontStyle, L"bold+italic");
  style.bold = both || Is(fontStyle, L"bold");
  style.italic = both || Is(fontStyle, L"italic");
  const std::wstring size = dom.GetChildAttrib(L"relsize");
  // A missing size means the unscaled size, 1.0.
  style.relSize = size.empty() ? 1.0f : std::wcstof(size.c_str(), nullptr);
}
