// SPDX-License-Identifier: GPL-3.0-or-later
// Presets: develop settings saved under a name the user typed, each an ordinary settings file
// in the presets folder "$XDG_DATA_HOME/kelvo/Kdrk/Presets/", applied to the open photo from
// the preset list; the list's own default entry, which applies the defaults; and the user's
// default settings file, written and removed under the default-file lock.
#pragma once

#include <dirent.h>

#include <string>

#include "kdrk/settings/param_lib.h"
#include "platform/win/types.h"

namespace kdrk {

// The language module's text of the preset list's default entry.
constexpr UINT kDefaultPresetText = 31103;

// The presets folder, ending with "/", made (and its creation reported to the change journal)
// when missing; the process's private temporary folder when it cannot be made.
std::wstring GetPresetsFolder();

// Whether the name can be a preset's file name inside the folder: not empty, not "." or "..",
// and without "/", so that no preset is read, written or deleted outside the folder.
bool IsValidPresetName(const wchar_t* name);

// Applies the preset file of that name: only the groups that the file records are replaced.
// The default entry's text (any case) loads the defaults of all groups instead. FALSE for a
// missing record or name, a name that is not a preset's, or a file that cannot be opened.
BOOL ApplyPreset(const wchar_t* folder, CParamLib* params, const wchar_t* name);
// Saves the groups of the mask as the preset of that name, over an existing one.
BOOL SavePreset(const wchar_t* folder, const CParamLib* params, const wchar_t* name, UINT mask);
BOOL DeletePreset(const wchar_t* folder, const wchar_t* name);

// Makes the record the defaults every photo starts from: saved to the default file with all
// groups, or the file removed when the record equals the defaults already, so that doing it
// twice without a change restores the built-in values. Whether the default file exists after.
bool StoreAsDefaults(const CParamLib& record);
// Removes the default file; whether there was one to remove.
bool RemoveDefaultFile();

// The names of the files in the presets folder, in the order the file system lists them;
// folders are left out.
class CPresetFileFinder {
 public:
  explicit CPresetFileFinder(std::wstring folder) : folder_(std::move(folder)) {}
  ~CPresetFileFinder();
  CPresetFileFinder(const CPresetFileFinder&) = delete;
  CPresetFileFinder& operator=(const CPresetFileFinder&) = delete;

  const std::wstring& Folder() const { return folder_; }
  // The next file's name; FALSE (the search closed, the name emptied) when there is none.
  BOOL Next(std::wstring& name);

 private:
  void Close();

  std::wstring folder_;
  DIR* search_ = nullptr;
  bool started_ = false;
};

}  // namespace kdrk
