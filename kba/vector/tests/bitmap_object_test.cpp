// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap object as the document reaches it: made by class identifier, loaded from records
// written from their layout and packed back byte for byte, its bounds, its bitmap style counted
// in a real style manager and embedded or linked copy-on-write, and its drawing through a real
// draw context checked against ImageMagick's perspective distortion of the same picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kba/plasma_texture.h"
#include "kba/runtime.h"
#include "kba/style_create.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/bitmap_object.h"
#include "kba/vector/render/draw_context.h"
#include "kba/vector/styles/style_kinds.h"
#include "kba/vector/tests/image_target.h"
#include "kba/vector/tests/python_oracle.h"
#include "kba/vector/tests/shape_object_test.h"
#include "kba/vector/tests/shape_records.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::AsRecord;
using kelvo::test::NewObject;
using kelvo::test::ObjectRecordBytes;
using kelvo::test::ShapeDocument;
using StylePairs = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr POINT kFrame[4] = {{1000, 2000}, {9000, 2000}, {9000, 6000}, {1000, 6000}};

// A 24-bit picture of three plasma channels: smooth areas and fine detail, like a photo.
HIMAGE PlasmaPicture(int width, int height) {
  const HIMAGE picture = KIMCreateImage(width, height, 24);
  for (int channel = 0; channel < 3; ++channel) {
    const HIMAGE plasma = KYTCreatePlasma(width, height, 0, 255, 11 + channel);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        KIMGetBits(picture)[y * KIMGetScanBytes(picture) + 3 * x + channel] =
            KIMGetBits(plasma)[y * KIMGetScanBytes(plasma) + x];
      }
    }
    KIMDeleteImage(plasma);
  }
  return picture;
}

class BitmapObjects : public kelvo::test::ShapeObjectTest {
 protected:
  // Whether the bitmap style holds an image of its own (embedded), not only a link.
  bool Embedded(uint32_t id) const {
    void* style = nullptr;
    if (FAILED(Styles()->GetStyle(id, &style, IID_IOrvBmpStyle))) return false;
    const bool embedded = static_cast<IOrvBmpStyle*>(style)->GetImage() != 0;
    static_cast<IOrvBmpStyle*>(style)->Release();
    return embedded;
  }
  uint32_t PictureStyle(int width, int height) {
    const HIMAGE picture = PlasmaPicture(width, height);
    uint32_t id = 0;
    EXPECT_EQ(styleCreateBitmap(&id, Styles(), reinterpret_cast<void*>(picture)), S_OK);
    KIMDeleteImage(picture);
    return id;
  }
  // A bitmap object loaded from a record of the frame, the mode (form 1 when not 0) and style.
  IOrvObject* Loaded(const POINT (&frame)[4], uint32_t mode, uint32_t bitmap) {
    IOrvObject* object = NewObject(CLSID_BitmapObj, document_);
    ObjectRecordBytes bytes(55, 8000, 4000, frame);
    if (mode) bytes.Version(1).Put<uint32_t>(mode);
    EXPECT_EQ(object->ApplyRecord(AsRecord(bytes.Finish({{bitmap, kStyleKindBitmap}}))), S_OK);
    return object;
  }
  std::vector<uint8_t> Packed(IOrvObject* object, int no_styles = 0) {
    uint32_t size = 0;
    EXPECT_EQ(object->GetRecordSize(55, &size, no_styles), S_OK);
    std::vector<uint8_t> bytes(size);
    EXPECT_EQ(object->PackRecord(55, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data()), no_styles),
              S_OK);
    return bytes;
  }
};

}  // namespace

// Mode 0 travels in the 76-byte form, any other in the 80-byte form with the whole word; both
// pack back as they were written, the bitmap style last among the style pairs.
TEST_F(BitmapObjects, RecordsPackBackByteForByte) {
  const uint32_t bitmap = PictureStyle(4, 4);
  for (uint32_t mode : {0u, 1u, 3u, 0x12340002u}) {
    IOrvObject* object = Loaded(kFrame, mode, bitmap);
    ObjectRecordBytes expected(55, 8000, 4000, kFrame);
    if (mode) expected.Version(1).Put<uint32_t>(mode);
    const StylePairs styles = {{kNoStyle, kStyleKindTransparency}, {kNoStyle, kStyleKindShadow}, {bitmap, kStyleKindBitmap}};
    EXPECT_EQ(Packed(object), expected.Finish(styles)) << mode;
    EXPECT_EQ(Packed(object, 1).size(), mode ? 80u : 76u) << mode;
    uint32_t id = 0;
    EXPECT_EQ(object->GetStyle(kStyleKindBitmap, &id), S_OK);
    EXPECT_EQ(id, bitmap);
    object->Release();
  }
  EXPECT_EQ(Uses(bitmap), 1u);  // the objects gave their uses back
}

