// A gallery of one index page with thumbnails and a page for each photo.
// Its settings (controls.xml): cTitle (the page title) and iThumbSize (pixels).

function Setting(name, fallback) {
  return typeof this[name] != "undefined" ? this[name] : fallback;
}

// The page fragment filled with the title, the body and the way back to the gallery's root.
function MakePage(templateFolder, title, body, root) {
  var page = new CTemplate();
  page.Load(templateFolder + "page.html", 0);
  page.AddTailReplace("{TITLE}", SafeHTML(title));
  page.AddTailReplace("{ROOT}", root);
  page.AddTailReplace("{BODY}", body);
  return page.Replace();
}

function ImageTag(source, image, alt) {
  return '<img src="' + source + '" width="' + image.GetWidth() + '" height="' + image.GetHeight() +
         '" alt="' + SafeHTML(alt) + '" />';
}

function PageName(index) {
  return "p" + IntToStr(index + 1, 4);
}

function GenerateAlbum(templateFolder, outputFolder) {
  var title = Setting("cTitle", "Photos");
  var thumbSize = Setting("iThumbSize", 160);
  CreateDir(outputFolder + "thumbs");
  CreateDir(outputFolder + "photos");
  CreateDir(outputFolder + "pages");
  CopyFile(templateFolder + "style.css", outputFolder + "style.css", FIL_OM_OVERWRITE);

  var count = lSelectedFiles.GetCount();
  var made = [];
  InitProgress(count);
  for (var i = 0; i < count; i++) {
    var path = lSelectedFiles.GetAt(i);
    var image = new CImage();
    if (image.Load(path, 0)) {
      var name = PageName(made.length);
      image.Resize(1024, 1024, GFX_KEEP_ASPECT | GFX_INTERPOLATE);
      image.SaveAs(outputFolder + "photos/" + name + ".jpg", JPGformat, 85, FIL_KEEP_EXIF);
      var photoTag = ImageTag("../photos/" + name + ".jpg", image, GetFileName(path));
      image.Resize(thumbSize, thumbSize, GFX_KEEP_ASPECT | GFX_INTERPOLATE);
      image.SaveAs(outputFolder + "thumbs/" + name + ".jpg", JPGformat, 80, 0);
      made.push({name: name, caption: GetFileName(path), photo: photoTag,
                 thumb: ImageTag("thumbs/" + name + ".jpg", image, GetFileName(path))});
      image.Close();
    } else {
      DEBUG("Not a picture: " + path);
    }
    SetProgress(i + 1);
  }

  var cells = "";
  for (var j = 0; j < made.length; j++) {
    var nav = '<nav><a href="../index.html">Index</a>';
    if (j > 0) nav += '<a href="' + made[j - 1].name + '.html">Previous</a>';
    if (j + 1 < made.length) nav += '<a href="' + made[j + 1].name + '.html">Next</a>';
    nav += "</nav>";
    var body = nav + '\n<div class="photo">' + made[j].photo + "</div>\n<p>" + SafeHTML(made[j].caption) + "</p>";
    SaveString(outputFolder + "pages/" + made[j].name + ".html", MakePage(templateFolder, made[j].caption, body, "../"), 0);
    cells += '<a href="pages/' + made[j].name + '.html">' + made[j].thumb + "<span>" + SafeHTML(made[j].caption) +
             "</span></a>\n";
  }
  var index = outputFolder + "index.html";
  SaveString(index, MakePage(templateFolder, title, '<div class="thumbs">\n' + cells + "</div>", ""), 0);
  return index;
}

INIT_OK;
