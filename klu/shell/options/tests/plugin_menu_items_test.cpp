// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/options/plugin_menu_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_formats.h"
#include "klu/shell/files/tests/started_media.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// The template is filled in even when none was declared. Code that needs to know whether a plug-in
// asked for one must look at hasFileTemplate, which stays 0 here.
TEST(PluginMenuItems, NewItemsCarryTheDefaultFileTemplate) {
  CKLUPlugins_MenuItemArray items;
  items.emplace_back();
  ASSERT_EQ(items.size(), 1u);
  const CKLUPlugins_TemplateElement& file = items[0].fileTemplate;
  EXPECT_EQ(file.name, L"file");
  ASSERT_EQ(file.attributes.size(), 1u);
  EXPECT_EQ(file.attributes[0].name, L"path");
  EXPECT_EQ(file.attributes[0].value, L"{PATH}{NAMEEXT}");
  EXPECT_EQ(items[0].hasFileTemplate, 0);
  EXPECT_EQ(items[0].Icon(), 0u);
  items.clear();  // no icon: nothing is released
}

// The image's reference count is followed through each step, so a missing or doubled release shows
// as a wrong number.
TEST(PluginMenuItems, CopiesAreDeepAndShareTheIcon) {
  // This handle is the test's own reference, the first one, and is deleted at the end.
  const HIMAGE icon = KIMCreateImage(16, 16, 24);
  CKLUPlugins_MenuItem item;
  item.name = L"Send";
  // The child gives the template tree a second level, so a copy that shared its children would be
  // noticed below.
  item.fileTemplate.children.push_back(CKLUPlugins_TemplateElement::DefaultFile());
  // The item takes over the new reference: nobody else deletes it, and SetIcon(0) later brings the
  // count from 2 to 1.
  item.SetIcon(KIMCreateImageFrom(icon, 1));
  EXPECT_EQ(KimGetImageReferenceCount(icon), 2);
  {
    CKLUPlugins_MenuItemArray items;
    items.push_back(item);
    // Two copies add two references, 2 + 2 = 4. The array may move its first item when it grows,
    // and that must not leave an extra reference behind.
    items.push_back(item);
    EXPECT_EQ(KimGetImageReferenceCount(icon), 4);
    items[0].fileTemplate.children.clear();
    EXPECT_EQ(item.fileTemplate.children.size(), 1u) << "the template tree is copied";
  }
  // The array is gone with its block and has given back its two references.
  EXPECT_EQ(KimGetImageReferenceCount(icon), 2);
  item.SetIcon(0);
  EXPECT_EQ(KimGetImageReferenceCount(icon), 1);
  KIMDeleteImage(icon);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// The plug-in folders below a fresh root, each with the config.xml given (none when null).
struct PluginFixture {
  const char* folder;
  const char* config;
  // The verdict expected from xmllint. It has no effect when config is null, since such entries
  // are skipped before the check.
  bool wellFormed = true;
};

// Only the first two entries give items. The others each miss one condition: the type must be
// written xmlfile in lower case, the root element must be plugin, the text must be complete, and
// config.xml must exist. Within "send", the menu "share" is unknown, so its item is dropped.
const PluginFixture kPlugins[] = {
    {"send", R"(<?xml version="1.0" encoding="utf-8"?>
<plugin type="xmlfile">
  <menuitem menu="acquire" name="Fetch" icon="%PLUGIN_PATH%/fetch.png">
    <enabler type="Extension">JPG</enabler>
    <enabler type="extension">.Tif</enabler>
    <enabler type="other">png</enabler>
    <executable path="%PLUGIN_PATH%/fetch" parameters="&quot;%XML_FILENAME%&quot; -v"/>
    <executable path="second" parameters="ignored"/>
  </menuitem>
  <menuitem menu="share" name="Dropped"/>
  <menuitem menu="publish" name="Mail" icon="%PLUGIN_PATH%/missing.png">
    <enabler type="TYPE">Bitmap</enabler>
    <file_template>
      <attribute name="name">{NAMEEXT}</attribute>
      <attribute name="path">{PATH}</attribute>
      <element name="exif">
        <attribute name="camera">{CAMERA}</attribute>
        <element name="lens"><value>{LENS}</value></element>
      </element>
      <element name="note"><value>{TITLE}</value><element name="never"/></element>
    </file_template>
    <file_template><attribute name="second">x</attribute></file_template>
  </menuitem>
</plugin>)"},
    {"upload", R"(<plugin type="xmlfile">
  <menuitem menu="publish" name="Upload"><file_template/></menuitem>
  <menuitem menu="acquire" name="Scan"/>
</plugin>)"},
    {"capitals", R"(<plugin type="XMLFile"><menuitem menu="acquire" name="Never"/></plugin>)"},
    {"other-root", R"(<plugins type="xmlfile"><menuitem menu="acquire" name="Never"/></plugins>)"},
    {"broken", R"(<plugin type="xmlfile"><menuitem menu="acquire" name="Broken")", false},
    {"empty", nullptr},
};

// Builds the plug-in folders on disk in a new temporary folder for each test, so the loader works
// on real files and a real listing.
class PluginMenuItemsLoading : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    root_ = kelvo::test::MakeTempDir("plugins") / "Plugins";
    for (const PluginFixture& plugin : kPlugins) {
      fs::create_directories(root_ / plugin.folder);
      // The folder has already been made, so "empty" exists without a config.xml.
      if (!plugin.config) continue;
      const fs::path config = root_ / plugin.folder / "config.xml";
      kelvo::test::WriteFileBytes(config, plugin.config);
      // Checking the texts with a separate parser shows that "capitals" and "other-root" are
      // refused for their content and only "broken" for its syntax.
      EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/xmllint", {"--noout", config.string()}).exit_code == 0,
                plugin.wellFormed)
          << plugin.folder;
    }
    // Its content is that of "send", so a loader that read the root itself would return Fetch and
    // Mail twice.
    kelvo::test::WriteFileBytes(root_ / "config.xml", kPlugins[0].config);  // a file, not a plug-in
    // Only fetch.png is made. The icon missing.png, named by the Mail item, stays absent to test a
    // failed load.
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "16x12", "xc:red", (root_ / "send/fetch.png").string()})
                  .exit_code,
              0);
  }
  // Gives the path in the wide form that the loader stores in pluginFolder.
  std::wstring Folder(const char* name) const { return kp::Utf8ToWide((root_ / name).string()); }

  fs::path root_;
};

