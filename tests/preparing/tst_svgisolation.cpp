// SVG drawings draw only what they hold. A drawing that names a file outside
// itself (an image by path or file: URL, an entity, a style sheet) is drawn as
// if the name were not there, and one that names a pipe or a device does not
// wait for it; a picture held inside the drawing as a data: URI still draws.

#include "common/BarwikiError.h"
#include "preparing/PrepareFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// A square of ink at the right of the drawing, where each row puts what it
// names: drawn, it changes the page.
const QString Place = QStringLiteral(R"(x="110" y="10" width="80" height="80")");

// The drawing: a frame at the left, and what the row adds. Drawings made by
// hand often use the xlink prefix without declaring it; Qt SVG draws them.
QByteArray Drawing(const QString &head, const QString &body, bool xlinkDeclared = true)
{
    const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" ");
    const QString xlink = QStringLiteral("xmlns:xlink=\"http://www.w3.org/1999/xlink\" ");
    const QString frame = QStringLiteral("width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">"
                                         "<rect x=\"10\" y=\"10\" width=\"80\" height=\"80\" "
                                         "fill=\"none\" stroke=\"black\" stroke-width=\"4\"/>");
    return (head + svg + (xlinkDeclared ? xlink : QString()) + frame + body + QStringLiteral("</svg>"))
        .toUtf8();
}

QByteArray BlackPng()
{
    QImage black(40, 40, QImage::Format_RGB32);
    black.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    black.save(&buffer, "png");
    return bytes;
}

QImage Page(const QString &path)
{
    const std::vector<PreparedPage> pages = PrepareFile(path);
    return pages.size() == 1 ? pages[0].Page : QImage();
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestSvgIsolation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void outsideNamesDrawNothing_data();
    void outsideNamesDrawNothing();
    void undeclaredPrefix_data();
    void undeclaredPrefix();

private:
    QTemporaryDir Dir;
    QString Previous;
};

void TestSvgIsolation::initTestCase()
{
    QVERIFY(Dir.isValid());
    Write(Dir.filePath(QStringLiteral("private.png")), BlackPng());
    Write(Dir.filePath(QStringLiteral("style.css")), ".box { stroke: black; stroke-width: 8 }\n");
    // An entity's text: a picture held inside, which would draw if read.
    Write(Dir.filePath(QStringLiteral("part.xml")),
          (QStringLiteral("<image ") + Place + QStringLiteral(" xlink:href=\"data:image/png;base64,")
           + QString::fromLatin1(BlackPng().toBase64()) + QStringLiteral("\"/>"))
              .toUtf8());
    QCOMPARE(::mkfifo(QFile::encodeName(Dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    // Relative names are resolved from the working folder.
    Previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(Dir.path()));
}

void TestSvgIsolation::cleanupTestCase()
{
    QDir::setCurrent(Previous);
}

void TestSvgIsolation::outsideNamesDrawNothing_data()
{
    const QString picture = Dir.filePath(QStringLiteral("private.png"));
    const QString pipe = Dir.filePath(QStringLiteral("pipe"));
    const QString css = Dir.filePath(QStringLiteral("style.css"));
    const QString image = QStringLiteral("<image ") + Place + QStringLiteral(" xlink:href=\"%1\"/>");
    const QString box = QStringLiteral("<rect class=\"box\" ") + Place + QStringLiteral(" fill=\"none\"/>");
    const QString inside = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(BlackPng().toBase64());
    const QString svgInside = QStringLiteral("data:image/svg+xml;base64,")
        + QString::fromLatin1(Drawing(QString(), image.arg(picture)).toBase64());

    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("drawn");   // what the row names is drawn
    QTest::newRow("absolute path") << QString() << image.arg(picture) << false;
    QTest::newRow("relative path") << QString() << image.arg(QStringLiteral("private.png")) << false;
    QTest::newRow("SVG 2 href") << QString()
        << QStringLiteral("<image ") + Place + QStringLiteral(" href=\"private.png\"/>") << false;
    QTest::newRow("file: URL") << QString() << image.arg(QStringLiteral("file://") + picture) << false;
    QTest::newRow("pipe") << QString() << image.arg(pipe) << false;
    QTest::newRow("device") << QString() << image.arg(QStringLiteral("/dev/zero")) << false;
    QTest::newRow("entity holding a path")
        << QStringLiteral("<!DOCTYPE svg [<!ENTITY picture \"%1\">]>").arg(picture)
        << image.arg(QStringLiteral("&picture;")) << false;
    QTest::newRow("entity naming a file")
        << QStringLiteral("<!DOCTYPE svg [<!ENTITY part SYSTEM \"%1\">]>")
               .arg(Dir.filePath(QStringLiteral("part.xml")))
        << QStringLiteral("&part;") << false;
    QTest::newRow("style sheet")
        << QStringLiteral("<?xml-stylesheet type=\"text/css\" href=\"%1\"?>").arg(css) << box << false;
    QTest::newRow("style sheet that is a pipe")
        << QStringLiteral("<?xml-stylesheet type=\"text/css\" href=\"%1\"?>").arg(pipe) << box << false;
    QTest::newRow("@import") << QString()
        << QStringLiteral("<style>@import url(\"%1\");</style>").arg(css) + box << false;
    QTest::newRow("SVG inside naming a file") << QString() << image.arg(svgInside) << false;
    QTest::newRow("picture inside") << QString() << image.arg(inside) << true;
}

void TestSvgIsolation::outsideNamesDrawNothing()
{
    QFETCH(QString, head);
    QFETCH(QString, body);
    QFETCH(bool, drawn);
    const QString plain = Dir.filePath(QStringLiteral("plain.svg"));
    const QString named = Dir.filePath(QStringLiteral("named.svg"));
    Write(plain, Drawing(QString(), QString()));
    Write(named, Drawing(head, body));
    try {
        const QImage without = Page(plain);
        const QImage with = Page(named);
        QVERIFY(!without.isNull());
        QVERIFY(!with.isNull());
        QCOMPARE(with != without, drawn);
    } catch (const BarwikiError &e) {
        QFAIL(qPrintable(e.message()));
    }
}

void TestSvgIsolation::undeclaredPrefix_data()
{
    const QString image = QStringLiteral("<image ") + Place + QStringLiteral(" xlink:href=\"%1\"/>");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("absolute path") << image.arg(Dir.filePath(QStringLiteral("private.png"))) << false;
    QTest::newRow("picture inside")
        << image.arg(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(BlackPng().toBase64()))
        << true;
}

void TestSvgIsolation::undeclaredPrefix()
{
    QFETCH(QString, body);
    QFETCH(bool, drawn);
    const QString plain = Dir.filePath(QStringLiteral("plain.svg"));
    const QString named = Dir.filePath(QStringLiteral("named.svg"));
    Write(plain, Drawing(QString(), QString(), false));
    Write(named, Drawing(QString(), body, false));
    try {
        const QImage without = Page(plain);
        const QImage with = Page(named);
        QVERIFY(!without.isNull());
        QVERIFY(!with.isNull());
        QCOMPARE(with != without, drawn);
    } catch (const BarwikiError &e) {
        QFAIL(qPrintable(e.message()));
    }
}

QTEST_MAIN(TestSvgIsolation)
#include "tst_svgisolation.moc"
