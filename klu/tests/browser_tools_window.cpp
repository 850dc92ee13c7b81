// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's metadata and media tools from the main program on a real desktop: "klu /b" on a
// folder of photos made at test time (three tagged by exiftool, two signed by a test authority
// that openssl made, one of them changed after signing, the folder's own catalogue and, with the
// corpora, a camera RAW file). Each tool is given a hot key as the keyboard page stores it, and
// through the X server a click selects the photos and the key opens the tool, each answered with
// the keyboard: the signature check (photographed), an XHTML file list (photographed; xmllint
// validates the file), the export of the titles into a description file and their import back
// after exiftool cleared them, the catalogue import, a metadata backup and its restore after
// exiftool changed the photo, the file times set from EXIF (against stat) and EXIF previews
// rebuilt, the EXIF removal, a colour profile assigned (no pixel changed) and
// converted to, read by exiftool, the conversion of the RAW file into a DNG that exiftool and
// raw-identify read, the focused photo made the centred wallpaper in the desktop's background
// settings (gsettings over a key file of the session's own) and removed, the comparison of three photos with one deleted there (photographed before
// and after), and the add-medium wizard reading the home folder into the offline archive
// (photographed), which sqlite3 reads. Exits 0 only when every check passes.
#include <QImage>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_area.h"
#include "klu/tests/signed_photos.h"
#include "klu/tests/stored_hot_keys.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/win/text.h"
#include "tests/support/corpora.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::ClickAnswered;
using editor_screen::ExifTag;
using editor_screen::Keys;
using editor_screen::KeysEachAnswered;
using editor_screen::Photograph;
using editor_screen::RunTool;
using editor_screen::SamePixels;
using editor_screen::WindowActive;
using editor_screen::WindowShown;
using std::chrono::seconds;
using window_program::CommandOutput;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kRegistryRoot[] = "Software\\KELVO\\Kelvo Lumiva 13";
constexpr char kMessageTitle[] = "Kelvo";
constexpr auto kPatience = seconds(120);
constexpr auto kWindowPatience = seconds(40);

// The tools and the keys they are given with Ctrl and Shift held (function keys, letters and
// digits free among the defaults; F11 and F12 are the main window's).
struct Tool {
  int command;
  unsigned virtualKey;
  const char* key;  // the key's X name
};
constexpr unsigned kVirtualF1 = 0x70;
constexpr Tool kSignatureCheck{10098, kVirtualF1, "F1"}, kFileList{10044, kVirtualF1 + 1, "F2"},
    kExportDescriptions{10042, kVirtualF1 + 2, "F3"}, kImportDescriptions{10054, kVirtualF1 + 3, "F4"},
    kBackUpExif{10035, kVirtualF1 + 4, "F5"}, kRestoreExif{10039, kVirtualF1 + 5, "F6"},
    kRemoveExif{10037, kVirtualF1 + 6, "F7"}, kConvertToDng{10021, kVirtualF1 + 7, "F8"},
    kAddMedium{10066, kVirtualF1 + 8, "F9"}, kImportCatalogue{10053, kVirtualF1 + 9, "F10"},
    kAssignProfile{10372, 'Y', "y"}, kConvertProfile{10383, 'U', "u"}, kFileTimes{10095, 'G', "g"},
    kRebuildPreview{10034, 'J', "j"}, kCentredWallpaper{10116, '6', "6"}, kRemoveWallpaper{10117, '7', "7"};
constexpr Tool kTools[] = {kSignatureCheck, kFileList,     kExportDescriptions, kImportDescriptions,
                           kBackUpExif,     kRestoreExif,  kRemoveExif,         kConvertToDng,
                           kAddMedium,      kImportCatalogue, kAssignProfile,   kConvertProfile,
                           kFileTimes,      kRebuildPreview, kCentredWallpaper, kRemoveWallpaper};

std::string KeyOf(const Tool& tool) { return std::string("ctrl+shift+") + tool.key; }

