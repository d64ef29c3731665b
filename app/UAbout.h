#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <functional>

class FocusMark;
class Hotspot;
class KeyboardUse;
class PictureBox;
struct ProgramState;

// The about window: a small borderless picture window shown modally. One
// hotspot opens the help document beside the program in the desktop's
// browser, the other closes the window.
class TFAbout : public QDialog
{
    Q_OBJECT
public:
    // The program folder is read from the state's ExeDir at each click, so the
    // window may be created before the start-up sequence has set it.
    explicit TFAbout(ProgramState &state, QWidget *parent = nullptr);
    // Without a state the program folder is the executable's own folder.
    explicit TFAbout(QWidget *parent = nullptr);

    // HelpDir + "index.htm"; before the start-up sequence has set HelpDir,
    // pomoc/index.htm in the data folder of ExeDir (or of the executable's
    // folder while ExeDir is unset).
    QString HelpDocumentPath() const;

    // Handlers.
    void LOpenHelpClick();
    void LCloseAboutClick();

    // Controls, named as in the layout; public so tests can press them.
    PictureBox *Image1 = nullptr;
    Hotspot *LOpenHelp = nullptr;
    Hotspot *LCloseAbout = nullptr;

    // The size of the screen the window is centred on; the primary screen's
    // unless a test sets another.
    std::function<QSize()> ScreenSize;
    // Opens a local document with the desktop's program for it; tests record
    // the calls instead.
    std::function<void(const QString &path)> OpenDocument;

    void setVisible(bool visible) override;

    // The keyboard's mark, shown as in the main window.
    void SetKeyboardUse(KeyboardUse *keys);
    FocusMark *Mark = nullptr;

private:
    void CreateControls();

    const ProgramState *State = nullptr;
    bool Placed = false;
};
