// open(2) flags that mean the same on Linux and on Windows' C runtime.
#pragma once

#include <fcntl.h>

#ifdef _WIN32
#define O_CLOEXEC _O_NOINHERIT  // not passed to child processes
#define O_NONBLOCK 0            // no FIFOs or devices to wait on there
#else
#define O_BINARY 0  // Windows' runtime would otherwise turn CRLF into LF
#endif
