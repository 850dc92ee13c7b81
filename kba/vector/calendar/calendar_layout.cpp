// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/calendar/calendar_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <limits>
#include <string>

#include "kba/object_packers.h"
#include "kba/orv_document.h"
#include "kba/orv_selection.h"
#include "kba/style_transport.h"
#include "kba/vector/calendar/calendar_arithmetic.h"
#include "kba/vector/engine/matrices.h"
#include "kba/vector/geometry/matrix_object.h"
#include "kba/vector/transport/document_part.h"
#include "platform/gdi/text.h"
#include "platform/win/text.h"

namespace {

using kvd_calendar::Date;

// Layout kinds (flag bits 0-3).
constexpr uint32_t kMonthGrid = 1, kWeek = 2, kOneLine = 3, kTitleOnly = 4;
// In the month grid the weekdays then run down and the weeks across; the week layout clears this
// bit before drawing.
constexpr uint32_t kTransposed = 1u << 11;
constexpr uint32_t kGrid = 1u << 20, kSeparator = 1u << 21, kSixRows = 1u << 22, kFreeDays = 1u << 30;
constexpr uint32_t kSmallCalendars = 1u << 31;
constexpr uint32_t kWeekdayBits = 0x7F0;
// These two and the orientations below are masks in second_flags, whereas the constants above are
// tested in flags. The enumerators of the same names in kvd_calendar are table numbers, so calls
// to calendarDayTexts must spell out the namespace.
constexpr uint32_t kNameDays = 0x10, kHolidays = 0x20;
constexpr uint32_t kStackedWeek = 0x40, kSideBySideWeek = 0x80;
constexpr uint32_t kNone = kNoStyle;
// The transport flags of what a rotated calendar sends: its objects arrive selected.
constexpr uint32_t kRotatedFlags = 6;
// A version 0 record carries only this many bytes of the descriptor; the fields behind them keep
// the zeros they are initialised with.
constexpr uint32_t kVersion0Size = 428;
constexpr int kMinimumGrid = 300;
// Years of the Gregorian calendar a page can show; the neighbouring years stay countable.
constexpr int kLastYear = 9999;
constexpr size_t kTitleLength = 127, kMeasuredTitleLength = 255, kDayTextLength = 512;

// The corners need not form an upright rectangle: the helpers below step along the edges. They do
// rely on this corner order, and CutBand and Cell keep it in what they return.
struct Quad {
  POINT p[4];  // top left, top right, bottom right, bottom left
};

// The subtraction is done in double because the difference of two 32-bit coordinates can exceed 32
// bits.
double Distance(const POINT& a, const POINT& b) {
  return std::round(std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y));
}

// A coordinate truncated to an integer; false for one beyond the 32-bit range (or not a number),
// which the geometry of a sound calendar never reaches.
bool Coordinate(double value, LONG* out) {
  // Written as a negated range test so that a NaN, for which both comparisons are false, is
  // refused too.
  if (!(value >= std::numeric_limits<LONG>::min() && value <= std::numeric_limits<LONG>::max())) return false;
  *out = static_cast<LONG>(value);
  return true;
}

// The point at distance s from a towards b, on the rounded length; false for a zero length.
bool Along(const POINT& a, const POINT& b, double s, POINT* out) {
  // The same rounded length is what Width and Height report, so a step of the full side lands
  // exactly on b: from (0,0) to (3,3) the length 4.24 becomes 4, and s = 4 gives (3,3).
  const double length = Distance(a, b);
  if (length == 0) return false;
  return Coordinate(a.x + (b.x - a.x) * s / length, &out->x) && Coordinate(a.y + (b.y - a.y) * s / length, &out->y);
}

// A side's length, kept within an int (corners far apart across the coordinate range).
int Side(const POINT& a, const POINT& b) {
  return static_cast<int>(std::min(Distance(a, b), static_cast<double>(std::numeric_limits<int>::max())));
}
// Measured along the top and the left edge only; the opposite edges are taken to be as long.
int Width(const Quad& q) { return Side(q.p[0], q.p[1]); }
int Height(const Quad& q) { return Side(q.p[0], q.p[3]); }

// The strip of thickness s along the top (or the left side) and what remains of the rectangle.
bool CutBand(const Quad& q, double s, bool left, Quad* band, Quad* rest) {
  // With s = 0 the band is empty and the rest equals the whole rectangle, which Title relies on
  // when there is no title. A side of zero length makes the cut fail.
  POINT a{}, b{};
  if (left) {
    if (!Along(q.p[0], q.p[1], s, &a) || !Along(q.p[3], q.p[2], s, &b)) return false;
    *band = {{q.p[0], a, b, q.p[3]}};
    *rest = {{a, q.p[1], q.p[2], b}};
  } else {
    if (!Along(q.p[0], q.p[3], s, &a) || !Along(q.p[1], q.p[2], s, &b)) return false;
    *band = {{q.p[0], q.p[1], b, a}};
    *rest = {{a, b, q.p[2], q.p[3]}};
  }
  return true;
}

// The cell of column c and row r in a grid of cells `across` wide and `down` high.
bool Cell(const Quad& q, int c, int r, double across, double down, Quad* cell) {
  POINT t0{}, t1{}, b0{}, b1{};
  // The column's two edges are found on the top and bottom sides first, then the row is stepped
  // off between them. Each corner is computed from the grid's origin and not from the previous
  // cell, so truncation does not add up and neighbours share corners exactly: at 100 / 7 per
  // column, column 0 ends at 14 and column 1 runs from 14 to 28.
  if (!Along(q.p[0], q.p[1], c * across, &t0) || !Along(q.p[0], q.p[1], (c + 1) * across, &t1) ||
      !Along(q.p[3], q.p[2], c * across, &b0) || !Along(q.p[3], q.p[2], (c + 1) * across, &b1)) {
    return false;
  }
  return Along(t0, b0, r * down, &cell->p[0]) && Along(t1, b1, r * down, &cell->p[1]) &&
         Along(t1, b1, (r + 1) * down, &cell->p[2]) && Along(t0, b0, (r + 1) * down, &cell->p[3]);
}

