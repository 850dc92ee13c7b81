// SPDX-License-Identifier: GPL-3.0-or-later
// The project file: a project written under a comma locale and read back, its bytes and
// attributes as iconv and xmllint see them, the reader's rules for missing and reordered
// elements, the chosen template's slideshow count, refreshed picture sizes, and files that
// hold no project or cannot be written.
#include "kmo/engine/project_file.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "klu/utils/language_loader.h"
#include "kmo/engine/project_record.h"
#include "platform/com/hresult.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// An index into the installed template list, so it depends on the order in kmomenu.xml. The
// literal documents and the expected file text below write the same 2 as iCurrentMenuTemplate.
constexpr int kThreeInARow = 2;  // the installed template placing three slideshows

// Goes through UTF-8, so folder names outside ASCII reach the wide-character functions intact.
std::wstring WideOf(const std::filesystem::path& path) { return kp::Utf8ToWide(path.string()); }

// Each test gets a project with the installed templates, the language module it runs with and a
// temporary folder of its own.
class ProjectFile : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    // The module is made the resource source before the project is built, so anything that looks
    // up a resource from here on finds it.
    AfxSetResourceHandle(module_);
    project_ = NewProject();
    dir_ = kelvo::test::MakeTempDir("kmo-project");
  }
  void TearDown() override {
    // Taken down in the reverse order: the project goes first, then the handle is cleared, and
    // only then is the module freed, so the handle does not point at an unloaded module.
    project_.reset();
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
  }
  // A project at its defaults with the installed templates, as the program starts one.
  static std::unique_ptr<SKmoProject> NewProject() {
    auto project = std::make_unique<SKmoProject>();
    // The templates must be in place before the reset, because ResetToDefaults applies template 0
    // of the list to the project.
    LoadMenuTemplates(*project, LoadUtf8File(WideOf(kelvo::test::BinDir() / "kmomenu.xml")));
    project->ResetToDefaults();
    return project;
  }
  // The project after reading the text into a fresh one.
  std::unique_ptr<SKmoProject> Read(const std::wstring& text) {
    // Starting from a fresh project means that whatever the text leaves out shows its default
    // value, not a remnant of another test.
    auto project = NewProject();
    EXPECT_TRUE(project->LoadFromXml(text));
    return project;
  }
  // The file's UTF-16LE text as UTF-8, converted by iconv.
  std::string Utf8Of(const std::filesystem::path& path) {
    // The encoding is named with its byte order because the file carries no mark to tell it. An
    // independent converter keeps a mistake shared by the program's writer and reader from hiding.
    const auto converted = kelvo::test::RunProgram("/usr/bin/iconv", {"-f", "UTF-16LE", "-t", "UTF-8", path.string()});
    EXPECT_EQ(converted.exit_code, 0) << converted.err;
    return converted.out;
  }
  // Runs the query on the UTF-8 copy. xmllint ends its answer with a newline, so the expected
  // strings end with one too; a query that finds nothing makes it exit with an error.
  std::string XPath(const std::filesystem::path& utf8, const std::string& query) {
    const auto found = kelvo::test::RunProgram("/usr/bin/xmllint", {"--xpath", query, utf8.string()});
    EXPECT_EQ(found.exit_code, 0) << query << ": " << found.err;
    return found.out;
  }

  HMODULE module_ = nullptr;
  std::unique_ptr<SKmoProject> project_;
  std::filesystem::path dir_;
};

