// The whole exception family in one include: AQWException and its five fixed-code kinds.
#ifndef QW_FOUNDATION_AQWEXCEPTIONS_H
#define QW_FOUNDATION_AQWEXCEPTIONS_H

#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWException.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"
#include "foundation/AQWTimeoutException.h"

#endif
