// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/services/file_type_registrar.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <cwctype>
#include <optional>

#include "kba/kim_formats.h"
#include "kba/registry.h"
#include "kba/vector_formats.h"
#include "klu/shell/services/desktop_associations.h"
#include "platform/com/hresult.h"
#include "platform/win/module.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace {

// Writes, reads and removes the registry entries that tie an extension to the program: a class
// named after the prefix plus the extension, the extension's key that names this class, and the
// user's Explorer choice. Init must come first, since the prefix, program path and icon library it
// sets go into the names and commands written here. AssociateExtension writes the registry and
// then mirrors a current-user association to the desktop; UnassociateExtension takes both back.
// IsAssociated reads the same places in order of precedence. A machine flag picks the hive, and
// extensions carry their leading dot.
struct IconEntry {
  wchar_t extension[16];
  int index;
};

// The icon of each extension in the icon library; the list ends with a negative index.
constexpr IconEntry kIconTable[] = {
    {L"._kdaoameddef", 32}, {L"._kdaoamedcd", 31}, {L".pcx", 4},   {L".gif", 2},   {L".tif", 5},   {L".tiff", 5},
    {L".bmp", 7},           {L".dib", 8},          {L".rle", 12},  {L".wpg", 13},  {L".ico", 14},  {L".mac", 15},
    {L".tga", 16},          {L".jpg", 3},          {L".jpe", 3},   {L".jpeg", 3},  {L".thm", 38},  {L".png", 6},
    {L".bmi", 1},           {L".pcd", 9},          {L".psd", 10},  {L".mdm", 56},  {L".crw", 33},  {L".cr2", 39},
    {L".orf", 36},          {L".raw", 37},         {L".mrw", 34},  {L".nef", 35},  {L".pef", 41},  {L".psp", 11},
    {L".pspimage", 11},     {L".dng", 40},         {L".raf", 42},  {L".arw", 43},  {L".hdp", 44},  {L".wdp", 45},
    {L".jp2", 46},          {L".jpc", 47},         {L".j2k", 48},  {L".pnm", 49},  {L".ppm", 49},  {L".pgm", 49},
    {L".pbm", 49},          {L".pam", 49},         {L".wbm", 50},  {L".wbmp", 50}, {L".psb", 54},  {L".sr2", 51},
    {L".kdc", 52},          {L".erf", 53},         {L".mef", 55},  {L".3fr", 57},  {L".jps", 3},   {L".pns", 6},
    {L".bms", 7},           {L".dcm", 58},         {L".srf", 59},  {L".x3f", 60},  {L".rw2", 61},  {L".nrw", 62},
    {L".fff", 63},          {L".rwz", 64},         {L".rwl", 37},  {L".mpo", 0},   {L".cs1", 37},  {L".jxr", 0},
    {L".srw", 37},          {L".wmf", 17},         {L".emf", 18},  {L".kbr", 21},  {L".kvd", 19},  {L".kwg", 22},
    {L".kvp", 20},          {L"", -1},
};

constexpr char kClasses[] = "Software\\Classes";
constexpr REGSAM kWriteAccess = KEY_WRITE | KEY_ENUMERATE_SUB_KEYS;

HKEY RootOf(BOOL machine) { return machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }
std::string ClassKey(const std::string& name) { return std::string(kClasses) + "\\" + name; }
bool Empty(const char* text) { return !text || !*text; }
bool SameNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Creates the key and sets the value as a string.
bool SetString(HKEY root, const std::string& key, const char* name, const std::string& data) {
  // RegCreateKeyEx makes missing parent keys as well, so a path as deep as shell\open\command can
  // be written in one call.
  HKEY opened = nullptr;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kWriteAccess, nullptr, &opened,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const bool set = RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                  static_cast<DWORD>(data.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(opened);
  return set;
}

// A string value (up to `limit` bytes), or nothing when the key or value is missing.
// The text value of the key, read in one read of the registry (the checks of a file type ask
// many keys, most of them missing); none when missing, not text or longer than the limit.
std::optional<std::string> ReadString(HKEY root, const std::string& key, const char* name, DWORD limit = 4096) {
  kp::RegistryValueRead read;
  if (kp::ReadRegistryValue(root, {kp::Utf8ToWide(key)}, name ? kp::Utf8ToWide(name) : std::wstring(), false, &read) !=
          ERROR_SUCCESS ||
      (read.type != REG_SZ && read.type != REG_EXPAND_SZ) || read.data.size() > limit) {
    return std::nullopt;
  }
  // Ends the text at its first NUL, so a value that holds nothing but its terminator counts as
  // empty in the callers' tests.
  return std::string(read.data.c_str());
}

bool KeyExists(HKEY root, const std::string& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

// When the key cannot be opened, the deleted flag stays untouched, so the caller must set it
// beforehand.
void DeleteValue(HKEY root, const std::string& key, const char* name, bool* deleted = nullptr) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_SET_VALUE, &opened) != ERROR_SUCCESS) return;
  const bool done = RegDeleteValueA(opened, name) == ERROR_SUCCESS;
  if (deleted) *deleted = done;
  RegCloseKey(opened);
}

