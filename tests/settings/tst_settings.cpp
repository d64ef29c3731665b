/*
 * Tests the program's settings from a single enciphered line up to the whole file on disk. The
 * line tests send text through EncodeLine and DecodeLine, or through Encipher and Decipher with a
 * second pass phrase. The file tests prepare a temporary config folder, call LoadSettings, and
 * compare the ProgramState and the bytes left on disk. LoadSettings comes before SaveSettings
 * because it fills in the SettingsPath of the state that is saved. Expected files are built with
 * EncodeLine itself, so only the fixed lines in knownLine pin the stored form independently.
 */
#include "common/BarwikiError.h"
#include "common/ProgramState.h"
#include "common/Texts.h"
#include "settings/UIni.h"
#include "settings/UKodowanie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <botan/block_cipher.h>

// After Botan: <sys/mount.h> defines a BLOCK_SIZE macro that Botan's headers use as a name.
#include "tests/FullDisk.h"

#include <array>
#include <optional>

namespace {

// Each value is a way to make the settings file unusable. PlaceObstacle builds it on disk, and the
// start-up and save tests run through the same four.
enum class Obstacle {
    ConfigParentIsFile, // the config folder cannot be created
    MakerIsFile,        // NovApp is a file
    SettingsIsFolder,   // Barwiki.ini is a folder
    Unreadable,         // Barwiki.ini cannot be read
};

// Another pass phrase than the built-in one, for lines "written elsewhere".
const QString OtherPhrase = QStringLiteral("Inna fraza do testow!!");

// Latin-1 loses nothing here, since an encoded line holds only Base64 characters.
QByteArray FileLine(const QString &text)
{
    return EncodeLine(text).toLatin1();
}

// The file the program writes for a mode.
QByteArray StandardFile(int mode)
{
    // The marker and a one-digit mode each fit one cipher block, so each line is 12 characters and
    // the file is 2 * (12 + 2) = 28 bytes.
    return FileLine(AppShortName) + "\r\n" + FileLine(QString::number(mode)) + "\r\n";
}

// A file that cannot be opened reads as empty. The contents expected by the callers are not empty,
// so a missing file still fails their comparison.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A failed check here leaves only this helper, so the calling test goes on with the failure
// already recorded.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The path is spelled out instead of taken from the program, so a change of location there makes
// these tests fail.
QString SettingsFileIn(const QString &configFolder)
{
    return configFolder + QStringLiteral("/NovApp/Barwiki/Barwiki.ini");
}

// One 8-byte block enciphered with the key of a pass phrase, as Base64.
QString EncipheredBlock(std::array<std::uint8_t, 8> block, const QString &passPhrase)
{
    // Goes past Encipher on purpose, because Encipher picks the count byte itself and these tests
    // need impossible ones. The cipher takes the 16-byte key, and set_key has to come before
    // encrypt.
    const CipherKeys keys = DeriveKeys(passPhrase);
    auto cipher = Botan::BlockCipher::create_or_throw("Blowfish");
    cipher->set_key(keys.Key128.data(), keys.Key128.size());
    // Enciphers in place. The block was passed by value, so the caller's bytes stay as they were.
    cipher->encrypt(block.data());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(block.data()), 8).toBase64());
}

} // namespace

// QTest stores column values as meta types, so both types have to be declared before a data
// function uses them. The macro has to stand outside every namespace.
Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(Obstacle)

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void lineRoundTrip_data();
    void lineRoundTrip();
    void linesDependOnPassPhrase();
    void keysAreDigestPrefixes();
    void knownLine();
    void damagedLines_data();
    void damagedLines();
    void craftedBlocks();
    void unsupportedVariants();

    void startUp_data();
    void startUp();
    void firstStartCreatesFolders();
    void writtenFileBytes();
    void saveAndRestore_data();
    void saveAndRestore();
    void saveReplacesWholeFile_data();
    void saveReplacesWholeFile();
    void startUpFailures_data();
    void startUpFailures();
    void saveFailures_data();
    void saveFailures();
    void saveOnFullDisk();
    void linkedSettingsFileFollowed();
    void defaultConfigFolder();
    void readEncodedNumber_data();
    void readEncodedNumber();
};

// ---------------------------------------------------------------- line cipher