// Puts a comma-decimal locale in force for the whole process while it lives.
class CommaLocale {
 public:
  // Compiles the locale into the test's folder, so the test does not depend on the locales
  // installed on the machine. LOCPATH has to be set before setlocale, which looks for the locale
  // there.
  explicit CommaLocale(const std::filesystem::path& dir) {
    const auto built =
        kelvo::test::RunProgram("/usr/bin/localedef", {"-i", "de_DE", "-f", "UTF-8", (dir / "de_DE.UTF-8").string()});
    EXPECT_EQ(built.exit_code, 0) << built.err;
    setenv("LOCPATH", dir.c_str(), 1);
    // setlocale returns null when it cannot find the locale and leaves the old one in force. The
    // test asserts active(), since otherwise it would pass under a decimal point and prove
    // nothing.
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  // Returns to the C locale, the one a program starts with, so the checks after the scope and the
  // later tests see a decimal point again.
  ~CommaLocale() {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

// Gives the project values whose loss or mix-up would show after a round trip: text to escape,
// numbers with more decimals than the file keeps, and different values from one slideshow to the
// next.
void FillProject(SKmoProject& p) {
  p.eNorm = 4;
  p.eAspect = 3;
  p.UpdateVideoFormat();
  p.dOverscan = 0.9;
  // Chosen before the text settings below are assigned, because choosing a template overwrites the
  // title and label settings and sets the slideshow count.
  SelectMenuTemplate(p, kThreeInARow);
  p.bInterlaced = 1;
  p.iAntiflickering = 2;
  p.dSubtitlesBorder = 0.07;
  p.bSubtitlesInVideo = 1;
  p.bMenuShadow = 0;
  // Holds the five characters XML escapes by name, and a line break. The break has to be written
  // as character references, since an XML parser turns a plain one inside an attribute into a
  // space.
  p.cMenuTitle = L"Fjord & \"Ice\" <2026>'\r\nSummer";
  p.bUseMenuBGFile = 1;
  p.cMenuBGFileName = L"/photos/Grüße/bg.jpg";
  p.eMenuBGFitMode = 11;
  p.clMenuBGColor = RGB(1, 2, 3);
  p.clMenuSelColor = RGB(255, 0, 255);
  p.menuTitleParams = KmoTahoma(40, kKmoAlignRight | kKmoAlignBottom);
  p.menuTitleParams.cFaceName = L"DejaVu Serif";
  // In order: colour, alpha, offset, angle and blur. The offset 7 and the blur 3 differ so that
  // swapping them would be noticed.
  p.shadow = SKmoShadowParams{RGB(9, 8, 7), 0.25, 7, 45.5, 3};
  for (int i = 0; i < 3; ++i) {
    SKmoSlideshow& s = p.slideshows[static_cast<size_t>(i)];
    s.cName = L"Trip " + std::to_wstring(i);
    s.eSoundMode = i;
    s.cMenuImageFileName = L"/photos/menu" + std::to_wstring(i) + L".jpg";
    s.clImageBGColor = RGB(10, 20, 30 + i);
    s.menuTextParams = KmoTahoma(20 + i, 0);
    s.titleParams = KmoTahoma(44, kKmoAlignCentre);
    s.titleParams.clOutlineColor = RGB(0, 0, 200);
    s.subtitleParams = KmoTahoma(30, kKmoAlignBottom);
    // The same outline colour as the title's on purpose: the reader gives the subtitle the title's
    // outline, so a different one would not come back.
    s.subtitleParams.clOutlineColor = RGB(0, 0, 200);
  }
  SKmoImageFile& image = p.slideshows[1].images.emplace_back();
  image.cImageTitle = L"Dawn <%date%>";
  image.cImageSubtitle = L"Über the \"bay\"";
  image.cImageFileName = L"/nowhere/dawn.jpg";
  // Above 2147483647, so it does not fit a signed 32-bit number; the test follows it through the
  // file as a negative value.
  image.dwLastWriteTime_Low = 4000000000u;
  image.dwLastWriteTime_High = 31000000;
  image.iImageWidth = 4000;
  image.iImageHeight = 3000;
  image.eImageFitMode = 4;
  // Three decimals where the file keeps two, so 3.456 comes back as 3.46.
  image.dImageUserLength = 3.456;
  image.eTransition = 42;
  image.dTransitionDuration = 1.5;
  image.ePanAndZoomMode = kKmoCustomPanAndZoom;
  // These edges are kept with four decimals: 0.12345 becomes 0.1235 and 0.66667 becomes 0.6667.
  const double begin[4] = {0.12345, 0.2, 0.8, 0.9};
  const double end[4] = {0, 0.1, 0.5, 0.66667};
  std::copy(begin, begin + 4, image.drcBegin);
  std::copy(end, end + 4, image.drcEnd);
  // A second picture with nothing but a name, so the list's length and order matter and default
  // values are written as well.
  p.slideshows[1].images.emplace_back().cImageFileName = L"/nowhere/second.jpg";
  SKmoSoundFile& sound = p.slideshows[2].sounds.emplace_back();
  sound.cSoundFileName = L"/nowhere/song.mp3";
  sound.dwLastWriteTime_Low = 7;
  sound.dSoundLength = 12.34567;
}

// Saves under a comma locale, looks at the file with outside tools, then reads it into a new
// project under the same locale and compares the two field by field.
TEST_F(ProjectFile, AProjectComesBackFromItsFileUnderACommaLocale) {
  FillProject(*project_);
  const auto path = dir_ / "trip.kmo";
  // A file already at the path must be replaced as a whole; leftover bytes would spoil the checks
  // of the text below.
  kelvo::test::WriteFileBytes(path, "an older file");
  // Set so that the save has something to clear.
  project_->bModified = 1;
  {
    // The scope limits the locale to the save. With the locale's own formatting, 0.9 would be
    // written as 0,90.
    CommaLocale comma(dir_);
    ASSERT_TRUE(comma.active());
    ASSERT_EQ(SaveKmoProjectFile(*project_, WideOf(path)), 0);
  }
  EXPECT_EQ(project_->bModified, 0);
  EXPECT_EQ(project_->cProjectFileName, WideOf(path));

  const std::string bytes = kelvo::test::ReadFileBytes(path);
  ASSERT_GE(bytes.size(), 2u);
  // The length is given because the string holds a zero byte, at which a plain literal would end.
  // These two bytes are the character < in UTF-16LE.
  EXPECT_EQ(bytes.substr(0, 2), std::string("<\0", 2)) << "no byte-order mark, no declaration";
  const std::string text = Utf8Of(path);
  // The root tag fills the first line. Colours are decimal with red in the lowest byte: RGB(1, 2,
  // 3) is 1 + 2 * 256 + 3 * 65536 = 197121, and RGB(255, 0, 255) is 16711935.
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "<dstl eNorm=\"4\" eAspect=\"3\" bInterlaced=\"1\" iAntiflickering=\"2\" dOverscan=\"0.90\" "
            "dSubtitlesBorder=\"0.07\" bSubtitlesInVideo=\"1\" bMenuShadow=\"0\" "
            "cMenuTitle=\"Fjord &amp; &quot;Ice&quot; &lt;2026&gt;&apos;&#13;&#10;Summer\" bUseMenuBGFile=\"1\" "
            "cMenuBGFileName=\"/photos/Grüße/bg.jpg\" eMenuBGFitMode=\"11\" clMenuBGColor=\"197121\" "
            "clMenuSelColor=\"16711935\" iCurrentMenuTemplate=\"2\">");
  // The first line feed of the file belongs to the first CR LF pair, so neither a bare line feed
  // nor the title's own break comes before it.
  EXPECT_EQ(text.find('\n', 0), text.find("\r\n") + 1) << "lines end with CR LF";
  const auto utf8 = dir_ / "trip.xml";
  kelvo::test::WriteFileBytes(utf8, text);
  EXPECT_EQ(XPath(utf8, "count(/dstl/slideshows/slideshow)"), "3\n");
  EXPECT_EQ(XPath(utf8, "string(/dstl/menushadowparams/@dAngle)"), "45.50\n");
  // XPath counts from 1, so slideshow[2] is slideshows[1], the one with the pictures.
  const std::string image = "/dstl/slideshows/slideshow[2]/imagefiles/imagefile[1]/";
  // The time's low half is written as a signed number: 4000000000 - 4294967296 = -294967296. The
  // reader turns it back into the same 32 bits.
  EXPECT_EQ(XPath(utf8, "string(" + image + "@dwLastWriteTime_Low)"), "-294967296\n");
  EXPECT_EQ(XPath(utf8, "string(" + image + "@dImageUserLength)"), "3.46\n");
  EXPECT_EQ(XPath(utf8, "string(" + image + "@drcCustomPanAndZoomBeginRect_Left)"), "0.1235\n");
  EXPECT_EQ(XPath(utf8, "string(/dstl/slideshows/slideshow[3]/soundfiles/soundfile/@dSoundLength)"), "12.3457\n");

  auto read = NewProject();
  {
    // Read under the comma locale as well, where a parser following the locale would stop at the
    // point and make 0 of 0.90.
    CommaLocale comma(dir_);
    ASSERT_EQ(OpenKmoProjectFile(*read, WideOf(path)), KmoProjectRead::kOpened);
  }
  const SKmoProject& p = *read;
  const SKmoProject& q = *project_;
  EXPECT_EQ(p.cProjectFileName, WideOf(path));
  // The root tag holds no frame width, so reading has to work it out again from eNorm and eAspect.
  EXPECT_EQ(p.iFrameWidth, 853);
  // The count is not stored in the root tag either; it comes from the chosen template.
  EXPECT_EQ(p.iSlideshowCount, 3);
  EXPECT_EQ(p.iCurrentMenuTemplate, kThreeInARow);
  EXPECT_EQ(p.bInterlaced, 1);
  EXPECT_EQ(p.iAntiflickering, 2);
  EXPECT_DOUBLE_EQ(p.dOverscan, 0.9);
  EXPECT_DOUBLE_EQ(p.dSubtitlesBorder, 0.07);
  EXPECT_EQ(p.bSubtitlesInVideo, 1);
  EXPECT_EQ(p.bMenuShadow, 0);
  EXPECT_EQ(p.cMenuTitle, q.cMenuTitle);
  EXPECT_EQ(p.bUseMenuBGFile, 1);
  EXPECT_EQ(p.cMenuBGFileName, q.cMenuBGFileName);
  EXPECT_EQ(p.eMenuBGFitMode, 11);
  EXPECT_EQ(p.clMenuBGColor, q.clMenuBGColor);
  EXPECT_EQ(p.clMenuSelColor, q.clMenuSelColor);
  EXPECT_EQ(p.menuTitleParams, q.menuTitleParams);
  EXPECT_EQ(p.shadow.clColor, q.shadow.clColor);
  EXPECT_DOUBLE_EQ(p.shadow.dAlpha, 0.25);
  EXPECT_DOUBLE_EQ(p.shadow.dAngle, 45.5);
  EXPECT_EQ(p.shadow.iBlur, 3);
  EXPECT_EQ(p.shadow.iOffset, 7);
  for (size_t i = 0; i < 3; ++i) {
    const SKmoSlideshow& s = p.slideshows[i];
    const SKmoSlideshow& t = q.slideshows[i];
    EXPECT_EQ(s.cName, t.cName);
    EXPECT_EQ(s.eSoundMode, t.eSoundMode);
    EXPECT_EQ(s.cMenuImageFileName, t.cMenuImageFileName);
    EXPECT_EQ(s.clImageBGColor, t.clImageBGColor);
    EXPECT_EQ(s.menuTextParams, t.menuTextParams);
    EXPECT_EQ(s.titleParams, t.titleParams);
    EXPECT_EQ(s.subtitleParams, t.subtitleParams);
    EXPECT_EQ(s.images.size(), t.images.size());
    EXPECT_EQ(s.sounds.size(), t.sounds.size());
  }
  ASSERT_EQ(p.slideshows[1].images.size(), 2u);
  const SKmoImageFile& a = p.slideshows[1].images.front();
  const SKmoImageFile& b = q.slideshows[1].images.front();
  EXPECT_EQ(a.cImageTitle, b.cImageTitle);
  EXPECT_EQ(a.cImageSubtitle, b.cImageSubtitle);
  EXPECT_EQ(a.cImageFileName, b.cImageFileName);
  // Compared with the other project's cImageFileName because FillProject leaves cInfoFileName
  // unset; the reader fills it from the picture's own path.
  EXPECT_EQ(a.cInfoFileName, b.cImageFileName);
  EXPECT_EQ(a.dwLastWriteTime_Low, 4000000000u) << "the same bits back";
  EXPECT_EQ(a.dwLastWriteTime_High, b.dwLastWriteTime_High);
  EXPECT_EQ(a.iImageWidth, 4000) << "a missing file keeps its stored size";
  EXPECT_EQ(a.iImageHeight, 3000);
  EXPECT_EQ(a.eImageFitMode, 4);
  // The expected value is the rounded one from the file, not the 3.456 of the saved project, so
  // the two projects cannot be compared directly here.
  EXPECT_DOUBLE_EQ(a.dImageUserLength, 3.46);
  EXPECT_EQ(a.eTransition, 42);
  EXPECT_DOUBLE_EQ(a.dTransitionDuration, 1.5);
  EXPECT_EQ(a.ePanAndZoomMode, kKmoCustomPanAndZoom);
  EXPECT_DOUBLE_EQ(a.drcBegin[0], 0.1235);
  EXPECT_DOUBLE_EQ(a.drcBegin[3], 0.9);
  EXPECT_DOUBLE_EQ(a.drcEnd[3], 0.6667);
  EXPECT_DOUBLE_EQ(a.dLength, 3.46) << "lengths recomputed";
  const SKmoSoundFile& sound = p.slideshows[2].sounds.front();
  EXPECT_EQ(sound.cSoundFileName, L"/nowhere/song.mp3");
  EXPECT_EQ(sound.dwLastWriteTime_Low, 7u);
  EXPECT_DOUBLE_EQ(sound.dSoundLength, 12.3457);
}

// A document with only the named parts; `slideshows` holds the slideshow elements.
std::wstring Document(const std::wstring& attributes, const std::wstring& children) {
  return L"<dstl " + attributes + L">" + children + L"</dstl>";
}

TEST_F(ProjectFile, MissingAttributesAndElementsKeepTheirRules) {
  // A background path alone switches the picture on, but an explicit 0 wins over it. In the same
  // way a missing selection colour becomes 255, while a stored 0 stays 0.
  auto background = Read(Document(L"cMenuBGFileName=\"/a.jpg\"", L""));
  EXPECT_EQ(background->bUseMenuBGFile, 1) << "a background path turns the picture on";
  EXPECT_EQ(background->clMenuSelColor, 255u) << "red when missing";
  auto off = Read(Document(L"cMenuBGFileName=\"/a.jpg\" bUseMenuBGFile=\"0\" clMenuSelColor=\"0\"", L""));
  EXPECT_EQ(off->bUseMenuBGFile, 0);
  EXPECT_EQ(off->clMenuSelColor, 0u);
  // Numbers are read from the front: 12px gives 12, a trailing blank after 0.85 does no harm and
  // an empty attribute gives 0.
  auto numbers = Read(Document(L"iAntiflickering=\"12px\" dOverscan=\"0.85 \" eNorm=\"\"", L""));
  EXPECT_EQ(numbers->iAntiflickering, 12) << "up to the first other character";
  EXPECT_DOUBLE_EQ(numbers->dOverscan, 0.85);
  EXPECT_EQ(numbers->eNorm, 0);

  const std::wstring title = L"<menutitleparams cFaceName=\"A\" iSize=\"50\"/>";
  const std::wstring shadow = L"<menushadowparams clColor=\"5\" dAlpha=\"0.75\" iBlur=\"4\"/>";
  // The same two elements in both orders must give the same project, so the reader may not rely on
  // the order the writer uses.
  auto in_order = Read(Document(L"", title + shadow));
  auto reordered = Read(Document(L"", shadow + title));
  for (const auto* p : {in_order.get(), reordered.get()}) {
    EXPECT_EQ(p->menuTitleParams.cFaceName, L"A");
    EXPECT_EQ(p->menuTitleParams.iSize, 50);
    EXPECT_EQ(p->shadow.clColor, 5u);
    EXPECT_DOUBLE_EQ(p->shadow.dAlpha, 0.75);
    EXPECT_EQ(p->shadow.iBlur, 4);
  }

  // Loads into a project that has already been changed, unlike Read, to tell what a load clears
  // from what it leaves alone.
  auto bare = NewProject();
  bare->slideshows[0].images.emplace_back();
  bare->slideshows[0].cName = L"changed";
  ASSERT_TRUE(bare->LoadFromXml(L"<dstl/>"));
  EXPECT_TRUE(bare->slideshows[0].images.empty()) << "the lists are emptied";
  EXPECT_EQ(bare->slideshows[0].cName, L"changed") << "no slideshow element: the name stays";
}

TEST_F(ProjectFile, TheChosenTemplateSaysHowManySlideshowsAreRead) {
  // Four slideshows, one more than template 2 places, each with the same pictures and sound and a
  // name of its own.
  std::wstring slideshows;
  for (const wchar_t* name : {L"A", L"B", L"C", L"D"}) {
    slideshows += std::wstring(L"<slideshow cName=\"") + name +
                  L"\"><titleparams clOutlineColor=\"255\"/><subtitleparams clOutlineColor=\"65280\"/>"
                  L"<imagefiles><imagefile cImageFileName=\"/p/1.jpg\" dImageUserLength=\"2\"/>"
                  L"<imagefile cImageFileName=\"HIMAGE:1234\"/><imagefile cImageFileName=\"himage:99\"/>"
                  L"<imagefile cImageFileName=\"/p/2.jpg\" dImageUserLength=\"3\"/></imagefiles>"
                  L"<soundfiles><soundfile cSoundFileName=\"/s.mp3\" dSoundLength=\"9.5\"/></soundfiles></slideshow>";
  }
  auto p = Read(Document(L"iCurrentMenuTemplate=\"2\" eNorm=\"3\" eAspect=\"2\"",
                         L"<slideshows>" + slideshows + L"</slideshows>"));
  EXPECT_EQ(p->iSlideshowCount, 3);
  EXPECT_EQ(p->slideshows[2].cName, L"C");
  // The fourth slot stays as the new project had it, with its default name and no pictures.
  EXPECT_NE(p->slideshows[3].cName, L"D") << "a fourth slideshow is ignored";
  EXPECT_TRUE(p->slideshows[3].images.empty());
  const SKmoSlideshow& first = p->slideshows[0];
  EXPECT_EQ(first.subtitleParams.clOutlineColor, 255u) << "the subtitle outline is the title's";
  // Two of the four names start with HIMAGE: in upper or lower case. Both are dropped, and the
  // pictures around them keep their order.
  ASSERT_EQ(first.images.size(), 2u) << "names of images in memory are refused";
  EXPECT_EQ(first.images.back().cImageFileName, L"/p/2.jpg");
  ASSERT_EQ(first.sounds.size(), 1u);
  EXPECT_DOUBLE_EQ(first.sounds.front().dSoundLength, 9.5);
  EXPECT_EQ(first.sounds.front().dEffectiveLength, 9.5) << "cut to the pictures' 5 seconds: all of it fits";

  // 99 is past the end of the list, so template 0 stays chosen and the count is 1, although the
  // document holds four slideshows.
  auto other = Read(Document(L"iCurrentMenuTemplate=\"99\"", L"<slideshows>" + slideshows + L"</slideshows>"));
  EXPECT_EQ(other->iCurrentMenuTemplate, 0) << "an index outside the templates is ignored";
  EXPECT_EQ(other->iSlideshowCount, 1);
}

// A project is saved with a small picture, the picture is then replaced on disk, and opening the
// project must take the size from the new file and not from the stored 30 x 20.
TEST_F(ProjectFile, ChangedPicturesReadTheirNewSize) {
  const auto photo = dir_ / "harbour.png";
  // Writes a plain picture of the given size over the same path. The assertion inside leaves only
  // the lambda, not the test.
  const auto make = [&](const char* size) {
    const auto made = kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", size, "xc:teal", photo.string()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
  };
  make("30x20");
  project_->AddImageFile(0, WideOf(photo), project_->iFrameWidth, project_->iFrameHeight);
  const auto path = dir_ / "harbour.kmo";
  ASSERT_EQ(SaveKmoProjectFile(*project_, WideOf(path)), 0);
  make("300x200");
  // Pushes the write time five seconds on, so the file counts as changed even if both pictures
  // were written within one tick of the file system's clock.
  std::filesystem::last_write_time(photo, std::filesystem::last_write_time(photo) + std::chrono::seconds(5));
  auto read = NewProject();
  ASSERT_EQ(OpenKmoProjectFile(*read, WideOf(path)), KmoProjectRead::kOpened);
  const SKmoImageFile& image = read->slideshows[0].images.front();
  EXPECT_EQ(image.iImageWidth, 300);
  EXPECT_EQ(image.iImageHeight, 200);
  // The new write time is taken over with the size; otherwise the stored time would still be that
  // of the replaced picture.
  EXPECT_NE(image.dwLastWriteTime_Low, project_->slideshows[0].images.front().dwLastWriteTime_Low);
}

TEST_F(ProjectFile, OtherFilesAreNotOpenedAndFailedSavesSaySo) {
  // Values set beforehand so that the checks after the failed reads and the failed save can show
  // them unchanged.
  project_->cMenuTitle = L"kept";
  project_->cProjectFileName = L"/projects/open.kmo";
  project_->bModified = 1;
  // Empty text, no XML, the right element below a wrong root, and a root that is not closed. Both
  // the loader and IsKmoProjectText must turn each of them down.
  for (const wchar_t* text : {L"", L"not xml", L"<other><dstl/></other>", L"<dstl>"}) {
    EXPECT_FALSE(project_->LoadFromXml(text)) << kp::WideToUtf8(text);
    EXPECT_FALSE(IsKmoProjectText(text));
  }
  const auto notes = dir_ / "notes.txt";
  kelvo::test::WriteFileBytes(notes, kp::WideToUtf16LEBytes(L"<notes/>", false));
  // The two failures are told apart: a file that can be read but has another root is not a
  // project, while a missing one is unreadable. Neither touches the open project.
  EXPECT_EQ(OpenKmoProjectFile(*project_, WideOf(notes)), KmoProjectRead::kNotAProject);
  EXPECT_EQ(OpenKmoProjectFile(*project_, WideOf(dir_ / "missing.kmo")), KmoProjectRead::kUnreadable);
  EXPECT_EQ(project_->cMenuTitle, L"kept");
  EXPECT_EQ(project_->cProjectFileName, L"/projects/open.kmo");
  // The refused file must still hold the same bytes, so trying to open it did not write to it.
  EXPECT_EQ(kelvo::test::ReadFileBytes(notes), kp::WideToUtf16LEBytes(L"<notes/>", false));

  // The folder does not exist and the save does not create it, so it returns a nonzero result. The
  // modified flag and the project's path change only after a save that worked, so the user's
  // changes still count as unsaved.
  EXPECT_NE(SaveKmoProjectFile(*project_, WideOf(dir_ / "no folder" / "a.kmo")), 0);
  EXPECT_EQ(project_->bModified, 1) << "still to be saved";
  EXPECT_EQ(project_->cProjectFileName, L"/projects/open.kmo");
}

}  // namespace
