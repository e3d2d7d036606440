/* The resources for the browser's build: the same files as resources.S, in
   WebAssembly's data sections, which want a size and a type for each symbol. */
#define RESOURCE(sym, file)                \
  .section .rodata.sym,"",@;               \
  .p2align 4;                              \
  .globl sym##_begin;                      \
  .globl sym##_end;                        \
  .type sym##_begin,@object;               \
  .type sym##_end,@object;                 \
  sym##_begin:                             \
  .incbin file;                            \
  .size sym##_begin, . - sym##_begin;      \
  sym##_end:                               \
  .byte 0;                                 \
  .size sym##_end, 1

#define CORVANE_PICTURE(enumerator, name, file) RESOURCE(corvane_res_##name, file)
#include "assets/pictures.def"
#undef CORVANE_PICTURE
RESOURCE(corvane_res_icon, "icon.bmp")
#ifdef CORVANE_WITH_TRACK
RESOURCE(corvane_res_Intro, "Intro.mp3")
#endif

#ifdef CORVANE_EMBEDDED_FONTS
RESOURCE(corvane_res_DejaVuSans, "DejaVuSans.ttf")
RESOURCE(corvane_res_DejaVuSans_Bold, "DejaVuSans-Bold.ttf")
RESOURCE(corvane_res_DejaVuSansMono, "DejaVuSansMono.ttf")
RESOURCE(corvane_res_DejaVuSansMono_Bold, "DejaVuSansMono-Bold.ttf")
#endif
