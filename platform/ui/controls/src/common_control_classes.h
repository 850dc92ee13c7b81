// SPDX-License-Identifier: GPL-3.0-or-later
// Registration of the common control classes beyond the progress bar: each answers false
// when its class could not be registered (a class of that name that exists already is kept).
#pragma once

namespace kp::ui {

bool RegisterTrackbarClass();
bool RegisterUpDownClass();
bool RegisterHeaderClass();
bool RegisterStatusBarClass();
bool RegisterRebarClass();
bool RegisterListViewClass();
bool RegisterTreeViewClass();
bool RegisterTabControlClass();
bool RegisterDateTimePickerClass();
bool RegisterMonthCalendarClass();

}  // namespace kp::ui
