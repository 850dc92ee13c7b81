// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of the main application: each argument is one token, never split again. A
// token is a switch only when it equals the switch (letter case ignored) or continues it with a
// colon and an argument ("/v:/home/me/a.jpg", "/output:/tmp/a.pdf"); every other token is a path,
// so "/boot/x.jpg" and "/ea.jpg" are paths. Tokens are read from left to right, later ones
// overriding earlier ones; the start mode says what the start then does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win/types.h"

// The start modes.
enum KluStartMode : int {
  kStartNormal = 0,
  kStartBrowser = 1,      // "/b", on a location
  kStartEditor = 2,       // "/e", or a bare path when the editor is the preferred shell viewer
  kStartViewer = 3,       // "/v", or a bare path otherwise
  kStartAcquire = 4,      // "/a", "/StiDevice", "/StiEvent"
  kStartPublish = 5,      // "/publish", print publishing
  kStartHtmlPublish = 6,  // "/htmlpublish"
  kStartPanorama = 7,     // "/panorama"
  kStartAnaglyph = 8,     // "/anaglyph"
};

// What the command line sets: members of the application object, with their values before
// the command line is read.
struct KluStartFields {
  int m_nStartMode = kStartNormal;
  std::wstring m_strStartPath;
  std::wstring m_strOutputPath;
  HWND m_hFocusReturn = nullptr;  // the window that gets the focus back after a one-shot task
  BOOL m_bNoticeUpdateCheck = TRUE;
  BOOL m_bNoticeDatabaseDriver = TRUE;
  BOOL m_bNoticeColorDepth = TRUE;
};

// What reading the command line needs of the rest of the application.
struct CommandLineServices {
  // "/cco": writes the default customisable pages at once. Nothing is written without it.
  std::function<void()> writeDefaultCustomPages;
};

// Reads the arguments (without the program's name) into the fields. A bare path opens in the
// editor when the setting ShellViewerType under Preferences\FileTypes is nonzero.
void ParseCommandLine(const std::vector<std::wstring>& arguments, KluStartFields& fields,
                      const CommandLineServices& services = {});

// A path as a token gave it: one leading and one trailing double quote removed, and a relative
// path made absolute against the current folder (a running instance has another one). A path
// that does not exist keeps its text.
void NormalizeCommandLinePath(std::wstring& path);

// What a start in the mode does before its first window: the system disk's free space and the
// browser checks (modes 0 to 2), the outside plug-in scanner (modes 0 to 3), or a one-shot task
// instead of the module tabs (modes 5 to 8).
bool StartModeChecksDiskAndBrowser(int mode);
bool StartModeStartsPluginScanner(int mode);
bool IsOneShotTask(int mode);

// The wizards of the one-shot tasks, which the main frame runs. Null paths when none was given.
struct OneShotTaskWizards {
  std::function<void(const wchar_t* startPath, const wchar_t* outputPath)> publish;
  std::function<void(const wchar_t* startPath)> htmlPublish;
  std::function<void()> anaglyph;
};

// Runs the one-shot task of the start: the automatic update check, the wizard of the mode (the
// panorama mode runs none), then the focus back to the window the command line named. Answers 0,
// so that the main frame closes and the program ends.
int RunOneShotTask(const KluStartFields& fields, const OneShotTaskWizards& wizards);
