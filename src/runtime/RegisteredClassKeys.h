// The keys of the classes that the library registers when it loads: the heuristics, the
// setting-value classes and the initialisation functions, each table in registration order.
#ifndef QW_RUNTIME_REGISTEREDCLASSKEYS_H
#define QW_RUNTIME_REGISTEREDCLASSKEYS_H

#include <cstddef>

constexpr std::size_t kHeuristicClassKeyCount = 34;
constexpr std::size_t kSettingValueClassKeyCount = 10;
constexpr std::size_t kInitFunctionClassKeyCount = 4;

extern char const* const kHeuristicClassKeys[kHeuristicClassKeyCount];
extern char const* const kSettingValueClassKeys[kSettingValueClassKeyCount];
extern char const* const kInitFunctionClassKeys[kInitFunctionClassKeyCount];

#endif