// The caller owns the copy and frees it with delete[]. Null stands for no value, while an empty
// value gives an empty string.
char* Copy(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  char* copy = new char[text->size() + 1];
  std::memcpy(copy, text->c_str(), text->size() + 1);
  return copy;
}

// Whether the command names an existing file: the text before " "%1"" (when it comes after the
// first character), as it stands or between its first and last quote.
bool CommandWorks(const std::string& command) {
  std::string program = command;
  // For the command "/opt/k/klu" "%1" the cut leaves "/opt/k/klu" with its quotes. That is not the
  // file's name, so the text between the first and last quote, /opt/k/klu, is tested next.
  const size_t argument = program.find(" \"%1\"");
  if (argument != std::string::npos && argument > 0) program.resize(argument);
  if (CFileTypeRegistrar::FileExistsA(program.c_str())) return true;
  if (program.empty() || program[0] != '"') return false;
  const size_t last = program.rfind('"');
  return last > 0 && CFileTypeRegistrar::FileExistsA(program.substr(1, last - 1).c_str());
}

}  // namespace

CFileTypeRegistrar::CFileTypeRegistrar()
    : windowsLevel(GetWindowsLevel()),
      explorerKey("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts"),
      machineClassesKey(kClasses),
      applicationsKey("Software\\Applications"),
      userClassesKey(kClasses) {}

BOOL CFileTypeRegistrar::Init(const char* path, const char* progIdPrefix, const char* typeDescription,
                              const char* icons) {
  // Cleared first so that a failed Init does not leave the values of an earlier one in use.
  programPath.clear();
  programFileName.clear();
  prefix.clear();
  description.clear();
  iconLibrary.clear();
  if (!path || !progIdPrefix) return FALSE;
  programPath = path;
  const size_t slash = programPath.rfind('/');
  programFileName = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
  prefix = progIdPrefix;
  description = typeDescription ? typeDescription : "";
  // Without a given library the icon references point beside the program: /opt/k/klu gives
  // /opt/k/KLUIcons.dll, and a path without a slash gives the bare file name.
  iconLibrary = icons ? icons : programPath.substr(0, slash == std::string::npos ? 0 : slash + 1) + "KLUIcons.dll";
  return TRUE;
}

int CFileTypeRegistrar::GetWindowsLevel() { return 3; }

BOOL CFileTypeRegistrar::IsNTPlatform() { return TRUE; }

// Letter case does not matter: ".JPG" finds 3. Null and unknown extensions get 1, so the caller
// has an index to write in either case. The loop ends on a negative index, not on zero, because 0
// is a real entry (".mpo").
int CFileTypeRegistrar::LookupIconIndex(const wchar_t* extension) {
  if (!extension) return 1;
  for (const IconEntry* entry = kIconTable; entry->index >= 0; ++entry) {
    if (wcscasecmp(entry->extension, extension) == 0) return entry->index;
  }
  return 1;
}

// The order of the tests matters: null and empty paths are turned away before stat sees them. stat
// follows links, so a link to a program passes and one to a folder does not.
BOOL CFileTypeRegistrar::FileExistsA(const char* path) {
  struct stat info {};
  return !Empty(path) && stat(path, &info) == 0 && !S_ISDIR(info.st_mode) ? TRUE : FALSE;
}

HRESULT CFileTypeRegistrar::DeleteKeyTreeA(HKEY root, const char* key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS) return E_FAIL;
  RegCloseKey(opened);
  return RegDeleteTreeA(root, key) == ERROR_SUCCESS ? S_OK : E_FAIL;
}

// With the prefix KLU130.Document and ".jpg" this is KLU130.Document.jpg. A null or empty
// extension gives the prefix itself, which is the base class.
std::string CFileTypeRegistrar::ProgId(const char* extension) const { return prefix + (extension ? extension : ""); }

