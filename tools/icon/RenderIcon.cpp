// Build-time tool that renders the program's scalable icon to the PNG sizes
// of the hicolor icon theme.
// Usage: barwiki_render_icon <icon.svg> <output folder> <size>...
// Writes <output folder>/<n>x<n>/apps/barwiki.png for every size n.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// Parses the SVG once and draws it afresh for every size, so small icons come from the vector
// shapes, not from a shrunken bitmap. Sizes are handled in argument order; the first bad one or
// failed write ends the run, and files already written stay.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <icon.svg> <output folder> <size>...\n", argv[0]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "barwiki_render_icon: %s is not a valid SVG picture\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&ok);
        // Text such as "48px" leaves ok false; 16 and 1024 themselves pass.
        if (!ok || size < 16 || size > 1024) {
            std::fprintf(stderr, "barwiki_render_icon: not an icon size: %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show wherever the drawing leaves
        // gaps.
        image.fill(Qt::transparent);
        {
            // The block ends the painter before the image is converted and saved.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            renderer.render(&p, QRectF(0, 0, size, size));
        }
        // Both %1 take the same value: 48 gives "48x48/apps".
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = out.filePath(folder + QStringLiteral("/barwiki.png"));
        // The folder must come first, as save() creates none; mkpath also succeeds when it already
        // exists.
        if (!out.mkpath(folder)
            || !image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
            std::fprintf(stderr, "barwiki_render_icon: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
