// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/services/system_report.h"

#include <dirent.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "kba/foreign_previews.h"
#include "kba/opengl_support.h"
#include "klu/shell/settings_files/file_crc32.h"
#include "klu/shell/services/mail_sender.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/system_info.h"
#include "platform/gdi/dc.h"
#include "platform/icm/icm.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/monitor.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/ui/visual_styles.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"
#include "platform/win/locale.h"
#include "platform/win/module.h"
#include "platform/win/system_info.h"
#include "platform/win/text.h"
#include "platform/win/volumes.h"

namespace {

// Builds a plain-text description of the program and the machine, writes it to a file and mails it
// as an attachment. BuildSystemReport passes one Report through the Write functions in turn, and
// each appends its section to the shared text, so the order of the calls is the order of the
// sections. The facts come from /proc, os-release, the C library and the platform layer; a value
// that cannot be read is mostly left out or replaced by a short text. WriteReportFile turns the
// result into UTF-16LE, and SendSupportMail joins these steps and removes its temporary file
// afterwards.
constexpr size_t kMaxPath = 1024;
// Upper bound for the paths LoadedModules returns; further ones are dropped without a note in the
// report.
constexpr int kMaxModules = 1024;
constexpr UINT kMailFailed = 31384;

// Collects the report's lines.
class Report {
 public:
  void Section(const wchar_t* name) {
    // The blank line separates sections, so the first one, met with an empty text, starts without
    // it.
    if (!text.empty()) text += L"\n";
    text += L"[";
    text += name;
    text += L"]\n";
  }
  // One formatted piece (the format holds its own tabs and line ends).
  void Put(const wchar_t* format, ...) {
    // In a wide format %s takes a char string and %ls a wchar_t string; mixing them up prints
    // garbage or fails.
    wchar_t buffer[4096];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vswprintf(buffer, sizeof buffer / sizeof buffer[0], format, arguments);
    va_end(arguments);
    // Unlike vsnprintf, vswprintf returns a negative value when the result does not fit, so a
    // piece of 4096 characters or more is dropped whole, not cut. Values of unknown length
    // therefore belong in Text.
    if (length > 0) text.append(buffer, length);
  }
  // A label followed by a text of any length.
  void Text(const wchar_t* label, const std::wstring& value, const wchar_t* end = L"\n") {
    text += label;
    text += value;
    text += end;
  }
  // Lines end in a bare \n here; the carriage returns are added only when Utf16 converts the text
  // for the file.
  std::wstring text;
};

std::wstring Wide(const std::string& text) { return kp::Utf8ToWide(text); }
std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// Reads to the end of the stream without asking for a size, because files under /proc report a
// size of 0. A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadWholeFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// A value of an os-release file, without its quotes.
std::string OsReleaseValue(const std::string& content, const std::string& key) {
  std::istringstream lines(content);
  for (std::string line; std::getline(lines, line);) {
    // The "=" is part of the comparison, so that the key VERSION does not match a line starting
    // with VERSION_ID. The first matching line wins.
    if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
    std::string value = line.substr(key.size() + 1);
    // Only a matching pair is removed: "Linux" in double quotes becomes Linux. The size test keeps
    // a value that is a single quote character from counting as its own pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return {};
}

// The program's arguments as it got them, each with blanks in double quotes.
std::wstring CommandLine() {
  const std::string raw = ReadWholeFile("/proc/self/cmdline");
  std::wstring line;
  size_t start = 0;
  while (start < raw.size()) {
    // The kernel ends each argument with a NUL. For "klu\0my file.jpg\0" the loop adds klu and
    // then "my file.jpg" in quotes; start then equals the size, so the last NUL yields no extra
    // empty argument.
    size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    std::wstring argument = Wide(raw.substr(start, end - start));
    if (argument.find_first_of(L" \t") != std::wstring::npos) argument = Quoted(argument);
    if (!line.empty()) line += L" ";
    line += argument;
    start = end + 1;
  }
  return line;
}

std::wstring ProgramPath() {
  wchar_t path[kMaxPath + 1] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, kMaxPath + 1);
  // A length of 0 means failure, and one above kMaxPath means that the path filled the whole
  // buffer and may be cut. Both give an empty string, which the callers test for.
  return length > 0 && length <= kMaxPath ? std::wstring(path, length) : std::wstring();
}

std::wstring FileVersion(const std::wstring& file) {
  wchar_t version[256];
  // Empty when the file carries no version text; the callers then leave out the version part of
  // the line.
  return GetFileVersionText(file.c_str(), version, 256) ? std::wstring(version) : std::wstring();
}

void WriteGeneral(Report& report, const SystemReportSources& sources) {
  report.Section(L"General");
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions. The time is local and
  // carries no zone.
  report.Put(L"\tTime Stamp: %04d%02d%02dT%02d%02d%02d\n", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
             local.tm_hour, local.tm_min, local.tm_sec);
  const std::wstring program = ProgramPath();
  if (!program.empty()) report.Text(L"\tModule File Name: ", Quoted(program));
  report.Text(L"\tCommand Line: ", CommandLine());
  if (!sources.programCaption.empty()) report.Text(L"\tProgram Caption: ", sources.programCaption);
  report.Put(L"\tProgram Version: x64\n");
  report.Put(L"\tOpenGL Support Available: %i\n", Kba::IsOpenGLSupportAvailable() ? 1 : 0);
  report.Put(L"\tOpenGL Support Enabled: %i\n", sources.openGlEnabled ? 1 : 0);
  report.Put(L"\tOpenGL 10 bit Color Support Enabled: %i\n", sources.openGl10BitEnabled ? 1 : 0);
  // A constant, whereas the path below depends on what is found on this machine.
  report.Put(L"\tGhostscript Support: %d\n", 1);
  wchar_t ghostscript[kMaxPath] = {};
  if (FindLatestGhostScriptExe(ghostscript)) {
    report.Text(L"\tGhostscript Path: ", Quoted(ghostscript));
  } else {
    report.Put(L"\tGhostscript: not found\n");
  }
}

// Whether a network interface other than the loopback is up.
bool NetworkPresent() {
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return false;
  bool present = false;
  for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
    // IFF_UP says that the interface is enabled, not that it reaches anything. The list holds an
    // entry per address, so one interface may appear several times.
    if ((entry->ifa_flags & IFF_UP) && !(entry->ifa_flags & IFF_LOOPBACK)) present = true;
  }
  // getifaddrs allocates the list, and it has to be released as a whole from its first entry,
  // which is why the loop walks with a pointer of its own.
  freeifaddrs(interfaces);
  return present;
}

