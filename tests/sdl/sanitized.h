// Whether this build runs under a sanitizer: timings and CPU shares mean little there.
#pragma once

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define GUBBOS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define GUBBOS_SANITIZED 1
#endif
#endif
#ifndef GUBBOS_SANITIZED
#define GUBBOS_SANITIZED 0
#endif
