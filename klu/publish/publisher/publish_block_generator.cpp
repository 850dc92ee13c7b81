// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar blocks run into a page: calendar objects of the page engine and year labels,
// the calendar advancing from block to block.
#include <cmath>
#include <cstring>
#include <vector>

#include "kba/calendar.h"
#include "kba/object_packers.h"
#include "kba/orv_document.h"
#include "kba/orv_transport.h"
#include "kba/orv_unknown.h"
#include "klu/publish/publisher/publish_blocks.h"
#include "klu/publish/publisher/publish_object_writers.h"
#include "klu/publish/publisher/publisher_settings.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/win/text.h"

namespace {

// Record types written in the header's type field: the calendar object itself, and the data name
// that EmitCalendar sends ahead of it.
constexpr uint32_t kRecordCalendar = 80;
constexpr uint32_t kRecordCalendarDataName = 83;
constexpr size_t kCalendarRecordSize = sizeof(tagORVTRANSPORTHEADER_RT) + sizeof(PublishCalendarSettings);
constexpr size_t kDataNameRecordSize = 100;
// Counted in UTF-16 units, so at most 62 bytes of a name are copied behind the record header; a
// longer name is cut.
constexpr size_t kDataNameLength = 31;
// Values for the kind bits of the calendar flags, numbered apart from PublishBlockType: a week
// block has type 7 but kind 2, a label block type 5 but kind 4.
constexpr uint32_t kKindMonth = 1, kKindWeek = 2, kKindRow = 3, kKindLabel = 4;
constexpr uint32_t kYearLabelFlags = 0xA0000010u;
// The height of the font the year label is measured with: a tenth of an inch in thousandths.
constexpr int kMeasureHeight = -100;

// The settings struct is copied into the record byte for byte, so a change to its size or to the
// header's must stop the build here.
static_assert(kCalendarRecordSize == 556);

// Measures along the edge rather than along the axes, so a rotated frame keeps its true size: from
// (0,0) to (300,400) gives 500. The conversion to double comes before the subtraction, which keeps
// large coordinates from overflowing.
int EdgeLength(const POINT& a, const POINT& b) {
  return static_cast<int>(std::lround(std::hypot(double(b.x) - a.x, double(b.y) - a.y)));
}

// One run over the blocks: the batch, where the objects go and the calendar's working copy.
struct BlockRun {
  // Borrowed from the smart pointer in Generate, as is the channel; a run must not outlive that
  // call.
  IOrvTransportCore* core;
  void* channel;
  int page;
  int layer;
  // Moves on with each month or week block, so what a block shows depends on the blocks run before
  // it.
  PublishCalendarSettings work;
  const tagORVTRANSPORTHEADER_RT* names;
  const std::u16string dataName;
};

HRESULT SendBytes(const BlockRun& run, std::vector<uint8_t>& bytes, uint32_t mode) {
  return run.core->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data()), mode, run.channel);
}

// The size written to the header counts the header too, so `size` must be at least that large.
// Bytes that the caller doesn't fill stay zero.
std::vector<uint8_t> NewRecord(size_t size, uint32_t type, uint32_t flag) {
  std::vector<uint8_t> bytes(size, 0);
  auto* header = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data());
  header->size = static_cast<uint32_t>(size);
  header->type = type;
  header->flag = flag;
  header->id = 0xFFFFFFFFu;
  return bytes;
}

// The calendar object of the working copy in the block's frame, with its date fields as given.
bool EmitCalendar(BlockRun& run, const PublishBlock& block, PublishCalendarSettings object) {
  // Corners run around the frame: 0 to 1 is the width, 1 to 2 the height. `object` came by value,
  // so nothing set here reaches the working copy.
  object.width = EdgeLength(block.corners[0], block.corners[1]);
  object.height = EdgeLength(block.corners[1], block.corners[2]);
  // x and y alternate, so corner 2 lands in elements 4 and 5.
  for (int i = 0; i < 4; ++i) {
    object.corners[2 * i] = block.corners[i].x;
    object.corners[2 * i + 1] = block.corners[i].y;
  }
  if (!run.dataName.empty()) {
    auto name = NewRecord(kDataNameRecordSize, kRecordCalendarDataName, 0);
    std::memcpy(name.data() + sizeof(tagORVTRANSPORTHEADER_RT), run.dataName.data(),
                2 * std::min(run.dataName.size(), kDataNameLength));
    if (FAILED(SendBytes(run, name, kWriteModePlain))) return false;
  }
  // A run layer of -1 leaves the choice to the block, so one run can fill several layers.
  if (!WriteActivePosition(run.core, run.channel, run.page, run.layer == -1 ? block.layer : run.layer)) return false;
  if (run.names) {
    const auto* from = reinterpret_cast<const uint8_t*>(run.names);
    // Sent from a copy because the record is const here and serves the next calendar object as
    // well. Its length comes from the record's own size field.
    std::vector<uint8_t> names(from, from + run.names->size);
    if (FAILED(SendBytes(run, names, kWriteModeCreate))) return false;
  }
  auto record = NewRecord(kCalendarRecordSize, kRecordCalendar, 1);
  std::memcpy(record.data() + sizeof(tagORVTRANSPORTHEADER_RT), &object, sizeof object);
  return SUCCEEDED(SendBytes(run, record, kWriteModeCreate));
}

