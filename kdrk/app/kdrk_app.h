// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's application object. Made once as a global (it starts the support library),
// it brings the process up in a fixed order (the language module, the media layer, the main
// application's settings root, the command table, the look, colour management, the thumbnail
// and cache settings, the media context with the shared thumbnail cache and the catalogue
// indexing thread), reads the command line into the main window, runs that window modally and
// takes everything down in the reverse order. Every start is a converter of its own: there is
// no running instance to hand over to.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/afx/afxapp.h"

struct tagKdaContext;

namespace kdrk {

class CKdrkDlg;

// Reads the command line into the window: the photos of a hand-off file (then deleted) or the
// one photo named, the file to select first; answers the main application's window named by a
// hand-off, null otherwise. A relative photo path is taken from the current folder.
HWND LoadHandOffFile(const std::wstring& command_line, CKdrkDlg& dialog);

class CKdrkApp : public CWinApp {
 public:
  CKdrkApp();
  ~CKdrkApp() override;

  // Runs the whole start and the main window; always FALSE, as the process ends with the window.
  BOOL InitInstance() override;
  int ExitInstance() override;
  // The mouse wheel goes to the window under the pointer rather than to the one with the focus.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The program's arguments without its name; the first is the command line's one path.
  void SetCommandLine(int argc, char** argv);
  // InitInstance, ExitInstance and the end of the libraries; the process's exit code: 1 when the
  // start failed before the window, else 0.
  int StartAndRun();

 private:
  void ApplyColourManagement();
  void OpenMediaContext();
  // The destructor's work, done once: the media context (with its indexing thread), the look,
  // the media layer and the support library.
  void Shutdown();

  std::wstring command_line_;
  tagKdaContext* context_ = nullptr;
  HWND host_ = nullptr;
  HMODULE language_module_ = nullptr;
  bool media_started_ = false;
  bool down_ = false;
  int exit_code_ = 0;
  int thumb_x_ = 120, thumb_y_ = 90;
  int cache_size_ = 5000, cache_format_ = 0, cache_compression_ = 75;
};

}  // namespace kdrk
