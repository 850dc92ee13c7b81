// SPDX-License-Identifier: GPL-3.0-or-later
// The OpenGL surface: every frame is drawn whole into the back buffer (tiles from textures
// kept per tile until the tile changes, overlays over them) and shown by a buffer swap. It
// offers no XOR drawing, no window context and no mask.
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "kba/kim_transparency.h"
#include "kba/opengl_support.h"
#include "klu/browser/zoom/opengl/opengl_drawing.h"
#include "klu/editor/drawing_backends.h"
#include "klu/editor/tile_pixels.h"
#include "platform/ui/user.h"

#ifndef GL_BGR
// The Windows gl.h stops at OpenGL 1.1, while the BGR formats came with 1.2. The guards let a
// newer header's own definitions stand.
#define GL_BGR 0x80E0
#endif
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#ifndef GL_CLAMP
#define GL_CLAMP 0x2900
#endif

namespace {

using klu::editor::LockedTile;

// Side in texels of a tile's texture. MakeTileTexture allocates this size whatever the tile holds,
// and DrawImageTile divides the visible size by it to get texture coordinates, so the two must
// agree.
constexpr int kTextureSide = 64;

// A new texture, bound, sampled without filtering and replacing the fragment's colour; wrap
// is GL_REPEAT for the repeated patterns and GL_CLAMP for tiles.
GLuint NewNearestTexture(GLint wrap) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  // The texture is still bound on return; callers upload with glTexImage2D straight away and rely
  // on that.
  glBindTexture(GL_TEXTURE_2D, texture);
  // The default minifying filter expects mipmaps. With only level 0 uploaded the texture would
  // count as incomplete and would not be applied.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // With GL_REPLACE the current colour does not tint a texture. It also means that untextured
  // drawing has to switch texturing off, or the bound texture would replace its colour.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  return texture;
}

struct GlStyle {
  int line;  // 0 none, 1 solid, 2 two-colour stipple
  COLORREF colour1;
  COLORREF colour2;
  bool fill;  // white fill (handles only)
};

// Indexed by the style number, so the order is part of the interface and SetStyle's range check
// must match the length. Style 0 draws no outline at all.
constexpr GlStyle kGlStyles[8] = {
    {0, 0, 0, false},
    {2, RGB(0, 0, 0), RGB(255, 255, 255), false},
    {2, RGB(0, 0, 255), RGB(255, 255, 255), true},
    {2, RGB(0, 0, 255), RGB(255, 255, 255), true},
    {2, RGB(255, 0, 0), RGB(255, 255, 255), true},
    {1, RGB(0, 0, 0), 0, false},
    {1, RGB(255, 0, 0), 0, false},
    {2, RGB(15, 15, 15), RGB(63, 63, 63), false},
};

void Colour(COLORREF c) { glColor3ub(GetRValue(c), GetGValue(c), GetBValue(c)); }

// A solid quad from (left, top) to (right, bottom), exclusive corners, without texture.
void Quad(float left, float top, float right, float bottom) {
  glBegin(GL_QUADS);
  glVertex2f(left, top);
  glVertex2f(right, top);
  glVertex2f(right, bottom);
  glVertex2f(left, bottom);
  glEnd();
}

// A textured quad over the inclusive rectangle, the texture coordinates running from 0 to (s, t).
void TexturedQuad(const RECT& area, float s, float t) {
  const float left = static_cast<float>(area.left), top = static_cast<float>(area.top);
  // The rectangle's last column and row belong to it, but a quad ends at its far edge, hence the
  // added 1: columns 0 to 63 become a quad from 0 to 64.
  const float right = area.right + 1.0f, bottom = area.bottom + 1.0f;
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(left, top);
  glTexCoord2f(s, 0);
  glVertex2f(right, top);
  glTexCoord2f(s, t);
  glVertex2f(right, bottom);
  glTexCoord2f(0, t);
  glVertex2f(left, bottom);
  glEnd();
}

// Draws overlays into whichever GL context is current, so it is usable only between the device's
// BeginFrame and EndFrame. Between calls texturing is on and blending, stencil test and line
// stipple are off; each method that changes one of these puts it back before returning.
class IrDrawContext_OGL final : public IrDrawContextBase {
 public:
  IrDrawContext_OGL(HGLRC context, int dy) : context_(context), dy_(dy) {}
  // Deleting the list needs the GL context current; the device's Detach makes it current before it
  // releases its reference.
  ~IrDrawContext_OGL() override {
    if (circle_list_) glDeleteLists(circle_list_, 1);
  }

  // The clip has inclusive corners: BeginFrame passes (0, 0, width - 1, height - 1). DrawMaskHatch
  // takes both the area of its quad and the height for flipping y from it.
  void SetClip(const RECT& clip) { clip_ = clip; }

