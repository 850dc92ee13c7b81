// SPDX-License-Identifier: GPL-3.0-or-later
// The file associations of the main application in the registry store: for each associated
// extension E a class key (ProgID = prefix + E) with its icon and open command, the extension
// key naming it and the per-user choice; the application entry; and the tests whether an
// extension belongs to the application. Associations of the current user are mirrored into the
// desktop (desktop_associations.h), so that file managers open the ticked types with the
// program. Narrow strings are UTF-8.
#pragma once

#include <string>

#include "platform/win/types.h"

// The running program's path, as the registrar takes it.
std::string RunningProgramPath();
// " JPG\t": the start of an extension's row in the lists of file types (".jpg").
std::wstring FileTypeRowStart(const std::string& extension);
// The handler an extension had before the suite took it over, as stored under
// "Preferences\FileTypes"; empty when none is stored.
std::string StoredPreviousOwner(const std::string& extension);

class CFileTypeRegistrar {
 public:
  // Verdicts of the association test.
  enum Verdict { kNothing = 0, kOursWorking = 1, kOursBroken = 2, kOther = 3 };

  CFileTypeRegistrar();

  // Stores the strings (a null icon library: "KLUIcons.dll" in the program's folder); FALSE with
  // nothing stored when the program path or the prefix is null.
  BOOL Init(const char* programPath, const char* progIdPrefix, const char* description, const char* iconLibrary);

  // The system's level: 3, the newest behaviour, on this platform.
  static int GetWindowsLevel();
  static BOOL IsNTPlatform();
  // The icon's index in the icon library; 1 for an extension not listed or null.
  static int LookupIconIndex(const wchar_t* extension);
  // TRUE when the path names an existing file that is not a folder.
  static BOOL FileExistsA(const char* path);
  // Deletes the key with all its subkeys; E_FAIL when it cannot be opened or deleted.
  static HRESULT DeleteKeyTreeA(HKEY root, const char* key);

  BOOL RegisterProgId(const char* extension, int iconIndex, const char* description, BOOL machine);
  BOOL RegisterProgIdIcon(const char* extension, int iconIndex, const char* description, BOOL machine);
  BOOL SetMachineExtension(const char* extension, const char* progId);
  BOOL SetUserExtension(const char* extension, const char* progId);
  BOOL DeleteUserExtension(const char* extension);
  BOOL RegisterExtension(const char* extension, int iconIndex, const char* description, BOOL machine);
  // FALSE without writing when the extension already names the ProgID with this icon.
  BOOL UpdateExtension(const char* extension, int iconIndex, const char* description, BOOL machine);
  BOOL SetExplorerChoice(const char* extension, const char* application, const char* progId);
  BOOL ClearExplorerChoice(const char* extension);
  BOOL ReleaseExplorerChoice(const char* extension);
  BOOL AssociateExtension(const char* extension, int iconIndex, const char* description, BOOL machine);
  // Takes the extension over for the current user, with the icon of its kind and the format's
  // name for the desktop (from the bitmap core, else the vector previews; none when both are
  // empty) as its description, and stores the handler it had (`previous`) under
  // "Preferences\FileTypes" to give back later.
  BOOL TakeOverExtension(const char* extension, UINT format, const char* previous);
  // Gives the extension back to its previous owner (null: none) and removes the class keys.
  BOOL UnassociateExtension(const char* extension, const char* previousOwner, BOOL machine);
  BOOL RegisterApplication(BOOL machine);
  BOOL RegisterBaseProgIdAndApplication(int iconIndex, BOOL machine);
  BOOL UpdateOpenCommand(const char* extension, BOOL machine);

  // The default value of Classes\E under the machine or the user hive; the caller frees the
  // string with delete[]; null without one. The previous-owner forms give null when the value
  // names the application itself.
  char* GetMachineExtensionOwner(const char* extension) const;
  char* GetUserExtensionOwner(const char* extension) const;
  char* GetPreviousMachineOwner(const char* extension) const;
  char* GetPreviousUserOwner(const char* extension) const;

  BOOL IsAssociated(const char* extension) const;
  BOOL IsAssociatedW(const wchar_t* extension) const;

  // The ProgID of an extension: the prefix and the extension.
  std::string ProgId(const char* extension) const;
  // The open command: the quoted program path, a blank and the quoted "%1".
  std::string OpenCommand() const;
  // The icon reference "library,index"; "%1" for ".ico".
  std::string IconReference(const char* extension, int iconIndex) const;
  const std::string& ProgramPath() const { return programPath; }
  const std::string& Prefix() const { return prefix; }

 private:
  Verdict CommandVerdict(HKEY root, const std::string& progId) const;
  Verdict ClassesVerdict(HKEY root, const char* extension) const;
  Verdict ExplorerVerdict(const char* extension) const;
  BOOL WriteClassKeys(const char* extension, int iconIndex, const char* description, BOOL machine, bool withShell);
  char* OwnerIn(HKEY root, const char* extension) const;
  char* PreviousOwnerIn(HKEY root, const char* extension) const;
  // Mirrors the current user's association of the extension's file type into the desktop;
  // FALSE when the desktop's files could not be written (or the user's list is damaged).
  BOOL MirrorToDesktop(const char* extension, bool associated) const;

  int windowsLevel;
  const char* explorerKey;
  const char* machineClassesKey;
  const char* applicationsKey;
  const char* userClassesKey;
  std::string programPath, programFileName, prefix, description, iconLibrary;
};
