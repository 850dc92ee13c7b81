// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/stemmer_functions.h"

// Defines Stemmer(); the L"" prefix turns the file name literal wide.
KP_FUNCTION_TABLE(StemmerFunctions, Stemmer, KBA_STEMMER_FUNCTIONS, L"" KBA_STEMMER_FILE)
