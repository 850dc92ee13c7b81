// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/publisher_settings.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <utility>

#include "kba/calendar.h"
#include "kba/code_pages.h"
#include "kba/registry.h"
#include "kba/resource_language.h"
#include "klu/shell/shell_helpers.h"
#include "platform/win/format.h"

// Settings go to and from the registry through one list of named values per record, a template
// instantiated once with a reader and once with a writer, so both directions share the same names.
// Loaders first set the defaults and then read over them, because the reader falls back to
// whatever the record holds for a value that is not stored. Paper saver placeholders and the
// calendar's date need steps of their own outside those lists. The calendar's text styles take
// their face and character set from the language part of the same settings, so
// LoadCalendarLanguage has to run before LoadCalendarSettings on a record.
const wchar_t kPublishKey[] = L"Dialogs\\Publish";
const wchar_t kPublishDtiKey[] = L"Dialogs\\Publish\\DTI";
const wchar_t kPublishPaperSaverKey[] = L"Dialogs\\Publish\\PaperSaver";
const wchar_t kPublishCalendarKey[] = L"Dialogs\\Publish\\Calendar";
const wchar_t kLastUsedSuffix[] = L"\\LastUsed";

namespace {

constexpr UINT kDefaultFooterText = 31167;
constexpr UINT kDefaultHeaderText = 31168;
constexpr wchar_t kCalendarPageFormatKey[] = L"Dialogs\\Publish\\Calendar\\pageFormat";
constexpr wchar_t kCalendarLanguageKey[] = L"Dialogs\\Publish\\Calendar\\Language";
constexpr wchar_t kOwnNamesLanguage[] = L"Custom";
// The calendar data of the default language module's language, which is English: that module
// carries no language extension in its file name.
constexpr wchar_t kDefaultModuleLanguage[] = L".en";
// Footer texts of earlier versions, replaced by the current default when a preset holds one.
constexpr const wchar_t* kOldFooters[] = {L"Kelvo Lumiva 9", L"Kelvo Lumiva 10", L"Kelvo Lumiva 11"};

// Reads the values a record shows it from one key, each with its current value as the default.
class RegistryReader {
 public:
  explicit RegistryReader(std::wstring key) : key_(std::move(key)) {}
  RegistryReader Sub(const std::wstring& sub) const { return RegistryReader(key_ + L"\\" + sub); }

  void Int(const wchar_t* name, int32_t& value) const { value = KbaLoadRegIntW(key_.c_str(), name, value, 0, 0, 0); }
  void Bool(const wchar_t* name, BOOL& value) const { value = KbaLoadRegBOOLW(key_.c_str(), name, value, 0); }
  void Float(const wchar_t* name, float& value) const {
    value = KbaLoadRegFloatW(key_.c_str(), name, value, 0.0f, 0.0f, 0);
  }
  void Text(const wchar_t* name, std::wstring& value) const {
    // The loaded string belongs to the caller and must go back through KbaFreeLoadedStringW, so
    // the unique_ptr carries that function as its deleter. On a null result the value stays as it
    // was.
    std::unique_ptr<wchar_t[], decltype(&KbaFreeLoadedStringW)> text(
        KbaLoadRegStringW(key_.c_str(), name, value.c_str(), 0), &KbaFreeLoadedStringW);
    if (text) value = text.get();
  }
  // Flag words travel as signed integers of the same width, so a word with bit 31 set is stored as
  // a negative number and comes back with the same bits.
  void Flags(const wchar_t* name, uint32_t& value) const {
    int32_t wide = static_cast<int32_t>(value);
    Int(name, wide);
    value = static_cast<uint32_t>(wide);
  }
  // Only the low 8 bits of the stored number are kept: a stored 300 is read as 44.
  void Byte(const wchar_t* name, BYTE& value) const {
    int32_t wide = value;
    Int(name, wide);
    value = static_cast<BYTE>(wide);
  }

 private:
  std::wstring key_;
};

// Writes the values a record shows it into one key.
class RegistryWriter {
 public:
  explicit RegistryWriter(std::wstring key) : key_(std::move(key)) {}
  RegistryWriter Sub(const std::wstring& sub) const { return RegistryWriter(key_ + L"\\" + sub); }

