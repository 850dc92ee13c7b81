// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar blocks of a calendar template: the text objects of its block layer hold a small
// markup of Block elements (a month, a month row, a month label, a year label or a week, each
// with a sort index and a destination layer) and Variables; the text object's frame is the
// block's place on the page.
#pragma once

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "klu/publish/publisher/calendar_records.h"
#include "platform/win/types.h"

struct IOrvDocument;
struct tagORVTRANSPORTHEADER_RT;

enum PublishBlockType {
  kBlockNone = 0,
  kBlockCalendarMonth = 1,
  kBlockCalendarMonthWithoutLabel = 2,
  kBlockCalendarMonthRow = 3,
  kBlockCalendarMonthRowWithoutLabel = 4,
  kBlockCalendarMonthLabel = 5,
  kBlockCalendarYear = 6,
  kBlockCalendarWeek = 7,
};

enum PublishVariableType { kVariableUntyped = 0, kVariableInteger = 1, kVariableString = 2 };

using BlockCorners = std::array<POINT, 4>;

struct PublishBlock {
  BlockCorners corners;
  int type;
  int layer;
  int sortIndex;
};

struct PublishVariable {
  std::wstring name;
  std::wstring value;
  int type;
};

// A block's destination layer when its markup names none: the frame foreground.
inline constexpr int kDefaultBlockLayer = 2;
inline constexpr int kDefaultSortIndex = INT_MAX;

class CPublishBlocks {
 public:
  // Reads the variables and then the blocks of one text whose frame has `corners`, and orders
  // all blocks read so far by sort index (equal indices keep their order).
  void ParseText(const wchar_t* text, const BlockCorners& corners);
  void Clear();
  int CountBlocks(int type) const;

  // Sets a variable; a name already there (in any letter case) gets the new value and type.
  void SetVariable(const std::wstring& name, const std::wstring& value, int type);
  void AddBlock(int type, int layer, int sortIndex);

  const std::vector<PublishBlock>& Blocks() const { return blocks_; }
  const std::vector<PublishVariable>& Variables() const { return variables_; }

  // Writes the blocks in sort order into `page` of the document: calendar objects into `layer`
  // (-1: each block's own layer) and year labels. With settings, the calendar advances from
  // block to block on a working copy and the advanced date is written back; without, calendar
  // blocks give nothing. The names record (type 81) goes before every calendar object, the data
  // name (when not empty) before its position. 1, or 0 without a document.
  int Generate(IOrvDocument* document, int page, int layer, PublishCalendarSettings* settings,
               const tagORVTRANSPORTHEADER_RT* namesRecord, const CalendarTextStyle* yearStyle,
               const std::wstring& dataName) const;

  // The text of a year label over all blocks of a run that starts in `year` and `month`:
  // "2027", "2027/2028" when the months reach into the next year, "2027 - 2029" beyond.
  std::wstring YearLabelText(int year, int month) const;

 private:
  BlockCorners frame_{};
  std::vector<PublishVariable> variables_;
  std::vector<PublishBlock> blocks_;
};

// The block type of a markup text (any letter case; a text that begins a keyword selects the
// first keyword it begins); kBlockNone for none.
int BlockTypeOf(const std::wstring& text);
// The destination layer of a markup text, or -1 for an unknown one.
int BlockLayerOf(const std::wstring& text);
