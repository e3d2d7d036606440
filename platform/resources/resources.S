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

#define CORVANE_PICTURE(enumerator, name, file) RESOURCE(corvane_res_##name, file)
#include "assets/pictures.def"
#undef CORVANE_PICTURE
RESOURCE(corvane_res_icon, "icon.bmp")
#ifdef CORVANE_WITH_TRACK
RESOURCE(corvane_res_Intro, "Intro.mp3")
#endif

#ifdef CORVANE_EMBEDDED_FONTS
/* Where there is no fontconfig to find them: the faces the labels draw with. */
RESOURCE(corvane_res_DejaVuSans, "DejaVuSans.ttf")
RESOURCE(corvane_res_DejaVuSans_Bold, "DejaVuSans-Bold.ttf")
RESOURCE(corvane_res_DejaVuSansMono, "DejaVuSansMono.ttf")
RESOURCE(corvane_res_DejaVuSansMono_Bold, "DejaVuSansMono-Bold.ttf")
#endif

#ifdef __ELF__
.section .note.GNU-stack, "", @progbits
#endif
