// SPDX-License-Identifier: GPL-3.0-or-later
// Scripts that ask the user for their file: the text functions, the text template and the
// picture object hand the right request to the host's open or save dialog, use the chosen
// path, end quietly on Cancel, and a chosen path outside the gallery's folders stays a script
// error. The host's dialog is replaced by recorded answers; the real dialog is driven on the
// desktop in the window tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kba/runtime.h"
#include "klu/publish/html/script/script_file_functions.h"
#include "klu/publish/html/tests/script_test_support.h"

namespace {

using script_test::ScriptFixture;
using script_test::Shell;
using script_test::TempFolder;

// One call of the host's dialog with its four arguments copied, so that a test can check them
// after the script has returned.
struct Request {
  bool open;
  std::wstring name;
  std::wstring filter;
  DWORD flags;
};

class ScriptFileDialog : public ScriptFixture {
 protected:
  // The bitmap core's format lists fill the picture dialogs' filters once it is started.
  void SetUp() override {
    // The bitmap core is started before the base fixture and, in TearDown, ended after it, so the
    // script engine lives wholly inside its running time.
    KbaInit();
    ScriptFixture::SetUp();
    // The callback reads answer_ at the moment of the call, so a test sets it before running the
    // script. It captures this and so depends on the fixture's members.
    engine_.SetFileDialog([this](bool open, const std::wstring& name, const std::wstring& filter, DWORD flags) {
      requests_.push_back({open, name, filter, flags});
      return answer_;
    });
  }
  void TearDown() override {
    ScriptFixture::TearDown();
    KbaDone();
  }
  // The full path of a file in the output folder, in the form in which a dialog's answer is given.
  std::wstring Out(const std::string& relative) const { return output_.wide(relative); }