TEST_F(PluginMenuItemsLoading, ReadsEveryPluginInListingOrder) {
  CKLUPlugins_MenuItemArray items;
  LoadPluginMenuItemsFrom(kp::Utf8ToWide(root_.string()), items);

  // Only "send" and "upload" count; their items keep the file's order, the folders the listing's.
  std::vector<std::wstring> expected;
  // The order of a directory listing is not specified, so the expected names are collected from
  // the same listing. If "upload" comes first, the result is Upload, Scan, Fetch, Mail.
  for (const auto& entry : fs::directory_iterator(root_)) {
    if (entry.path().filename() == "send") expected.insert(expected.end(), {L"Fetch", L"Mail"});
    if (entry.path().filename() == "upload") expected.insert(expected.end(), {L"Upload", L"Scan"});
  }
  std::vector<std::wstring> names;
  for (const CKLUPlugins_MenuItem& item : items) names.push_back(item.name);
  // This must stop the test on a mismatch, because the lookups below rely on the items being
  // there.
  ASSERT_EQ(names, expected) << "commands 3324 to 3327 in this order";

  // Items are looked up by name because their position depends on the listing. The last return
  // only satisfies the reference type after a failure; the array cannot be empty there.
  auto find = [&](const wchar_t* name) -> const CKLUPlugins_MenuItem& {
    for (const CKLUPlugins_MenuItem& item : items) {
      if (item.name == name) return item;
    }
    ADD_FAILURE() << "no item";
    return items.front();
  };
  const CKLUPlugins_MenuItem& fetch = find(L"Fetch");
  EXPECT_EQ(fetch.kind, CKLUPlugins_MenuItem::kAcquire);
  EXPECT_EQ(fetch.pluginFolder, Folder("send"));
  // The enabler's type is matched without case and its value is put in lower case, but a leading
  // dot stays. The unknown type "other" adds nothing, so png is absent.
  EXPECT_EQ(fetch.extensions, (std::vector<std::wstring>{L"jpg", L".tif"}));
  EXPECT_EQ(fetch.executable, L"%PLUGIN_PATH%/fetch") << "placeholders are expanded at the hand-over";
  // The parameters come from the first executable element, with the XML entities already turned
  // into quotes; the second element is ignored.
  EXPECT_EQ(fetch.parameters, L"\"%XML_FILENAME%\" -v");
  EXPECT_EQ(fetch.hasFileTemplate, 0);
  EXPECT_EQ(fetch.fileTemplate.attributes.size(), 1u);
  ASSERT_NE(fetch.Icon(), 0u) << "the icon path names the plug-in's folder";
  EXPECT_EQ(KIMWidth(fetch.Icon()), 16);

  const CKLUPlugins_MenuItem& mail = find(L"Mail");
  EXPECT_EQ(mail.kind, CKLUPlugins_MenuItem::kPublish);
  EXPECT_EQ(mail.Icon(), 0u) << "an icon that cannot be loaded leaves the item without one";
  // Without this check, a format list of length 0 would let the next comparison pass with no
  // extensions at all.
  ASSERT_GT(KIMCountImportFormats(), 0);
  // The enabler type for bitmaps stands for all import formats, so the item gets one extension per
  // format.
  EXPECT_EQ(mail.extensions.size(), static_cast<size_t>(KIMCountImportFormats()));
  EXPECT_NE(std::find(mail.extensions.begin(), mail.extensions.end(), L"jpg"), mail.extensions.end());
  EXPECT_EQ(mail.hasFileTemplate, 1);
  const CKLUPlugins_TemplateElement& file = mail.fileTemplate;
  EXPECT_EQ(file.name, L"file");
  // One default attribute plus two declared ones. The second file_template of the item is ignored,
  // otherwise its attribute would make four.
  ASSERT_EQ(file.attributes.size(), 3u);
  EXPECT_EQ(file.attributes[0].name, L"path");
  EXPECT_EQ(file.attributes[0].value, L"{PATH}{NAMEEXT}");
  EXPECT_EQ(file.attributes[1].name, L"name");
  EXPECT_EQ(file.attributes[1].value, L"{NAMEEXT}");
  EXPECT_EQ(file.attributes[2].name, L"path") << "a declared path comes after the default one";
  ASSERT_EQ(file.children.size(), 2u);
  const CKLUPlugins_TemplateElement& exif = file.children[0];
  EXPECT_EQ(exif.name, L"exif");
  ASSERT_EQ(exif.attributes.size(), 1u);
  EXPECT_EQ(exif.attributes[0].value, L"{CAMERA}");
  ASSERT_EQ(exif.children.size(), 1u);
  EXPECT_EQ(exif.children[0].name, L"lens");
  EXPECT_EQ(exif.children[0].value, L"{LENS}");
  EXPECT_EQ(file.children[1].value, L"{TITLE}");
  // An element may have both a value and children; the reader keeps both.
  EXPECT_EQ(file.children[1].children.size(), 1u);

  const CKLUPlugins_MenuItem& upload = find(L"Upload");
  EXPECT_EQ(upload.hasFileTemplate, 1) << "an empty file_template still asks for files";
  // Without an enabler the list stays empty; it is not filled with all formats.
  EXPECT_TRUE(upload.extensions.empty());
  EXPECT_EQ(find(L"Scan").hasFileTemplate, 0);

  // The references fetch, mail and upload point into the array and must not be used after this.
  FreePluginMenuItems(items);
  EXPECT_TRUE(items.empty());
}

// A directory iterator from the standard library throws for both of these paths unless it is given
// an error code, so the loader has to deal with the failure itself.
TEST_F(PluginMenuItemsLoading, ARootThatCannotBeListedGivesNoItemsAndThrowsNothing) {
  const fs::path missing = root_ / "missing";
  const fs::path file = root_ / "config.xml";
  // One path does not exist; the other exists but is a file, and one with valid plug-in text.
  for (const fs::path& root : {missing, file}) {
    CKLUPlugins_MenuItemArray items;
    EXPECT_NO_THROW(LoadPluginMenuItemsFrom(kp::Utf8ToWide(root.string()), items)) << root;
    EXPECT_TRUE(items.empty()) << root;
  }
}

}  // namespace
