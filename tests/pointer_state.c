/* Says whether the pointer can be seen: "shown" or "hidden" (a cursor whose
 * every pixel is transparent, as a program that hides it sets). */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "pointer_state: cannot open the display\n");
    return 1;
  }
  int event_base = 0, error_base = 0;
  if (!XFixesQueryExtension(display, &event_base, &error_base)) {
    fprintf(stderr, "pointer_state: the server has no XFIXES\n");
    return 1;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) {
    fprintf(stderr, "pointer_state: no cursor image\n");
    return 1;
  }
  int seen = 0;
  for (long i = 0; i < (long)image->width * image->height; ++i) {
    if ((image->pixels[i] >> 24) != 0) seen = 1;
  }
  puts(seen ? "shown" : "hidden");
  XFree(image);
  XCloseDisplay(display);
  return 0;
}