// Clears the old kind before setting the new one; the remaining flags, such as the month label
// bits, stay.
void SetKind(PublishCalendarSettings& settings, uint32_t kind) {
  settings.flags = (settings.flags & ~kCalendarKindMask) | kind;
}

// December 2027 becomes January 2028.
void NextMonth(PublishCalendarSettings& settings) {
  if (++settings.month > 12) {
    settings.month = 1;
    ++settings.year;
  }
}

// The blocks that show a month and move one month on: the calendar kind and its month label.
struct MonthBlock {
  int type;
  uint32_t kind;
  bool label;
};
// The label, year and week blocks are left out on purpose: MonthBlockOf gives null for them and
// Generate takes another branch.
constexpr MonthBlock kMonthBlocks[] = {{kBlockCalendarMonth, kKindMonth, true},
                                       {kBlockCalendarMonthWithoutLabel, kKindMonth, false},
                                       {kBlockCalendarMonthRow, kKindRow, true},
                                       {kBlockCalendarMonthRowWithoutLabel, kKindRow, false}};

const MonthBlock* MonthBlockOf(int type) {
  for (const MonthBlock& block : kMonthBlocks) {
    if (block.type == type) return &block;
  }
  return nullptr;
}

// A month kind: the object shows no week; the working copy moves one month on.
bool EmitMonth(BlockRun& run, const PublishBlock& block, uint32_t kind, bool withLabel) {
  SetKind(run.work, kind);
  // Copied before NextMonth, so the object shows the current month while the working copy already
  // stands on the following one.
  PublishCalendarSettings object = run.work;
  // Cleared in the object alone. The working copy keeps the bits, because Generate tests them when
  // a separate month label block comes up.
  if (!withLabel) object.flags &= ~kCalendarMonthLabelMask;
  object.week = -1;
  NextMonth(run.work);
  return EmitCalendar(run, block, object);
}

bool EmitWeek(BlockRun& run, const PublishBlock& block) {
  SetKind(run.work, kKindWeek);
  // Changes the working copy itself, so the advance below counts from week 1 and not from 0.
  if (run.work.week == 0) run.work.week = 1;
  // The engine lays out a week from its year and number, but refuses an object without a valid
  // month: a week keeps the run's month (January when it has none) instead of none.
  PublishCalendarSettings object = run.work;
  if (object.month < 1 || object.month > 12) object.month = 1;
  // Year and week go through the advance together, since a step past the last week changes both.
  // The working copy's month stays as it is, so week blocks don't move a later month block on.
  int year = run.work.year, week = run.work.week;
  KvdImpCalendarAdvanceWeekDate(&year, &week, run.work.firstDayOfWeek, TRUE);
  run.work.year = year;
  run.work.week = week;
  return EmitCalendar(run, block, object);
}

// The point size at which the text in the style fills the box (page units), 0 when it cannot
// be measured.
float FitFontSize(const CalendarTextStyle& style, int width, int height, const std::wstring& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return 0;
  const std::wstring face = CalendarStyleFace(style);
  HFONT font = CreateFontW(kMeasureHeight, 0, 0, 0, style.bold ? 700 : 400, style.italic ? 1 : 0, 0, 0, style.charset,
                           0, 0, 0, 0, face.c_str());
  float size = 0;
  if (font) {
    // Must come before the font is selected and measured: it makes one logical unit a thousandth
    // of an inch, which gives the font height of 100 its meaning.
    SetMapMode(dc, MM_HIENGLISH);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    if (GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent)) {
      // Thousandths of an inch become units of 25400 to the inch, the scale the box is taken to
      // have: 500 gives 12700.
      const int x = static_cast<int>(extent.cx * 25400.0 / 1000 + 0.5);
      const int y = static_cast<int>(extent.cy * 25400.0 / 1000 + 0.5);
      // Guards the divisions below; a text without extent leaves the size at 0.
      if (x > 0 && y > 0) {
        // 2540 is the measured font's height, a tenth of an inch, in box units. The factor 0.95
        // leaves a margin of five percent, and 72 / 25400 turns box units into points.
        const float byWidth = static_cast<float>(width * 2540.0 / x * 0.95 * 72 / 25400);
        const float byHeight = static_cast<float>(height * 2540.0 / y * 0.95 * 72 / 25400);
        size = std::min(byWidth, byHeight);
      }
    }
    // GDI can't delete a font while a device context has it selected, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(font);
  }
  DeleteDC(dc);
  return size;
}

