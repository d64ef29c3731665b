#include "app/Printing.h"
#include "app/Termination.h"
#include "app/UAbout.h"
#include "app/UGlowny.h"
#include "app/UMiniatury.h"
#include "common/ProgramState.h"

#include "common/Texts.h"
#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(Texts::AppName);
    QApplication::setApplicationDisplayName(Texts::AppTitle);
    UsePolishQtTexts();
    QuitOnTerminationSignals();

    // The three windows, in this order; they live until the program ends. The
    // browser must exist before the main window's start-up paints into it.
    ProgramState state;
    TFGlowny FGlowny(state);
    TFMiniatury FMiniatury(state, &FGlowny);
    TFAbout FAbout(state, &FGlowny);
    FGlowny.SetWindows(&FMiniatury, &FAbout);

    FGlowny.ShowAtStart();
    return app.exec();
}