  HRESULT SetStyle(int style) override {
    // A style out of range is refused before anything changes, so the previous style stays in
    // force.
    if (style < 0 || style > 7) return E_INVALIDARG;
    // The shortcut holds because the working fields match style_ between calls: DrawHandle alters
    // line_ and fill_ but puts them back.
    if (style == style_) return S_OK;
    style_ = style;
    line_ = kGlStyles[style].line;
    colour1_ = kGlStyles[style].colour1;
    colour2_ = kGlStyles[style].colour2;
    fill_ = kGlStyles[style].fill;
    return S_OK;
  }

  HRESULT DrawLine(int x1, int y1, int x2, int y2) override {
    std::vector<float> segments;
    AddSegment(segments, x1, y1, x2, y2);
    Stroke(GL_LINES, segments.data(), 2);
    return S_OK;
  }

  // Each segment on its own, so that every one covers the pixels GDI's LineTo would.
  HRESULT DrawPolyline(const POINT* points, int count) override {
    if (!points) return E_INVALIDARG;
    std::vector<float> segments;
    // Fewer than two points give no segment; Stroke then draws nothing and the call still
    // succeeds.
    for (int i = 1; i < count; ++i) AddSegment(segments, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    Stroke(GL_LINES, segments.data(), static_cast<int>(segments.size() / 2));
    return S_OK;
  }

  // The outline with inclusive corners: the four sides as GDI's Rectangle draws them.
  HRESULT DrawRectangle(int left, int top, int right, int bottom) override {
    // The fill goes first so that the outline lies over its border pixels. It takes the same dy_
    // shift as AddSegment gives the outline, which keeps the two together.
    if (fill_) {
      glDisable(GL_TEXTURE_2D);
      Colour(RGB(255, 255, 255));
      Quad(static_cast<float>(left), static_cast<float>(top + dy_), right + 1.0f, bottom + 1.0f + dy_);
      glEnable(GL_TEXTURE_2D);
    }
    std::vector<float> segments;
    // AddSegment leaves out the end pixel, so the sides are arranged to meet without overlap. For
    // corners (0, 0) and (4, 4) the top covers x 0 to 4, the right side y 1 to 4, the bottom x 0
    // to 3 and the left side y 1 to 3: 16 pixels, the whole border of a 5 × 5 square, each drawn
    // once.
    AddSegment(segments, left, top, right + 1, top);
    AddSegment(segments, right, top + 1, right, bottom + 1);
    AddSegment(segments, left, bottom, right, bottom);
    AddSegment(segments, left, top + 1, left, bottom);
    Stroke(GL_LINES, segments.data(), static_cast<int>(segments.size() / 2));
    return S_OK;
  }

  HRESULT DrawEllipse(int left, int top, int right, int bottom) override {
    // Compiled at the first ellipse rather than in the constructor, because by then a frame has
    // made the GL context current.
    if (!circle_list_) BuildCircle();
    glPushMatrix();
    // The unit circle is scaled first and then moved, as the matrix calls apply in reverse order.
    // Corners (10, 20) and (30, 40) with dy_ 0 give centre (20, 30) and radii 10. dy_ is doubled
    // because the sum is halved. Line width is set in window pixels, so scaling does not thicken
    // the outline.
    glTranslatef((left + right) / 2.0f, (top + bottom + 2.0f * dy_) / 2.0f, 0);
    glScalef((right - left) / 2.0f, (bottom - top) / 2.0f, 1);
    StrokeWith([this] { glCallList(circle_list_); });
    glPopMatrix();
    return S_OK;
  }

  HRESULT DrawHandle(int x, int y) override {
    // Only the line mode and the fill are overridden. The outline keeps the current style's first
    // colour, so under style 2 a handle is blue with a white inside.
    const int line = line_;
    const bool fill = fill_;
    line_ = 1;
    fill_ = true;
    // The 9 × 9 square of the GDI handle: the outline now lies on the pixels GDI's does, so the
    // square needs no shift of its own.
    DrawRectangle(x - 4, y - 4, x + 4, y + 4);
    line_ = line;
    fill_ = fill;
    return S_OK;
  }

  HRESULT DrawMaskHatch(int x, int y, int width, int height, HDC, const void* maskBits, const void* maskKey, int srcX,
                        int srcY, int maskWidth, int maskHeight, int maskOriginX, int maskOriginY, int phaseX,
                        int phaseY) override;

  HRESULT FillRectAlpha(int x, int y, int width, int height, COLORREF colour, float opacity) override {
    // The opacity is clamped before the conversion, since a float too large for an int has no
    // defined result. The 0.5 rounds to nearest: an opacity of 0.5 gives 127.5 + 0.5, so 128.
    const int alpha = std::clamp(static_cast<int>(std::clamp(opacity, 0.0f, 1.0f) * 255 + 0.5f), 0, 255);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(GetRValue(colour), GetGValue(colour), GetBValue(colour), static_cast<GLubyte>(alpha));
    // Here the far edges are exclusive, x + width and y + height, unlike the inclusive corners
    // DrawRectangle takes. dy_ is not applied to filled areas.
    Quad(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + width), static_cast<float>(y + height));
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    return S_OK;
  }

