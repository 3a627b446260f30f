// Test hooks of the solver: the attempts each cycle may spend in one search, and a count of
// the attempts made. Never included by library code.
#ifndef QW_ENGINE_SOLVERTESTING_H
#define QW_ENGINE_SOLVERTESTING_H

namespace qwengine::testing {

// The attempts per cycle and search from now on; Reset brings back the built-in budget.
void SetComponentAttemptBudget(unsigned long attempts);
void ResetComponentAttemptBudget();
unsigned long ComponentAttemptBudget();

// Every attempt (one order of a subset's defaults, tried and checked) since the last reset.
unsigned long ComponentAttemptCount();
void ResetComponentAttemptCount();

// With plain, cycles are searched without the model of their members: every subset in turn,
// every order of its defaults, as the search was before the model. The answers are the same.
void SetPlainComponentSearch(bool plain);

// With plain, the walks read every setting they reach in full, through the graph, and compare
// a default with the current value as values, as they did before they kept what they knew of
// the job. The answers are the same.
void SetPlainWalks(bool plain);

}  // namespace qwengine::testing

#endif
