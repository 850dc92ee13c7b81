// SPDX-License-Identifier: GPL-3.0-or-later
// The vector editor's commands on the document's file: copy it or move it into another folder,
// rename it and delete it. A moved or renamed file stays open under its new path; a deleted
// one closes without the question about changes.
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "klu/editor/editor_command_ids.h"
#include "klu/editor/open_file_commands.h"
#include "klu/editor/vector_editor_frame.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

// The names of the entries in the folder.
std::set<fs::path> NamesIn(const std::wstring& folder) {
  std::set<fs::path> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(kp::WideToUtf8(folder)), error)) {
    names.insert(entry.path().filename());
  }
  return names;
}

// Where the moved file arrived in the folder: under its own name, or under the other name the
// user gave it when its own was taken (the one name the move added to the folder).
std::wstring ArrivedPath(const std::wstring& source, const std::wstring& folder, const std::set<fs::path>& before) {
  const fs::path from(kp::WideToUtf8(source));
  fs::path arrived = fs::path(kp::WideToUtf8(folder)) / from.filename();
  std::set<fs::path> added;
  for (const fs::path& name : NamesIn(folder)) {
    if (before.count(name) == 0) added.insert(name);
  }
  if (added.size() == 1) arrived.replace_filename(*added.begin());
  return kp::Utf8ToWide(arrived.string());
}

}  // namespace

void CKluVectorEditor::FileCommand(UINT id) {
  if (document_ == nullptr || !FileExists(filePath_.c_str())) return;
  const std::wstring path = filePath_;
  switch (id) {
    case IDM_GLOBAL_COPYTO: {
      const std::wstring target = ChooseCopyMoveTarget(this, true, path);
      if (!target.empty()) CopyOpenFile(m_hWnd, path, target);
      return;
    }
    case IDM_GLOBAL_MOVETO: {
      // A name already taken in the folder may have sent the file under another name: the
      // document follows its file, never the other file of that name.
      const std::wstring target = ChooseCopyMoveTarget(this, false, path);
      if (target.empty()) return;
      const std::set<fs::path> before = NamesIn(target);
      if (!MoveOpenFile(m_hWnd, path, target)) return;
      SetFilePath(ArrivedPath(path, target, before).c_str());
      return;
    }
    case IDM_GLOBAL_RENAME: {
      const std::wstring renamed = RenameOpenFile(this, static_cast<tagKdaContext*>(mediaContext_), path, {});
      if (!renamed.empty()) SetFilePath(renamed.c_str());
      return;
    }
    case IDM_GLOBAL_DELETEFILE:
    case IDM_GLOBAL_DELETEFILE_NRC:
      if (!DeleteOpenFile(m_hWnd, path, id == IDM_GLOBAL_DELETEFILE_NRC || ::GetKeyState(VK_SHIFT) < 0)) return;
      SetModified(FALSE);
      CloseDocument();
      return;
    default: return;
  }
}