  void Int(const wchar_t* name, int32_t value) const { KbaSaveRegIntW(key_.c_str(), name, value, 0); }
  void Bool(const wchar_t* name, BOOL value) const { KbaSaveRegBOOLW(key_.c_str(), name, value, 0); }
  void Float(const wchar_t* name, float value) const { KbaSaveRegFloatW(key_.c_str(), name, value, 0); }
  void Text(const wchar_t* name, const std::wstring& value) const {
    KbaSaveRegStringW(key_.c_str(), name, value.c_str(), 0);
  }
  void Flags(const wchar_t* name, uint32_t value) const { Int(name, static_cast<int32_t>(value)); }
  void Byte(const wchar_t* name, BYTE value) const { Int(name, value); }

 private:
  std::wstring key_;
};

// Turns a saver's optional key into a real one: an empty key with the group key
// "Dialogs\Publish\DTI" gives "Dialogs\Publish\DTI\LastUsed", while a given key is used unchanged.
std::wstring SaverKey(const std::wstring& key, const std::wstring& groupKey) {
  return key.empty() ? groupKey + kLastUsedSuffix : key;
}

// Each record's stored values, shown to a reader or a writer in one list: `R` is
// `RegistryReader` with a record to fill or `RegistryWriter` with a record to store.

template <typename R, typename F>
void PageFormatValues(const R& r, F& f) {
  // The names in these lists are the stored format: renaming one makes existing presets fall back
  // to the default for that value. A record being loaded must be passed as non-const, since the
  // reader fills it by reference; the writer also accepts a const one.
  r.Int(L"units", f.units);
  r.Int(L"formatWidth", f.formatWidth);
  r.Int(L"formatHeight", f.formatHeight);
  r.Int(L"borderLeft", f.borderLeft);
  r.Int(L"borderTop", f.borderTop);
  r.Int(L"borderRight", f.borderRight);
  r.Int(L"borderBottom", f.borderBottom);
}

template <typename R, typename S>
void FrameStyleValues(const R& r, S& style) {
  r.Int(L"clrBkPen", style.clrBkPen);
  r.Int(L"penWidth", style.penWidth);
  r.Int(L"clrBkFill", style.clrBkFill);
}

template <typename R, typename S>
void TextStyleValues(const R& r, S& style) {
  r.Text(L"faceName", style.faceName);
  r.Int(L"frameHeight", style.frameHeight);
  r.Byte(L"charset", style.charset);
  r.Int(L"clrText", style.clrText);
  r.Int(L"horzAlignment", style.horzAlignment);
  r.Int(L"vertAlignment", style.vertAlignment);
  r.Float(L"textSize", style.textSize);
  r.Float(L"lineSpacing", style.lineSpacing);
  r.Bool(L"bold", style.bold);
  r.Bool(L"italic", style.italic);
  r.Bool(L"useBk", style.useBk);
}

// Each part's styles get subkeys of their own because the value names repeat: "headerBK" holds a
// frame's penWidth, as does "footerBK". The band texts and switches sit directly under the key.
template <typename R, typename S>
void ImageTextValues(const R& r, S& s) {
  PageFormatValues(r, s.pageFormat);
  r.Int(L"clrPageBk", s.clrPageBk);
  r.Int(L"columns", s.columns);
  r.Int(L"rows", s.rows);
  r.Int(L"spaceDX", s.spaceDX);
  r.Int(L"spaceDY", s.spaceDY);
  r.Bool(L"bImageBK", s.bImageBK);
  r.Bool(L"bHeader", s.bHeader);
  r.Bool(L"bFooter", s.bFooter);
  r.Bool(L"bImgHeader", s.bImgHeader);
  r.Bool(L"bImgFooter", s.bImgFooter);
  r.Text(L"wcsHeader", s.wcsHeader);
  r.Text(L"wcsFooter", s.wcsFooter);
  r.Text(L"wcsImgHeader", s.wcsImgHeader);
  r.Text(L"wcsImgFooter", s.wcsImgFooter);
  FrameStyleValues(r.Sub(L"imageBK"), s.imageBK);
  FrameStyleValues(r.Sub(L"headerBK"), s.headerBK);
  FrameStyleValues(r.Sub(L"footerBK"), s.footerBK);
  FrameStyleValues(r.Sub(L"imgHeaderBK"), s.imgHeaderBK);
  FrameStyleValues(r.Sub(L"imgFooterBK"), s.imgFooterBK);
  TextStyleValues(r.Sub(L"header"), s.header);
  TextStyleValues(r.Sub(L"footer"), s.footer);
  TextStyleValues(r.Sub(L"imgHeader"), s.imgHeader);
  TextStyleValues(r.Sub(L"imgFooter"), s.imgFooter);
}

// The placeholder list is left out here, since its length varies; the loader and saver walk it
// themselves using placeHolderCount.
template <typename R, typename S>
void PaperSaverValues(const R& r, S& s) {
  PageFormatValues(r, s.sheetFormat);
  r.Int(L"PHWidth", s.PHWidth);
  r.Int(L"PHHeight", s.PHHeight);
  r.Int(L"nPHCount", s.nPHCount);
  r.Int(L"nPHBorder", s.nPHBorder);
}

template <typename R, typename P>
void PlaceholderValues(const R& r, P& entry) {
  r.Int(L"dx", entry.dx);
  r.Int(L"dy", entry.dy);
  r.Int(L"count", entry.count);
}

// Indices start at 0, so three placeholders occupy placeHolder0 to placeHolder2.
std::wstring PlaceholderKey(int index) { return kp::FormatW(L"placeHolder%i", index); }

// The face lives in the record's own UTF-16 field.
template <typename R>
void CalendarStyleValues(const R& r, const CalendarTextStyle& style, CalendarTextStyle* into) {
  // Works on copies so that one body serves both directions: a reader changes the copies, which
  // then replace the target, and a writer merely reads them. The source and the target may be the
  // same style, because the copy is taken before anything is assigned.
  std::wstring face = CalendarStyleFace(style);
  CalendarTextStyle s = style;
  r.Text(L"faceName", face);
  r.Byte(L"charSet", s.charset);
  r.Int(L"clrText", s.colour);
  r.Int(L"clrBkgnd", s.background);
  r.Bool(L"bItalic", s.italic);
  r.Bool(L"bBold", s.bold);
  r.Float(L"fRelSizeToDay", s.relSize);
  // A null target marks the writing direction, where there is nothing to hand back.
  if (!into) return;
  SetCalendarStyleFace(s, face);
  *into = s;
}

// Pairs a subkey with the member that holds its style. Loading and saving both loop over this
// table, so a style added here is stored and read without further changes.
struct CalendarStylePart {
  const wchar_t* sub;
  CalendarTextStyle PublishCalendarSettings::*style;
};
constexpr CalendarStylePart kCalendarStyleParts[] = {{L"month", &PublishCalendarSettings::monthStyle},
                                                     {L"week", &PublishCalendarSettings::weekDayStyle},
                                                     {L"day", &PublishCalendarSettings::dayStyle},
                                                     {L"specialDay", &PublishCalendarSettings::specialDayStyle},
                                                     {L"NameDay", &PublishCalendarSettings::extraTextStyle}};

// The year, month and week stay out of this shared list because only the saver handles them: the
// loader must not overwrite the date its caller passed in.
template <typename R, typename S>
void CalendarValues(const R& r, S& s) {
  r.Flags(L"CalendarFlags", s.flags);
  r.Flags(L"CalendarFlagsEx", s.flagsEx);
  r.Int(L"clrDayFrameColor", s.clrDayFrameColor);
  r.Int(L"nDayFrameWidth", s.nDayFrameWidth);
  r.Int(L"clrWeekLineColor", s.clrWeekLineColor);
  r.Int(L"nWeekLineWidth", s.nWeekLineWidth);
}

// Sets what depends on the language or the band; the remaining fields keep the initial values of
// GridTextStyle, such as a frame height of 5000 (5 mm).
GridTextStyle DefaultTextStyle(float size, int horzAlignment) {
  GridTextStyle style;
  style.faceName = DefaultPublishFace();
  style.charset = KvdGetUserDefaultCharSet();
  style.textSize = size;
  style.horzAlignment = horzAlignment;
  return style;
}

// Starts from a fresh record, so nothing from a previously loaded preset survives in a field not
// named below.
void SetImageTextDefaults(ImageTextSettings& s) {
  s = ImageTextSettings{};
  s.header = DefaultTextStyle(10.0f, 1);
  s.footer = DefaultTextStyle(8.0f, 2);
  s.imgHeader = DefaultTextStyle(8.0f, 1);
  s.imgFooter = DefaultTextStyle(8.0f, 1);
  s.wcsHeader = DefaultPublishHeader();
  s.wcsFooter = DefaultPublishFooter();
  s.wcsImgHeader = L"{TC}";
  s.wcsImgFooter = L"{NAME#S:\".\"}{EXT}";
}

// Resets one calendar style completely. The face and character set come from the language defaults
// held in the settings, which must therefore be filled already.
void SetCalendarStyle(CalendarTextStyle& style, int colour, int background, float relSize,
                      const CalendarSettings& language) {
  style = CalendarTextStyle{};
  style.colour = colour;
  style.background = background;
  style.relSize = relSize;
  SetCalendarStyleFace(style, language.defaultFont);
  style.charset = static_cast<uint8_t>(language.defaultCharset);
}

void SetCalendarDefaults(CalendarSettings& s, const CalendarDate& date) {
  PublishCalendarSettings& r = s.record;
  // The first day of the week belongs to the calendar language, not to these defaults, so it is
  // carried across the reset of the record.
  const int32_t firstDay = r.firstDayOfWeek;
  r = PublishCalendarSettings{};
  r.firstDayOfWeek = firstDay;
  r.flags = 0x15231401;
  r.flagsEx = 6;
  r.clrDayFrameColor = 0;
  r.nDayFrameWidth = 500;
  r.clrWeekLineColor = 0xE6E6E6;
  r.nWeekLineWidth = 500;
  r.year = date.year;
  r.month = date.month;
  r.week = date.week;
  // A switched-off colour: bit 31 is set and the low 24 bits still hold 0x800000. The month style
  // is the one style here that starts with a visible background.
  constexpr int kNone = static_cast<int>(0x80800000u);
  SetCalendarStyle(r.monthStyle, 0, 0xE6E6E6, 1.0f, s);
  SetCalendarStyle(r.weekDayStyle, 0x808080, kNone, 0.7f, s);
  SetCalendarStyle(r.dayStyle, 0, kNone, 0.7f, s);
  SetCalendarStyle(r.specialDayStyle, 0x0000FF, kNone, 0.7f, s);
  SetCalendarStyle(r.extraTextStyle, 0, kNone, 0.2f, s);
}

// The 26 names under the language key, value names counted from 1.
template <typename R, typename S>
void CalendarNameValues(const R& r, S& s) {
  // Takes any of the name arrays and uses its own size as the bound, giving value names "1" to "7"
  // for days and "1" to "12" for months. The arrays are const when a writer is passed.
  const auto list = [&r](const wchar_t* sub, auto& names) {
    const R key = r.Sub(sub);
    for (size_t i = 0; i < names.size(); ++i) key.Text(kp::FormatW(L"%i", static_cast<int>(i + 1)).c_str(), names[i]);
  };
  list(L"days", s.dayNames);
  list(L"daysShort", s.dayShortNames);
  list(L"months", s.monthNames);
}

// What a calendar data file gives a language that has not been stored: its first day (kept
// when the data names none), default font and names.
struct CalendarLanguageDefaults {
  int32_t firstDay = 0;
  std::wstring font;
};
// Overlays whatever the data file supplies. If the file cannot be loaded, or a single query fails,
// the affected names and defaults keep the values they had on entry.
void TakeCalendarData(const std::wstring& suffix, CalendarSettings& s, CalendarLanguageDefaults& defaults) {
  KvdCalendarData data = nullptr;
  if (FAILED(KvdImpCalendarLoadData(suffix.c_str(), &data))) return;
  // Starting at -1 means a query that succeeds without giving a day fails the range check below,
  // and the earlier first day stays. Accepted values run from 0 (Monday) to 6.
  int firstDay = -1;
  if (SUCCEEDED(KvdImpCalendarQuery_FirstDayOfWeek(data, &firstDay)) && firstDay >= 0 && firstDay <= 6) {
    defaults.firstDay = firstDay;
  }
  std::wstring font;
  if (SUCCEEDED(KvdImpCalendarQuery_DefaultFont(data, font))) defaults.font = font;
  for (int day = 0; day < 7; ++day) {
    std::wstring name, abbreviation;
    // The data counts days from 1 while the arrays count from 0. The full and short names are
    // replaced together or not at all, so a failed day never mixes two languages.
    if (FAILED(KvdImpCalendarQuery_DayName(data, day + 1, name, abbreviation))) continue;
    s.dayNames[day] = name;
    s.dayShortNames[day] = abbreviation;
  }
  for (int month = 0; month < 12; ++month) {
    std::wstring name;
    if (SUCCEEDED(KvdImpCalendarQuery_MonthName(data, month + 1, name))) s.monthNames[month] = name;
  }
  // Everything taken above was copied into strings owned here, so the data can be released now. A
  // return added between loading and this line would have to free it too.
  KvdImpCalendarFreeData(data);
}

}  // namespace

