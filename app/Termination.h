#pragma once

// Turns SIGTERM (log-out, shut-down), SIGHUP (the terminal went away) and
// SIGINT (Ctrl+C in a terminal) into a prompt, orderly end of the program,
// so that the coloured picture is saved on the way out as at any other end.
// Call once, after the application object exists.
void QuitOnTerminationSignals();

// Runs the main event loop until the program ends, and returns its status.
// A signal that came during the start-up sequence (while an error box of the
// start was open, say) ends the program here without entering the loop.
int RunMainLoop();
