// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's side of the file associations: the desktop entry "kelvo.desktop" in
// $XDG_DATA_HOME/applications lists the MIME types the program opens (Exec= the program's
// absolute path, quoted by the desktop entry rules, then %F), and the user's mimeapps.list in
// $XDG_CONFIG_HOME names the entry as their default application. The default a type had
// before is kept in the registry store and given back when the program releases the type.
// Narrow strings are UTF-8.
#pragma once

#include <string>

#include "platform/win/types.h"

constexpr char kDesktopEntryName[] = "kelvo.desktop";

// The MIME type of files with the extension (".jpg") in the shared MIME database; empty when
// the database knows no type of its own for it.
std::string MimeTypeOfExtension(const std::string& extension);
// The program path as one argument of an Exec line, quoted and escaped by the desktop entry
// rules.
std::string DesktopExecArgument(const std::string& program);
std::string DesktopEntryPath();
// Whether the text reads as a desktop key file (mimeapps.list, a desktop entry): UTF-8 without
// NUL whose every line is empty, a comment, a group header or a key=value line.
bool IsWellFormedKeyFile(const std::string& text);
// The user's default value of the type in a mimeapps.list text ("a.desktop;b.desktop;"),
// empty when it names none.
std::string DefaultsInMimeApps(const std::string& text, const std::string& mimeType);
std::string MimeAppsListPath();

// Lists the type in the desktop entry of the program (written anew) and makes the entry the
// user's default for it, keeping the default found before; FALSE when a file cannot be written
// or the user's mimeapps.list is damaged (it is then left as it is).
BOOL AddDesktopType(const std::string& program, const std::string& mimeType);
// Takes the type out of the desktop entry and, where the entry is the user's default, gives
// the type its previous default back (or none); FALSE when a file cannot be written.
BOOL ReleaseDesktopType(const std::string& program, const std::string& mimeType);