void WriteOperatingSystem(Report& report) {
  report.Section(L"Operating system");
  std::string release = ReadWholeFile("/etc/os-release");
  // The second path is the vendor's copy, read only when the one in /etc is absent or empty.
  if (release.empty()) release = ReadWholeFile("/usr/lib/os-release");
  const std::string name = OsReleaseValue(release, "PRETTY_NAME");
  if (!name.empty()) report.Text(L"\tOS Name: ", Wide(name));
  const kp::OperatingSystemInfo kernel = kp::GetOperatingSystemInfo();
  // The kernel's numbers, and its full release where a service pack would be named.
  report.Put(L"\tVersion Major: %d\n\tVersion Minor: %d\n\tBuild Number: %d\n", kernel.major, kernel.minor,
             kernel.build);
  report.Text(L"\tCSDVersion: ", kernel.name + L" " + kernel.release);
  report.Put(L"\t64bit OS: %d\n", 1);
  report.Put(L"\tUser Is Admin: %d\n", IsUserInAdministratorsGroup(nullptr) ? 1 : 0);
  const LANGID language = GetUserDefaultUILanguage();
  // The same number in decimal and hexadecimal: 1033 appears as "1033 (0x409)".
  report.Put(L"\tUser Default Language ID: %d (0x%X)\n", language, language);
  report.Put(L"\tNetwork: %d\n", NetworkPresent() ? 1 : 0);
  report.Put(L"\tMouse Buttons Swapped: %d\n", GetSystemMetrics(SM_SWAPBUTTON) ? 1 : 0);
}

