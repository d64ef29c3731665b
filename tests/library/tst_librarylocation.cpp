// Where the picture library is: beside the program, the user's own copy of the
// installed samples, or the samples read only when that copy cannot be made;
// and what an icon choice does in each.

#include "common/BarwikiError.h"
#include "common/Texts.h"
#include "library/FolderIconChoice.h"
#include "library/LibraryLocation.h"
#include "library/PictureLibrary.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <filesystem>

using Kind = LibraryLocation::Kind;
Q_DECLARE_METATYPE(LibraryLocation::Kind)

namespace {

// The installed layout the build was configured with, e.g. "usr/bin/" and
// "usr/share/barwiki/" below a staged root.
const QString Bin = QStringLiteral("usr/bin/");
// cleanPath folds the ".." steps of the configured path into Bin and drops any trailing slash, so
// the slash is added back: "usr/bin/../share/barwiki" would become "usr/share/barwiki/". Samples
// and SampleTree are built from this value at start-up, so it has to stay above them.
const QString Share =
    QDir::cleanPath(Bin + QStringLiteral(BARWIKI_DATA_FROM_PROGRAM)) + QLatin1Char('/');
const QString Samples = Share + QStringLiteral("Obrazki/");

// Marks for the user's folder after the run.
const QStringList Absent{QStringLiteral("<absent>")};
const QStringList NotAFolder{QStringLiteral("<not a folder>")};

// Files and folders below a root: "a/b/" is a folder, "a/b.png" a file whose
// content is its last two path parts ("b/kot.png"), "a/b=text" a file
// holding that text.
void MakeTree(const QString &root, const QStringList &entries)
{
    for (const QString &entry : entries) {
        if (entry.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(root + entry));
            continue;
        }
        // The split is at the first '=', so the text may hold more of them:
        // ".config/user-dirs.dirs=XDG_PICTURES_DIR=..." still gives the path
        // ".config/user-dirs.dirs".
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const QString path = eq < 0 ? entry : entry.left(eq);
        // Taking the content from the path makes a misplaced or swapped copy show up:
        // "home/Obrazy/Barwiki/Nasze/dom.png" holds "Nasze/dom.png", which is also its path
        // relative to the library in a Snapshot.
        const QByteArray content = eq < 0 ? path.section(QLatin1Char('/'), -2).toUtf8()
                                          : entry.mid(eq + 1).toUtf8();
        // Parent folders are made on the way, so a tree can list files without listing their
        // folders first.
        QVERIFY(QDir().mkpath(QFileInfo(root + path).path()));
        QFile file(root + path);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        file.write(content);
    }
}

// Every entry below a folder with its content ("Zwierzęta/kot.png=Zwierzęta/kot.png",
// "Nasze/" for a folder), sorted.
QStringList Snapshot(const QString &root)
{
    QStringList entries;
    // Hidden and System entries are included so that a leftover work folder, whose name starts
    // with a dot, or a dangling link cannot slip past a comparison.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            entries.append(relative + QLatin1Char('/'));
        } else {
            QFile file(path);
            // An unreadable file keeps its entry with a mark instead of being skipped, so it still
            // differs from the expected content.
            const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>";
            entries.append(relative + QLatin1Char('=') + QString::fromUtf8(content));
        }
    }
    // The iterator promises no order. Sorting is case-sensitive, so "KOT2.GIF" comes before
    // "kot.png", and the expected lists have to be written in that order.
    entries.sort();
    return entries;
}

// Tells three outcomes apart: nothing there, something that is not a folder, and a folder with its
// entries. An existing empty folder gives an empty list, which is not the same as Absent.
QStringList UserFolderAfter(const QString &userDir)
{
    const QFileInfo info(userDir);
    // exists() follows links and is false for a dangling one; the isSymLink test makes such a link
    // count as NotAFolder, since something does occupy the name.
    if (!info.exists() && !info.isSymLink())
        return Absent;
    return info.isDir() ? Snapshot(userDir) : NotAFolder;
}