// The quadrilateral of the lines parallel to the edges at distance i inside; the quadrilateral
// itself when two neighbouring lines do not meet.
Quad Inset(const Quad& q, int i) {
  if (i == 0) return q;
  double cx = 0, cy = 0;
  // The mean of the corners serves as a point inside, from which the inward side of each edge is
  // told.
  for (const POINT& p : q.p) cx += p.x / 4.0, cy += p.y / 4.0;
  struct Line {
    double x, y, dx, dy;
  } lines[4];
  for (int e = 0; e < 4; ++e) {
    const POINT& a = q.p[e];
    const POINT& b = q.p[(e + 1) % 4];
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    if (length == 0) return q;
    double nx = -dy / length, ny = dx / length;
    // The normal is flipped when it points away from the centre, so the inset goes inwards
    // whichever way round the corners run.
    if ((cx - a.x) * nx + (cy - a.y) * ny < 0) nx = -nx, ny = -ny;
    lines[e] = {a.x + nx * i, a.y + ny * i, dx, dy};
  }
  Quad inner{};
  for (int e = 0; e < 4; ++e) {
    // Corner e is where the edge arriving at it, e - 1, meets the edge leaving it. For an upright
    // square with its top left at (0,0) and i = 10, the shifted left and top lines meet at
    // (10,10).
    const Line& u = lines[(e + 3) % 4];
    const Line& v = lines[e];
    const double det = u.dx * v.dy - u.dy * v.dx;
    // A zero determinant means that the two lines are parallel and have no single meeting point.
    if (det == 0) return q;
    const double t = ((v.x - u.x) * v.dy - (v.y - u.y) * v.dx) / det;
    if (!Coordinate(std::round(u.x + u.dx * t), &inner.p[e].x) || !Coordinate(std::round(u.y + u.dy * t), &inner.p[e].y)) {
      return q;
    }
  }
  return inner;
}

// Paragraph alignment and frame settings of one aligned text.
struct Alignment {
  uint32_t paragraph;
  uint32_t frame_flags;
  float spacing;
};

// `field` counts 0 to 3 in the horizontal and vertical fields of a text kind.
uint32_t Horizontal(int field, bool day_names) {
  // The day names' fields count from 1 where the others count from 0: field 1 here gives the same
  // paragraph value as field 0 there. Field 2 gives 1 for both, and the remaining values give 3.
  if (day_names) return field == 1 ? 0 : field == 2 ? 1 : 3;
  return field == 0 ? 0 : field == 2 ? 1 : 3;
}

Alignment Aligned(int horizontal, int vertical, bool day_names) {
  const int first = day_names ? 1 : 0;
  // The first vertical setting, 1 for day names and 0 otherwise, is the one that also widens the
  // line spacing to 1.05.
  if (vertical == first) return {Horizontal(horizontal, day_names), 0xA0000000, 1.05f};
  return {Horizontal(horizontal, day_names), vertical == 2 ? 0xA0000023u : 0xA0000010u, 1.0f};
}

// Formats that use fewer than four numbers leave the surplus arguments unread, which the printf
// family permits. A negative result, as for text too long for the buffer, becomes an empty string.
std::wstring Format(const wchar_t* format, int a, int b = 0, int c = 0, int d = 0) {
  wchar_t text[kMeasuredTitleLength + 1];
  const int written = std::swprintf(text, std::size(text), format, a, b, c, d);
  return written < 0 ? std::wstring() : std::wstring(text);
}

const wchar_t* Roman(int month) {
  static const wchar_t* const kNumerals[] = {L"I",   L"II", L"III", L"IV", L"V",  L"VI",
                                             L"VII", L"VIII", L"IX", L"X", L"XI", L"XII"};
  return month >= 1 && month <= 12 ? kNumerals[month - 1] : L"?";
}

std::wstring FaceOf(const tagORVDATEFONT_RT& part) {
  std::wstring face;
  // Reading stops at the first zero or at the end of the array, so a face name that fills the
  // whole field needs no terminator.
  for (char16_t c : part.face) {
    if (!c) break;
    face.push_back(static_cast<wchar_t>(c));
  }
  return face;
}

// Draws one calendar into the transport side. It works on its own copy of the descriptor, so Week
// can adjust settings and SmallCalendar can derive a variant without touching the caller's record.
// The calendar context is held by reference and must outlive the object.
class CalendarLayout {
 public:
  CalendarLayout(const COrvCalendarContext& calendar, const tagORVDATELAYOUT_RT& layout, IUnknown* side,
                 void* context, uint32_t mode)
      : calendar_(calendar), d_(layout), side_(side), context_(context), mode_(mode) {}

  HRESULT Run(const Quad& rectangle);

 private:
  uint32_t Kind() const { return d_.flags & 0xF; }
  uint32_t TitleKind() const { return d_.flags & 0xF0000; }
  uint32_t NamesKind() const { return d_.flags & 0xF000; }
  // The title's thickness counted in day rows, and N the same for the weekday names. Both are 0
  // when their kind is off, so the part drops out of the sums that divide up the rectangle.
  float T() const { return TitleKind() ? d_.title.relative_size : 0.0f; }
  float N() const { return NamesKind() ? d_.day_names.relative_size : 0.0f; }
  // A first day outside 0 to 6 falls back to 0, which keeps the modulo arithmetic on weekdays and
  // the index into the day names in range.
  int FirstDay() const { return d_.first_day >= 0 && d_.first_day <= 6 ? d_.first_day : 0; }
  // Weekday 0 is bit 4 and weekday 6 is bit 10.
  bool WeekdayPicked(int weekday) const { return d_.flags & (1u << (4 + weekday)); }
  // Checked by the layouts that draw days before they count any, since their arrays and divisions
  // depend on a real month.
  bool ValidMonth() const { return d_.month >= 1 && d_.month <= 12 && d_.year >= 1 && d_.year <= kLastYear; }
  bool StackedWeek(const Quad& q) const;

