/* The floor page's one picture, embedded as the game embeds its own. */
  .section .rodata.floor,"",@
  .p2align 4
  .globl floor_picture_begin
  .globl floor_picture_end
  .type floor_picture_begin,@object
  .type floor_picture_end,@object
floor_picture_begin:
  .incbin "backdrop.bmp"
  .size floor_picture_begin, . - floor_picture_begin
floor_picture_end:
  .byte 0
  .size floor_picture_end, 1
