#pragma once

// Shared by the fuzz targets: a check that stops the run with a readable
// line (libFuzzer then saves the input that broke it), and a folder of the
// process's own for targets that have to go through files.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                      \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, __FILE__,     \
                         __LINE__);                                                      \
            std::abort();                                                                \
        }                                                                                \
    } while (false)

// A temporary folder of this process, made on first use and removed at exit;
// ends with "/". On tmpfs where there is one, so the many small files cost
// no disk writes.
const QString &FuzzFolder();

// Writes bytes as the file at path, replacing it; aborts when that fails.
void FuzzWriteFile(const QString &path, const std::uint8_t *data, std::size_t size);

// Makes the Qt application object the image readers need for their plugins.
void FuzzStartQt();
