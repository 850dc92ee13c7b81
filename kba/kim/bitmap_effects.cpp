// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap effects: the shared state and kernels, the table of effects, the dialog that
// confirms an effect, and the computation of the result on the whole picture.
#include <array>
#include <atomic>
#include <optional>

#include "kba/kim/bitmap_effects.h"
#include "kba/kim/bitmap_effect_dialogs.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_object.h"
#include "kba/kim_fills.h"
#include "kba/kim_prepare.h"
#include "kba/imageops/ipl/neighbourhood.h"
#include "kba/runtime/library_frame.h"
#include "platform/ui/cursor.h"
#include "platform/win/resource.h"

namespace {

// The nine weights land in the middle of the 5x5 grid and the outer ring stays 0 from the value
// initialisation: centre[4], the middle one, goes to index (1 + 1) * 5 + 1 + 1 = 12 of 25.
constexpr KimEffectKernel Kernel3x3(const std::array<int16_t, 9>& centre, uint8_t divisor, uint8_t offset, uint8_t grey) {
  KimEffectKernel kernel{};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) kernel.weights[(j + 1) * 5 + i + 1] = centre[j * 3 + i];
  }
  kernel.divisor = divisor;
  kernel.red_offset = kernel.green_offset = kernel.blue_offset = offset;
  kernel.grey = grey;
  return kernel;
}

// The weights of each emboss kernel below sum to 0, so on an area of one colour the weighted sum
// vanishes and the offset, 128 at the start, decides the result.
constexpr KimEffectKernel Emboss(const std::array<int16_t, 9>& centre) { return Kernel3x3(centre, 1, 128, 1); }

