// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving the options: the defaults written to an empty hive and read back with the
// sqlite3 program, clamping of stored values, paths kept relative to the home folder, "Load
// Default Settings", and the cache store path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kba/kim_info.h"
#include "kba/kim_settings.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/settings_files/registry_file.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// The registry root each test runs under. HiveValues cuts its length off the paths it reads, and
// both the LIKE pattern there and the key paths in the settings-file tests spell the same text out
// again, so a change here has to be made in those places too.
constexpr char kRoot[] = "Software\\KELVO\\Kelvo Lumiva 13";

// HOME has to be set. The tests build their expected paths from it, because %USERPROFILE% in a
// stored path stands for this folder.
std::wstring Home() { return kp::Utf8ToWide(std::getenv("HOME")); }

// Every value below the root as the sqlite3 program reads the hive: "Key\Name" -> DWORD as
// decimal text, strings as their text.
std::map<std::string, std::string> HiveValues() {
  // Reading the hive through a separate program checks what was really stored, without relying on
  // the registry functions under test. XDG_CONFIG_HOME has to be set for the path to be built.
  const std::string db = std::string(std::getenv("XDG_CONFIG_HOME")) + "/kelvo/registry.db";
  // The recursive part starts at the keys whose parent is 1 and joins names with backslashes on
  // the way down. The data is fetched as hex, so a line break or a '|' inside a value cannot upset
  // the parsing by line and separator below.
  const std::string query =
      "WITH RECURSIVE p(id, path) AS (SELECT id, name FROM keys WHERE parent = 1 UNION ALL "
      "SELECT k.id, p.path || '\\' || k.name FROM keys k JOIN p ON k.parent = p.id) "
      "SELECT p.path || '\\' || v.name, v.type, hex(v.data) FROM key_values v JOIN p ON v.key = p.id "
      "WHERE p.path LIKE 'Software\\KELVO\\Kelvo Lumiva 13%';";
  const std::string command = "sqlite3 -separator '|' '" + db + "' \"" + query + "\"";
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::map<std::string, std::string> values;
  // EXPECT_NE only records the failure and carries on, and a function that returns a value cannot
  // use ASSERT_NE, so the null pipe needs its own way out.
  if (!pipe) return values;
  // A row has to fit in 8191 characters: fgets would hand a longer one over in pieces, each of
  // which would be parsed as a row of its own.
  char line[8192];
  // One more than the root's length, to drop the backslash after it as well: the root has 30
  // characters, so "Software\KELVO\Kelvo Lumiva 13\Preferences\Viewer\Loop" is cut at 31 and
  // becomes "Preferences\Viewer\Loop".
  const size_t prefix = std::string(kRoot).size() + 1;
  while (fgets(line, sizeof line, pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // The row is path, type and hex. The first two separators are taken as the field borders, so
    // the names of keys and values must not contain '|'.
    const size_t first = text.find('|'), second = text.find('|', first + 1);
    const std::string name = text.substr(prefix, first - prefix);
    const int type = std::stoi(text.substr(first + 1, second - first - 1));
    const std::string hex = text.substr(second + 1);
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    // 4 is REG_DWORD and 1, below, is REG_SZ.
    if (type == 4) {
      uint32_t value = 0;
      // The number is stored with its lowest byte first, so it is put together from byte 3 down:
      // hex 2C010000 gives 0x0000012C, "300". The cast to a signed type on the next line makes
      // FFFFFFFF read "-1".
      for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
      values[name] = std::to_string(static_cast<int32_t>(value));
    } else if (type == 1) {
      std::wstring wide;
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Each character is two bytes, low byte first: 4B00 is 'K'. Without the casts to uint8_t a
        // byte of 0x80 or more could be sign-extended and spoil the upper bits.
        const wchar_t c = static_cast<wchar_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
        if (c == 0) break;
        wide += c;
      }
      values[name] = kp::WideToUtf8(wide);
    } else {
      // Data of other types is not decoded. The type number alone lets a test check that a value
      // exists and how it was stored, as with the "type 3" expected for a binary value.
      values[name] = "type " + std::to_string(type);
    }
  }
  // A failed sqlite3 run shows up here as a non-zero exit status; otherwise it would only look
  // like an empty hive.
  EXPECT_EQ(0, pclose(pipe));
  return values;
}

