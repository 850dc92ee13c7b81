// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/statistics/statistics_ctrl.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_drawing.h"
#include "kba/kim_sharpen.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/win/clock.h"
#include "platform/win/locale.h"
#include "platform/win/random.h"

namespace {

// Paints the classes of a statistics as bars, a pie or a timeline in a child window that takes the
// place of a dialog's placeholder. SetClasses takes over the list, has it limited and ordered, and
// keeps the range of capture times; it does not ask for a repaint itself. Painting goes from
// WindowProc through a memory buffer to PaintGraph, which sets up the device context and calls one
// drawing method by graph kind. The drawing methods read a class's count as a share in 1/10000, so
// the list must arrive with its counts already converted.
constexpr wchar_t kClassName[] = L"KLU_WND_STATISTICSCTRL";
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
// Size of the colour table and upper bound for the classes drawn, so an index into the table stays
// in range. Of its 64 entries 14 are given; the other 50 are zero and so random. Black itself
// cannot be a table colour, as its value is 0.
constexpr int kMostClasses = 64;
// The pie's colours; 0 stands for a random colour.
constexpr COLORREF kPieColours[kMostClasses] = {
    RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(255, 255, 0),
    RGB(0, 255, 255),   RGB(128, 255, 128), RGB(255, 128, 128), RGB(128, 128, 255), RGB(128, 128, 128),
    RGB(255, 128, 255), RGB(255, 255, 128), RGB(128, 255, 255), RGB(240, 240, 240)};
// FILETIME counts in units of 100 ns, so a minute has 60 * 10,000,000 of them.
constexpr uint64_t kTicksPerMinute = 600000000ull;
constexpr uint64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr uint64_t kTicksPerDay = 24 * kTicksPerHour;

// Rounded to the nearest integer, halves away from zero.
int Rounded(double x) { return static_cast<int>(std::lround(x)); }

struct StatisticsLegendEntry {
  COLORREF colour;
  std::wstring name;  // at most 63 characters
};

// The single-line flag is needed for the vertical alignments callers pass, which DrawTextW ignores
// without it. Without clipping, a long text runs past its box instead of being cut.
void Text(HDC dc, const std::wstring& text, RECT box, UINT format) {
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format | DT_SINGLELINE | DT_NOCLIP);
}

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour = kBlack) {
  DrawLine(dc, x1, y1, x2, y2, PS_SOLID, 1, colour);
}

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// The slice as a closed path: the centre, the arc drawn counter-clockwise from the start angle
// over the sweep in steps of at most a degree, and back to the centre.
void SlicePath(HDC dc, POINT centre, int radius, double start, double sweep) {
  // Angles grow counter-clockwise while y grows downwards on the screen, hence the subtracted
  // sine.
  const auto at = [&](double degrees) {
    return POINT{centre.x + Rounded(std::cos(Radians(degrees)) * radius),
                 centre.y - Rounded(std::sin(Radians(degrees)) * radius)};
  };
  std::vector<POINT> arc;
  // A sweep of 10.5 degrees gives 11 steps and 12 points, both ends included. The minimum of 1
  // avoids a division by zero for a class whose share is 0.
  const int steps = std::max(1, static_cast<int>(std::ceil(sweep)));
  for (int i = 0; i <= steps; ++i) arc.push_back(at(start + sweep * i / steps));
  ::BeginPath(dc);
  ::MoveToEx(dc, centre.x, centre.y, nullptr);
  ::PolylineTo(dc, arc.data(), static_cast<DWORD>(arc.size()));
  ::CloseFigure(dc);
  ::EndPath(dc);
  ::StrokeAndFillPath(dc);
}

COLORREF PieColour(int index) {
  if (kPieColours[index]) return kPieColours[index];
  // The three numbers are drawn in the order green, blue, red. Changing that order would change
  // the colours that come from the fixed seed.
  const int green = Random15() % 256, blue = Random15() % 256, red = Random15() % 256;
  return RGB(red, green, blue);
}