// A parent folder so deep that the copy's hidden work folder still fits in a
// path but the sample folders inside it do not.
QString DeepFolder(const QString &root)
{
    // Adds 200 characters at a time, each name staying below the usual limit of 255. With a root
    // of 35 characters the loop stops at 4040: a work folder name still fits below Linux's 4096,
    // but the 200-letter sample folder used with it does not.
    QString relative = QStringLiteral("home/");
    while (root.size() + relative.size() < 3900)
        relative += QString(199, QLatin1Char('a')) + QLatin1Char('/');
    return relative;
}

// Mixes what the copy takes with what it leaves. An upper-case extension, a hidden picture and an
// empty folder are expected in CopiedSamples; the text file, the hidden folder and the help are
// not.
const QStringList SampleTree{
    Samples + QStringLiteral("Zwierzęta/kot.png"),
    Samples + QStringLiteral("Zwierzęta/KOT2.GIF"),
    Samples + QStringLiteral("Zwierzęta/Ico.dat=24\r\n"),
    Samples + QStringLiteral("Zwierzęta/opis.txt"),
    Samples + QStringLiteral("Morze/ryba.bmp"),
    Samples + QStringLiteral("Morze/.ukryta.png"),
    Samples + QStringLiteral(".ukryty/x.png"),
    Samples + QStringLiteral("Pusty/"),
    Share + QStringLiteral("pomoc/index.htm"),
};

// What the user's library holds after the first start: the picture folders
// with their pictures and Ico.dat, nothing else.
const QStringList CopiedSamples{
    QStringLiteral("Morze/"),
    QStringLiteral("Morze/.ukryta.png=Morze/.ukryta.png"),
    QStringLiteral("Morze/ryba.bmp=Morze/ryba.bmp"),
    QStringLiteral("Pusty/"),
    QStringLiteral("Zwierzęta/"),
    QStringLiteral("Zwierzęta/Ico.dat=24\r\n"),
    QStringLiteral("Zwierzęta/KOT2.GIF=Zwierzęta/KOT2.GIF"),
    QStringLiteral("Zwierzęta/kot.png=Zwierzęta/kot.png"),
};

} // namespace

// Qt Test runs each slot with a _data partner once per row. Every test builds its tree in its own
// temporary folder, so no files pass from one row to the next.
class TestLibraryLocation : public QObject
{
    Q_OBJECT

private slots:
    void locate_data();
    void locate();
    void staleWorkFolders();
    void chooseIcon_data();
    void chooseIcon();
    void picturesFolder_data();
    void picturesFolder();
};

