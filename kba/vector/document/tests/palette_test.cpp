// SPDX-License-Identifier: GPL-3.0-or-later
// Palettes: their entries, palette files written through the profile helper and read back by
// Python's configparser, raw colour files, files written in the ANSI code page, palettes that
// cannot be edited, and the document's unique palette names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/vector/document/palette.h"
#include "kba/vector/document/tests/document_fixture.h"
#include "kba/vector/tests/python_oracle.h"
#include "tests/support/test_support.h"

namespace kelvo::test {
namespace {

std::string Names(const CKWPalette& palette) {
  std::string names;
  for (long i = 0; i < palette.GetCount(); ++i) names += std::string(palette.GetColor(i)->GetName()) + ";";
  return names;
}

CColor* Named(DWORD rgb, const char* name) { return new CColor(kColorRGB, rgb, CKString(name)); }

TEST(Palette, InsertedColoursGoBeforeTheirIndexOrAtTheEnd) {
  struct Case {
    long index;
    const char* names;
  };
  for (const Case c : {Case{0, "new;a;b;"}, Case{1, "a;new;b;"}, Case{2, "a;b;new;"}, Case{9, "a;b;new;"},
                       Case{-1, "a;b;new;"}}) {
    CKWPalette palette;
    ASSERT_TRUE(palette.InsertColor(0, Named(0x0000FF, "a")));  // into an empty palette
    ASSERT_TRUE(palette.InsertColor(5, Named(0x00FF00, "b")));
    ASSERT_TRUE(palette.InsertColor(c.index, Named(0xFF0000, "new")));
    EXPECT_EQ(Names(palette), c.names) << c.index;
    EXPECT_EQ(palette.GetColors()->GetNode(2)->Data(), palette.GetColor(2));  // the position index follows
  }
  CKWPalette palette;
  EXPECT_FALSE(palette.DeleteColor(0));
  EXPECT_EQ(palette.GetColor(0), nullptr);
}

// The Part's palette editors reported success whatever happened, and a locked palette showed an
// empty message box: now they answer what they did and show nothing.
TEST(Palette, APaletteThatCannotBeEditedRefusesEveryChange) {
  CKWPalette palette;
  palette.InsertColor(0, Named(0x123456, "kept"));
  palette.Create(CKString("Locked"), kColorRGB, 0);
  const CColor other(0x654321);
  EXPECT_FALSE(palette.SetName(CKString("Other")));
  EXPECT_FALSE(palette.SetColor(0, &other));
  EXPECT_FALSE(palette.AddColor(&other));
  EXPECT_FALSE(palette.InsertColor(0, new CColor(0x111111)));
  EXPECT_FALSE(palette.DeleteColor(0));
  EXPECT_EQ(std::string(palette.GetName()), "Locked");
  ASSERT_EQ(palette.GetCount(), 1);
  EXPECT_EQ(static_cast<DWORD>(*palette.GetColor(0)), 0x123456u);
  palette.SetEditable(1);
  EXPECT_TRUE(palette.SetColor(0, &other));
  EXPECT_EQ(static_cast<DWORD>(*palette.GetColor(0)), 0x654321u);
  EXPECT_FALSE(palette.SetColor(3, &other));
}

// What the profile helper writes, read by a reader of the profile rules in Python: lines are
// trimmed (so blank-padded keys are found by their digits), "[name]" opens a section, a key
// ends at the first equals sign.
constexpr char kReadProfile[] = R"(
import sys
section = None
for line in open(sys.argv[1], encoding='utf-8', newline='').read().split('\r\n'):
    line = line.strip()
    if line.startswith('[') and line.endswith(']'):
        section = line[1:-1]
    elif '=' in line:
        key, value = line.split('=', 1)
        print(f'{section}|{key.strip()}|{value.strip()}')
)";

TEST(Palette, APaletteFileReadsBackWithItsEntriesAndIsReadByAnotherProfileReader) {
  const std::filesystem::path folder = MakeTempDir("palette");
  const std::string path = (folder / "colours.pal").string();
  CKWPalette palette;
  palette.Create(CKString("Wärme"), kColorRGB, 1);
  palette.InsertColor(-1, Named(0x0000FF, "Rot"));
  palette.InsertColor(-1, Named(0x00FF00, "Grün"));
  palette.InsertColor(-1, Named(0xFF0000, "Blau"));
  ASSERT_TRUE(palette.SaveToFile(CKString(path.c_str())));
  const std::string text = ReadFileBytes(path);
  ASSERT_EQ(text.rfind("[Palette]", 0), 0u) << text;
  EXPECT_NE(text.find("Items=      3"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n      1="), std::string::npos) << text;
  EXPECT_EQ(PythonVerdict(kReadProfile, text),
            "Palette|Name|Wärme\nPalette|Type|RGB\nPalette|Items|3\n"
            "Colors|0|" + std::string(palette.GetColor(0)->GetColorString()) + "\n"
            "Colors|1|" + std::string(palette.GetColor(1)->GetColorString()) + "\n"
            "Colors|2|" + std::string(palette.GetColor(2)->GetColorString()) + "\n");

  CKWPalette loaded;
  loaded.LoadFromFile(CKString(path.c_str()));
  EXPECT_EQ(std::string(loaded.GetName()), "Wärme");
  ASSERT_EQ(loaded.GetCount(), 3);
  for (long i = 0; i < 3; ++i) EXPECT_TRUE(*loaded.GetColor(i) == *palette.GetColor(i)) << i;
  EXPECT_EQ(Names(loaded), "Rot;Grün;Blau;");
  loaded.LoadFromFile(CKString(path.c_str()));  // a second load appends
  EXPECT_EQ(loaded.GetCount(), 6);

  // An empty palette writes seven blanks, which read back as no entry.
  CKWPalette empty;
  ASSERT_TRUE(empty.SaveToFile(CKString(path.c_str())));
  EXPECT_NE(ReadFileBytes(path).find("Items=       \r\n"), std::string::npos);
  CKWPalette none;
  none.LoadFromFile(CKString(path.c_str()));
  EXPECT_EQ(none.GetCount(), 0);
}

TEST(Palette, FilesWithoutTheHeaderAreRawColours) {
  const std::filesystem::path folder = MakeTempDir("raw");
  struct Case {
    const char* name;
    std::string bytes;
    long entries;
  };
  const Case cases[] = {
      {"ten.bin", std::string("\x01\x02\x03\x00\x10\x20\x30\x00\xFF\xFF", 10), 2},
      {"lower.pal", "[palette]\r\nName=x\r\n", 4},
      {"empty.raw", "", 0},
      // A file may claim more entries than it holds; the missing ones are black, up to the
      // most a palette holds.
      {"claims.pal", "[Palette]\r\nItems=99999999999\r\n[Colors]\r\n0=R: 1,G: 2,B: 3,x\r\n", 65536},
  };
  for (const Case& c : cases) {
    WriteFileBytes(folder / c.name, c.bytes);
    CKWPalette palette;
    palette.LoadFromFile(CKString((folder / c.name).c_str()));
    EXPECT_EQ(palette.GetCount(), c.entries) << c.name;
    if (c.bytes.rfind("[Palette]", 0) != 0) {
      EXPECT_EQ(std::string(palette.GetName()), std::filesystem::path(c.name).stem().string());
    }
  }
  CKWPalette palette;
  palette.LoadFromFile(CKString((folder / "ten.bin").c_str()));
  EXPECT_EQ(static_cast<DWORD>(*palette.GetColor(0)), 0x030201u);
  EXPECT_EQ(static_cast<DWORD>(*palette.GetColor(1)), 0x302010u);
  // A file that cannot be opened gives its base name and no entry.
  CKWPalette missing;
  missing.LoadFromFile(CKString((folder / "gone.pal").c_str()));
  EXPECT_EQ(std::string(missing.GetName()), "gone");
  EXPECT_EQ(missing.GetCount(), 0);
}

// A palette file written on a system whose text is in the ANSI code page (here 1252) is not
// UTF-8; its names are read in the engine's code page.
TEST(Palette, AFileInTheAnsiCodePageIsReadInIt) {
  const std::filesystem::path folder = MakeTempDir("ansi");
  WriteFileBytes(folder / "old.pal",
                 "[Palette]\r\nName=Farbt\xF6ne\r\nType=RGB\r\nItems=1\r\n[Colors]\r\n0=R: 255,G: 0,B: 0,Kr\xE4" "ftig\r\n");
  CKWPalette palette;
  palette.LoadFromFile(CKString((folder / "old.pal").c_str()));
  EXPECT_EQ(std::string(palette.GetName()), "Farbtöne");
  ASSERT_EQ(palette.GetCount(), 1);
  EXPECT_EQ(std::string(palette.GetColor(0)->GetName()), "Kräftig");
  EXPECT_EQ(static_cast<DWORD>(*palette.GetColor(0)), 0x0000FFu);
}

// The header followed directly by a line end is a palette file; missing keys take defaults, the
// name the language module's text.
TEST_F(DocumentTest, APaletteFileWithoutItsKeysTakesTheDefaults) {
  const std::filesystem::path folder = MakeTempDir("bare");
  WriteFileBytes(folder / "bare.pal", "[Palette]\r\nItems=2\r\n");
  CKWPalette bare;
  bare.LoadFromFile(CKString((folder / "bare.pal").c_str()));
  ASSERT_EQ(bare.GetCount(), 2);
  EXPECT_EQ(std::string(bare.GetColor(1)->GetName()), "Black");
  EXPECT_EQ(static_cast<DWORD>(*bare.GetColor(1)), 0u);
  EXPECT_EQ(std::string(bare.GetName()), "Palette");
}

TEST_F(DocumentTest, PalettesOfADocumentTakeUniqueNames) {
  for (int i = 0; i < 3; ++i) {
    auto* palette = new CKWPalette;
    palette->Create(CKString("Standard"), kColorRGB, i == 2 ? 0 : 1);
    EXPECT_TRUE(data_->InsertPalette(palette, -1));
    palette->Release();
  }
  ASSERT_EQ(data_->GetNumPalettes(), 3);
  EXPECT_EQ(std::string(data_->GetPalette(0)->GetName()), "Standard");
  EXPECT_EQ(std::string(data_->GetPalette(1)->GetName()), "Standard1");
  EXPECT_EQ(std::string(data_->GetPalette(2)->GetName()), "Standard2");  // also one that cannot be edited
  EXPECT_TRUE(data_->SetActivePalette(data_->GetPalette(2)));
  EXPECT_EQ(data_->GetActivePalette(), 2);
  EXPECT_FALSE(data_->SetActivePalette(5));
  EXPECT_FALSE(data_->AddColorToPalette(2, 0, new CColor(1)));  // not editable
  EXPECT_TRUE(data_->AddColorToPalette(0, -1, new CColor(1)));
  EXPECT_FALSE(data_->DeleteColorFromPalette(0, 4));
  EXPECT_TRUE(data_->DeleteColorFromPalette(0, 0));
  EXPECT_TRUE(data_->DeletePaletteKW(1));
  EXPECT_FALSE(data_->DeletePaletteKW(7));
  EXPECT_EQ(data_->GetNumPalettes(), 2);
  // The engine's current document answers for the free functions.
  EXPECT_EQ(GetSelectedPalette(), nullptr);
  ASSERT_EQ(document_->Activate(), S_OK);
  data_->SetActivePalette(1);
  EXPECT_EQ(GetSelectedPalette(), data_->GetPalette(1));
  EXPECT_EQ(GetPaletteServer(), data_->GetPaletteServer());
  EXPECT_EQ(data_->GetPalette(1)->GetPaletteNumber(), 1);
  ASSERT_EQ(document_->Deactivate(), S_OK);
  EXPECT_EQ(GetSelectedPalette(), nullptr);
}

}  // namespace
}  // namespace kelvo::test