// The runtime is started once for all tests of the suite, while the registry tree is emptied
// before each one, so no test sees values stored by another. The root must be set before the
// delete, since the null arguments name no key of their own.
class OptionsLoader : public testing::Test {
 protected:
  static void SetUpTestSuite() { KbaInit(); }
  static void TearDownTestSuite() { KbaDone(); }
  void SetUp() override {
    KbaSetRegRoot(kRoot);
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
};

TEST_F(OptionsLoader, AnEmptyHiveLoadsTheDefaultsAndSaveWritesThem) {
  // Set before loading, so that the 93 expected below can only be found if the default is asked of
  // the bitmap core and is not a constant of the options.
  KimSetDefaultJpegQuality(93);
  CKluCoordinator options;
  options.Load();
  // Loading must leave neither change mask with a bit set, or the next apply would treat freshly
  // loaded values as changes. Or-ing the two checks both at once.
  EXPECT_EQ(0u, options.ChangeMask | options.ChangeMask2);
  // Given without a closing slash but expected with one, both in the plain value and in the
  // relative one, where the home folder is replaced by %USERPROFILE%.
  options.SetDataFolder((Home() + L"/Documents/KLU13").c_str());
  options.Save();
  const std::map<std::string, std::string> hive = HiveValues();
  const std::string data = kp::WideToUtf8(Home()) + "/.local/share";
  const std::pair<const char*, std::string> expected[] = {
      {"Preferences\\General\\NavigatorShowTimelineIndexingMessage", "0"},
      {"Preferences\\General\\HideGalButtons", "1"},
      {"Preferences\\General\\ToolBarSaturation", "100"},
      {"Preferences\\General\\UIColorTheme", "3"},
      {"Preferences\\General\\ImageQuality", "3"},
      {"Preferences\\General\\DefaultJPEGQuality", "93"},  // the bitmap core's default
      {"Preferences\\General\\FilterPreviewTimer", "300"},
      {"Preferences\\General\\IgnoreSymbolicLinks", "1"},
      {"Preferences\\General\\BrowserToolTipDelay", "500"},
      {"Preferences\\General\\BrowseStatusBarString",
       "{NAME#S:\".\"}{EXT#S:\" - \"}{ET#S}{F#P:\"F\"#S}{ISO#P:\"ISO \"#S}{FL#P:\"f=\"#S}"},
      {"Preferences\\Formats\\DisplayAllFiles", "1"},
      {"Preferences\\Thumbnails\\SizeX", "160"},
      {"Preferences\\Thumbnails\\SizeY", "120"},
      {"Preferences\\Thumbnails\\ShowInfo", "0"},
      {"Preferences\\Cache\\CacheSize", "50000"},
      {"Preferences\\Cache\\CacheFormat", "0"},
      {"Preferences\\Cache\\CacheCompression", "75"},
      {"Preferences\\Cache\\CacheEnabled", "1"},
      {"Preferences\\Cache\\CachePathEx", kp::WideToUtf8(Home()) + "/.cache/kelvo/"},
      {"Preferences\\Cache\\CachePathExRel", "%USERPROFILE%/.cache/kelvo/"},
      {"Preferences\\Folders\\DataFolder", kp::WideToUtf8(Home()) + "/Documents/KLU13/"},
      {"Preferences\\Folders\\DataFolderRel", "%USERPROFILE%/Documents/KLU13/"},
      {"Preferences\\Viewer\\Loop", "1"},
      {"Preferences\\Viewer\\PlayAudio", "1"},
      {"Preferences\\Editor\\ScratchMaxUsageForUndoInMB", "2048"},
      {"Preferences\\Editor\\EditorBkColor", std::to_string(0x737373)},
      {"Preferences\\Editor\\EditorCropDarkenAlpha", "128"},
      {"Preferences\\Editor\\TranspCol1", std::to_string(0xC0C0C0)},
      {"Preferences\\Editor\\TranspGrid", "8"},
      {"Preferences\\FileTypes\\Shell", "1"},
      {"Preferences\\Filter\\ApplyOnAllPages", "1"},
      {"Preferences\\Blowouts\\ShowUnderExposure", "1"},
      {"Preferences\\Certificate\\CheckRevoked", "1"},
      {"Preferences\\RAW\\Interpolation", "0"},  // absent: the older flag, off
      {"Preferences\\RAW\\UseDNGDemosaic", "1"},
  };
  // The table is only a sample of what is saved; the size check after the loop covers the rest by
  // number. ASSERT_NE leaves the test before a missing entry would be dereferenced.
  for (const auto& [name, value] : expected) {
    const auto found = hive.find(name);
    ASSERT_NE(found, hive.end()) << name;
    EXPECT_EQ(value, found->second) << name;
  }
  EXPECT_EQ(hive.end(), hive.find("Preferences\\Folders\\BrowserStartupFolder")) << "empty: not written";
  EXPECT_GT(hive.size(), 120u);
}

TEST_F(OptionsLoader, StoredValuesAreClampedAndDiscardedWhereTheTablesSay) {
  // Values outside their range, of two kinds. Some are moved to the nearest limit: SizeX 1000 to
  // 320, SizeY 10 to 48, the alpha 300 to 255, the timer 5 to 10, CacheSize 5 to 1000. Others are
  // dropped, such as CacheFormat 30, which takes the quality 10 with it and leaves the default 75.
  const struct {
    const wchar_t* key;
    const wchar_t* name;
    int stored;
  } stored[] = {
      {L"Preferences\\Thumbnails", L"SizeX", 1000},          {L"Preferences\\Thumbnails", L"SizeY", 10},
      {L"Preferences\\Editor", L"EditorCropDarkenAlpha", 300}, {L"Preferences\\General", L"ImageQuality", 9},
      {L"Preferences\\General", L"FilterPreviewTimer", 5},   {L"Preferences\\Cache", L"CacheFormat", 30},
      {L"Preferences\\Cache", L"CacheCompression", 10},      {L"Preferences\\Cache", L"CacheSize", 5},
      {L"Preferences\\Editor", L"EditorBkColor", 0x808080},  {L"Preferences\\RAW", L"HQInterpolate", 7},
      {L"Preferences\\General", L"TransferAuxFiles", 0},
  };
  // Written straight to the registry and not through the setters, so that loading is the step that
  // has to correct them.
  for (const auto& value : stored) KbaSaveRegIntW(value.key, value.name, value.stored, 0);
  // Names a file that must not exist: the converter path is expected to come back empty.
  KbaSaveRegStringW(L"Preferences\\RAW", L"DNGConverter", (Home() + L"/deleted-converter").c_str(), 0);
  CKluCoordinator options;
  options.Load();
  EXPECT_EQ(320, options.GetThumbSizeX());
  EXPECT_EQ(48, options.GetThumbSizeY());
  EXPECT_EQ(255, options.GetEditorCropDarkenAlpha());
  EXPECT_EQ(3, options.GetImageQuality());
  EXPECT_EQ(10, options.GetFilterPreviewTimer());
  EXPECT_EQ(0, options.GetCacheFormat()) << "a format other than 0 and 90 is ignored with its quality";
  EXPECT_EQ(75, options.GetCacheCompression());
  EXPECT_EQ(1000, options.GetCacheSize(TRUE));
  // The stored 0x808080 gives neither itself nor the default 0x737373 but a third grey, so this
  // one value is replaced on loading.
  EXPECT_EQ(0x7B7B7Bu, options.GetEditorBkColor());
  // No Interpolation value is stored here, so the older HQInterpolate flag decides. Its 7 counts
  // as on and becomes 1.
  EXPECT_EQ(1, options.GetInterpolation());
  EXPECT_STREQ(L"", options.GetDngConverterPath());
  EXPECT_FALSE(options.bTransferAuxFiles);
  EXPECT_TRUE(options.bIgnoreSymbolicLinks) << "each flag is its own value";
  // Correcting stored values on loading does not count as a change either.
  EXPECT_EQ(0u, options.ChangeMask | options.ChangeMask2);
  // The lower limit. The value has to be read back as signed: taken as unsigned, -5 would be a
  // huge number and end at 255 instead of 0.
  KbaSaveRegIntW(L"Preferences\\Editor", L"EditorCropDarkenAlpha", -5, 0);
  CKluCoordinator again;
  again.Load();
  EXPECT_EQ(0, again.GetEditorCropDarkenAlpha());
}

TEST_F(OptionsLoader, RelativePathsResolveAgainstTheHomeFolder) {
  struct Case {
    const wchar_t* plain;
    const wchar_t* rel;
    bool found;
    std::wstring path;
  };
  // The relative value wins when both exist: the first case finds the present home folder although
  // the plain value still names /old/home. The plain value counts only when there is no relative
  // one, as in the fourth case.
  const Case cases[] = {
      {L"/old/home/Documents/KLU13", L"%USERPROFILE%/Documents/KLU13", true, Home() + L"/Documents/KLU13"},
      {L"/srv/photos", L"/srv/photos", true, L"/srv/photos"},
      {L"/srv/photos", L"%APPDATA%/photos", false, L""},  // another word fails despite the plain value
      {L"/srv/only-plain", nullptr, true, L"/srv/only-plain"},
      {nullptr, nullptr, false, L""},
  };
  for (const Case& c : cases) {
    // A null text must leave nothing of the previous case behind. If the third case's
    // %APPDATA%/photos were still stored, the fourth would fail instead of falling back on its
    // plain path.
    KbaSaveRegStringW(L"Preferences\\Folders", L"DataFolder", c.plain, 0);
    KbaSaveRegStringW(L"Preferences\\Folders", L"DataFolderRel", c.rel, 0);
    // Filled beforehand to show that a failed read empties the path and does not leave the
    // caller's old text in it.
    std::wstring path = L"left over";
    EXPECT_EQ(c.found, ReadRegPath(L"Preferences\\Folders", L"DataFolder", path)) << (c.rel ? c.rel : L"-");
    EXPECT_EQ(c.path, path);
  }
  WriteRegPath(L"Preferences\\Folders", L"DataFolder", nullptr);
  std::wstring path;
  EXPECT_FALSE(ReadRegPath(L"Preferences\\Folders", L"DataFolder", path)) << "a null path deletes both values";
}

TEST_F(OptionsLoader, LoadDefaultSettingsKeepsOnlyTheCacheAndFilePanelKeys) {
  KbaSaveRegIntW(L"Preferences\\General", L"UIColorTheme", 1, 0);
  KbaSaveRegIntW(L"Preferences\\Cache", L"CacheSize", 2000, 0);
  KbaSaveRegIntW(L"Preferences\\FClient", L"Columns", 4, 0);
  // The same value can hold the path of a settings file, so only the exact words "Load Default
  // Settings" may set off the reset; other text returns false.
  KbaSaveRegStringW(L"Preferences", L"LoadSettingsAtStartup", L"Some other text", 0);
  EXPECT_FALSE(ApplyLoadDefaultSettings());
  KbaSaveRegStringW(L"Preferences", L"LoadSettingsAtStartup", L"Load Default Settings", 0);
  ASSERT_TRUE(ApplyLoadDefaultSettings());
  CKluCoordinator options;
  options.Load();
  // The stored 1 is gone and the default 3 is back, while the cache size and the FClient value
  // below keep what was stored.
  EXPECT_EQ(3, options.GetUIColorTheme());
  EXPECT_EQ(2000, options.GetCacheSize(TRUE));
  EXPECT_EQ(4, KbaLoadRegIntW(L"Preferences\\FClient", L"Columns", 0, 0, 0, 0));
}

TEST_F(OptionsLoader, LabelsStopAtTheFirstEmptyName) {
  KbaSaveRegIntW(L"Preferences\\Info", L"LabelsValid", 5, 0);
  KbaSaveRegStringW(L"Preferences\\Info", L"Label0", L"Keep", 0);
  KbaSaveRegIntW(L"Preferences\\Info", L"LabelColor0", 0x00FF00, 0);
  KbaSaveRegStringW(L"Preferences\\Info", L"Label1", L"Print", 0);
  // Label2 is left out on purpose. Reading ends at that gap, so this label stays unread although
  // LabelsValid is 5.
  KbaSaveRegStringW(L"Preferences\\Info", L"Label3", L"Never read", 0);
  CKluCoordinator options;
  options.Load();
  sLabelInfo table[kInfoMaxLabels]{};
  // The count goes in as the number of entries the table can take. It is set again before the
  // later call, which must not depend on what this one left in it.
  int count = kInfoMaxLabels;
  ASSERT_TRUE(options.GetLabelInfo(&count, table));
  EXPECT_STREQ(L"Keep", table[0].name);
  EXPECT_EQ(0x00FF00u, table[0].color);
  EXPECT_STREQ(L"Print", table[1].name);
  EXPECT_STREQ(L"", table[2].name);
  EXPECT_STREQ(L"", table[3].name);
  // With the first name empty, reading ends at once although Label1 is still stored, and the
  // built-in labels take the place of the whole list.
  KbaSaveRegStringW(L"Preferences\\Info", L"Label0", L"", 0);
  CKluCoordinator builtin;
  builtin.Load();
  sLabelInfo defaults[kInfoMaxLabels]{};
  int default_count = kInfoMaxLabels;
  ASSERT_TRUE(KimInfoGetDefaultLabelInfo(&default_count, defaults));
  count = kInfoMaxLabels;
  ASSERT_TRUE(builtin.GetLabelInfo(&count, table));
  EXPECT_STREQ(defaults[0].name, table[0].name);
}

TEST_F(OptionsLoader, TheCacheStoreLiesInTheCacheFolder) {
  CKluCoordinator options;
  wchar_t path[MAX_PATH];
  // Without a cache folder there is no store path at all, not a bare "/KLUCache.dat" in the root
  // folder.
  options.SetCachePathEx(L"");
  options.GetCacheStorePath(path, MAX_PATH);
  EXPECT_STREQ(L"", path);
  options.SetCachePathEx(L"/var/cache/kelvo");
  options.GetCacheStorePath(path, MAX_PATH);
  EXPECT_STREQ(L"/var/cache/kelvo/KLUCache.dat", path);
  // Eight characters hold seven and the closing zero, so the path is cut to "/var/ca" and still
  // ends properly.
  wchar_t small[8];
  options.GetCacheStorePath(small, 8);
  EXPECT_STREQ(L"/var/ca", small);
}

TEST_F(OptionsLoader, UserApplicationsAreRenumberedAndRepeatedNamesDropped) {
  const wchar_t* key = L"Preferences\\UserApps";
  struct Stored {
    int id;
    const wchar_t* name;
  };
  // Names are compared without regard to case, so the second entry repeats the first and is
  // dropped. The others are numbered from 1 in stored order: 7 becomes 1, 3 becomes 2 and 12
  // becomes 3.
  const Stored stored[] = {{7, L"Darkroom"}, {9, L"DARKROOM"}, {3, L"Printer tool"}, {12, L"Mailer"}};
  KbaSaveRegIntW(key, L"AppCount", 4, 0);
  for (int n = 0; n < 4; ++n) {
    KbaSaveRegIntW(key, (L"App" + std::to_wstring(n) + L"ID").c_str(), stored[n].id, 0);
    KbaSaveRegStringW(key, (L"App" + std::to_wstring(n) + L"Name").c_str(), stored[n].name, 0);
    KbaSaveRegStringW(key, (L"App" + std::to_wstring(n) + L"Path").c_str(), L"/usr/bin/tool", 0);
  }
  // jpg names the dropped repeat, an unknown id and, twice, the printer tool; png only the
  // repeat; tif has a broken list after its first id; "stale" is never listed in ExtCount.
  const wchar_t* extensions[][2] = {{L"jpg", L"9;5;3;3;7;"}, {L"png", L"9;"}, {L"tif", L"12;x;7;"}};
  KbaSaveRegIntW(key, L"ExtCount", 3, 0);
  for (int n = 0; n < 3; ++n) {
    KbaSaveRegStringW(key, (L"Ext" + std::to_wstring(n)).c_str(), extensions[n][0], 0);
    // An extension takes two values: ExtN holds its name, and a value of that name holds the ids
    // of its applications, each followed by a semicolon.
    KbaSaveRegStringW(key, extensions[n][0], extensions[n][1], 0);
  }
  KbaSaveRegStringW(key, L"stale", L"1;", 0);
  CKluCoordinator options;
  options.Load();
  CUserAppList apps;
  options.GetUserApps(apps);
  ASSERT_EQ(apps.Apps().size(), 3u);
  EXPECT_EQ(apps.Apps()[1].id, 2u);
  EXPECT_EQ(apps.Apps()[1].name, L"Printer tool");

  options.Save();
  std::map<std::string, std::string> saved;
  const std::string prefix = "Preferences\\UserApps\\";
  for (const auto& [name, value] : HiveValues()) {
    if (name.rfind(prefix, 0) == 0) saved[name.substr(prefix.size())] = value;
  }
  // For jpg, "9;5;3;3;7;" loses the dropped 9, the unknown 5 and the second 3, and the rest is
  // renumbered to "2;1;". For tif, reading stops at the x, so 7 is lost and 12 becomes "3;". With
  // no application left, png goes, and tif moves up from Ext2 to Ext1.
  const std::map<std::string, std::string> expected = {
      {"AppCount", "3"},       {"App0ID", "1"},   {"App0Name", "Darkroom"},   {"App0Path", "/usr/bin/tool"},
      {"App1ID", "2"},         {"App1Name", "Printer tool"},                  {"App1Path", "/usr/bin/tool"},
      {"App2ID", "3"},         {"App2Name", "Mailer"},                        {"App2Path", "/usr/bin/tool"},
      {"ExtCount", "2"},       {"Ext0", "jpg"},   {"jpg", "2;1;"},            {"Ext1", "tif"},
      {"tif", "3;"}};
  // The whole key is compared, so saving must also remove what it no longer needs: the values of
  // the fourth application, png and the unlisted "stale".
  EXPECT_EQ(saved, expected);
}

// Writes the text as a settings file: UTF-16 with its byte-order mark, or 8-bit.
std::string WriteSettingsFile(const std::string& name, const std::wstring& text, bool unicode) {
  const std::filesystem::path path = kelvo::test::MakeTempDir("settings") / name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (unicode) {
    std::fputs("\xFF\xFE", file);
    for (const wchar_t c : text) {
      // Low byte first, to match the byte-order mark. Only 16 bits of each character are written,
      // so the texts must keep to characters up to U+FFFF.
      std::fputc(static_cast<int>(c & 0xFF), file);
      std::fputc(static_cast<int>((c >> 8) & 0xFF), file);
    }
  } else {
    std::fputs(kp::WideToUtf8(text).c_str(), file);
  }
  std::fclose(file);
  return path.string();
}

// Only stores the request. The import itself happens in the next Load, which also clears the
// value, so each further import has to be requested again.
void RequestImport(const std::string& path) {
  KbaSaveRegStringW(L"Preferences", L"LoadSettingsAtStartup", kp::Utf8ToWide(path).c_str(), 0);
}

TEST_F(OptionsLoader, ASettingsFileChosenForThisStartIsImportedOnce) {
  const std::wstring key = L"HKEY_CURRENT_USER\\Software\\KELVO\\Kelvo Lumiva 13";
  // The file holds one example of each form that is accepted: a dword in hex digits, a string with
  // escaped quotes and backslashes, hex data continued after a closing backslash, and the key's
  // default value as @. The hex list is UTF-16 text, "/a" and "/b", each ended by a zero, with one
  // more zero to end the list.
  RequestImport(WriteSettingsFile(
      "saved.reg",
      L"Windows Registry Editor Version 5.00\r\n\r\n[" + key + L"\\Preferences\\General]\r\n"
          L"\"UIColorTheme\"=dword:00000001\r\n\"KDASkin\"=\"Dark \\\"night\\\" \\\\ skin\"\r\n"
          L"\"8bfPluginPathList\"=hex:2f,00,61,00,00,00,2f,00,\\\r\n  62,00,00,00,00,00\r\n\r\n[" +
          key + L"\\Preferences\\Viewer]\r\n\"BackgroundColor\"=dword:00102030\r\n@=\"default\"\r\n"
          L"\"Blob\"=hex:01,02,\\\r\n  03\r\n\r\n;CRC32:0badf00d\r\n",
      true));
  CKluCoordinator options;
  options.Load();
  EXPECT_EQ(options.GetUIColorTheme(), 1);
  EXPECT_EQ(options.strKDASkin, L"Dark \"night\" \\ skin");
  EXPECT_EQ(options.GetViewerBackgroundColor(), 0x102030u);
  EXPECT_EQ(SplitPathList(options.GetPluginPathList()), (std::vector<std::wstring>{L"/a", L"/b"}));
  const std::map<std::string, std::string> values = HiveValues();
  // The default value has an empty name, so its path in the map ends with the backslash.
  EXPECT_EQ(values.at("Preferences\\Viewer\\"), "default");
  EXPECT_EQ(values.at("Preferences\\Viewer\\Blob"), "type 3");
  // The emptied request is what keeps the file from being imported again at the next start.
  EXPECT_EQ(values.at("Preferences\\LoadSettingsAtStartup"), "");
  BYTE blob[8] = {};
  // Goes in as the size of the buffer and comes back as the number of bytes stored, here 3.
  DWORD length = sizeof blob;
  ASSERT_TRUE(KbaLoadRegBYTEArrayW(L"Preferences\\Viewer", L"Blob", blob, &length, 0));
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(blob[2], 3);

  // A file of an earlier version, in either form, lands in the current tree.
  struct Earlier {
    std::wstring text;
    bool unicode;
    const wchar_t* skin;
  };
  const Earlier earlier[] = {
      {L"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\KELVO\\Kelvo Lumiva 12\\Preferences\\General]\r\n"
       L"\"KDASkin\"=\"plain\"\r\n",
       false, L"plain"},
      {L"Windows Registry Editor Version 5.00\r\n\r\n"
       L"[HKEY_CURRENT_USER\\Software\\KELVO\\Kelvo Lumiva 11\\Preferences\\General]\r\n\"KDASkin\"=\"eleven\"\r\n",
       true, L"eleven"},
  };
  for (const Earlier& file : earlier) {
    RequestImport(WriteSettingsFile("old.reg", file.text, file.unicode));
    options.Load();
    EXPECT_EQ(options.strKDASkin, file.skin);
  }
}

TEST_F(OptionsLoader, SettingsWrittenByTheExportAreLoadedBackAtStart) {
  const std::wstring skin = L"two\r\nlines\nand a \"quote\" \\ end";
  KbaSaveRegStringW(L"Preferences\\General", L"KDASkin", skin.c_str(), 0);
  KbaSaveRegIntW(L"Preferences\\General", L"UIColorTheme", 1, 0);
  const std::string path = (kelvo::test::MakeTempDir("export") / "settings.reg").string();
  ASSERT_TRUE(ExportRegistryToFile(HKEY_CURRENT_USER, kp::Utf8ToWide(kRoot).c_str(), kp::Utf8ToWide(path).c_str()));
  // Both values are changed after the export, so the old ones can only come back through the
  // import.
  KbaSaveRegStringW(L"Preferences\\General", L"KDASkin", L"other", 0);
  KbaSaveRegIntW(L"Preferences\\General", L"UIColorTheme", 2, 0);
  RequestImport(path);
  CKluCoordinator options;
  options.Load();
  // A lone line feed is stored as a line break, so it comes back as CR LF.
  EXPECT_EQ(options.strKDASkin, L"two\r\nlines\r\nand a \"quote\" \\ end");
  EXPECT_EQ(options.GetUIColorTheme(), 1);
  EXPECT_EQ(LoadRegString(L"Preferences", L"LoadSettingsAtStartup", L"x"), L"");
}

TEST_F(OptionsLoader, ASettingsFileBringsNoFilesToDeleteAtExit) {
  // An entry of the user's own, under the same name "0" that the file uses. The file may neither
  // replace it nor add its "1", yet its other key is still imported: the theme becomes 1.
  KbaSaveRegStringW(L"OnExit\\Delete", L"0", L"/tmp/own", 0);
  const std::wstring key = L"HKEY_CURRENT_USER\\Software\\KELVO\\Kelvo Lumiva 13";
  RequestImport(WriteSettingsFile("exit.reg",
                                  L"Windows Registry Editor Version 5.00\r\n\r\n[" + key +
                                      L"\\OnExit\\Delete]\r\n\"1\"=\"/home\"\r\n\"0\"=\"/\"\r\n\r\n[" + key +
                                      L"\\Preferences\\General]\r\n\"UIColorTheme\"=dword:00000001\r\n",
                                  true));
  CKluCoordinator options;
  options.Load();
  EXPECT_EQ(options.GetUIColorTheme(), 1);
  const std::map<std::string, std::string> values = HiveValues();
  EXPECT_EQ(values.count("OnExit\\Delete\\1"), 0u);
  EXPECT_EQ(values.at("OnExit\\Delete\\0"), "/tmp/own");
}

TEST_F(OptionsLoader, ASettingsFileThatCannotBeReadWhollyChangesNothing) {
  const std::wstring tree = L"HKEY_CURRENT_USER\\Software\\KELVO\\Kelvo Lumiva 13";
  const std::wstring key = L"[" + tree + L"\\Preferences\\General]\r\n";
  const std::wstring header = L"Windows Registry Editor Version 5.00\r\n\r\n";
  const std::wstring set = L"\"UIColorTheme\"=dword:00000001\r\n";
  // Most of these texts set the theme to 1 before the faulty line, so an import that stored values
  // while still reading would be caught. The file has to be understood to its end before anything
  // is written.
  const std::pair<const char*, std::wstring> refused[] = {
      {"another tree", header + key + set + L"[HKEY_CURRENT_USER\\Software\\Other]\r\n\"X\"=\"y\"\r\n"},
      {"another product's tree", header + L"[HKEY_CURRENT_USER\\Software\\KELVO\\Other]\r\n" + set},
      {"a bad number", header + key + set + L"\"Size\"=dword:123456789\r\n"},
      {"an open string", header + key + set + L"\"Name\"=\"no end\r\n"},
      {"a typed hex value", header + key + set + L"\"Path\"=hex(2):41,00,00,00\r\n"},
      {"a deleted value", header + key + set + L"\"Stale\"=-\r\n"},
      {"a deleted key", header + key + set + L"\r\n[-" + tree + L"\\Old]\r\n"},
      {"a comment as the second line", L"Windows Registry Editor Version 5.00\r\n;note\r\n" + key + set},
      {"no header", key + set},
  };
  // Lies below the key that the "a deleted key" case asks to remove, and is looked up after the
  // loop to show that it was kept.
  KbaSaveRegIntW(L"Old\\Inner", L"Kept", 1, 0);
  for (const auto& [what, text] : refused) {
    // 2 is neither the default 3 nor the file's 1, so the check can tell an untouched value from a
    // reset one and from an imported one.
    KbaSaveRegIntW(L"Preferences\\General", L"UIColorTheme", 2, 0);
    RequestImport(WriteSettingsFile("bad.reg", text, true));
    CKluCoordinator options;
    options.Load();
    EXPECT_EQ(options.GetUIColorTheme(), 2) << what;
    // The request is cleared after a refusal too, so a bad file is not tried again at each start.
    EXPECT_EQ(LoadRegString(L"Preferences", L"LoadSettingsAtStartup", L"x"), L"") << what;
  }
  EXPECT_EQ(HiveValues().at("Old\\Inner\\Kept"), "1");
  // A file that cannot be opened is handled like a refused one: loading goes on with the stored
  // settings.
  RequestImport("/nonexistent/settings.reg");
  CKluCoordinator options;
  options.Load();
  EXPECT_EQ(options.GetUIColorTheme(), 2);
  // The same lines without the fault are taken.
  RequestImport(WriteSettingsFile("good.reg", header + key + set, true));
  options.Load();
  EXPECT_EQ(options.GetUIColorTheme(), 1);
}

}  // namespace