std::wstring DefaultPublishHeader() { return LoadText(kDefaultHeaderText); }
std::wstring DefaultPublishFooter() { return LoadText(kDefaultFooterText); }

// The extension is upper-cased before comparing, so ".jp" and ".JP" both match. A null extension
// counts as empty and gives Arial.
std::wstring DefaultPublishFace() {
  const wchar_t* module = KvdGetResourceLngExtW();
  std::wstring ext = module ? module : L"";
  for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towupper(c));
  return ext == L".JP" ? L"MS PGothic" : L"Arial";
}

// For example, "templates/a/wall.xml" gives "Dialogs\Publish\Calendar\wall.xml". The folders are
// dropped, so the key does not depend on where the templates are installed.
std::wstring CalendarTemplateKey(const std::wstring& templatePath) {
  if (templatePath.empty()) return kPublishCalendarKey;
  const size_t slash = templatePath.find_last_of(L'/');
  return std::wstring(kPublishCalendarKey) + L"\\" +
         (slash == std::wstring::npos ? templatePath : templatePath.substr(slash + 1));
}

void LoadImageTextSettings(ImageTextSettings& s, const std::wstring& key, BOOL defaultsOnly) {
  // Must come before reading, since these values become the fallbacks for everything the key does
  // not hold.
  SetImageTextDefaults(s);
  if (defaultsOnly) return;
  ImageTextValues(RegistryReader(key), s);
  // Stored text can have any length, so the faces are cut to the record's limit of 31 characters.
  // The minimum matters: resizing a shorter name to 31 would pad it with null characters.
  for (GridTextStyle* style : {&s.header, &s.footer, &s.imgHeader, &s.imgFooter}) {
    style->faceName.resize(std::min<size_t>(style->faceName.size(), 31));
  }
  // Only a footer that equals an old text exactly is replaced; one the user has extended or edited
  // is kept.
  for (const wchar_t* old : kOldFooters) {
    if (s.wcsFooter == old) s.wcsFooter = DefaultPublishFooter();
  }
}

