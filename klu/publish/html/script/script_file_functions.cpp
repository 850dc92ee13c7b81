// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script/script_file_functions.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kba/kim_formats.h"
#include "klu/publish/html/script/gallery_runtime.h"
#include "klu/publish/html/script/program_functions.h"
#include "klu/publish/html/script/script_binding.h"
#include "klu/publish/html/script/script_global.h"
#include "platform/ui/dialog.h"
#include "platform/win/text.h"

namespace {

// Carries out the script's functions for paths, files, file dialogs and MD5 sums. The path
// functions only pass a string through a rule of the program's table. File access goes through the
// FileConfinement of the runtime, with Look for metadata and Open for descriptors: a refused path
// becomes a script error, while an ordinary failure becomes a plain result such as false, 0 or an
// empty string. Files that were written, and folders made, are reported to the host as output.
constexpr UINT kOverwriteQuestionText = 30827;
// The modes of CopyFile for a target that exists. A value other than these two leaves the target
// alone and returns false.
constexpr int kOverwrite = 1;
constexpr int kAsk = 0;
// As the code page of GetStringMD5, this hashes the text as UTF-16LE instead of encoding it.
constexpr int kUnicode = -1;
// Every name is listed: a pattern of "*.*" would hide the names without a dot.
constexpr wchar_t kAllFilesFilter[] = L"All files (*.*)|*||";

// The one path argument of a path function, turned by the rule.
bool PathRule(ScriptCall& call, std::wstring (*rule)(const std::wstring&)) {
  std::wstring path;
  if (!call.String(0, &path)) return false;
  return call.ReturnString(rule(path));
}

// Null when the object has no host or its context has no runtime. The reverse matters too: a
// confinement implies a host, so code that got one, or got an open descriptor through it, uses
// GetHost() without a test.
const FileConfinement* Confinement(const CJSglobal& self) {
  return self.GetRuntime() ? &self.GetRuntime()->GetConfinement() : nullptr;
}

// Looks the path up; false after the script error when it lies outside.
bool Look(ScriptCall& call, const CJSglobal& self, const std::wstring& path, struct stat* info, bool* found) {
  *found = false;
  const FileConfinement* confinement = Confinement(self);
  // Without a confinement nothing is looked up: the path counts as not found, and no error is
  // raised.
  if (!confinement) return true;
  std::wstring error;
  const FileConfinement::Lookup lookup = confinement->Stat(path, info, &error);
  if (lookup == FileConfinement::Lookup::Refused) return call.Fail(kp::WideToUtf8(error));
  *found = lookup == FileConfinement::Lookup::Found;
  return true;
}

// Closes the descriptor at the end of the scope, on early returns too, and accepts the -1 of a
// failed open. It cannot be copied, because two owners would close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens through the confinement; a refusal is the script error (false), a file that cannot be
// opened gives fd -1 and true.
bool Open(ScriptCall& call, const CJSglobal& self, const std::wstring& path, bool forWrite, int* fd) {
  *fd = -1;
  const FileConfinement* confinement = Confinement(self);
  if (!confinement) return true;
  std::wstring error;
  *fd = forWrite ? confinement->OpenForWrite(path, &error) : confinement->OpenForRead(path, &error);
  // A refusal is told from an ordinary failure only by how the message begins; rfind with position
  // 0 tests just the start. The wording is therefore part of the contract with FileConfinement,
  // here and in DeleteFile and CreateDir: with another prefix, refusals would pass as ordinary
  // failures.
  if (*fd >= 0 || error.rfind(L"access outside", 0) != 0) return true;
  return call.Fail(kp::WideToUtf8(error));
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) return false;
    // write may take only part of the bytes. If it takes 65536 of 100000, the next round offers
    // the remaining 34464 from offset 65536.
    done += static_cast<size_t>(wrote);
  }
  return true;
}

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[65536];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(got));
  return bytes;
}



