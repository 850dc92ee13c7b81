// SPDX-License-Identifier: GPL-3.0-or-later
// The assembler macros with which the tests' native filter plug-ins declare their filters in a
// ".pipl" section: one PiPL entry per filter, its properties four-byte aligned. A plug-in writes
//   asm(R"pipl( .section .pipl, "a" ... filter <id>, <count> ... filter_end <id> .previous )pipl");
// with `pascal` (length-prefixed text), `zeroended` (zero-ended text) and `property` entries.
// Included once, before the plug-in's own asm statement, which begins with
//   .section .pipl, "a"
//   .balign 4
#pragma once

// clang-format off
asm(R"pipl(
  .macro property key
    .ascii "MIB8"
    .ascii "\key"
    .long 0
    .long .Lend\@ - .Lbegin\@
  .Lbegin\@:
  .endm

  .macro pascal key, text
    .ascii "MIB8"
    .ascii "\key"
    .long 0
    .long .Lend\@ - .Lbegin\@
  .Lbegin\@:
    .byte .Lend\@ - .Lbegin\@ - 1
    .ascii "\text"
  .Lend\@:
    .fill (4 - ((.Lend\@ - .Lbegin\@) & 3)) & 3, 1, 0
  .endm

  .macro zeroended key, text
    .ascii "MIB8"
    .ascii "\key"
    .long 0
    .long .Lend\@ - .Lbegin\@
  .Lbegin\@:
    .asciz "\text"
  .Lend\@:
    .fill (4 - ((.Lend\@ - .Lbegin\@) & 3)) & 3, 1, 0
  .endm

  .macro filter id, count
    .ascii "PiPL"
    .long 0
    .long \id
    .long .Lfilter_end\id - .Lfilter\id
  .Lfilter\id:
    .short 1
    .long 0
    .long \count
  .endm

  .macro filter_end id
  .Lfilter_end\id:
    .balign 4
  .endm
)pipl");
// clang-format on
