// SPDX-License-Identifier: GPL-3.0-or-later
// Artistic text: a short narrow-character text of one or more lines (separated by CR LF) whose
// letters are laid along the path of a poly-line. It keeps the whole poly-line (nodes, pen, fill
// and shadow of the path) and adds the text, a reference to a style of the document's text-style
// store and a pen, fill and shadow of the letters. Letters are the font's glyph outlines, taken
// afresh for every layout, draw, hit test and conversion, turned to the path's direction (or to
// a fixed angle) at their place along it.
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/text.h"
#include "platform/win/types.h"
#include "vexport/model/styles.h"
#include "vexport/objects/pline.h"

namespace vexport {

class CTextStyle;
class CTextStyleManager;
struct tagUNIT;
struct TextFormat;

constexpr uint32_t kTypeArtText = 27;

// A width of the style's table (measured at the reference height) in document units per point
// of font size: the single-precision value of 25400 / (72 * 432).
constexpr float kArtWidthToDoc = 0.8166152f;
// The ratio of the glyph font's height to the reference height.
constexpr double kArtFontRatio = 1.12987012987013;
// The glyph fonts' heights: drawing, and quick drawing, layout and conversion.
constexpr LONG kArtDrawHeight = 399;
constexpr LONG kArtLayoutHeight = 398;

// One laid-out letter: its byte, its reference point (document units, without the line's
// offset), its angle in degrees and its width in document units.
struct ArtLetter {
  uint8_t code;
  POINT at;
  float angle;
  int32_t width;
};

// One line of letters and its offset from the path.
struct ArtLine {
  std::vector<ArtLetter> letters;
  POINT offset;
};

// Points turned by an angle in degrees anticlockwise with y upwards, rounded.
class ArtTurn {
 public:
  explicit ArtTurn(float degrees);
  POINT operator()(double x, double y) const;
  // Whether the turn is a whole number of quarter turns, with its cosine and sine as whole
  // numbers: it then takes every point of 32-bit coordinates to the point those make.
  bool Quarter(int* cosine, int* sine) const;

 private:
  double cos_, sin_;
};

// Glyphs of a style's font at one height on a screen device context, turned by an angle. The
// outline is fetched for every letter asked for; a letter whose outline and scale are those it
// had last in this pass keeps the points they were flattened into then, so a pass flattens each
// distinct letter once.
class ArtGlyphs {
 public:
  ArtGlyphs(const LOGFONTA& font, LONG height);
  ~ArtGlyphs();
  ArtGlyphs(const ArtGlyphs&) = delete;
  ArtGlyphs& operator=(const ArtGlyphs&) = delete;
  // The native outline of the letter upright into `buffer`, asked for at once when the buffer
  // has room for it: its size (0 for none), the buffer cut to it.
  uint32_t Outline(uint8_t code, GLYPHMETRICS* metrics, std::vector<uint8_t>* buffer) const;
  // The letter's contours in document points: its outline scaled by `scale`, turned by its
  // angle about its origin and placed at `at` moved by `offset` (y upwards in the glyph,
  // downwards on the page); false for no outline. `bounds`, when asked for, gets the least and
  // greatest coordinates of the points (left, top, right, bottom), for a letter with points.
  bool Contours(const ArtLetter& letter, POINT offset, int32_t scale, std::vector<POINT>* points,
                std::vector<int32_t>* counts, RECT* bounds = nullptr) const;

 private:
  // A letter's outline as last fetched and its points, upright and scaled.
  struct Flattened {
    std::vector<uint8_t> outline;
    int32_t scale = 0;
    std::vector<POINT> points;
    std::vector<int32_t> counts;
    RECT bounds{};  // the least and greatest coordinates of `points`
  };
  // The letter's native outline records upright into `room`, which grows when they do not fit
  // and is never shrunk: their size (0 for none).
  uint32_t Fetch(uint8_t code, GLYPHMETRICS* metrics, std::vector<uint8_t>* room) const;
  // The letter's upright points at `scale`, from its outline fetched now; null for no outline.
  const Flattened* Upright(uint8_t code, int32_t scale) const;