// The first entry of the parent folder that the last component matches as a pattern.
std::wstring FirstMatch(const std::wstring& pattern) {
  const std::wstring folder = Program().GetFilePath(pattern), mask = Program().StripFilePath(pattern);
  // Without a wildcard the pattern is returned as it is and the disk is not touched; whether the
  // file exists is left to the caller's lookup.
  if (mask.find_first_of(L"*?") == std::wstring::npos) return pattern;
  // When the rule returns the pattern itself there is no folder part, so the current folder is
  // listed and the match stays a bare name. Otherwise a folder "pics" and an entry "a.jpg" give
  // "pics/a.jpg".
  DIR* listing = opendir(kp::WideToUtf8(folder == pattern ? L"." : folder).c_str());
  if (!listing) return std::wstring();
  std::wstring match;
  const std::string narrowMask = kp::WideToUtf8(mask);
  while (const dirent* entry = readdir(listing)) {
    // Only entries listed as regular files count. The match is case-sensitive, and the first one
    // in listing order wins, which need not be the first by name.
    if (entry->d_type == DT_REG && fnmatch(narrowMask.c_str(), entry->d_name, 0) == 0) {
      match = (folder == pattern ? std::wstring() : folder + L"/") + kp::Utf8ToWide(entry->d_name);
      // Leaving the loop, not the function, lets closedir run.
      break;
    }
  }
  closedir(listing);
  return match;
}

}  // namespace

bool GetFilePath(ScriptCall& call, CJSglobal&) { return PathRule(call, Program().GetFilePath); }
bool StripFilePath(ScriptCall& call, CJSglobal&) { return PathRule(call, Program().StripFilePath); }
bool GetFileName(ScriptCall& call, CJSglobal&) { return PathRule(call, Program().GetFileName); }
bool GetFileExt(ScriptCall& call, CJSglobal&) { return PathRule(call, Program().GetFileExt); }
bool StripFileExt(ScriptCall& call, CJSglobal&) { return PathRule(call, Program().StripFileExt); }
bool ForceRBSlash(ScriptCall& call, CJSglobal&) { return PathRule(call, Program().ForceSlash); }
bool StripRBSlash(ScriptCall& call, CJSglobal&) { return PathRule(call, Program().StripSlash); }
bool GetReturnPathFromRelativePath(ScriptCall& call, CJSglobal&) { return PathRule(call, Program().ReturnPath); }

bool FileExists(ScriptCall& call, CJSglobal& self) {
  std::wstring path;
  struct stat info {};
  bool found = false;
  if (!call.String(0, &path) || !Look(call, self, path, &info, &found)) return false;
  // Folders count as existing too, since the kind of entry is not tested.
  return call.ReturnBool(found);
}

bool IsDirectory(ScriptCall& call, CJSglobal& self) {
  std::wstring path;
  struct stat info {};
  bool found = false;
  if (!call.String(0, &path) || !Look(call, self, path, &info, &found)) return false;
  return call.ReturnBool(found && S_ISDIR(info.st_mode));
}

bool GetFileSize(ScriptCall& call, CJSglobal& self) {
  std::wstring pattern;
  struct stat info {};
  bool found = false;
  // The folder part is looked up before FirstMatch lists it, so that a refused folder ends in the
  // script error first. Whether it was found is not used; the second lookup sets that anew.
  if (!call.String(0, &pattern) || !Look(call, self, Program().GetFilePath(pattern), &info, &found)) return false;
  const std::wstring file = FirstMatch(pattern);
  // Two cases share this return: no match gives size 0 and success, and a refused file gives false
  // with the error already raised.
  if (file.empty() || !Look(call, self, file, &info, &found)) return file.empty() && call.ReturnInt(0);
  // The result is the low 32 bits read as a signed number: 1 GiB gives 1073741824, and 3 GiB gives
  // -1073741824. Anything but a regular file gives 0.
  return call.ReturnInt(found && S_ISREG(info.st_mode) ? static_cast<int32_t>(info.st_size & 0xFFFFFFFF) : 0);
}

