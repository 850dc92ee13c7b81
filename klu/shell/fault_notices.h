// SPDX-License-Identifier: GPL-3.0-or-later
// The notice about a fault that ended the last run. The process ends right after the support
// library reports a fault, so the notice cannot show then: the report's class is written into
// a marker file of the local data folder, through a descriptor opened at start and with
// async-signal-safe calls only, and the next start shows the notice and removes the marker.
#pragma once

#include <string>

// "fault-notice" in the local data folder.
std::string FaultMarkerPath();
// The class recorded by the run that ended in a fault (1 the application, 2 the media
// services), removing its marker; 0 when the last run recorded none.
int TakeRecordedFault();
// Opens an empty marker for this run and registers the support library's fault callback,
// which records classes 1 and 2 (others are not noticed). False when the marker cannot be
// made; then no callback is registered.
bool ArmFaultMarker();
// Removes the callback, and closes and removes this run's marker unless it holds a class.
void DisarmFaultMarker();
