#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Barwiki 1.0"));

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Barwiki 1.0"));
    window.setFixedSize(800, 572);
    window.show();
    return app.exec();
}
