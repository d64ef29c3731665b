// The program's command line, run as a user runs it: the real program,
// copied into a temporary folder with its library beside it, started with
// no display at all. Exit status, the lines on standard error, and the pages
// the library folder holds afterwards.

#include "tests/BadFiles.h"
#include "tests/HousePicture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "settings/ParentOptions.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {

// Splitting "a\nb\n" gives "a", "b" and an empty piece after the last newline, and that piece is
// dropped. Empty output splits into one empty piece, so it becomes an empty list and equals the
// QStringList() of rows that expect silence. Only one piece is removed, so an extra blank line
// still fails a comparison.
QStringList Lines(const QByteArray &output)
{
    QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Second line on standard error in the rows with status 2, after the line that gives the cause.
const QString Usage = QStringLiteral("Opis opcji: barwiki --help");

// A 64 x 64 grey TIFF of a square frame, with one field libtiff does not know
// (tag 65000): libtiff warns about it on every read, and reads the picture.
QByteArray WarningTiff()
{
    constexpr int Side = 64;
    QByteArray pixels(Side * Side, char(255));
    // The outer edge runs from 8 to 55 in both directions and the line is two pixels thick: 8 and
    // 9 on one side, 54 and 55 on the other. The rest keeps the 255 it was filled with.
    for (int y = 8; y < 56; ++y) {
        for (int x = 8; x < 56; ++x) {
            if (x < 10 || x >= 54 || y < 10 || y >= 54)
                pixels[y * Side + x] = 0;
        }
    }
    // Tag and Type take two bytes each and Value four. The count of values, 1 for every field
    // here, is written by the loop below, which makes 12 bytes for an entry.
    struct Field
    {
        quint16 Tag, Type;
        quint32 Value;
    };
    // TIFF wants the entries in ascending order of tag, so the unknown 65000 goes last. The value
    // 0 of 273 is a placeholder: the position of the pixels depends on the number of entries, so
    // it is filled in while writing.
    const Field fields[] = {{256, 3, Side}, {257, 3, Side}, {258, 3, 8},   {259, 3, 1},
                            {262, 3, 1},    {273, 4, 0},    {277, 3, 1},   {278, 3, Side},
                            {279, 4, Side * Side},          {65000, 3, 7}};
    const quint32 count = sizeof fields / sizeof fields[0];
    // Header, entry count, entries and the closing offset: with ten fields this is 8 + 2 + 120 + 4
    // = 134, where the pixels begin. Adding a field moves it by 12 without further changes.
    const quint32 pixelsAt = 8 + 2 + count * 12 + 4;
    // The length is given because the fourth byte is a zero, which would otherwise end the string
    // early. "II" declares little-endian numbers, so put() must write the lowest byte first.
    QByteArray tiff("II*\0", 4);
    // Appends the lowest bytes of value, least significant first: put(134, 4) gives 134, 0, 0, 0.
    auto put = [&tiff](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            tiff.append(char(value >> (8 * i)));
    };
    // The directory of fields starts at byte 8, right behind the four bytes above and these four.
    put(8, 4);
    put(count, 2);
    for (const Field &field : fields) {
        put(field.Tag, 2);
        put(field.Type, 2);
        put(1, 4);
        put(field.Tag == 273 ? pixelsAt : field.Value, 4);   // a short fills the first two bytes
    }
    // A zero offset to the next directory ends the chain, so the file has a single page.
    put(0, 4);
    return tiff + pixels;
}

} // namespace

// Each test starts the copied program as a process of its own and judges it only from outside:
// exit code, output and the files in the library. The input files lie in the root of Dir, which is
// also the working directory wherever a test names them, so plain names such as "kot.png" are
// found. The library lies under program/ and is emptied between runs, while the inputs stay.
class TestCommandLine : public QObject
{
    Q_OBJECT

    QTemporaryDir Dir;

