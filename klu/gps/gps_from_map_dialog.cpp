// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/gps_from_map_dialog.h"

#include "platform/ui/dialog.h"

void CGPSGetFromMapDlg::Set(Axis& axis, double degrees, double minutes, double seconds, int hemisphere) {
  axis = {degrees, minutes, seconds, hemisphere};
}

void CGPSGetFromMapDlg::Get(const Axis& axis, double* degrees, double* minutes, double* seconds, int* hemisphere) {
  if (degrees != nullptr) *degrees = axis.degrees;
  if (minutes != nullptr) *minutes = axis.minutes;
  if (seconds != nullptr) *seconds = axis.seconds;
  if (hemisphere != nullptr) *hemisphere = axis.hemisphere;
}

void CGPSGetFromMapDlg::SetLatitude(double degrees, double minutes, double seconds, int south) {
  Set(latitude_, degrees, minutes, seconds, south);
}

void CGPSGetFromMapDlg::SetLongitude(double degrees, double minutes, double seconds, int west) {
  Set(longitude_, degrees, minutes, seconds, west);
}

void CGPSGetFromMapDlg::GetLatitude(double* degrees, double* minutes, double* seconds, int* south) const {
  Get(latitude_, degrees, minutes, seconds, south);
}

void CGPSGetFromMapDlg::GetLongitude(double* degrees, double* minutes, double* seconds, int* west) const {
  Get(longitude_, degrees, minutes, seconds, west);
}

INT_PTR CGPSGetFromMapDlg::DoModal() { return IDCANCEL; }
