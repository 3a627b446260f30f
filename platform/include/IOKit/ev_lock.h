// IOKit spin-lock pair over a word: taken when ev_try_lock answers non-zero.
#ifndef QW_PLATFORM_IOKIT_EV_LOCK_H
#define QW_PLATFORM_IOKIT_EV_LOCK_H

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

int ev_try_lock(int volatile* word);
void ev_unlock(int volatile* word);

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