// The emboss kernels from kKimEmbossFirst to kKimEmbossLast.
constinit std::array<KimEffectKernel, kKimEmbossLast - kKimEmbossFirst + 1> g_emboss_kernels = {
    Emboss({0, 1, 0, 0, 0, 0, 0, -1, 0}),  Emboss({0, 1, 0, 1, 0, -1, 0, -1, 0}),
    Emboss({0, 1, 0, -1, 0, 1, 0, -1, 0}), Emboss({0, 0, 0, 1, 0, -1, 0, 0, 0}),
    Emboss({0, 0, 0, -1, 0, 1, 0, 0, 0}),  Emboss({0, -1, 0, 0, 0, 0, 0, 1, 0}),
    Emboss({0, -1, 0, 1, 0, -1, 0, 1, 0}), Emboss({0, -1, 0, -1, 0, 1, 0, 1, 0}),
};
// The weights sum to 7 - 4 = 3, equal to the divisor, so an area of one colour keeps its value
// while differences to the diagonal neighbours grow.
constinit KimEffectKernel g_sharpen_kernel = Kernel3x3({-1, 0, -1, 0, 7, 0, -1, 0, -1}, 3, 0, 0);
// The weights sum to 8 - 8 = 0 with offset 0, so even areas turn black and edges stand out.
constinit KimEffectKernel g_edges_kernel = Kernel3x3({-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1, 0, 0);

constinit KimEffectDialogState g_state{};

// Set while an effect dialog runs in this process.
std::atomic<bool> g_dialog_open{false};

// The dialogs of the template ids kFirstTemplate and on.
constexpr int kFirstTemplate = 1441;
struct DialogSlot {
  DLGPROC procedure;
  HINSTANCE module;
};
// The position is the template id minus kFirstTemplate, so the order must follow the ids from 1441
// to 1450. The entries can be replaced at run time through KimSetEffectDialog.
constinit std::array<DialogSlot, 10> g_dialogs = {{
    {KimBrightnessContrastDialogProc, nullptr},
    {KimTintDialogProc, nullptr},
    {KimTwoColorDialogProc, nullptr},
    {KimEdgesDialogProc, nullptr},
    {KimEmbossDialogProc, nullptr},
    {KimSharpenDialogProc, nullptr},
    {KimHueSaturationDialogProc, nullptr},
    {KimMosaicDialogProc, nullptr},
    {KimColorBalanceDialogProc, nullptr},
    {KimBlurDialogProc, nullptr},
}};

// Id 1441 gives slot 0 and 1450 slot 9; an id outside that range, such as the 0 of an effect
// without a dialog, gives null.
DialogSlot* SlotOf(int template_id) {
  const int index = template_id - kFirstTemplate;
  if (index < 0 || index >= static_cast<int>(g_dialogs.size())) return nullptr;
  return &g_dialogs[index];
}

// An effect: its dialog's template id (0: none) and the parameters it gives before the dialog.
struct Effect {
  int code;
  int template_id;
  // Start values for p1, p2 and p3 in that order; an empty one leaves the parameter as the
  // previous effect left it.
  std::array<std::optional<int32_t>, 3> initial;
};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

constexpr std::array<Effect, 12> kEffects = {{
    {KIM_EFFECT_TINTED_GREY, 1442, {0, 0, kBlack}},
    {KIM_EFFECT_TWO_COLORS, 1443, {0, kBlack, kWhite}},
    {KIM_EFFECT_INVERT, 0, {}},
    {KIM_EFFECT_BRIGHTNESS_CONTRAST, 1441, {0, 0, std::nullopt}},
    {KIM_EFFECT_BRIGHTNESS_CONTRAST_2, 1441, {0, 0, std::nullopt}},
    {KIM_EFFECT_COLOR_BALANCE, 1449, {0, 0, 0}},
    {KIM_EFFECT_HUE_SATURATION, 1447, {0, 0, 0}},
    {KIM_EFFECT_SHARPEN, 1446, {0, std::nullopt, std::nullopt}},
    {KIM_EFFECT_BLUR, 1450, {0, std::nullopt, std::nullopt}},
    {KIM_EFFECT_EMBOSS, 1445, {kKimEmbossDefault, std::nullopt, RGB(128, 128, 128)}},
    {KIM_EFFECT_EDGES, 1444, {0, std::nullopt, std::nullopt}},
    {KIM_EFFECT_MOSAIC, 1448, {1, std::nullopt, std::nullopt}},
}};

const Effect* FindEffect(int code) {
  for (const Effect& effect : kEffects) {
    if (effect.code == code) return &effect;
  }
  return nullptr;
}

// Marks the effect dialog open for the lifetime of the holder, unless another one already is.
class OpenDialogGuard {
 public:
  // The exchange tests and sets the flag in one step, so of two concurrent holders one alone sees
  // false and becomes the owner.
  OpenDialogGuard() : owned_(!g_dialog_open.exchange(true)) {}
  ~OpenDialogGuard() {
    // A holder that found the flag set must not clear it, or it would release the outer holder's
    // claim.
    if (owned_) g_dialog_open = false;
  }
  OpenDialogGuard(const OpenDialogGuard&) = delete;
  OpenDialogGuard& operator=(const OpenDialogGuard&) = delete;

  bool owned() const { return owned_; }

 private:
  bool owned_;
};

KimColorOperation OperationOf(int code) {
  switch (code) {
    case KIM_EFFECT_COLOR_BALANCE:
      return KimColorBalanceOf;
    case KIM_EFFECT_HUE_SATURATION:
      return KimHueSaturationOf;
    default:
      return KimBrightnessContrastOf;
  }
}

// Tinted grey belongs here because brightness and contrast are applied after its tint. The range
// test relies on the numeric order of the codes: a new code placed between the two limits would be
// treated as a colour operation too.
bool UsesColorOperation(int code) {
  return code == KIM_EFFECT_TINTED_GREY || (code >= KIM_EFFECT_BRIGHTNESS_CONTRAST && code <= KIM_EFFECT_HUE_SATURATION);
}

// Shows the effect's dialog with its initial parameters; true when the user confirmed a
// setting that has a result.
bool ConfirmEffect(HWND owner, const Effect& effect, int as_is) {
  int32_t* parameters[3] = {&g_state.p1, &g_state.p2, &g_state.p3};
  for (int i = 0; i < 3; ++i) {
    if (effect.initial[i]) *parameters[i] = *effect.initial[i];
  }
  if (effect.code == KIM_EFFECT_TINTED_GREY) g_state.as_is = as_is;
  g_state.help_context = effect.template_id;
  const INT_PTR answer = KimRunEffectDialog(owner, effect.template_id);
  // Set after the dialog has returned, so the pass over the whole picture uses this effect's
  // operation whatever the state held meanwhile.
  if (UsesColorOperation(effect.code)) g_state.color_operation = OperationOf(effect.code);
  // OK with p1 still at its start value counts as no change, so the caller gets 0 and not an
  // identical copy.
  if ((effect.code == KIM_EFFECT_SHARPEN || effect.code == KIM_EFFECT_BLUR) && g_state.p1 == 0) return false;
  if (effect.code == KIM_EFFECT_MOSAIC && g_state.p1 == 1) return false;
  return answer == IDOK;
}

// Applies a kernel `passes` times with one progress tick per row over all passes.
void ApplyKernelPasses(HIMAGE image, const KimEffectKernel& kernel, int passes, KimTickCallback progress) {
  if (!image || passes <= 0) return;
  KimSetProgressTick(progress, passes);
  // The kernel works in place, so each pass takes the output of the one before it.
  for (int i = 0; i < passes; ++i) KimApplyKernel5x5(image, &kernel, KimProgressTick);
  // The tick setting outlives this call, so the caller's callback is dropped here.
  KimSetProgressTick(nullptr, 1);
}

HIMAGE TintedGrey(HIMAGE image, KimTickCallback progress) {
  // With as_is the picture keeps its depth, and since KimTintPalette changes 8-bit images alone,
  // other depths then get just brightness and contrast. The initial black in p3 makes entry i the
  // grey (i, i, i).
  const KimImageRef working(g_state.as_is ? KIMCreateImageFrom(image, 0)
                                          : KIMColorConvert(image, 8, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 1, nullptr, nullptr));
  KimTintPalette(working.Get(), static_cast<COLORREF>(g_state.p3));
  return working ? KimApplyColorFunction(working.Get(), progress) : 0;
}

HIMAGE TwoColors(HIMAGE image, KimTickCallback progress) {
  // A picture that already has 1 bit per pixel is copied, so the dithering choice in p1 has no
  // effect on it; its two colours are still replaced by p2 and p3.
  const HIMAGE result = KIMbpp(image) == 1 ? KIMCreateImageFrom(image, 0)
                                           : KIMColorConvert(image, 1, static_cast<WORD>(g_state.p1), KIM_PALETTE_FIXED,
                                                             0, nullptr, progress);
  if (!result) return 0;
  KIMSetColorToPalette(result, 0, static_cast<COLORREF>(g_state.p2));
  KIMSetColorToPalette(result, 1, static_cast<COLORREF>(g_state.p3));
  KIMFillDIBColorTable(result);
  return result;
}

HIMAGE Inverted(HIMAGE image) {
  const HIMAGE result = KIMCreateImageFrom(image, 0);
  if (result) KIMInvert(result);
  return result;
}

HIMAGE Blurred(HIMAGE image) {
  // The blur reads and writes the same image, so it gets a 24-bit copy and the caller's picture
  // stays unchanged.
  const HIMAGE result = KIMbpp(image) == 24 ? KIMCreateImageFrom(image, 0) : KimTrueColorCopy(image);
  if (result) IPLBlurCenter(result, result, g_state.p1);
  return result;
}

// The effect of the code on the whole picture with the current parameters.
HIMAGE ComputeEffect(int code, HIMAGE image, KimTickCallback progress) {
  switch (code) {
    case KIM_EFFECT_TINTED_GREY:
      return TintedGrey(image, progress);
    case KIM_EFFECT_TWO_COLORS:
      return TwoColors(image, progress);
    case KIM_EFFECT_INVERT:
      return Inverted(image);
    case KIM_EFFECT_BLUR:
      return Blurred(image);
    default:
      break;
  }
  // Must come before the 24-bit conversion: the colour function makes its own copy and changes the
  // palette of images up to 8 bits, which therefore keep their depth. It uses the operation
  // already stored in the state.
  if (UsesColorOperation(code)) return KimApplyColorFunction(image, progress);
  const HIMAGE result = KimTrueColorCopy(image);
  if (!result) return 0;
  switch (code) {
    case KIM_EFFECT_SHARPEN:
      // Here p1 is the strength as a number of passes.
      ApplyKernelPasses(result, g_sharpen_kernel, g_state.p1, progress);
      break;
    case KIM_EFFECT_EMBOSS:
      // Here p1 is a direction id, not a strength. The base colour in p3 is not read at this
      // point; it takes effect through the offsets stored in the kernel.
      ApplyKernelPasses(result, KimEmbossKernel(g_state.p1), 1, progress);
      break;
    case KIM_EFFECT_EDGES:
      KimApplyKernel5x5(result, &g_edges_kernel, progress);
      // A nonzero p1 turns the bright edges on black into dark edges on white.
      if (g_state.p1 != 0) KIMInvert(result);
      break;
    // Any code without a case of its own ends here, so a new effect needs one above.
    default:  // mosaic
      KimMosaic(result, g_state.p1, progress);
  }
  return result;
}

}  // namespace

