// ILockable: something that can be locked with a time limit and unlocked.
#ifndef QW_RUNTIME_ILOCKABLE_H
#define QW_RUNTIME_ILOCKABLE_H

class ILockable {
public:
    virtual ~ILockable() = default;
    // Timeout in microseconds: ULONG_MAX waits without limit, 0 tries once.
    virtual bool Lock(unsigned long timeout) = 0;
    virtual int Unlock() = 0;
};

#endif