    // The program in a folder of its own, its library beside it.
    QString Program() const { return Dir.filePath(QStringLiteral("program/barwiki")); }
    // Not created by the tests: it exists only once the program has added something, which run()
    // relies on when it checks that a refused call leaves no library.
    QString Library() const { return Dir.filePath(QStringLiteral("program/Obrazki")); }

private slots:
    // Runs once, before all tests. The program's folder has to exist before the copy, since
    // QFile::copy creates no folders.
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        QVERIFY(QDir().mkpath(Dir.filePath(QStringLiteral("program"))));
        QVERIFY(QFile::copy(QStringLiteral(BARWIKI_PROGRAM), Program()));
        // Starting the copy needs the execute permission; group and others get none.
        QVERIFY(QFile::setPermissions(Program(), QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner));
        // Returns the result instead of checking it here, because a QVERIFY inside the lambda
        // would leave only the lambda and not the test. A short write counts as a failure too.
        auto write = [this](const QString &name, const QByteArray &bytes) {
            QFile file(Dir.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        QVERIFY(write(QStringLiteral("kot.png"), HousePng()));
        // Same bytes as kot.png, so only the leading dash of the name sets the two apart.
        QVERIFY(write(QStringLiteral("-pies.png"), HousePng()));
        QVERIFY(write(QStringLiteral("tekst.png"), BadFiles::TextNamedPng()));
        QVERIFY(write(QStringLiteral("urwany.jpg"), BadFiles::TruncatedJpeg()));
        QVERIFY(write(QStringLiteral("pusty.pdf"), BadFiles::PdfWithoutPages()));
        QVERIFY(write(QStringLiteral("bomba.png"), BadFiles::BombPng()));
        QVERIFY(write(QStringLiteral("ramka.tif"), WarningTiff()));
    }

    // Called before every test function and every data row, so the expected pages are the complete
    // content of a fresh library and no row sees the pictures of an earlier one. When there is no
    // library yet, nothing happens.
    void init() { QDir(Library()).removeRecursively(); }

    // Each row holds the arguments, the exit code, the full standard error line by line, and the
    // folder with the pages it must hold afterwards. The rows use three codes: 0 when no file
    // failed, 1 when at least one could not be loaded, 2 when the command line itself is refused.
    void run_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("pages");

        QTest::newRow("one picture")
            << QStringList{"--add", "Moje obrazki", "kot.png"} << 0 << QStringList() << "Moje obrazki"
            << QStringList{"kot.png"};
        // Recognised by its content: the second adds nothing.
        QTest::newRow("the same picture twice")
            << QStringList{"--add", "Zwierzęta", "kot.png", "kot.png"} << 0 << QStringList() << "Zwierzęta"
            << QStringList{"kot.png"};
        // The bad files stand on both sides of the good one: a failure does not stop the files
        // after it, the messages keep the order of the arguments, and the code is 1 although
        // kot.png was added.
        QTest::newRow("failures named, the rest added")
            << QStringList{"--add", "Zwierzęta", "tekst.png", "kot.png", "brak.jpg"} << 1
            << QStringList{"barwiki: Nie można wczytać obrazka „tekst.png”: to nie jest obrazek ani dokument PDF.",
                           "barwiki: Nie można wczytać obrazka „brak.jpg”: plik nie istnieje."}
            << "Zwierzęta" << QStringList{"kot.png"};
        QTest::newRow("nothing added") << QStringList{"--add", "Zwierzęta", "brak.jpg"} << 1
                                       << QStringList{"barwiki: Nie można wczytać obrazka „brak.jpg”: plik nie istnieje."}
                                       << "Zwierzęta" << QStringList();
        // Broken and hostile files: their message, and nothing written.
        const struct
        {
            const char *row, *file, *cause;
        } refused[] = {
            {"truncated JPEG", "urwany.jpg", "plik jest uszkodzony"},
            {"text named .png", "tekst.png", "to nie jest obrazek ani dokument PDF"},
            {"PDF with no pages", "pusty.pdf", "dokument PDF jest uszkodzony"},
            {"30000 x 30000 PNG", "bomba.png", "obrazek jest za duży"},
        };
        // Both placeholders are filled in one call to arg(), so the file name is never searched
        // for a placeholder itself. The first row expects "„urwany.jpg”: plik jest uszkodzony." at
        // the end of its line.
        for (const auto &r : refused)
            QTest::newRow(r.row) << QStringList{"--add", "Zwierzęta", QString::fromUtf8(r.file)} << 1
                                 << QStringList{QStringLiteral("barwiki: Nie można wczytać obrazka „%1”: %2.")
                                                    .arg(QString::fromUtf8(r.file), QString::fromUtf8(r.cause))}
                                 << "Zwierzęta" << QStringList();
        QTest::newRow("a file named like an option, after --")
            << QStringList{"--add", "Psy", "--", "-pies.png"} << 0 << QStringList() << "Psy"
            << QStringList{"-pies.png"};
        QTest::newRow("no files")
            << QStringList{"--add", "Zwierzęta"} << 2
            << QStringList{"barwiki: po opcji --add trzeba podać nazwę folderu i co najmniej jeden plik", Usage}
            << "Zwierzęta" << QStringList();
        // A bad folder name refuses the whole call: kot.png is a good picture, yet no page is
        // expected and the code is 2, not 1.
        QTest::newRow("a folder outside the library")
            << QStringList{"--add", "../poza", "kot.png"} << 2
            << QStringList{"barwiki: „../poza” nie może być nazwą folderu obrazków: nazwa nie może być pusta, "
                           "zaczynać się od kropki ani zawierać znaku „/”",
                           Usage}
            << "../poza" << QStringList();
        QTest::newRow("a hidden folder")
            << QStringList{"--add", ".ukryty", "kot.png"} << 2
            << QStringList{"barwiki: „.ukryty” nie może być nazwą folderu obrazków: nazwa nie może być pusta, "
                           "zaczynać się od kropki ani zawierać znaku „/”",
                           Usage}
            << ".ukryty" << QStringList();
        // The unknown option stands behind the folder name and before a good file, and still
        // nothing is added.
        QTest::newRow("an unknown option")
            << QStringList{"--add", "Zwierzęta", "--szybko", "kot.png"} << 2
            << QStringList{"barwiki: nieznana opcja „--szybko”", Usage} << "Zwierzęta" << QStringList();
    }