  HRESULT DrawImageFrame(HIMAGE strip, int frame, int x, int y, int frameWidth, int frameHeight) override;

 private:
  // A segment from pixel (x1, y1) up to, not including, pixel (x2, y2), the way GDI draws it.
  // OpenGL draws the pixels whose diamonds the segment leaves: an end point inside a diamond,
  // away from its edges, keeps the start pixel and drops the end pixel whichever way the
  // segment runs. Each end point therefore sits a quarter pixel short of the centre, against
  // the direction of travel, and on the centre across it.
  void AddSegment(std::vector<float>& segments, int x1, int y1, int x2, int y2) const {
    const auto sign = [](int v) { return static_cast<float>((v > 0) - (v < 0)); };
    // From (2, 3) to (6, 3) with dy_ 0 the segment runs from x 2.25 to 6.25 at y 3.5 and covers
    // pixels 2 to 5. The other way it runs from 6.75 to 2.75 and covers 6 down to 3.
    const float ox = 0.5f - 0.25f * sign(x2 - x1), oy = 0.5f - 0.25f * sign(y2 - y1);
    segments.insert(segments.end(), {x1 + ox, y1 + dy_ + oy, x2 + ox, y2 + dy_ + oy});
  }

  // The count is in points, each of them two floats, not in floats.
  void Stroke(GLenum mode, const float* points, int count) {
    StrokeWith([&] {
      glBegin(mode);
      for (int i = 0; i < count; ++i) glVertex2f(points[i * 2], points[i * 2 + 1]);
      glEnd();
    });
  }

  // Draws the primitive in the style's line mode: once solid, or twice with the two stipples.
  template <typename Draw>
  void StrokeWith(Draw draw) {
    if (line_ == 0) return;
    glDisable(GL_TEXTURE_2D);
    if (line_ == 1) {
      Colour(colour1_);
      draw();
    } else {
      glEnable(GL_LINE_STIPPLE);
      Colour(colour1_);
      // Each pattern bit lasts 3 pixels. 0x5555 and 0xAAAA are complements, so runs of 3 pixels
      // alternate between the colours, with no gap and no pixel drawn in both. With GL_LINES the
      // pattern starts afresh at each segment.
      glLineStipple(3, 0x5555);
      draw();
      Colour(colour2_);
      glLineStipple(3, 0xAAAA);
      draw();
      glDisable(GL_LINE_STIPPLE);
    }
    glEnable(GL_TEXTURE_2D);
  }

  // Records a unit circle of 64 steps around the origin. No colour goes into the list, so the two
  // stipple passes of StrokeWith can replay it in different colours.
  void BuildCircle() {
    circle_list_ = glGenLists(1);
    glNewList(circle_list_, GL_COMPILE);
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k <= 64; ++k) {
      const double angle = k * 2 * M_PI / 64;
      glVertex2d(std::cos(angle), std::sin(angle));
    }
    glEnd();
    glEndList();
  }

  HGLRC context_;
  int dy_;
  RECT clip_{};
  // Style 0 and the zero defaults below equal the table's first entry, so a first SetStyle(0) may
  // return early without copying anything.
  int style_ = 0;
  int line_ = 0;
  COLORREF colour1_ = 0;
  COLORREF colour2_ = 0;
  bool fill_ = false;
  GLuint circle_list_ = 0;
  // The placement and key of the mask now in the stencil buffer, meaningful only while
  // stencil_valid_ is set.
  std::array<intptr_t, 11> stencil_key_{};
  bool stencil_valid_ = false;
};

