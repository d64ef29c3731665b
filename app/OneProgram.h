#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>

// One program per user: the first start listens on a socket in the user's
// runtime folder (private to the user); a later start hands its files (or
// only its wish to be seen) to the running program and ends, so that two
// windows never colour, and save, the same work. Only a connection from the
// same user is taken (the kernel's peer credentials), and only a bounded
// list of names.
class OneProgram : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Listening,    // this is the program: filesArrived() brings later starts' files
        HandedOver,   // a running program took the files: this start ends
        Alone,        // neither could be done (no runtime folder): runs on its own
    };

    // The socket and its lock live in `folder` (the runtime folder when empty).
    explicit OneProgram(const QString &folder = {}, QObject *parent = nullptr);
    ~OneProgram() override;

    // Hands the files (absolute names) to a running program, or becomes the
    // running program.
    Outcome Start(const QStringList &files);

signals:
    // A later start's files (perhaps none: then it only wants the window seen).
    void filesArrived(const QStringList &files);

private:
    bool HandOver(const QStringList &files);
    void TakeConnection();

    QString SocketPath;
    std::unique_ptr<QLockFile> Lock;
    QLocalServer Server;
};