// The rows come in three groups by expected Kind: beside the program, where the user's folder must
// not appear; the user's library; and the installed samples, where a reason is expected and the
// user's folder is not made.
void TestLibraryLocation::locate_data()
{
    QTest::addColumn<QStringList>("tree");        // below the test's root
    QTest::addColumn<QString>("exeDir");
    QTest::addColumn<QString>("userDir");         // "" for none; {deep} for DeepFolder()
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("reason");          // ReadOnlyReason, {root} for the test's root
    QTest::addColumn<QStringList>("userAfter");   // Snapshot of the user's folder

    const QString user = QStringLiteral("home/Obrazy/Barwiki/");
    const QString samplesHelp = Share + QStringLiteral("pomoc/");
    // The rows are built before a temporary root exists, so the text carries "{root}", and
    // possibly "{deep}", for locate() to fill in. The folder is given without its trailing slash,
    // as the message shows it.
    const auto cannot = [](const QString &folder, const QString &cause) {
        return Texts::CannotCreateLibrary.arg(QStringLiteral("{root}") + folder, cause)
               + Texts::ChoicesNotKept;
    };

    QTest::newRow("build tree: Obrazki beside the program")
        << QStringList{"prog/Obrazki/Zwierzęta/kot.png", "prog/pomoc/index.htm"}
        << "prog/" << user << Kind::BesideProgram << "prog/Obrazki/" << "prog/pomoc/" << ""
        << Absent;
    // The samples are installed here as well, so this row fixes the precedence. Help is expected
    // beside the program even though no such folder is made: it follows the place chosen for the
    // pictures.
    QTest::newRow("Obrazki beside an installed program wins")
        << (SampleTree + QStringList{Bin + "Obrazki/Morze/ryba.gif"})
        << Bin << user << Kind::BesideProgram << Bin + "Obrazki/" << Bin + "pomoc/" << ""
        << Absent;
    QTest::newRow("nothing beside, nothing installed")
        << QStringList{Bin} << Bin << user << Kind::BesideProgram << Bin + "Obrazki/"
        << Bin + "pomoc/" << "" << Absent;
    // The data folder exists but has no Obrazki in it, and that decides: even the help, which is
    // installed, is expected beside the program.
    QTest::newRow("installed data without samples")
        << QStringList{Bin, Share + "pomoc/index.htm"} << Bin << user << Kind::BesideProgram
        << Bin + "Obrazki/" << Bin + "pomoc/" << "" << Absent;

    QTest::newRow("installed, first start: the samples copied, Pictures folder made")
        << (SampleTree + QStringList{Bin, "home/"}) << Bin << user << Kind::UserLibrary << user
        << samplesHelp << "" << CopiedSamples;
    // Ico.dat holds 7 where the sample holds 24, and Morze is missing, so both overwriting and
    // topping up from the samples would fail this row.
    QTest::newRow("installed, later start: the parent's library kept as it is")
        << (SampleTree + QStringList{Bin, user + "Nasze/dom.png", user + "Zwierzęta/Ico.dat=7\r\n"})
        << Bin << user << Kind::UserLibrary << user << samplesHelp << ""
        << QStringList{"Nasze/", "Nasze/dom.png=Nasze/dom.png", "Zwierzęta/", "Zwierzęta/Ico.dat=7\r\n"};
    // The folder's existence marks the library as made, not its contents; otherwise pictures the
    // user deleted would come back at the next start.
    QTest::newRow("installed, an emptied library stays empty")
        << (SampleTree + QStringList{Bin, user}) << Bin << user << Kind::UserLibrary << user
        << samplesHelp << "" << QStringList{};

    QTest::newRow("cannot create: a file named like the library")
        << (SampleTree + QStringList{Bin, "home/Obrazy/Barwiki=moje notatki"}) << Bin << user
        << Kind::InstalledSamples << Samples << samplesHelp
        << cannot("home/Obrazy/Barwiki", Texts::CauseFileInTheWay) << NotAFolder;
    // Here the obstacle is higher up: "home" is a file, so nothing can exist below it and the
    // user's folder counts as absent, not as NotAFolder.
    QTest::newRow("cannot create: a file where the Pictures folder would be")
        << (SampleTree + QStringList{Bin, "home=plik"}) << Bin << user << Kind::InstalledSamples
        << Samples << samplesHelp << cannot("home/Obrazy/Barwiki", Texts::CauseFileInPath) << Absent;
    // With no folder to name, a separate message without a path is expected.
    QTest::newRow("cannot create: no Pictures folder known")
        << (SampleTree + QStringList{Bin}) << Bin << "" << Kind::InstalledSamples << Samples
        << samplesHelp << Texts::CannotCreateLibraryNoPictures + Texts::ChoicesNotKept << Absent;
    // The 200-letter name is legal by itself, so the sample can be created under the short root.
    // The path becomes too long when the folder is copied below the deep one.
    QTest::newRow("cannot create: the copy fails half-way and leaves nothing")
        << (SampleTree + QStringList{Bin, Samples + QString(200, 'Z') + "/kot.png"}) << Bin
        << "{deep}Barwiki/" << Kind::InstalledSamples << Samples << samplesHelp
        << cannot("{deep}Barwiki", Texts::CauseNameTooLong) << Absent;
}

