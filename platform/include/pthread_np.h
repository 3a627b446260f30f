// Non-portable thread call: yields the processor.
#ifndef QW_PLATFORM_PTHREAD_NP_H
#define QW_PLATFORM_PTHREAD_NP_H

#include <pthread.h>

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

int pthread_yield_np(void);

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
