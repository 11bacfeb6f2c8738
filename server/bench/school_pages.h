// The cost of one page of learners (with their enrolments and classes) in schools of growing size,
// through the gateway and as SQL with and without row rules.
#pragma once

#include "bench_support.h"

namespace velmora::bench {

// Prints the figures; with showPlans also the EXPLAIN ANALYZE output of every statement.
void benchSchoolPages(const Settings& settings, bool showPlans);

} // namespace velmora::bench
