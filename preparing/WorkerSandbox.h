#pragma once

#include <QStringList>

#include <cstdint>

// Locking the preparing worker down, with the kernel's own mechanisms, once
// its libraries are loaded: from then on it can only compute, read the
// descriptors it holds, and read the folders named (fonts and their
// configuration, the installed libraries). Each mechanism the kernel lacks
// is left out; the flags say which took hold.
//
//   limits    address space (WorkerAddressSpace), processor time, no core
//             file, no file written (setrlimit)
//   Landlock  no file opened but for reading under the folders named, no
//             file made, written, removed or renamed anywhere; on newer
//             kernels also no TCP connection and no signal or abstract
//             socket outside the worker
//   seccomp   no socket, no new process or program, no tracing, mounting,
//             namespaces or keys, no signal but to itself, no file opened
//             for writing (libseccomp)
enum SandboxFlag : std::uint32_t {
    SandboxSeccomp = 1u << 0,
    SandboxLandlockFiles = 1u << 1,
    SandboxLandlockNetwork = 1u << 2,
    SandboxLandlockScopes = 1u << 3,
};

// Enough for a 64-megapixel picture's decoding and its page, with the
// libraries mapped; a file that needs more fails to allocate.
inline constexpr std::uint64_t WorkerAddressSpace = std::uint64_t(1) << 30;

// Whether this is the sanitizer build (AddressSanitizer). Its runtime keeps
// terabytes of address space for its shadow memory, so that build's worker
// goes without the memory limit; and LeakSanitizer's check at the end of a
// process needs calls the sandbox refuses, so the worker is started without
// it (the same preparing code is leak-checked in the tests that run it in
// their own process).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool SanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool SanitizedBuild = true;
#else
inline constexpr bool SanitizedBuild = false;
#endif
#else
inline constexpr bool SanitizedBuild = false;
#endif

// The resource limits, set first, before the libraries start: processor
// time in seconds (the kernel's backstop behind the program's own clock).
void LimitWorker(unsigned cpuSeconds);

// Landlock and seccomp. Returns the SandboxFlag bits in force.
std::uint32_t LockDownWorker(const QStringList &readableFolders);