// Works in two stages: the mask's 1 bits are written into the stencil buffer, then a hatch quad
// over the whole clip shows only where the stencil is not 0.
HRESULT IrDrawContext_OGL::DrawMaskHatch(int x, int y, int width, int height, HDC, const void* maskBits,
                                         const void* maskKey, int srcX, int srcY, int maskWidth, int maskHeight,
                                         int maskOriginX, int maskOriginY, int phaseX, int phaseY) {
  if (!maskBits) return E_INVALIDARG;
  if (width <= 0 || height <= 0) return S_OK;
  const int clip_height = clip_.bottom - clip_.top + 1;
  // The phase is left out on purpose of this key: it changes only the hatch texture, so moving
  // stripes reuse the stencil. The mask bits are not compared, so a mask with new contents has to
  // come with a different maskKey to be drawn again.
  const std::array<intptr_t, 11> key{x, y, width, height, srcX, srcY, maskWidth, maskHeight, maskOriginX, maskOriginY,
                                     reinterpret_cast<intptr_t>(maskKey)};
  glEnable(GL_STENCIL_TEST);
  if (!stencil_valid_ || key != stencil_key_) {
    // The mask rows are stored bottom row first, one bit a pixel, rows of whole 32-bit words:
    // glBitmap draws them bottom up from the raster position, setting the stencil where a bit
    // is 1.
    glEnable(GL_SCISSOR_TEST);
    // GL counts scissor rows from the bottom of the window: with a clip height of 600, y 100 and
    // height 50 the box starts at 450. It confines both the clear and the mask bitmaps to the
    // target rectangle.
    glScissor(x, clip_height - (y + height), width, height);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    // With GL_NEVER every fragment fails, so no colour is written, yet the fail operation still
    // raises the stencil. Pixels under a 1 bit go from 0 to 1.
    glStencilFunc(GL_NEVER, 1, 0xFF);
    glStencilOp(GL_INCR, GL_INCR, GL_INCR);
    glDisable(GL_TEXTURE_2D);
    glColor3ub(255, 255, 255);
    // Row length and alignment together give the stored stride: 40 pixels need 5 bytes, which the
    // alignment of 4 rounds up to 8. The highest bit of a byte is its leftmost pixel.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, maskWidth);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    // Mask pixel (mx, my) (top-down) shows at client (x + mx - (srcX - maskOriginX), ...).
    const int left = x - (srcX - maskOriginX), top = y - (srcY - maskOriginY);
    const auto* bits = static_cast<const uint8_t*>(maskBits);
    const int stride = ((maskWidth + 31) / 32) * 4;
    for (int block_y = 0; block_y < maskHeight; block_y += 256) {
      const int rows = std::min(256, maskHeight - block_y);
      for (int block_x = 0; block_x < maskWidth; block_x += 256) {
        const int columns = std::min(256, maskWidth - block_x);
        // The block's lowest row on screen is top-down row block_y + rows - 1: the stored row
        // maskHeight - block_y - rows.
        const int first_stored = maskHeight - block_y - rows;
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, block_x);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, first_stored);
        // A raster position set outside the view would be invalid and the bitmap dropped. The
        // origin is a valid point, and the empty glBitmap below then moves the position in window
        // pixels, where down is negative.
        glRasterPos2i(0, 0);
        glBitmap(0, 0, 0, 0, static_cast<GLfloat>(left + block_x), static_cast<GLfloat>(-(top + block_y + rows)),
                 nullptr);
        // The pointer stays at the start of the mask; the two skip settings pick out the block.
        glBitmap(columns, rows, 0, 0, 0, 0, bits);
        (void)stride;
      }
    }
    // The skips also apply to texture uploads. Left set, they would make the glTexImage2D below
    // read beyond the 256 bytes of texels.
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glDisable(GL_SCISSOR_TEST);
    stencil_key_ = key;
    stencil_valid_ = true;
  }
  glStencilFunc(GL_NOTEQUAL, 0, 0xFF);
  // Nothing changes the stencil during the hatch pass, so the mask is still there for a later call
  // with the same key.
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  // The 8 × 8 pattern repeated into 16 × 16 texels, its origin at the phase as a GDI brush
  // origin puts it, so both surfaces show the same stripes moving the same way.
  uint8_t texels[16 * 16];
  for (int ty = 0; ty < 16; ++ty) {
    for (int tx = 0; tx < 16; ++tx) {
      // The & 7 wraps negative differences too: ty 0 with phaseY 3 gives -3 & 7, which is 5. Bit 7
      // of a pattern row is its leftmost pixel, hence 7 - column.
      const int row = (ty - phaseY) & 7, column = (tx - phaseX) & 7;
      texels[ty * 16 + tx] = (kIrHatchRows[row] >> (7 - column)) & 1 ? 255 : 0;
    }
  }
  // The phase is baked into the texels, so the texture is made for this call and deleted after the
  // quad.
  const GLuint texture = NewNearestTexture(GL_REPEAT);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 16);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 16, 16, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels);
  glEnable(GL_TEXTURE_2D);
  // One texel to one pixel: a clip 640 wide gives 40 repeats of the 16 texel pattern. The pattern
  // starts at the clip's corner and not at x, y, so moving the rectangle does not shift the
  // stripes.
  TexturedQuad(clip_, (clip_.right - clip_.left + 1) / 16.0f, clip_height / 16.0f);
  glDeleteTextures(1, &texture);
  glDisable(GL_STENCIL_TEST);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  return S_OK;
}