// Unlike a case-blind file system, this one tells case apart: the command and the icon
// reference keep the spelling of the paths, or the program would no longer be found.
std::string CFileTypeRegistrar::OpenCommand() const { return "\"" + programPath + "\" \"%1\""; }

std::string CFileTypeRegistrar::IconReference(const char* extension, int iconIndex) const {
  // An icon file shows itself: %1 stands for the file in question. The others get library and
  // index, as in /opt/k/KLUIcons.dll,3 for ".jpg".
  if (extension && SameNoCase(extension, ".ico")) return "%1";
  return iconLibrary + "," + std::to_string(iconIndex);
}

BOOL CFileTypeRegistrar::WriteClassKeys(const char* extension, int iconIndex, const char* text, BOOL machine,
                                        bool withShell) {
  const HKEY root = RootOf(machine);
  const std::string key = ClassKey(ProgId(extension));
  // The chain stops at the first failed write and keeps what was written before it. A null text
  // falls back to the description from Init, an empty one is written as it is.
  bool written = SetString(root, key, "", text ? text : description) &&
                 SetString(root, key + "\\DefaultIcon", "", IconReference(extension, iconIndex));
  if (withShell) {
    written = written && SetString(root, key + "\\shell", "", "open") &&
              SetString(root, key + "\\shell\\open", "", "Open") &&
              SetString(root, key + "\\shell\\open\\command", "", OpenCommand());
  }
  return written ? TRUE : FALSE;
}

BOOL CFileTypeRegistrar::RegisterProgId(const char* extension, int iconIndex, const char* text, BOOL machine) {
  return WriteClassKeys(extension, iconIndex, text, machine, true);
}

BOOL CFileTypeRegistrar::RegisterProgIdIcon(const char* extension, int iconIndex, const char* text, BOOL machine) {
  return WriteClassKeys(extension, iconIndex, text, machine, false);
}

BOOL CFileTypeRegistrar::SetMachineExtension(const char* extension, const char* progId) {
  if (Empty(extension)) return FALSE;
  return SetString(HKEY_LOCAL_MACHINE, ClassKey(extension), "", progId ? progId : "") ? TRUE : FALSE;
}

BOOL CFileTypeRegistrar::SetUserExtension(const char* extension, const char* progId) {
  if (Empty(extension)) return FALSE;
  const std::string key = ClassKey(extension);
  HKEY opened = nullptr;
  // Read access is added for RegQueryInfoKeyW below, which kWriteAccess alone does not cover.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kWriteAccess | KEY_READ,
                      nullptr, &opened, nullptr) != ERROR_SUCCESS) {
    return FALSE;
  }
  if (!Empty(progId)) {
    const bool set = RegSetValueExA(opened, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(progId),
                                    static_cast<DWORD>(std::strlen(progId) + 1)) == ERROR_SUCCESS;
    RegCloseKey(opened);
    return set ? TRUE : FALSE;
  }
  DWORD subkeys = 0, values = 0;
  RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  bool done = true;
  // Other subkeys or values mean that the key holds more than our default value, so only that is
  // blanked. A ".jpg" key with a default and one further value counts 2 and is kept; one with the
  // default alone counts 1 and is deleted.
  if (subkeys > 0 || values >= 2) {
    done = RegSetValueExA(opened, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1) == ERROR_SUCCESS;
    RegCloseKey(opened);
  } else {
    RegCloseKey(opened);
    done = RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str()) == ERROR_SUCCESS;
  }
  return done ? TRUE : FALSE;
}

BOOL CFileTypeRegistrar::DeleteUserExtension(const char* extension) {
  if (Empty(extension)) return FALSE;
  DeleteKeyTreeA(HKEY_CURRENT_USER, ClassKey(extension).c_str());
  return TRUE;
}

BOOL CFileTypeRegistrar::RegisterExtension(const char* extension, int iconIndex, const char* text, BOOL machine) {
  // The class is written before the extension names it, so a failure here leaves the extension
  // with its present owner.
  if (!RegisterProgId(extension, iconIndex, text, machine)) return FALSE;
  const std::string progId = ProgId(extension);
  if (machine) {
    // The current user's classes are asked before the machine's, so a key left there would hide
    // the new owner.
    DeleteUserExtension(extension);
    return SetMachineExtension(extension, progId.c_str());
  }
  return SetUserExtension(extension, progId.c_str());
}

