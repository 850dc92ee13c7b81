// SPDX-License-Identifier: GPL-3.0-or-later
// The draw context's text: laid-out text goes through a text layout engine that draws its glyph
// runs back into this context; a run of individually placed glyphs goes to the export sink, or
// to the device context one glyph at a time by glyph index, so that each glyph keeps its own
// position and angle.
#include <cmath>
#include <cstring>
#include <vector>

#include "kba/text_engine.h"
#include "kba/vector/render/draw_context_impl.h"
#include "kba/vector/render/glyph_output.h"
#include "kba/vector/pdf/export_sink.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace {

// Degrees per radian times ten. GDI takes font angles in tenths of a degree, while the callers'
// angles are in radians.
constexpr double kTenthsOfDegree = 57.29577951308232 * 10;
constexpr float kAngleEpsilon = 0.001f;

// The cast drops the fraction toward zero: 0.5 radians is 286.48 tenths of a degree and becomes
// 286.
LONG Escapement(float angle) { return static_cast<LONG>(double(angle) * kTenthsOfDegree); }

// With a null angle the escapement and orientation already in the font are kept. Otherwise both
// are set to the same value, so the glyph turns together with its baseline.
HFONT CreateFontOf(LOGFONTA font, const float* angle) {
  if (angle) font.lfEscapement = font.lfOrientation = Escapement(*angle);
  LOGFONTW wide{};
  wide.lfHeight = font.lfHeight;
  wide.lfWidth = font.lfWidth;
  wide.lfEscapement = font.lfEscapement;
  wide.lfOrientation = font.lfOrientation;
  wide.lfWeight = font.lfWeight;
  wide.lfItalic = font.lfItalic;
  wide.lfUnderline = font.lfUnderline;
  wide.lfStrikeOut = font.lfStrikeOut;
  wide.lfCharSet = font.lfCharSet;
  wide.lfOutPrecision = font.lfOutPrecision;
  wide.lfClipPrecision = font.lfClipPrecision;
  wide.lfQuality = font.lfQuality;
  wide.lfPitchAndFamily = font.lfPitchAndFamily;
  // Stops one short of LF_FACESIZE; the zeroed struct then supplies the terminator even for a name
  // that fills the array.
  for (size_t i = 0; i + 1 < LF_FACESIZE && font.lfFaceName[i]; ++i) {
    // Going through unsigned char keeps a byte above 0x7F from being sign-extended: 0xE9 becomes
    // U+00E9, not U+FFE9.
    wide.lfFaceName[i] = static_cast<unsigned char>(font.lfFaceName[i]);
  }
  return CreateFontIndirectW(&wide);
}

// Runs the engine over this context: bound to the document, drawing into the context.
template <typename Load>
HRESULT WithEngine(IUnknown* document, Load load) {
  // The engine lives for one call only. Once it exists, every path reaches Release, whether
  // binding the document or the load step failed.
  IOrvTextEngine* engine = nullptr;
  if (FAILED(KvdCreateTextEngine(&engine)) || !engine) return E_OUTOFMEMORY;
  HRESULT result = engine->SetDocument(document);
  if (SUCCEEDED(result)) result = load(engine);
  engine->Release();
  return result;
}

}  // namespace

HRESULT GdiGlyphOutput(HDC dc, const POINT* positions, const float* angles, const wchar_t* text, uint32_t count,
                       LOGFONTA font, COLORREF color, int* fonts_made) {
  // GDI reads a height of 0 as a request for its default size, so text that shrinks to nothing on
  // the device is left out instead of appearing far too large.
  if (font.lfHeight == 0) return S_FALSE;
  font.lfCharSet = ANSI_CHARSET;
  // The first font is made at the first glyph's angle, even if that glyph is skipped later. With a
  // count of 0 the angle array is not read.
  float current = angles && count ? angles[0] : 0.0f;
  HFONT made = CreateFontOf(font, angles ? &current : nullptr);
  if (!made) return E_OUTOFMEMORY;
  int made_count = 1;
  const COLORREF old_color = SetTextColor(dc, color);
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  // The positions are baseline points, so y must mean the baseline and not the top of the
  // character cell.
  const UINT old_align = SetTextAlign(dc, TA_BASELINE);
  HGDIOBJ old_font = SelectObject(dc, made);
  std::vector<WORD> indices(count);
  std::wstring codes(text, count);
  // One lookup with the first font serves the whole run: later fonts differ only in angle, so the
  // glyph indices stay valid for them.
  GetGlyphIndicesW(dc, codes.c_str(), static_cast<int>(count), indices.data(), GGI_MARK_NONEXISTING_GLYPHS);
  for (uint32_t i = 0; i < count; ++i) {
    // Standing before the angle test, this also keeps a blank with its own angle from costing a
    // new font.
    if (text[i] <= 32 || indices[i] == 0 || indices[i] == 0xFFFF) continue;
    // Compares with the angle of the selected font, not of the previous glyph, so slow drift
    // cannot add up unseen. For angles 0, 0.0006 and 0.0012 the second glyph keeps the font and
    // the third gets a new one.
    if (angles && std::fabs(angles[i] - current) > kAngleEpsilon) {
      current = angles[i];
      HFONT next = CreateFontOf(font, &current);
      if (!next) break;
      // The new font is selected first because a font must not be deleted while it is selected
      // into a device context.
      SelectObject(dc, next);
      DeleteObject(made);
      made = next;
      ++made_count;
    }
    const wchar_t glyph = indices[i];
    ExtTextOutW(dc, positions[i].x, positions[i].y, ETO_GLYPH_INDEX, nullptr, &glyph, 1, nullptr);
  }
  // Selecting the caller's font back frees the last made font for the deletion below.
  SelectObject(dc, old_font);
  SetTextAlign(dc, old_align);
  SetBkMode(dc, old_mode);
  SetTextColor(dc, old_color);
  DeleteObject(made);
  if (fonts_made) *fonts_made = made_count;
  return S_OK;
}