void SaveImageTextSettings(const ImageTextSettings& s, const std::wstring& key, const std::wstring& groupKey) {
  ImageTextValues(RegistryWriter(SaverKey(key, groupKey)), s);
}

void LoadPaperSaverSettings(PaperSaverSettings& s, const std::wstring& key, BOOL defaultsOnly) {
  // With defaults only, the result keeps the single default placeholder entry of 101600 by 152400
  // micrometres, two copies.
  s = PaperSaverSettings{};
  if (defaultsOnly) return;
  const RegistryReader reader(key);
  PaperSaverValues(reader, s);
  // A group without a count (written by an older version) has no placeholders.
  int32_t count = 0;
  reader.Int(L"placeHolderCount", count);
  // Removes the default entry so that the stored list replaces it instead of being appended to it.
  // A zero or negative count leaves the list empty.
  s.placeholders.clear();
  for (int i = 0; i < count; ++i) {
    // A fresh entry each time: values missing for one placeholder fall back to the type's
    // defaults, not to the previous placeholder's.
    PaperSaverPlaceholder entry;
    PlaceholderValues(reader.Sub(PlaceholderKey(i)), entry);
    s.placeholders.push_back(entry);
  }
}

void SavePaperSaverSettings(const PaperSaverSettings& s, const std::wstring& key, const std::wstring& groupKey) {
  // The key is resolved once because the whole subtree below it is deleted next. It must name a
  // single preset or last-used group: passing the group key itself would also delete the groups
  // stored beneath it.
  const std::wstring k = SaverKey(key, groupKey);
  KbaDeleteRegKeyRecursiveW(k.c_str(), 0);  // no placeholder of a longer list stays behind
  const RegistryWriter writer(k);
  PaperSaverValues(writer, s);
  writer.Int(L"placeHolderCount", static_cast<int32_t>(s.placeholders.size()));
  for (size_t i = 0; i < s.placeholders.size(); ++i) {
    PlaceholderValues(writer.Sub(PlaceholderKey(static_cast<int>(i))), s.placeholders[i]);
  }
}

