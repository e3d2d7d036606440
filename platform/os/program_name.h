/* The game's program name, which starts every line it writes on standard
   error ("corvane: ..."). C and C++ include this alike: the launcher is C. */
#ifndef CORVANE_PROGRAM_NAME_H
#define CORVANE_PROGRAM_NAME_H

#define CORVANE_PROGRAM_NAME "corvane"

#endif
