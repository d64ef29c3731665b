#pragma once

#include <QString>
#include <array>
#include <cstdint>

// The line cipher of the settings file. A line of text is enciphered with a
// key derived from a built-in pass phrase and written as one unbroken run of
// standard Base64 ("=" padded); decoding reverses it. Nothing here throws:
// any failure, a damaged line included, gives the empty text.
//
// Variant 0, the only one this program uses, is Blowfish in ECB mode with
// the 128-bit key. Each complete 8-byte block of the text is enciphered by
// itself; one final block always follows, holding the n mod 8 remaining bytes,
// zero bytes, and the count n mod 8 as its last byte. A text of 0 to 7 bytes
// thus becomes 12 Base64 characters, 8 to 15 bytes 24 characters.

// Selects cipher and mode. Variants 1 to 7 (Blowfish CBC, DES, two-key triple
// DES, AES) are not provided and, like any other number, give the empty text.
inline constexpr std::uint8_t CipherVariant = 0;

// The built-in pass phrase, 22 characters, set when the program is built
// (CMake cache variable BARWIKI_PASS_PHRASE).
extern const char PassPhrase[];

// Keys derived from a pass phrase: the SHA-256 digest of its UTF-8 bytes,
// cut to 8, 16, 24 and 32 bytes. Only Key128 is used by variant 0.
struct CipherKeys
{
    std::array<std::uint8_t, 8> Key64{};
    std::array<std::uint8_t, 16> Key128{};
    std::array<std::uint8_t, 24> Key192{};
    std::array<std::uint8_t, 32> Key256{};
};

// The keys are computed again for every call and live only in that call.
CipherKeys DeriveKeys(const QString &passPhrase);

// Text to enciphered Base64 and back, with an explicit variant and pass
// phrase. Texts are taken as UTF-8 bytes (the program only stores ASCII).
QString Encipher(const QString &text, std::uint8_t variant, const QString &passPhrase);
QString Decipher(const QString &base64, std::uint8_t variant, const QString &passPhrase);

// Encipher / Decipher with CipherVariant and PassPhrase.
QString EncodeLine(const QString &text);
QString DecodeLine(const QString &line);
