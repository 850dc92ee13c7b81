// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog in which the user picks one GPS position. The suite has no map kit, so the dialog
// has no window yet: it keeps the position its caller gives, and every run answers as though
// the user had cancelled, so that callers keep what they had. Hemisphere flags: 0 north or
// east, 1 south or west.
#pragma once

#include "platform/ui/afx/afxwnd.h"

class CGPSGetFromMapDlg {
 public:
  explicit CGPSGetFromMapDlg(CWnd* parent) : parent_(parent) {}

  void SetLatitude(double degrees, double minutes, double seconds, int south);
  void SetLongitude(double degrees, double minutes, double seconds, int west);
  void GetLatitude(double* degrees, double* minutes, double* seconds, int* south) const;
  void GetLongitude(double* degrees, double* minutes, double* seconds, int* west) const;
  // IDCANCEL: no position can be picked without a map.
  INT_PTR DoModal();

  CWnd* Parent() const { return parent_; }

 private:
  struct Axis {
    double degrees = 0, minutes = 0, seconds = 0;
    int hemisphere = 0;
  };
  static void Set(Axis& axis, double degrees, double minutes, double seconds, int hemisphere);
  static void Get(const Axis& axis, double* degrees, double* minutes, double* seconds, int* hemisphere);

  CWnd* parent_;
  Axis latitude_, longitude_;
};
