// SPDX-License-Identifier: GPL-3.0-or-later
// The functions of the Snowball stemmers that the full-text tokenizers call, loaded on the
// first tokenizer that stems by a Snowball language.
#pragma once

#include <libstemmer.h>

#include "platform/win/library_functions.h"

#define KBA_STEMMER_FUNCTIONS(X) X(sb_stemmer_new) X(sb_stemmer_delete) X(sb_stemmer_stem) X(sb_stemmer_length)

struct StemmerFunctions {
  KBA_STEMMER_FUNCTIONS(KP_FUNCTION_SLOT)
};

// Null when the Snowball stemmers are not present.
const StemmerFunctions* Stemmer();