void TestLibraryLocation::locate()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, exeDir);
    QFETCH(QString, userDir);
    QFETCH(Kind, kind);
    QFETCH(QString, library);
    QFETCH(QString, help);
    QFETCH(QString, reason);
    QFETCH(QStringList, userAfter);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path() + QLatin1Char('/');
    const QString deep = DeepFolder(root);
    // The depth depends on the length of this run's root, so "{deep}" can be filled in only now,
    // with the same value in the path and in the expected message.
    userDir.replace(QStringLiteral("{deep}"), deep);
    reason.replace(QStringLiteral("{deep}"), deep).replace(QStringLiteral("{root}"), root);
    MakeTree(root, tree);
    // A failed QVERIFY inside MakeTree returns from MakeTree alone; without this check the test
    // would go on with half a tree.
    if (QTest::currentTestFailed())
        return;
    // Everything but the user's library and the folders on the way to it
    // stays as it was: the samples, and no half-made copy left beside it.
    const auto outsideLibrary = [&userDir](QStringList entries) {
        // For "home/Obrazy/Barwiki/" this drops "home/", "home/Obrazy/" and all below the library,
        // but keeps "home/Obrazy/.Barwiki-1a2b/". Files in the way, such as "home=plik", are kept
        // too, so their text is compared. An empty userDir is a prefix of every entry and would
        // drop them all, hence the first condition.
        entries.removeIf([&userDir](const QString &e) {
            return !userDir.isEmpty()
                   && (e.startsWith(userDir) || (e.endsWith(QLatin1Char('/')) && userDir.startsWith(e)));
        });
        return entries;
    };
    const QStringList before = outsideLibrary(Snapshot(root));

    // An unknown Pictures folder is passed as an empty string; adding the root to it would name
    // the temporary folder itself as the library.
    const LibraryLocation found = LocateLibrary(root + exeDir, userDir.isEmpty() ? QString() : root + userDir);

    QCOMPARE(found.Where, kind);
    QCOMPARE(found.LibraryDir, root + library);
    QCOMPARE(found.HelpDir, root + help);
    QCOMPARE(found.UserDir, userDir.isEmpty() ? QString() : root + userDir);
    QCOMPARE(found.ReadOnlyReason, reason);
    // cleanPath removes the trailing slash. With it, a plain file of that name would not be found
    // and would be reported as absent.
    QCOMPARE(userDir.isEmpty() ? Absent : UserFolderAfter(QDir::cleanPath(root + userDir)), userAfter);

    QCOMPARE(outsideLibrary(Snapshot(root)), before);
}

// A start killed half-way through the copy leaves its hidden work folder; the
// next start removes it, and only it: a fresh one may belong to a start
// running now, and other names are not the program's.
void TestLibraryLocation::staleWorkFolders()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path() + QLatin1Char('/');
    const QString pictures = QStringLiteral("home/Obrazy/");
    // One folder for each condition: the first is hidden, old and has a suffix like the program's,
    // and should go even though it has contents; the second is fresh; the third has another kind
    // of suffix; the last lacks the leading dot.
    MakeTree(root, SampleTree + QStringList{Bin, pictures + ".Barwiki-1a2b3c/Zwierzęta/kot.png",
                                            pictures + ".Barwiki-4d5e/", pictures + ".Barwiki-zzz/",
                                            pictures + "Barwiki-1a2b/"});
    // Sets the folder's own modification time five minutes back. It has to run after MakeTree,
    // because creating an entry inside a folder renews that time.
    const auto age = [&](const QString &folder) {
        std::error_code error;
        std::filesystem::last_write_time(QFile::encodeName(root + pictures + folder).toStdString(),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5),
                                         error);
        QVERIFY2(!error, error.message().c_str());
    };
    age(QStringLiteral(".Barwiki-1a2b3c"));
    age(QStringLiteral(".Barwiki-zzz"));
    age(QStringLiteral("Barwiki-1a2b"));

    const LibraryLocation found = LocateLibrary(root + Bin, root + pictures + QStringLiteral("Barwiki/"));
    QCOMPARE(found.Where, Kind::UserLibrary);
    QDir folder(root + pictures);
    // Hidden is needed to list the dot names. The exact list also shows that the new library was
    // made and that this start left no work folder of its own.
    QCOMPARE(folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{".Barwiki-4d5e", ".Barwiki-zzz", "Barwiki", "Barwiki-1a2b"}));
}

void TestLibraryLocation::chooseIcon_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QByteArray>("icoAfter");     // the Ico.dat after both choices
    QTest::addColumn<QStringList>("notices");     // told after the first and the second choice

    // Any text would do: it goes in as ReadOnlyReason and is expected back unchanged as the first
    // notice.
    const QString reason = QStringLiteral("Nie można utworzyć biblioteki obrazków …");
    QTest::newRow("the user's library keeps every choice")
        << false << QByteArray("5\r\n") << QStringList{QString(), QString()};
    QTest::newRow("read-only samples: told once, nothing written")
        << true << QByteArray("3\r\n") << QStringList{reason, QString()};
}