  // The path the next dialog returns; empty, as at the start, means Cancel.
  std::wstring answer_;
  // The callback only appends, so a test clears the list before a run whose requests it wants to
  // count.
  std::vector<Request> requests_;
  // A folder that is neither the template nor the output folder, for paths that must be refused.
  TempFolder outside_;
};

TEST_F(ScriptFileDialog, TheChosenFileIsReadOrWrittenAndCancelEndsQuietly) {
  template_.Write("chosen.txt", "from the dialog");
  template_.Write("given.txt", "given");
  const std::wstring chosen = template_.wide("chosen.txt");
  // Both text files exist with different contents, so the result tells which one was read. The
  // Cancel rows add a mark or a kept text, which shows that the script ran on to its end.
  const struct {
    std::string body;
    std::wstring answer;
    std::wstring result;
    bool open;
  } cases[] = {
      {"return LoadString('given.txt', DLG_SHOW_DIALOG);", chosen, L"from the dialog", true},
      {"return LoadString('given.txt', DLG_SHOW_DIALOG) + '|';", L"", L"|", true},
      {"var t = new CTemplate(); t.SetText('kept'); return t.Load('given.txt', 1) + t.GetText();", chosen,
       L"truefrom the dialog", true},
      {"var t = new CTemplate(); t.SetText('kept'); return t.Load('given.txt', 1) + t.GetText();", L"", L"falsekept",
       true},
      {"SaveString('page.html', 'saved', DLG_SHOW_DIALOG); return LoadString(outputFolder + 'chosen.html', 0);",
       Out("chosen.html"), L"saved", false},
      {"SaveString('page.html', 'saved', DLG_SHOW_DIALOG); return String(FileExists(outputFolder + 'page.html'));",
       L"", L"false", false},
  };
  for (const auto& c : cases) {
    requests_.clear();
    answer_ = c.answer;
    EXPECT_EQ(RunBody(c.body), c.result) << c.body << "\n" << kp::WideToUtf8(sink_.log);
    // This must be an assertion that ends the test, since the lines below read the first request.
    ASSERT_EQ(requests_.size(), 1u) << c.body;
    EXPECT_EQ(requests_[0].open, c.open) << c.body;
    // The dialog is offered the script's own argument unchanged, without a folder put in front.
    EXPECT_EQ(requests_[0].name, c.open ? L"given.txt" : L"page.html") << c.body;
    // Descriptions and patterns alternate between single bars, and a double bar ends the list.
    EXPECT_EQ(requests_[0].filter, L"All files (*.*)|*||") << c.body;
    EXPECT_EQ(requests_[0].flags, c.open ? kOpenDialogFlags : kSaveDialogFlags) << c.body;
  }
  const auto& list = engine_.GetOutputList();
  // The path chosen is listed as output, not the page.html that was asked for, and it is still
  // listed after the cancelled save that ran last.
  EXPECT_NE(std::find(list.begin(), list.end(), Out("chosen.html")), list.end());
  requests_.clear();
  EXPECT_EQ(RunBody("return LoadString(templateFolder + 'given.txt', 0);"), L"given");
  EXPECT_TRUE(requests_.empty()) << "no dialog without the flag";
}

TEST_F(ScriptFileDialog, AChosenPathOutsideTheGalleryIsAScriptError) {
  outside_.Write("victim.txt", "keep");
  const std::wstring victim = outside_.wide("victim.txt");
  answer_ = victim;
  // The last body makes a picture first, so that SaveAs has something to save and only the path
  // can stop it.
  const char* bodies[] = {
      "LoadString('x', DLG_SHOW_DIALOG);",
      "SaveString('x', 'gone', DLG_SHOW_DIALOG);",
      "new CTemplate().Load('x', DLG_SHOW_DIALOG);",
      "new CImage().Load('x', DLG_SHOW_DIALOG);",
      "var i = new CImage(); i.CreateNew(4, 4, 0, 255); i.SaveAs('x', PNGformat, 90, DLG_SHOW_DIALOG);",
  };
  for (const char* body : bodies) {
    // Without this, a message left by the body before could satisfy the search below.
    sink_.log.clear();
    // The added return would give 'went on' if the script survived the call; the empty result
    // shows that the error ended it.
    EXPECT_EQ(RunBody(std::string(body) + "\nreturn 'went on';"), L"") << body;
    EXPECT_NE(sink_.log.find(L"access outside the gallery's folders refused: " + victim), std::wstring::npos)
        << body << "\n" << kp::WideToUtf8(sink_.log);
  }
  // Two of the bodies try to write to this file, so its old text proves that neither touched it
  // before being refused.
  EXPECT_EQ(outside_.Read("victim.txt"), "keep");
}

TEST_F(ScriptFileDialog, PicturesAreChosenAmongTheReadableFormatsAndSavedInTheChosenExtensionsFormat) {
  // The echo runs only if convert succeeds, so the printed "ok" stands for its exit status.
  ASSERT_EQ(Shell("convert -size 24x16 gradient:red-blue '" + template_.path().string() + "/photo.jpg' && echo ok"),
            "ok\n");
  answer_ = template_.wide("photo.jpg");
  // The width of 24 shows that photo.jpg was read, as the name given to Load has no extension.
  EXPECT_EQ(RunBody("var i = new CImage(); return [i.Load('photo', DLG_SHOW_DIALOG), i.GetWidth()].join();"),
            L"1,24");
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_TRUE(requests_[0].open);
  EXPECT_EQ(requests_[0].flags, kOpenDialogFlags);
  // This refers into requests_, so it can be used only until the list is next cleared.
  const std::wstring& open = requests_[0].filter;
  // Searching backwards from position 0 can match only there, which makes this a test of the
  // beginning.
  EXPECT_EQ(open.rfind(L"All pictures|*.", 0), 0u) << kp::WideToUtf8(open);
  // The first entry is looked for inside the joined pattern of all pictures, where semicolons part
  // the formats; the other two have a line of their own in the filter.
  for (const wchar_t* entry : {L";*.png;", L"|*.gif|", L"|*.tif|"}) {
    EXPECT_NE(open.find(entry), std::wstring::npos) << kp::WideToUtf8(entry) << " in " << kp::WideToUtf8(open);
  }

  // The script passes PNGformat and a .jpg name, yet the chosen extension decides, in upper or
  // lower case. For shot.bmp the format the script passed is used.
  const struct {
    const char* answer;
    const char* format;  // ImageMagick's name of the saved file's format
  } saves[] = {{"shot.PNG", "PNG"}, {"shot.gif", "GIF"}, {"shot.Jpg", "JPEG"}, {"shot.bmp", "PNG"}};
  for (const auto& save : saves) {
    requests_.clear();
    answer_ = Out(save.answer);
    EXPECT_EQ(RunBody("var i = new CImage(); i.CreateNew(8, 8, RGBColor(0, 128, 0), 255);"
                      " return String(i.SaveAs('given.jpg', PNGformat, 90, DLG_SHOW_DIALOG));"),
              L"true")
        << save.answer << "\n" << kp::WideToUtf8(sink_.log);
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_FALSE(requests_[0].open);
    EXPECT_EQ(requests_[0].name, L"given.jpg");
    EXPECT_EQ(requests_[0].flags, kSaveDialogFlags);
    // The file keeps the chosen name, so shot.bmp is found under it although its content is PNG.
    EXPECT_EQ(Shell("identify -format %m '" + output_.path().string() + "/" + save.answer + "'"), save.format)
        << save.answer;
  }
  // Each pass clears the list only at its start, so the last save's request is still here. Unlike
  // the filter for opening, this one must not offer TIFF.
  const std::wstring& saveFilter = requests_[0].filter;
  EXPECT_NE(saveFilter.find(L"|*.png|"), std::wstring::npos) << kp::WideToUtf8(saveFilter);
  EXPECT_EQ(saveFilter.find(L"*.tif"), std::wstring::npos) << kp::WideToUtf8(saveFilter);

  answer_.clear();
  // A cancelled Load returns 0 and leaves the object empty, although CreateNew had given it a
  // picture; the template object above keeps its text instead.
  EXPECT_EQ(RunBody("var i = new CImage(); i.CreateNew(8, 8, 0, 255); var saved = i.SaveAs('x.png', PNGformat, 90, 1);"
                    " var loaded = i.Load('x.png', 1); return [saved, loaded, i.IsLoaded()].join();"),
            L"false,0,false");
}

}  // namespace
