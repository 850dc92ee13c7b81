// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of a screen capture run as the controller keeps them, and their reading from the
// last confirmed settings of the screen capture dialog.
#pragma once

#include "platform/win/types.h"

// The dialog's key, and below it the key of the last confirmed settings.
inline constexpr wchar_t kScreenCaptureKey[] = L"Dialogs\\ScreenCapture";
inline constexpr wchar_t kScreenCaptureLastUsedKey[] = L"Dialogs\\ScreenCapture\\LastUsed";

// Capture modes: PrintScreen takes the whole desktop, the active window, toggles the picking
// shade, or takes the window under the mouse pointer.
inline constexpr int kCaptureDesktop = 0, kCaptureActiveWindow = 1, kCapturePicked = 2, kCaptureUnderPointer = 3;

// Copied whole in both directions between the stored settings and the controller.
struct ScreenCaptureSettings {
  wchar_t folder[MAX_PATH];  // ends with a separator
  wchar_t prefix[MAX_PATH];
  int toEditor;        // each capture goes to the editor, no file is written
  int askName;         // the file name is asked for at each capture, else prefix and counter
  int includeCursor;
  int nameDialogOpen;  // set while a capture's name dialog is open; 0 in every record handed over
  int start;
  int step;
  int digits;
  int browseToFolder;  // the folder is shown in the browser when the run ends
  int format;
  int compressionType;
  int compressionQuality;
  int colorConfig;
  int flags;
  int extendedInfo;  // 3: the capture time is not written into the file
  int bitDepth;
  int palette;
  int dithering;
  int onTimer;
  float timerInterval;  // seconds
};

// The record from the last confirmed settings, each value with its default when missing; the
// folder is "UserFolder" (with a separator at its end), else `currentFolder`.
ScreenCaptureSettings LoadLastUsedScreenCaptureSettings(const wchar_t* currentFolder);