BOOL CFileTypeRegistrar::UpdateExtension(const char* extension, int iconIndex, const char* text, BOOL machine) {
  const HKEY root = RootOf(machine);
  const std::string progId = ProgId(extension);
  const std::optional<std::string> owner = ReadString(root, ClassKey(extension ? extension : ""), "");
  const std::optional<std::string> icon = ReadString(root, ClassKey(progId) + "\\DefaultIcon", "");
  // Both the owner and the icon must match to skip the writing. FALSE then means nothing to do,
  // and the same value reports a failed write further down.
  if (owner && SameNoCase(*owner, progId) && icon && SameNoCase(*icon, IconReference(extension, iconIndex))) {
    return FALSE;
  }
  // Only description and icon are written; this path does not create an open command.
  if (!RegisterProgIdIcon(extension, iconIndex, text, machine)) return FALSE;
  return machine ? SetMachineExtension(extension, progId.c_str()) : SetUserExtension(extension, progId.c_str());
}

BOOL CFileTypeRegistrar::SetExplorerChoice(const char* extension, const char* application, const char* progId) {
  if (Empty(extension)) return TRUE;
  const std::string key = std::string(explorerKey) + "\\" + extension;
  // The result of this write is not used; the return value speaks for Progid alone. Null arguments
  // are stored as empty text, which ExplorerVerdict treats like a missing value.
  SetString(HKEY_CURRENT_USER, key, "Application", application ? application : "");
  return SetString(HKEY_CURRENT_USER, key, "Progid", progId ? progId : "") ? TRUE : FALSE;
}

BOOL CFileTypeRegistrar::ClearExplorerChoice(const char* extension) {
  if (Empty(extension)) return TRUE;
  const std::string key = std::string(explorerKey) + "\\" + extension;
  bool deleted = false;
  DeleteValue(HKEY_CURRENT_USER, key, "Progid");
  DeleteValue(HKEY_CURRENT_USER, key, "Application", &deleted);
  return deleted ? TRUE : FALSE;
}

BOOL CFileTypeRegistrar::ReleaseExplorerChoice(const char* extension) {
  if (Empty(extension)) return TRUE;
  const std::string key = std::string(explorerKey) + "\\" + extension;
  const std::optional<std::string> progId = ReadString(HKEY_CURRENT_USER, key, "Progid", 256);
  // Only a choice that names this program is removed, under the extension's class or the base
  // class, so another program's choice survives.
  if (progId && (SameNoCase(*progId, ProgId(extension)) || SameNoCase(*progId, prefix))) {
    DeleteValue(HKEY_CURRENT_USER, key, "Progid");
  }
  const std::optional<std::string> application = ReadString(HKEY_CURRENT_USER, key, "Application", 256);
  if (application && SameNoCase(*application, programFileName)) DeleteValue(HKEY_CURRENT_USER, key, "Application");
  return TRUE;
}

std::string RunningProgramPath() {
  wchar_t path[4096] = {};
  ::GetModuleFileNameW(nullptr, path, 4096);
  return kp::WideToUtf8(path);
}

std::wstring FileTypeRowStart(const std::string& extension) {
  // The extension needs at least its dot, as substr(1) throws on empty text. ".jpg" becomes a
  // blank, JPG and a tab.
  std::wstring text = L" " + kp::Utf8ToWide(extension.substr(1));
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text + L"\t";
}

std::string StoredPreviousOwner(const std::string& extension) {
  wchar_t* value = KbaLoadRegStringW(L"Preferences\\FileTypes", kp::Utf8ToWide(extension).c_str(), L"", 0);
  const std::string text = value != nullptr ? kp::WideToUtf8(value) : "";
  KbaFreeLoadedStringW(value);
  return text;
}

// The caller must read the previous owner beforehand, since the association overwrites it in the
// extension's key. It is saved whatever the association returned, under the name where
// StoredPreviousOwner looks for it.
BOOL CFileTypeRegistrar::TakeOverExtension(const char* extension, UINT format, const char* previous) {
  char shellName[256] = {};
  if (!KIMGetFormatNameForShell(format, shellName, sizeof shellName)) {
    KVLGetFormatNameForShell(format, shellName, sizeof shellName);
  }
  const std::wstring wideExtension = kp::Utf8ToWide(extension);
  const int icon = LookupIconIndex(wideExtension.c_str());
  const BOOL written = AssociateExtension(extension, icon, *shellName ? shellName : nullptr, FALSE);
  KbaSaveRegStringW(L"Preferences\\FileTypes", wideExtension.c_str(), kp::Utf8ToWide(previous ? previous : "").c_str(), 0);
  return written;
}