    // Without a display: no DISPLAY, no Wayland, no platform chosen.
    void run()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, errors);
        QFETCH(QString, folder);
        QFETCH(QStringList, pages);

        QProcess process;
        // Starts from the runner's environment and takes out only the display settings, so the
        // rest stays as usual. QT_QPA_PLATFORM goes too: a test runner often sets it, and the
        // program would inherit that choice.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(Dir.path());
        process.start(Program(), arguments);
        // Also false when the program could not be started. The limit of 60 seconds keeps a
        // hanging program from blocking the whole test.
        QVERIFY(process.waitForFinished(60000));
        // Comes before the exit code, which means nothing after a crash. The messages are compared
        // before the code as well, so that a failing row shows what the program said.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Lines(process.readAllStandardError()), errors);
        QCOMPARE(process.exitCode(), status);
        QVERIFY(process.readAllStandardOutput().isEmpty());
        // Hidden files are listed too, so a leftover with a leading dot would show up as an extra
        // page. Sorting by name makes the order fixed, and a missing folder gives an empty list.
        const QStringList found =
            QDir(Library() + QLatin1Char('/') + folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(found, pages);
        // A call that adds nothing writes nothing, not even the folder or
        // the library it would have gone into.
        if (pages.isEmpty())
            QVERIFY(!QFileInfo::exists(Library()));
        // Nothing is ever written outside the library.
        QVERIFY(!QFileInfo::exists(Dir.filePath(QStringLiteral("poza"))));
    }

    // The pages of a document left out are told on the standard output, in
    // one line for each document: how many, and why; the rest are added.
    void skippedPages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("a cartoon and a manual's page of text")
            << "drawing-and-text.pdf"
            << "barwiki: w pliku „drawing-and-text.pdf” pominięto stron: 1 (bez niczego do pokolorowania, "
               "np. z tekstem: 1)"
            << QStringList{"drawing-and-text 1.png"};
        // The pages keep their number in the document: sheet 2 is left out, and the third stays
        // "three-sheets 3.png" instead of moving up.
        QTest::newRow("a TIFF of two drawings around a blank sheet")
            << "three-sheets.tif" << "barwiki: w pliku „three-sheets.tif” pominięto stron: 1 (prawie pustych: 1)"
            << QStringList{"three-sheets 1.png", "three-sheets 3.png"};
    }

    void skippedPages()
    {
        QFETCH(QString, file);
        QFETCH(QString, report);
        QFETCH(QStringList, pages);
        QProcess process;
        process.setWorkingDirectory(Dir.path());
        // The folder and the file name are joined as they are, so BARWIKI_REAL_PICTURES has to end
        // with a slash. The program gets a full path, yet the report must show the bare file name.
        process.start(Program(), {"--add", "Dokumenty", QStringLiteral(BARWIKI_REAL_PICTURES) + file});
        QVERIFY(process.waitForFinished(60000));
        // Pages left out are no failure: the code is 0 and standard error stays empty, unlike with
        // a file that cannot be loaded.
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(Lines(process.readAllStandardOutput()), QStringList{report});
        QVERIFY(process.readAllStandardError().isEmpty());
        QCOMPARE(QDir(Library() + QStringLiteral("/Dokumenty")).entryList(QDir::Files, QDir::Name), pages);
    }

    // Arguments are bytes: a file whose name is not UTF-8 is found, its page
    // named in UTF-8, and a message shows the name as well as it can.
    void nameNotUtf8()
    {
        // "łódź" in ISO-8859-2.
        const QByteArray latin2 = QByteArrayLiteral("\xb3\xf3" "d\xbc");
        // One file loads and the other does not, so a single run shows both the name given to a
        // page and the name shown in a message.
        for (const auto &[name, bytes] : {std::pair{latin2 + ".png", HousePng()},
                                          std::pair{latin2 + ".txt", QByteArray("To nie obrazek.")}}) {
            // The name is put together as bytes and the file made with open(), because these bytes
            // are not valid UTF-8 and would not survive a way through QString.
            const QByteArray path = QFile::encodeName(Dir.path()) + '/' + name;
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
            QCOMPARE(::close(fd), 0);
        }
        // QProcess would pass the names through QString; the shell passes
        // the bytes as they are.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(Dir.path());
        // The argument after the script becomes $0, here the program's path. exec replaces the
        // shell with the program, so the output and exit code read below are the program's own.
        // The raw string leaves the backslashes to printf, whose octal 263, 363 and 274 are the
        // bytes b3, f3 and bc used above.
        process.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral(R"(name=$(printf '\263\363d\274'); exec "$0" --add Zwierzęta "$name.png" "$name.txt")"),
                       Program()});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // Each of the three undecodable bytes is shown as one U+FFFD, and the "d" between them
        // stays.
        QCOMPARE(Lines(process.readAllStandardError()),
                 QStringList{QStringLiteral(u"barwiki: Nie można wczytać obrazka „\uFFFD\uFFFDd\uFFFD.txt”: "
                                            u"to nie jest obrazek ani dokument PDF.")});
        QCOMPARE(process.exitCode(), 1);
        // In the page's name each of those bytes becomes an underscore: b3, f3, d, bc gives
        // "__d_".
        QCOMPARE(QDir(Library() + QStringLiteral("/Zwierzęta")).entryList(QDir::Files, QDir::Name),
                 QStringList{"__d_.png"});
    }

    // libtiff's English warnings never reach the user: without a log asked
    // for, standard error stays empty; with one, each line is the program's.
    void foreignMessages_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("logged");
        QTest::newRow("no log") << QString() << false;
        QTest::newRow("log asked for") << QStringLiteral("barwiki.libraries.debug=true") << true;
    }

    void foreignMessages()
    {
        QFETCH(QString, rules);
        QFETCH(bool, logged);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The logging rules are removed as well, or rules set for the test runner itself could
        // switch the log on in the row that expects none.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_LOGGING_RULES"})
            environment.remove(QString::fromLatin1(name));
        if (!rules.isEmpty())
            environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(Dir.path());
        process.start(Program(), {QStringLiteral("--add"), QStringLiteral("Ramki"), QStringLiteral("ramka.tif")});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        const QStringList errors = Lines(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QDir(Library() + QStringLiteral("/Ramki")).entryList(QDir::Files), QStringList{"ramka.png"});
        // Checks both directions. The row with the log proves that reading ramka.tif does cause a
        // warning, without which the silence of the other row would prove nothing.
        QCOMPARE(!errors.isEmpty(), logged);
        for (const QString &line : errors)
            QVERIFY2(line.startsWith(QLatin1String("barwiki: libtiff: ")), qPrintable(line));
    }

    // Only the first line is compared in full; help() looks for the other texts anywhere in the
    // output.
    void help_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("--help") << "--help" << "Użycie: barwiki [PLIK...]";
        QTest::newRow("-h") << "-h" << "Użycie: barwiki [PLIK...]";
        QTest::newRow("--version") << "--version" << "Barwiki 1.0";
    }

    // The options, in Polish, on standard output.
    void help()
    {
        QFETCH(QString, option);
        QFETCH(QString, firstLine);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        process.setProcessEnvironment(environment);
        process.start(Program(), {option});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QStringList lines = Lines(process.readAllStandardOutput());
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), firstLine);
        // The version text lists no options, so only the two help rows go through the checks
        // below.
        if (option != QLatin1String("--version")) {
            // The lines are joined again, so an entry may stand anywhere in the help. A missing
            // one is named in the failure message.
            for (const char *listed : {"--add FOLDER PLIK...", "-h, --help", "--version", "Moje obrazki"})
                QVERIFY2(lines.join(QLatin1Char('\n')).contains(QString::fromUtf8(listed)), listed);
            // The parent's options file and each of its keys.
            for (const QString &listed : {QStringLiteral("/etc/xdg/") + ParentOptionsFile,
                                          QStringLiteral("~/.config/") + ParentOptionsFile,
                                          KeyFillScreen, KeyKeyboardFromStart, KeyAskBeforeAdding})
                QVERIFY2(lines.join(QLatin1Char('\n')).contains(listed), qPrintable(listed));
        }
    }
};

// Runs the tests with a QCoreApplication, so the test program needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