void TestSettings::lineRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lineLength");
    QTest::addColumn<QString>("ending");

    // 0..7 bytes: one block, 8 bytes, 12 characters "...=".
    // 8..15 bytes: two blocks, 16 bytes, 24 characters "...==".
    // 16..23 bytes: three blocks, 24 bytes, 32 characters with no padding.
    const QString source = QStringLiteral("Barwiki 0123456789 -+/=");
    // The last byte of the last block counts the text bytes in that block, at most 7. With n = 7
    // text and count fill one block; with n = 8 the text fills a block alone and a second one is
    // needed for the count, so the length jumps from 12 to 24.
    for (int n = 0; n <= 20; ++n) {
        const int length = n < 8 ? 12 : n < 16 ? 24 : 32;
        const QString ending = n < 8 ? QStringLiteral("=") : n < 16 ? QStringLiteral("==") : QString();
        QTest::addRow("%d characters", n) << source.left(n) << length << ending;
    }
    QTest::newRow("marker") << AppShortName << 12 << QStringLiteral("=");
    // The longest int has 11 characters, so a stored mode takes two blocks at most.
    QTest::newRow("smallest int") << QStringLiteral("-2147483648") << 24 << QStringLiteral("==");
    // The explicit length 3 keeps the zero byte and the b after it. The row shows that the count
    // byte, not the first zero, marks where the text ends.
    QTest::newRow("zero bytes inside") << QString::fromLatin1("a\0b", 3) << 12 << QStringLiteral("=");
    // 7 bytes in UTF-8, so still one block.
    QTest::newRow("non-ASCII") << QStringLiteral("żółw") << 12 << QStringLiteral("=");
}

void TestSettings::lineRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(int, lineLength);
    QFETCH(QString, ending);

    const QString line = EncodeLine(text);
    QCOMPARE(line.size(), lineLength);
    QVERIFY(line.endsWith(ending));
    // Finds padding anywhere but at the end. When ending is empty the check before this one holds
    // for any line, so this one alone proves that a 32-character line has no padding.
    QVERIFY(!line.chopped(ending.size()).contains(u'='));
    for (QChar c : line)
        QVERIFY2(c.isLetterOrNumber() || c == u'+' || c == u'/' || c == u'=', qPrintable(line));

    QCOMPARE(DecodeLine(line), text);
    // ECB with a fixed key: the same line every time.
    QCOMPARE(EncodeLine(text), line);
}

void TestSettings::linesDependOnPassPhrase()
{
    const QString line = EncodeLine(AppShortName);
    const QString other = Encipher(AppShortName, 0, OtherPhrase);
    // Encipher reports failure with an empty string, which would also differ from line and let the
    // next check pass.
    QVERIFY(!other.isEmpty());
    QVERIFY(other != line);
    QCOMPARE(Decipher(other, 0, OtherPhrase), AppShortName);
    // Each line is read with the wrong phrase, in both directions. The result is not fixed: it may
    // be empty or garbage, only not the marker.
    QVERIFY(DecodeLine(other) != AppShortName);
    QVERIFY(Decipher(line, 0, OtherPhrase) != AppShortName);
}

