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

RESOURCE(corvane_res_backdrop, "backdrop.bmp")
RESOURCE(corvane_res_stars1, "stars1.bmp")
RESOURCE(corvane_res_stars2, "stars2.bmp")
RESOURCE(corvane_res_obstacle, "obstacle.bmp")
RESOURCE(corvane_res_glide, "glide.bmp")
RESOURCE(corvane_res_boost, "boost.bmp")
RESOURCE(corvane_res_dive, "dive.bmp")
RESOURCE(corvane_res_explosion, "explosion.bmp")
RESOURCE(corvane_res_start, "start.bmp")
RESOURCE(corvane_res_gameover, "gameover.bmp")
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