void LoadCalendarSettings(CalendarSettings& s, const std::wstring& key, BOOL defaultsOnly, const CalendarDate& date) {
  LoadCalendarPageFormat(s.pageFormat, defaultsOnly);
  // Needs the default font and character set from the language, and keeps the first day already in
  // the record. That day is then the fallback when the preset stores none.
  SetCalendarDefaults(s, date);
  if (defaultsOnly) return;
  PublishCalendarSettings& r = s.record;
  const RegistryReader reader(key);
  CalendarValues(reader, r);
  reader.Int(L"FirstDayOfWeek", r.firstDayOfWeek);
  for (const CalendarStylePart& part : kCalendarStyleParts) {
    CalendarStyleValues(reader.Sub(part.sub), r.*part.style, &(r.*part.style));
  }
}

// Leaves out the shared page format and the language, which have savers of their own; a caller
// that changed those must call them as well.
void SaveCalendarSettings(const CalendarSettings& s, const std::wstring& key, const std::wstring& groupKey) {
  const PublishCalendarSettings& r = s.record;
  const RegistryWriter writer(SaverKey(key, groupKey));
  CalendarValues(writer, r);
  writer.Int(L"nYear", r.year);
  writer.Int(L"nMonthOfYear", r.month);
  writer.Int(L"nWeekOfYear", r.week);
  for (const CalendarStylePart& part : kCalendarStyleParts) {
    CalendarStyleValues(writer.Sub(part.sub), r.*part.style, nullptr);
  }
}

