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

#include "platform/resources/resource_list.inc"
