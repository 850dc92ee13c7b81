// SPDX-License-Identifier: GPL-3.0-or-later
// Gallery templates as folders and as ZIP archives (made by Python's zipfile here): the
// catalogue and its categories, the description cache, icons and previews, and the working
// copy, with a table of hostile archives that must unpack to nothing.
#include "klu/publish/html/html_template.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "klu/publish/html/tests/script_test_support.h"

namespace {

using script_test::TempFolder;
namespace fs = std::filesystem;

// Builds template folders and archives in a temporary folder and checks what the catalogue lists
// and what a single template reads, caches and unpacks. SetUp loads the resource module and makes
// it current before a test runs, and TearDown withdraws it before freeing it. Zip writes archives
// through a generated Python script; MarkEncrypted and a changed byte then add flaws that zipfile
// doesn't produce itself. The unpacking tests look at the folder on disk as well as at the
// returned path, which is empty on failure.
class HtmlTemplates : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(L"KLURes.res");
    ASSERT_NE(module_, nullptr);
    AfxSetResourceHandle(module_);
  }
  void TearDown() override {
    AfxSetResourceHandle(nullptr);
    FreeLibrary(module_);
  }
  // Runs Python's zipfile on the archive with the script's statements (z is the open archive).
  void Zip(const std::string& archive, const std::string& statements) {
    // Mode 'w' starts the archive afresh. Members written by name are deflated, while one given as
    // a ZipInfo keeps that object's own method.
    const std::string script = "import zipfile, sys\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n" +
                               statements + "\nz.close()\n";
    folder_.Write("make.py", script);
    const std::string command = "/usr/bin/python3 " + (folder_.path() / "make.py").string() + " '" + archive + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << statements;
  }
  // Sets the encryption flag of every member in its local and central headers.
  void MarkEncrypted(const std::string& archive) {
    std::string bytes = TempFolder::ReadFile(archive);
    // The flags follow the 4-byte signature and a 2-byte version in a local header, hence 6. A
    // central header has a second version field before them, hence 8.
    for (const auto& [signature, offset] : {std::pair<std::string, size_t>{"PK\x03\x04", 6}, {"PK\x01\x02", 8}}) {
      for (size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4)) {
        // Bit 0 marks encryption. The data itself stays plain, so the flag alone has to cause the
        // refusal.
        bytes[at + offset] = static_cast<char>(bytes[at + offset] | 1);
      }
    }
    std::ofstream(archive, std::ios::binary) << bytes;
  }
  // The text of a details.ini. The categories go in as they are given, stray blanks and semicolons
  // included, and the 3 is what GetPreviewImageCount must return.
  static std::string Details(const std::string& name, const std::string& categories) {
    return "[general]\nname=" + name + "\ndescription=about " + name + "\ncategory=" + categories +
           "\n[preview]\nimages=3\n";
  }

  HMODULE module_ = nullptr;
  TempFolder folder_;
};

TEST_F(HtmlTemplates, FoldersAndArchivesAreListedWithTheirCategoriesMerged) {
  const fs::path publish = folder_.path() / "HTMLPublish";
  // Blanks around a category are dropped and so are empty ones: this gives Travel and Family.
  folder_.Write("HTMLPublish/Folder.KHT/details.ini", Details("Folder", " Travel ; Family;;"));
  // The small letters in .kht and travel are meant: the search must find the archive all the same,
  // and the category must merge with Travel.
  Zip((publish / "Archive.kht").string(),
      "z.writestr('details.ini', '''" + Details("Archive", "travel;Nature") + "''')");
  // Without a details.ini the folder still counts as a template, listed under the all-templates
  // text alone.
  folder_.Write("HTMLPublish/Bare.KHT/main.js", "true;");
  folder_.Write("HTMLPublish/ignored.txt", "x");
  CHtmlTemplates catalogue;
  catalogue.Scan(kp::Utf8ToWide((publish / "*.KHT").string()));
  ASSERT_EQ(catalogue.GetTemplates().size(), 3u);
  std::map<std::wstring, const CHtmlTemplate*> byFile;
  // The order of the listing isn't fixed, so templates are looked up by file name. The map holds
  // plain pointers into the catalogue, which has to outlive it.
  for (const auto& t : catalogue.GetTemplates()) byFile[t->GetPath().substr(t->GetPath().rfind(L'/') + 1)] = t.get();
  const CHtmlTemplate& archive = *byFile.at(L"Archive.kht");
  const CHtmlTemplate& folder = *byFile.at(L"Folder.KHT");
  EXPECT_EQ(archive.GetName(), L"Archive");
  EXPECT_EQ(archive.GetDescription(), L"about Archive");
  EXPECT_EQ(archive.GetPreviewImageCount(), 3);
  EXPECT_EQ(folder.GetCategories(), (std::list<std::wstring>{L"Travel", L"Family"}));
  EXPECT_TRUE(byFile.at(L"Bare.KHT")->HasCategory(L"All templates"));
  EXPECT_FALSE(byFile.at(L"Bare.KHT")->HasCategory(L"Travel"));
  // A single template compares categories with regard to case; it is the catalogue's list that
  // merges them without it.
  EXPECT_TRUE(archive.HasCategory(L"travel"));
  EXPECT_FALSE(archive.HasCategory(L"Travel"));
  // One form of each name, in order without regard to case; the all-templates text last. Which
  // form of travel stays depends on which template the folder listing gave first.
  const std::list<std::wstring>& categories = catalogue.GetCategories();
  ASSERT_EQ(categories.size(), 4u);
  EXPECT_EQ(*categories.begin(), L"Family");
  EXPECT_EQ(*std::next(categories.begin()), L"Nature");
  EXPECT_TRUE(kp::EqualsNoCase(*std::next(categories.begin(), 2), L"travel"));
  EXPECT_EQ(categories.back(), L"All templates");
}