  HDC dc_;
  HFONT font_;
  HGDIOBJ previous_;
  mutable std::vector<uint8_t> fetched_;
  // The turn of the angle last asked for: letters along a run share their angle.
  mutable std::optional<std::pair<float, ArtTurn>> turn_;
  mutable std::array<Flattened, 256> flattened_;
};

class CArtText : public CPLine {
 public:
  CArtText();
  ~CArtText() override;

  void SetParent(CObjBase* document) override;
  // The path's form, then the placement, the style id, the text with its NUL and the letters'
  // pen, fill and shadow as object blocks. Loading checks the stored text length against the
  // bytes left.
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;
  uint32_t GetType() override { return kTypeArtText; }
  // The path's curve record unless it is hidden, then one text-on-path record; 1 when nothing
  // is sent (not exportable alone, no style, a font below one point, fewer than two nodes).
  int32_t Export(IOrvTransportCore* core, void* style_map, const POINT* origin) override;
  // The path's outline and the advance widths of the letters.
  void ComputeOutline() override;
  void FreeOutline() override;
  // The letters' glyph boxes united with the path's bounds, grown by both shadows and pens.
  void ComputeBounds() override;
  void OnDocumentChange(int32_t mode, CKWDoc* from, CKWDoc* to) override;
  // Each sets the same style on the path and on the letters.
  void SetFillStyle(const CFillStyle* fill, const UndoLocation* where) override;
  void SetPenStyle(const CPenStyle* pen, const UndoLocation* where) override;
  void SetPenColor(const CColor* color, const UndoLocation* where) override;
  void SetShadowStyle(const CShadowStyle* shadow, const UndoLocation* where) override;
  void Select(int32_t on, tagSELECTINFO* selection) override;
  // With the aspect kept within 5 %, the font is scaled with the width; the path in every case.
  void Scale(const RECT& from, const RECT& to, const UndoLocation* where) override;
  void Rotate(POINT centre, float angle, const UndoLocation* where) override;
  int32_t IsBigEnough(const view::CMapper*) override { return text_.empty() ? 0 : 1; }

  // Creation drags one straight line, its start snapped and its end constrained to 15 degrees
  // with Ctrl and snapped, drawn in NOT-XOR; ending the track gives the text a copy of the
  // document's current text style, measured.
  void BeginTrack(HWND window, const view::CMapper* mapper) override;
  void EndTrack() override;
  void CreateMouseDown(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                       CNode* page) override;
  void CreateMouseMove(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                       CNode* page) override;
  void CreateMouseUp(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                     CNode* page) override;
  void DrawTrack(HDC dc, const view::CMapper* mapper, int32_t flag) override;
  void GetTrackLine(POINT* first, POINT* second, int32_t* flag) override;

  // The path (unless hidden) through the poly-line, then the letters' shadow and the letters.
  int32_t DrawContent(HDC dc, const view::CMapper* mapper, const RECT* update, const view::ShapeContext* context,
                      int32_t mode) override;
  // The letters' outlines in plain colours, or their boxes for a text of more than 150 bytes.
  void DrawDraft(HDC dc, const view::CMapper* mapper, const RECT* clip, int32_t count, int32_t mode) override;
  int32_t HitTest(POINT point, const view::CMapper* mapper, uint32_t flags) override;
  // Codes: 256 the visible path (with flag 2), 1 a small letter's box or inside a filled
  // letter, 8 a letter's pen, 129 inside an unfilled letter (with flag 1).
  int32_t HitTestEx(POINT point, const view::CMapper* mapper, uint32_t flags, int32_t* code) override;
  // A poly-line of the path in the text's place and a curve (or a compound path of curves) per
  // letter after it.
  CKWObject* ConvertToCurve(const UndoLocation* where) override;