void TestSettings::keysAreDigestPrefixes()
{
    // SHA-256 of "abc" (FIPS 180-2 example).
    const QByteArray digest = QByteArray::fromHex(
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const CipherKeys keys = DeriveKeys(QStringLiteral("abc"));
    // Generic because each of the four keys has its own array size.
    auto bytes = [](const auto &key) {
        return QByteArray(reinterpret_cast<const char *>(key.data()), qsizetype(key.size()));
    };
    // All four keys are cut from the start of one digest, 8, 16, 24 and 32 bytes long, so the
    // shorter ones are prefixes of the longer.
    QCOMPARE(bytes(keys.Key64), digest.left(8));
    QCOMPARE(bytes(keys.Key128), digest.left(16));
    QCOMPARE(bytes(keys.Key192), digest.left(24));
    QCOMPARE(bytes(keys.Key256), digest);
}

void TestSettings::knownLine()
{
    // Pins the stored form, so that files written by earlier builds stay
    // readable. Cross-checked with OpenSSL: Blowfish ECB, no padding, key =
    // first 16 bytes of SHA-256("Inna fraza do testow!!"), on the bytes
    // "Barwiki" 07 and "1" 00 00 00 00 00 00 01.
    QCOMPARE(Encipher(AppShortName, 0, OtherPhrase), QStringLiteral("myZKmXMgn+s="));
    QCOMPARE(Encipher(QStringLiteral("1"), 0, OtherPhrase), QStringLiteral("ifQxY2Xovto="));
}

void TestSettings::damagedLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("passPhrase");

    // EncodeLine uses the built-in phrase, so the rows that damage its lines have to be read with
    // that same phrase. Otherwise they would fail for the wrong key and not for the damage.
    const QString phrase = QString::fromUtf8(PassPhrase);
    const QString one = EncodeLine(QStringLiteral("1"));          // 12 characters
    const QString two = EncodeLine(QStringLiteral("Barwiki 1.0")); // 24 characters

    QTest::newRow("empty") << QString() << phrase;
    QTest::newRow("blank inside") << one.left(4) + u' ' + one.mid(4) << phrase;
    // Four blanks make 16 characters, still a multiple of four, so a check of the length alone
    // would let this line through.
    QTest::newRow("blank group inside") << one.left(4) + QStringLiteral("    ") + one.mid(4) << phrase;
    QTest::newRow("line break inside") << one.left(8) + QStringLiteral("\r\n") + one.mid(8) << phrase;
    QTest::newRow("line break at end") << one + u'\n' << phrase;
    QTest::newRow("URL-safe letter") << QString(one).replace(0, 1, u'-') << phrase;
    QTest::newRow("non-ASCII letter") << QString(one).replace(0, 1, u'ż') << phrase;
    QTest::newRow("= in the middle") << QString(two).replace(5, 1, u'=') << phrase;
    // 24 + 4 = 28 characters, again whole groups of four; only the position of the padding is
    // wrong.
    QTest::newRow("= group in the middle") << two.left(8) + QStringLiteral("====") + two.mid(8) << phrase;
    QTest::newRow("padding missing") << one.chopped(1) << phrase;
    // 24 + 2 = 26 characters. The two good blocks in front must not be returned on their own.
    QTest::newRow("incomplete group") << two + QStringLiteral("AB") << phrase;
    QTest::newRow("padding only") << QStringLiteral("====") << phrase;
    // Valid Base64, but 12 characters with two padding signs give 9 - 2 = 7 bytes, one short of a
    // block.
    QTest::newRow("7 bytes") << QStringLiteral("AAAAAAAAAA==") << phrase;
    // 8 characters with two padding signs give 6 - 2 = 4 bytes.
    QTest::newRow("4 bytes") << QStringLiteral("AAAAAA==") << phrase;

    // A block that deciphers correctly but whose count byte is out of range.
    QTest::newRow("count 8") << EncipheredBlock({'B', 'a', 'r', 'w', 'i', 'k', 'i', 8}, OtherPhrase) << OtherPhrase;
    QTest::newRow("count 9") << EncipheredBlock({'B', 'a', 'r', 'w', 'i', 'k', 'i', 9}, OtherPhrase) << OtherPhrase;
    // As a signed byte 255 is -1, which a check for "more than 7" alone would accept.
    QTest::newRow("count 255") << EncipheredBlock({0, 0, 0, 0, 0, 0, 0, 255}, OtherPhrase) << OtherPhrase;
}

void TestSettings::damagedLines()
{
    QFETCH(QString, line);
    QFETCH(QString, passPhrase);
    // Damage shows as an empty string and not as an exception. QString compares null and empty as
    // equal, so the test does not tell the two apart.
    QCOMPARE(Decipher(line, 0, passPhrase), QString());
}

void TestSettings::craftedBlocks()
{
    // The crafted block itself is sound: with count 7 it gives its 7 bytes.
    const QString block = EncipheredBlock({'B', 'a', 'r', 'w', 'i', 'k', 'i', 7}, OtherPhrase);
    // Guards the count rows of damagedLines: if EncipheredBlock used a wrong key or mode, those
    // rows would come out empty for that reason and prove nothing about the count.
    QCOMPARE(Decipher(block, 0, OtherPhrase), AppShortName);
    // Bytes after the last complete block are ignored: 9 bytes, 12 characters.
    const QByteArray nine = QByteArray::fromBase64(block.toLatin1()) + 'x';
    QCOMPARE(Decipher(QString::fromLatin1(nine.toBase64()), 0, OtherPhrase), AppShortName);
}

