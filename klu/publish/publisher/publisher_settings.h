// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher's settings groups (the image-with-text layout, the calendar, the paper
// saver and the calendar page format), their defaults, and how each is
// read from and written to the registry below the application's root. Lengths are micrometres;
// a colour with bit 31 set is switched off and keeps its colour in the low 24 bits.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "klu/publish/publisher/calendar_records.h"
#include "platform/win/types.h"

struct PageFormat {
  int units = 0;  // 0 millimetres, 1 inches
  int formatWidth = 210000;
  int formatHeight = 297000;
  int borderLeft = 10000;
  int borderTop = 10000;
  int borderRight = 10000;
  int borderBottom = 10000;
};

struct GridFrameStyle {
  int clrBkPen = 0;
  int penWidth = 1000;
  int clrBkFill = 0xFFFFFF;
};

// A text band of the image-with-text layout. `useBk` says whether the band is drawn with the
// frame style of its own part.
struct GridTextStyle {
  int frameHeight = 5000;
  std::wstring faceName;  // at most 31 characters
  BYTE charset = 0;
  float textSize = 8.0f;
  BOOL bold = FALSE;
  BOOL italic = FALSE;
  int clrText = 0;
  int horzAlignment = 1;
  float lineSpacing = 1.0f;
  int vertAlignment = 1;
  BOOL useBk = FALSE;
};

struct ImageTextSettings {
  PageFormat pageFormat;
  int clrPageBk = static_cast<int>(0x80FFFFFFu);
  int columns = 4;
  int rows = 5;
  int spaceDX = 5000;
  int spaceDY = 5000;
  GridFrameStyle headerBK, footerBK, imageBK, imgHeaderBK, imgFooterBK;
  BOOL bImageBK = FALSE;
  GridTextStyle header, footer, imgHeader, imgFooter;
  BOOL bHeader = FALSE, bFooter = TRUE, bImgHeader = FALSE, bImgFooter = TRUE;
  std::wstring wcsHeader, wcsFooter, wcsImgHeader, wcsImgFooter;
};

struct PaperSaverPlaceholder {
  int dx = 100000;
  int dy = 100000;
  int count = 1;
};

struct PaperSaverSettings {
  PageFormat sheetFormat;
  int PHWidth = 101600;
  int PHHeight = 152400;
  int nPHCount = 2;
  int nPHBorder = 0;
  std::vector<PaperSaverPlaceholder> placeholders{{101600, 152400, 2}};
};

struct CalendarSettings {
  PublishCalendarSettings record{};
  std::wstring dataSuffix;  // empty: the user's own names
  std::wstring defaultFont;
  int defaultCharset = 0;
  std::array<std::wstring, 12> monthNames;
  std::array<std::wstring, 7> dayNames;  // Monday first
  std::array<std::wstring, 7> dayShortNames;
  PageFormat pageFormat;  // shared by every calendar template, kept apart from the presets
};

// The wizard's calendar date, which a calendar group always takes its year, month and week from.
struct CalendarDate {
  int year = 0;
  int month = 1;
  int week = 1;
};

extern const wchar_t kPublishKey[];            // "Dialogs\Publish"
extern const wchar_t kPublishDtiKey[];         // the image-with-text presets
extern const wchar_t kPublishPaperSaverKey[];  // the paper saver presets
extern const wchar_t kPublishCalendarKey[];    // the calendar, and its presets without a template
extern const wchar_t kLastUsedSuffix[];        // "\LastUsed"

// The default header and footer templates (language texts) and the default face: "Arial", or
// "MS PGothic" under a Japanese language module; fontconfig stands in what is installed.
std::wstring DefaultPublishHeader();
std::wstring DefaultPublishFooter();
std::wstring DefaultPublishFace();
// The preset key of a calendar template: the calendar key followed by the last part of the
// template's path; the calendar key itself without a template.
std::wstring CalendarTemplateKey(const std::wstring& templatePath);

// Loaders take the group's key (a preset key or one ending in "\LastUsed"); with `defaultsOnly`
// they only set the defaults. An empty key given to a saver means `groupKey` + "\LastUsed".
void LoadImageTextSettings(ImageTextSettings& settings, const std::wstring& key, BOOL defaultsOnly);
void SaveImageTextSettings(const ImageTextSettings& settings, const std::wstring& key,
                           const std::wstring& groupKey = kPublishDtiKey);
void LoadPaperSaverSettings(PaperSaverSettings& settings, const std::wstring& key, BOOL defaultsOnly);
void SavePaperSaverSettings(const PaperSaverSettings& settings, const std::wstring& key,
                            const std::wstring& groupKey = kPublishPaperSaverKey);
// The calendar group; its date always comes from the wizard's calendar date.
void LoadCalendarSettings(CalendarSettings& settings, const std::wstring& key, BOOL defaultsOnly,
                          const CalendarDate& date);
void SaveCalendarSettings(const CalendarSettings& settings, const std::wstring& key, const std::wstring& groupKey);
void LoadCalendarPageFormat(PageFormat& format, BOOL defaultsOnly);
void SaveCalendarPageFormat(const PageFormat& format);
// The calendar's language: a stored data suffix (the language module's when none is stored)
// gives the first day, the default font and the names' defaults; "Custom" stands for the
// user's own names, whose first day, font and character set are stored beside them. The names
// stored under the language key win over the data's either way.
void LoadCalendarLanguage(CalendarSettings& settings);
void SaveCalendarLanguage(const CalendarSettings& settings);
