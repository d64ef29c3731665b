#include "settings/UKodowanie.h"

#include <QByteArray>

#include <botan/block_cipher.h>
#include <botan/hash.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#ifndef BARWIKI_PASS_PHRASE
#error "BARWIKI_PASS_PHRASE must be defined by the build"
#endif

const char PassPhrase[] = BARWIKI_PASS_PHRASE;
static_assert(sizeof(PassPhrase) == 22 + 1, "the pass phrase must be 22 characters");

namespace {

constexpr std::size_t BlockSize = 8;

template <std::size_t N>
void CutKey(const std::vector<std::uint8_t> &digest, std::array<std::uint8_t, N> &key)
{
    std::copy_n(digest.begin(), N, key.begin());
}

std::unique_ptr<Botan::BlockCipher> Blowfish(const CipherKeys &keys)
{
    auto cipher = Botan::BlockCipher::create_or_throw("Blowfish");
    cipher->set_key(keys.Key128.data(), keys.Key128.size());
    return cipher;
}

bool IsBase64Letter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')
        || (u >= u'0' && u <= u'9') || u == u'+' || u == u'/';
}

// Complete groups of four alphabet characters; "=" only as the padding of the
// last group ("xxx=" or "xx=="). Qt's own decoder is more forgiving (it takes
// missing padding), so the form is checked here first.
bool IsStrictBase64(const QString &text)
{
    const qsizetype size = text.size();
    if (size % 4 != 0)
        return false;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (IsBase64Letter(c))
            continue;
        if (c != u'=')
            return false;
        // "=" may stand only in the last two places, and once it starts
        // every following character must be "=" as well.
        if (i < size - 2)
            return false;
        if (i == size - 2 && text.at(size - 1) != u'=')
            return false;
    }
    return true;
}

QString EncipherBlowfishEcb(const QByteArray &plain, const CipherKeys &keys)
{
    const std::size_t n = static_cast<std::size_t>(plain.size());
    const std::size_t whole = n / BlockSize;
    const std::size_t remainder = n % BlockSize;

    // Complete blocks, then the final block: remaining bytes, zeros, count.
    std::vector<std::uint8_t> data(plain.cbegin(), plain.cend());
    data.resize((whole + 1) * BlockSize, 0);
    data[data.size() - 1] = static_cast<std::uint8_t>(remainder);

    Blowfish(keys)->encrypt_n(data.data(), data.data(), whole + 1);

    const QByteArray bytes(reinterpret_cast<const char *>(data.data()),
                           static_cast<qsizetype>(data.size()));
    return QString::fromLatin1(bytes.toBase64());
}

QString DecipherBlowfishEcb(const QString &base64, const CipherKeys &keys)
{
    if (!IsStrictBase64(base64))
        return {};
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    const std::size_t blocks = static_cast<std::size_t>(bytes.size()) / BlockSize;
    if (blocks == 0)
        return {};

    // Bytes after the last complete block are ignored.
    std::vector<std::uint8_t> data(blocks * BlockSize);
    std::memcpy(data.data(), bytes.constData(), data.size());
    Blowfish(keys)->decrypt_n(data.data(), data.data(), blocks);

    const std::uint8_t count = data.back();
    if (count >= BlockSize)
        return {};
    const std::size_t length = (blocks - 1) * BlockSize + count;
    return QString::fromUtf8(reinterpret_cast<const char *>(data.data()),
                             static_cast<qsizetype>(length));
}

} // namespace

CipherKeys DeriveKeys(const QString &passPhrase)
{
    const QByteArray phrase = passPhrase.toUtf8();
    auto sha256 = Botan::HashFunction::create_or_throw("SHA-256");
    sha256->update(reinterpret_cast<const std::uint8_t *>(phrase.constData()),
                   static_cast<std::size_t>(phrase.size()));
    const std::vector<std::uint8_t> digest = sha256->final_stdvec();

    CipherKeys keys;
    CutKey(digest, keys.Key64);
    CutKey(digest, keys.Key128);
    CutKey(digest, keys.Key192);
    CutKey(digest, keys.Key256);
    return keys;
}

QString Encipher(const QString &text, std::uint8_t variant, const QString &passPhrase)
{
    try {
        const CipherKeys keys = DeriveKeys(passPhrase);
        if (variant == 0)
            return EncipherBlowfishEcb(text.toUtf8(), keys);
    } catch (...) {
        // A failure of the cipher library gives the empty text, like a
        // damaged line; the callers tell success only by the text.
    }
    return {};
}

QString Decipher(const QString &base64, std::uint8_t variant, const QString &passPhrase)
{
    try {
        const CipherKeys keys = DeriveKeys(passPhrase);
        if (variant == 0)
            return DecipherBlowfishEcb(base64, keys);
    } catch (...) {
    }
    return {};
}

QString EncodeLine(const QString &text)
{
    return Encipher(text, CipherVariant, QString::fromUtf8(PassPhrase));
}

QString DecodeLine(const QString &line)
{
    return Decipher(line, CipherVariant, QString::fromUtf8(PassPhrase));
}
