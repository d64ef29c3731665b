/*
 * Rethrows a captured exception so that the first matching handler picks its words; unrecognised
 * ones are logged and share the general text at the end.
 */
#include "common/Failure.h"

#include "common/BarwikiError.h"
#include "common/Texts.h"

#include <cstdio>
#include <new>

QString FailureText(const std::exception_ptr &failure, FailureWording wording)
{
    const bool sentence = wording == FailureWording::Sentence;
    try {
        // The pointer must not be null: rethrowing a null one is undefined behaviour.
        std::rethrow_exception(failure);
    } catch (const BarwikiError &error) {
        // Must stay ahead of std::exception, its base, which would otherwise catch it and lose the
        // Polish message.
        return error.message();
    } catch (const std::bad_alloc &) {
        return sentence ? Texts::OutOfMemory : Texts::CauseOutOfMemory;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "barwiki: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "barwiki: a failure that is no std::exception\n");
    }
    return sentence ? Texts::UnexpectedError : Texts::CauseUnknown;
}
