// SPDX-License-Identifier: GPL-3.0-or-later
// The folders a gallery template's script may touch. Templates are code from outside, so a
// script writes, copies, deletes and creates folders only below the write roots (the run's
// output folder and the template's temporary output folder) and reads only below those, the
// read roots (the template's working copy, the chosen folders, the album's source folders) and
// the chosen files. Each path is made absolute; a ".." component in the script's paths is
// refused, and the path is walked from its root one level at a time with O_NOFOLLOW, so no link
// leads out. A root given with ".." is the folder the system resolves it to.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

class FileConfinement {
 public:
  void AddWriteRoot(const std::wstring& folder);
  void AddReadRoot(const std::wstring& folder);
  void AddReadFile(const std::wstring& path);

  // Each returns -1 (or false) and sets the error text naming the path when the path lies
  // outside or the file system refuses; otherwise an open descriptor the caller closes.
  int OpenForWrite(const std::wstring& path, std::wstring* error) const;
  int OpenForRead(const std::wstring& path, std::wstring* error) const;
  // Creates every missing level of a folder below a write root.
  bool MakeFolders(const std::wstring& path, std::wstring* error) const;
  // Deletes a file (never a folder) below a write root.
  bool DeleteFile(const std::wstring& path, std::wstring* error) const;
  // Looks the path up without following a last link: Refused (with the error text) outside
  // the readable folders, Missing when it does not exist there, else Found with its details.
  enum class Lookup { Refused, Missing, Found };
  Lookup Stat(const std::wstring& path, struct stat* info, std::wstring* error) const;

 private:
  struct Root {
    std::vector<std::string> given;     // the absolute path as added
    std::vector<std::string> resolved;  // the same with links resolved
  };
  struct Place {
    int parent = -1;   // open folder that holds the last component
    std::string name;  // the last component; empty for the root itself
  };

  static void AddRoot(const std::wstring& folder, std::vector<Root>* roots);
  // Finds the root below which the path lies and walks to its parent folder, creating missing
  // levels when asked. False when it lies outside or a level cannot be opened.
  bool Locate(const std::vector<Root>& roots, const std::wstring& path, bool create, Place* place,
              std::wstring* error) const;

  std::vector<Root> write_roots_;
  std::vector<Root> read_roots_;
  std::vector<std::vector<std::string>> read_files_;
};