void LoadCalendarPageFormat(PageFormat& format, BOOL defaultsOnly) {
  // Resets first, so missing values become the A4 defaults (210000 by 297000) rather than whatever
  // the caller's record held.
  format = PageFormat{};
  if (!defaultsOnly) PageFormatValues(RegistryReader(kCalendarPageFormatKey), format);
}

void SaveCalendarPageFormat(const PageFormat& format) { PageFormatValues(RegistryWriter(kCalendarPageFormatKey), format); }

void LoadCalendarLanguage(CalendarSettings& s) {
  const RegistryReader reader(kCalendarLanguageKey);
  const wchar_t* module = KvdGetResourceLngExtW();
  std::wstring language = module ? module : kDefaultModuleLanguage;
  // Kept aside because the next read overwrites the language. When the stored value is the marker
  // for the user's own names, no data file goes by that name, and the module's language supplies
  // the fallbacks.
  const std::wstring moduleLanguage = language;
  reader.Text(L"language", language);
  const bool own = language == kOwnNamesLanguage;
  // Seeded with the current values, so a failed load or an incomplete data file leaves the first
  // day and font unchanged.
  CalendarLanguageDefaults defaults{s.record.firstDayOfWeek, s.defaultFont};
  TakeCalendarData(own ? moduleLanguage : language, s, defaults);
  s.dataSuffix = own ? std::wstring() : language;
  s.record.firstDayOfWeek = defaults.firstDay;
  s.defaultFont = defaults.font;
  s.defaultCharset = KvdGetUserDefaultCharSet();
  // For a data language the stored first day, font and character set are ignored, even though the
  // saver writes them every time; the data file decides the first day and font instead.
  if (own) {
    reader.Int(L"firstDayOfWeek", s.record.firstDayOfWeek);
    reader.Text(L"defaultFont", s.defaultFont);
    reader.Int(L"defaultCharset", s.defaultCharset);
  }
  // Has to follow the data file's names, which act as fallbacks here. With only month "3" stored,
  // the other eleven months come from the data.
  CalendarNameValues(reader, s);
}

void SaveCalendarLanguage(const CalendarSettings& s) {
  const RegistryWriter writer(kCalendarLanguageKey);
  // The empty suffix is written as the marker text, so the loader can tell the user's own names
  // from a language that was never stored.
  writer.Text(L"language", s.dataSuffix.empty() ? kOwnNamesLanguage : s.dataSuffix);
  writer.Int(L"firstDayOfWeek", s.record.firstDayOfWeek);
  writer.Text(L"defaultFont", s.defaultFont);
  writer.Int(L"defaultCharset", s.defaultCharset);
  CalendarNameValues(writer, s);
}