  HRESULT MonthGrid(Quad q);
  HRESULT Week(Quad q);
  HRESULT OneLine(Quad q);
  HRESULT TitleOnly(const Quad& q);
  // The grouped body of a kind; the group is closed on every way out.
  template <typename Body>
  HRESULT Grouped(Body body);

  HRESULT Title(const Quad& q, double share, bool left, Quad* rest);
  HRESULT SmallCalendar(const Quad& square, int step);
  std::wstring TitleText(int month, int year, int week) const;
  float TitleSize(int box_width, int box_height) const;
  std::wstring MonthName(int month) const;

  const wchar_t* DayName(int weekday) const;
  int GridWidth() const;
  int GridInset(const Quad& cell) const;
  void NameFrames(const Quad (&cells)[7], int inset);
  HRESULT DayNames(const Quad& band, bool left);
  HRESULT DayCells(const Date* dates, int count, const Quad* cells);

  void Fill(int32_t color, const Quad& q);
  uint32_t FillStyle(int32_t color);
  uint32_t Pen(int width, int32_t color);
  uint32_t TextStyles(const tagORVDATEFONT_RT& part, int32_t text_color, float size, const Alignment& alignment,
                      const std::wstring& text);
  void TextFrame(uint32_t text, const Quad& q, uint32_t frame_flags);
  void Outline(uint32_t pen, const Quad& q);

  const COrvCalendarContext& calendar_;
  tagORVDATELAYOUT_RT d_;
  IUnknown* const side_;
  void* const context_;
  const uint32_t mode_;
};

uint32_t CalendarLayout::FillStyle(int32_t color) {
  // The id starts at -1, so when the call stores none the result is 0xFFFFFFFF, which callers
  // compare with kNone.
  int32_t id = -1;
  styleTransportSolidFill(&id, side_, context_, mode_, static_cast<COLORREF>(color), 10, 0);
  return static_cast<uint32_t>(id);
}

uint32_t CalendarLayout::Pen(int width, int32_t color) {
  int32_t id = -1;
  styleTransportPen(&id, side_, context_, mode_, kNone, kNone, static_cast<uint32_t>(width),
                    static_cast<COLORREF>(color), 0, 0, 2, 0, 0, 1.0f, kNone, kNone, 0);
  return static_cast<uint32_t>(id);
}

void CalendarLayout::Fill(int32_t color, const Quad& q) {
  // A negative colour means no background, and nothing is sent.
  if (color < 0) return;
  const uint32_t fill = FillStyle(color);
  if (fill == kNone) return;
  objTransportRectangle(side_, context_, mode_, kNone, fill, kNone, kNone, &q.p[0], &q.p[1], &q.p[2], &q.p[3], 0,
                        0.0f);
}

void CalendarLayout::Outline(uint32_t pen, const Quad& q) {
  if (pen == kNone) return;
  objTransportRectangle(side_, context_, mode_, pen, kNone, kNone, kNone, &q.p[0], &q.p[1], &q.p[2], &q.p[3], 0,
                        0.0f);
}

// The fill, font, paragraph and text styles of one text; the text style's id, kNone when a
// style cannot be made.
uint32_t CalendarLayout::TextStyles(const tagORVDATEFONT_RT& part, int32_t text_color, float size,
                                    const Alignment& alignment, const std::wstring& text) {
  // The styles build on one another: the font takes the fill's id, the paragraph the font's and
  // the text the paragraph's. The order is therefore fixed, and the chain stops at the first style
  // that cannot be made.
  const uint32_t fill = FillStyle(text_color);
  if (fill == kNone) return kNone;
  char face[32] = {};
  const std::wstring wide = FaceOf(part);
  // One byte of the zero-filled array is held back from the conversion, so the face name stays
  // terminated even when it does not fit.
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, face, sizeof face - 1, nullptr, nullptr);
  const uint32_t style = (part.bold ? 1u : 0u) | ((part.italic & 0xFF) ? 2u : 0u);
  int32_t font = -1, paragraph = -1, id = -1;
  styleTransportFont(&font, side_, context_, mode_, face, style, size, part.charset, fill, kNone, kNone);
  if (font == -1) return kNone;
  styleTransportParagraph(&paragraph, side_, context_, mode_, alignment.paragraph, alignment.spacing,
                          static_cast<uint32_t>(font), kNone);
  if (paragraph == -1) return kNone;
  styleTransportText(&id, side_, context_, mode_, text.c_str(), static_cast<uint32_t>(paragraph));
  return static_cast<uint32_t>(id);
}

void CalendarLayout::TextFrame(uint32_t text, const Quad& q, uint32_t frame_flags) {
  if (text == kNone) return;
  objTransportTextFrame(side_, context_, mode_, kNone, kNone, text, &q.p[0], &q.p[1], &q.p[2], &q.p[3],
                        frame_flags);
}

template <typename Body>
HRESULT CalendarLayout::Grouped(Body body) {
  // The bodies are lambdas so that their early returns come back here and the end call still
  // follows. Groups can nest: a small calendar in a title opens its own inside that of the page.
  objTransportBeginGroup(side_, context_, mode_);
  const HRESULT result = body();
  objTransportEndGroup(side_, context_, mode_);
  return result;
}

std::wstring CalendarLayout::MonthName(int month) const {
  // The first twelve names are the months, so month 1 is entry 0. A month without a name shows as
  // a question mark and does not fail the layout.
  const wchar_t* name = month >= 1 && month <= 12 ? calendar_.names[month - 1] : nullptr;
  return name ? std::wstring(name) : std::wstring(L"?");
}

