// SPDX-License-Identifier: GPL-3.0-or-later
// File associations in the registry store and their mirror on the desktop: checked with
// desktop-file-validate, xdg-mime and gio launch (which starts the desktop entry's command
// line, so the program path's quoting is proven by the arguments a stand-in program gets),
// in the private XDG folders of the test; the verdicts of the association test; the
// start-up registrations of the suite's own types.
#include "klu/shell/services/file_type_registrar.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "klu/shell/services/desktop_associations.h"
#include "klu/shell/services/document_classes.h"
#include "platform/shell/change_notify.h"
#include "platform/win/registry.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPrefix[] = "KLU130.Document";
constexpr char kChoices[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

std::optional<std::string> Value(HKEY root, const std::string& key, const char* name = "") {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return std::nullopt;
  char data[1024] = {};
  DWORD size = sizeof data - 1, type = 0;
  const LSTATUS status = RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(opened);
  return status == ERROR_SUCCESS ? std::optional<std::string>(data) : std::nullopt;
}

void Set(HKEY root, const std::string& key, const char* name, const std::string& data) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr), ERROR_SUCCESS);
  RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>(data.size() + 1));
  RegCloseKey(opened);
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string DefaultFor(const std::string& mimeType) {
  return Trimmed(kelvo::test::RunProgram("/usr/bin/xdg-mime", {"query", "default", mimeType}, {{"XDG_CURRENT_DESKTOP", ""}}).out);
}

