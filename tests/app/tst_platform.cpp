// Which window system the program asks Qt for, from its arguments and the
// environment it started in.

#include "app/Platform.h"

#include <QTest>

// Feeds ChosenPlatform made-up arguments and environment values and compares the platform string
// it returns; the real environment plays no part. An empty result means no request is made, either
// because nothing points to Wayland or because the user has already chosen. With signs of Wayland
// the result is "xcb;wayland" if an X display is named too, and "wayland" if not.
class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void chosenPlatform_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("qtPlatform");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("chosen");
        const QStringList plain{"barwiki"};
        QTest::newRow("X11 desktop") << plain << "" << "" << "x11" << ":0" << "";
        QTest::newRow("no desktop at all") << plain << "" << "" << "" << "" << "";
        QTest::newRow("Wayland with XWayland") << plain << "" << "wayland-0" << "wayland" << ":0"
                                               << "xcb;wayland";
        QTest::newRow("Wayland socket, no session type") << plain << "" << "wayland-0" << "" << ":1"
                                                         << "xcb;wayland";
        // The session type alone is enough, and the capital letter shows that its case does not
        // matter.
        QTest::newRow("Wayland session type, no socket name") << plain << "" << "" << "Wayland" << ":0"
                                                              << "xcb;wayland";
        // Without an X display xcb could not connect, so it is not offered.
        QTest::newRow("Wayland alone") << plain << "" << "wayland-0" << "wayland" << "" << "wayland";
        QTest::newRow("user chose Wayland in the environment")
            << plain << "wayland" << "wayland-0" << "wayland" << ":0" << "";
        QTest::newRow("user chose a platform on the command line")
            << QStringList{"barwiki", "-platform", "wayland"} << "" << "wayland-0" << "wayland" << ":0" << "";
        QTest::newRow("the option's long spelling")
            << QStringList{"barwiki", "--platform", "wayland"} << "" << "wayland-0" << "wayland" << ":0" << "";
        // The first argument is the program's own name and is skipped in the search for the
        // option.
        QTest::newRow("a program named like the option is no choice")
            << QStringList{"-platform"} << "" << "wayland-0" << "wayland" << ":0" << "xcb;wayland";
        QTest::newRow("other arguments are no choice")
            << QStringList{"barwiki", "xcb", "-style", "fusion"} << "" << "wayland-0" << "wayland" << ":0"
            << "xcb;wayland";
    }
    void chosenPlatform()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, qtPlatform);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, sessionType);
        QFETCH(QString, display);
        QFETCH(QString, chosen);
        // The four values share one type, so a swapped pair would still compile; keep their order.
        QCOMPARE(ChosenPlatform(arguments, {qtPlatform, waylandDisplay, sessionType, display}), chosen);
    }
};

// No application object is needed, since a plain function is tested.
QTEST_APPLESS_MAIN(TestPlatform)
#include "tst_platform.moc"