// The frame's rows as they are stored (bottom row first) from a raster position moved, not
// set, so that positions outside the viewport still work.
HRESULT IrDrawContext_OGL::DrawImageFrame(HIMAGE strip, int frame, int x, int y, int frameWidth, int frameHeight) {
  if (!strip || frame < 0 || frameWidth <= 0 || frameHeight <= 0) return E_INVALIDARG;
  // The frames lie side by side: a strip 64 wide with frames of 16 holds frames 0 to 3, and frame
  // 4 is refused because it would need 80 columns.
  if (KIMbpp(strip) != 24 || (frame + 1) * frameWidth > KIMWidth(strip)) return E_INVALIDARG;
  const int strip_width = KIMWidth(strip), strip_height = KIMHeight(strip);
  // A strip lower than the frame is drawn at its own height; a higher one shows only its top rows.
  // With the bottom row stored first, those are the last ones: a strip of 20 rows and a frame of
  // 16 skip the first 4 stored rows.
  const int rows = std::min(frameHeight, strip_height);
  // Drawn pixels would be textured like any fragment: the tile texture bound last stays out.
  glDisable(GL_TEXTURE_2D);
  glRasterPos2i(0, 0);
  // Pixels are drawn upwards from the raster position, so it goes to the frame's lower left
  // corner, y + rows down from the top.
  glBitmap(0, 0, 0, 0, static_cast<GLfloat>(x), static_cast<GLfloat>(-(y + rows)), nullptr);
  const HIMAGE transparency = KIMGetImageTransparentImageEx(strip);
  // Without an 8-bit transparency image the frame is copied opaque, straight from the strip.
  if (!transparency || KIMbpp(transparency) != 8) {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, strip_width);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, frame * frameWidth);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, strip_height - rows);
    glDrawPixels(frameWidth, rows, GL_BGR, GL_UNSIGNED_BYTE, KIMGetBits(strip));
  } else {
    std::vector<uint8_t> rgba;
    try {
      rgba.resize(static_cast<size_t>(frameWidth) * rows * 4);
    } catch (const std::bad_alloc&) {
      // Out of memory, the frame is left out and the call still succeeds. Texturing has to come
      // back on here, as this return skips the restoring code at the end.
      glEnable(GL_TEXTURE_2D);
      return S_OK;
    }
    for (int row = 0; row < rows; ++row) {
      const int stored = strip_height - rows + row;
      const BYTE* colour = KIMGetBits(strip) + static_cast<ptrdiff_t>(stored) * KIMGetScanBytes(strip);
      const BYTE* alpha = KIMGetBits(transparency) + static_cast<ptrdiff_t>(stored) * KIMGetScanBytes(transparency);
      for (int column = 0; column < frameWidth; ++column) {
        const int sx = frame * frameWidth + column;
        uint8_t* out = &rgba[(static_cast<size_t>(row) * frameWidth + column) * 4];
        // Despite the vector's name, the colour bytes keep the strip's order, blue first, which is
        // why the upload below says GL_BGRA.
        out[0] = colour[sx * 3];
        out[1] = colour[sx * 3 + 1];
        out[2] = colour[sx * 3 + 2];
        out[3] = alpha[sx];
      }
    }
    // The copy holds this frame alone with no padding, so its rows are frameWidth long and no skip
    // is needed.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, frameWidth);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawPixels(frameWidth, rows, GL_BGRA, GL_UNSIGNED_BYTE, rgba.data());
    glDisable(GL_BLEND);
  }
  glEnable(GL_TEXTURE_2D);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  return S_OK;
}

// Owns the window's device context, the GL context, the drawing context and the checkerboard
// texture. Attach comes first, then Resize, since BeginFrame refuses a size of 0. The clearing and
// tile methods need the GL context that BeginFrame makes current and EndFrame lets go.
class IrSurfaceDevice_OGL final : public IrSurfaceDevice {
 public:
  IrSurfaceDevice_OGL(const SIrSurfaceColours& colours, bool tenBits) : colours_(colours), ten_bits_(tenBits) {}
  ~IrSurfaceDevice_OGL() override {
    if (gl_) Detach();
  }

  bool IsAccelerated() override { return true; }
  HRESULT GetDisplayBufferTypes(CTIEImageBufferTypes& types) override {
    types = TIEImageBufferType_BGR16;
    if (!Kba::Is10BitColorSupportAvailable()) types += TIEImageBufferType_BGR8;
    return S_OK;
  }
  bool SupportsXorOverlays() override { return false; }