TEST_F(BitmapObjects, RefusesRecordsItCannotRead) {
  IOrvObject* object = NewObject(CLSID_BitmapObj, document_);
  struct Case {
    const char* name;
    std::vector<uint8_t> record;
    size_t kept;  // bytes of the record handed over, 0 for all
  };
  const Case cases[] = {
      {"version 2", ObjectRecordBytes(55, 8000, 4000, kFrame).Version(2).Put<uint32_t>(1).Finish(), 0},
      {"version 1 without its mode", ObjectRecordBytes(55, 8000, 4000, kFrame).Version(1).Finish(), 0},
      {"short of the frame", ObjectRecordBytes(55, 1, 1, kFrame).Finish(), 60},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> record = c.record;
    if (c.kept) record.resize(c.kept);
    const uint32_t size = static_cast<uint32_t>(record.size());
    std::memcpy(record.data(), &size, 4);
    EXPECT_EQ(object->ApplyRecord(AsRecord(record)), E_INVALIDARG) << c.name;
  }
  EXPECT_EQ(object->CanApplyRecord(55, 0xFFFF), S_OK);
  EXPECT_EQ(object->CanApplyRecord(55, 0x10000), S_FALSE);
  EXPECT_EQ(object->CanApplyRecord(50, 0), S_FALSE);
  uint32_t size = 0;
  EXPECT_EQ(object->GetRecordSize(50, &size, 0), E_NOTIMPL);
  EXPECT_EQ(object->GetRecordSize(55, nullptr, 0), E_INVALIDARG);
  std::vector<uint8_t> small(99);
  EXPECT_EQ(object->PackRecord(0, 99, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(small.data()), 0), E_INVALIDARG);
  object->Release();
}

// The box of the corners in order under the engine's union; every bounds selector answers it.
TEST_F(BitmapObjects, BoundsAreTheBoxOfTheFrame) {
  struct Case {
    const char* name;
    POINT frame[4];
    RECT box;
  };
  const Case cases[] = {
      {"turned by 45 degrees", {{5000, 1000}, {9000, 5000}, {5000, 9000}, {1000, 5000}}, {1000, 1000, 9000, 9000}},
      {"first corner at the origin", {{0, 0}, {100, 10}, {90, 60}, {10, 50}}, {10, 10, 100, 60}},
      {"mirrored", {{9000, 2000}, {1000, 2000}, {1000, 6000}, {9000, 6000}}, {1000, 2000, 9000, 6000}},
  };
  const uint32_t bitmap = PictureStyle(4, 4);
  for (const Case& c : cases) {
    IOrvObject* object = Loaded(c.frame, 0, bitmap);
    for (uint32_t selector : {kBoundsGeometry, kBoundsDrawn, kBoundsExact}) {
      RECT r{};
      EXPECT_EQ(object->GetBounds(&r, selector), S_OK);
      EXPECT_TRUE(r.left == c.box.left && r.top == c.box.top && r.right == c.box.right && r.bottom == c.box.bottom)
          << c.name << " " << selector;
    }
    RECT none{1, 2, 3, 4};
    EXPECT_EQ(object->GetBounds(&none, 4), S_OK);
    EXPECT_TRUE(none.left == 0 && none.top == 0 && none.right == 0 && none.bottom == 0) << c.name;
    RECT merged{-50, -50, -40, -40};
    EXPECT_EQ(object->GetBounds(&merged, kBoundsDrawn | kBoundsMerge), S_OK);
    EXPECT_EQ(merged.left, -50);
    EXPECT_EQ(merged.right, c.box.right);
    object->Release();
  }
}

