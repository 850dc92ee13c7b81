// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/output_path_element.h"

#include <cstdlib>
#include <cwchar>

#include "klu/filters/filter_element_factories.h"
#include "klu/filters/filter_helpers.h"
#include "platform/win/text.h"

namespace {

// Each row pairs a parameter name with its default. The constructor passes the tables without a
// length, so the row with the empty name has to stay last.
const sFilterIntDefault kPathInts[] = {
    {L"PPFolderR", 0},       {L"PPRename", 0},         {L"PPCounterStart", 1}, {L"PPCounterDigits", 1},
    {L"PPCounterStep", 1},   {L"PPCase", 0},           {L"PPLastChangeDate", 0}, {L"PPFTPName", 0},
    {L"PPOverwrite", 0},     {L"", 0},
};
const sFilterStringDefault kPathStrings[] = {
    {L"PPFolder", L""},
    {L"PPName", L"{N}"},
    {L"PPExt", L"{E}"},
    {L"", L""},
};

// The text is built on the first call and kept, so later changes of HOME have no effect and
// pointers into it stay valid. "/home/a" becomes "/home/a/"; an unset or empty HOME gives "/".
const std::wstring& HomeFolder() {
  static const std::wstring home = [] {
    const char* value = std::getenv("HOME");
    std::wstring folder = value != nullptr ? kp::Utf8ToWide(value) : L"/";
    if (folder.empty() || folder.back() != L'/') folder += L'/';
    return folder;
  }();
  return home;
}

}  // namespace

CFE_Path::CFE_Path() : CFilterBaseClass(kPathInts, nullptr, kPathStrings) {}

void CFE_Path::GetDefaultString(const wchar_t* name, const wchar_t** out) {
  if (name != nullptr && std::wcscmp(name, L"PPFolder") == 0) {
    *out = HomeFolder().c_str();
    return;
  }
  CFilterBaseClass::GetDefaultString(name, out);
}

// An empty name starts from the source path. The counter is a local copy: BuildOutputPath advances
// it, but the new value is dropped here, so repeated calls yield the same number until
// AdvanceCounter runs.
int CFE_Path::MakeOutputName(const wchar_t* sourcePath, std::wstring* name) {
  if (name->empty() && sourcePath != nullptr) *name = sourcePath;
  int counter = Int(L"PPCounterStart");
  const std::wstring folder = String(L"PPFolder"), nameTemplate = String(L"PPName"), extTemplate = String(L"PPExt");
  return BuildOutputPath(sourcePath, name, folder.c_str(), Int(L"PPFolderR"), Int(L"PPRename"), nameTemplate.c_str(),
                         extTemplate.c_str(), &counter, Int(L"PPCounterDigits"), Int(L"PPCounterStep"),
                         Int(L"PPLastChangeDate"), Int(L"PPCase"), Int(L"PPFTPName"));
}

// Moves the stored start value on by one step. The result is 1 when renaming is on and the step is
// not zero, otherwise 0.
int CFE_Path::AdvanceCounter() {
  if (Int(L"PPRename") == 0) return 0;
  const int step = Int(L"PPCounterStep");
  SetInt(L"PPCounterStart", AddToCounter(Int(L"PPCounterStart"), step));
  return step != 0 ? 1 : 0;
}

void CFE_Path::GetOverwriteMode(int* mode) {
  if (mode != nullptr) *mode = Int(L"PPOverwrite");
}

CFilterBaseClass* CreateFE_Path() { return new CFE_Path; }
