// SPDX-License-Identifier: GPL-3.0-or-later
// The strip of condition panels the browser shows above the thumbnails while it shows a
// catalogue query. The bar filters nothing itself: every location the browser opens passes
// through ApplyToPath, which lets the panels read their conditions out of a catalogue query
// (showing each panel whose kind the query holds), write their conditions back, and hands the
// browser the rewritten query. A change in a panel asks the browser to open its location again,
// at once or after a delay that a later request replaces.
//
// The bar is as high as its visible panels together, stacked in panel order, and asks its
// parent to lay out again (a WM_NOTIFY with code kLayoutNotify, answered 1) when that height
// changes.
#pragma once

#include <array>

#include "klu/browser/bars/filter_bar_attr.h"
#include "klu/browser/bars/filter_bar_gps.h"
#include "klu/browser/bars/filter_bar_main.h"
#include "klu/browser/bars/filter_bar_text.h"
#include "platform/ui/afx/afxwnd.h"

struct IKluIndexQuery;
struct IKluPath;

class CKluBrowserFilterBar : public CWnd {
 public:
  static constexpr UINT kControlId = 1001;
  static constexpr UINT kLayoutNotify = 1;
  static constexpr UINT_PTR kRefilterTimer = 1;
  // The coordinator's options-changed broadcast, handed on to every panel.
  static constexpr UINT kOptionsChangedMessage = 0x8077;
  // The panels' places, in the order of every walk over them.
  enum PanelSlot { kMainPanel, kTextPanel, kAttrPanel, kGpsPanel, kPanelSlots };

  CKluBrowserFilterBar();
  ~CKluBrowserFilterBar() override;
  CKluBrowserFilterBar(const CKluBrowserFilterBar&) = delete;
  CKluBrowserFilterBar& operator=(const CKluBrowserFilterBar&) = delete;

  // A hidden child of the parent with the bar's id; its panels are made with it.
  BOOL CreateIn(CWnd* parent);
  // Puts a panel (not owned) in its place, in the place of the one there before, whose window
  // goes; made at once, hidden, when the bar's window exists.
  void AddPanel(PanelSlot slot, CKluBrowserFilterBar_PanelBase* panel);
  CKluBrowserFilterBar_PanelBase* GetPanel(PanelSlot slot) const { return panels_[slot]; }
  CKluBrowserFilterBar_Main& MainPanel() { return main_; }
  CKluBrowserFilterBar_Text& TextPanel() { return text_; }
  CKluBrowserFilterBar_Attr& AttrPanel() { return attr_; }
  CKluBrowserFilterBar_GPS& GpsPanel() { return gps_; }
  // The bar whose panel this is: the panel's parent window; null when that is no bar.
  static CKluBrowserFilterBar* FromPanel(const CWnd* panel);
  // Whether the panel's window exists and is shown itself, whether or not the bar is shown.
  static bool IsPanelShown(const CWnd* panel);

  // For a catalogue query: the query with the panels' conditions in `out` (one reference);
  // for any other location, or when the query cannot be read, `out` stays null. With load,
  // the panels first take their conditions from the query (reset: those whose kind is
  // absent clear themselves).
  void ApplyToPath(IKluPath* source, IKluPath** out, BOOL load, BOOL reset);
  // Whether the location is a catalogue query, the one kind the bar filters.
  static bool IsQueryPath(IKluPath* path);
  // With load, the panels take their conditions from the query and each one whose kind it holds
  // is shown; then every other shown panel writes its condition into the query (one that has
  // just taken its conditions from it leaves them there) and, without load, every hidden one
  // removes its kind.
  void SyncWithQuery(IKluIndexQuery* query, BOOL load, BOOL reset);
  // Timer 1 of the panel's bar runs `delay` milliseconds from now, in place of an earlier
  // request; nothing while the bar loads its panels from a query, or when the panel is no bar's.
  static void ScheduleRefilter(const CWnd* panel, UINT delay);
  // The browser opens its location again now (a pending request is dropped); nothing while the
  // bar loads its panels.
  void RefilterNow();
  bool IsRefilterPending() const { return refilterPending_ != 0; }
  bool IsSyncing() const { return syncDepth_ > 0; }

  // Stacks the visible panels from the top, each as wide as the bar; a bar of no size moves none.
  void RecalcLayout();
  // The sum of the heights of the visible panels.
  int GetPanelsHeight() const;
  // Every panel re-evaluates what depends on the browser's focused item.
  void UpdatePanelStates();
  // Tells the parent that the bar's height changed; true when the parent laid itself out again.
  bool RequestLayout();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The panels that exist, in panel order.
  template <typename Visit>
  void ForEachPanel(Visit visit) const;
  int OnCreate();
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  void StopRefilterTimer();
  // The parent browser opens its location again.
  void ReapplyInBrowser();

  CKluBrowserFilterBar_Main main_;
  CKluBrowserFilterBar_Text text_;
  CKluBrowserFilterBar_Attr attr_;
  CKluBrowserFilterBar_GPS gps_;
  std::array<CKluBrowserFilterBar_PanelBase*, kPanelSlots> panels_{};
  int refilterPending_ = 0;
  int syncDepth_ = 0;
};