// The title of a month layout, or of week `week` of `year` in the week layout.
std::wstring CalendarLayout::TitleText(int month, int year, int week) const {
  const uint32_t kind = TitleKind();
  // Outside the week layout only month and year matter: March 2024 gives "3", "III", the month's
  // name, "3/2024" or the name followed by 2024. The two week-number kinds have no meaning there
  // and give "?".
  if (Kind() != kWeek) {
    switch (kind) {
      case 0x10000: return Format(L"%i", month);
      case 0x20000: return Roman(month);
      case 0x30000: return MonthName(month);
      case 0x40000: return Format(L"%i/%i", month, year);
      case 0x50000: return MonthName(month) + Format(L" %i", year);
      default: return kind ? L"?" : L"";
    }
  }
  int last_month = 0, first_year = 0, last_year = 0;
  // A week can touch two months and two years, so the range is fetched once and the cases below
  // shorten what both ends share. A negative first month means that there is no such week, and the
  // title stays empty.
  const int first_month = kvd_calendar::calendarWeekRange(year, week, FirstDay(), &last_month, &first_year, &last_year);
  if (first_month < 0) return L"";
  const bool one_month = first_month == last_month;
  switch (kind) {
    case 0x10000: return one_month ? Format(L"%i", first_month) : Format(L"%i - %i", first_month, last_month);
    case 0x20000:
      return one_month ? Roman(first_month) : std::wstring(Roman(first_month)) + L" - " + Roman(last_month);
    case 0x30000: return one_month ? MonthName(first_month) : MonthName(first_month) + L" - " + MonthName(last_month);
    case 0x40000:
      // The numeric form has three lengths: "3/2024" inside one month, "1-2/2024" across two
      // months of a year, and "12/2024 - 1/2025" across the turn of the year.
      if (one_month) return Format(L"%i/%i", first_month, first_year);
      if (first_year == last_year) return Format(L"%i-%i/%i", first_month, last_month, first_year);
      return Format(L"%i/%i - %i/%i", first_month, first_year, last_month, last_year);
    case 0x50000:
      if (one_month) return MonthName(first_month) + Format(L" %i", first_year);
      if (first_year == last_year) return MonthName(first_month) + L" - " + MonthName(last_month) + Format(L" %i", first_year);
      return MonthName(first_month) + Format(L" %i - ", first_year) + MonthName(last_month) + Format(L" %i", last_year);
    case 0x60000:
    case 0x70000: {
      const bool with_year = kind == 0x70000;
      // The year's last week, when incomplete, also holds the first days of the next year and so
      // carries both numbers.
      const bool runs_on = week == kvd_calendar::calendarWeeksInYear(year, FirstDay()) &&
                           !kvd_calendar::calendarLastWeekComplete(year, FirstDay());
      // A week that began in the year before is shown with that year's last number first: for 2025
      // after a year of 53 weeks, "53/2024 - 1/2025" or just "53 - 1".
      if (first_year < year) {
        const int previous = kvd_calendar::calendarWeeksInYear(year - 1, FirstDay());
        return with_year ? Format(L"%i/%i - 1/%i", previous, year - 1, year) : Format(L"%i - 1", previous);
      }
      if (runs_on) return with_year ? Format(L"%i/%i - 1/%i", week, year, year + 1) : Format(L"%i - 1", week);
      return with_year ? Format(L"%i/%i", week, year) : Format(L"%i", week);
    }
    default: return L"";
  }
}

// The smallest fitted size over the titles of the year of the same kind.
float CalendarLayout::TitleSize(int box_width, int box_height) const {
  // Infinity stands for nothing measured yet. Texts that give no size are passed over, and if none
  // gives one the result is 0.
  float smallest = std::numeric_limits<float>::infinity();
  const auto measure = [&](const std::wstring& text) {
    const std::wstring cut = text.substr(0, kMeasuredTitleLength);
    const float size = calendarFitFontSize(&d_.title, box_width, box_height, cut.c_str());
    if (size > 0) smallest = std::min(smallest, size);
  };
  // Measuring each week or month of the year, not only the one shown, gives the pages of one year
  // the same title size when their title boxes are equal.
  if (Kind() == kWeek) {
    const int weeks = kvd_calendar::calendarWeeksInYear(d_.year, FirstDay());
    for (int week = 1; week <= weeks; ++week) measure(TitleText(d_.month, d_.year, week));
  } else {
    for (int month = 1; month <= 12; ++month) measure(TitleText(month, d_.year, d_.week));
  }
  return std::isinf(smallest) ? 0.0f : smallest;
}

// The month before (step -1) or after (step 1) the descriptor's, as a month grid in the square.
HRESULT CalendarLayout::SmallCalendar(const Quad& square, int step) {
  if (!ValidMonth()) return E_INVALIDARG;
  int day = 1, month = d_.month, year = d_.year;
  // Starting from the 1st, one day back reaches the month before, and the month's own length
  // forward reaches the 1st of the next: from 1 March 2024 that is 29 February or 1 April. The
  // year is carried along as well.
  kvd_calendar::calendarAddDays(&day, &month, &year, step < 0 ? -1 : kvd_calendar::calendarDaysInMonth(year, month));
  tagORVDATELAYOUT_RT small = d_;
  // Clearing kSmallCalendars ends the recursion; otherwise the small grid's title would draw small
  // calendars of its own. The title and day-name kinds are kept.
  small.flags = (small.flags & ~(0xEu | kSmallCalendars | 0xFu)) | kMonthGrid;
  small.second_flags &= ~(kNameDays | kHolidays);
  // A width of 0 does not remove the grid: GridWidth raises it to the minimum as long as the grid
  // bit and colour are set.
  small.grid_width = 0;
  small.separator_width = 0;
  small.month = month;
  small.year = year;
  small.width = Width(square);
  small.height = Height(square);
  CalendarLayout inner(calendar_, small, side_, context_, mode_);
  return inner.MonthGrid(square);
}