BOOL CFileTypeRegistrar::AssociateExtension(const char* extension, int iconIndex, const char* text, BOOL machine) {
  ClearExplorerChoice(extension);
  if (Empty(extension)) {
    RegisterProgId(extension, iconIndex, text, machine);
  } else {
    RegisterExtension(extension, iconIndex, text, machine);
  }
  if (windowsLevel >= 2) SetExplorerChoice(extension, nullptr, ProgId(extension).c_str());
  // The result speaks for the desktop mirror only; the outcomes of the registry writes above do
  // not enter it.
  return machine ? TRUE : MirrorToDesktop(extension, true);
}

BOOL CFileTypeRegistrar::UnassociateExtension(const char* extension, const char* previousOwner, BOOL machine) {
  // With a null or empty previous owner the current user's extension key is blanked or deleted
  // instead of pointed elsewhere.
  const BOOL restored =
      machine ? SetMachineExtension(extension, previousOwner) : SetUserExtension(extension, previousOwner);
  const HKEY root = RootOf(machine);
  const std::string key = ClassKey(ProgId(extension));
  // Deepest key first: RegDeleteKey does not delete a key that still has subkeys. The empty last
  // item is the class itself.
  for (const char* sub : {"\\DefaultIcon", "\\shell\\open\\command", "\\shell\\open", "\\shell", ""}) {
    RegDeleteKeyA(root, (key + sub).c_str());
  }
  ReleaseExplorerChoice(extension);
  // Runs even when restoring the owner failed, so the desktop side is still brought up to date.
  const BOOL mirrored = machine ? TRUE : MirrorToDesktop(extension, false);
  return restored && mirrored;
}

BOOL CFileTypeRegistrar::RegisterApplication(BOOL machine) {
  const HKEY root = RootOf(machine);
  const std::string key = std::string(applicationsKey) + "\\" + programFileName;
  const bool written = SetString(root, key, "", "") && SetString(root, key + "\\shell", "", "open") &&
                       SetString(root, key + "\\shell\\open", "", "Open") &&
                       SetString(root, key + "\\shell\\open\\command", "", OpenCommand());
  return written ? TRUE : FALSE;
}

BOOL CFileTypeRegistrar::RegisterBaseProgIdAndApplication(int iconIndex, BOOL machine) {
  const HKEY root = RootOf(machine);
  const std::string application = std::string(applicationsKey) + "\\" + programFileName + "\\shell\\open\\command";
  // An existing command is only refreshed with the present program path, which leaves the other
  // keys around it alone; a missing one gets the full set of keys.
  const bool applicationDone =
      KeyExists(root, application) ? SetString(root, application, "", OpenCommand()) : RegisterApplication(machine);
  const std::string base = ClassKey(prefix) + "\\shell\\open\\command";
  const bool baseDone =
      KeyExists(root, base) ? SetString(root, base, "", OpenCommand()) : AssociateExtension("", iconIndex, nullptr, machine);
  return applicationDone && baseDone ? TRUE : FALSE;
}

BOOL CFileTypeRegistrar::UpdateOpenCommand(const char* extension, BOOL machine) {
  const HKEY root = RootOf(machine);
  const std::string key = ClassKey(ProgId(extension)) + "\\shell\\open\\command";
  // A class without a command has nothing to refresh, and writing would create a key for a type
  // that was not registered.
  if (!KeyExists(root, key)) return TRUE;
  return SetString(root, key, "", OpenCommand()) ? TRUE : FALSE;
}

char* CFileTypeRegistrar::OwnerIn(HKEY root, const char* extension) const {
  if (Empty(extension)) return nullptr;
  return Copy(ReadString(root, ClassKey(extension), ""));
}

char* CFileTypeRegistrar::GetMachineExtensionOwner(const char* extension) const {
  return OwnerIn(HKEY_LOCAL_MACHINE, extension);
}

char* CFileTypeRegistrar::GetUserExtensionOwner(const char* extension) const {
  return OwnerIn(HKEY_CURRENT_USER, extension);
}

char* CFileTypeRegistrar::PreviousOwnerIn(HKEY root, const char* extension) const {
  char* owner = OwnerIn(root, extension);
  // Our own prog ID is no previous owner: kept as such, a later release would hand the extension
  // back to this program.
  if (owner && (SameNoCase(owner, ProgId(extension)) || SameNoCase(owner, prefix))) {
    delete[] owner;
    return nullptr;
  }
  return owner;
}

