#pragma once

#include <QString>
#include <exception>

// The one way a failure becomes words a user reads. A BarwikiError carries
// its own Polish message; running out of memory has its text; anything else
// (a fault of the program, not of the user's files) gets a general Polish
// text, and its own description, which is English and meant for developers,
// goes to the standard error output and is never shown.
//
// Sentence is a message on its own, as the error box shows it. Cause is the
// same failure worded to follow a "cannot do this: " that names the thing
// (lower case, ends with a full stop); a BarwikiError's message is used as it
// is in both.
enum class FailureWording { Sentence, Cause };

[[nodiscard]] QString FailureText(const std::exception_ptr &failure,
                                  FailureWording wording = FailureWording::Sentence);
