// SPDX-License-Identifier: GPL-3.0-or-later
// The picture object: making, loading, resizing and saving, and an effect, checked against
// ImageMagick doing the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "kba/album.h"
#include "klu/publish/html/tests/script_test_support.h"

namespace {

using script_test::ScriptFixture;
using script_test::Shell;
using script_test::SharpenKernel;
using script_test::TempFolder;


// Adds nothing to the base fixture. The tests put source files into template_ and the scripts read
// them through templateFolder; what the scripts save under outputFolder is measured in output_.
class ScriptImage : public ScriptFixture {};

TEST_F(ScriptImage, MakesLoadsAndResizesByTheFlags) {
  // With the aspect kept, 400x200 in a box of 100x100 is scaled by the smaller ratio, 100/400, to
  // 100x50. Without the enlarging flag 40x20 stays as it is and Resize still returns true; with it
  // alone, both sides are stretched independently to 80x60. An empty file name makes Load return 0
  // and drops the picture held before. The last row pins the names and the order of the
  // prototype's methods, so a new method has to be entered there at its place.
  const struct {
    const char* body;
    const wchar_t* result;
  } cases[] = {
      {"var i = new CImage(); i.CreateNew(400, 200, RGBColor(1, 2, 3), 255); i.Resize(100, 100, GFX_KEEP_ASPECT);"
       " return [i.GetWidth(), i.GetHeight()].join();",
       L"100,50"},
      {"var i = new CImage(); i.CreateNew(40, 20, 0, 255); var r = i.Resize(100, 100, 0);"
       " return [r, i.GetWidth(), i.GetHeight()].join();",
       L"true,40,20"},
      {"var i = new CImage(); i.CreateNew(40, 20, 0, 255); i.Resize(80, 60, GFX_ALLOW_ENLARGE);"
       " return [i.GetWidth(), i.GetHeight()].join();",
       L"80,60"},
      {"var i = new CImage(); i.CreateNew(10, 10, 0, 255); var r = i.Load('', 0);"
       " return [r, i.IsLoaded(), i.GetWidth()].join();",
       L"0,false,0"},
      {"var i = new CImage(); return [i.Desaturate(), i.Resize(1, 1, 0), i.GetRect().Width()].join();",
       L"false,false,0"},
      {"return Object.getOwnPropertyNames(CImage.prototype).filter(function(n) { return n != 'constructor'; }).join();",
       L"CreateNew,Load,CopyImage,SaveAs,Close,IsLoaded,GetWidth,GetHeight,Resize,AddBorders,Draw,Rotate,GetRect,"
       L"DrawText,CreateText,GetImageFormat,Shadow,Explosion,OilifyRGB,OilifyIntensity,Wave,Desaturate,ColorBalance,"
       L"Sepia,Buttonize,BrightnessContrast,Convolve3x3,Edge,Pixelize,Render,SharpenBlur,GaussBlur,LoadDirPreview"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunBody(c.body), c.result) << c.body;
}

// Lightness is the mean of the largest and the smallest channel: (200, 100, 0) becomes (200 + 0) /
// 2 = 100. A weighted luminance would give other greys and fall short of the limit.
TEST_F(ScriptImage, DesaturatingMatchesImageMagicksLightness) {
  const std::string source = (template_.path() / "colour.png").string();
  ASSERT_EQ(std::system(("convert -size 120x80 plasma:fractal -seed 5 '" + source + "'").c_str()), 0);
  const std::string ours = (output_.path() / "grey.png").string();
  EXPECT_EQ(RunBody("var i = new CImage(); i.Load(templateFolder + 'colour.png', 0); i.Desaturate();\n"
                    "return String(i.SaveAs(outputFolder + 'grey.png', PNGformat, 100, 0));"),
            L"true")
      << kp::WideToUtf8(sink_.log);
  const std::string reference = (output_.path() / "reference.png").string();
  // The type option keeps convert from storing the grey result as a greyscale file.
  ASSERT_EQ(std::system(("convert '" + source + "' -grayscale Lightness -type TrueColor '" + reference + "'").c_str()),
            0);
  // compare prints its measure on the error stream, hence the redirection; "null:" discards the
  // picture of the differences.
  const std::string psnr = Shell("compare -metric PSNR '" + ours + "' '" + reference + "' null: 2>&1");
  // Identical files give "inf" instead of a number, and the added 100 then clears the limit
  // whatever atof makes of that word.
  EXPECT_GT(std::atof(psnr.c_str()) + (psnr.rfind("inf", 0) == 0 ? 100 : 0), 40.0) << psnr;
  // SaveAs enters the full path as the newest item of the output list.
  EXPECT_EQ(engine_.GetOutputList().back(), kp::Utf8ToWide(ours));
}

TEST_F(ScriptImage, NewPicturesCarryTheirOpacityThroughResizingIntoTheSavedFile) {
  // Opacities are limited to 0..255 and not wrapped: 300 is saved as 1 and -5 as 0, while 128
  // gives 128/255 = 0.501961.
  const struct {
    int opacity;
    const char* alpha;  // ImageMagick's mean of the saved file's alpha, 0..1
  } cases[] = {{300, "1"}, {-5, "0"}, {128, "0.501961"}};
  for (const auto& c : cases) {
    const std::string name = "new" + std::to_string(c.opacity) + ".png";
    // Going from 10x10 to 20x5 enlarges one side and reduces the other in a single call. The
    // opacity is the same everywhere, so interpolation must not change its mean.
    EXPECT_EQ(RunBody("var i = new CImage(); i.CreateNew(10, 10, RGBColor(200, 0, 0), " + std::to_string(c.opacity) +
                      "); i.Resize(20, 5, GFX_ALLOW_ENLARGE | GFX_INTERPOLATE);"
                      " return String(i.SaveAs(outputFolder + '" + name + "', PNGformat, 100, 0));"),
              L"true");
    const std::string file = (output_.path() / name).string();
    // Turning alpha on first gives a file saved without that channel an opaque one, so that the
    // extraction has something to read.
    EXPECT_EQ(Shell("convert '" + file + "' -alpha on -alpha extract -format '%[fx:mean]' info:"), c.alpha)
        << c.opacity;
  }
}

// The PSNR in dB of two files as ImageMagick's compare measures it; 100 for identical ones.
double Psnr(const std::string& ours, const std::string& reference) {
  // Only the printed text is used and not the exit status, because compare also reports a failure
  // for files that merely differ.
  const std::string psnr = Shell("compare -metric PSNR '" + ours + "' '" + reference + "' null: 2>&1");
  // atof reads the leading number and gives 0 for an error message, so a comparison that could not
  // be made falls below the tests' limits.
  return psnr.rfind("inf", 0) == 0 ? 100 : std::atof(psnr.c_str());
}

TEST_F(ScriptImage, BordersDrawingAndFlatteningMatchImageMagicksComposition) {
  const std::string photo = (template_.path() / "photo.png").string();
  const std::string back = (template_.path() / "back.png").string();
  ASSERT_EQ(std::system(("convert -size 60x40 plasma:fractal -seed 7 '" + photo + "' && convert -size 90x70 "
                         "gradient:navy-orange '" + back + "'").c_str()),
            0);
  const std::string out = output_.path().string() + "/";
  // The border of -3 counts as 0, so the size is 60 + 0 + 7 by 40 + 5 + 2, or 67x47, with the
  // photo at (0, 5). The rectangle (10, 5, 50, 30) is given by its edges and so covers 40x25
  // pixels; 128/255 is the 50.2% of the reference. As the shared ending saves i, that row copies
  // the target b back into i. In the last row 64/255 = 0.251 of the picture's colour is mixed with
  // 0.749 of blue, about (50, 10, 201).
  const struct {
    const char* body;     // makes the picture i and saves it as the file
    std::string reference;  // ImageMagick's command for the same picture
  } cases[] = {
      {"i.Load(templateFolder + 'photo.png', 0); i.AddBorders(-3, 5, 7, 2, RGBColor(10, 200, 30), 255);",
       "convert -size 67x47 xc:'rgb(10,200,30)' '" + photo + "' -geometry +0+5 -composite"},
      {"var b = new CImage(); b.Load(templateFolder + 'back.png', 0); i.Load(templateFolder + 'photo.png', 0);"
       " i.Draw(b, NewRect(10, 5, 50, 30), 25, 30, 128, 0); i.CopyImage(b);",
       "convert '" + back + "' \\( '" + photo + "' -crop 40x25+10+5 +repage -alpha set -channel A -evaluate set "
       "50.2% +channel \\) -geometry +25+30 -compose over -composite -alpha off"},
      {"i.CreateNew(30, 20, RGBColor(200, 40, 40), 64); i.Render(RGBColor(0, 0, 255));",
       "convert -size 30x20 xc:'rgb(0,0,255)' \\( -size 30x20 xc:'rgba(200,40,40,0.251)' \\) -compose over "
       "-composite -alpha off"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // The number gives each case its own pair of files, such as case1.png and refcase1.png.
    const std::string name = "case" + std::to_string(++n) + ".png";
    EXPECT_EQ(RunBody(std::string("var i = new CImage(); ") + c.body + " return String(i.SaveAs(outputFolder + '" +
                      name + "', PNGformat, 100, 0));"),
              L"true")
        << c.body << "\n" << kp::WideToUtf8(sink_.log);
    ASSERT_EQ(std::system((c.reference + " -type TrueColor '" + out + "ref" + name + "'").c_str()), 0) << c.reference;
    EXPECT_GT(Psnr(out + name, out + "ref" + name), 40.0) << c.body;
    EXPECT_EQ(Shell("identify -format %A '" + out + name + "'"), "False") << c.body << ": no transparency";
  }
}

TEST_F(ScriptImage, TransparencyIsAddedCopiedAndKeptByTheFlags) {
  // The first row is 20x10, half of it border: (1 + 128/255) / 2 = 0.75098, and both measured
  // corners lie in the border. In the row with opacity 85, 85/255 = 1/3 over half of the picture
  // gives a mean of 1/6. In the last one 51/255 = 0.2.
  const struct {
    const char* body;
    const char* alpha;  // ImageMagick's mean alpha of the saved file and of its corners
  } cases[] = {
      // Borders at half opacity around an opaque picture: only the border is half transparent.
      {"i.CreateNew(10, 10, 0, 255); i.AddBorders(5, 0, 5, 0, RGBColor(9, 9, 9), 128);", "0.75098 0.501961 0.501961"},
      // A half-transparent picture drawn onto an opaque one leaves that one opaque.
      {"var s = new CImage(); s.CreateNew(20, 20, RGBColor(0, 255, 0), 128); i.CreateNew(20, 20, 0, 255);"
       " s.Draw(i, s.GetRect(), 0, 0, 255, 0);",
       "1 1 1"},
      // An opaque picture drawn onto the top half of a transparent one makes that half opaque, and
      // at a third of the opacity a third opaque; with the keep flag the target's alpha stays.
      {"var s = new CImage(); s.CreateNew(20, 10, RGBColor(0, 255, 0), 255); i.CreateNew(20, 20, 0, 0);"
       " s.Draw(i, s.GetRect(), 0, 0, 255, 0);",
       "0.5 1 0"},
      {"var s = new CImage(); s.CreateNew(20, 10, RGBColor(0, 255, 0), 255); i.CreateNew(20, 20, 0, 0);"
       " s.Draw(i, s.GetRect(), 0, 0, 85, 0);",
       "0.166667 0.333333 0"},
      {"var s = new CImage(); s.CreateNew(10, 20, RGBColor(0, 255, 0), 255); i.CreateNew(20, 20, 0, 0);"
       " s.Draw(i, s.GetRect(), 0, 0, 255, GFX_KEEP_ALPHA);",
       "0 0 0"},
      // A copy keeps the original's alpha when the original is gone.
      {"var s = new CImage(); s.CreateNew(20, 20, 0, 51); i.CopyImage(s); s.Close();", "0.2 0.2 0.2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunBody(std::string("var i = new CImage(); ") + c.body +
                      " return String(i.SaveAs(outputFolder + 'alpha.png', PNGformat, 100, 0));"),
              L"true")
        << c.body << "\n" << kp::WideToUtf8(sink_.log);
    const std::string file = (output_.path() / "alpha.png").string();
    // The points measured are the top-left and the bottom-right pixel, so a picture drawn onto the
    // top half shows in the first and not in the second.
    EXPECT_EQ(Shell("convert '" + file + "' -alpha extract -format '%[fx:mean] %[fx:p{0,0}] %[fx:p{w-1,h-1}]' info:"),
              c.alpha)
        << c.body;
  }
}

TEST_F(ScriptImage, ComposingWithoutAPictureFailsAndLeavesTheOtherAlone) {
  // The values are computed from left to right, so the order of the calls matters. A null or empty
  // picture gives false or 0 and not a script error. Copying the empty e must come last, because
  // it empties i as well: the final false is for a picture that was 8x6 before. Render on the
  // empty object has no result checked here, but an error in it would lose the joined string.
  EXPECT_EQ(RunBody("var e = new CImage(), i = new CImage(); i.CreateNew(8, 6, 0, 255);"
                    " var r = [e.Draw(i, i.GetRect(), 0, 0, 255, 0), i.Draw(e, i.GetRect(), 0, 0, 255, 0),"
                    " i.Draw(null, i.GetRect(), 0, 0, 255, 0), e.AddBorders(1, 1, 1, 1, 0, 255), e.CopyImage(null),"
                    " e.IsLoaded(), i.CopyImage(e), i.IsLoaded()];"
                    " e.Render(0); return r.join();"),
            L"false,false,false,false,0,false,0,false");
}

// Our turn cuts to the image map's bounds where ImageMagick adds a margin, so its picture is cut
// to our size about its centre. Sub-pixel placement and sampling differ: a turn the right way
// measures 18 dB and more, the wrong way or mirrored about 7.
TEST_F(ScriptImage, TurningMatchesImageMagicksRotationWithinTheImageMapsBounds) {
  const std::string photo = (template_.path() / "photo.png").string();
  // The white corner makes the picture uneven from left to right, which the vertical gradient
  // alone is not, so a mirrored turn can be told from a right one.
  ASSERT_EQ(std::system(("convert -size 60x40 gradient:red-blue -fill white -draw 'rectangle 0,0 19,11' '" + photo +
                         "'").c_str()),
            0);
  const std::string out = output_.path().string() + "/";
  // The turned size is the largest x and y of the image map: for 30 degrees the corners reach 72
  // and 64, hence 72x64. The quarter turn comes out 39 wide and not 40 because the map's corners
  // end at 39.
  const struct {
    const char* angle;
    const char* flags;
    const wchar_t* result;  // Rotate's result, the turned size and the image map of the turned picture
  } cases[] = {
      {"30", "GFX_INTERPOLATE", L"true 72x64 0,35,20,0,72,30,52,64"},
      {"-90", "0", L"true 39x60 39,60,0,60,0,0,39,0"},
      {"200", "GFX_INTERPOLATE | GFX_SMOOTH_EDGES", L"true 69x58 69,21,56,58,0,37,14,0"},
  };
  for (const auto& c : cases) {
    const std::string name = std::string("turned") + c.angle + ".png";
    // The image map is computed for the unturned 60x40 rectangle with the same angle, so that the
    // picture and its clickable areas are checked against each other.
    EXPECT_EQ(RunBody(std::string("var i = new CImage(); i.Load(templateFolder + 'photo.png', 0); var r = i.Rotate(") +
                      c.angle + ", RGBColor(250, 250, 0), " + c.flags + "); i.SaveAs(outputFolder + '" + name +
                      "', PNGformat, 100, 0); return r + ' ' + i.GetWidth() + 'x' + i.GetHeight() + ' ' +"
                      " GetRotatedImageMap(NewRect(0, 0, 60, 40), " + c.angle + ", 0, 0);"),
              c.result)
        << c.angle << "\n" << kp::WideToUtf8(sink_.log);
    const std::string reference = out + "ref" + name;
    // The background is the colour given to Rotate, so the corners agree. The first repage drops
    // the offsets left by the turn, which would otherwise shift the centred crop.
    ASSERT_EQ(std::system(("convert '" + photo + "' -background 'rgb(250,250,0)' -rotate " + c.angle +
                           " +repage -gravity center -crop " + Shell("identify -format %wx%h '" + out + name + "'") +
                           "+0+0 +repage -type TrueColor '" + reference + "'").c_str()),
              0);
    // The limit lies between the 18 dB of a right turn and the 7 dB of a wrong one.
    EXPECT_GT(Psnr(out + name, reference), 15.0) << c.angle;
    EXPECT_EQ(Shell("identify -format %A '" + out + name + "'"), "False") << c.angle << ": an opaque picture stays so";
  }
  // A half-transparent picture keeps its alpha turned, with transparent corners.
  EXPECT_EQ(RunBody("var i = new CImage(); i.CreateNew(60, 40, RGBColor(200, 0, 0), 128);"
                    " var r = i.Rotate(45, 0, GFX_INTERPOLATE | GFX_SMOOTH_EDGES);"
                    " return r + ' ' + i.SaveAs(outputFolder + 'alpha.png', PNGformat, 100, 0);"),
            L"true true");
  // The middle keeps 128/255, while the corners uncovered by the turn are fully transparent.
  EXPECT_EQ(Shell("convert '" + out + "alpha.png' -alpha extract -format '%[fx:p{0,0}] %[fx:p{w-1,h-1}] "
                  "%[fx:p{w/2,h/2}]' info:"),
            "0 0 0.501961");
  // Without a picture Rotate returns false and the script goes on.
  EXPECT_EQ(RunBody("var i = new CImage(); return String(i.Rotate(30, 0, 0));"), L"false");
}

TEST_F(ScriptImage, FolderPreviewsComeFromTheAlbumElseTheFallbackAndFoldersOutsideAreRefused) {
  const std::string with = (template_.path() / "with").string(), without = (template_.path() / "without").string();
  // The cover's opacity of 0.5 is stored in eight bits as 128, which reads back as 0.501961.
  ASSERT_EQ(std::system(("mkdir '" + with + "' '" + without + "' && convert -size 32x24 xc:'rgba(0,128,0,0.5)' '" + with +
                         "/cover.png'").c_str()),
            0);
  // Only the first folder gets a preview in its album; the other has to use the fallback.
  ASSERT_TRUE(KdaAlbumSetFolderPreviewW(kp::Utf8ToWide(with).c_str(), L"cover.png"));
  TempFolder outside;
  // The outside folder has a preview set too, so its refusal cannot be put down to an album
  // without one.
  ASSERT_TRUE(KdaAlbumSetFolderPreviewW(outside.wide().c_str(), L"cover.png"));
  const struct {
    std::string folder;
    const wchar_t* result;  // the result, the size and the mean alpha of the picture saved
  } cases[] = {
      {with, L"true 32x24 true 0.501961"},  // the album's preview, its transparency kept
      {without, L"true 5x4 true 1"},        // the fallback copied
  };
  for (const auto& c : cases) {
    // The fallback is 5x4 and the cover 32x24, so the size alone tells which picture was taken.
    const std::wstring result = RunBody(
        "var f = new CImage(); f.CreateNew(5, 4, 0, 255); var i = new CImage(); var r = i.LoadDirPreview('" + c.folder +
        "', f); return [r, i.GetWidth() + 'x' + i.GetHeight(), i.SaveAs(outputFolder + 'p.png', PNGformat, 100, 0)]"
        ".join(' ');");
    // The fallback may be saved without an alpha channel; turning alpha on makes it read as 1.
    const std::string alpha =
        Shell("convert '" + output_.path().string() + "/p.png' -alpha on -alpha extract -format '%[fx:mean]' info:");
    EXPECT_EQ(result + L" " + kp::Utf8ToWide(alpha), c.result) << c.folder << "\n" << kp::WideToUtf8(sink_.log);
  }
  // With neither a preview nor a fallback the call fails and also drops the 2x2 picture the object
  // held.
  EXPECT_EQ(RunBody("var i = new CImage(); i.CreateNew(2, 2, 0, 255); return String(i.LoadDirPreview('" + without +
                    "', null)) + i.IsLoaded();"),
            L"falsefalse");
  sink_.log.clear();
  // The refusal is a script error, so 'went on' is never returned.
  EXPECT_EQ(RunBody("new CImage().LoadDirPreview('" + outside.path().string() + "', null); return 'went on';"), L"");
  EXPECT_NE(sink_.log.find(L"access outside the gallery's folders refused: " + outside.wide()), std::wstring::npos)
      << kp::WideToUtf8(sink_.log);
}

// The box of what differs from the background colour in a saved picture, as ImageMagick trims
// it: "width height left top" and the picture's "width height".
std::string TextBox(const std::string& file) {
  // The fuzz lets faint edge pixels of the glyphs count as background. The trimmed picture keeps
  // its place on the old canvas, from which the offsets and the full size are printed; the offsets
  // carry a sign, which the %d of the callers accepts.
  return Shell("convert '" + file + "' -fuzz 25% -trim -format '%w %h %X %Y %W %H' info:");
}

TEST_F(ScriptImage, TextBlocksWrapAlignAndOutlineTheirGlyphs) {
  const std::string out = output_.path().string() + "/";
  // The shared beginning declares f and i, each call adds r, and the shared ending returns r, so a
  // call has to declare a variable of that name.
  const char* font = "var f = NewFont('DejaVu Sans', -20, FNT_BOLD, RGBColor(255, 0, 0)); var i = new CImage();";
  // Gives the script's result and the six numbers of TextBox in their order: 0 and 1 are the size
  // of the glyphs' box, 2 and 3 its left and top, 4 and 5 the size of the picture. Each call
  // overwrites text.png, so direct checks of the file see the latest call.
  const auto box = [&](const std::string& call) {
    const std::wstring result = RunBody(std::string(font) + call +
                                        " i.SaveAs(outputFolder + 'text.png', PNGformat, 100, 0);"
                                        " return [r, i.GetWidth(), i.GetHeight()].join();");
    int w = 0, h = 0, x = 0, y = 0, width = 0, height = 0;
    std::sscanf(TextBox(out + "text.png").c_str(), "%d %d %d %d %d %d", &w, &h, &x, &y, &width, &height);
    return std::make_pair(result, std::vector<int>{w, h, x, y, width, height});
  };
  // Left, centred and right in a 300 wide block on blue: the glyphs' box hugs that side or the middle.
  const auto [left, l] = box("var r = i.CreateText('Gallery', 300, f, RGBColor(0, 0, 255), 0, 0, GFX_TEXT_LEFT);");
  // Only the result and the width are compared, as the height depends on the font.
  EXPECT_EQ(left.substr(0, 9), L"true,300,") << kp::WideToUtf8(left);
  EXPECT_LE(l[2], 3);
  const auto [centre, c] = box("var r = i.CreateText('Gallery', 300, f, RGBColor(0, 0, 255), 0, 0, GFX_TEXT_CENTER);");
  // The gap on the right is 300 less the left gap and the glyphs' width; for centred text the two
  // gaps may differ by up to 3 pixels.
  EXPECT_LE(std::abs(c[2] - (300 - c[2] - c[0])), 3) << "left " << c[2] << " width " << c[0];
  const auto [right, rt] = box("var r = i.CreateText('Gallery', 300, f, RGBColor(0, 0, 255), 0, 0, GFX_TEXT_RIGHT);");
  EXPECT_LE(300 - rt[2] - rt[0], 3);
  // Alignment only moves the glyphs, so their width must not change.
  EXPECT_EQ(c[0], l[0]);
  // Words that do not fit wrap onto more lines; an outline of 4 adds 4 on each side and draws
  // in its colour.
  const auto [wrapped, w] = box("var r = i.CreateText('one two three four', 90, f, RGBColor(0, 0, 255), 0, 0, 0);");
  // Index 5 is the picture's height: the wrapped block must have room for about two lines, with 2
  // pixels allowed.
  EXPECT_GE(w[5], 2 * l[5] - 2) << kp::WideToUtf8(wrapped);
  const auto [outlined, o] =
      box("var r = i.CreateText('Gallery', 300, f, RGBColor(0, 0, 255), 4, RGBColor(0, 255, 0), 0);");
  // The height grows by the outline of 4 above and below. The trimmed glyph box is allowed 2
  // pixels less than the full 8 in its width.
  EXPECT_EQ(o[5], l[5] + 8);
  EXPECT_GE(o[0], l[0] + 6);
  // Everything that is not exactly the outline's green is painted black first, so any green left
  // proves that the outline has its own colour.
  EXPECT_EQ(Shell("convert '" + out + "text.png' -fill black +opaque 'rgb(0,255,0)' -format '%[fx:maxima.g > 0]' info:"),
            "1");
  // With the transparent flags only the glyphs are opaque.
  box("var r = i.CreateText('Gallery', 300, f, RGBColor(0, 0, 255), 0, 0, GFX_TEXT_TRANSPARENT);");
  // The corner is clear, at least one pixel is nearly opaque, and less than half of the block is
  // covered on average; a filled background would fail the first and the last.
  EXPECT_EQ(Shell("convert '" + out + "text.png' -alpha extract -format '%[fx:p{0,0}] %[fx:maxima > 0.9] "
                  "%[fx:mean < 0.5]' info:"),
            "0 1 1");
}

TEST_F(ScriptImage, DrawnTextLandsInItsRectangleEvenAtTheBottom) {
  const std::string out = output_.path().string() + "/";
  // The text's rectangle is (100, 100, 300, 250). Bottom text must keep to its lowest 50 rows and
  // text without flags to its top 60, while the middle row asks only that the glyphs stay inside.
  const struct {
    const char* flags;
    int left, top, right, bottom;  // where the glyphs must lie in the 400 x 300 picture
  } cases[] = {
      {"GFX_TEXT_CENTER | GFX_TEXT_BOTTOM", 100, 200, 300, 250},
      {"GFX_TEXT_MIDDLE | GFX_TEXT_TRANSPARENT", 100, 100, 300, 250},
      {"0", 100, 100, 300, 160},
  };
  for (const auto& c : cases) {
    // The picture and the text's background are both black, so that TextBox measures the white
    // glyphs alone and not a filled rectangle.
    EXPECT_EQ(RunBody(std::string("var f = NewFont('DejaVu Sans', -20, 0, RGBColor(255, 255, 255)); var i = new CImage();"
                                  " i.CreateNew(400, 300, 0, 255); var r = i.DrawText('Title', NewRect(100, 100, 300, 250),"
                                  " f, RGBColor(0, 0, 0), 255, 0, 0, ") +
                      c.flags + "); i.SaveAs(outputFolder + 'drawn.png', PNGformat, 100, 0); return String(r);"),
              L"true")
        << c.flags;
    int w = 0, h = 0, x = 0, y = 0;
    std::sscanf(TextBox(out + "drawn.png").c_str(), "%d %d %d %d", &w, &h, &x, &y);
    // Shows that a word was really drawn, since the bounds below say nothing about how much lies
    // inside them.
    EXPECT_GT(w, 20) << c.flags;
    EXPECT_GE(x, c.left) << c.flags;
    EXPECT_GE(y, c.top) << c.flags;
    EXPECT_LE(x + w, c.right) << c.flags;
    EXPECT_LE(y + h, c.bottom) << c.flags;
  }
  // DrawText without a picture and CreateText without a font both return false, and the two
  // results are joined as text.
  EXPECT_EQ(RunBody("var i = new CImage(); return String(i.DrawText('x', NewRect(0, 0, 9, 9), NewFont('a', 9, 0, 0), 0, "
                    "255, 0, 0, 0)) + new CImage().CreateText('x', 20, null, 0, 0, 0, 0);"),
            L"falsefalse");
}

// The sharpened or blurred plasma differs from the plain one by about 36 dB and less; a smooth
// reduction (of a softened plasma) sharpened measures 51 dB, unsharpened 45. The Gaussian
// blurs cut their kernels at other places.
TEST_F(ScriptImage, SharpeningBlurringAndTheSmoothReductionsSharpeningMatchImageMagick) {
  const std::string folder = template_.path().string() + "/";
  // soft.png is the same plasma slightly blurred, as the source for the reduction.
  ASSERT_EQ(std::system(("convert -size 120x80 plasma:fractal -seed 3 '" + folder + "photo.png' && convert '" + folder +
                         "photo.png' -blur 0x1 '" + folder + "soft.png'").c_str()),
            0);
  const std::string out = output_.path().string() + "/";
  // The limits sit above what a call without effect would reach: 40 and 45 against about 36 for
  // the plain plasma, and 48 between 45 for an unsharpened reduction and 51 for a sharpened one.
  // The last row calls only Resize, yet its reference is sharpened, because the interpolating
  // reduction has to sharpen by itself.
  const struct {
    const char* source;
    const char* call;
    std::string reference;  // ImageMagick's options for the same picture
    double psnr;            // the least PSNR in dB
  } cases[] = {
      {"photo.png", "i.SharpenBlur(1);", "-morphology Convolve '" + SharpenKernel(1) + "'", 45},
      {"photo.png", "i.SharpenBlur(-2);", "-morphology Convolve '" + SharpenKernel(-2) + "'", 45},
      {"photo.png", "i.GaussBlur(2.5);", "-gaussian-blur 0x2.5", 40},
      {"soft.png", "i.Resize(60, 40, GFX_INTERPOLATE);",
       "-filter Catrom -resize 60x40 -morphology Convolve '" + SharpenKernel(0.75) + "'", 48},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunBody(std::string("var i = new CImage(); i.Load(templateFolder + '") + c.source + "', 0); " + c.call +
                      " return String(i.SaveAs(outputFolder + 'sharp.png', PNGformat, 100, 0));"),
              L"true")
        << c.call;
    // The cases share their file names, so a failed convert must end the test; otherwise the
    // reference of the case before would be compared.
    ASSERT_EQ(std::system(("convert '" + folder + c.source + "' " + c.reference + " '" + out + "ref.png'").c_str()), 0);
    EXPECT_GT(Psnr(out + "sharp.png", out + "ref.png"), c.psnr) << c.call;
  }
}

TEST_F(ScriptImage, ShadowsGrowThePictureUnderItAndBlurAsImageMagicksBoxMean) {
  // The picture grows by the size of the offset whatever its sign: 100 + 5 = 105, and for (-4, -6)
  // 104x106. The bands on the right and at the bottom are shadow in the first row, with 128/255 =
  // 0.501961, and picture in the second. The other two corners are covered by neither and stay
  // clear.
  const struct {
    const char* call;
    const char* size;
    const char* alpha;  // at the top-left, the right band, the bottom band, the top-right and bottom-left corners
  } cases[] = {
      {"i.Shadow(RGBColor(0, 0, 255), 128, 5, 5, 0, 0);", "105x105", "1 0.501961 0.501961 0 0"},
      {"i.Shadow(RGBColor(0, 0, 255), 255, -4, -6, 0, 0);", "104x106", "1 1 1 0 0"},
  };
  // Each case overwrites this file, and the colour check after the loop relies on the (-4, -6)
  // case being the last.
  const std::string file = output_.path().string() + "/shadow.png";
  for (const auto& c : cases) {
    EXPECT_EQ(RunBody(std::string("var i = new CImage(); i.CreateNew(100, 100, RGBColor(255, 0, 0), 255); ") + c.call +
                      " i.SaveAs(outputFolder + 'shadow.png', PNGformat, 100, 0); return i.GetWidth() + 'x' + i.GetHeight();"),
              kp::Utf8ToWide(c.size))
        << c.call;
    EXPECT_EQ(Shell("convert '" + file + "' -alpha extract -format '%[fx:p{0,0}] %[fx:p{w-1,h/2}] %[fx:p{w/2,h-1}] "
                    "%[fx:p{w-1,0}] %[fx:p{0,h-1}]' info:"),
              c.alpha)
        << c.call;
  }
  // Under a picture moved by (-4, -6) the shadow's colour shows at the top-left, the picture at
  // the bottom-right.
  EXPECT_EQ(Shell("convert '" + file + "' -alpha off -format '%[pixel:p{0,0}] %[pixel:p{103,105}]' info:"),
            "srgb(0,0,255) srgb(255,0,0)");
  // A blur of 5 reaches 2 pixels beyond the shadow's edge, so the side is 100 + 5 + 2 = 107.
  EXPECT_EQ(RunBody("var i = new CImage(); i.CreateNew(100, 100, RGBColor(255, 0, 0), 255);"
                    " i.Shadow(RGBColor(0, 0, 255), 255, 5, 5, 5, 0); i.SaveAs(outputFolder + 'shadow.png', PNGformat, 100, 0);"
                    " return i.GetWidth() + 'x' + i.GetHeight();"),
            L"107x107");
  const std::string reference = output_.path().string() + "/reference.png";
  // The reference is the expected alpha as a grey picture: the shadow's 100x100 square from 5 to
  // 104, averaged over 5x5 pixels, and then the opaque picture painted over it. That square has to
  // be drawn after the averaging, or its edge would be blurred as well.
  ASSERT_EQ(std::system(("convert -size 107x107 xc:black -fill white -draw 'rectangle 5,5 104,104' -virtual-pixel edge "
                         "-statistic Mean 5x5 -fill white -draw 'rectangle 0,0 99,99' '" + reference + "'").c_str()),
            0);
  // Our alpha is written out as a grey picture too, so that the two can be compared directly.
  ASSERT_EQ(std::system(("convert '" + file + "' -alpha extract '" + output_.path().string() + "/alpha.png'").c_str()), 0);
  EXPECT_GT(Psnr(output_.path().string() + "/alpha.png", reference), 40.0);
}

TEST_F(ScriptImage, AButtonsBevelLightsTheEdgesFacingTheLightAndLeavesTheMiddle) {
  EXPECT_EQ(RunBody("var i = new CImage(); i.CreateNew(60, 40, RGBColor(128, 128, 128), 255);"
                    " var r = i.Buttonize(6, 6, 100, false, RGBColor(255, 255, 255), GFX_BUTTON_LIGHT_TOPLEFT);"
                    " return r + ' ' + i.SaveAs(outputFolder + 'button.png', PNGformat, 100, 0);"),
            L"true true");
  // Column 3 lies in the left bevel of 6 pixels and must be lighter than the grey of 128/255 =
  // 0.502; column 56 lies in the right bevel, facing away from the light, and must be darker. The
  // centre at (30, 20) may differ from that grey by less than 0.01.
  EXPECT_EQ(Shell("convert '" + output_.path().string() + "/button.png' -colorspace gray -format "
                  "'%[fx:p{3,20} > 0.6] %[fx:p{56,20} < 0.49] %[fx:abs(p{30,20} - 128/255) < 0.01]' info:"),
            "1 1 1");
}

}  // namespace