  HRESULT Attach(HWND hwnd) override {
    // One window at a time: a second Attach fails until Detach has cleared window_.
    if (window_) return E_UNEXPECTED;
    if (!hwnd) return E_INVALIDARG;
    dc_ = GetDC(hwnd);
    if (!dc_) return E_OUTOFMEMORY;
    gl_ = Kba::AllocateGLContext(hwnd, dc_, ten_bits_);
    if (!gl_) {
      ReleaseDC(hwnd, std::exchange(dc_, nullptr));
      return E_FAIL;
    }
    // Set before the drawing context is created, because Detach, called if that fails, needs the
    // window for ReleaseDC.
    window_ = hwnd;
    const int dy = Kba::DetermineCardProvider() == Kba::OglProviderAti ? 1 : 0;
    context_ = new (std::nothrow) IrDrawContext_OGL(gl_, dy);
    if (!context_) {
      Detach();
      return E_OUTOFMEMORY;
    }
    // The device's own reference, given back in Detach; BeginFrame adds a separate one for its
    // caller.
    context_->AddRef();
    return S_OK;
  }

  HRESULT Detach() override {
    if (!gl_ || !dc_) return E_UNEXPECTED;
    // The order matters: the texture and the drawing context's display list can be deleted only
    // while the GL context is current. After that it is made not current and deleted, and the
    // device context goes last.
    wglMakeCurrent(dc_, gl_);
    if (checker_texture_) glDeleteTextures(1, &checker_texture_);
    // Zeroed so that DrawChecker builds a new texture after another Attach, as the old name
    // belonged to the deleted context.
    checker_texture_ = 0;
    if (context_) std::exchange(context_, nullptr)->Release();
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(std::exchange(gl_, nullptr));
    ReleaseDC(window_, std::exchange(dc_, nullptr));
    window_ = nullptr;
    return S_OK;
  }

  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }

  HRESULT Resize(int width, int height, int* redrawAll) override {
    if (redrawAll) *redrawAll = 0;
    // S_FALSE tells the caller that nothing changed. A new size is only recorded here and takes
    // effect at the next BeginFrame.
    if (width == width_ && height == height_) return S_FALSE;
    width_ = width;
    height_ = height;
    return S_OK;
  }

  HRESULT BeginFrame(IrDrawContext** buffer, int* resetTiles) override {
    if (!buffer) return E_INVALIDARG;
    *buffer = nullptr;
    if (!dc_ || !gl_ || width_ <= 0 || height_ <= 0 || !context_) return E_UNEXPECTED;
    context_->SetClip(RECT{0, 0, width_ - 1, height_ - 1});
    if (!wglMakeCurrent(dc_, gl_)) return E_FAIL;
    klu::zoom::BeginOpenGlFrame(width_, height_);
    // This reference belongs to the caller and is released by EndFrame, which must therefore get
    // the same pointer back.
    context_->AddRef();
    *buffer = context_;
    // After a buffer swap the back buffer's contents cannot be relied on, so the caller is told to
    // draw all tiles again.
    if (resetTiles) *resetTiles = 1;
    return S_OK;
  }

  HRESULT ClearBackground() override {
    if (!context_) return E_UNEXPECTED;
    Fill(0, 0, static_cast<float>(width_), static_cast<float>(height_));
    return S_OK;
  }

  HRESULT ClearOutside(const RECT& image) override {
    if (!context_) return E_UNEXPECTED;
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    const float left = static_cast<float>(image.left), right = image.right + 1.0f;
    // Four bands that do not overlap: left and right over the full height, top and bottom between
    // them. For an 800 × 600 surface and an image from (100, 50) to (499, 349), they are x 0 to
    // 100, x 500 to 800, and between those y 0 to 50 and 350 to 600. Where the image passes an
    // edge, the band comes out empty and Fill drops it.
    Fill(0, 0, std::max(left, 0.0f), h);
    Fill(std::min(right, w), 0, w, h);
    Fill(std::max(left, 0.0f), 0, std::min(right, w), std::max(static_cast<float>(image.top), 0.0f));
    Fill(std::max(left, 0.0f), std::min(image.bottom + 1.0f, h), std::min(right, w), h);
    return S_OK;
  }

  HRESULT DrawImageTile(const RECT& dest, ITIETiled* image, ITIETiled* alpha, int tileX, int tileY, bool tileChanged,
                        uint64_t* textureCache) override;

  HRESULT EndFrame(const RECT&, IrDrawContext* buffer) override {
    // The reference is released even when there is no device context to swap. The rectangle is
    // ignored, since the swap shows the whole buffer.
    if (buffer) buffer->Release();
    if (!dc_) return E_UNEXPECTED;
    SwapBuffers(dc_);
    wglMakeCurrent(nullptr, nullptr);
    return S_OK;
  }

  HRESULT DeleteTileCache(uint64_t texture) override {
    if (!texture) return S_OK;
    // Makes the context current by itself and leaves none current afterwards, so it belongs
    // outside BeginFrame and EndFrame; within a frame, the drawing that follows would have no
    // context.
    if (!gl_ || !wglMakeCurrent(dc_, gl_)) return E_UNEXPECTED;
    const GLuint name = static_cast<GLuint>(texture);
    glDeleteTextures(1, &name);
    wglMakeCurrent(nullptr, nullptr);
    return S_OK;
  }

  HRESULT GetWindowContext(IrDrawContext** context) override { return NotOffered(context); }
  HRESULT GetXorContext(IrDrawContext** context, HRGN) override { return NotOffered(context); }
  HRESULT ClearMask() override { return E_NOTIMPL; }
  bool IsMaskActive() override { return false; }
  HRESULT BeginMask() override { return E_NOTIMPL; }
  HRESULT EndMask() override { return E_NOTIMPL; }
  HRESULT GetMaskContext(IrDrawContext** context) override {
    if (!context) return E_INVALIDARG;
    *context = nullptr;
    return E_UNEXPECTED;
  }

 private:
  static HRESULT NotOffered(IrDrawContext** context) {
    if (context) *context = nullptr;
    return E_NOTIMPL;
  }

  void Fill(float left, float top, float right, float bottom) {
    // ClearOutside counts on this test: a quad with its corners reversed would otherwise still be
    // painted, over the image.
    if (right <= left || bottom <= top) return;
    glDisable(GL_TEXTURE_2D);
    Colour(colours_.background);
    Quad(left, top, right, bottom);
    glEnable(GL_TEXTURE_2D);
  }

  GLuint MakeTileTexture(const LockedTile& tile, const LockedTile* alpha, TIEImageBufferType type);
  void DrawChecker(const RECT& dest, float width, float height);

  SIrSurfaceColours colours_;
  bool ten_bits_;
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
  HGLRC gl_ = nullptr;
  GLuint checker_texture_ = 0;
  int checker_side_ = 0;
  int width_ = 0;
  int height_ = 0;
  IrDrawContext_OGL* context_ = nullptr;
};