// No fill and no pen: an apply-styles record that sets them changes nothing, one that names a
// style of another class as the bitmap leaves the bitmap as it was.
TEST_F(BitmapObjects, TakesOnlyItsOwnStyles) {
  const uint32_t bitmap = PictureStyle(4, 4);
  uint32_t fill = 0, pen = 0;
  ASSERT_EQ(styleCreateSolidFill(&fill, Styles(), RGB(1, 2, 3), kRecordFill, 0), S_OK);
  ASSERT_EQ(styleCreateSimpleSolidPen(&pen, Styles(), 10, RGB(4, 5, 6), 0), S_OK);
  IOrvObject* object = Loaded(kFrame, 0, bitmap);
  EXPECT_EQ(Uses(bitmap), 2u);
  const std::vector<uint8_t> styles =
      ObjectRecordBytes(71, 0, 0, kFrame).Finish({{pen, kStyleKindPen}, {fill, kStyleKindFill}, {fill, kStyleKindBitmap}});
  EXPECT_EQ(object->ApplyRecord(AsRecord(styles)), S_OK);
  uint32_t id = 0;
  EXPECT_EQ(object->GetStyle(kStyleKindFill, &id), S_FALSE);
  EXPECT_EQ(object->GetStyle(kStyleKindPen, &id), S_FALSE);
  EXPECT_EQ(object->GetStyle(kStyleKindBitmap, &id), S_OK);
  EXPECT_EQ(id, bitmap);
  EXPECT_EQ(object->Command(kCommandQuery, reinterpret_cast<void*>(1)), S_OK);
  EXPECT_EQ(object->Command(kCommandQuery, reinterpret_cast<void*>(2)), S_FALSE);
  object->Release();
  EXPECT_EQ(Uses(bitmap), 1u);
}

// Embedding and linking go through the style manager copy-on-write: an object whose style is
// shared gets a changed copy and the other keeps the style as it was; a link that cannot be
// loaded is the style manager's failure and changes nothing.
TEST_F(BitmapObjects, EmbedsAndLinksCopyOnWrite) {
  const std::filesystem::path folder = kelvo::test::MakeTempDir("linked");
  const HIMAGE picture = PlasmaPicture(16, 12);
  WritePpm(picture, folder / "picture.ppm");
  KIMDeleteImage(picture);
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {(folder / "picture.ppm").string(), (folder / "picture.png").string()}).exit_code, 0);
  uint32_t linked = 0;
  ASSERT_EQ(styleCreateBitmapRef(&linked, Styles(), (folder / "picture.png").c_str()), S_OK);
  IOrvObject* first = Loaded(kFrame, 0, linked);
  IOrvObject* second = Loaded(kFrame, 0, linked);
  ASSERT_FALSE(Embedded(linked));

  EXPECT_EQ(first->Command(kCommandEmbedImage, nullptr), S_OK);
  uint32_t embedded = 0, kept = 0;
  first->GetStyle(kStyleKindBitmap, &embedded);
  second->GetStyle(kStyleKindBitmap, &kept);
  EXPECT_NE(embedded, linked);
  EXPECT_EQ(kept, linked);
  EXPECT_TRUE(Embedded(embedded));
  EXPECT_FALSE(Embedded(linked));

  // Alone on its style now, the object changes it in place.
  EXPECT_EQ(first->Command(kCommandLinkImage, nullptr), S_OK);
  uint32_t relinked = 0;
  first->GetStyle(kStyleKindBitmap, &relinked);
  EXPECT_EQ(relinked, embedded);
  EXPECT_FALSE(Embedded(relinked));

  std::filesystem::remove(folder / "picture.png");
  EXPECT_TRUE(FAILED(second->Command(kCommandEmbedImage, nullptr)));
  second->GetStyle(kStyleKindBitmap, &kept);
  EXPECT_EQ(kept, linked);
  first->Release();
  second->Release();

  IOrvObject* bare = NewObject(CLSID_BitmapObj, document_);
  EXPECT_EQ(bare->Command(kCommandEmbedImage, nullptr), S_OK);
  bare->Release();
}

namespace {

// Each case line: our PPM, ImageMagick's, then the quadrilateral's corners in pixels. Prints the
// mean difference per channel over the pixels at least 3 pixels inside the quadrilateral, and
// how many there were.
constexpr const char* kCompareWarps = R"PY(
import sys
import numpy as np

def ppm(path):
    data = open(path, 'rb').read()
    parts = data.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    return np.frombuffer(parts[4][:w * h * 3], dtype=np.uint8).reshape(h, w, 3).astype(float)

for line in open(sys.argv[1]):
    ours_path, theirs_path, *corners = line.split()
    q = np.array(list(map(float, corners))).reshape(4, 2)
    ours, theirs = ppm(ours_path), ppm(theirs_path)
    h, w = ours.shape[:2]
    ys, xs = np.mgrid[0:h, 0:w]
    inside = np.ones((h, w), bool)
    sign = np.sign(np.cross(q[1] - q[0], q[2] - q[1]))
    for i in range(4):
        a, b = q[i], q[(i + 1) % 4]
        e = b - a
        d = sign * (e[0] * (ys - a[1]) - e[1] * (xs - a[0])) / np.hypot(*e)
        inside &= d >= 3
    diff = np.abs(ours - theirs)[inside]
    print('%.2f %d' % (diff.mean(), inside.sum()))
)PY";

}  // namespace

