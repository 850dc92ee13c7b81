// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/slide_show_settings.h"

#include <climits>
#include <cwchar>
#include <string>

#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/window_placement.h"
#include "platform/gdi/objects.h"

// Reads and writes a SlideShowSettings record as registry values below one key, and copies the
// record's music list. Tables pair each value name with a pointer to the field; the Save and Load
// templates walk a table, and its field type selects the overload. Loading starts from the
// defaults, because what a field already holds is passed as the fallback for its value. The
// captions form a group of their own that can be skipped on loading or written alone.
const wchar_t* const kDefaultSlideShowHeader = L"({II}/{IC}) {NAME#S:\".\"}{EXT}";
const wchar_t* const kDefaultSlideShowFooter = L"{T#S:\" - \"}{TC}\r\n{ET} {F#P:\"F\"} {ISO#P} {FL#P:\"f=\"} {FLASH#P}";

namespace {

using Settings = SlideShowSettings;

// One table row. The Field parameter is what overload resolution uses to choose how the value is
// stored, so a row has to sit in a table of its field's exact type.
template <typename Field>
struct Value {
  // The name is the stored format: after a rename, values saved under the old name are no longer
  // found.
  const wchar_t* name;
  // A pointer to member belongs to no record, so the same row serves for reading one record and
  // filling another.
  Field Settings::*field;
};

// Switches written before the interval, after it, among the captions and after the colours.
constexpr Value<BOOL> kLeadingSwitches[] = {
    {L"Loop", &Settings::Loop}, {L"RandomOrder", &Settings::RandomOrder}, {L"ManualMode11", &Settings::ManualMode11}};
constexpr Value<int> kTimes[] = {{L"Interval11", &Settings::Interval11}, {L"CursorDelay", &Settings::CursorDelay}};
constexpr Value<BOOL> kListSwitches[] = {
    {L"SkipAudio", &Settings::SkipAudio},           {L"SkipVideo", &Settings::SkipVideo},
    {L"SkipAGifFlic", &Settings::SkipAGifFlic},     {L"SkipVector", &Settings::SkipVector},
    {L"SkipBitmap", &Settings::SkipBitmap},         {L"RightButton", &Settings::RightButton},
    {L"PlayImageAudio", &Settings::PlayImageAudio}, {L"ShowPreviewPane", &Settings::ShowPreviewPane}};
// The five tables from here to kCaptionColors are the caption group. A caption value placed in any
// other table would escape skipCaptions and captionsOnly.
constexpr Value<BOOL> kCaptionSwitches[] = {{L"Header", &Settings::Header}, {L"Footer", &Settings::Footer}};
constexpr Value<std::wstring> kCaptionTemplates[] = {{L"szHeader", &Settings::szHeader},
                                                     {L"szFooter", &Settings::szFooter}};
constexpr Value<uint16_t> kCaptionAlignments[] = {{L"HeaderWndAlign", &Settings::HeaderWndAlign},
                                                  {L"HeaderTxtAlign", &Settings::HeaderTxtAlign},
                                                  {L"FooterWndAlign", &Settings::FooterWndAlign},
                                                  {L"FooterTxtAlign", &Settings::FooterTxtAlign}};
constexpr Value<LOGFONTW> kCaptionFonts[] = {{L"HeaderFont", &Settings::HeaderFont},
                                             {L"FooterFont", &Settings::FooterFont}};
constexpr Value<COLORREF> kCaptionColors[] = {{L"HeaderBgColor", &Settings::HeaderBgColor},
                                              {L"FooterBgColor", &Settings::FooterBgColor},
                                              {L"HeaderFgColor", &Settings::HeaderFgColor},
                                              {L"FooterFgColor", &Settings::FooterFgColor}};
// Kept apart from the caption colours, since this one belongs to the show itself and is not
// written with captionsOnly. A table of one row lets it use the same templates.
constexpr Value<COLORREF> kBackground[] = {{L"BgColor", &Settings::BgColor}};
constexpr Value<BOOL> kShowSwitches[] = {{L"ShowHistogram", &Settings::ShowHistogram},
                                         {L"NoScreenSaver", &Settings::NoScreenSaver},
                                         {L"RotateByFlag", &Settings::RotateByFlag}};
constexpr Value<BOOL> kEffectSwitch[] = {{L"UseEffects", &Settings::UseEffects}, {L"PlayMusic", &Settings::PlayMusic}};
constexpr Value<BOOL> kMouseAndPanels[] = {{L"MouseZoom", &Settings::MouseZoom},
                                           {L"InformationInputPanel", &Settings::InformationInputPanel},
                                           {L"DoNotShowMediaBar", &Settings::DoNotShowMediaBar}};
// Handled outside the tables, as its list needs calls of its own; loading and saving share this
// one name.
constexpr const wchar_t* kMusicFiles = L"MusicFiles";

// The stored kind of show swaps 0 and 1, so that a key without the value gives kind 0.
int StoredType(int type) { return type == 0 ? 1 : type == 1 ? 0 : type; }

// Integers, BOOLs, colours and alignments are all DWORD values.
int Stored(int value) { return value; }
// A colour with the top bit set becomes a negative int and returns unchanged through the cast in
// Load: 0xFFFFFFFF is passed as -1 and read back as 0xFFFFFFFF.
int Stored(COLORREF value) { return static_cast<int>(value); }
int Stored(uint16_t value) { return value; }

// The general form, for whatever type has a Stored overload. Texts and fonts have none and go to
// the more specialised templates below. N is deduced from the table, so a new row needs no other
// change.
template <typename Field, size_t N>
void Save(const wchar_t* key, const Settings& settings, const Value<Field> (&values)[N]) {
  for (const Value<Field>& value : values) KbaSaveRegIntW(key, value.name, Stored(settings.*value.field), 0);
}
template <size_t N>
void Save(const wchar_t* key, const Settings& settings, const Value<std::wstring> (&values)[N]) {
  for (const auto& value : values) KbaSaveRegStringW(key, value.name, (settings.*value.field).c_str(), 0);
}
template <size_t N>
void Save(const wchar_t* key, const Settings& settings, const Value<LOGFONTW> (&values)[N]) {
  for (const auto& value : values) KbaSaveRegFontW(key, value.name, &(settings.*value.field));
}

// More specialised than the Field template below, so it is preferred for BOOL tables. The field's
// current value is the fallback, which is why the defaults must be in place first.
template <size_t N>
void Load(const wchar_t* key, Settings& settings, const Value<BOOL> (&values)[N]) {
  for (const auto& value : values) settings.*value.field = KbaLoadRegBOOLW(key, value.name, settings.*value.field, 0);
}
// DWORD values without a range.
template <typename Field, size_t N>
void Load(const wchar_t* key, Settings& settings, const Value<Field> (&values)[N]) {
  for (const auto& value : values) {
    // The limits span the whole int range, so no stored number is refused or clamped here,
    // negative ones from colours included.
    const int stored = KbaLoadRegIntW(key, value.name, Stored(settings.*value.field), INT_MIN, INT_MAX, 0);
    settings.*value.field = static_cast<Field>(stored);
  }
}
template <size_t N>
void Load(const wchar_t* key, Settings& settings, const Value<std::wstring> (&values)[N]) {
  for (const auto& value : values) {
    wchar_t* text = KbaLoadRegStringW(key, value.name, (settings.*value.field).c_str(), 0);
    // Null means there is no text to take, and the field keeps its default.
    if (text == nullptr) continue;
    // The field takes its own copy, so the loaded buffer can be released straight after.
    settings.*value.field = text;
    KbaFreeLoadedStringW(text);
  }
}
template <size_t N>
void Load(const wchar_t* key, Settings& settings, const Value<LOGFONTW> (&values)[N]) {
  // There is no separate fallback: the font is passed by address, and whatever the call does not
  // write stays as SetDefaults left it.
  for (const auto& value : values) KbaLoadRegFontW(key, value.name, &(settings.*value.field));
}

// The effects get a subkey, so their numeric names stay apart from the named values:
// L"Dialogs\\Slideshow" gives L"Dialogs\\Slideshow\\Effect".
std::wstring EffectKey(const wchar_t* key) { return std::wstring(key) + L"\\Effect"; }

void SaveEffects(const wchar_t* key, const Settings& settings) {
  const std::wstring effects = EffectKey(key);
  // The value name is the decimal index, "0" to "26". Reordering the effects would therefore
  // attach stored switches to different ones.
  for (int i = 0; i < kSlideShowEffectCount; ++i) {
    KbaSaveRegBOOLW(effects.c_str(), std::to_wstring(i).c_str(), settings.Effect[i], 0);
  }
}
void LoadEffects(const wchar_t* key, Settings& settings) {
  const std::wstring effects = EffectKey(key);
  for (int i = 0; i < kSlideShowEffectCount; ++i) {
    settings.Effect[i] = KbaLoadRegBOOLW(effects.c_str(), std::to_wstring(i).c_str(), settings.Effect[i], 0);
  }
}

void SaveCaptions(const wchar_t* key, const Settings& settings) {
  Save(key, settings, kCaptionSwitches);
  Save(key, settings, kCaptionTemplates);
  Save(key, settings, kCaptionAlignments);
  Save(key, settings, kCaptionFonts);
  Save(key, settings, kCaptionColors);
}
void LoadCaptions(const wchar_t* key, Settings& settings) {
  Load(key, settings, kCaptionSwitches);
  Load(key, settings, kCaptionTemplates);
  Load(key, settings, kCaptionAlignments);
  Load(key, settings, kCaptionFonts);
  Load(key, settings, kCaptionColors);
}

// Replaces the whole record, so the two run-time fields are set aside first and put back after;
// otherwise loading a preset would lose the progress window and the start position.
void SetDefaults(Settings& settings) {
  const HWND progress = settings.ProgressWindow;
  const int start = settings.StartIndex;
  settings = Settings{};
  settings.ProgressWindow = progress;
  settings.StartIndex = start;
  const HFONT dialogFont = theThemeManager.GetDialogFont();
  // Without a dialog font both caption fonts stay zeroed from the assignment above.
  if (dialogFont != nullptr) {
    GetObjectW(dialogFont, sizeof(LOGFONTW), &settings.HeaderFont);
    GetObjectW(dialogFont, sizeof(LOGFONTW), &settings.FooterFont);
  }
}

}  // namespace