// A 64 × 64 texture of the tile, interleaved with its alpha when there is one.
GLuint IrSurfaceDevice_OGL::MakeTileTexture(const LockedTile& tile, const LockedTile* alpha, TIEImageBufferType type) {
  const STIETilePixels& p = tile.Pixels();
  const int channels = TIEChannels(type), bytes = TIEBytesPerChannel(type);
  const bool sixteen = bytes == 2;
  GLenum format = channels == 3 ? GL_BGR : GL_LUMINANCE;
  GLint internal = sixteen ? GL_RGB16 : GL_RGB;
  std::vector<uint8_t> interleaved;
  const void* pixels = p.pPixels;
  // GL wants the row length in pixels. A stride of 200 bytes with 3 channels of 1 byte gives 66,
  // and the unpack alignment of 4 rounds those 198 bytes back up to 200.
  int row_length = p.nStride / (channels * bytes);
  if (alpha) {
    const int out_channels = channels + 1, pixel = out_channels * bytes;
    // Rows in the copy are a full texture side long even for a narrower edge tile, which is why
    // row_length becomes kTextureSide below.
    interleaved.assign(static_cast<size_t>(kTextureSide) * kTextureSide * pixel, 0);
    const TIEImageBufferType alpha_type = alpha->Pixels().eType;
    for (int y = 0; y < p.nHeight; ++y) {
      const uint8_t* source = tile.Row(y);
      const uint8_t* a = alpha->Row(y);
      for (int x = 0; x < p.nWidth; ++x) {
        uint8_t* out = &interleaved[(static_cast<size_t>(y) * kTextureSide + x) * pixel];
        std::memcpy(out, source + x * channels * bytes, static_cast<size_t>(channels) * bytes);
        uint8_t* out_alpha = out + channels * bytes;
        const int alpha_bytes = TIEBytesPerChannel(alpha_type);
        if (bytes == alpha_bytes) {
          std::memcpy(out_alpha, a + x * alpha_bytes, static_cast<size_t>(bytes));
        } else if (sixteen) {  // an 8-bit alpha widened to 16 bits
          // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and full
          // opacity stays full.
          const uint16_t wide = static_cast<uint16_t>(a[x] * 257);
          std::memcpy(out_alpha, &wide, 2);
        } else {  // a 16-bit alpha's high byte
          *out_alpha = a[x * 2 + 1];
        }
      }
    }
    pixels = interleaved.data();
    row_length = kTextureSide;
    // The alpha follows the colour channels in each pixel, as both of these formats expect. Images
    // of one channel go up as luminance and show as grey.
    format = channels == 3 ? GL_BGRA : GL_LUMINANCE_ALPHA;
    internal = sixteen ? GL_RGBA16 : GL_RGBA;
  }
  const GLuint texture = NewNearestTexture(GL_CLAMP);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alpha ? 1 : 4);
  // Edge tiles fill only part of the texture; the rest is never shown.
  glTexImage2D(GL_TEXTURE_2D, 0, internal, kTextureSide, kTextureSide, 0, format,
               sixteen ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE, nullptr);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, p.nWidth, p.nHeight, format, sixteen ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE,
                  pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  return texture;
}

