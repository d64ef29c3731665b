#pragma once

// The libraries the program decodes parents' files with talk to whoever
// runs them: libtiff prints its warnings and errors on standard error, in
// English ("TIFFReadDirectory: Warning, Unknown field with tag ..."), and
// Poppler reports every flaw of a PDF. They are meant for developers; a
// parent reads the program's own Polish cause when a file cannot be used.
//
// Routed here, their messages go to the program's log: standard error, one
// line each, "barwiki: libtiff: ..." or "barwiki: Poppler: ...", and only
// when the log is asked for, through Qt's own logging rules:
//
//     QT_LOGGING_RULES="barwiki.libraries.debug=true" barwiki --add ...
//
// Otherwise they go nowhere. Qt's TIFF reader loads the same libtiff as the
// program (one copy a process), so the handlers set here are its handlers.

// Sets the handlers, once for the process; any thread may call it, any
// number of times.
void RouteForeignMessages();

// Whether the log of the libraries' messages was asked for. The worker that
// prepares parents' files logs in its own process; its standard error reaches
// the program's only then.
[[nodiscard]] bool ForeignMessagesLogged();