bool EmitYearLabel(BlockRun& run, const PublishBlock& block, const CalendarTextStyle& style, const std::wstring& text) {
  const int width = EdgeLength(block.corners[0], block.corners[1]);
  const int height = EdgeLength(block.corners[1], block.corners[2]);
  GridTextStyle look;
  look.faceName = CalendarStyleFace(style);
  look.charset = style.charset;
  look.bold = style.bold;
  look.italic = style.italic;
  look.clrText = style.colour;
  look.horzAlignment = 2;  // centred
  look.lineSpacing = 1.0f;
  if (!WriteActivePosition(run.core, run.channel, run.page, run.layer == -1 ? block.layer : run.layer)) return false;
  // The styles are written before the frame because the frame refers to the text by the id
  // returned here.
  const int32_t id =
      WriteTextStyles(run.core, run.channel, look, FitFontSize(style, width, height, text), text.c_str());
  if (id == -1) return false;
  const POINT* c = block.corners.data();
  return SUCCEEDED(objTransportTextFrame(run.core, run.channel, kWriteModeCreate, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                         static_cast<uint32_t>(id), &c[0], &c[1], &c[2], &c[3], kYearLabelFlags));
}

}  // namespace

int CPublishBlocks::Generate(IOrvDocument* document, int page, int layer, PublishCalendarSettings* settings,
                             const tagORVTRANSPORTHEADER_RT* namesRecord, const CalendarTextStyle* yearStyle,
                             const std::wstring& dataName) const {
  if (!document) return 0;
  COrvSmartPtr<IOrvTransportCore> core;
  if (FAILED(document->QueryInterface(IID_IOrvTransportCore, reinterpret_cast<void**>(&core))) || !core) return 0;
  void* channel = nullptr;
  if (FAILED(core->OpenMappedDocumentChannel(&channel))) return 0;
  BlockRun run{core.get(),
               channel,
               page,
               layer,
               settings ? *settings : PublishCalendarSettings{},
               namesRecord,
               kp::WideToUtf16(dataName)};
  // Kept before the loop moves the calendar on, so a year label names the whole run wherever it
  // stands in the sort order.
  const int startYear = run.work.year, startMonth = run.work.month;
  for (const PublishBlock& block : blocks_) {
    // Handled ahead of the settings test: a year label depends on a style, not on calendar
    // settings.
    if (block.type == kBlockCalendarYear) {
      if (yearStyle) EmitYearLabel(run, block, *yearStyle, YearLabelText(startYear, startMonth));
      continue;
    }
    if (!settings) continue;
    if (const MonthBlock* month = MonthBlockOf(block.type)) {
      // The result is dropped, as for the other blocks: one that fails doesn't stop the rest, and
      // the calendar has moved on all the same.
      EmitMonth(run, block, month->kind, month->label);
    } else if (block.type == kBlockCalendarWeek) {
      // Shows the month the working copy stands on and doesn't advance it. With the run at March,
      // a label sorted before its month block reads March, one sorted after it April.
      EmitWeek(run, block);
    } else if (block.type == kBlockCalendarMonthLabel && (run.work.flags & kCalendarMonthLabelMask)) {
      PublishCalendarSettings object = run.work;
      SetKind(object, kKindLabel);
      object.week = -1;
      EmitCalendar(run, block, object);
    }
  }
  core->CloseChannel(channel, 0);
  // Just the date goes back, so the kind bits set during the run don't reach the caller. Twelve
  // month blocks starting in January 2027 hand back January 2028.
  if (settings) {
    settings->year = run.work.year;
    settings->month = run.work.month;
    settings->week = run.work.week;
  }
  return 1;
}
