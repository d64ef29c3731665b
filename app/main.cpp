#include "app/CommandLine.h"
#include "app/OneProgram.h"
#include "app/Platform.h"
#include "app/Printing.h"
#include "app/Termination.h"
#include "app/UAbout.h"
#include "app/UGlowny.h"
#include "app/UMiniatury.h"
#include "common/Files.h"
#include "common/ProgramState.h"
#include "preparing/PrepareWorker.h"
#include "settings/ParentOptions.h"
#include "widgets/ErrorBox.h"

#include "common/Texts.h"
#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    // The worker that prepares a parent's file, started by the program itself.
    if (IsPrepareWorkerCall(argc, argv))
        return RunPrepareWorker(argc, argv);

    // --add, --help and --version need no window and no display.
    if (const std::optional<int> status = RunWithoutWindow(argc, argv))
        return *status;

    // On a Wayland desktop, XWayland where it runs (see Platform.h). The
    // choice goes to Qt as its -platform argument rather than through the
    // environment, so that programs started from here (the help page's
    // browser) make their own.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QByteArray platform = ChosenPlatform(arguments, PlatformEnvironment::Current()).toLocal8Bit();
    std::vector<char *> args(argv, argv + argc);
    char platformOption[] = "-platform";
    if (!platform.isEmpty())
        args.insert(args.begin() + 1, {platformOption, const_cast<char *>(platform.constData())});
    int count = int(args.size());
    args.push_back(nullptr);

    QApplication app(count, args.data());
    QApplication::setApplicationName(Texts::AppName);
    QApplication::setApplicationDisplayName(Texts::AppTitle);
    UsePolishQtTexts();
    QuitOnTerminationSignals();
    // What Qt left of the arguments (it takes its own out of them), as their
    // bytes are: QCoreApplication::arguments() would lose a file name that is
    // not UTF-8.
    QStringList rest;
    for (int i = 1; i < count; ++i)
        rest << NameFromBytes(args[std::size_t(i)]);
    const CommandLine command = ParseCommandLine(rest);
    if (const std::optional<int> status = WrongWindowArguments(command))
        return *status;

    // One program per user: a later start hands its files to the running
    // program (named absolutely: its folder is not this one's) and ends.
    QStringList files;
    for (const QString &file : command.Files)
        files << QFileInfo(file).absoluteFilePath();
    OneProgram one;
    if (one.Start(files) == OneProgram::Outcome::HandedOver)
        return 0;

    // The parent's options, read once; a value that is neither yes nor no
    // is said on standard error and left at its default.
    const ParentOptions options = ReadParentOptions();
    for (const QString &warning : options.Warnings)
        std::fputs(("barwiki: " + warning + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);

    // The three windows, in this order; they live until the program ends. The
    // browser must exist before the main window's start-up paints into it.
    ProgramState state;
    TFGlowny FGlowny(state);
    FGlowny.Options = options;
    TFMiniatury FMiniatury(state, &FGlowny);
    TFAbout FAbout(state, &FGlowny);
    FGlowny.SetWindows(&FMiniatury, &FAbout);

    // A file opened by mistake costs the parent one "Nie" (unless the
    // parent's options say not to ask).
    FGlowny.AskBeforeAdding = options.AskBeforeAdding;
    FGlowny.ShowAtStart();
    // Files given to open ("Open with"): added to "Moje obrazki", the first shown.
    if (!files.isEmpty())
        Guarded(&FGlowny, [&] { FGlowny.OpenAddedPictures(files); });
    QObject::connect(&one, &OneProgram::filesArrived, &FGlowny, [&FGlowny](const QStringList &arrived) {
        FGlowny.setWindowState(FGlowny.windowState() & ~Qt::WindowMinimized);
        FGlowny.raise();
        FGlowny.activateWindow();
        if (!arrived.isEmpty())
            Guarded(&FGlowny, [&] { FGlowny.OpenAddedPictures(arrived); });
    });
    return RunMainLoop();
}
