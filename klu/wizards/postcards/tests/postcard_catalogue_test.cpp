// SPDX-License-Identifier: GPL-3.0-or-later
// The template catalogue and the envelope library read from real files: postcards.xml in UTF-8
// with and without the mark and in UTF-16 of both byte orders (iconv's), checked well-formed by
// xmllint; numbers with a decimal point under a decimal-comma locale; category names from
// envelopes.ini in UTF-8 with the mark and in a Windows code page; previews in case-sensitive
// order and the envelope files they name, with their masks.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_transparency.h"
#include "kba/runtime.h"
#include "klu/wizards/postcards/envelope_library.h"
#include "klu/wizards/postcards/postcard_catalogue.h"
#include "platform/win/text.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// A printf format: the one "%s" takes the encoding name, so another percent sign in the text would
// have to be doubled. The three cards hold two, no and one rectangle, and each probes a different
// rule: a plain type word, a capitalised one beside a name outside ASCII, and no type at all. The
// tests below count on this order and these numbers.
constexpr char kCatalogue[] =
    "<?xml version=\"1.0\" encoding=\"%s\"?>\n"
    "<postcards>\n"
    "  <card name=\"Two\" type=\"compact\">\n"
    "    <rect left=\"0\" top=\"0\" right=\"0.5\" bottom=\"1\"/>\n"
    "    <rect left=\"0.5\" top=\"0\" right=\"1\" bottom=\"0.333\"/>\n"
    "  </card>\n"
    "  <card name=\"Cartes post\xC3\xA9\" type=\"Loose\"/>\n"
    "  <card name=\"Same kind\"><rect left=\"0.1\" top=\"0.2\" right=\"0.9\" bottom=\"0.8\"/></card>\n"
    "</postcards>\n";

// Only the declaration changes with the argument; the bytes stay UTF-8 whatever it names, and
// iconv must do the real conversion. The array length counts the "%s" and the terminator, so with
// 16 more an encoding name of up to 18 characters fits.
std::string CatalogueIn(const char* encoding) {
  char text[sizeof kCatalogue + 16];
  std::snprintf(text, sizeof text, kCatalogue, encoding);
  return text;
}

// Hands back only what the command prints. The exit code is dropped, so a failed conversion shows
// in the checks on the files it should have written.
std::string Shell(const std::string& command) {
  return kelvo::test::RunProgram("/bin/sh", {"-c", command}).out;
}

// A fatal check in here ends only this function, and the caller's loop goes on with the next file.
// That is why each message carries the form it was reading.
void ExpectTheCatalogue(const std::vector<PostcardTemplate>& cards, const std::string& form) {
  ASSERT_EQ(cards.size(), 3u) << form;
  EXPECT_EQ(cards[0].name, L"Two") << form;
  EXPECT_EQ(cards[0].kind, kPostcardCompact) << form;
  ASSERT_EQ(cards[0].rects.size(), 2u) << form;
  EXPECT_DOUBLE_EQ(cards[0].rects[1].left, 0.5) << form;
  EXPECT_DOUBLE_EQ(cards[0].rects[1].bottom, 0.333) << form;
  EXPECT_EQ(cards[1].name, kp::Utf8ToWide("Cartes post\xC3\xA9")) << form;
  EXPECT_EQ(cards[1].kind, kPostcardLoose) << form << ": the type word in any case";
  EXPECT_TRUE(cards[1].rects.empty()) << form;
  EXPECT_EQ(cards[2].kind, kPostcardLoose) << form << ": a card without a type keeps the kind before";
  EXPECT_DOUBLE_EQ(cards[2].rects[0].top, 0.2) << form;
}

// TearDown runs after the test body has ended, so the local objects of a test are destroyed while
// the runtime is still up. Images held by bare handles have to be deleted in the body.
class PostcardCatalogueTest : public testing::Test {
 protected:
  void SetUp() override { KbaInit(); }
  void TearDown() override { KbaDone(); }
};

