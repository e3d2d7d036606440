/* A console program that starts a window program the way cmd.exe does from
 * its prompt: in the same console, with no standard handles of its own. Then
 * it may press Ctrl+C in that console once the program has written a given
 * file, and it ends with the program's exit status. (Wine 8 cannot send
 * Ctrl+Break: GenerateConsoleCtrlEvent refuses it.)
 *
 *   console_parent.exe none|ctrl-c COMMAND-LINE [FILE]
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>
#include <string.h>

static BOOL WINAPI Ignore(DWORD event) {
  (void)event;
  return TRUE;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: console_parent none|ctrl-c COMMAND-LINE [FILE]\n");
    return 120;
  }
  const int press = strcmp(argv[1], "ctrl-c") == 0;
  /* Ctrl+C goes to every process of the console, this one too. (A NULL
   * handler here would be inherited: the program would not see it either.) */
  SetConsoleCtrlHandler(Ignore, TRUE);

  STARTUPINFOA start;
  ZeroMemory(&start, sizeof start);
  start.cb = sizeof start;
  /* What a window program started from cmd's prompt gets: no handles. */
  start.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION child;
  if (!CreateProcessA(NULL, argv[2], NULL, NULL, FALSE, 0, NULL, NULL, &start, &child)) {
    fprintf(stderr, "console_parent: cannot start %s: error %lu\n", argv[2], GetLastError());
    return 121;
  }
  if (press) {
    const char* file = argc > 3 ? argv[3] : "Intro.mp3";
    for (int i = 0; i < 1200 && GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
    if (GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES) {
      fprintf(stderr, "console_parent: %s did not appear\n", file);
      TerminateProcess(child.hProcess, 122);
      return 122;
    }
    Sleep(500);
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
      fprintf(stderr, "console_parent: cannot send the event: error %lu\n", GetLastError());
      TerminateProcess(child.hProcess, 123);
      return 123;
    }
  }
  if (WaitForSingleObject(child.hProcess, 60000) != WAIT_OBJECT_0) {
    fprintf(stderr, "console_parent: the program did not end within a minute\n");
    TerminateProcess(child.hProcess, 124);
    return 124;
  }
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  return (int)status;
}