KimEffectDialogState& KimEffectState() { return g_state; }

HIMAGE KimComputeEffect(int code, HIMAGE image) { return ComputeEffect(code, image, nullptr); }

HIMAGE KimTrueColorCopy(HIMAGE image) {
  return KIMColorConvert(image, 24, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 0, nullptr, nullptr);
}

// The reference is to the shared kernel itself: a change made through it stays for all later runs
// in the process.
KimEffectKernel& KimSharpenKernel() { return g_sharpen_kernel; }

KimEffectKernel& KimEdgesKernel() { return g_edges_kernel; }

KimEffectKernel& KimEmbossKernel(int direction) {
  if (direction < kKimEmbossFirst || direction > kKimEmbossLast) direction = kKimEmbossDefault;
  // Id 1306 gives index 0, the default 1311 index 5 and 1313 index 7.
  return g_emboss_kernels[direction - kKimEmbossFirst];
}

void KimSetEffectDialog(int template_id, DLGPROC procedure, HINSTANCE module) {
  if (DialogSlot* slot = SlotOf(template_id)) *slot = DialogSlot{procedure, module};
}

INT_PTR KimRunEffectDialog(HWND owner, int template_id) {
  const DialogSlot* slot = SlotOf(template_id);
  // The same value DialogBoxParamW gives on failure; ConfirmEffect accepts nothing but IDOK, so an
  // empty slot acts like a cancelled dialog.
  if (!slot || !slot->procedure) return -1;
  const HINSTANCE module = slot->module ? slot->module : KbaGetResourceModule();
  return DialogBoxParamW(module, MAKEINTRESOURCEW(template_id), owner, slot->procedure, 0);
}

