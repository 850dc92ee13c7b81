// SPDX-License-Identifier: GPL-3.0-or-later
// The document archive's configuration: the fixed table of the 23 parameters the submission
// dialog asks for, the departments with their sections, the document identifiers, the output
// templates, the size limits and the full-size question, read from "kua_config.xml" at every
// start of the dialog over the built-in defaults.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Kinds of the parameters: the index in the table and the id of the panel row.
enum ArchiveKind : int {
  kArchivePhotoCaption = 0,
  kArchiveDate = 1,
  kArchiveAuthor = 2,
  kArchiveCopyright = 3,
  kArchiveLogin = 4,
  kArchiveTitle = 5,
  kArchiveDescription = 6,
  kArchiveCity = 7,
  kArchiveStreet = 8,
  kArchiveHouseNumber = 9,
  kArchiveOrientationNumber = 10,
  kArchiveLandRegister = 11,
  kArchiveParcel = 12,
  kArchiveGps = 13,
  kArchiveCommonCaption = 14,
  kArchiveDepartment = 15,
  kArchiveSection = 16,
  kArchiveAgenda = 17,
  kArchiveDocumentId = 18,
  kArchiveQuickFix = 19,
  kArchiveDigSig = 20,
  kArchiveResize = 21,
  kArchiveTracklog = 22,
  kArchiveKindCount = 23,
};

struct ArchiveParameter {
  int kind;
  uint32_t item_id;         // metadata item the value is read from and written to; 0: none
  const wchar_t* field_key;  // XMP path of the custom field carrying the value; empty: none
  const wchar_t* name;       // the id in the configuration file
  const wchar_t* label;      // shown in the dialog, and the name of the remembered value
  bool required;
  bool recommended;
  bool visible;
  bool use_last_value;
};

using ArchiveParameterTable = std::array<ArchiveParameter, kArchiveKindCount>;

// The application's one table; each configuration read changes its flags and bound item ids.
ArchiveParameterTable& ArchiveParameters();
// The table as the application starts with it.
ArchiveParameterTable DefaultArchiveParameters();

struct ArchiveDepartment {
  std::wstring name;
  std::wstring short_name;
  std::vector<std::wstring> sections;  // the first entry is "<žádné>" (none)
};

struct ArchiveConfig {
  std::vector<ArchiveDepartment> departments;
  std::vector<std::wstring> identifiers;
  std::wstring folder_template;         // photos not sent as agenda
  std::wstring file_template;
  std::wstring agenda_folder_template;  // photos sent as agenda
  std::wstring agenda_file_template;
  int max_width = 2600;
  int max_height = 2600;
  int quality = 95;
  bool allow_no_resize = true;
  bool allow_no_resize_agenda = false;
  bool no_resize_warning = false;
  std::wstring no_resize_message;

  // The built-in defaults, templates normalised.
  ArchiveConfig();
};

// Why a configuration could not be used; each closes the dialog with its message.
enum class ArchiveConfigStatus { kRead, kNotFound, kBadSyntax, kFieldsMissing };

// The configuration file: "kua_config.xml" in the user's settings folder, then in the data
// folder, then in the folder above the program's own; empty when none can be read.
std::wstring FindArchiveConfigFile();

// The file's text: UTF-16 little-endian, a byte-order mark skipped.
std::wstring ReadArchiveConfigText(const std::wstring& path);
// The same of the file's bytes (an odd last byte is dropped).
std::wstring ArchiveConfigTextOfBytes(std::string_view bytes);

// Parses the text over `config` and sets the table's flags from its parameters. kBadSyntax
// when the text is no XML document with the root element "config".
ArchiveConfigStatus ParseArchiveConfig(std::wstring_view text, ArchiveConfig& config, ArchiveParameterTable& table);

// Gives each parameter with a field key the id (109 to 172) of the custom field whose XMP
// path is that key; the highest id when several share it. kFieldsMissing when a key has no
// field.
ArchiveConfigStatus BindArchiveFields(ArchiveParameterTable& table);

// Finds, reads, parses and binds into the application's table.
ArchiveConfigStatus LoadArchiveConfig(ArchiveConfig& config);

// A template as used: its apostrophes become double quotes and, for a folder, it ends with
// a path separator.
std::wstring NormaliseArchiveTemplate(std::wstring_view text, bool folder);