HRESULT CDrawContext::DrawTextString(const void* frame, uint32_t character_style, uint32_t paragraph_style,
                                     const wchar_t* text) {
  return WithEngine(document_.get(), [&](IOrvTextEngine* engine) {
    // The engine's glyph runs come back into this same object, so the output has to be attached
    // before Draw and is detached again before WithEngine releases the engine.
    engine->AttachOutput(static_cast<IOrvDrawContext*>(this), IID_IOrvDrawContext);
    engine->SetPlacement(static_cast<const tagTEXTPLACEMENT*>(frame));
    engine->BeginParagraph(paragraph_style);
    engine->AddRun(character_style, const_cast<BSTR>(text), 0);
    engine->EndParagraph();
    engine->Layout();
    engine->Draw();
    engine->DetachOutput(nullptr, nullptr);
    return S_OK;
  });
}

HRESULT CDrawContext::DrawTextContent(const void* frame, uint32_t text_style) {
  return WithEngine(document_.get(), [&](IOrvTextEngine* engine) {
    // Here one call does the placement, layout and drawing, and its result goes straight to the
    // caller.
    return engine->RenderRichText(static_cast<const tagTEXTPLACEMENT*>(frame), text_style,
                                  static_cast<IOrvDrawContext*>(this), IID_IOrvDrawContext);
  });
}

HRESULT CDrawContext::DrawGlyphs(const POINT* positions, const float* angles, const wchar_t* text, uint32_t count,
                                 uint32_t font_style, float scale, const tagCOLORDATALITE* color) {
  if (!color_) return E_FAIL;
  if (!positions || !text || !color) return E_INVALIDARG;
  void* object = nullptr;
  HRESULT result = styles_ ? styles_->GetStyle(font_style, &object, IID_IOrvStyle) : E_UNEXPECTED;
  if (FAILED(result)) return result;
  // The style is fetched only to get the manager's own failure code for a bad number. The
  // reference goes back at once, and the font itself comes from the fonts_ lookup.
  static_cast<IOrvStyle*>(object)->Release();
  COrvSmartPtr<IOrvFontStyle> font = fonts_.Get(styles_.get(), font_style);
  if (!font) return E_INVALIDARG;
  LOGFONTA logfont{};
  font->GetLogFont(&logfont);
  // Points to document units, 25400 to the inch: 12 points at scale 1 give 4233.
  const int height = static_cast<int>(font->GetSize() * scale * 25400.0f / 72.0f);
  int device_height = 0;
  mapper_->ConvertCoords(&height, &device_height, 1, kMapLengths);
  // A negative height asks GDI for the character height without internal leading, which is what a
  // point size means.
  logfont.lfHeight = -device_height;
  std::vector<POINT> device(count);
  mapper_->TransformPoints(positions, device.data(), static_cast<int>(count), nullptr, nullptr, 0);
  COLORREF colour = 0;
  color_->TransformColor(color, &colour);
  if (state_.sink) {
    // The sink reports failure by a nonzero value, which is turned into an HRESULT here.
    return state_.sink->DrawText(device.data(), angles, text, count, &logfont, static_cast<int>(colour)) ? E_FAIL
                                                                                                          : S_OK;
  }
  return GdiGlyphOutput(state_.dc, device.data(), angles, text, count, logfont, colour, nullptr);
}
