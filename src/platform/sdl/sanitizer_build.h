// Which sanitizer this build runs under: the system libraries below SDL are not built with
// them and need a word of their own.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define GUBBOS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GUBBOS_ASAN 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define GUBBOS_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GUBBOS_TSAN 1
#endif
#endif