void DrawLegend(HDC dc, const RECT& rect, const std::vector<StatisticsLegendEntry>& entries) {
  const int h = MeasureTextLine(dc, L"A").cy;
  const int width = rect.right - rect.left;
  // The legend column is a quarter of the width but at most 250 pixels: 200 for a width of 800,
  // 250 for a width of 1200.
  const int x0 = std::max(rect.right - width / 4, rect.right - 250);
  int y = rect.top + (rect.bottom - rect.top - static_cast<int>(entries.size()) * h) / 2;
  for (const auto& entry : entries) {
    // A list taller than the area starts above it and loses entries at both ends, as rows that do
    // not fit whole are skipped. With 14 rows of 16 pixels in a height of 160, y starts 32 above
    // the top, so two rows are left out at the top and two at the bottom.
    if (y >= rect.top && y + h <= rect.bottom) {
      RECT swatch{x0, y + 4, x0 + 30, y + 10};
      FillSolidRectInclusive(dc, swatch, entry.colour);
      Text(dc, entry.name, RECT{x0 + 40, y, rect.right - 5, y + h}, DT_LEFT | DT_VCENTER);
    }
    y += h;
  }
}

uint64_t ToTicks(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
FILETIME ToFileTime(uint64_t ticks) {
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// The first time mark and how the next one follows, by the span of the capture times.
struct MarkSteps {
  uint64_t step = 0;  // 0: one calendar month
  SYSTEMTIME first{};
};

// Picks the step by the span: minutes below 1 hour, hours below 24, days below 28 days, weeks
// below 140 days, months beyond. The start is cut down further with each coarser step, so the
// first mark lies at or before the earliest capture.
MarkSteps StepsFor(uint64_t earliest, uint64_t latest) {
  const double hours = static_cast<double>(latest - earliest) / 3.6e10;
  MarkSteps steps;
  FILETIME start = ToFileTime(earliest);
  ::FileTimeToSystemTime(&start, &steps.first);
  SYSTEMTIME& t = steps.first;
  t.wSecond = t.wMilliseconds = 0;
  if (hours < 1) {
    steps.step = kTicksPerMinute;
    return steps;
  }
  t.wMinute = 0;
  if (hours < 24) {
    steps.step = kTicksPerHour;
    return steps;
  }
  t.wHour = 0;
  if (hours < 28 * 24) {
    steps.step = kTicksPerDay;
  } else if (hours < 140 * 24) {
    // Weeks are counted from the day of the earliest capture, not from a fixed weekday.
    steps.step = 7 * kTicksPerDay;
  } else {
    // The step stays 0 here, which sends the caller to NextMonth; starting on day 1 means that
    // every month has the date.
    t.wDay = 1;
  }
  return steps;
}

// The next monthly mark: the month number grows; a date that does not convert starts the next
// year in January.
uint64_t NextMonth(SYSTEMTIME& t) {
  // Changes the caller's date in place, so the next call goes on from this month.
  ++t.wMonth;
  FILETIME next{};
  if (t.wMonth > 12 || !::SystemTimeToFileTime(&t, &next)) {
    t.wMonth = 1;
    ++t.wYear;
    ::SystemTimeToFileTime(&t, &next);
  }
  return ToTicks(next);
}

double Fraction(uint64_t t, const StatisticsTimeRange& range) {
  // With a single capture time the point goes to the middle, and the division by a zero span is
  // avoided.
  if (range.earliest == range.latest) return 0.5;
  // The times are unsigned, so a time before the range has to be caught before the subtraction,
  // which would wrap round to a huge number.
  if (t < range.earliest) return 0;
  if (t > range.latest) return 1;
  return static_cast<double>(t - range.earliest) / static_cast<double>(range.latest - range.earliest);
}

// Adding 0.5 before cutting rounds to the nearest pixel for positions that are not negative.
int AxisX(int left, int right, double f) { return static_cast<int>(std::trunc((right - left) * f + left + 0.5)); }

void DrawTimeMarks(HDC dc, int L, int R, int B, const StatisticsTimeRange& range) {
  // The range must have two different ends. With equal ends Fraction stays at 0.5 and the loop
  // below would never reach its end, so DrawTimeline tests for this before it calls.
  MarkSteps steps = StepsFor(range.earliest, range.latest);
  FILETIME first{};
  ::SystemTimeToFileTime(&steps.first, &first);
  for (uint64_t t = ToTicks(first);;) {
    const double f = Fraction(t, range);
    // Both ends are left out because DrawTimeline draws its own ticks there. Captures from
    // 10:20:30 to 10:50:00 start at 10:20:00, which gives 0 and no mark; marks follow from 10:21
    // to 10:49.
    if (f > 0 && f < 1) {
      const int x = AxisX(L, R, f);
      Line(dc, x, B + 5, x, B - 5);
    }
    if (f >= 1) break;
    t = steps.step ? t + steps.step : NextMonth(steps.first);
  }
}

}  // namespace

// Gives an empty text for 0 and for a time that does not convert. The time is shown as stored,
// without a time zone shift.
std::wstring FormatCaptureTime(uint64_t time) {
  if (time == 0) return {};
  const FILETIME file = ToFileTime(time);
  SYSTEMTIME system{};
  if (!::FileTimeToSystemTime(&file, &system)) return {};
  wchar_t date[128] = {}, clock[128] = {};
  ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &system, nullptr, date, 128);
  ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &system, nullptr, clock, 128);
  return std::wstring(date) + L" " + clock;
}

