// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's own document types, registered during start-up before the main frame exists:
// the vector editor's page document (".kvp") and the two types of the offline media archive;
// the registry string helpers below "Software" of either hive; and the queries whether an
// extension is the application's and which still-image device started the program.
#pragma once

#include <string>

#include "platform/win/types.h"

constexpr char kDocumentProgId[] = "KLU130.Document";

// "Software" of the machine hive (machine set) or of the current user's, opened or made with
// write, enumerate and query access; null on failure. The caller closes it.
HKEY OpenSoftwareKey(BOOL machine);
// Software\<subkey>: the text as a string value (an empty name is the default value).
BOOL SetSoftwareString(const wchar_t* subkey, const wchar_t* name, const wchar_t* text, BOOL machine);
// The value, or the default when the key or the value is missing.
std::wstring GetSoftwareString(const wchar_t* subkey, const wchar_t* name, const wchar_t* fallback, BOOL machine);

// The program's file name, which the per-user choice names as the application.
std::string ApplicationFileName();
// Writes "Application" = the program's file name under the user's choice of the extension.
void SetExplorerApplication(const wchar_t* extension);
// TRUE when the user's choice of the extension names the document class as "Progid" or,
// failing that, the program as "Application" (both exactly, values up to 512 bytes).
BOOL IsExplorerChoiceOurs(const wchar_t* extension);

// Registers the page document unless another program owns ".kvp" or it is the user's choice
// already; TRUE when it registered the type.
BOOL RegisterPageDocument();
// Brings the archive types up to date; TRUE when both were written.
BOOL RegisterArchiveTypes();
// This platform has no still-image event service: FALSE.
BOOL RegisterStillImageLaunch();

// Whether the application owns the extension and its open command works.
BOOL IsDocumentTypeAssociated(const wchar_t* extension);
// No still-image event starts the program here: FALSE.
BOOL GetStiLaunchDevice(wchar_t* buffer, int size);