void TestSettings::unsupportedVariants()
{
    // A good line under variant 0, so an empty result below can come only from the variant number.
    const QString line = Encipher(AppShortName, 0, OtherPhrase);
    // Both directions refuse the variant with an empty string. The list holds ints, hence the
    // casts to the one-byte parameter.
    for (const int variant : {1, 7, 8, 255}) {
        QCOMPARE(Encipher(AppShortName, std::uint8_t(variant), OtherPhrase), QString());
        QCOMPARE(Decipher(line, std::uint8_t(variant), OtherPhrase), QString());
    }
}

// ---------------------------------------------------------------- settings file

void TestSettings::startUp_data()
{
    QTest::addColumn<std::optional<QByteArray>>("content"); // nullopt: no file
    QTest::addColumn<int>("fullScreen");
    QTest::addColumn<bool>("rewritten");

    const QByteArray marker = FileLine(AppShortName);
    const QByteArray one = FileLine(QStringLiteral("1"));
    const QByteArray crlf = "\r\n";
    const std::optional<QByteArray> none;

    // The first line decides whether a file is kept. When it does not decode to the exact marker,
    // the whole file is replaced by the standard one with mode 0, even if a good mode line
    // follows.
    QTest::newRow("no file") << none << 0 << true;
    QTest::newRow("empty file") << std::optional(QByteArray()) << 0 << true;
    QTest::newRow("only a line break") << std::optional(crlf) << 0 << true;
    QTest::newRow("marker in upper case")
        << std::optional(FileLine(QStringLiteral("BARWIKI")) + crlf + one + crlf) << 0 << true;
    // left(11) cuts the closing = from the 12-character line.
    QTest::newRow("marker damaged")
        << std::optional(marker.left(11) + crlf + one + crlf) << 0 << true;
    QTest::newRow("marker plain")
        << std::optional(QByteArray("Barwiki\r\n1\r\n")) << 0 << true;
    // Only the marker uses the other phrase. The mode line would decode to 1, yet the result is 0,
    // so the mode is not read without a valid marker.
    QTest::newRow("written under another pass phrase")
        << std::optional(Encipher(AppShortName, 0, OtherPhrase).toLatin1() + crlf + one + crlf)
        << 0 << true;

    // From here on the marker is good, so the file stays byte for byte as it was. A mode that is
    // missing or unreadable counts as 0 without being repaired on disk.
    QTest::newRow("marker only") << std::optional(marker + crlf) << 0 << false;
    QTest::newRow("marker only, no ending") << std::optional(marker) << 0 << false;
    QTest::newRow("mode damaged") << std::optional(marker + crlf + "xyz\r\n") << 0 << false;
    QTest::newRow("mode not a number")
        << std::optional(marker + crlf + FileLine(QStringLiteral("jeden")) + crlf) << 0 << false;
    QTest::newRow("mode empty text")
        << std::optional(marker + crlf + FileLine(QString()) + crlf) << 0 << false;
    QTest::newRow("windowed") << std::optional(StandardFile(0)) << 0 << false;
    QTest::newRow("full screen") << std::optional(StandardFile(1)) << 1 << false;
    // Modes other than 0 and 1 are passed on unchanged, neither clamped nor refused; the next row
    // shows the same for a negative one.
    QTest::newRow("mode 2") << std::optional(StandardFile(2)) << 2 << false;
    QTest::newRow("mode -1") << std::optional(StandardFile(-1)) << -1 << false;
    QTest::newRow("third line ignored")
        << std::optional(StandardFile(1) + FileLine(QStringLiteral("0")) + crlf) << 1 << false;
    // A lone CR ends a line as well as LF does, while CR LF counts as one ending: taken as two, it
    // would put a blank line before the mode and every standard file would read as 0.
    QTest::newRow("CR endings") << std::optional(marker + '\r' + one + '\r') << 1 << false;
    QTest::newRow("LF endings") << std::optional(marker + '\n' + one + '\n') << 1 << false;
    QTest::newRow("mixed endings, last without") << std::optional(marker + '\n' + one) << 1 << false;
    // Blank lines are counted. The empty line is the second one, so the 1 stands third and is
    // ignored.
    QTest::newRow("blank line before mode")
        << std::optional(marker + crlf + crlf + one + crlf) << 0 << false;
}

