/* The resources the browser's program carries: what its first frame shows,
   the start picture (packed, see picture_pack.h) and the bold face of the
   marks it may show (Muted, Replay), and the window's icon. The
   page fetches the rest after that frame (web/files.js); WebAssembly's data
   sections want a size and a type for each symbol. */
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

RESOURCE(corvane_res_start, "start.bmp.pack")
RESOURCE(corvane_res_icon, "icon.bmp")
RESOURCE(corvane_res_DejaVuSans_Bold, "DejaVuSans-Bold.ttf")