void WriteCpu(Report& report) {
  report.Section(L"CPU");
  const int cores = GetProcessorCount(TRUE);
  report.Put(L"\tCores Total: %d\n\tCores Affined: %d\n", cores, GetProcessorCount(FALSE));
  // Runs over the total count, so cores the process may not run on get a line too.
  for (int core = 0; core < cores; ++core) report.Put(L"\tCore %d Speed: ~%dMHz\n", core, GetProcessorMHz(core));
  CpuFeatures cpu{};
  GetCpuFeatures(&cpu);
  report.Put(L"\tName: %s\n\tVendor: %s\n", cpu.brand, cpu.vendor);
  report.Put(L"\tMMX: %d, MMX EXT: %d, 3DNow!: %d, 3DNow!+: %d, SSE: %d, SSE2: %d, SSE3: %d, SSSE3: %d, "
             L"SSE4.1: %d, SSE4.2: %d\n",
             cpu.mmx, cpu.mmxExt, cpu.amd3DNow, cpu.amd3DNowExt, cpu.sse, cpu.sse2, cpu.sse3, cpu.ssse3, cpu.sse41,
             cpu.sse42);
}

// The values of a file of "Name: number" lines (/proc/meminfo, /proc/self/status), in kB.
std::map<std::string, unsigned long long> KilobyteTable(const char* path) {
  std::map<std::string, unsigned long long> table;
  std::istringstream lines(ReadWholeFile(path));
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // strtoull skips the blanks after the colon and stops at the unit: "MemTotal:  16000000 kB"
    // stores 16000000. A line whose value is no number, as some in /proc/self/status, stores 0.
    table[line.substr(0, colon)] = std::strtoull(line.c_str() + colon + 1, nullptr, 10);
  }
  return table;
}

void WriteMemory(Report& report) {
  auto memory = KilobyteTable("/proc/meminfo");
  auto process = KilobyteTable("/proc/self/status");
  // Looking up a missing name in the map yields 0, so this also covers an unreadable file. It
  // comes before the section heading and keeps the division below from having a zero divisor.
  if (memory["MemTotal"] == 0) return;
  // The application address range of the platform's system information.
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  // The highest address is itself usable, so 1 is added to get a size in bytes.
  const unsigned long long virtualBytes = reinterpret_cast<uintptr_t>(system.lpMaximumApplicationAddress) -
                                          reinterpret_cast<uintptr_t>(system.lpMinimumApplicationAddress) + 1;
  // From kB to bytes, to match virtualBytes; the other figures stay in kB until mb divides them by
  // 1024.
  const unsigned long long usedVirtual = process["VmSize"] << 10;
  const auto mb = [](unsigned long long kilobytes) { return static_cast<long long>(kilobytes >> 10); };
  const unsigned long long total = memory["MemTotal"], available = memory["MemAvailable"];
  report.Section(L"Memory");
  // With a total of 16000000 kB and 12000000 available, 4000000 * 100 / 16000000 gives 25 %.
  report.Put(L"\tMemory In Use:         %ld %%\n", static_cast<long>((total - available) * 100 / total));
  report.Put(L"\tTotal Physical Memory: %lld MB\n", mb(total));
  report.Put(L"\tFree Physical Memory:  %lld MB\n", mb(available));
  report.Put(L"\tTotal Paging File:     %lld MB\n", mb(memory["SwapTotal"]));
  report.Put(L"\tFree Paging File:      %lld MB\n", mb(memory["SwapFree"]));
  report.Put(L"\tTotal Virtual Memory:  %lld MB\n", static_cast<long long>(virtualBytes >> 20));
  // The comparison keeps the unsigned subtraction from wrapping around to a huge number.
  report.Put(L"\tFree Virtual Memory:   %lld MB\n",
             static_cast<long long>((virtualBytes > usedVirtual ? virtualBytes - usedVirtual : 0) >> 20));
}