void IrSurfaceDevice_OGL::DrawChecker(const RECT& dest, float width, float height) {
  // At least 1, since the cell size is a divisor below and also sets the texture's side.
  const int cell = std::max(colours_.checkerCell, 1);
  if (!checker_texture_) {
    // Two cells each way make one full period for GL_REPEAT. With a cell of 8 the texture is 16 ×
    // 16, texel (0, 0) gets checker2 and (8, 0) checker1. It is built once, as nothing here
    // changes colours_ after construction.
    checker_side_ = 2 * cell;
    std::vector<uint8_t> texels(static_cast<size_t>(checker_side_) * checker_side_ * 3);
    for (int y = 0; y < checker_side_; ++y) {
      for (int x = 0; x < checker_side_; ++x) {
        // As the GDI surface draws it: the first colour where the square's column and row parity differ.
        const COLORREF c = ((x / cell) & 1) != ((y / cell) & 1) ? colours_.checker1 : colours_.checker2;
        uint8_t* out = &texels[(static_cast<size_t>(y) * checker_side_ + x) * 3];
        out[0] = GetRValue(c);
        out[1] = GetGValue(c);
        out[2] = GetBValue(c);
      }
    }
    checker_texture_ = NewNearestTexture(GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, checker_side_, checker_side_, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }
  glBindTexture(GL_TEXTURE_2D, checker_texture_);
  // Dividing the size in pixels by the period keeps one texel to a pixel: an area 64 wide and a
  // period of 16 give 4 repeats.
  TexturedQuad(dest, width / checker_side_, height / checker_side_);
}

HRESULT IrSurfaceDevice_OGL::DrawImageTile(const RECT& dest, ITIETiled* image, ITIETiled* alpha, int tileX, int tileY,
                                           bool tileChanged, uint64_t* textureCache) {
  if (!image) return E_INVALIDARG;
  if (!context_ || !textureCache) return E_UNEXPECTED;
  STIETiledGeometry geometry;
  TIETiledGetGeometry(image, geometry);
  // A tile type that cannot be drawn counts as success: nothing is painted and the cache is left
  // alone.
  if (!klu::editor::IsDrawableTileType(geometry.eType)) return S_OK;
  // The alpha is baked into the cached texture, so a change in the alpha tile must also arrive as
  // tileChanged. The old texture is deleted here, and the zeroed cache makes the code below build
  // a new one.
  if (tileChanged && *textureCache) {
    const GLuint old = static_cast<GLuint>(*textureCache);
    glDeleteTextures(1, &old);
    *textureCache = 0;
  }
  int visible_width = 0, visible_height = 0;
  {
    // The image tile is locked even when its texture is cached, because its visible size is needed
    // below. The lock ends with this block, before any drawing.
    const LockedTile tile(image, tileX, tileY);
    if (FAILED(tile.Status())) return tile.Status();
    visible_width = tile.Pixels().nWidth;
    visible_height = tile.Pixels().nHeight;
    if (!*textureCache) {
      // The alpha tile is needed only while a texture is built. If it is not locked, the texture
      // is made without alpha.
      const LockedTile alpha_tile(alpha, tileX, tileY);
      if (FAILED(alpha_tile.Status())) return alpha_tile.Status();
      *textureCache = MakeTileTexture(tile, alpha_tile.Locked() ? &alpha_tile : nullptr, geometry.eType);
    }
  }
  // The checkerboard keeps its screen size at every magnification, as on the GDI surface.
  if (alpha) DrawChecker(dest, dest.right - dest.left + 1.0f, dest.bottom - dest.top + 1.0f);
  // Bound after the checkerboard, which binds a texture of its own. The tile is then blended over
  // the squares.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(*textureCache));
  if (alpha) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  // An edge tile 40 pixels wide uses the texture from 0 to 40 / 64, or 0.625, so the part without
  // image data stays out of sight.
  TexturedQuad(dest, static_cast<float>(visible_width) / kTextureSide, static_cast<float>(visible_height) / kTextureSide);
  if (alpha) glDisable(GL_BLEND);
  return S_OK;
}

}  // namespace

IrSurfaceDevice* CreateOpenGlSurface(const SIrSurfaceColours& colours, bool tenBitColour) {
  // Gives null when memory runs out. The new device has no window yet and needs Attach before it
  // can draw.
  return new (std::nothrow) IrSurfaceDevice_OGL(colours, tenBitColour);
}
