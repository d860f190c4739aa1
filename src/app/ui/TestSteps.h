#pragma once
// For the tests that end the real program while one of its windows is open (SIGTERM, or the
// main window's close), which cannot reach into another process to open that window.
//
// When the environment variable KERBO_TEST_STEPS is set, main() hands its value here once the
// start-up sequence has run. The program then writes one line on its standard output for the
// main window, at once, and for every modal window shown:
//     kerbo-test: <objectName, or the class name of Qt's own dialogs>\t<title>\t<text of a message>
// and performs the steps listed in the value, separated by ';', one after the other, each from
// the event loop (a step that opens a modal window leaves the following ones to run inside it).
// A step is a path of objectNames separated by '/', looked up from the windows shown downwards;
// its last control is used as a user would: a tab page is brought to the front, a button
// clicked, an action triggered, the first row of a list or grid clicked. The step "close"
// closes the main window. An empty value only reports. A step that finds nothing is reported
// ("kerbo-test: introuvable <step>") and ends the steps.
//
// Without the variable nothing of this runs; with it, nothing is done that a user cannot do.
#include <QString>

class QMainWindow;

namespace kerbo {

void runTestSteps(QMainWindow &window, const QString &steps);

} // namespace kerbo