void WriteGraphics(Report& report) {
  report.Section(L"Graphics");
  std::vector<MONITORINFOEXW> monitors;
  // The number of monitors collected so far is the next index to ask for, so each push_back moves
  // the loop on, and the first index that is refused ends it. The structure is cleared between the
  // calls.
  for (MONITORINFOEXW info{}; GetMonitorInfoByIndex(static_cast<int>(monitors.size()), &info); info = {}) {
    monitors.push_back(info);
  }
  report.Put(L"\tMonitors Count: %d\n", static_cast<int>(monitors.size()));
  for (size_t index = 0; index < monitors.size(); ++index) {
    const RECT& r = monitors[index].rcMonitor;
    // Right and bottom lie just outside the monitor, so a plain difference is the size: [1920 0
    // 3840 1080] gives Width: 1920, Height: 1080.
    report.Put(L"\tMonitor #%d: [%d %d %d %d], Width: %d, Height: %d%ls\n", static_cast<int>(index), r.left, r.top,
               r.right, r.bottom, std::abs(r.right - r.left), std::abs(r.bottom - r.top),
               (monitors[index].dwFlags & MONITORINFOF_PRIMARY) ? L", Primary Monitor" : L"");
  }
  HDC screen = GetDC(nullptr);
  // The monitor lines already written stay in the report; only the values that need a device
  // context are missing.
  if (!screen) return;
  const int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
  // 96 dots per inch is the unscaled setting, so a value such as 120 adds the remark.
  report.Put(L"\tBPP: %d\n\tDPI: %d, %d%ls\n", GetDeviceCaps(screen, BITSPIXEL), dpiX,
             GetDeviceCaps(screen, LOGPIXELSY), dpiX > 96 ? L" (LARGE FONTS!)" : L"");
  report.Put(L"\tPixel Width: %d, Height: %d, Diagonal Width: %d\n", GetDeviceCaps(screen, ASPECTX),
             GetDeviceCaps(screen, ASPECTY), GetDeviceCaps(screen, ASPECTXY));
  report.Put(L"\tAero Glass Composition: %d\n\tTheming: %d\n", IsCompositionEnabled() ? 1 : 0,
             IsAppThemed() ? 1 : 0);
  wchar_t profile[kMaxPath] = {};
  DWORD size = kMaxPath;
  const bool hasProfile = GetICMProfileW(screen, &size, profile) && profile[0];
  report.Text(L"\tPrimary Monitor ICM Profile: ", hasProfile ? Quoted(profile) : std::wstring(L"default sRGB"));
  // Pairs with GetDC above; a return added in between would have to release the context as well.
  ReleaseDC(nullptr, screen);
}

const wchar_t* DriveTypeText(UINT type) {
  // Indexed by the result of GetDriveTypeW, so the order is fixed: 0 is unknown, 3 (DRIVE_FIXED)
  // fixed media, 6 a RAM disk.
  static const wchar_t* const kTexts[] = {L"Type cannot be determined!", L"The root path is invalid!",
                                          L"Removable media",            L"Fixed media",
                                          L"Remote/network drive",       L"CD-ROM drive",
                                          L"RAM disk"};
  return type < 7 ? kTexts[type] : L"GetDriveType failed!";
}

// The volumes that hold files: those on a block device and the network ones, each root once.
std::vector<kp::MountedVolume> StorageVolumes() {
  std::vector<kp::MountedVolume> volumes;
  std::set<std::wstring> seen;
  for (const kp::MountedVolume& volume : kp::CurrentMountedVolumes()) {
    if (!volume.block_device && volume.drive_type != DRIVE_REMOTE) continue;
    // insert reports whether the root was new, so of several mounts on one root the first is kept,
    // and the order of the mount list is preserved.
    if (seen.insert(volume.root).second) volumes.push_back(volume);
  }
  return volumes;
}

