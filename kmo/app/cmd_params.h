// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker's command line: each "filelist:" argument (with "-", "/" or no switch
// character, in any case) names a list file of the main application whose photos become the
// pictures of the project's first slideshow. The list file is the program's once it is named:
// it is deleted after it has been read whole, but only when it is one of the main
// application's list files, so that no other file named there is ever destroyed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/afx/afxcmdline.h"

struct SKmoProject;

// The paths of a list file's bytes: UTF-16LE entries, each ended by a zero character, up to
// the first empty entry or the end of the bytes (an odd last byte is not used). An entry that
// names an image in memory ("HIMAGE:" and a number) is left out: a file never hands over a
// live image.
std::vector<std::wstring> ParseFileList(std::string_view bytes);

// Whether the file may be deleted as a list file: a regular file (not a link) of this user
// whose name begins with "KmoFL", directly inside the temporary folder.
bool IsMainApplicationFileList(const std::string& path);

class CCmdParams : public CCommandLineInfo {
 public:
  explicit CCmdParams(SKmoProject* project) : m_pProject(project) {}
  ~CCmdParams() override = default;

  void ParseParam(const wchar_t* param, BOOL flag, BOOL last) override;

 private:
  // Adds the list's photos at the project's frame size; the file is deleted after a whole read
  // when it is a list file of the main application.
  void ReadFileList(const std::wstring& path);

  SKmoProject* m_pProject;
};