// A stretched picture warps into an image target as ImageMagick's perspective distortion puts
// the same picture onto the same corners; the fitting and cropping modes place it otherwise, and
// a mode above 2 draws as stretched.
TEST_F(BitmapObjects, DrawsAsAPerspectiveDistortion) {
  const int kWidth = 96, kHeight = 64;
  const HIMAGE picture = PlasmaPicture(kWidth, kHeight);
  const std::filesystem::path folder = kelvo::test::MakeTempDir("warp");
  WritePpm(picture, folder / "picture.ppm");
  uint32_t bitmap = 0;
  ASSERT_EQ(styleCreateBitmap(&bitmap, Styles(), reinterpret_cast<void*>(picture)), S_OK);
  KIMDeleteImage(picture);

  auto* mapper = new COrvMapper;
  mapper->AddRef();
  mapper->Apply(0.01, POINT{0, 0}, POINT{0, 0}, 0);  // 100 document units a pixel
  const tagDEVICETYPE device{kOutputBitmap, 1, 5, 0};
  const POINT pixels[4] = {{30, 20}, {170, 8}, {185, 150}, {12, 128}};
  POINT frame[4];
  for (int i = 0; i < 4; ++i) frame[i] = {pixels[i].x * 100, pixels[i].y * 100};
  const auto render = [&](uint32_t mode, const std::filesystem::path& file) {
    ImageTarget target(200, 160);
    IOrvDrawContext* context = nullptr;
    EXPECT_EQ(KvdCreateDrawContext(&context, 0, target.dc(), mapper, document_, nullptr, &device, target.image(), 0, 0,
                                   nullptr),
              S_OK);
    IOrvObject* object = Loaded(frame, mode, bitmap);
    EXPECT_EQ(object->Draw(context), S_OK);
    object->Release();
    context->Release();
    WritePpm(target.image(), file);
    return kelvo::test::ReadFileBytes(file);
  };
  const std::string stretched = render(0, folder / "ours.ppm");
  EXPECT_EQ(render(3, folder / "mode3.ppm"), stretched);
  EXPECT_NE(render(1, folder / "fitted.ppm"), stretched);
  EXPECT_NE(render(2, folder / "cropped.ppm"), stretched);
  mapper->Release();

  // Source pixel centres onto the corners, in ImageMagick's coordinates of pixel edges.
  char points[256];
  std::snprintf(points, sizeof points, "0.5,0.5 %d.5,%d.5 %d.5,0.5 %d.5,%d.5 %d.5,%d.5 %d.5,%d.5 0.5,%d.5 %d.5,%d.5",
                pixels[0].x, pixels[0].y, kWidth - 1, pixels[1].x, pixels[1].y, kWidth - 1, kHeight - 1, pixels[2].x,
                pixels[2].y, kHeight - 1, pixels[3].x, pixels[3].y);
  const kelvo::test::RunResult convert = kelvo::test::RunProgram(
      "/usr/bin/convert", {(folder / "picture.ppm").string(), "-virtual-pixel", "black", "-define",
                           "distort:viewport=200x160+0+0", "-distort", "Perspective", points,
                           (folder / "theirs.ppm").string()});
  ASSERT_EQ(convert.exit_code, 0) << convert.err;
  std::string corners;
  for (const POINT& p : pixels) corners += " " + std::to_string(p.x) + " " + std::to_string(p.y);
  const std::string cases = (folder / "ours.ppm").string() + " " + (folder / "theirs.ppm").string() + corners + "\n" +
                            (folder / "fitted.ppm").string() + " " + (folder / "theirs.ppm").string() + corners + "\n";
  const std::string verdict = PythonVerdict(kCompareWarps, cases);
  double stretched_mean = 0, fitted_mean = 0;
  int stretched_count = 0, fitted_count = 0;
  ASSERT_EQ(std::sscanf(verdict.c_str(), "%lf %d %lf %d", &stretched_mean, &stretched_count, &fitted_mean, &fitted_count),
            4)
      << verdict;
  EXPECT_GT(stretched_count, 10000);
  EXPECT_LT(stretched_mean, 6.0) << verdict;
  EXPECT_GT(fitted_mean, 3 * stretched_mean) << verdict;
}