void WriteDrives(Report& report) {
  report.Section(L"Drives");
  for (const kp::MountedVolume& volume : StorageVolumes()) {
    report.Put(L"\t%ls, %ls", volume.root.c_str(), DriveTypeText(GetDriveTypeW(volume.root.c_str())));
    ULARGE_INTEGER available{}, total{}, free{};
    // Available is what the current user may still use, and can be less than Free, which counts
    // all unused space. When the query fails, the line ends after the drive type. Bytes become MB
    // by the shift of 20.
    if (GetDiskFreeSpaceExW(volume.root.c_str(), &available, &total, &free)) {
      report.Put(L", Available: %llu, Total: %llu, Free: %llu MB", static_cast<unsigned long long>(available.QuadPart >> 20),
                 static_cast<unsigned long long>(total.QuadPart >> 20),
                 static_cast<unsigned long long>(free.QuadPart >> 20));
    }
    report.Put(L"\n");
  }
}

void WriteDirectories(Report& report) {
  report.Section(L"Directories");
  wchar_t path[kMaxPath + 1] = {};
  const DWORD temp = GetTempPathW(kMaxPath + 1, path);
  // On success the length excludes the terminator; when the buffer is too small it is the size
  // needed. The upper bound thus rejects a path that was not stored. The same holds for the next
  // call, which reuses the buffer.
  if (temp > 0 && temp <= kMaxPath) report.Text(L"\tTemp Path: ", path);
  const UINT system = GetWindowsDirectoryW(path, kMaxPath + 1);
  if (system > 0 && system <= kMaxPath) report.Text(L"\tWindows Directory: ", path);
  char current[kMaxPath + 1];
  if (getcwd(current, sizeof current)) report.Text(L"\tCurrent Directory: ", Wide(current));
}

// The files mapped into the process from disk: the program and its shared libraries.
std::vector<std::string> LoadedModules() {
  std::vector<std::string> modules;
  std::set<std::string> seen;
  std::istringstream lines(ReadWholeFile("/proc/self/maps"));
  for (std::string line; std::getline(lines, line);) {
    // The path is the last field of a line, and the first blank followed by a slash marks its
    // start. Taking the rest of the line keeps blanks inside the path. Anonymous memory and
    // entries such as [heap] have no slash there and are skipped, as are deleted files, whose path
    // no longer leads to the mapped file.
    const size_t slash = line.find(" /");
    if (slash == std::string::npos || line.find(" (deleted)") != std::string::npos) continue;
    const std::string path = line.substr(slash + 1);
    // A file is usually mapped in several segments, each with its own line; the set lets it
    // through once, in the order of first appearance. Any mapped file counts, not just code.
    if (seen.insert(path).second && modules.size() < kMaxModules) modules.push_back(path);
  }
  return modules;
}

void WriteModules(Report& report, const CFileCrc32& crc) {
  const std::vector<std::string> modules = LoadedModules();
  if (modules.empty()) return;
  report.Section(L"Modules");
  report.Put(L"\tModules Count: %d\n", static_cast<int>(modules.size()));
  for (const std::string& module : modules) {
    const std::wstring path = Wide(module);
    report.Put(L"\t%ls\n\t\tCRC: %08X", path.c_str(), crc.ComputeFileCrc(path.c_str()));
    const std::wstring version = FileVersion(path);
    // The empty end text keeps the line open, since the line end follows below whether or not
    // there is a version.
    if (!version.empty()) report.Text(L", File Version: ", version, L"");
    report.Put(L"\n");
  }
}

void WriteFiles(Report& report, const CFileCrc32& crc, const SystemReportSources& sources) {
  report.Section(L"Files");
  // The path given by the caller takes precedence; its folder is the one listed, so it needs a
  // slash. Without one the section stays empty.
  const std::wstring program = sources.programPath.empty() ? ProgramPath() : sources.programPath;
  const size_t slash = program.rfind(L'/');
  if (slash == std::wstring::npos) return;
  const std::wstring folder = program.substr(0, slash + 1);
  DIR* listing = opendir(kp::WideToUtf8(folder).c_str());
  if (!listing) return;
  // readdir returns names in no particular order; the set sorts them, which makes two reports easy
  // to compare.
  std::set<std::wstring> names;
  while (const dirent* entry = readdir(listing)) names.insert(Wide(entry->d_name));
  closedir(listing);
  for (const std::wstring& name : names) {
    const std::wstring path = folder + name;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // Drops subfolders, along with the "." and ".." entries that readdir delivers, and files that
    // have vanished since the listing.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    report.Put(L"\t%ls\n\t\tCRC: %08X, Attr:0x%X", name.c_str(), crc.ComputeFileCrc(path.c_str()), attributes);
    const std::wstring version = FileVersion(path);
    if (!version.empty()) report.Text(L", File Version: ", version, L"");
    report.Put(L"\n");
  }
}