// The photos, sorted by name as the browser shows them: three tagged ones first.
struct Photo {
  const char* name;
  const char* title;
};
constexpr Photo kTagged[] = {{"IMG_1.jpg", "Harbour at dawn"}, {"IMG_2.jpg", "Quay & boats"}, {"IMG_3.jpg", "Lighthouse"}};
// The folder's own catalogue in the older dialect: a description and keywords for two photos.
constexpr char kCatalogue[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ACDDatabase>"
    "<ACDFile><RelativeFilename>IMG_1.jpg</RelativeFilename><Description>Pier &amp; caf\xC3\xA9</Description>"
    "<Keywords>sea, sky</Keywords></ACDFile>"
    "<ACDFile><RelativeFilename>IMG_2.jpg</RelativeFilename><Description>Nets</Description></ACDFile></ACDDatabase>";
constexpr char kProfile[] = "icc-compact/profiles/AdobeCompat-v2.icc";
constexpr char kSigned[] = "signed.jpg", kChanged[] = "tampered.jpg", kRaw[] = "RAW_1.CR2";

// The browser's first thumbnail cell in the Manager on the 1280 x 1024 screen.
constexpr RECT kFirstCell{270, 180, 410, 270};
constexpr POINT kFirstCellMiddle{(kFirstCell.left + kFirstCell.right) / 2, (kFirstCell.top + kFirstCell.bottom) / 2};
constexpr POINT kSecondCellMiddle{kFirstCellMiddle.x + 170, kFirstCellMiddle.y};

// In the comparison dialog as it opens over the Manager: the middle of its third pane and the
// delete button of its preview's tool bar, and its OK button.
constexpr POINT kThirdPane{914, 502};
constexpr POINT kCompareDeleteButton{761, 305};
constexpr POINT kCompareOk{901, 742};
// In the add-medium wizard as it opens over the Manager: the arrow of its drive list, the home
// folder's entry of the list dropped down, and the Next button, where Finish stands on the last page.
constexpr POINT kDriveListArrow{841, 430};
constexpr POINT kHomeDrive{466, 483};
constexpr POINT kWizardNext{745, 648};

// The folder's photos, the signer installed and the hot keys stored; an empty text when all
// went well, else what failed.
std::string Prepare(const fs::path& root, const fs::path& photos, bool& withCorpora) {
  fs::create_directories(photos);
  fs::create_directories(root / "home" / "DCIM");
  for (const char* name : {"DCIM/card_1.jpg", "DCIM/card_2.jpg"}) {
    if (!RunTool({"convert", "-size", "320x240", "plasma:", name}, root / "home")) return "ImageMagick made no card photo";
  }
  for (const Photo& photo : kTagged) {
    if (!RunTool({"convert", "-size", "320x240", "plasma:", photo.name}, photos) ||
        !RunTool({"exiftool", "-q", "-overwrite_original", std::string("-XMP-dc:Title=") + photo.title,
                  "-Make=Kelvo", "-Model=Harbour camera", "-CreateDate=2026:06:01 12:30:00", "-GPSLatitude=48.5", "-GPSLatitudeRef=N", photo.name},
                 photos)) {
      return "ImageMagick and exiftool did not make the photos";
    }
  }
  for (const char* name : {kSigned, kChanged}) {
    if (!RunTool({"convert", "-size", "320x240", "plasma:", name}, photos)) return "ImageMagick made no photo to sign";
  }
  std::ofstream(photos / "ACDDatabase.xml") << kCatalogue;
  // Without the corpora the colour profile and DNG stages have nothing to work on: the run
  // says so and leaves them out, or fails when the corpora are required.
  const kelvo::test::CorporaVerdict verdict = kelvo::test::JudgeCorpora();
  if (verdict.fail) return verdict.reason;
  if (!verdict.reason.empty()) {
    std::fprintf(stderr, "browser_tools_window: %s; the colour profile and DNG stages are left out\n",
                 verdict.reason.c_str());
  }
  withCorpora = verdict.reason.empty();
  const fs::path corpora = kelvo::test::CorporaDir();
  if (withCorpora) fs::copy_file(corpora / "raw-samples" / "colorchart.dng", photos / kRaw);
  if (!window_program::InstallTestSigner(root / "pki", std::getenv("XDG_DATA_HOME"))) return "openssl made no signer";
  KbaInit();
  KbaSetRegRoot(kRegistryRoot);
  const bool signedBoth = window_program::SignPhotos(
      {kp::Utf8ToWide((photos / kSigned).string()), kp::Utf8ToWide((photos / kChanged).string())});
  std::vector<window_program::CommandHotkey> hotkeys;
  for (const Tool& tool : kTools) hotkeys.push_back({tool.command, tool.virtualKey, window_program::kCtrlShiftBrowser});
  const bool keys = window_program::StoreHotkeys(hotkeys);
  if (withCorpora) {
    // The profile the colour dialogs offer first, as they keep the last one chosen.
    const std::wstring profile = kp::Utf8ToWide((corpora / kProfile).string());
    for (const wchar_t* key : {L"Dialogs\\AssignICC", L"Dialogs\\ConvertICC"}) {
      KbaSaveRegStringW(key, L"Profile", profile.c_str(), 0);
    }
  }
  KbaDone();
  if (!signedBoth) return "the photos could not be signed";
  if (!keys) return "the tools' hot keys could not be stored";
  window_program::ChangeByteNearEnd(photos / kChanged);
  return {};
}

// Presses the tool's key and waits until the window of the title has the keyboard.
bool Opens(const Tool& tool, const std::string& title, const fs::path& root) {
  return Keys({KeyOf(tool)}, root) && WaitFor(kWindowPatience, [&] { return WindowActive(title, root); });
}

// Waits until the window of the title has the keyboard, then presses the key.
bool Answers(const std::string& title, const std::string& key, const fs::path& root) {
  return WaitFor(kWindowPatience, [&] { return WindowActive(title, root); }) && Keys({key}, root);
}

// Waits until the window of the title is gone.
bool Closes(const std::string& title, const fs::path& root) {
  return WaitFor(kWindowPatience, [&] { return !WindowShown(title, root); });
}

// Escape until the main window has the keyboard again.
void BackToBrowser(const fs::path& root) {
  for (int attempt = 0; attempt < 4 && !WindowActive(kTitle, root); ++attempt) {
    Keys({"Escape"}, root);
    WaitFor(seconds(5), [&] { return WindowActive(kTitle, root); });
  }
}

// A click on the first photo and the arrow keys with Shift select that many photos from it;
// Ctrl+A for every item of the folder when `count` is 0.
bool Select(int count, const fs::path& root) {
  if (!ClickAnswered(kFirstCellMiddle, 1, root)) return false;
  if (count == 0) return KeysEachAnswered({"ctrl+a"}, root);
  for (int more = 1; more < count; ++more) {
    if (!KeysEachAnswered({"shift+Right"}, root)) return false;
  }
  return true;
}

// Waits until the screen stands, before a photograph.
void Settle(const fs::path& root) {
  screen_area::Stands((root / "step.png").string(), RECT{0, 0, 1280, 1024}, seconds(10), [](const QImage&) { return true; });
}

std::string Sibling(const std::string& screenshot, const std::string& name) {
  return fs::path(screenshot).replace_filename(name).string();
}

// The photo's entries as exiftool lists them ("[group] tag : value"), without the file
// system's, exiftool's own and the composite ones.
std::string Entries(const fs::path& photo) {
  return CommandOutput({"exiftool", "-a", "-G1", "-s", "-sort", "-x", "System:all", "-x", "File:all", "-x",
                        "Composite:all", "-x", "ExifTool:all", photo.string()});
}

void SignatureCheck(const std::string& screenshot, const fs::path& root, std::vector<std::string>& failures) {
  if (!Select(0, root) || !Opens(kSignatureCheck, "Check signatures", root)) {
    return failures.push_back("the signature check did not open over the photos");
  }
  Settle(root);
  Photograph(Sibling(screenshot, "browser_tools_signatures.png"), failures);
  if (!Keys({"Return"}, root) || !Closes("Check signatures", root)) failures.push_back("OK did not close the signature check");
}

void FileList(const std::string& screenshot, const fs::path& root, const fs::path& photos,
              std::vector<std::string>& failures) {
  if (!Opens(kFileList, "Generate File List", root)) return failures.push_back("the file list generator did not open");
  // All files, as an XHTML table that begins with a byte order mark, written to the file named
  // in the field after its check box.
  if (!KeysEachAnswered({"alt+a", "alt+x", "alt+b", "alt+f", "Tab", "ctrl+a"}, root) ||
      !RunTool({"xdotool", "type", "--delay", "50", "list.html"}, root)) {
    BackToBrowser(root);
    return failures.push_back("the file list generator did not answer its keys");
  }
  Settle(root);
  Photograph(Sibling(screenshot, "browser_tools_file_list.png"), failures);
  Keys({"Return"}, root);
  if (!Closes("Generate File List", root)) {
    BackToBrowser(root);
    return failures.push_back("OK did not write the file list");
  }
  const fs::path list = photos / "list.html";
  if (!RunTool({"xmllint", "--noout", "--valid", "--nonet", list.string()}, root)) {
    return failures.push_back("xmllint does not find the file list valid XHTML");
  }
  const std::string text = CommandOutput({"iconv", "-f", "UTF-16", "-t", "UTF-8", list.string()});
  for (const char* name : {"IMG_1.jpg", "IMG_3.jpg", "tampered.jpg"}) {
    if (text.find(std::string("<td>") + name + "</td>") == std::string::npos) {
      failures.push_back(std::string("the file list has no cell of ") + name);
    }
  }
}

void Descriptions(const fs::path& root, const fs::path& photos, std::vector<std::string>& failures) {
  // All photos of the folder, their titles.
  if (!Opens(kExportDescriptions, "Export Descriptions", root) || !KeysEachAnswered({"alt+a", "alt+t"}, root) ||
      !Keys({"Return"}, root) || !Closes("Export Descriptions", root)) {
    BackToBrowser(root);
    return failures.push_back("the export of descriptions did not run");
  }
  const std::string file = CommandOutput({"cat", (photos / "descript.ion").string()});
  for (const Photo& photo : kTagged) {
    if (file.find(photo.title) == std::string::npos) failures.push_back(std::string("descript.ion lacks ") + photo.title);
  }
  for (const Photo& photo : kTagged) RunTool({"exiftool", "-q", "-overwrite_original", "-XMP-dc:Title=", photo.name}, photos);
  if (!Opens(kImportDescriptions, "Import Descriptions", root) || !KeysEachAnswered({"alt+a", "alt+t"}, root) ||
      !Keys({"Return"}, root) || !Answers(kMessageTitle, "Return", root) || !Closes(kMessageTitle, root)) {
    BackToBrowser(root);
    return failures.push_back("the import of descriptions did not run to its message");
  }
  for (const Photo& photo : kTagged) {
    const std::string title = ExifTag(photos / photo.name, "XMP-dc:Title");
    if (title != photo.title) {
      failures.push_back(std::string(photo.name) + " was given back \"" + title + "\", not \"" + photo.title + "\"");
    }
  }
}

void ImportCatalogue(const fs::path& root, const fs::path& photos, std::vector<std::string>& failures) {
  if (!Select(2, root) || !Opens(kImportCatalogue, "Import ACDSee Catalogue", root) || !Keys({"Return"}, root) ||
      !Answers(kMessageTitle, "Return", root) || !Closes(kMessageTitle, root)) {
    BackToBrowser(root);
    return failures.push_back("the catalogue import did not run to its message");
  }
  const std::string title = ExifTag(photos / kTagged[0].name, "XMP-dc:Title");
  const std::string keywords = ExifTag(photos / kTagged[0].name, "XMP-dc:Subject");
  if (title != "Pier & caf\xC3\xA9" || keywords != "sea, sky" || ExifTag(photos / kTagged[1].name, "XMP-dc:Title") != "Nets") {
    failures.push_back("exiftool reads \"" + title + "\" and \"" + keywords + "\", not the catalogue's texts");
  }
}

std::string Pixels(const fs::path& photo) { return CommandOutput({"identify", "-format", "%#", photo.string()}); }

// The first photo is given the profile, the second converted to it.
void ColourProfiles(const fs::path& root, const fs::path& photos, std::vector<std::string>& failures) {
  const std::string wanted = ExifTag(kelvo::test::CorporaDir() / kProfile, "ProfileDescription");
  if (wanted.empty()) return failures.push_back("exiftool reads no description of the profile");
  const std::string assignedPixels = Pixels(photos / kTagged[0].name), convertedPixels = Pixels(photos / kTagged[1].name);
  if (!Select(1, root) || !Opens(kAssignProfile, "Assign Color Profile", root) || !Keys({"Return"}, root) ||
      !Closes("Assign Color Profile", root)) {
    Photograph((root / "assign-failed.png").string(), failures);
    BackToBrowser(root);
    return failures.push_back("the profile assignment did not run");
  }
  if (!WaitFor(seconds(30), [&] { return ExifTag(photos / kTagged[0].name, "ICC_Profile:ProfileDescription") == wanted; }) ||
      Pixels(photos / kTagged[0].name) != assignedPixels) {
    failures.push_back("exiftool does not find the assigned profile, or a pixel changed");
  }
  if (!ClickAnswered(kSecondCellMiddle, 1, root) || !Opens(kConvertProfile, "Convert to Color Profile", root) ||
      !Keys({"Return"}, root) || !Closes("Convert to Color Profile", root)) {
    BackToBrowser(root);
    return failures.push_back("the profile conversion did not run");
  }
  if (!WaitFor(seconds(30), [&] { return ExifTag(photos / kTagged[1].name, "ICC_Profile:ProfileDescription") == wanted; }) ||
      Pixels(photos / kTagged[1].name) == convertedPixels) {
    failures.push_back("exiftool does not find the profile converted to, or no pixel changed");
  }
}

void ExifBackup(const fs::path& root, const fs::path& photos, std::vector<std::string>& failures) {
  const std::string before = Entries(photos / kTagged[0].name);
  if (!Select(3, root) || !Keys({KeyOf(kBackUpExif)}, root) || !Answers("Back up EXIF data", "Return", root) ||
      !Closes("Back up EXIF data", root)) {
    BackToBrowser(root);
    return failures.push_back("the EXIF backup did not run");
  }
  for (const Photo& photo : kTagged) {
    if (!WaitFor(seconds(30), [&] { return fs::exists(photos / (std::string(photo.name) + ".exifbak")); })) {
      failures.push_back(std::string(photo.name) + " has no backup beside it");
    }
  }
  RunTool({"exiftool", "-q", "-overwrite_original", "-Model=Another camera", "-XMP-dc:Title=Changed", kTagged[0].name},
          photos);
  if (!Keys({KeyOf(kRestoreExif)}, root) || !Answers("Restore EXIF backups", "Return", root) ||
      !Closes("Restore EXIF backups", root)) {
    BackToBrowser(root);
    return failures.push_back("the EXIF restore did not run");
  }
  if (!WaitFor(seconds(30), [&] { return Entries(photos / kTagged[0].name) == before; })) {
    failures.push_back("exiftool reads other metadata after the restore than before the backup");
  }
}

// Waits until a window other than the main one has the keyboard (a question), presses the key
// and waits until the main window has it again.
bool AnswersQuestion(const std::string& key, const fs::path& root) {
  return WaitFor(kWindowPatience, [&] { return !WindowActive(kTitle, root); }) && Keys({key}, root) &&
         WaitFor(kWindowPatience, [&] { return WindowActive(kTitle, root); });
}

// The files' times set from the time the pictures were digitized (after a warning), and EXIF
// previews built from the pictures.
void Repairs(const fs::path& root, const fs::path& photos, std::vector<std::string>& failures) {
  if (!Select(3, root) || !Keys({KeyOf(kFileTimes)}, root) || !AnswersQuestion("Return", root)) {
    BackToBrowser(root);
    failures.push_back("the file times command did not run after its warning");
  }
  for (const Photo& photo : kTagged) {
    const std::string time = CommandOutput({"stat", "-c", "%y", (photos / photo.name).string()});
    if (time.rfind("2026-06-01 12:30:00", 0) != 0) {
      failures.push_back(std::string(photo.name) + " has the file time " + time + ", not its EXIF time");
    }
  }
  if (!Keys({KeyOf(kRebuildPreview)}, root) || !Answers("Rebuild EXIF previews", "Return", root) ||
      !Closes("Rebuild EXIF previews", root)) {
    BackToBrowser(root);
    return failures.push_back("the EXIF preview rebuild did not run after its question");
  }
  for (const Photo& photo : kTagged) {
    if (!WaitFor(seconds(30), [&] { return !ExifTag(photos / photo.name, "IFD1:ThumbnailLength").empty(); })) {
      failures.push_back(std::string(photo.name) + " has no EXIF preview after the rebuild");
    }
  }
}

void RemoveExif(const fs::path& root, const fs::path& photos, std::vector<std::string>& failures) {
  if (!Select(3, root) || !Keys({KeyOf(kRemoveExif)}, root) || !Answers("Remove EXIF data", "Return", root) ||
      !Closes("Remove EXIF data", root)) {
    BackToBrowser(root);
    return failures.push_back("the EXIF removal did not run");
  }
  for (const Photo& photo : kTagged) {
    const bool gone = WaitFor(seconds(30), [&] {
      const std::string entries = Entries(photos / photo.name);
      return entries.find("[IFD0]") == std::string::npos && entries.find("[GPS]") == std::string::npos &&
             entries.find("[XMP-dc]") != std::string::npos;
    });
    if (!gone) failures.push_back(std::string(photo.name) + " keeps EXIF entries or lost its XMP title");
  }
}

void ConvertToDng(const fs::path& root, const fs::path& photos, std::vector<std::string>& failures) {
  const fs::path dng = photos / "RAW_1.dng";
  if (!Select(0, root) || !Keys({KeyOf(kConvertToDng)}, root) ||
      !WaitFor(kPatience, [&] { return fs::exists(dng) && WindowActive(kTitle, root); })) {
    BackToBrowser(root);
    return failures.push_back("the RAW file was not converted to DNG");
  }
  if (CommandOutput({"exiftool", "-s3", "-FileType", dng.string()}).substr(0, 4) != "DNG\n") {
    failures.push_back("exiftool does not read the conversion as a DNG");
  }
  if (CommandOutput({"raw-identify", dng.string()}).find("is a") == std::string::npos) {
    failures.push_back("raw-identify does not read the DNG");
  }
}

std::string Background(const char* key) {
  std::string value = CommandOutput({"gsettings", "get", "org.gnome.desktop.background", key});
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// The focused photo made the centred wallpaper, which the desktop's background settings hold
// (a key file of this session's own), then removed after the question.
void Wallpaper(const fs::path& root, const fs::path& photos, std::vector<std::string>& failures) {
  if (!Select(0, root) || !Keys({KeyOf(kCentredWallpaper)}, root) ||
      !WaitFor(seconds(30), [&] { return Background("picture-options") == "'centered'"; })) {
    BackToBrowser(root);
    return failures.push_back("the wallpaper command left the background as " + Background("picture-uri") + " " +
                              Background("picture-options"));
  }
  // The desktop shows a copy of the photo kept in the program's data folder.
  const std::string uri = Background("picture-uri");
  const std::string shown = uri.size() > 9 ? uri.substr(8, uri.size() - 9) : std::string();
  if (uri.rfind("'file://", 0) != 0 || !SamePixels(fs::path(shown), photos / kTagged[0].name, root)) {
    failures.push_back("the background names " + uri + ", not a picture of the focused photo");
  }
  if (!Keys({KeyOf(kRemoveWallpaper)}, root) || !AnswersQuestion("Return", root) ||
      !WaitFor(seconds(30), [&] { return Background("picture-uri") == "''"; })) {
    BackToBrowser(root);
    failures.push_back("the wallpaper was not removed after the question");
  }
}

void Compare(const std::string& screenshot, const fs::path& root, const fs::path& photos,
             std::vector<std::string>& failures) {
  if (!Select(3, root) || !Keys({"ctrl+j"}, root) ||
      !WaitFor(kWindowPatience, [&] { return WindowActive("Compare photos", root); })) {
    BackToBrowser(root);
    return failures.push_back("Ctrl+J did not open the comparison of three photos");
  }
  Settle(root);
  Photograph(Sibling(screenshot, "browser_tools_compare.png"), failures);
  // A click makes the third pane the active one; the preview's delete button asks in the
  // delete dialog, whose Delete button (Alt+D, whichever button has the keyboard) moves the photo
  // and its backup to the trash.
  if (!ClickAnswered(kThirdPane, 1, root)) failures.push_back("a click on the third pane did not activate it");
  if (!ClickAnswered(kCompareDeleteButton, 1, root) || !Answers("Delete", "alt+d", root) || !Closes("Delete", root)) {
    Photograph(Sibling(screenshot, "browser_tools_compare_failed.png"), failures);
    BackToBrowser(root);
    return failures.push_back("the comparison's delete button did not delete the third photo");
  }
  if (!WaitFor(seconds(30), [&] { return !fs::exists(photos / kTagged[2].name); })) {
    failures.push_back("the photo deleted in the comparison is still in its folder");
  }
  Settle(root);
  Photograph(Sibling(screenshot, "browser_tools_compare_deleted.png"), failures);
  if (!ClickAnswered(kCompareOk, 1, root) || !Closes("Compare photos", root)) failures.push_back("OK did not close the comparison");
}

// The home folder stands for the medium: the drive list offers it as the volume after "/".
void AddMedium(const std::string& screenshot, const fs::path& root, std::vector<std::string>& failures) {
  const std::string wizard = "Add a medium to the offline archive";
  if (!Opens(kAddMedium, wizard, root)) {
    BackToBrowser(root);
    return failures.push_back("the add-medium wizard did not open");
  }
  if (!ClickAnswered(kDriveListArrow, 1, root) || !ClickAnswered(kHomeDrive, 1, root)) {
    BackToBrowser(root);
    return failures.push_back("the drive list did not offer the home folder");
  }
  Settle(root);
  Photograph(Sibling(screenshot, "browser_tools_add_medium.png"), failures);
  // Next reads the home folder and leads through the formats, folders, thumbnails and previews to
  // the name; Finish puts the medium into the archive.
  bool onward = true;
  for (int page = 0; page < 5 && onward; ++page) onward = ClickAnswered(kWizardNext, 1, root);
  if (!onward) {
    BackToBrowser(root);
    return failures.push_back("Next did not lead through the wizard's pages");
  }
  // The name typed over the one taken from the folder, and the medium left in.
  if (!RunTool({"xdotool", "type", "--delay", "50", "Holiday card"}, root) || !KeysEachAnswered({"alt+e"}, root)) {
    failures.push_back("the name page did not take the name and the eject choice");
  }
  Settle(root);
  Photograph(Sibling(screenshot, "browser_tools_add_medium_name.png"), failures);
  if (!ClickAnswered(kWizardNext, 1, root) || !Answers(kMessageTitle, "Return", root) || !Closes(wizard, root)) {
    Photograph(Sibling(screenshot, "browser_tools_add_medium_failed.png"), failures);
    BackToBrowser(root);
    return failures.push_back("Finish did not read the medium into the archive");
  }
  const fs::path database = root / "home" / "Documents" / "KLU13" / "Archive" / "kdadb.mdb";
  const std::string media = CommandOutput({"sqlite3", database.string(), "SELECT MED_DisplayName FROM Mediums"});
  const std::string cards = CommandOutput(
      {"sqlite3", database.string(), "SELECT IMG_FileName FROM Images WHERE IMG_FileName LIKE 'card_%' ORDER BY 1"});
  if (media != "Holiday card\n" || cards != "card_1.jpg\ncard_2.jpg\n") {
    failures.push_back("sqlite3 does not find the medium with the home folder's photos in the archive");
  }
}

std::vector<std::string> Session(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-browser-tools");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "shoot";
  // The desktop's background settings go to a key file in the session's own folders.
  setenv("GSETTINGS_BACKEND", "keyfile", 1);
  bool withCorpora = false;
  if (const std::string failed = Prepare(root, photos, withCorpora); !failed.empty()) return {failed};
  // The folder model makes the offline archive's folder only with the archive icon beside the program.
  const fs::path program = window_program::MakeProgramFolder(root);
  if (!RunTool({"convert", "-size", "16x16", "xc:steelblue", "_@KdaArchive.ico"}, program)) return {"no archive icon"};
  return window_program::RunKluOnDesktop(
      root, program / "klu", {"/b", photos.string()}, kTitle, kPatience,
      [&] { return WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) {
        const std::string shot = (root / "step.png").string();
        if (!screen_area::Stands(shot, kFirstCell, kPatience,
                                 [](const QImage& cell) { return screen_area::Colours(cell) > 1000; })) {
          return failures.push_back("the browser did not show the photos' thumbnails");
        }
        SignatureCheck(screenshot, root, failures);
        FileList(screenshot, root, photos, failures);
        Descriptions(root, photos, failures);
        ImportCatalogue(root, photos, failures);
        ExifBackup(root, photos, failures);
        Repairs(root, photos, failures);
        RemoveExif(root, photos, failures);
        if (withCorpora) {
          ColourProfiles(root, photos, failures);
          ConvertToDng(root, photos, failures);
        }
        Wallpaper(root, photos, failures);
        Compare(screenshot, root, photos, failures);
        AddMedium(screenshot, root, failures);
        Photograph(screenshot, failures);
      },
      "browser_tools_window");
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("browser_tools_window", Session(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "browser_tools_window", Main); }