bool GetImageType(ScriptCall& call, CJSglobal& self) {
  std::wstring path;
  struct stat info {};
  bool found = false;
  if (!call.String(0, &path) || !Look(call, self, path, &info, &found)) return false;
  return call.ReturnInt(found ? static_cast<int32_t>(KimGetFileFormatW(path.c_str(), 0)) : 0);
}

bool DeleteFile(ScriptCall& call, CJSglobal& self) {
  std::wstring path, error;
  if (!call.String(0, &path)) return false;
  const FileConfinement* confinement = Confinement(self);
  if (!confinement) return call.ReturnBool(false);
  const bool deleted = confinement->DeleteFile(path, &error);
  if (!deleted && error.rfind(L"access outside", 0) == 0) return call.Fail(kp::WideToUtf8(error));
  // Only a file that is really gone is taken off the host's output.
  if (deleted) self.GetHost()->RemoveOutputFile(path);
  return call.ReturnBool(deleted);
}

bool CopyFile(ScriptCall& call, CJSglobal& self) {
  std::wstring source, target;
  int32_t mode = 0;
  if (!call.String(0, &source) || !call.String(1, &target) || !call.Int(2, &mode)) return false;
  int in = -1;
  if (!Open(call, self, source, false, &in)) return false;
  const Descriptor input(in);
  struct stat info {};
  bool exists = false;
  // The target is looked up before the source's failure is returned, so a refused target raises
  // its error even when the source could not be opened.
  if (!Look(call, self, target, &info, &exists)) return false;
  if (in < 0) return call.ReturnBool(false);
  // An existing target is replaced at once in mode 1 and after a Yes in mode 0. A target that does
  // not exist skips all of this, whatever the mode.
  if (exists && mode != kOverwrite) {
    if (mode != kAsk) return call.ReturnBool(false);
    const std::wstring question = Program().LoadTextFilled(kOverwriteQuestionText, {source});
    if (self.GetHost()->ShowMessage(question, MB_ICONQUESTION | MB_YESNO, std::wstring()) != IDYES) return call.ReturnBool(false);
  }
  int out = -1;
  // The target is opened for writing only after the question, so answering No leaves it untouched.
  if (!Open(call, self, target, true, &out)) return false;
  const Descriptor output(out);
  const bool copied = out >= 0 && WriteAll(out, ReadAll(in));
  if (copied) self.GetHost()->AddOutputFile(target);
  return call.ReturnBool(copied);
}

bool CreateDir(ScriptCall& call, CJSglobal& self) {
  std::wstring path, error;
  if (!call.String(0, &path)) return false;
  const FileConfinement* confinement = Confinement(self);
  if (!confinement) return call.ReturnBool(false);
  if (!confinement->MakeFolders(path, &error) && error.rfind(L"access outside", 0) == 0) {
    return call.Fail(kp::WideToUtf8(error));
  }
  struct stat info {};
  bool found = false;
  if (!Look(call, self, path, &info, &found)) return false;
  if (found && !S_ISDIR(info.st_mode)) return call.ReturnBool(false);
  self.GetHost()->AddOutputFolder(path);
  return call.ReturnBool(true);
}

// True means go on with *path, false means stop. Without the dialog flag the path stays as given
// and no host is needed. With it, the path is only the dialog's proposal, and a cancelled dialog
// or a missing host gives false. A chosen path gets no exemption: LoadString and SaveString still
// open it through the confinement.
bool AskWhenFlagged(const ScriptHost* host, bool open, const std::wstring& filter, DWORD dialogFlags, int32_t flags,
                    std::wstring* path) {
  if (!(flags & kShowDialog)) return true;
  if (!host) return false;
  const std::wstring chosen = host->AskForFile(open, *path, filter, dialogFlags);
  if (chosen.empty()) return false;
  *path = chosen;
  return true;
}

