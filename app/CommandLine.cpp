/*
 * Turns the program's arguments into a CommandLine value and carries out the actions that need no
 * window. RunWithoutWindow parses the arguments, then prints and returns an exit status, returns
 * nothing so that the window can start, or sets up an offscreen application and passes the files
 * to AddFromCommandLine. The parser itself prints nothing: its error text travels in the value
 * until RunWithoutWindow or WrongWindowArguments prints it.
 */
#include "app/CommandLine.h"

#include "common/Files.h"
#include "common/Texts.h"
#include "app/AddPictures.h"
#include "library/LibraryLocation.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <vector>

namespace {

// Differs from the 1 that AddFromCommandLine returns when a file could not be added, so a script
// can tell the two apart.
constexpr int UsageError = 2;

void PrintLine(std::FILE *stream, const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
    // Flushed line by line, so that lines sent to stdout and stderr keep their order even when
    // stdout is a buffered pipe or file.
    std::fflush(stream);
}

void PrintWrong(const QString &error)
{
    PrintLine(stderr, QStringLiteral("barwiki: ") + error);
    PrintLine(stderr, Texts::SeeHelp);
}

// --add prints only its own lines: the decoders' and the toolkit's warnings
// about a damaged file would only repeat, in English, what the line says.
void Quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Qt ends the program once the handler returns from a fatal message, so this line is the last
    // chance to show the reason.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        PrintLine(stderr, message);
}

} // namespace

CommandLine ParseCommandLine(const QStringList &arguments)
{
    CommandLine command;
    QStringList plain;
    // Cleared by "--", after which arguments fall through to the last branch: "--add Koty --
    // -a.png" leaves "Koty" and "-a.png" as plain names.
    bool options = true;
    bool add = false;
    for (const QString &argument : arguments) {
        if (options && argument == QLatin1String("--")) {
            options = false;
        } else if (options && argument == QLatin1String("--add")) {
            add = true;
        } else if (options && (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            command.What = CommandLine::Action::Help;
            return command;
        } else if (options && argument == QLatin1String("--version")) {
            command.What = CommandLine::Action::Version;
            // A lone "-" is too short to count as an option and is kept as a plain name.
            return command;
        } else if (options && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            command.What = CommandLine::Action::Wrong;
            command.Error = Texts::UnknownOption.arg(argument);
            return command;
        } else {
            plain << argument;
        }
    }
    if (!add) {
        command.Files = plain;
        return command;
    }
    if (plain.size() < 2) {
        command.What = CommandLine::Action::Wrong;
        command.Error = Texts::AddNeedsFolderAndFiles;
        return command;
    }
    // The folder is the first plain argument wherever --add stood: "Koty --add a.png" also gives
    // the folder "Koty" and the file "a.png".
    command.Folder = plain.takeFirst();
    if (!IsLibraryFolderName(command.Folder)) {
        command.What = CommandLine::Action::Wrong;
        command.Error = Texts::BadFolderName.arg(command.Folder);
        return command;
    }
    command.What = CommandLine::Action::Add;
    command.Files = plain;
    return command;
}

bool IsLibraryFolderName(const QString &name)
{
    // The name is appended to the library's root, so a "/" would lead to another level; the
    // leading dot test also rules out "..".
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
        && !name.contains(QChar(0));
}

QString SkippedPagesLine(const QString &file, const std::vector<SkippedPage> &pages)
{
    int blank = 0, text = 0, photo = 0;
    for (const SkippedPage &page : pages) {
        // Each comparison adds 0 or 1. Two nearly blank pages and one photo page give two reasons,
        // joined by a comma, and a total of 3.
        blank += page.Reason == PageSkip::NearlyBlank;
        text += page.Reason == PageSkip::NothingToColour;
        photo += page.Reason == PageSkip::PhotoNoise;
    }
    QStringList why;
    if (blank > 0)
        why << Texts::SkippedBlank.arg(blank);
    if (text > 0)
        why << Texts::SkippedNothingToColour.arg(text);
    if (photo > 0)
        why << Texts::SkippedPhoto.arg(photo);
    return Texts::SkippedPages.arg(ShownName(QFileInfo(file).fileName())).arg(pages.size()).arg(why.join(QStringLiteral(", ")));
}

int AddFromCommandLine(const ProgramState &state, const QString &folder, const QStringList &files,
                       std::FILE *errors, std::FILE *report)
{
    const AddedPictures added = AddPicturesToLibrary(state, folder, files);
    for (const AddedPictures::Skipped &skipped : added.SkippedPages)
        PrintLine(report, QStringLiteral("barwiki: ") + SkippedPagesLine(skipped.File, skipped.Pages));
    for (const QString &failure : added.Failures)
        PrintLine(errors, QStringLiteral("barwiki: ") + failure);
    // Failures alone decide the status: files the folder already holds and pages left out still
    // give 0.
    return added.Failures.isEmpty() ? 0 : 1;
}

std::optional<int> RunWithoutWindow(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        // Kept as their bytes are: a file name that is not UTF-8 is still found.
        arguments << NameFromBytes(argv[i]);
    const CommandLine command = ParseCommandLine(arguments);
    switch (command.What) {
    case CommandLine::Action::Help:
        PrintLine(stdout, Texts::CommandLineHelp.trimmed());
        return 0;
    case CommandLine::Action::Version:
        PrintLine(stdout, Texts::AppTitle);
        return 0;
    case CommandLine::Action::Add:
        break;
    case CommandLine::Action::Wrong:
        // Wrong arguments to --add are reported here, without a window. Any
        // other unknown option may be one of the toolkit's own ("-platform"),
        // which the window's start takes before it looks again.
        if (!arguments.contains(QStringLiteral("--add")))
            return std::nullopt;
        PrintWrong(command.Error);
        return UsageError;
    case CommandLine::Action::OpenWindow:
        return std::nullopt;
    }

    // Drawing SVG text needs the toolkit's fonts, so a GUI application, but
    // on the offscreen platform: no display is needed or touched.
    std::vector<char *> qtArguments{argv[0], const_cast<char *>("-platform"),
                                    const_cast<char *>("offscreen"), nullptr};
    // Counts the arguments without the closing nullptr. QGuiApplication keeps references to the
    // count and the array, so both are declared before it and outlive it.
    int qtCount = 3;
    // Installed before the application is constructed, so that warnings from its start are
    // filtered too.
    qInstallMessageHandler(Quiet);
    QGuiApplication app(qtCount, qtArguments.data());
    QGuiApplication::setApplicationName(Texts::AppName);
    ProgramState state;
    // applicationDirPath needs the application object, so this cannot move above its construction.
    state.ExeDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // The library the window shows: beside the program, or the user's own.
    UseLibraryLocation(state, LocateLibrary(state.ExeDir, UserLibraryFolder()));
    return AddFromCommandLine(state, command.Folder, command.Files, stderr);
}

std::optional<int> WrongWindowArguments(const CommandLine &command)
{
    if (command.What != CommandLine::Action::Wrong)
        return std::nullopt;
    PrintWrong(command.Error);
    return UsageError;
}