char* CFileTypeRegistrar::GetPreviousMachineOwner(const char* extension) const {
  return PreviousOwnerIn(HKEY_LOCAL_MACHINE, extension);
}

char* CFileTypeRegistrar::GetPreviousUserOwner(const char* extension) const {
  return PreviousOwnerIn(HKEY_CURRENT_USER, extension);
}

CFileTypeRegistrar::Verdict CFileTypeRegistrar::CommandVerdict(HKEY root, const std::string& progId) const {
  const std::optional<std::string> command = ReadString(root, ClassKey(progId) + "\\shell\\open\\command", "");
  return command && !command->empty() && CommandWorks(*command) ? kOursWorking : kOursBroken;
}

CFileTypeRegistrar::Verdict CFileTypeRegistrar::ClassesVerdict(HKEY root, const char* extension) const {
  const std::optional<std::string> owner = ReadString(root, ClassKey(extension), "");
  // Missing and empty both count as nothing, which sends IsAssociated on to the next place; a
  // foreign owner ends the search.
  if (!owner || owner->empty()) return kNothing;
  if (!SameNoCase(*owner, ProgId(extension)) && !SameNoCase(*owner, prefix)) return kOther;
  // The command is looked up under the owner actually named, in the same hive, as it may be the
  // base class rather than the extension's own.
  return CommandVerdict(root, *owner);
}

CFileTypeRegistrar::Verdict CFileTypeRegistrar::ExplorerVerdict(const char* extension) const {
  const std::string key = std::string(explorerKey) + "\\" + extension;
  const std::optional<std::string> progId = ReadString(HKEY_CURRENT_USER, key, "Progid");
  // Progid outranks Application, which is read only when Progid is missing or empty.
  if (progId && !progId->empty()) {
    if (!SameNoCase(*progId, ProgId(extension)) && !SameNoCase(*progId, prefix)) return kOther;
    return CommandVerdict(HKEY_CURRENT_USER, *progId);
  }
  const std::optional<std::string> application = ReadString(HKEY_CURRENT_USER, key, "Application");
  if (!application || application->empty()) return kNothing;
  if (!SameNoCase(*application, programFileName)) return kOther;
  const std::optional<std::string> command = ReadString(
      HKEY_CURRENT_USER, std::string(applicationsKey) + "\\" + programFileName + "\\shell\\open\\command", "");
  return command && !command->empty() && CommandWorks(*command) ? kOursWorking : kOursBroken;
}

BOOL CFileTypeRegistrar::IsAssociated(const char* extension) const {
  if (!extension) return FALSE;
  // The first place with an answer decides. If the Explorer choice names another program the
  // result is FALSE, even where the user's classes name a working command of ours; the machine's
  // classes are asked only when both are silent.
  for (const Verdict verdict : {ExplorerVerdict(extension), ClassesVerdict(HKEY_CURRENT_USER, extension)}) {
    if (verdict != kNothing) return verdict == kOursWorking ? TRUE : FALSE;
  }
  return ClassesVerdict(HKEY_LOCAL_MACHINE, extension) == kOursWorking ? TRUE : FALSE;
}

BOOL CFileTypeRegistrar::IsAssociatedW(const wchar_t* extension) const {
  if (!extension) return FALSE;
  return IsAssociated(kp::WideToUtf8(extension).c_str());
}

BOOL CFileTypeRegistrar::MirrorToDesktop(const char* extension, bool associated) const {
  if (Empty(extension)) return TRUE;
  const std::string type = MimeTypeOfExtension(extension);
  // An extension without a MIME type of its own has nothing to mirror, which counts as success so
  // that the caller does not report a failure.
  if (type.empty()) return TRUE;
  if (associated) return AddDesktopType(programPath, type);
  // The type stays the program's while another of its extensions is still associated.
  for (const IconEntry* entry = kIconTable; entry->index >= 0; ++entry) {
    const std::string other = kp::WideToUtf8(entry->extension);
    // Releasing ".jpg" while the user's ".jpeg" still names KLU130.Document.jpeg keeps image/jpeg,
    // since both extensions share that type. The extension being released is itself passed over.
    if (SameNoCase(other, extension) || MimeTypeOfExtension(other) != type) continue;
    const std::optional<std::string> owner = ReadString(HKEY_CURRENT_USER, ClassKey(other), "");
    if (owner && SameNoCase(*owner, ProgId(other.c_str()))) return TRUE;
  }
  return ReleaseDesktopType(programPath, type);
}