// The text as UTF-16LE code units.
std::u16string Utf16(const std::wstring& text) {
  std::u16string units;
  for (wchar_t c : text) {
    const char32_t point = static_cast<char32_t>(c);
    // wchar_t holds a whole code point on this platform, so those above 0xFFFF need two units. For
    // 0x1F600 the remainder is 0xF600: its upper bits, 0x3D, give 0xD83D, and its lower ten,
    // 0x200, give 0xDE00.
    if (point > 0xFFFF) {
      units.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
    } else {
      if (point == L'\n') units.push_back(u'\r');
      units.push_back(static_cast<char16_t>(point));
    }
  }
  return units;
}

}  // namespace

std::wstring BuildSystemReport(const SystemReportSources& sources) {
  Report report;
  // One CRC object serves both sections that print checksums.
  const CFileCrc32 crc;
  WriteGeneral(report, sources);
  WriteOperatingSystem(report);
  WriteCpu(report);
  WriteMemory(report);
  WriteGraphics(report);
  WriteDrives(report);
  WriteDirectories(report);
  WriteModules(report, crc);
  WriteFiles(report, crc, sources);
  return report.text;
}

BOOL WriteReportFile(const wchar_t* path, const std::wstring& text) {
  // Binary mode, as the line ends are already converted and the bytes must reach the file
  // unchanged.
  FILE* file = std::fopen(kp::WideToUtf8(path).c_str(), "wb");
  if (!file) return FALSE;
  // The byte order mark comes first and is stored as FF FE, from which readers recognise UTF-16LE.
  const std::u16string units = u"\uFEFF" + Utf16(text);
  std::string bytes;
  for (char16_t unit : units) {
    // Low byte first by arithmetic, so the result does not depend on the byte order of the
    // machine.
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write. Its result counts
  // too, because buffered data may fail to reach the disk only then.
  return std::fclose(file) == 0 && written ? TRUE : FALSE;
}

void SendSupportMail(HWND parent, const char* recipient, const char* subject, BOOL withSystemInfo,
                     const char* displayName, const SystemReportSources& sources) {
  const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  BOOL sent = FALSE;
  if (!withSystemInfo) {
    // A null attachment makes a message without any file.
    sent = SendMailWithAttachment(parent, recipient, subject, nullptr, nullptr, nullptr);
  } else {
    wchar_t folder[kMaxPath + 1] = {}, file[kMaxPath + 1] = {};
    const DWORD length = GetTempPathW(kMaxPath + 1, folder);
    if (length == 0 || length > kMaxPath || !GetTempFileNameW(folder, L"KLU", 0, file)) {
      // Nothing restores the cursor automatically, so each early return has to do it.
      SetCursor(previous);
      return;
    }
    if (!WriteReportFile(file, BuildSystemReport(sources))) {
      // A failed write can leave a partial file behind.
      DeleteFileW(file);
      SetCursor(previous);
      return;
    }
    sent = SendMailWithAttachment(parent, recipient, subject, nullptr, file, displayName);
    // The file can go at once, although the mail program may read its attachment later: the mail
    // sender has attached its own link or copy, made in a private folder and kept until the
    // application exits.
    DeleteFileW(file);
  }
  // Before the message box, so that it does not appear under the wait cursor.
  SetCursor(previous);
  if (!sent) AppMessageBoxId(parent, kMailFailed, MB_OK, -1);
}