// Counts up to the first pair of adjacent terminators and adds both. "a", "b" is stored as a 0 b 0
// 0: the loop stops at 3 and the result is 5. The scan has no other limit, so a list must end in
// two terminators.
size_t DoubleZeroList::size() const {
  if (!list_) return 0;
  size_t length = 0;
  while (list_[length] != L'\0' || list_[length + 1] != L'\0') ++length;
  return length + 2;
}

// Builds the copy before touching the present list, so a failed allocation leaves this object as
// it was. The copy constructor comes here too, with list_ still null.
DoubleZeroList& DoubleZeroList::operator=(const DoubleZeroList& other) {
  if (this == &other) return *this;
  std::unique_ptr<wchar_t[]> copy;
  if (other.list_) {
    copy.reset(new wchar_t[other.size()]);
    std::wmemcpy(copy.get(), other.list_.get(), other.size());
  }
  list_ = std::move(copy);
  return *this;
}

// The copy constructor does the work: texts and the music list are duplicated, while
// ProgressWindow is copied as a handle to the same window.
std::unique_ptr<SlideShowSettings> SlideShowSettings::Clone() const { return std::make_unique<SlideShowSettings>(*this); }

void LoadSlideShowSettings(const wchar_t* key, SlideShowSettings& settings, BOOL defaultsOnly, BOOL skipCaptions) {
  SetDefaults(settings);
  // What was set so far is the result; the registry is not read.
  if (defaultsOnly) return;
  // StoredType is its own inverse, so it converts both the fallback and the result. With no stored
  // value, Type 0 goes in as 1 and comes back as 0.
  settings.Type = StoredType(KbaLoadRegIntW(key, L"Type", StoredType(settings.Type), 0, 2, 0));
  Load(key, settings, kLeadingSwitches);
  Load(key, settings, kTimes);
  Load(key, settings, kListSwitches);
  if (!skipCaptions) LoadCaptions(key, settings);
  Load(key, settings, kBackground);
  Load(key, settings, kShowSwitches);
  // With one monitor the field stays at its default 0. Saving skips the value under the same
  // condition, so a choice of 2 stored with two monitors survives a session with one.
  if (GetMonitorCount() > 1) settings.Monitor = KbaLoadRegIntW(key, L"Monitor", settings.Monitor, INT_MIN, INT_MAX, 0);
  Load(key, settings, kEffectSwitch);
  // The record takes over the returned list without copying it; null leaves it with no music.
  settings.MusicFiles.reset(KbaLoadRegDNTStringW(key, kMusicFiles, nullptr, 0));
  Load(key, settings, kMouseAndPanels);
  LoadEffects(key, settings);
}

// With captionsOnly the other values already below the key are left as they are, not reset.
void SaveSlideShowSettings(const wchar_t* key, const SlideShowSettings& settings, BOOL captionsOnly) {
  if (!captionsOnly) {
    KbaSaveRegIntW(key, L"Type", StoredType(settings.Type), 0);
    Save(key, settings, kLeadingSwitches);
    Save(key, settings, kTimes);
    Save(key, settings, kListSwitches);
  }
  SaveCaptions(key, settings);
  if (captionsOnly) return;
  Save(key, settings, kBackground);
  Save(key, settings, kShowSwitches);
  if (GetMonitorCount() > 1) KbaSaveRegIntW(key, L"Monitor", settings.Monitor, 0);
  Save(key, settings, kEffectSwitch);
  KbaSaveRegDNTStringW(key, kMusicFiles, settings.MusicFiles.get(), 0);
  Save(key, settings, kMouseAndPanels);
  SaveEffects(key, settings);
}