HRESULT CalendarLayout::Title(const Quad& q, double share, bool left, Quad* rest) {
  const int side = left ? Width(q) : Height(q);
  // share is the fraction of the side that one day row takes, and T() says how many rows thick the
  // title is. With a side of 8000, six rows and title and names of size 1, share is 1/8 and s is
  // 1000.
  const double s = std::round(side * share * T());
  Quad band{};
  // The cut comes before the test for a title because the caller goes on with rest in either case.
  if (!CutBand(q, s, left, &band, rest)) return E_FAIL;
  if (!TitleKind()) return S_OK;
  Fill(d_.title.background_color, band);
  Quad box = band;
  if (d_.flags & kSmallCalendars) {
    // The band's long side: it runs down the page when the band was cut from the left, and then
    // the squares are cut from its top and bottom.
    const int length = left ? Height(band) : Width(band);
    Quad start{}, after{}, middle{}, end{};
    // Along the band's length: the start square, then the text box, then the end square.
    if (s > 0 && CutBand(band, s, !left, &start, &after)) {
      const HRESULT drawn = SmallCalendar(start, -1);
      if (FAILED(drawn)) return drawn;
      box = after;
    }
    // box already lacks the start square, so the text gets the length less two squares and the
    // remainder is the end square: a band 9000 long and 1000 thick splits into 1000, 7000 and
    // 1000.
    if (s > 0 && CutBand(box, std::max(0.0, length - 2 * s), !left, &middle, &end)) {
      const HRESULT drawn = SmallCalendar(end, 1);
      if (FAILED(drawn)) return drawn;
      box = middle;
    }
  }
  const std::wstring text = TitleText(d_.month, d_.year, d_.week).substr(0, kTitleLength);
  if (text.empty()) return S_OK;
  // Measured against the box left between the small calendars, not against the whole band.
  const float size = TitleSize(Width(box), Height(box));
  const uint32_t h = (d_.flags >> 28) & 3;
  const Alignment alignment{h == 0 ? 0u : h == 2 ? 1u : 3u, 0xA0000010, 1.0f};
  TextFrame(TextStyles(d_.title, d_.title.text_color, size, alignment, text), box, alignment.frame_flags);
  return S_OK;
}

const wchar_t* CalendarLayout::DayName(int weekday) const {
  // Kind 0x1000 takes its names from entry 19 on and the other kinds from entry 12, so weekday 6
  // is entry 25 or 18.
  const wchar_t* name = calendar_.names[(NamesKind() == 0x1000 ? 19 : 12) + weekday];
  return name ? name : L"";
}

// The width of the grid pen, the inset of texts in cells like `cell`, or 0 without a grid or
// when it would leave no room.
int CalendarLayout::GridWidth() const {
  // A grid width of 0 still gives a pen of 300. A negative grid colour switches the grid off like
  // the missing flag does.
  return (d_.flags & kGrid) && d_.grid_color >= 0 ? std::max(kMinimumGrid, d_.grid_width) : 0;
}

int CalendarLayout::GridInset(const Quad& cell) const {
  // Held in 64 bits so that doubling a large pen width cannot overflow.
  const int64_t width = GridWidth();
  return 2 * width > Width(cell) || 2 * width > Height(cell) ? 0 : static_cast<int>(width);
}

// The names of the week from its first day in the seven cells, inset by `inset`, at the
// smallest size that fits every name; picked-out weekdays in the highlighted colour.
void CalendarLayout::NameFrames(const Quad (&cells)[7], int inset) {
  // The first cell stands for all seven, which differ only by truncation.
  const Quad box = Inset(cells[0], inset);
  float size = std::numeric_limits<float>::infinity();
  for (int weekday = 0; weekday < 7; ++weekday) {
    const float fitted = calendarFitFontSize(&d_.day_names, Width(box), Height(box), DayName(weekday));
    if (fitted > 0) size = std::min(size, fitted);
  }
  // The relative size scales the fitted size afterwards, so it can make the names smaller or
  // larger than the fit.
  size = std::isinf(size) ? 0.0f : size * d_.day_names.relative_size;
  const Alignment alignment =
      Aligned(static_cast<int>((d_.second_flags >> 10) & 3), static_cast<int>((d_.second_flags >> 8) & 3), true);
  for (int i = 0; i < 7; ++i) {
    // With a first day of 1 the cells show weekdays 1 to 6 and then 0.
    const int weekday = (FirstDay() + i) % 7;
    // Only the colour comes from the highlighted part here; the font remains that of the day
    // names. A picked-out day number in DayCells takes over the highlighted font as well.
    const int32_t color = WeekdayPicked(weekday) ? d_.highlighted.text_color : d_.day_names.text_color;
    TextFrame(TextStyles(d_.day_names, color, size, alignment, DayName(weekday)), Inset(cells[i], inset),
              alignment.frame_flags);
  }
}

HRESULT CalendarLayout::DayNames(const Quad& band, bool left) {
  Fill(d_.day_names.background_color, band);
  if ((d_.flags & kSeparator) && d_.separator_color >= 0) {
    const uint32_t pen = Pen(d_.separator_width, d_.separator_color);
    // The separator lies on the edge that the band shares with the day cells: the right edge of a
    // column of names, the bottom edge of a row. Both end at the bottom right corner. It is drawn
    // before the kind is tested, so it does not depend on names being shown.
    const POINT& a = left ? band.p[1] : band.p[3];
    if (pen != kNone) objTransportCurveSimpleLine(side_, context_, mode_, pen, kNone, kNone, kNone, &a, &band.p[2]);
  }
  if (NamesKind() != 0x1000 && NamesKind() != 0x2000) return S_OK;
  Quad cells[7];
  const double length = (left ? Height(band) : Width(band)) / 7.0;
  for (int i = 0; i < 7; ++i) {
    if (!Cell(band, left ? 0 : i, left ? i : 0, left ? Width(band) : length, left ? length : Height(band), &cells[i])) {
      return E_FAIL;
    }
  }
  NameFrames(cells, 0);
  return S_OK;
}

