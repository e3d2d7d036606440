/* The artwork and the music track, carried inside the executable. The files
   are found through the assembler's include path (-Wa,-I<assets>). Built
   without CORVANE_WITH_TRACK for the programs that never play the music. */
#define RESOURCE(sym, file)          \
  .section .rodata.sym, "a";        \
  .balign 16;                        \
  .global sym##_begin;               \
  .global sym##_end;                 \
  sym##_begin:                       \
  .incbin file;                      \
  sym##_end:                         \
  .byte 0

#include "platform/resources/resource_list.inc"

#ifdef __ELF__
.section .note.GNU-stack, "", @progbits
#endif
