// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/disc/disc_viewer_files.h"

#include "kba/resource_language.h"
#include "klu/publish/html/publish_file_utils.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/process.h"
#include "platform/com/hresult.h"
#include "platform/win/profile.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

// Prepares what the disc viewer needs on a data disc: small settings files, the names of its
// program files and its cache. The settings go through WriteValue one key at a time, so several
// calls fill the same file. Folder arguments are joined to file names as they stand and must end
// with a separator. RunViewerCache is given the staging folder, so the writers have to be called
// before it. Failures come back as FALSE, and nothing already written is taken back.
bool WriteValue(const std::wstring& file, const wchar_t* section, const wchar_t* key, const std::wstring& value) {
  return WritePrivateProfileStringW(section, key, value.c_str(), file.c_str()) != FALSE;
}

// The on/off options come through here as well, so true is stored as 1 and false as 0.
bool WriteInt(const std::wstring& file, const wchar_t* section, const wchar_t* key, int value) {
  return WriteValue(file, section, key, std::to_wstring(value));
}

// Built at each call because one name depends on the language loaded at run time. Appending a null
// pointer to the string would be undefined, so a missing language adds an empty text and leaves
// plain "KBARes".
std::vector<std::wstring> AlwaysListedFiles() {
  // The language extension of the loaded resource modules, nothing when there is none.
  const wchar_t* language = KvdGetResourceLngExtW();
  return {L"KCDViewer.exe", L"KBA.DLL",     L"kluimgs.dat", L"Idiomat.exe", L"KCDViewer.ksc",
          std::wstring(L"KBARes") + (language ? language : L""), L"KBARes.lng"};
}

// Listed without looking whether they exist, unlike the optional ones below.
const wchar_t* const kLibraries[] = {L"ippcc-6.1.dll", L"ippccpx-6.1.dll", L"ippi-6.1.dll", L"ippipx-6.1.dll",
                                     L"ipps-6.1.dll",  L"ippspx-6.1.dll",  L"libiomp5md.dll", L"ippcore-6.1.dll"};
// Each of these is listed only when it is found in the program folder, so an installation without
// some of them gets a shorter list.
const wchar_t* const kOptionalLibraries[] = {
    L"deImgJ10.dll", L"deImgJ11.dll", L"deImgJ12.dll", L"deImgJ13.dll", L"deImgJ14.dll", L"deImgT10.dll",
    L"deImgT2X.dll", L"deImgT31.dll", L"deImgT32.dll", L"deImgT40.dll", L"deImgT41.dll", L"deImgT50.dll",
    L"deImgT60.dll", L"deImgT70.dll", L"deImgT71.dll", L"deImgT72.dll", L"EDSDK.dll",    L"EdsImage.dll",
    L"MLib.dll"};
// Added last and, like kLibraries, without a test for the file.
const wchar_t* const kRunTimeLibraries[] = {
    L"mfc100.dll",    L"mfc100deu.dll", L"mfc100enu.dll", L"mfc100esn.dll", L"mfc100fra.dll", L"mfc100chs.dll",
    L"mfc100cht.dll", L"mfc100ita.dll", L"mfc100jpn.dll", L"mfc100kor.dll", L"mfc100rus.dll", L"mfc100u.dll",
    L"mfcm100.dll",   L"mfcm100u.dll",  L"msvcp100.dll",  L"msvcr100.dll",  L"vcomp100.dll"};

}  // namespace

BOOL WriteViewerSettings(const std::wstring& folder, const DiscViewerOptions& options, int sortOrder) {
  const std::wstring file = folder + L"viewer.ini";
  // The chain stops at the first write that fails: if Interval cannot be written, Auto is already
  // in the file, while Loop and all later keys are missing.
  bool ok = WriteInt(file, L"Slideshow", L"Auto", options.autoSlideshow) &&
            WriteInt(file, L"Slideshow", L"Interval", options.interval) &&
            WriteInt(file, L"Slideshow", L"Loop", options.loopSlideshow) &&
            WriteInt(file, L"Windows", L"Info", options.info) && WriteInt(file, L"Windows", L"Exif", options.exif) &&
            WriteInt(file, L"Windows", L"Thumbnails", options.thumbnails) &&
            WriteInt(file, L"Windows", L"Toolbar", options.toolbar) &&
            WriteInt(file, L"Options", L"ForceINI", options.forceINI) && WriteInt(file, L"Misc", L"SortOrder", sortOrder);
  // With no start folder chosen the key is left out rather than written empty.
  if (ok && !options.startFolder.empty()) ok = WriteValue(file, L"Folder", L"Path", options.startFolder);
  return ok ? TRUE : FALSE;
}

BOOL WriteAutorun(const std::wstring& folder) {
  const std::wstring file = folder + L"autorun.inf";
  // Both values name start.exe in the disc's root, the name under which StageDiscViewer lists the
  // launcher; the two must change together. The ",0" picks the first icon in that program.
  return WriteValue(file, L"autorun", L"open", L"start.exe") && WriteValue(file, L"autorun", L"icon", L"start.exe,0");
}

BOOL WriteViewerAlbumAttributes(const std::wstring& folder) {
  // Written to the top of the staging folder, but listed by the wizard under /KCDViewer on the
  // disc.
  return WriteValue(folder + L"_@KdaAlbumData.kda", L"Attributes", L"ForceHide", L"1");
}

BOOL WriteDiscFileList(const std::wstring& folder, const CDataDiscList& list) {
  std::wstring text = std::to_wstring(list.Count()) + L"\r\n";
  for (const SCDFile& entry : list.Entries()) {
    // A folder entry has "*" as its source, which names no file to list.
    if (!IsFolderEntry(entry)) text += std::wstring(entry.source) + L"\n";
  }
  return WriteTextFile(folder + L"filelist.ini", kp::WideToUtf16LEBytes(text, false));
}

// Returns bare names, since the caller joins each one twice: to the program folder for the source
// and to /KCDViewer/Program/ for the disc.
std::vector<std::wstring> ViewerProgramFiles(const std::wstring& programFolder) {
  const auto exists = [&](const wchar_t* name) { return FileExists((programFolder + name).c_str()) != FALSE; };
  std::vector<std::wstring> files = AlwaysListedFiles();
  if (exists(L"DCRaw.exe")) files.push_back(L"DCRaw.exe");
  files.insert(files.end(), std::begin(kLibraries), std::end(kLibraries));
  for (const wchar_t* name : kOptionalLibraries) {
    if (exists(name)) files.push_back(name);
  }
  files.insert(files.end(), std::begin(kRunTimeLibraries), std::end(kRunTimeLibraries));
  return files;
}

BOOL RunViewerCache(const std::wstring& programFolder, const std::wstring& stagingFolder) {
  CProcess process;
  process.strProgram = programFolder + kViewerProgram;
  // The quotes keep a staging path with spaces together as one argument.
  process.strArguments = L" /cache \"" + stagingFolder + L"\"";
  if (FAILED(process.Start())) return FALSE;
  // Waits without a time limit, because the caller lists the cache file with its size right
  // afterwards. The exit code is not read: TRUE means that the program was started and has ended,
  // not that a cache was made.
  WaitForSingleObject(process.processInfo.hProcess, INFINITE);
  process.Detach();
  return TRUE;
}