// The day cells: each date's outline, number and day texts in its cell.
HRESULT CalendarLayout::DayCells(const Date* dates, int count, const Quad* cells) {
  // Without a grid the pen is kNone, and Outline then sends nothing for any cell.
  const uint32_t pen = GridWidth() ? Pen(GridWidth(), d_.grid_color) : kNone;
  const int inset = GridInset(cells[0]);
  float number_size = std::numeric_limits<float>::infinity();
  // All numbers to 31 are measured whatever the month's length, so months with equal cells get
  // equal number sizes.
  for (int day = 1; day <= 31; ++day) {
    const std::wstring text = std::to_wstring(day);
    const float fitted = calendarFitFontSize(&d_.day_numbers, Width(cells[0]) - 2 * inset,
                                             Height(cells[0]) - 2 * inset, text.c_str());
    if (fitted > 0) number_size = std::min(number_size, fitted);
  }
  if (std::isinf(number_size)) number_size = 0;
  const Alignment numbers = Aligned(static_cast<int>((d_.flags >> 26) & 3), static_cast<int>((d_.flags >> 24) & 3), false);
  const Alignment texts = Aligned(static_cast<int>((d_.second_flags >> 2) & 3), static_cast<int>(d_.second_flags & 3), false);
  const bool with_texts = d_.second_flags & (kNameDays | kHolidays);
  for (int i = 0; i < count; ++i) {
    const Date& date = dates[i];
    Outline(pen, cells[i]);
    const Quad box = Inset(cells[i], inset);
    // calendarWeekdayOfMonth gives the weekday of the 1st, and the rest is counted on from it:
    // when the 1st is weekday 5, the 10th is (5 + 9) % 7 = 0.
    const int weekday = (kvd_calendar::calendarWeekdayOfMonth(date.year, date.month) + date.day - 1) % 7;
    // Free days are looked up only for weekdays that are not picked out already.
    const bool picked = WeekdayPicked(weekday) ||
                        ((d_.flags & kFreeDays) && calendarIsFreeDay(&calendar_, date.day, date.month, date.year));
    const tagORVDATEFONT_RT& part = picked ? d_.highlighted : d_.day_numbers;
    TextFrame(TextStyles(part, part.text_color, number_size * part.relative_size, numbers, std::to_wstring(date.day)),
              box, numbers.frame_flags);
    if (!with_texts) continue;
    // Name days and holidays share this buffer and so end up in one text frame. It is emptied for
    // each date, so a day without texts gets no frame and shows nothing of the day before.
    wchar_t buffer[kDayTextLength] = L"";
    if (d_.second_flags & kNameDays) {
      calendarDayTexts(&calendar_, kvd_calendar::kNameDays, date.day, date.month, date.year, buffer, kDayTextLength);
    }
    if (d_.second_flags & kHolidays) {
      calendarDayTexts(&calendar_, kvd_calendar::kHolidays, date.day, date.month, date.year, buffer, kDayTextLength);
    }
    if (!*buffer) continue;
    TextFrame(TextStyles(d_.day_texts, d_.day_texts.text_color, number_size * d_.day_texts.relative_size, texts, buffer),
              box, texts.frame_flags);
  }
  return S_OK;
}

HRESULT CalendarLayout::MonthGrid(Quad q) {
  if (!ValidMonth()) return E_INVALIDARG;
  // Six rows suffice for every month, so the fixed setting keeps the cell height equal from month
  // to month.
  const int rows = (d_.flags & kSixRows) ? 6 : kvd_calendar::calendarWeeksInMonth(d_.year, d_.month, FirstDay());
  const bool transposed = d_.flags & kTransposed;
  return Grouped([&]() -> HRESULT {
    // The height is counted in row units. Upright, it holds the title, the names and the weeks, so
    // five weeks with title and names of size 1 give 1/7. Transposed, it holds the title and seven
    // weekdays, and the names take their share of the width.
    const double title_share = transposed ? 1.0 / (T() + 7) : 1.0 / (rows + T() + N());
    Quad rest{};
    HRESULT result = Title(q, title_share, false, &rest);
    if (FAILED(result)) return result;
    q = rest;
    Fill(d_.day_numbers.background_color, q);
    // The title is already gone from q, so the unit matches the one used for it: of a height of
    // 7000 the title took 1000, and 6000 / (5 + 1) is again 1000. Transposed, the unit is the
    // width of a week's column.
    const double unit = transposed ? Width(q) / (rows + N()) : Height(q) / (rows + N());
    if (NamesKind()) {
      Quad band{};
      if (!CutBand(q, std::round(unit * N()), transposed, &band, &rest)) return E_FAIL;
      result = DayNames(band, transposed);
      if (FAILED(result)) return result;
      q = rest;
    }
    const int days = kvd_calendar::calendarDaysInMonth(d_.year, d_.month);
    // The number of empty cells before the 1st. Adding 7 keeps the difference from going negative:
    // weekday 0 with a first day of 1 gives (0 - 1 + 7) % 7 = 6.
    const int start = (kvd_calendar::calendarWeekdayOfMonth(d_.year, d_.month) - FirstDay() + 7) % 7;
    Date dates[31];
    Quad cells[31];
    const double across = transposed ? unit : Width(q) / 7.0;
    const double down = transposed ? Height(q) / 7.0 : unit;
    for (int day = 1; day <= days; ++day) {
      // With six empty cells the 1st falls in column 6 of row 0 and the 2nd in column 0 of row 1.
      // Transposing only swaps the two in the call to Cell.
      const int column = (start + day - 1) % 7, row = (start + day - 1) / 7;
      dates[day - 1] = {day, d_.month, d_.year};
      const bool placed = transposed ? Cell(q, row, column, across, down, &cells[day - 1])
                                     : Cell(q, column, row, across, down, &cells[day - 1]);
      if (!placed) return E_FAIL;
    }
    return DayCells(dates, days, cells);
  });
}

bool CalendarLayout::StackedWeek(const Quad& q) const {
  // When neither orientation bit is set, or both are, the rectangle's shape decides; a square
  // counts as side by side.
  const uint32_t orientation = d_.second_flags & (kStackedWeek | kSideBySideWeek);
  if (orientation == kStackedWeek) return true;
  if (orientation == kSideBySideWeek) return false;
  return Height(q) > Width(q);
}