HIMAGE KIMBitmapEffect(HWND owner, HIMAGE image, int code, int as_is, KimTickCallback progress) {
  if (!image) return 0;
  const Effect* effect = FindEffect(code);
  // Held until the function returns, so a call made from the progress callback cannot change the
  // parameters while the result is being computed.
  OpenDialogGuard guard;
  // While another effect's dialog is open its state stays as it is: an effect without a
  // dialog still runs, any other answers 0.
  if (guard.owned()) {
    // Both steps must precede the dialog, whose previews need the source image and the registered
    // window classes.
    g_state.source_image = image;
    KimRegisterPreviewClasses();
  }
  if (!effect || (effect->template_id != 0 && !guard.owned())) return 0;
  if (effect->template_id != 0 && !ConfirmEffect(owner, *effect, as_is)) return 0;
  const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const HIMAGE result = ComputeEffect(code, image, progress);
  SetCursor(previous);
  if (result) KimTransferExtendedData(image, result, 0, 0, 0, 0, 0);
  return result;
}

HIMAGE KIMBitmapEffect_Bright(HIMAGE image, int brightness) {
  // A local state leaves the shared one untouched, so this also works while an effect dialog is
  // open.
  KimEffectDialogState state{};
  state.p1 = brightness;
  state.p2 = 0;
  state.color_operation = KimBrightnessContrastOf;
  const HIMAGE result = KimApplyColorFunctionWith(state, image, nullptr);
  if (result) KimTransferExtendedData(image, result, 0, 0, 0, 0, 0);
  return result;
}