TEST_F(PostcardCatalogueTest, EveryTextFormReadsTheSame) {
  const fs::path dir = kelvo::test::MakeTempDir("postcards_xml");
  kelvo::test::WriteFileBytes(dir / "plain.xml", CatalogueIn("UTF-8"));
  kelvo::test::WriteFileBytes(dir / "marked.xml", "\xEF\xBB\xBF" + CatalogueIn("UTF-8"));
  // Still UTF-8 bytes, though they declare UTF-16: this is the source for the three conversions,
  // named .txt because it is not a catalogue itself.
  kelvo::test::WriteFileBytes(dir / "utf16.txt", CatalogueIn("UTF-16"));
  // For the target "UTF-16" iconv writes a byte-order mark itself, for "UTF-16BE" and "UTF-16LE"
  // it writes none. The printf therefore puts FE FF (octal 376 377) before the big-endian text,
  // while bare.xml stays without a mark.
  Shell("cd '" + dir.string() + "' && iconv -f UTF-8 -t UTF-16 utf16.txt > wide.xml && "
        "(printf '\\376\\377'; iconv -f UTF-8 -t UTF-16BE utf16.txt) > big.xml && "
        "iconv -f UTF-8 -t UTF-16LE utf16.txt > bare.xml");
  for (const char* name : {"plain.xml", "marked.xml", "wide.xml", "big.xml", "bare.xml"}) {
    const auto lint = kelvo::test::RunProgram("/usr/bin/env", {"xmllint", "--noout", (dir / name).string()});
    // The lint vouches for the input, so that a failure further down points at the loader.
    // bare.xml is excused because XML asks for a mark on UTF-16 text; the loader has to read it
    // all the same.
    if (std::string(name) != "bare.xml") EXPECT_EQ(lint.exit_code, 0) << name << ": " << lint.err;
    std::vector<PostcardTemplate> cards;
    ASSERT_TRUE(LoadTemplateFile((dir / name).wstring(), &cards)) << name;
    ExpectTheCatalogue(cards, name);
  }
  std::vector<PostcardTemplate> none;
  EXPECT_FALSE(LoadTemplateFile((dir / "missing.xml").wstring(), &none));
  kelvo::test::WriteFileBytes(dir / "broken.xml", "<?xml version=\"1.0\"?><postcards><card>");
  // The result tells only whether the file could be opened. A caller that needs templates must
  // look at the list too, which stays empty for text that breaks off inside a card.
  EXPECT_TRUE(LoadTemplateFile((dir / "broken.xml").wstring(), &none)) << "opened, though not parsed";
  EXPECT_TRUE(none.empty());
}

TEST_F(PostcardCatalogueTest, NumbersKeepTheirPointUnderADecimalCommaLocale) {
  // A locale with a decimal comma, built into the test's own folder from the locale sources.
  const fs::path locales = kelvo::test::MakeTempDir("locales");
  const auto built = kelvo::test::RunProgram("/usr/bin/localedef", {"-i", "de_DE", "-f", "UTF-8",
                                                                    (locales / "de_DE.UTF-8").string()});
  ASSERT_EQ(built.exit_code, 0) << built.err;
  // Must come before setlocale, which looks in this folder for the compiled locale.
  setenv("LOCPATH", locales.c_str(), 1);
  // setlocale returns null for a locale it can't load; the empty string then stops the test at the
  // next line.
  const std::string comma = std::setlocale(LC_ALL, "de_DE.UTF-8") ? "de_DE.UTF-8" : "";
  ASSERT_FALSE(comma.empty());
  // Proves that the comma is really in force. Without it the numbers would read correctly under
  // any locale and the test would show nothing.
  ASSERT_EQ(*std::localeconv()->decimal_point, ',');
  std::vector<PostcardTemplate> cards;
  ASSERT_TRUE(ReadTemplates(CatalogueIn("UTF-8"), &cards));
  // With a null name setlocale only reports the current locale. The answer is copied into a string
  // because the next call may overwrite its buffer.
  const std::string after = std::setlocale(LC_ALL, nullptr);
  // Back to "C" before the checks on the cards, since a failing ASSERT leaves the test at once and
  // would hand the comma to the tests after it.
  std::setlocale(LC_ALL, "C");
  ASSERT_EQ(cards.size(), 3u);
  // A conversion that follows the locale would stop at the point and give 0 for "0.333".
  EXPECT_DOUBLE_EQ(cards[0].rects[1].bottom, 0.333);
  EXPECT_EQ(after, comma) << "the user's locale stays";
}

// The answer is an index into the list, not a count: one rectangle is found in the third card (2),
// none in the second (1), and four in no card, which gives an empty optional.
TEST_F(PostcardCatalogueTest, FindsTheFirstTemplateOfACount) {
  std::vector<PostcardTemplate> cards;
  ReadTemplates(CatalogueIn("UTF-8"), &cards);
  EXPECT_EQ(FindTemplateByCount(cards, 1), 2u);
  EXPECT_EQ(FindTemplateByCount(cards, 0), 1u);
  EXPECT_FALSE(FindTemplateByCount(cards, 4).has_value());
}