HRESULT CalendarLayout::Week(Quad q) {
  if (!ValidMonth()) return E_INVALIDARG;
  const int first = FirstDay();
  if (d_.week < 1 || d_.week > kvd_calendar::calendarWeeksInYear(d_.year, first)) return E_INVALIDARG;
  // These changes reach the small calendars too, because SmallCalendar copies the adjusted
  // descriptor: beside a week's title they are never transposed and have neither a separator nor a
  // background behind their names.
  d_.flags &= ~(kTransposed | kSeparator);
  d_.day_names.background_color = static_cast<int32_t>(0x80000000);
  const bool stacked = StackedWeek(q);
  // The week's first date: the first day of the week holding 1 January, then whole weeks on.
  int day = 1, month = 1, year = d_.year;
  // The first term goes back to the start of the week and the second adds the full weeks: with 1
  // January on weekday 3, a first day of 1 and week 2, it is -2 + 7 = 5, so the week starts on 6
  // January. Week 1 may start in December of the year before.
  kvd_calendar::calendarAddDays(&day, &month, &year,
                                -((kvd_calendar::calendarWeekdayOfJan1(d_.year) - first + 7) % 7) + 7 * (d_.week - 1));
  return Grouped([&]() -> HRESULT {
    Quad rest{};
    // Stacked, the title shares the height with seven days; side by side, with a single row of
    // cells. The names need no share because they stand inside the cells.
    HRESULT result = Title(q, stacked ? 1.0 / (T() + 7) : 1.0 / (T() + 1), false, &rest);
    if (FAILED(result)) return result;
    q = rest;
    Fill(d_.day_numbers.background_color, q);
    Date dates[7];
    Quad cells[7];
    for (int i = 0; i < 7; ++i) {
      // The date is stored before the step to the next day, so a week may run over the end of a
      // month or year.
      dates[i] = {day, month, year};
      kvd_calendar::calendarAddDays(&day, &month, &year, 1);
      const bool placed = stacked ? Cell(q, 0, i, Width(q), Height(q) / 7.0, &cells[i])
                                  : Cell(q, i, 0, Width(q) / 7.0, Height(q), &cells[i]);
      if (!placed) return E_FAIL;
    }
    if (NamesKind() == 0x1000 || NamesKind() == 0x2000) {
      // Each cell shows its weekday's name beside its date, inset by the grid pen.
      NameFrames(cells, GridInset(cells[0]));
    }
    return DayCells(dates, 7, cells);
  });
}

HRESULT CalendarLayout::OneLine(Quad q) {
  if (!ValidMonth()) return E_INVALIDARG;
  // In a tall rectangle the days run downwards and the title becomes a strip along the left side;
  // otherwise the title is on top. This layout shows no weekday names.
  const bool tall = Height(q) > Width(q);
  return Grouped([&]() -> HRESULT {
    Quad rest{};
    HRESULT result = Title(q, 1.0 / (T() + 1), tall, &rest);
    if (FAILED(result)) return result;
    q = rest;
    Fill(d_.day_numbers.background_color, q);
    const int days = kvd_calendar::calendarDaysInMonth(d_.year, d_.month);
    Date dates[31];
    Quad cells[31];
    for (int i = 0; i < days; ++i) {
      dates[i] = {i + 1, d_.month, d_.year};
      // The cast keeps the fraction of a cell: 1000 / 31 as integers would give 32 and leave 8
      // units unused at the end.
      const bool placed = tall ? Cell(q, 0, i, Width(q), Height(q) / static_cast<double>(days), &cells[i])
                               : Cell(q, i, 0, Width(q) / static_cast<double>(days), Height(q), &cells[i]);
      if (!placed) return E_FAIL;
    }
    return DayCells(dates, days, cells);
  });
}

HRESULT CalendarLayout::TitleOnly(const Quad& q) {
  // Unlike the other layouts, this one has nothing to draw without a title.
  if (!TitleKind()) return E_UNEXPECTED;
  return Grouped([&]() -> HRESULT {
    Quad rest{};
    // With a share of 1 the relative size applies to the whole height: 1 fills the rectangle and
    // 0.5 its upper half.
    return Title(q, 1.0, false, &rest);
  });
}

HRESULT CalendarLayout::Run(const Quad& rectangle) {
  switch (Kind()) {
    case kMonthGrid: return MonthGrid(rectangle);
    case kWeek: return Week(rectangle);
    case kOneLine: return OneLine(rectangle);
    case kTitleOnly: return TitleOnly(rectangle);
    default: return E_NOTIMPL;
  }
}

bool AxisAligned(const Quad& q) {
  // The comparison is exact, so a corner off by a single unit already sends the calendar through
  // the transform.
  return q.p[3].x == q.p[0].x && q.p[1].y == q.p[0].y && q.p[2].x == q.p[1].x && q.p[3].y == q.p[2].y;
}

// Whether the matrix maps a one-inch square into the coordinate range: a rectangle too thin
// for its corners gives a matrix of no use, or none at all.
bool MapsInRange(const tagTRANSFORMMATRIX2D& m) {
  constexpr double kInch = 25400;
  for (const double x : {0.0, kInch}) {
    for (const double y : {0.0, kInch}) {
      LONG ignored = 0;
      // Points are row vectors here: x goes with m11 and m12, y with m21 and m22, and the shift is
      // added last.
      if (!Coordinate(x * m.m11 + y * m.m21 + m.dx, &ignored) || !Coordinate(x * m.m12 + y * m.m22 + m.dy, &ignored)) {
        return false;
      }
    }
  }
  return true;
}

// Turns the objects just sent (the selection) from the axis-aligned rectangle onto the corners
// given in the record; the selection's answer, S_OK without a document or selection to turn.
HRESULT TurnSent(IOrvDocument* document, const tagTRANSFORMMATRIX2D& matrix, uint32_t flags) {
  if (!document) return S_OK;
  auto selection = KvdDocumentPart(&IOrvDocument::GetSelection, *document);
  if (!selection) return S_OK;
  auto layers = KvdDocumentPart(&IOrvDocument::GetVirtualLayers, *document);
  // The closing call below is reached even when the transform fails, so the update bracket stays
  // balanced.
  if (layers) layers->BeginEndUpdate(1);
  const HRESULT turned = selection->TransformObjects(&matrix);
  // flags are the caller's own, not the kRotatedFlags the objects were sent with: the selection
  // was needed for the transform and is kept only if the caller asked for it with bit 2.
  if (!(flags & 2)) selection->DeselectAll();
  if (layers) layers->BeginEndUpdate(0);
  return FAILED(turned) ? turned : S_OK;
}

}  // namespace

