// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/jpeg_lossless_transform.h"

#include <utility>

namespace {

JDIMENSION DivideRoundingUp(JDIMENSION value, JDIMENSION divisor) { return (value + divisor - 1) / divisor; }
JDIMENSION RoundUp(JDIMENSION value, JDIMENSION multiple) { return DivideRoundingUp(value, multiple) * multiple; }

// A dimension cut down to whole iMCUs where a flip moves it, unless not even one fits.
JDIMENSION Trimmed(JDIMENSION size, JDIMENSION imcu, bool flipped) {
  const JDIMENSION whole = size / imcu;
  return flipped && whole > 0 ? whole * imcu : size;
}

// Moves one block: transposed or not, with the coefficients of odd horizontal (source x) or
// odd vertical (source y) frequency negated where that axis is mirrored. Blocks hold their
// coefficients in natural order, row by row of vertical frequency.
void TransformBlock(const JCOEF* in, JCOEF* out, bool transpose, bool mirror_x, bool mirror_y) {
  for (int v = 0; v < DCTSIZE; ++v) {
    for (int u = 0; u < DCTSIZE; ++u) {
      const int horizontal = transpose ? v : u;  // the source's frequencies of this output place
      const int vertical = transpose ? u : v;
      const bool negate = (mirror_x && horizontal % 2 == 1) != (mirror_y && vertical % 2 == 1);
      const JCOEF value = in[vertical * DCTSIZE + horizontal];
      out[v * DCTSIZE + u] = static_cast<JCOEF>(negate ? -value : value);
    }
  }
}

void TransposeQuantTable(JQUANT_TBL& table) {
  for (int v = 0; v < DCTSIZE; ++v) {
    for (int u = v + 1; u < DCTSIZE; ++u) std::swap(table.quantval[v * DCTSIZE + u], table.quantval[u * DCTSIZE + v]);
  }
}

}  // namespace

bool KimJpegCoefficientTransform::Transposes() const {
  return transform_ == KimJpegTransform::kTranspose || transform_ == KimJpegTransform::kTransverse ||
         transform_ == KimJpegTransform::kRotate90 || transform_ == KimJpegTransform::kRotate270;
}

bool KimJpegCoefficientTransform::FlipsAcross() const {
  return transform_ == KimJpegTransform::kFlipHorizontal || transform_ == KimJpegTransform::kRotate180 ||
         transform_ == KimJpegTransform::kRotate270 || transform_ == KimJpegTransform::kTransverse;
}

bool KimJpegCoefficientTransform::FlipsDown() const {
  return transform_ == KimJpegTransform::kFlipVertical || transform_ == KimJpegTransform::kRotate180 ||
         transform_ == KimJpegTransform::kRotate90 || transform_ == KimJpegTransform::kTransverse;
}

void KimJpegCoefficientTransform::RequestWorkspace(j_decompress_ptr source) {
  if (transform_ == KimJpegTransform::kNone) return;
  // One component is coded block by block; several in MCUs of the largest sampling factors.
  const bool single = source->num_components == 1;
  const JDIMENSION imcu_width = (single ? 1 : source->max_h_samp_factor) * DCTSIZE;
  const JDIMENSION imcu_height = (single ? 1 : source->max_v_samp_factor) * DCTSIZE;
  const JDIMENSION width = Trimmed(source->image_width, imcu_width, FlipsAcross());
  const JDIMENSION height = Trimmed(source->image_height, imcu_height, FlipsDown());
  const bool transposes = Transposes();
  outputWidth_ = transposes ? height : width;
  outputHeight_ = transposes ? width : height;
  const JDIMENSION output_max_h = transposes ? source->max_v_samp_factor : source->max_h_samp_factor;
  const JDIMENSION output_max_v = transposes ? source->max_h_samp_factor : source->max_v_samp_factor;
  for (int c = 0; c < source->num_components; ++c) {
    const jpeg_component_info& component = source->comp_info[c];
    const JDIMENSION blocks_across = single ? 1 : component.h_samp_factor;
    const JDIMENSION blocks_down = single ? 1 : component.v_samp_factor;
    const JDIMENSION output_h = transposes ? component.v_samp_factor : component.h_samp_factor;
    const JDIMENSION output_v = transposes ? component.h_samp_factor : component.v_samp_factor;
    ComponentPlan& plan = plans_[c];
    plan.wholeAcross = source->image_width / imcu_width * blocks_across;
    plan.wholeDown = source->image_height / imcu_height * blocks_down;
    plan.outputAcross = DivideRoundingUp(outputWidth_ * output_h, output_max_h * DCTSIZE);
    plan.outputDown = DivideRoundingUp(outputHeight_ * output_v, output_max_v * DCTSIZE);
    arrays_[c] = (*source->mem->request_virt_barray)(reinterpret_cast<j_common_ptr>(source), JPOOL_IMAGE, TRUE,
                                                     RoundUp(plan.outputAcross, output_h),
                                                     RoundUp(plan.outputDown, output_v), output_v);
  }
}

jvirt_barray_ptr* KimJpegCoefficientTransform::AdjustParameters(j_compress_ptr target,
                                                                jvirt_barray_ptr* source_arrays) {
  if (transform_ == KimJpegTransform::kNone) return source_arrays;
  target->image_width = outputWidth_;
  target->image_height = outputHeight_;
  if (Transposes()) {
    for (int c = 0; c < target->num_components; ++c) {
      std::swap(target->comp_info[c].h_samp_factor, target->comp_info[c].v_samp_factor);
    }
    for (JQUANT_TBL* table : target->quant_tbl_ptrs) {
      if (table) TransposeQuantTable(*table);
    }
    std::swap(target->X_density, target->Y_density);
  }
  return arrays_.data();
}

void KimJpegCoefficientTransform::Execute(j_decompress_ptr source, jvirt_barray_ptr* source_arrays) {
  if (transform_ == KimJpegTransform::kNone) return;
  for (int c = 0; c < source->num_components; ++c) TransformComponent(source, c, source_arrays[c]);
}

void KimJpegCoefficientTransform::TransformComponent(j_decompress_ptr source, int component,
                                                     jvirt_barray_ptr source_array) {
  const ComponentPlan& plan = plans_[component];
  const bool transposes = Transposes();
  auto* common = reinterpret_cast<j_common_ptr>(source);
  // Output rows are filled in order, as the output arrays expect to be written.
  for (JDIMENSION out_y = 0; out_y < plan.outputDown; ++out_y) {
    JBLOCKROW out_row = (*source->mem->access_virt_barray)(common, arrays_[component], out_y, 1, TRUE)[0];
    for (JDIMENSION out_x = 0; out_x < plan.outputAcross; ++out_x) {
      const JDIMENSION along_x = transposes ? out_y : out_x;  // the output place on the source's axes
      const JDIMENSION along_y = transposes ? out_x : out_y;
      const bool mirror_x = FlipsAcross() && along_x < plan.wholeAcross;
      const bool mirror_y = FlipsDown() && along_y < plan.wholeDown;
      const JDIMENSION source_x = mirror_x ? plan.wholeAcross - 1 - along_x : along_x;
      const JDIMENSION source_y = mirror_y ? plan.wholeDown - 1 - along_y : along_y;
      JBLOCKROW in_row = (*source->mem->access_virt_barray)(common, source_array, source_y, 1, FALSE)[0];
      TransformBlock(in_row[source_x], out_row[out_x], transposes, mirror_x, mirror_y);
    }
  }
}