TEST_F(PostcardCatalogueTest, CategoriesAreNamedByTheirEnvelopesIni) {
  const fs::path library = kelvo::test::MakeTempDir("envelopes");
  fs::create_directories(library / "frames");
  fs::create_directories(library / "ovals");
  fs::create_directories(library / "nameless");
  fs::create_directories(library / "bare");
  kelvo::test::WriteFileBytes(library / "frames" / "envelopes.ini",
                              "\xEF\xBB\xBF[general]\r\ncategory=Cadres dor\xC3\xA9s\r\n");
  // The Windows code page of Western Europe, made by iconv.
  kelvo::test::WriteFileBytes(library / "ovals" / "utf8.txt", "[general]\r\ncategory=Ovales \xC3\xA9l\xC3\xA9gants\r\n");
  // In this code page the accented letter is the single byte E9, which is not valid UTF-8 before
  // an "l", so the text can't be read like the file in "frames". The source is removed to leave
  // envelopes.ini alone in the folder.
  Shell("cd '" + (library / "ovals").string() + "' && iconv -f UTF-8 -t CP1252 utf8.txt > envelopes.ini && rm utf8.txt");
  kelvo::test::WriteFileBytes(library / "nameless" / "envelopes.ini", "[general]\r\ncategory=\r\n");
  kelvo::test::WriteFileBytes(library / "loose.ini", "[general]\r\ncategory=not a folder\r\n");
  // Counted after the last file is prepared, so only the listing lies between the two counts.
  const size_t temporaryBefore = std::distance(fs::directory_iterator(fs::temp_directory_path()), {});
  const std::vector<EnvelopeCategory> categories = ListEnvelopeCategories(library.wstring());
  // Two of the four folders remain: "nameless" has an empty category, "bare" has no ini file, and
  // loose.ini lies in the library itself instead of in a folder.
  ASSERT_EQ(categories.size(), 2u);
  EXPECT_EQ(categories[0].folder, L"frames");
  EXPECT_EQ(categories[0].name, kp::Utf8ToWide("Cadres dor\xC3\xA9s"));
  EXPECT_EQ(categories[1].folder, L"ovals");
  EXPECT_EQ(categories[1].name, kp::Utf8ToWide("Ovales \xC3\xA9l\xC3\xA9gants"));
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::temp_directory_path()), {}), temporaryBefore)
      << "no temporary copy remains";
}

TEST_F(PostcardCatalogueTest, PreviewsNameTheirEnvelopesAndEnvelopesGetMasks) {
  const fs::path folder = kelvo::test::MakeTempDir("envelope_previews");
  for (const char* name : {"preview_b.png", "preview_A.png", "preview_a.png", "preview_C.png", "preview_frame_preview_1.png", "a.png"}) {
    // Empty files will do, because the listing goes by name and does not need a picture inside.
    // "a.png" lacks the prefix and is left out, which makes five of six.
    kelvo::test::WriteFileBytes(folder / name, "");
  }
  const std::vector<std::wstring> previews = ListEnvelopePreviews(folder.wstring());
  ASSERT_EQ(previews.size(), 5u);
  // Case-sensitive order: capitals first.
  std::vector<std::string> names;
  for (const std::wstring& preview : previews) names.push_back(fs::path(preview).filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"preview_A.png", "preview_C.png", "preview_a.png", "preview_b.png",
                                             "preview_frame_preview_1.png"}));
  EXPECT_EQ(fs::path(EnvelopeFrameOfPreview(previews[2])).filename(), "a.png");
  // Both occurrences of "preview_" go, not just the leading one: "preview_frame_preview_1.png"
  // becomes "frame_1.png".
  EXPECT_EQ(fs::path(EnvelopeFrameOfPreview(previews[4])).filename(), "frame_1.png");

  // A PNG with transparency keeps its own mask; a JPEG gets one from its grey levels.
  imageops_test::RunTool({"convert", "-size", "40x20", "xc:red", "-alpha", "set", "-channel", "A", "-fx",
                          "i<20?1:0", "+channel", "PNG32:" + (folder / "clear.png").string()});
  imageops_test::RunTool({"convert", "-size", "40x20", "xc:white", "-fill", "black", "-draw", "rectangle 20,0 39,19",
                          (folder / "grey.jpg").string()});
  // No file preview_clear.png exists; the path only serves to derive "clear.png" beside it, which
  // is the picture that gets loaded.
  const HIMAGE clear = LoadEnvelopeImage((folder / "preview_clear.png").wstring());
  ASSERT_NE(clear, 0u);
  const HIMAGE clearMask = KIMGetImageTransparentImageEx(clear);
  ASSERT_NE(clearMask, 0u);
  EXPECT_EQ(imageops_test::Sample(clearMask, 5, 10, 0), 255);
  EXPECT_EQ(imageops_test::Sample(clearMask, 35, 10, 0), 0);
  const HIMAGE jpeg = LoadEnvelopeImage((folder / "preview_grey.jpg").wstring());
  ASSERT_NE(jpeg, 0u);
  const HIMAGE jpegMask = KIMGetImageTransparentImageEx(jpeg);
  ASSERT_NE(jpegMask, 0u);
  // JPEG is lossy, so the grey levels are held to bounds instead of exact values, and both samples
  // lie 15 columns away from the edge at column 20.
  EXPECT_GT(imageops_test::Sample(jpegMask, 5, 10, 0), 240) << "opaque where white";
  EXPECT_LT(imageops_test::Sample(jpegMask, 35, 10, 0), 15) << "clear where black";
  EXPECT_EQ(LoadEnvelopeImage((folder / "preview_missing.png").wstring()), 0u);
  KIMDeleteImage(clear);
  KIMDeleteImage(jpeg);
}

}  // namespace