float calendarFitFontSize(const tagORVDATEFONT_RT* part, int box_width, int box_height, const wchar_t* text) {
  if (!part || !text) return 0.0f;
  LOGFONTW font{};
  // In the MM_HIENGLISH mode set below a unit is 1/1000 inch, so 100 is a tenth of an inch; the
  // negative sign asks for character height, without internal leading.
  font.lfHeight = -100;
  font.lfWeight = part->bold ? FW_BOLD : FW_NORMAL;
  font.lfItalic = static_cast<BYTE>(part->italic & 0xFF);
  font.lfCharSet = part->charset;
  const std::wstring face = FaceOf(*part);
  // The structure is zeroed and the copy leaves out the last character, so a long face name is cut
  // and still terminated.
  std::wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  HFONT handle = CreateFontIndirectW(&font);
  if (!handle) return 0.0f;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) {
    DeleteObject(handle);
    return 0.0f;
  }
  SetMapMode(dc, MM_HIENGLISH);
  HGDIOBJ previous = SelectObject(dc, handle);
  SIZE extent{};
  const BOOL measured = GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &extent);
  // The old font goes back first, because a font must not be deleted while it is selected into a
  // device context.
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(handle);
  if (!measured) return 0.0f;
  // Page units are 1/25400 inch; the measuring font is 0.1 inch (2540 page units) high.
  const auto fit = [](int box, LONG extent_thousandths) {
    // Text 500 thousandths wide is 12700 units, so a box of 25400 allows a font 25400 * 2540 /
    // 12700 = 5080 units high; nine tenths of that is 4572 units, or 12.96 points. An extent of 0
    // sets no limit.
    const double extent = std::round(extent_thousandths * 25.4);
    return extent <= 0 ? std::numeric_limits<double>::infinity() : box * 2540.0 / extent * 0.9 * 72.0 / 25400.0;
  };
  // The tighter of the two directions decides.
  const double size = std::min(fit(box_width, extent.cx), fit(box_height, extent.cy));
  return std::isinf(size) ? 0.0f : static_cast<float>(size);
}

HRESULT calendarLayoutRecord(CalendarContextHolder& holder, const tagORVTRANSPORTHEADER_RT* record, IUnknown* side,
                             void* context, uint32_t flags, IOrvDocument* document) {
  const COrvCalendarContext* calendar = calendarContextGet(holder);
  if (!calendar) return E_OUTOFMEMORY;
  if (!record || (record->type & 0xFFFF) != kCalendarLayoutRecord) return E_UNEXPECTED;
  // Tested before the subtraction further down, which is unsigned and would wrap round for a
  // shorter record.
  if (record->size < kCalendarDescriptorAt) return E_INVALIDARG;
  uint32_t version = 0;
  // The fields are copied out bytewise, so the record need not be aligned for them.
  std::memcpy(&version, reinterpret_cast<const uint8_t*>(record) + 8, sizeof version);
  if (version > 1) return E_NOTIMPL;
  const uint32_t length = version == 1 ? sizeof(tagORVDATELAYOUT_RT) : kVersion0Size;
  if (record->size - kCalendarDescriptorAt < length) return E_INVALIDARG;
  tagORVDATELAYOUT_RT layout{};
  std::memcpy(&layout, reinterpret_cast<const uint8_t*>(record) + kCalendarDescriptorAt, length);
  // A relative size that is no finite number would carry into the geometry and the font sizes.
  for (tagORVDATEFONT_RT* part : {&layout.title, &layout.day_names, &layout.day_numbers, &layout.highlighted,
                                  &layout.day_texts}) {
    // Size 0 makes a title or a names band vanish from the geometry, while the rest of the
    // calendar is still laid out.
    if (!std::isfinite(part->relative_size)) part->relative_size = 0;
  }
  Quad rectangle{};
  for (int i = 0; i < 4; ++i) rectangle.p[i] = {layout.corners[i].x, layout.corners[i].y};
  tagTRANSFORMMATRIX2D matrix{};
  const bool rotated = !AxisAligned(rectangle);
  if (rotated) {
    const POINT p0 = rectangle.p[0];
    POINT p2{};
    // The calendar is laid out upright, with the same top left corner and the record's side
    // lengths, and turned afterwards. The opposite corner is checked because it can leave the
    // coordinate range although the given corners lie inside it.
    if (!Coordinate(static_cast<double>(p0.x) + Distance(rectangle.p[0], rectangle.p[1]), &p2.x) ||
        !Coordinate(static_cast<double>(p0.y) + Distance(rectangle.p[1], rectangle.p[2]), &p2.y)) {
      return E_INVALIDARG;
    }
    const Quad upright{{p0, {p2.x, p0.y}, p2, {p0.x, p2.y}}};
    // Three corners fix the mapping: top left, top right and bottom left, in the same order in
    // both arrays. The bottom right corner follows from them.
    const int source[6] = {upright.p[0].x, upright.p[0].y, upright.p[1].x, upright.p[1].y, upright.p[3].x, upright.p[3].y};
    const int target[6] = {rectangle.p[0].x, rectangle.p[0].y, rectangle.p[1].x, rectangle.p[1].y, rectangle.p[3].x,
                           rectangle.p[3].y};
    mtMakeThreePointMatrix(&matrix, source, target);
    // Tested before anything is drawn, so a rectangle that cannot be turned sends no objects.
    if (!MapsInRange(matrix) || mtIsDegenerateMatrix(&matrix.m11)) return E_FAIL;
    rectangle = upright;
  }
  // A rotated calendar is sent with its objects selected, since TurnSent finds them through the
  // selection.
  CalendarLayout calendar_layout(*calendar, layout, side, context, rotated ? kRotatedFlags : flags);
  const HRESULT result = calendar_layout.Run(rectangle);
  // Only a complete layout is turned; a failed one returns its own error.
  return SUCCEEDED(result) && rotated ? TurnSent(document, matrix, flags) : result;
}