bool AskForTextFile(const ScriptHost* host, bool open, int32_t flags, std::wstring* path) {
  return AskWhenFlagged(host, open, kAllFilesFilter, open ? kOpenDialogFlags : kSaveDialogFlags, flags, path);
}

// False means only that the script error was raised. A file that could not be opened returns true
// with *opened false and *text unchanged, so callers have to check both.
bool LoadScriptText(ScriptCall& call, const CJSglobal& self, const std::wstring& path, std::wstring* text,
                    bool* opened) {
  int in = -1;
  if (!Open(call, self, path, false, &in)) return false;
  const Descriptor input(in);
  *opened = in >= 0;
  if (*opened) *text = Program().DecodeText(Program().LoadFileBytes(in), self.GetHost()->GetScriptCodePage());
  return true;
}

bool LoadString(ScriptCall& call, CJSglobal& self) {
  std::wstring path, text;
  int32_t flags = 0;
  bool opened = false;
  if (!call.String(0, &path) || !call.Int(1, &flags)) return false;
  // A cancelled dialog gives the empty string, as does a file that cannot be opened, so the script
  // cannot tell these from an empty file.
  if (!AskForTextFile(self.GetHost(), true, flags, &path)) return call.ReturnString(std::wstring());
  if (!LoadScriptText(call, self, path, &text, &opened)) return false;
  return call.ReturnString(text);
}

bool SaveString(ScriptCall& call, CJSglobal& self) {
  std::wstring path, text;
  int32_t flags = 0;
  if (!call.String(0, &path) || !call.String(1, &text) || !call.Int(2, &flags)) return false;
  if (!AskForTextFile(self.GetHost(), false, flags, &path)) return call.ReturnNothing();
  int out = -1;
  if (!Open(call, self, path, true, &out)) return false;
  const Descriptor output(out);
  // The text is written in the output code page, while LoadString decodes with the script code
  // page, so a round trip depends on both. A failed write is not reported to the script; it only
  // keeps the file off the host's output.
  if (out >= 0 && WriteAll(out, Program().EncodeText(text, self.GetHost()->GetOutputCodePage()))) {
    self.GetHost()->AddOutputFile(path);
  }
  return call.ReturnNothing();
}

bool SetSpecialFile(ScriptCall& call, CJSglobal& self) {
  std::wstring folderMask, fileMask;
  int32_t mode = 0;
  if (!call.String(0, &folderMask) || !call.String(1, &fileMask) || !call.Int(2, &mode)) return false;
  if (self.GetHost()) self.GetHost()->SetSpecialFile(folderMask, fileMask, mode);
  return call.ReturnNothing();
}

bool GetFileMD5(ScriptCall& call, CJSglobal& self) {
  std::wstring path;
  if (!call.String(0, &path)) return false;
  int in = -1;
  if (!Open(call, self, path, false, &in)) return false;
  const Descriptor input(in);
  // A file that cannot be opened gives an empty string, not an error.
  if (in < 0) return call.ReturnString(std::wstring());
  return call.ReturnString(Program().DescriptorMd5(in));
}

bool GetStringMD5(ScriptCall& call, CJSglobal&) {
  std::wstring text;
  int32_t codePage = 0;
  if (!call.String(0, &text) || !call.Int(1, &codePage)) return false;
  std::string bytes = codePage == kUnicode ? kp::WideToUtf16LEBytes(text, false)
                                           : Program().EncodeText(text, static_cast<UINT>(codePage));
  // Encoded text is hashed only up to its first zero byte; without one, find returns npos and
  // substr keeps everything. UTF-16LE is exempt because its ordinary letters contain zero bytes:
  // "A" is 41 00 and would be cut to a single byte.
  if (codePage != kUnicode) bytes = bytes.substr(0, bytes.find('\0'));
  return call.ReturnString(Program().BytesMd5(bytes));
}