// The location is filled in by hand, without LocateLibrary. The files are writable in both rows,
// so an unchanged Ico.dat shows that Where held back the write, not the file permissions.
void TestLibraryLocation::chooseIcon()
{
    QFETCH(bool, readOnly);
    QFETCH(QByteArray, icoAfter);
    QFETCH(QStringList, notices);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path() + QLatin1Char('/');
    MakeTree(root, {QStringLiteral("Obrazki/Zwierzęta/Ico.dat=3\r\n"), QStringLiteral("Obrazki/Morze/")});
    ProgramState state;
    LibraryLocation location;
    location.Where = readOnly ? Kind::InstalledSamples : Kind::UserLibrary;
    location.LibraryDir = root + QStringLiteral("Obrazki/");
    if (readOnly)
        location.ReadOnlyReason = notices.first();
    // ScanLibrary is given nothing but the state, so the location must be put there first.
    UseLibraryLocation(state, location);
    ScanLibrary(state);
    // Folders are numbered from 1 in this order, so the 2 used below means Zwierzęta and 3 is one
    // past the end.
    QCOMPARE(state.FolderList, (QStringList{"Morze", "Zwierzęta"}));

    QCOMPARE(ChooseFolderIcon(state, 20, 2), notices[0]);
    // The choice counts for the running program in both rows; read-only samples only keep it from
    // reaching the disk.
    QCOMPARE(state.FolderIcons[2], 20);
    QCOMPARE(ChooseFolderIcon(state, 5, 2), notices[1]);
    QCOMPARE(state.FolderIcons[2], 5);
    QFile ico(root + QStringLiteral("Obrazki/Zwierzęta/Ico.dat"));
    QVERIFY(ico.open(QIODevice::ReadOnly));
    // Writable: 3 becomes 20, then 5, and the last choice replaces the whole file. Read-only: the
    // original 3 is still there.
    QCOMPARE(ico.readAll(), icoAfter);
    QCOMPARE(QFileInfo::exists(root + QStringLiteral("Obrazki/Morze/Ico.dat")), false);

    // A folder that does not exist is refused either way, changing nothing.
    QVERIFY_THROWS_EXCEPTION(BarwikiError, ChooseFolderIcon(state, 9, 3));
    // Still 0, so the refused icon 9 was not stored before the exception.
    QCOMPARE(state.FolderIcons[3], 0);
}

void TestLibraryLocation::picturesFolder_data()
{
    QTest::addColumn<QByteArray>("userDirs");   // user-dirs.dirs; empty: no file
    QTest::addColumn<QString>("expected");      // below the home folder

    // The settings file names the folder through $HOME, so the expected path also depends on the
    // redirected home.
    QTest::newRow("a Polish desktop") << QByteArray("XDG_PICTURES_DIR=\"$HOME/Obrazy\"\n")
                                      << "Obrazy/Barwiki/";
    QTest::newRow("no desktop settings") << QByteArray() << "Pictures/Barwiki/";
}

void TestLibraryLocation::picturesFolder()
{
    QFETCH(QByteArray, userDirs);
    QFETCH(QString, expected);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    // Both variables are redirected: the settings file is looked up under XDG_CONFIG_HOME when
    // that is set, so changing HOME alone could still read the real user's settings.
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    if (!userDirs.isEmpty())
        MakeTree(home.path() + QLatin1Char('/'),
                 {QStringLiteral(".config/user-dirs.dirs=") + QString::fromUtf8(userDirs)});
    // The result is kept and compared only after the environment is restored, because a failing
    // QCOMPARE returns at once and would leave the variables changed.
    const QString found = UserLibraryFolder();
    qputenv("HOME", oldHome);
    // qgetenv gives a null array for an unset variable. Writing that back would leave the variable
    // set but empty, so it is removed instead.
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    QCOMPARE(found, home.path() + QLatin1Char('/') + expected);
}

// The tests need no window, so this main creates a QCoreApplication and runs without a display.
QTEST_GUILESS_MAIN(TestLibraryLocation)
#include "tst_librarylocation.moc"
