#include "app/UAbout.h"

#include "app/DesktopDocument.h"
#include "common/ProgramState.h"
#include "common/Texts.h"
#include "layout/ArtworkNames.h"
#include "layout/Layout.h"
#include "library/LibraryLocation.h"
#include "widgets/Controls.h"
#include "widgets/ErrorBox.h"
#include "widgets/Keyboard.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <algorithm>

namespace A = Layout::About;

TFAbout::TFAbout(ProgramState &state, QWidget *parent) : TFAbout(parent)
{
    State = &state;
}

TFAbout::TFAbout(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FAbout"));
    // Never shown in the window, but a task switcher may list it.
    setWindowTitle(Texts::AppTitle);
    setFixedSize(A::ClientSize);
    ScreenSize = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry().size() : QSize();
    };
    OpenDocument = [this](const QString &path) {
        OpenDocumentOnDesktop(path, this, [this, path] {
            // The about window may be closed by then; the box then belongs
            // to the main window.
            ShowErrorBox(isVisible() ? this : parentWidget(), Texts::CannotOpenHelp.arg(path));
        });
    };
    CreateControls();
}

void TFAbout::CreateControls()
{
    // The picture is 250 x 250; the window shows its top-left 248 x 247.
    Image1 = new PictureBox(this, QRect(QPoint(0, 0), A::ClientSize));
    Image1->setArtwork(QString::fromLatin1(ArtworkNames::About));

    LOpenHelp = new Hotspot(this, A::LOpenHelp, Qt::PointingHandCursor);
    connect(LOpenHelp, &Hotspot::clicked, this,
            [this] { Guarded(this, [this] { LOpenHelpClick(); }); });
    LCloseAbout = new Hotspot(this, A::LCloseAbout, Qt::PointingHandCursor);
    connect(LCloseAbout, &Hotspot::clicked, this,
            [this] { Guarded(this, [this] { LCloseAboutClick(); }); });
    setAccessibleName(Texts::AccessibleAbout);
    Image1->setAccessibleName(Texts::AccessibleAboutPicture);
    LOpenHelp->setAccessibleName(Texts::AccessibleOpenHelp);
    LCloseAbout->setAccessibleName(Texts::AccessibleCloseAbout);
    // Tab between the two; Enter or Space presses, Escape closes.
    LOpenHelp->setFocusPolicy(Qt::TabFocus);
    LCloseAbout->setFocusPolicy(Qt::TabFocus);
    setTabOrder(LOpenHelp, LCloseAbout);
}

void TFAbout::SetKeyboardUse(KeyboardUse *keys)
{
    Mark = new FocusMark(this, keys);
}

void TFAbout::setVisible(bool visible)
{
    // Centred on the screen at the first showing and left there: a window
    // that has been moved is not placed again by Qt, so later showings keep
    // this place wherever the main window is.
    if (visible && !Placed) {
        const QSize screen = ScreenSize ? ScreenSize() : QSize();
        move(CentredOnScreen(screen, A::ClientSize));
        Placed = true;
    }
    QDialog::setVisible(visible);
    if (visible && !focusWidget())
        LOpenHelp->setFocus(Qt::TabFocusReason);
}

QString TFAbout::HelpDocumentPath() const
{
    if (State && !State->HelpDir.isEmpty())
        return State->HelpDir + QStringLiteral("index.htm");
    // Before the start-up sequence has set ExeDir, the executable's folder is
    // the same place; a bare relative path would look in the working folder.
    const QString exeDir = State && !State->ExeDir.isEmpty()
                               ? State->ExeDir
                               : QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return DataFolder(exeDir) + QStringLiteral("pomoc/index.htm");
}

void TFAbout::LOpenHelpClick()
{
    // A missing document is not the program's to report, and the desktop is
    // not asked either, so that it shows no error of its own. The window stays
    // open; the browser runs on its own and is not waited for.
    const QString path = HelpDocumentPath();
    if (!QFileInfo(path).isFile())
        return;
    OpenDocument(path);
}

void TFAbout::LCloseAboutClick()
{
    reject();
}
