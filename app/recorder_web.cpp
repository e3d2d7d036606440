// The page's way into the recording (web/index.html), in the browser's build only.
#include "app/recorder.h"

// The page's save button takes the held ticks too: it asks for them before it
// reads the file, so a recording saved mid-round ends where the page is.
extern "C" void corvane_flush_recording() { corvane::FlushLiveRecording(); }
