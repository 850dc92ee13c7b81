// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/udf_volume.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "helpers/kdisc/burn_engine.h"
#include "helpers/kdisc/burn_texts.h"
#include "helpers/kdisc/image_tool.h"
#include "helpers/kdisc/udf_names.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

// Collects the files of a data project as graft points and has the image writer program turn them
// into one UDF image. Add translates each disc path through DiscFolder and DiscName and stores an
// escaped line in graftPoints_; no source file is read at that time. Build only sets the flag
// without which WriteImage does nothing. WriteImage puts the lines into a temporary list and
// starts the program on it.
bool WriteAll(int file, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = write(file, text.data() + done, text.size() - done);
    // An interrupted write stored nothing, so it is repeated from the same position.
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    done += static_cast<size_t>(count);
  }
  return true;
}

}  // namespace

CKREVolume_DataUDF::CKREVolume_DataUDF(CKRE* engine, std::wstring label)
    : CKREVolume_Data(engine, std::move(label)) {
  // The root entry ends the recursion in DiscFolder; without it the search for a parent would
  // never stop.
  folders_[L"\\"] = L"/";
}

std::wstring CKREVolume_DataUDF::DiscName(const std::wstring& name) {
  // The number goes up only when a name was changed, so each changed name is offered its own.
  const std::wstring fitting = UdfDiscName(name, shortened_ + 1);
  if (fitting == name) return name;
  ++shortened_;
  if (engine_) {
    engine_->Log(BurnText(kTextNameChanged), "UDF", kp::WideToUtf8(name).c_str(), kp::WideToUtf8(fitting).c_str());
  }
  return fitting;
}

// The volume's path of a project folder ("\A\B\" to "/A/B/"), each folder named once.
std::wstring CKREVolume_DataUDF::DiscFolder(const std::wstring& folderPath) {
  if (const auto known = folders_.find(folderPath); known != folders_.end()) return known->second;
  // The path has to begin and end with a backslash. For "\A\B\" the search starts before the last
  // one and finds index 2, giving the parent "\A\" and the name "B".
  const size_t split = folderPath.rfind(L'\\', folderPath.size() - 2);
  const std::wstring parent = DiscFolder(folderPath.substr(0, split + 1));
  const std::wstring name = folderPath.substr(split + 1, folderPath.size() - split - 2);
  return folders_[folderPath] = parent + DiscName(name) + L"/";
}

void CKREVolume_DataUDF::Add(SKREError& error, const std::wstring& sourcePath, const std::wstring& discPath) {
  if (!SourceExists(error, sourcePath)) return;
  if (sourcePath.find(L'\n') != std::wstring::npos) {  // the list holds one file a line
    error.result = E_INVALIDARG;
    return;
  }
  const size_t split = discPath.rfind(L'\\');
  if (split == std::wstring::npos) return;  // no place on the disc: nothing to add
  const std::wstring place = DiscFolder(discPath.substr(0, split + 1)) + DiscName(discPath.substr(split + 1));
  // Both sides are escaped before they are joined: "\Trip\a=b.txt" read from "/src/a=b.txt"
  // becomes "/Trip/a\=b.txt=/src/a\=b.txt".
  graftPoints_.push_back(EscapeGraftPoint(kp::WideToUtf8(place)) + "=" +
                         EscapeGraftPoint(kp::WideToUtf8(sourcePath)));
}

void CKREVolume_DataUDF::Build(SKREError&) { built_ = true; }

std::vector<std::string> CKREVolume_DataUDF::ToolArguments(const std::string& listPath,
                                                           const std::string& imagePath) const {
  std::vector<std::string> arguments = ImageToolArguments(kp::WideToUtf8(label_));
  arguments.insert(arguments.end(),
                   {"-udf", "-J", "-joliet-long", "-R", "-graft-points", "-path-list", listPath, "-o", imagePath});
  return arguments;
}

void CKREVolume_DataUDF::WriteImage(SKREError& error, const std::wstring& path) {
  if (!built_) return;
  std::string listPath;
  const int list = MakeTemporaryFile("kdisc_list", listPath);
  if (list < 0) {
    error.result = LastSystemResult();
    return;
  }
  std::string text;
  for (const std::string& point : graftPoints_) text += point + "\n";
  const bool written = WriteAll(list, text);
  // Taken before close(), which could replace errno.
  if (!written) error.result = LastSystemResult();
  close(list);
  if (written) RunImageTool(ToolArguments(listPath, kp::WideToUtf8(path)), engine_, error);
  // The program gets the list by its path, so the list is removed only after the run, and also
  // when writing it failed.
  unlink(listPath.c_str());
}
