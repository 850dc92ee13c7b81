// SPDX-License-Identifier: GPL-3.0-or-later
// Running a filter plug-in in the filter host program. The editor writes the image and its mask
// to exchange files (klu/wizards/plugin_exchange_bitmap.h) in a private folder of its own, starts the host with one
// argument per value, shows the host's progress while it runs, and reads the filtered image back.
//
// What the host gets: the program "filterhost" from the program's folder, started in the
// exchange folder with its standard files on the null device and no other descriptor of the
// editor, and the arguments "pluginPath:<path>",
// "srcPath:<path>", "destPath:<path>" (an empty file for the result), "maskPath:<path>",
// "maskrectLeft:", "maskrectRight:", "maskrectTop:", "maskrectBottom:" with the mask
// rectangle's sides in decimal, "mainHwnd:<n>" and "progressHwnd:<n>" (signed decimal numbers).
// Progress: the host finds the window of class kFilterHostProgressClass titled
// "<its parent's process id>:<the progressHwnd number>" through the suite's message service and
// posts it WM_KLU_PLUGIN_PROGRESS with the work done and the total work. Exit code 0: the result
// file holds the filtered image; 1: no result (cancelled, or nothing to run); any other: a failure.
#pragma once

#include "kba/kim.h"
#include "platform/ui/messages.h"
#include "platform/win/types.h"

constexpr UINT WM_KLU_PLUGIN_PROGRESS = WM_APP + 0xC5;
constexpr wchar_t kFilterHostProgressClass[] = L"KluPlugInProgress";

// The host's exit codes (the low bytes of the codes its run answers), also results of
// RunFilterHost.
constexpr int kFilterHostDone = 0;
constexpr int kFilterHostCancelled = 1;       // no result: cancelled, or nothing to run
constexpr int kFilterHostBadArguments = 0x57;
constexpr int kFilterHostNoMemory = 0x0E;
constexpr int kFilterHostFilterFailed = 0x05;
// RunFilterHost's own: no exchange file, no host, or no readable result.
constexpr int kFilterHostUnavailable = 3;

using FilterHostProgress = void (*)(void* user, int done, int total);

// Runs the plug-in file's filter on the 24- or 48-bit image under the 8-bit mask (255 where the
// filter may act) within its rectangle. While the host runs the thread's messages are dispatched,
// and the host's progress reaches `progress` (when given) through a hidden window made for the run. kFilterHostDone with the new image in
// `*result`; kFilterHostCancelled when the host said so or its exit code cannot be read;
// kFilterHostUnavailable; or the host's other exit code, without an image. The exchange folder is
// removed.
int RunFilterHost(const char* pluginPath, HIMAGE image, const RECT& maskRect, HIMAGE mask, HWND mainWindow,
                  FilterHostProgress progress, void* user, HIMAGE* result);
