#pragma once
// Where an error goes that nobody above could catch: the handler of a posted
// message, a worker's callback. The user interface installs a reporter that shows
// the text in the standard error message box; until then the text goes to
// standard error. Texts are CP1252, like every text below ui/.

#include <functional>
#include <string>

namespace ringlova {

using ErrorReporter = std::function<void(const std::string& text)>;

// Installs the reporter; an empty one restores the standard-error default.
void SetErrorReporter(ErrorReporter reporter);

// Hands the text to the installed reporter. Main thread only.
void ReportError(const std::string& text);

// The text of the exception being handled; only inside a catch block. A
// std::exception's what(), "Okänt fel" for an exception without a text.
std::string CurrentErrorText();

}  // namespace ringlova