// A stand-in program in the folder; it records its arguments, one a line.
fs::path StandInProgram(const std::string& folderName) {
  const fs::path folder = kelvo::test::MakeTempDir("apps") / folderName;
  fs::create_directories(folder);
  const fs::path program = folder / "klu";
  kelvo::test::WriteFileBytes(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
  chmod(program.c_str(), 0755);
  return program;
}

class FileTypeRegistrarTest : public testing::Test {
 protected:
  void SetUp() override {
    program_ = StandInProgram("bin");
    ASSERT_TRUE(registrar_.Init(program_.c_str(), kPrefix, "Kelvo image", nullptr));
    applications_ = fs::path(std::getenv("XDG_DATA_HOME")) / "applications";
    fs::create_directories(applications_);
  }
  // A desktop entry of another program, default of the type in the user's list.
  void OtherProgramOwns(const std::string& mimeType) {
    kelvo::test::WriteFileBytes(applications_ / "other.desktop",
                                "[Desktop Entry]\nType=Application\nName=Other\nExec=true %F\nMimeType=" + mimeType +
                                    ";\n");
    kelvo::test::WriteFileBytes(MimeAppsListPath(), "[Added Associations]\nimage/gif=other.desktop;\n\n"
                                                    "[Default Applications]\n" + mimeType + "=other.desktop\n");
  }

  fs::path program_, applications_;
  CFileTypeRegistrar registrar_;
};

TEST_F(FileTypeRegistrarTest, TickedTypesOpenWithTheProgramAndUntickedOnesGoBack) {
  OtherProgramOwns("image/jpeg");
  const std::string systemPngDefault = DefaultFor("image/png");
  ASSERT_TRUE(registrar_.AssociateExtension(".JPG", 3, nullptr, FALSE));
  ASSERT_TRUE(registrar_.AssociateExtension(".jpeg", 3, nullptr, FALSE));
  ASSERT_TRUE(registrar_.AssociateExtension(".png", 6, nullptr, FALSE));

  // The registry store holds the keys as they are.
  const std::string command = "\"" + program_.string() + "\" \"%1\"";
  const std::string library = (program_.parent_path() / "KLUIcons.dll").string();
  const struct {
    std::string key;
    const char* name;
    std::string expected;
  } values[] = {
      {"Software\\Classes\\.JPG", "", "KLU130.Document.JPG"},
      {"Software\\Classes\\KLU130.Document.JPG", "", "Kelvo image"},
      {"Software\\Classes\\KLU130.Document.JPG\\DefaultIcon", "", library + ",3"},
      {"Software\\Classes\\KLU130.Document.JPG\\shell", "", "open"},
      {"Software\\Classes\\KLU130.Document.JPG\\shell\\open", "", "Open"},
      {"Software\\Classes\\KLU130.Document.JPG\\shell\\open\\command", "", command},
      {std::string(kChoices) + ".JPG", "Progid", "KLU130.Document.JPG"},
      {std::string(kChoices) + ".JPG", "Application", ""},
  };
  for (const auto& value : values) {
    EXPECT_EQ(Value(HKEY_CURRENT_USER, value.key, value.name).value_or("<none>"), value.expected) << value.key;
  }
  EXPECT_TRUE(registrar_.IsAssociated(".JPG"));

  // The desktop entry is valid, the default of the types, and starts the program with the file.
  const kelvo::test::RunResult valid = kelvo::test::RunProgram("/usr/bin/desktop-file-validate", {DesktopEntryPath()});
  EXPECT_EQ(valid.exit_code, 0) << valid.out << valid.err;
  EXPECT_EQ(Trimmed(valid.out + valid.err), "");
  EXPECT_EQ(DefaultFor("image/jpeg"), "kelvo.desktop");
  EXPECT_EQ(DefaultFor("image/png"), "kelvo.desktop");
  // While ".jpeg" stays ticked the type stays the program's; with both unticked the previous
  // default comes back, and a type that had none is left without one again.
  EXPECT_TRUE(registrar_.UnassociateExtension(".JPG", nullptr, FALSE));
  EXPECT_EQ(DefaultFor("image/jpeg"), "kelvo.desktop");
  EXPECT_TRUE(registrar_.UnassociateExtension(".jpeg", nullptr, FALSE));
  EXPECT_EQ(DefaultFor("image/jpeg"), "other.desktop");
  EXPECT_TRUE(registrar_.UnassociateExtension(".png", nullptr, FALSE));
  EXPECT_EQ(DefaultFor("image/png"), systemPngDefault);
  EXPECT_EQ(kelvo::test::ReadFileBytes(MimeAppsListPath()).find("image/png"), std::string::npos);
  EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/desktop-file-validate", {DesktopEntryPath()}).exit_code, 0);
  // The user's other lines stay.
  EXPECT_NE(kelvo::test::ReadFileBytes(MimeAppsListPath()).find("[Added Associations]\nimage/gif=other.desktop;\n"),
            std::string::npos);
  // Nothing of the program is left for ".JPG".
  EXPECT_FALSE(Value(HKEY_CURRENT_USER, "Software\\Classes\\.JPG").has_value());
  EXPECT_FALSE(Value(HKEY_CURRENT_USER, "Software\\Classes\\KLU130.Document.JPG").has_value());
  EXPECT_FALSE(Value(HKEY_CURRENT_USER, std::string(kChoices) + ".JPG", "Progid").has_value());
  EXPECT_FALSE(registrar_.IsAssociated(".JPG"));
}

TEST_F(FileTypeRegistrarTest, TheDesktopEntryStartsAProgramWhosePathNeedsQuoting) {
  // (xdg-mime cannot follow such a path; the desktop's own launcher can.)
  const fs::path program = StandInProgram("Kelvo $HOME \"x\" `id` \\ back; 'y'");
  CFileTypeRegistrar registrar;
  ASSERT_TRUE(registrar.Init(program.c_str(), kPrefix, "Kelvo image", nullptr));
  ASSERT_TRUE(registrar.AssociateExtension(".gif", 2, nullptr, FALSE));
  const kelvo::test::RunResult valid = kelvo::test::RunProgram("/usr/bin/desktop-file-validate", {DesktopEntryPath()});
  EXPECT_EQ(valid.exit_code, 0) << valid.out << valid.err;
  EXPECT_EQ(Trimmed(valid.out + valid.err), "");
  const fs::path photo = kelvo::test::MakeTempDir("photos") / "a b $x.gif";
  kelvo::test::WriteFileBytes(photo, "GIF89a");
  const kelvo::test::RunResult launched =
      kelvo::test::RunProgram("/usr/bin/gio", {"launch", DesktopEntryPath(), photo.string()});
  ASSERT_EQ(launched.exit_code, 0) << launched.err;
  const fs::path arguments = program.string() + ".args";
  for (int wait = 0; wait < 200 && kelvo::test::ReadFileBytes(arguments).empty(); ++wait) usleep(50000);
  EXPECT_EQ(kelvo::test::ReadFileBytes(arguments), photo.string() + "\n");
  // A per cent sign is doubled, so that it is no field code.
  EXPECT_EQ(DesktopExecArgument("/opt/100%/klu"), "/opt/100%%/klu");
  EXPECT_EQ(DesktopExecArgument("/opt/a b/klu"), "\"/opt/a b/klu\"");
}

TEST_F(FileTypeRegistrarTest, TheAssociationTestWeighsTheChoiceTheClassesAndTheCommand) {
  ASSERT_TRUE(registrar_.AssociateExtension(".tif", 5, nullptr, FALSE));
  ASSERT_TRUE(registrar_.AssociateExtension(".ico", 14, nullptr, FALSE));
  EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\Classes\\KLU130.Document.ico\\DefaultIcon").value_or(""), "%1");
  EXPECT_TRUE(registrar_.IsAssociated(".tif"));
  EXPECT_FALSE(registrar_.IsAssociated(nullptr));
  EXPECT_FALSE(registrar_.IsAssociated(".gif"));

  // The user's choice naming another program decides, though the classes still name ours.
  Set(HKEY_CURRENT_USER, std::string(kChoices) + ".tif", "Progid", "Other.Tiff");
  EXPECT_FALSE(registrar_.IsAssociated(".tif"));
  EXPECT_TRUE(registrar_.IsAssociatedW(L".ico"));
  // A program that is gone makes the command broken.
  fs::rename(program_, program_.string() + ".gone");
  EXPECT_FALSE(registrar_.IsAssociated(".ico"));
  fs::rename(program_.string() + ".gone", program_);
  // The machine's classes decide when the user has nothing.
  CFileTypeRegistrar machine;
  ASSERT_TRUE(machine.Init(program_.c_str(), kPrefix, "Kelvo image", nullptr));
  ASSERT_TRUE(machine.RegisterExtension(".pcx", 4, nullptr, TRUE));
  EXPECT_TRUE(machine.IsAssociated(".pcx"));

  // Restoring a previous owner keeps the user key; none, with other values there, empties it.
  char* previous = registrar_.GetPreviousUserOwner(".tif");
  EXPECT_EQ(previous, nullptr);
  EXPECT_TRUE(registrar_.UnassociateExtension(".tif", "Other.Tiff", FALSE));
  EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\Classes\\.tif").value_or("<none>"), "Other.Tiff");
  Set(HKEY_CURRENT_USER, "Software\\Classes\\.ico", "Content Type", "image/x-icon");
  EXPECT_TRUE(registrar_.UnassociateExtension(".ico", nullptr, FALSE));
  EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\Classes\\.ico").value_or("<none>"), "");
  EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\Classes\\.ico", "Content Type").value_or("<none>"), "image/x-icon");

  // Icons by the table, the same update written once.
  EXPECT_EQ(CFileTypeRegistrar::LookupIconIndex(L".CR2"), 39);
  EXPECT_EQ(CFileTypeRegistrar::LookupIconIndex(L".xyz"), 1);
  EXPECT_EQ(CFileTypeRegistrar::LookupIconIndex(nullptr), 1);
  EXPECT_TRUE(registrar_.UpdateExtension(".nef", 35, nullptr, FALSE));
  EXPECT_FALSE(registrar_.UpdateExtension(".nef", 35, nullptr, FALSE));
  EXPECT_FALSE(registrar_.SetUserExtension("", kPrefix));
}

int notifications = 0;
void CountNotification(LONG event, const wchar_t*, const wchar_t*) {
  if (event == SHCNE_ASSOCCHANGED) ++notifications;
}

TEST(DocumentClassesTest, TheSuitesOwnTypesRegisterOnceAndNeverOverAnotherProgram) {
  kp::shell::SetChangeNotifySink(CountNotification);
  // Another program owns ".kvp": nothing is written.
  ASSERT_TRUE(SetSoftwareString(L"Classes\\.kvp", L"", L"Other.Page", FALSE));
  EXPECT_FALSE(RegisterPageDocument());
  EXPECT_FALSE(Value(HKEY_CURRENT_USER, "Software\\Classes\\KLU130.Document").has_value());
  EXPECT_EQ(GetSoftwareString(L"Classes\\.mdm", L"", L"error", FALSE), L"");

  // An empty owner is no owner: the type registers, with the application entry and choice.
  ASSERT_TRUE(SetSoftwareString(L"Classes\\.kvp", L"", L"", FALSE));
  notifications = 0;
  EXPECT_TRUE(RegisterPageDocument());
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(GetSoftwareString(L"Classes\\.kvp", L"", L"error", FALSE), L"KLU130.Document");
  EXPECT_EQ(Value(HKEY_CURRENT_USER, std::string(kChoices) + ".kvp", "Application").value_or(""), ApplicationFileName());
  EXPECT_TRUE(Value(HKEY_CURRENT_USER, "Software\\Applications\\" + ApplicationFileName() + "\\shell\\open\\command"));
  EXPECT_TRUE(IsExplorerChoiceOurs(L".kvp"));
  EXPECT_TRUE(IsDocumentTypeAssociated(L".kvp"));
  EXPECT_FALSE(RegisterPageDocument());

  // The archive types: written on the first start, untouched and unannounced on the next.
  notifications = 0;
  EXPECT_TRUE(RegisterArchiveTypes());
  EXPECT_EQ(notifications, 1);
  EXPECT_FALSE(RegisterArchiveTypes());
  EXPECT_EQ(notifications, 1);
  EXPECT_FALSE(RegisterStillImageLaunch());
  wchar_t device[64] = {};
  EXPECT_FALSE(GetStiLaunchDevice(device, 64));
  EXPECT_EQ(GetSoftwareString(L"No\\Such", L"x", L"fallback", FALSE), L"fallback");
  kp::shell::SetChangeNotifySink(nullptr);
}

}  // namespace