void TestSettings::startUp()
{
    QFETCH(std::optional<QByteArray>, content);
    QFETCH(int, fullScreen);
    QFETCH(bool, rewritten);

    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QString path = SettingsFileIn(config.path());
    if (content)
        WriteAll(path, *content);

    ProgramState state;
    state.FullScreen = 5; // whatever it held, start-up sets it
    LoadSettings(state, config.path());

    QCOMPARE(state.SettingsPath, path);
    QCOMPARE(state.FullScreen, fullScreen);
    // The dereference relies on the row without a file having rewritten set; a new row with
    // nullopt and false would have no content to compare.
    QCOMPARE(ReadAll(path), rewritten ? StandardFile(0) : *content);
}

void TestSettings::firstStartCreatesFolders()
{
    // A fresh account may not even have the config folder yet.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // Only the name is formed here. Unlike the other tests, the folder passed to LoadSettings does
    // not exist yet.
    const QString config = home.filePath(QStringLiteral(".config"));

    ProgramState state;
    LoadSettings(state, config);
    QVERIFY(QFileInfo(config + QStringLiteral("/NovApp")).isDir());
    QVERIFY(QFileInfo(config + QStringLiteral("/NovApp/Barwiki")).isDir());
    // Lists hidden entries too, so a temporary file left by the first write would show up.
    QCOMPARE(QDir(config + QStringLiteral("/NovApp/Barwiki")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{QStringLiteral("Barwiki.ini")});
    QCOMPARE(ReadAll(state.SettingsPath), StandardFile(0));
}

void TestSettings::writtenFileBytes()
{
    QTemporaryDir config;
    QVERIFY(config.isValid());
    ProgramState state;
    LoadSettings(state, config.path());
    state.FullScreen = 1;
    SaveSettings(state);

    const QByteArray bytes = ReadAll(state.SettingsPath);
    // Two lines of 12 characters, each with CR LF. They start at 0 and 14, which is where the loop
    // looks.
    QCOMPARE(bytes.size(), 28);
    for (const int start : {0, 14}) {
        const QByteArray line = bytes.mid(start, 12);
        QVERIFY2(!line.contains('\r') && !line.contains('\n'), bytes.constData());
        // Exactly one = at index 11, the padding of a single 8-byte block.
        QCOMPARE(line.at(11), '=');
        QCOMPARE(bytes.mid(start + 12, 2), QByteArray("\r\n"));
    }
    QCOMPARE(DecodeLine(QString::fromLatin1(bytes.left(12))), AppShortName);
    QCOMPARE(DecodeLine(QString::fromLatin1(bytes.mid(14, 12))), QStringLiteral("1"));
    // No temporary file left beside it.
    QCOMPARE(QFileInfo(state.SettingsPath).dir().entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Barwiki.ini")});
}

void TestSettings::saveAndRestore_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("windowed") << 0;
    QTest::newRow("full screen") << 1;
    QTest::newRow("other value") << 2;
}

void TestSettings::saveAndRestore()
{
    QFETCH(int, mode);
    QTemporaryDir config;
    QVERIFY(config.isValid());

    ProgramState first;
    LoadSettings(first, config.path());
    first.FullScreen = mode;
    SaveSettings(first);

    ProgramState next;
    // A value that no row uses, so a match below has to come from the file and not from what the
    // state held before.
    next.FullScreen = 9;
    LoadSettings(next, config.path());
    QCOMPARE(next.FullScreen, mode);
    QCOMPARE(ReadAll(next.SettingsPath), StandardFile(mode));
}

void TestSettings::saveReplacesWholeFile_data()
{
    QTest::addColumn<QByteArray>("content");
    // Each row is a file that start-up accepts but that differs from the form the program writes,
    // so it shows whether a save patches the old text or writes it anew.
    const QByteArray marker = FileLine(AppShortName);
    QTest::newRow("third line") << StandardFile(0) + FileLine(QStringLiteral("7")) + "\r\n";
    QTest::newRow("marker only") << marker + "\r\n";
    QTest::newRow("LF endings") << marker + '\n' + FileLine(QStringLiteral("0")) + '\n';
}

void TestSettings::saveReplacesWholeFile()
{
    QFETCH(QByteArray, content);
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QString path = SettingsFileIn(config.path());
    WriteAll(path, content);

    ProgramState state;
    LoadSettings(state, config.path());
    QCOMPARE(ReadAll(path), content); // valid: start-up leaves it alone
    state.FullScreen = 1;
    SaveSettings(state);
    // The extra line and the LF endings are gone: the old contents are not merged into the new
    // file.
    QCOMPARE(ReadAll(path), StandardFile(1));
}

namespace {

// Sets up the obstacle under a temporary folder and returns the config folder
// to use. Permission bits do not stop root, so the obstacles are made of
// wrong file kinds instead.
QString PlaceObstacle(const QTemporaryDir &root, Obstacle obstacle)
{
    const QString config = root.filePath(QStringLiteral("config"));
    switch (obstacle) {
    case Obstacle::ConfigParentIsFile:
        // The config folder is then asked for below a regular file, where no folder can be made.
        WriteAll(root.filePath(QStringLiteral("file")), "x");
        return root.filePath(QStringLiteral("file/config"));
    case Obstacle::MakerIsFile:
        // WriteAll makes the config folder itself, so only the next level, NovApp, is blocked.
        WriteAll(config + QStringLiteral("/NovApp"), "x");
        break;
    case Obstacle::SettingsIsFolder:
        // mkpath is given the file's own path, so its last part, Barwiki.ini, becomes a folder.
        QDir().mkpath(SettingsFileIn(config));
        break;
    case Obstacle::Unreadable:
        // Opens as a regular file, but reading fails (EIO) even for root;
        // writing through the link fails too, since /proc/self is no place
        // for a new file.
        QDir().mkpath(QFileInfo(SettingsFileIn(config)).absolutePath());
        // The first argument is the target, the second the link. Relies on Linux and its /proc.
        QFile::link(QStringLiteral("/proc/self/mem"), SettingsFileIn(config));
        break;
    }
    return config;
}

} // namespace

void TestSettings::startUpFailures_data()
{
    QTest::addColumn<Obstacle>("obstacle");
    QTest::newRow("config folder under a file") << Obstacle::ConfigParentIsFile;
    QTest::newRow("maker folder is a file") << Obstacle::MakerIsFile;
    QTest::newRow("settings file is a folder") << Obstacle::SettingsIsFolder;
    QTest::newRow("settings file unreadable") << Obstacle::Unreadable;
}

void TestSettings::startUpFailures()
{
    QFETCH(Obstacle, obstacle);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString config = PlaceObstacle(root, obstacle);

    ProgramState state;
    // Starts from 1 so that the 0 below shows start-up setting the mode even though it could read
    // no file.
    state.FullScreen = 1;
    LoadSettings(state, config); // must not throw
    QCOMPARE(state.FullScreen, 0);
    // The path is filled in even on failure, so a later save has a file to name in its error.
    QCOMPARE(state.SettingsPath, SettingsFileIn(config));
    // An unreadable file is left alone at start-up.
    if (obstacle == Obstacle::Unreadable)
        QVERIFY(QFileInfo(state.SettingsPath).isSymLink());
}

void TestSettings::saveFailures_data()
{
    // QTest calls this for saveFailures, so the column and rows are added to that test and both
    // tests cover the same obstacles.
    startUpFailures_data();
}

void TestSettings::saveFailures()
{
    QFETCH(Obstacle, obstacle);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString config = PlaceObstacle(root, obstacle);

    ProgramState state;
    // Gets past the obstacle without an error, as startUpFailures checks, so the exception below
    // comes from the save.
    LoadSettings(state, config);
    state.FullScreen = 1;
    try {
        SaveSettings(state);
        // QFAIL returns from the test and does not throw, so the handler below cannot mistake it
        // for the expected error.
        QFAIL("SaveSettings did not report the failure");
    } catch (const BarwikiError &error) {
        // The message has to name the file and open with the Polish text the user reads.
        QVERIFY2(error.message().contains(state.SettingsPath), qPrintable(error.message()));
        QVERIFY2(error.message().startsWith(QStringLiteral("Nie można zapisać pliku ustawień")),
                 qPrintable(error.message()));
    }
}

void TestSettings::saveOnFullDisk()
{
    FullDisk disk;
    SKIP_WITHOUT_FULL_DISK(disk);
    ProgramState state;
    LoadSettings(state, disk.path());
    state.FullScreen = 1;
    // Puts a good file with mode 1 in place while there is still room. The checks after the failed
    // save need something to compare with.
    SaveSettings(state);
    disk.fill();

    // Has to differ from the saved 1, or an overwritten file could not be told from an untouched
    // one.
    state.FullScreen = 0;
    try {
        SaveSettings(state);
        QFAIL("a write on a full disk was reported as done");
    } catch (const BarwikiError &error) {
        QVERIFY2(error.message().endsWith(Texts::CauseDiskFull), qPrintable(error.message()));
    }
    // A failed save must leave the earlier file whole. Emptying the old file before the new bytes
    // are stored would lose it here.
    QCOMPARE(ReadAll(state.SettingsPath), StandardFile(1));
    QCOMPARE(QFileInfo(state.SettingsPath).dir().entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Barwiki.ini")});
    // The next start still finds the last mode that was saved successfully, 1 and not 0.
    ProgramState next;
    LoadSettings(next, disk.path());
    QCOMPARE(next.FullScreen, 1);
}

// Dotfile managers keep the settings file as a link into their own folder;
// saving writes through the link and keeps it.
void TestSettings::linkedSettingsFileFollowed()
{
    QTemporaryDir config, dotfiles;
    const QString kept = dotfiles.filePath(QStringLiteral("Barwiki.ini"));
    WriteAll(kept, StandardFile(0));
    QVERIFY(QDir().mkpath(QFileInfo(SettingsFileIn(config.path())).absolutePath()));
    // The link is made before start-up, which reads the valid file through it and so has no reason
    // to write.
    QVERIFY(QFile::link(kept, SettingsFileIn(config.path())));

    ProgramState state;
    LoadSettings(state, config.path());
    state.FullScreen = 1;
    SaveSettings(state);
    // Replacing the link itself would leave a regular file here and mode 0 in the kept one; the
    // two checks together rule that out.
    QVERIFY(QFileInfo(state.SettingsPath).isSymLink());
    QCOMPARE(ReadAll(kept), StandardFile(1));
}

void TestSettings::defaultConfigFolder()
{
    // The plain LoadSettings uses the XDG config folder.
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // qgetenv gives an empty array both for an unset and for an empty variable, so a separate flag
    // is needed to restore the right one.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));

    ProgramState state;
    LoadSettings(state);

    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
    // The checks wait until the variable is restored, since a failed one returns at once and would
    // leave the changed folder to later tests.
    QCOMPARE(state.SettingsPath, SettingsFileIn(config.path()));
    QCOMPARE(ReadAll(state.SettingsPath), StandardFile(0));

    // With the config folder unknown, start-up goes on windowed and the
    // close hotspot reports that it cannot save.
    ProgramState unknown;
    unknown.FullScreen = 1;
    // An empty folder name stands for an unknown one. SettingsPath stays empty, and it is the save
    // that throws, not the start-up.
    LoadSettings(unknown, QString());
    QCOMPARE(unknown.FullScreen, 0);
    QVERIFY(unknown.SettingsPath.isEmpty());
    QVERIFY_THROWS_EXCEPTION(BarwikiError, SaveSettings(unknown));
}

void TestSettings::readEncodedNumber_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("number");

    const QString marker = EncodeLine(AppShortName);
    // Every number goes in as an enciphered line, so these rows test the decoding and the
    // conversion to int together.
    auto line = [](const char *text) { return EncodeLine(QString::fromLatin1(text)); };
    QTest::newRow("1") << QStringList{marker, line("1")} << 1 << 1;
    QTest::newRow("largest") << QStringList{marker, line("2147483647")} << 1 << 2147483647;
    // 2147483648 does not fit a 32-bit int, so the literal is formed as long long and narrowed
    // after the minus sign.
    QTest::newRow("smallest") << QStringList{marker, line("-2147483648")} << 1 << int(-2147483648LL);
    // One above the largest int gives 0 and does not wrap round to a negative mode.
    QTest::newRow("too large") << QStringList{marker, line("2147483648")} << 1 << 0;
    // Only plain decimal text counts. The 0x prefix is refused, and 1a is not read as 1.
    QTest::newRow("hex") << QStringList{marker, line("0x1")} << 1 << 0;
    QTest::newRow("trailing letter") << QStringList{marker, line("1a")} << 1 << 0;
    QTest::newRow("missing") << QStringList{marker} << 1 << 0;
    // An index before the first line or past the last gives 0 like an unreadable number, so
    // callers need not check the number of lines.
    QTest::newRow("negative index") << QStringList{line("3")} << -1 << 0;
    QTest::newRow("index 0") << QStringList{line("3")} << 0 << 3;
}

void TestSettings::readEncodedNumber()
{
    QFETCH(QStringList, lines);
    QFETCH(int, index);
    QFETCH(int, number);
    QCOMPARE(ReadEncodedNumber(index, lines), number);
}

// Runs without a graphical application, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