CStatisticsCtrl::CStatisticsCtrl(int kind, int count) : graphKind(kind), countLimit(count) {}

CStatisticsCtrl::~CStatisticsCtrl() = default;

BOOL CStatisticsCtrl::CreateFromPlaceholder(CWnd* parent, UINT placeholderId, BOOL visible) {
  RECT rect{};
  // Tested before anything is changed, so a missing parent or placeholder leaves the dialog as it
  // was.
  if (!parent || !::GetDlgItem(parent->m_hWnd, static_cast<int>(placeholderId))) return FALSE;
  if (!RegisterControlClass(kClassName, CS_SAVEBITS)) return FALSE;
  // Has to come before CreateEx, which needs the rectangle it fills in. The new window also gets
  // the placeholder's id, so the dialog finds it under the same number.
  TakePlaceholder(parent->m_hWnd, placeholderId, &rect);
  return CreateEx(0, kClassName, L"StatisticsCtrl", WS_CHILD | (visible ? WS_VISIBLE : 0), rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, parent->m_hWnd,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(placeholderId)));
}

void CStatisticsCtrl::FreeClasses() {
  classes_.clear();
  hasClasses_ = false;
  range_ = {};
}

void CStatisticsCtrl::SetClasses(StatisticsClassList classes, int sort) {
  classes_ = std::move(classes);
  hasClasses_ = true;
  // Works on the member in place, so the list has to be moved in first. The returned range covers
  // the merged classes too.
  range_ = LimitAndOrderClasses(classes_, countLimit, sort, LoadText(kOthersText), LoadText(kEmptyText));
}

