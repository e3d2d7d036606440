// Windows: the console a window program was started from.
#pragma once

namespace corvane {

// Started from a console, joins it, so that what the program writes to
// standard output and error shows there (handles the parent gave, a file or a
// pipe, are kept). Started any other way it does nothing: no console is made.
void JoinParentConsole();

}  // namespace corvane