  virtual void SetTextFillStyle(const CFillStyle* fill, const UndoLocation* where);
  virtual void SetTextPenStyle(const CPenStyle* pen, const UndoLocation* where);
  virtual void SetTextPenColor(const CColor* color, const UndoLocation* where);
  virtual void SetTextShadowStyle(const CShadowStyle* shadow, const UndoLocation* where);
  virtual void SetPathFillStyle(const CFillStyle* fill, const UndoLocation* where);
  virtual void SetPathPenStyle(const CPenStyle* pen, const UndoLocation* where);
  virtual void SetPathPenColor(const CColor* color, const UndoLocation* where);
  virtual void SetPathShadowStyle(const CShadowStyle* shadow, const UndoLocation* where);

  // Replaces the text (recording the old one), in the font of the format record when one is
  // given; 0.
  int32_t SetText(const char* text, const view::CScrMapper* mapper, const TextFormat* font, const UndoLocation* where);
  // Applies a style made from the format record, its lengths converted from the mapper's unit to
  // document units; 1 (and nothing changes) without a record or mapper, else 0.
  int32_t SetFontFromRecord(const TextFormat* font, const view::CScrMapper* mapper);
  const std::string& Text() const { return text_; }
  // A copy of the style named " " entered into the store (the document's when none is given)
  // and measured; the old reference is released.
  void ApplyTextStyle(const CTextStyle& style, CTextStyleManager* store);
  uint32_t TextStyleId() const { return style_id_; }
  // The style the id names in the document's store, or null.
  CTextStyle* TextStyle() const;
  void SetPlacement(int32_t fixed_angle, int32_t rotate_letters, int32_t path_hidden, const UndoLocation* where);
  void SetPathHidden(int32_t hidden, const UndoLocation* where);
  int32_t FixedAngle() const { return fixed_angle_; }
  bool RotatesLetters() const { return rotate_letters_ != 0; }
  bool PathHidden() const { return path_hidden_ != 0; }
  // Breaks the lines where they grow longer than the path: at the last space, else before the
  // letter that overflows.
  void WrapToPath();
  // The creation line's ends and the width of the first line (80000 without a style).
  void GetCreateLine(POINT* start, POINT* end, int32_t* width) const;

  CFillStyle* GetTextFillStyle() { return &text_fill_; }
  CPenStyle* GetTextPenStyle() { return &text_pen_; }
  CShadowStyle* GetTextShadowStyle() { return &text_shadow_; }

  // The letters laid along the path in lines, as the layout, drawing and conversion place them;
  // empty without text, style or path.
  std::vector<ArtLine> LayOut();
  // The line step and its direction: the vector from one line to the next in document units.
  POINT LineVector();
  // The width of a letter in document units.
  int32_t LetterWidth(uint8_t code) const;

 private:
  int32_t DrawLetters(HDC dc, const view::CMapper* mapper, const RECT* update, const view::ShapeContext* context,
                      CFillStyle* fill, CPenStyle* pen, POINT device_offset);
  int32_t HitLetters(POINT point, const view::CMapper* mapper, uint32_t flags, int32_t* code);
  void ReplaceStyleId(uint32_t id);
  void Changed();

  int32_t fixed_angle_ = 0;
  int32_t rotate_letters_ = 1;
  int32_t path_hidden_ = 0;
  CFillStyle text_fill_;
  CPenStyle text_pen_;
  CShadowStyle text_shadow_;
  POINT create_start_{}, create_end_{};
  uint32_t style_id_ = 0;
  std::string text_;
  std::vector<int32_t> advances_;
  tagUNIT* point_unit_ = nullptr;
};


// The least and greatest coordinates of the points (left, top, right, bottom); all zero for none.
RECT ArtBoundsOf(const std::vector<POINT>& points);

// The margin a pen adds round a letter or path: five widths with a line end, none without a
// line, else its width.
int32_t ArtPenMargin(const CPenStyle& pen);

}  // namespace vexport
