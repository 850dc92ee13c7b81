// SPDX-License-Identifier: GPL-3.0-or-later
// The project file (.kmo) on disk: the document text of the project as UTF-16LE without a
// byte-order mark, written whole or not at all, and read back only when it holds a project, so
// that opening some other file neither loses the open project nor lets the next save overwrite
// that file.
#pragma once

#include <string>

struct SKmoProject;

enum class KmoProjectRead {
  kOpened,
  kUnreadable,   // the file could not be read
  kNotAProject,  // the file holds no project; the open project is kept as it was
};

// True when the text is XML whose top-level element is a project (`dstl`).
bool IsKmoProjectText(const std::wstring& text);

// Reads the file; when it holds a project, sets the project to its defaults, fills it from the
// file, remembers the path and clears the modified mark.
KmoProjectRead OpenKmoProjectFile(SKmoProject& project, const std::wstring& path);

// Replaces the file's content with the project through a new file beside it, so that a failed
// write leaves the old file whole; on success remembers the path and clears the modified mark.
// Answers 0 or the errno of the step that failed.
int SaveKmoProjectFile(SKmoProject& project, const std::wstring& path);