LRESULT CStatisticsCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Erasing is suppressed because PaintGraph fills the whole background anyway; erasing first
  // would make the window flicker.
  if (message == WM_ERASEBKGND) return 0;
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        ScopedMemDCBuffer buffer(dc, client);
        // If there is no buffer the graph is drawn straight to the window.
        PaintGraph(buffer.dc() ? buffer.dc() : dc, client);
      })) {
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CStatisticsCtrl::PaintGraph(HDC dc, const RECT& client) const {
  RECT whole = client;
  FillSolidRectInclusive(dc, whole, kWhite);
  const HGDIOBJ oldFont = ::SelectObject(dc, theThemeManager.GetDialogFont());
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = ::SetTextColor(dc, kBlack);
  // The pie is not given n: it counts its slices itself, bounded by kMostClasses alone.
  const int n = std::min(static_cast<int>(classes_.size()), std::min(countLimit, kMostClasses));
  // At least one class is required because DrawTimeline divides the height by n.
  if (hasClasses_ && n > 0) {
    switch (graphKind) {
      case kPie: DrawPie(dc, client); break;
      case kTimeline: DrawTimeline(dc, client, n); break;
      default: DrawBars(dc, client, n); break;
    }
  }
  ::SetTextColor(dc, oldColour);
  ::SetBkMode(dc, oldMode);
  ::SelectObject(dc, oldFont);
}

void CStatisticsCtrl::DrawBars(HDC dc, const RECT& c, int n) const {
  DrawFilledRect(dc, c, PS_SOLID, 1, kBlack, kWhite);
  const int L = c.left + 60, T = c.top + 40, R = c.right - 40, B = c.bottom - 40;
  FillSolidRect(dc, RECT{L, T, R + 1, B + 1}, RGB(255, 255, 224));
  // The gap that is left between bars after 5 pixels are set aside for each. With L 60, R 660 and
  // five classes it is 575 / 6 = 95, so the bars start at 155, 255 and so on to 555.
  const int g = (R - 5 * n - L) / (n + 1);
  Line(dc, L, B, L, T);
  Line(dc, L, B, R, B);
  Line(dc, R, B, R, T);
  for (int p = 5; p <= 100; p += 5) {
    const int y = B - Rounded(p / 100.0 * (B - T));
    Line(dc, L - 5, y, R, y);
    Text(dc, std::to_wstring(p) + L"% ", RECT{0, y - 10, L - 5, y + 10}, DT_RIGHT | DT_VCENTER);
  }
  for (int i = 0; i < n; ++i) {
    const int left = L + g + i * (g + 5), right = left + 6;
    // 10000 fills the full height: with 320 pixels, a count of 2500 gives a bar of 80.
    const int h = Rounded(classes_[static_cast<size_t>(i)].count / 10000.0 * (B - T));
    GradientFillV(dc, RECT{left, B - h, right, B}, RGB(0, 92, 0), RGB(100, 255, 100));
    // The text box is centred on the bar and reaches to the neighbouring bars on both sides, so
    // long texts can run into each other.
    Text(dc, classes_[static_cast<size_t>(i)].text, RECT{left - (g + 5), B, right + (g + 5), B + 25},
         DT_CENTER | DT_VCENTER);
  }
}

void CStatisticsCtrl::DrawPie(HDC dc, const RECT& c) const {
  const int width = c.right - c.left, height = c.bottom - c.top;
  // The centre lies a third of the inner width from the left margin, which leaves the right part
  // to the legend. A window of 620 by 380 gives 180 and 150, so the centre is at (220, 190) and
  // the radius is 150.
  const int third = (width - 80) / 3, half = (height - 80) / 2;
  const POINT centre{c.left + 40 + third, c.top + 40 + half};
  const int radius = std::min(third, half);
  // A fixed seed gives the same random colours at every repaint; otherwise the slices would change
  // colour whenever the window is redrawn.
  SeedRandom15(666);
  // The slices are drawn at twice the size and then reduced, which smooths their edges. If the
  // image or its device context cannot be made, the slices are missing, but the frame, labels and
  // legend are still drawn.
  const HIMAGE doubled = KimCreateImageEx(2 * width, 2 * height, 24, 1, 0);
  const HDC big = doubled ? ::CreateCompatibleDC(dc) : nullptr;
  HGDIOBJ oldBitmap = nullptr, oldPen = nullptr;
  if (big) {
    oldBitmap = ::SelectObject(big, KIMGetBitmap(doubled));
    RECT all{0, 0, 2 * width - 1, 2 * height - 1};
    FillSolidRectInclusive(big, all, kWhite);
    oldPen = ::SelectObject(big, ::GetStockObject(BLACK_PEN));
  }
  struct Label {
    POINT at;
    double sweep;
  };
  std::vector<Label> labels;
  std::vector<StatisticsLegendEntry> legend;
  // 90 degrees is the top of the circle; from there the slices follow one another
  // counter-clockwise.
  double start = 90;
  const int slices = std::min(static_cast<int>(classes_.size()), kMostClasses);
  for (int i = 0; i < slices; ++i) {
    const StatisticsClass& group = classes_[static_cast<size_t>(i)];
    const COLORREF colour = PieColour(i);
    // A count of 2500 gives 90 degrees. As the first slice it runs from 90 to 180, the upper left
    // quarter, and its label sits at 135.
    const double sweep = group.count * 360.0 / 10000.0;
    if (big) {
      const HBRUSH brush = ::CreateSolidBrush(colour);
      const HGDIOBJ oldBrush = ::SelectObject(big, brush);
      SlicePath(big, POINT{2 * centre.x, 2 * centre.y}, 2 * radius, start, sweep);
      ::SelectObject(big, oldBrush);
      ::DeleteObject(brush);
    }
    const double middle = Radians(start + sweep / 2);
    labels.push_back({POINT{centre.x + Rounded(std::cos(middle) * 1.02 * radius),
                            centre.y - Rounded(std::sin(middle) * 1.02 * radius)},
                      sweep});
    legend.push_back({colour, group.text.substr(0, 63)});
    start += sweep;
  }
  // The bitmap is released from the device context before the image is read for the reduction and
  // deleted.
  if (big) {
    ::SelectObject(big, oldPen);
    ::SelectObject(big, oldBitmap);
    ::DeleteDC(big);
    const HIMAGE reduced = KimCreateImageEx(width, height, 24, 0, 0);
    uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    if (reduced && KimConvertResize(doubled, reduced, w, h, 4, 3, 0, 0)) {
      KimAIPSharpen(reduced, 0.25, 1, 0, nullptr, nullptr);
      RECT target = c;
      KIMStretchBlt(dc, &target, reduced, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
    }
    if (reduced) KIMDeleteImage(reduced);
  }
  if (doubled) KIMDeleteImage(doubled);
  // The frame, labels and legend follow the reduced image, which covers the whole area and would
  // hide them. Drawn at the final size, the text also stays out of the reduction.
  DrawFrameRect(dc, c, PS_SOLID, 1, kBlack);
  for (int i = 0; i < slices; ++i) {
    // Slices under 6 degrees get no label, to keep narrow neighbours from writing over each other:
    // a count of 166 gives 5.98 and is skipped, 167 gives 6.01 and is labelled. The legend has an
    // entry for both.
    if (labels[static_cast<size_t>(i)].sweep < 6) continue;
    const std::wstring& text = classes_[static_cast<size_t>(i)].text;
    const SIZE size = MeasureTextLine(dc, text.c_str());
    const POINT p = labels[static_cast<size_t>(i)].at;
    RECT box{p.x, p.y, p.x + size.cx, p.y + size.cy};
    // The box is turned away from the centre: left of it the text ends at the point instead of
    // starting there, and above it the text stands on the point.
    if (p.x <= centre.x) box = RECT{p.x - size.cx, box.top, p.x, box.bottom};
    if (p.y <= centre.y) box = RECT{box.left, p.y - size.cy, box.right, p.y};
    Text(dc, text, box, DT_LEFT | DT_TOP);
  }
  DrawLegend(dc, RECT{c.left + 40, c.top + 5, c.right - 40, c.bottom - 5}, legend);
}

void CStatisticsCtrl::DrawTimeline(HDC dc, const RECT& c, int n) const {
  const int L = c.left + 40, T = c.top + 40, R = c.right - 40, B = c.bottom - 40;
  Line(dc, L, B, R, B);
  const int rowHeight = (B - T) / n;
  Line(dc, L, B + 5, L, B - 5);
  Line(dc, R, B + 5, R, B - 5);
  const int earlyLeft = std::max(L - 150, static_cast<int>(c.left));
  Text(dc, L" " + FormatCaptureTime(range_.earliest), RECT{earlyLeft, B, earlyLeft + 150, c.bottom},
       DT_LEFT | DT_VCENTER);
  Text(dc, FormatCaptureTime(range_.latest) + L" ",
       RECT{std::max(R - 150, static_cast<int>(c.left)), B, std::min(R + 150, static_cast<int>(c.right)), c.bottom},
       DT_RIGHT | DT_VCENTER);
  if (range_.earliest != range_.latest) DrawTimeMarks(dc, L, R, B, range_);
  const HPEN pen = ::CreatePen(PS_SOLID, 1, kRed);
  const HBRUSH brush = ::CreateSolidBrush(kRed);
  const HGDIOBJ oldPen = ::SelectObject(dc, pen), oldBrush = ::SelectObject(dc, brush);
  for (int i = 0; i < n; ++i) {
    const StatisticsClass& group = classes_[static_cast<size_t>(i)];
    // The first class has the lowest row. With T 40, B 360 and four classes the rows are 80 high
    // and their lines lie at 280, 200, 120 and 40.
    const int y = B - (i + 1) * rowHeight;
    Line(dc, L, y, R, y, RGB(255, 192, 192));
    for (const auto& point : group.timePoints) {
      const int x = AxisX(L, R, Fraction(point.time, range_));
      // A point's count is still a number of photos, unlike the class's count, which is a share.
      // Three photos at the same instant give a radius of 24.
      const int r = 8 * point.count;
      ::Ellipse(dc, x - r, y - r, x + r, y + r);
    }
    Text(dc, group.text, RECT{L, y - rowHeight, R, y}, DT_LEFT | DT_BOTTOM);
  }
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(brush);
  ::DeleteObject(pen);
  // Drawn last, so that the frame lies over circles that reach the edge.
  DrawFrameRect(dc, c, PS_SOLID, 1, kBlack);
}