TEST_F(HtmlTemplates, TheDescriptionCacheIsConvertedOnceAndRefreshedWhenTheTemplateChanges) {
  folder_.Write("Cached.KHT/details.ini", Details("First", "A"));
  {
    // The block ends this object before the next is made, so nothing it holds in memory can serve
    // the second one.
    CHtmlTemplate gallery(folder_.wide("Cached.KHT"), 1);
    EXPECT_EQ(gallery.GetName(), L"First");
    EXPECT_EQ(gallery.GetDetailsCodePage(), 65001u);
    std::string cached;
    ReadTextFile(gallery.GetCachePath(), cached);
    EXPECT_NE(cached.find("@encoding=65001"), std::string::npos) << cached;
    EXPECT_NE(gallery.GetSettingsPath().find(L"/IniCache/KHT/Cached.KHT.ini"), std::wstring::npos);
  }
  {
    CHtmlTemplate print(folder_.wide("Cached.KHT"), 0);
    EXPECT_EQ(print.GetName(), L"First") << "the same cache serves again";
  }
  std::filesystem::last_write_time(folder_.path() / "Cached.KHT/details.ini",
                                   std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
  folder_.Write("Cached.KHT/details.ini", Details("Second one", "A"));
  CHtmlTemplate changed(folder_.wide("Cached.KHT"), 1);
  EXPECT_EQ(changed.GetName(), L"Second one");
}

TEST_F(HtmlTemplates, IconJpgIsPreferredAndMembersReadFromArchives) {
  folder_.Write("x", "");
  // The widths of 4, 2 and 5 tell below which picture was read.
  const std::string make = "convert -size 4x3 xc:red " + (folder_.path() / "icon.jpg").string() +
                           " && convert -size 2x2 xc:blue " + (folder_.path() / "icon.bmp").string() +
                           " && convert -size 5x5 xc:green " + (folder_.path() / "preview.bmp").string();
  ASSERT_EQ(std::system(make.c_str()), 0);
  const std::string dir = folder_.path().string();
  // ICON.JPG in capitals checks that the preferred icon is found whatever its case, with icon.bmp
  // there as the wrong choice.
  Zip(dir + "/Pictures.KHT", "z.write('" + dir + "/icon.jpg', 'ICON.JPG'); z.write('" + dir +
                                 "/icon.bmp', 'icon.bmp'); z.write('" + dir +
                                 "/preview.bmp', 'preview.bmp'); z.writestr('encoding', '1250\\n')");
  CHtmlTemplate archive(kp::Utf8ToWide(dir + "/Pictures.KHT"), 1);
  ASSERT_NE(archive.GetIcon(), 0u);
  EXPECT_EQ(KIMWidth(archive.GetIcon()), 4);
  ASSERT_NE(archive.GetPreview(), 0u);
  EXPECT_EQ(KIMWidth(archive.GetPreview()), 5);
  EXPECT_EQ(archive.GetScriptCodePage(), 1250u);
  EXPECT_EQ(archive.GetMemberSize(L"missing"), -1);
  // Four digits and the line feed make 5 bytes.
  EXPECT_EQ(archive.GetMemberSize(L"Encoding"), 5);
}

TEST_F(HtmlTemplates, AGoodArchiveUnpacksWithItsFoldersAndAgainOverTheFirstCopy) {
  const std::string archive = folder_.path().string() + "/Good.KHT";
  // A name that ends with a slash is a folder entry.
  Zip(archive, "z.writestr('pages/', ''); z.writestr('pages/index.html', '<p>'); z.writestr('main.js', 'true;')");
  CHtmlTemplate t(kp::Utf8ToWide(archive), 1);
  const std::wstring working = t.Extract(L"");
  ASSERT_FALSE(working.empty());
  const fs::path copy = kp::WideToUtf8(working);
  // rfind with position 0 tests whether the folder's name starts with this prefix.
  EXPECT_EQ(copy.parent_path().filename().string().rfind("KJSE-", 0), 0u);
  EXPECT_EQ(TempFolder::ReadFile(copy / "pages/index.html"), "<p>");
  // The second Extract must undo this change and return the same path.
  std::ofstream(copy / "pages/index.html") << "changed";
  EXPECT_EQ(t.Extract(L""), working);
  EXPECT_EQ(TempFolder::ReadFile(copy / "pages/index.html"), "<p>");
}

// The backslashes are halved by C++ and again by Python, which leaves a\..\escape. A link is a
// member whose Unix mode, kept in the upper 16 bits of external_attr, is 0o120777, with the target
// as its content. The 64 MiB of zeros stay below the 512 MiB limit, but deflate packs them to
// about a thousandth, far beyond the permitted ratio of 200.
TEST_F(HtmlTemplates, HostileArchivesUnpackToNothing) {
  const struct {
    const char* what;
    std::string statements;
  } cases[] = {
      {"absolute name", "z.writestr('/tmp/kelvo-absolute', 'x')"},
      {"parent component", "z.writestr('a/../../escape', 'x')"},
      {"backslash", "z.writestr('a\\\\..\\\\escape', 'x')"},
      {"link", "i = zipfile.ZipInfo('link'); i.create_system = 3; i.external_attr = (0o120777 << 16);"
               " z.writestr(i, '/etc/passwd')"},
      {"encrypted", "z.writestr('secret', 'x')"},
      {"bomb", "z.writestr('zeros', b'\\0' * (64 * 1024 * 1024))"},
  };
  for (const auto& c : cases) {
    const std::string archive = folder_.path().string() + "/Hostile.KHT";
    fs::remove(archive);
    // The harmless member goes first, so a refusal that comes later must also leave nothing of it
    // behind.
    Zip(archive, "z.writestr('first.txt', 'kept?')\n" + c.statements);
    if (std::string(c.what) == "encrypted") MarkEncrypted(archive);
    CHtmlTemplate t(kp::Utf8ToWide(archive), 1);
    const fs::path working = folder_.path() / "work";
    // The folder is removed first, and is_empty throws for a missing one, so Extract has to create
    // it and leave it empty.
    fs::remove_all(working);
    EXPECT_EQ(t.Extract(kp::Utf8ToWide(working.string())), L"") << c.what;
    EXPECT_TRUE(fs::is_empty(working)) << c.what;
  }
  // The absolute name points outside the working folder, so its target needs a check of its own.
  EXPECT_FALSE(fs::exists("/tmp/kelvo-absolute"));
}

TEST_F(HtmlTemplates, AMemberFailingItsCheckFailsTheWholeUnpacking) {
  const std::string archive = folder_.path().string() + "/Damaged.KHT";
  // A ZipInfo made by hand is stored without compression, so its text can be found and altered in
  // the archive.
  Zip(archive, "z.writestr('first.txt', 'fine'); z.writestr(zipfile.ZipInfo('photo.txt'), 'ABCDEFGHIJ')");
  std::string bytes = TempFolder::ReadFile(archive);
  const size_t at = bytes.find("ABCDEFGHIJ");
  ASSERT_NE(at, std::string::npos) << "stored, not compressed";
  // Turns D into x. The length stays the same, so the member's checksum is what gives the change
  // away.
  bytes[at + 3] = 'x';
  folder_.Write("Damaged.KHT", bytes);
  CHtmlTemplate t(kp::Utf8ToWide(archive), 1);
  const fs::path working = folder_.path() / "work";
  EXPECT_EQ(t.Extract(kp::Utf8ToWide(working.string())), L"");
  // first.txt is intact, yet it must go too, as a template is unpacked whole or not at all.
  EXPECT_TRUE(fs::is_empty(working));
  char buffer[16];
  // The buffer has room for the 10 bytes, so the 0 comes from the failed check and not from a lack
  // of space.
  EXPECT_EQ(t.ReadMember(L"photo.txt", buffer, 16), 0);
}

}  // namespace
