// SPDX-License-Identifier: GPL-3.0-or-later
// The graph of the statistics dialog: it takes over the classes the dialog gathered, limits
// and orders them, and paints them as bars of percentages, as a pie with labels and a legend,
// or as a timeline of capture times. Painting is double-buffered and never erases separately.
#pragma once

#include <string>

#include "klu/dialogs/statistics/statistics_classes.h"
#include "platform/ui/afx/afxwnd.h"

class CStatisticsCtrl : public CWnd {
 public:
  enum Kind { kBars = 0, kPie = 1, kTimeline = 2 };
  static constexpr UINT kOthersText = 30812;
  static constexpr UINT kEmptyText = 30606;

  CStatisticsCtrl(int kind, int count);
  ~CStatisticsCtrl() override;

  // Takes the placeholder's place (and id) in the parent; FALSE when the window class cannot
  // be registered or the parent has no such control.
  BOOL CreateFromPlaceholder(CWnd* parent, UINT placeholderId, BOOL visible);
  // Takes the classes over, limits them to the count and orders them (sort 1: by value).
  void SetClasses(StatisticsClassList classes, int sort);
  void FreeClasses();
  const StatisticsClassList& Classes() const { return classes_; }

  // Paints the graph of the current kind over the rectangle (the client area when painting).
  void PaintGraph(HDC dc, const RECT& client) const;

  int graphKind;
  int countLimit;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void DrawBars(HDC dc, const RECT& c, int n) const;
  void DrawPie(HDC dc, const RECT& c) const;
  void DrawTimeline(HDC dc, const RECT& c, int n) const;

  StatisticsClassList classes_;
  bool hasClasses_ = false;
  StatisticsTimeRange range_;
};

// A capture time as the user's short date, a blank and the user's time; empty for 0.
std::wstring FormatCaptureTime(uint64_t time);
