#pragma once

// Turns SIGTERM (log-out, shut-down), SIGHUP (the terminal went away) and
// SIGINT (Ctrl+C in a terminal) into an orderly end of the event loop, so
// that the coloured picture is saved on the way out as at any other end.
// Call once, after the application object exists.
void QuitOnTerminationSignals();
