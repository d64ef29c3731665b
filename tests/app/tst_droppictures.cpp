// Files dropped onto the main window (and so files opened with the program):
// they are added to the library folder "Moje obrazki", the first is on the
// canvas ready to colour, and the browser opens on its page.

#include "app/UGlowny.h"
#include "app/UMiniatury.h"
#include "browser/ThumbnailCache.h"
#include "imaging/ImageLoaders.h"
#include "library/PictureLibrary.h"
#include "tests/HousePicture.h"
#include "tests/TestErrorBoxes.h"
#include "widgets/Controls.h"
#include "widgets/QuestionBox.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What a file manager hands over: the files as URLs.
QMimeData *Files(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

QByteArray Jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", 90);
    return bytes;
}

// A test-only misbehaviour of the preparing worker, for as long as it lives.
class WorkerProbe
{
public:
    explicit WorkerProbe(const QByteArray &what) { qputenv("BARWIKI_WORKER_PROBE", what); }
    ~WorkerProbe() { qunsetenv("BARWIKI_WORKER_PROBE"); }
};

} // namespace

class TestDropPictures : public QObject
{
    Q_OBJECT

    QStringList Errors;
    RecordErrorBoxes Recorder{Errors};
    QTemporaryDir Dir;

    // The started windows, with the library in the test's own folder: two
    // folders of the sample kind, so that "Moje obrazki" sorts between them.
    // The browser's thumbnails and any work that could not go into the
    // library are kept there too.
    struct Started
    {
        ProgramState State;
        TFGlowny Window{State, {[] { return QRect(0, 0, 1920, 1040); }, [] { return QSize(1920, 1080); }}};
        TFMiniatury Browser{State, &Window};
        explicit Started(const QString &exeDir)
        {
            Window.EndProgram = [] {};
            Window.SetWindows(&Browser, nullptr);
            Browser.SetThumbnailCache(std::make_shared<ThumbnailCache>(exeDir + QStringLiteral("miniatury")));
            Window.FormShow();
            State.ExeDir = exeDir;
            State.LibraryDir = exeDir + QStringLiteral("Obrazki/");
            ScanLibrary(State);
            Window.Works.FallbackFolder = exeDir + QStringLiteral("zapasowy/Moje prace");
        }
        ~Started() { Window.Works.SaveAndWait(false); }
    };

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(Dir.isValid());
        for (const char *folder : {"Obrazki/Bajki", "Obrazki/Zwierzęta"})
            QVERIFY(QDir(Dir.path()).mkpath(QString::fromUtf8(folder)));
        QVERIFY(Write(Dir.filePath(QStringLiteral("Obrazki/Bajki/smok.png")), HousePng()));
        QVERIFY(Write(Dir.filePath(QStringLiteral("dom.png")), HousePng()));
        QVERIFY(Write(Dir.filePath(QStringLiteral("tekst.png")), "To nie jest obrazek."));
        QVERIFY(Write(Dir.filePath(QStringLiteral("dom.jpg")), Jpeg(House(true))));
    }

    void init()
    {
        Errors.clear();
        QDir(Dir.filePath(QStringLiteral("Obrazki/Moje obrazki"))).removeRecursively();
        QDir(Dir.filePath(QStringLiteral("Obrazki/Moje prace"))).removeRecursively();
    }

    void dropOpensTheFirstPicture()
    {
        Started s(Dir.path() + QLatin1Char('/'));
        const std::unique_ptr<QMimeData> data(
            Files({Dir.filePath(QStringLiteral("tekst.png")), Dir.filePath(QStringLiteral("dom.png")),
                   Dir.filePath(QStringLiteral("dom.png"))}));
        QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&s.Window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(400, 300), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&s.Window, &drop);
        QVERIFY(drop.isAccepted());
        // The text is not one of the library's formats: the worker looks at it.
        QTRY_VERIFY_WITH_TIMEOUT(!s.Window.AddingPictures(), 30000);

        // The pictures that could be added are, once each (the same file
        // twice is known by its content), the others named in one box.
        const QString folder = Dir.filePath(QStringLiteral("Obrazki/Moje obrazki/"));
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList{"dom.png"});
        QCOMPARE(Errors, QStringList{"Nie można wczytać obrazka „tekst.png”: to nie jest obrazek ani dokument PDF."});
        Errors.clear();

        // The first of them is on the canvas, chosen as from the browser.
        // The program's own folder comes after the parent's folders.
        QCOMPARE(s.State.FolderList, (QStringList{"Bajki", "Zwierzęta", "Moje obrazki"}));
        QCOMPARE(s.State.CurrentFolder, 3);
        QCOMPARE(s.State.FileList, QStringList{"dom.png"});
        QCOMPARE(s.State.CurrentPicture, 1);
        QCOMPARE(s.Window.LNazwaPliku->text(), QStringLiteral("dom"));
        QImage page;
        LoadPngFile(folder + QStringLiteral("dom.png"), page);
        QCOMPARE(s.Window.Canvas.Bitmap(), page);

        // Ready to colour: a press inside the house fills it.
        const QPoint inside(290, 260);
        QCOMPARE(s.Window.Canvas.Bitmap().pixel(inside), qRgb(255, 255, 255));
        s.Window.ImPodObrazMouseDown(Qt::LeftButton, inside);
        QCOMPARE(s.Window.Canvas.Bitmap().pixel(inside), qRgb(153, 205, 255));

        // The browser shows the folder's page, with a hotspot for each picture
        // once its cell is drawn.
        QTRY_VERIFY_WITH_TIMEOUT(!s.Browser.PageComing(), 30000);
        QVERIFY(s.Browser.LMini[0]->isVisibleTo(&s.Browser));
        QVERIFY(!s.Browser.LMini[1]->isVisibleTo(&s.Browser));
    }

    // The picture coloured before is kept in "Moje prace" before the dropped
    // one replaces it, as when the child chooses another picture.
    void colouredPictureKeptBeforeTheDrop()
    {
        Started s(Dir.path() + QLatin1Char('/'));
        s.Window.OpenAddedPictures({Dir.filePath(QStringLiteral("dom.png"))});
        QTRY_VERIFY_WITH_TIMEOUT(!s.Window.AddingPictures(), 30000);
        s.Window.ImPodObrazMouseDown(Qt::LeftButton, QPoint(290, 260));
        const QImage coloured = s.Window.Canvas.Bitmap();
        s.Window.OpenAddedPictures({Dir.filePath(QStringLiteral("dom.jpg"))});
        QTRY_VERIFY_WITH_TIMEOUT(!s.Window.AddingPictures(), 30000);
        s.Window.Works.SaveAndWait();
        QImage kept;
        LoadPngFile(Dir.filePath(QStringLiteral("Obrazki/Moje prace/dom.png")), kept);
        QCOMPARE(kept, coloured);
        QCOMPARE(s.Window.LNazwaPliku->text(), QStringLiteral("dom 2"));
        QVERIFY(s.Window.Canvas.Bitmap() != coloured);
    }

    // Nothing to add: only a box, the canvas as it was.
    void dropOfNothingUsable()
    {
        Started s(Dir.path() + QLatin1Char('/'));
        const QImage before = s.Window.Canvas.Bitmap();
        Guarded(&s.Window, [&] { s.Window.OpenAddedPictures({Dir.filePath(QStringLiteral("brak.png"))}); });
        QTRY_VERIFY_WITH_TIMEOUT(!s.Window.AddingPictures(), 30000);
        QCOMPARE(Errors, QStringList{"Nie można wczytać obrazka „brak.png”: plik nie istnieje."});
        Errors.clear();
        QCOMPARE(s.Window.Canvas.Bitmap(), before);
        QCOMPARE(s.State.CurrentPicture, -1);
        QVERIFY(!QFileInfo::exists(Dir.filePath(QStringLiteral("Obrazki/Moje obrazki/brak.png"))));
    }

    void preparedInTheWorker_data()
    {
        QTest::addColumn<QByteArray>("probe");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("a JPEG") << QByteArray() << "dom" << QStringList();
        QTest::newRow("a worker that crashes")
            << QByteArray("crash") << ""
            << QStringList{"Nie można wczytać obrazka „dom.jpg”: plik jest uszkodzony albo zbyt złożony."};
    }

    // A file the worker prepares comes later: the drop returns at once, and
    // the page (or the message) follows when the worker is done.
    void preparedInTheWorker()
    {
        QFETCH(QByteArray, probe);
        QFETCH(QString, caption);
        QFETCH(QStringList, errors);
        const WorkerProbe probing(probe);
        Started s(Dir.path() + QLatin1Char('/'));
        s.Window.OpenAddedPictures({Dir.filePath(QStringLiteral("dom.jpg"))});
        QVERIFY(s.Window.AddingPictures());
        QTRY_VERIFY_WITH_TIMEOUT(!s.Window.AddingPictures(), 30000);
        QCOMPARE(s.Window.LNazwaPliku->text(), caption);
        QCOMPARE(Errors, errors);
        Errors.clear();
    }

    // While a file that never ends is prepared, the child goes on
    // colouring: a press fills at once. Closing the window ends the worker.
    void windowFreeWhileWorkerWorks()
    {
        Started s(Dir.path() + QLatin1Char('/'));
        s.Window.OpenAddedPictures({Dir.filePath(QStringLiteral("dom.png"))});
        const WorkerProbe probing("hang");
        s.Window.OpenAddedPictures({Dir.filePath(QStringLiteral("dom.jpg"))});
        QTest::qWait(500);
        QVERIFY(s.Window.AddingPictures());
        const QPoint inside(290, 260);
        s.Window.ImPodObrazMouseDown(Qt::LeftButton, inside);
        QCOMPARE(s.Window.Canvas.Bitmap().pixel(inside), qRgb(153, 205, 255));
        QCOMPARE(s.Window.LNazwaPliku->text(), QStringLiteral("dom"));
        QVERIFY(Errors.isEmpty());
    }

    // A file already added, opened again (under another name), adds
    // nothing and opens its page; a picture of the library, or a work,
    // opens where it is.
    void knownFilesOpenWhereTheyAre()
    {
        Started s(Dir.path() + QLatin1Char('/'));
        s.Window.OpenAddedPictures({Dir.filePath(QStringLiteral("dom.png"))});
        QTRY_VERIFY_WITH_TIMEOUT(!s.Window.AddingPictures(), 30000);
        QVERIFY(QFile::copy(Dir.filePath(QStringLiteral("dom.png")), Dir.filePath(QStringLiteral("kopia.png"))));
        const auto cleanup = qScopeGuard([&] { QFile::remove(Dir.filePath(QStringLiteral("kopia.png"))); });
        const QString folder = Dir.filePath(QStringLiteral("Obrazki/Moje obrazki/"));

        // Another picture on the canvas first, from the browser's folder "Bajki".
        s.Window.OpenAddedPictures({Dir.filePath(QStringLiteral("Obrazki/Bajki/smok.png"))});
        QVERIFY(!s.Window.AddingPictures());
        QCOMPARE(s.State.FolderList.value(s.State.CurrentFolder - 1), QStringLiteral("Bajki"));
        QCOMPARE(s.State.CurrentPicture, 1);
        QCOMPARE(s.Window.LNazwaPliku->text(), QStringLiteral("smok"));

        s.Window.OpenAddedPictures({Dir.filePath(QStringLiteral("kopia.png"))});
        QTRY_VERIFY_WITH_TIMEOUT(!s.Window.AddingPictures(), 30000);
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList{"dom.png"});
        QCOMPARE(s.State.FolderList.value(s.State.CurrentFolder - 1), QStringLiteral("Moje obrazki"));
        QCOMPARE(s.Window.LNazwaPliku->text(), QStringLiteral("dom"));

        // A work goes on being coloured: its fills are on the canvas.
        s.Window.ImPodObrazMouseDown(Qt::LeftButton, QPoint(290, 260));
        s.Window.Works.SaveAndWait();
        const QImage coloured = s.Window.Canvas.Bitmap();
        s.Window.OpenAddedPictures({Dir.filePath(QStringLiteral("Obrazki/Bajki/smok.png"))});
        s.Window.OpenAddedPictures({Dir.filePath(QStringLiteral("Obrazki/Moje prace/dom.png"))});
        QVERIFY(!s.Window.AddingPictures());
        QCOMPARE(s.State.FolderList.value(s.State.CurrentFolder - 1), QStringLiteral("Moje prace"));
        QCOMPARE(s.Window.Canvas.Bitmap(), coloured);
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList{"dom.png"});
    }

    // With asking on, the parent says first: "Nie" adds nothing, "Tak" adds
    // the file's pages. The question names the file, its pages and the folder.
    void askedBeforeAdding_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("pages");
        const QString asked = QStringLiteral("Dodać plik „%1” (%2) do folderu „Moje obrazki” biblioteki obrazków?");
        QTest::newRow("a picture, no") << "dom.png" << false << asked.arg("dom.png", "1 strona") << QStringList();
        QTest::newRow("a picture, yes") << "dom.png" << true << asked.arg("dom.png", "1 strona") << QStringList{"dom.png"};
        QTest::newRow("a JPEG, no") << "dom.jpg" << false << asked.arg("dom.jpg", "1 strona") << QStringList();
        QTest::newRow("a document, no") << "strony.pdf" << false << asked.arg("strony.pdf", "3 strony") << QStringList();
        QTest::newRow("a document, yes") << "strony.pdf" << true << asked.arg("strony.pdf", "3 strony")
                                         << QStringList{"strony 1.png", "strony 2.png", "strony 3.png"};
    }
    void askedBeforeAdding()
    {
        QFETCH(QString, file);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        QFETCH(QStringList, pages);
        QVERIFY(Write(Dir.filePath(QStringLiteral("strony.pdf")), HousePdf(3)));
        QStringList asked;
        const QuestionFunction before = SetQuestionFunction([&](QWidget *, const QString &text, Answered answered) {
            asked << text;
            answered(yes);
        });
        const auto restore = qScopeGuard([&] { SetQuestionFunction(before); });
        Started s(Dir.path() + QLatin1Char('/'));
        s.Window.AskBeforeAdding = true;
        const QString caption = s.Window.LNazwaPliku->text();
        s.Window.OpenAddedPictures({Dir.filePath(file)});
        QTRY_VERIFY_WITH_TIMEOUT(!s.Window.AddingPictures(), 30000);
        QCOMPARE(asked, QStringList{question});
        const QString folder = Dir.filePath(QStringLiteral("Obrazki/Moje obrazki/"));
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), pages);
        // The first page is on the canvas, or the canvas is as it was.
        QCOMPARE(s.Window.LNazwaPliku->text(), pages.isEmpty() ? caption : QFileInfo(pages.first()).completeBaseName());
        if (!pages.isEmpty()) {
            QCOMPARE(s.State.FileList, pages);
            QCOMPARE(s.State.CurrentPicture, 1);
        }
        QCOMPARE(s.Window.windowTitle(), QStringLiteral("Barwiki 1.0"));
    }

    // A drag of text, not of files, is not taken.
    void dragOfTextRefused()
    {
        Started s(Dir.path() + QLatin1Char('/'));
        QMimeData text;
        text.setText(QStringLiteral("kot"));
        QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QApplication::sendEvent(&s.Window, &enter);
        QVERIFY(!enter.isAccepted());
    }

    void cleanup() { QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join(QLatin1Char('\n')))); }
};

QTEST_MAIN(TestDropPictures)
#include "tst_droppictures.moc"
