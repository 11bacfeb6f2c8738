// Not a test: tools/bench-latency runs it against a throwaway local backend. Opens every main
// page as its users do, behind a network that answers each request late, and prints per page
// the requests sent, the longest chain of requests that waited for one another and the time
// until the content was drawn (medians of the runs).
#include "tests/app/latency/page_openings.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

int setting(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

template <typename T> T median(QList<T> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

TEST(BenchLatency, MainPages) {
    const int delayMs = setting("VELMORA_BENCH_DELAY_MS", 150);
    const int runs = setting("VELMORA_BENCH_RUNS", 3);
    const LatencySchool made = LatencySchool::create(QStringLiteral("Latency School"));
    std::printf("delay per request: %d ms, runs: %d, goal: content within %d ms\n\n", delayMs, runs,
                3 * delayMs + 200);
    std::fflush(stdout);
    std::printf("%-18s %-8s %8s %14s %12s %12s\n", "page", "as", "requests", "chain->content",
                "chain->quiet", "content ms");
    const QString only = qEnvironmentVariable("VELMORA_BENCH_PAGE");
    for (const Opening& opening : mainPageOpenings(made)) {
        if (!only.isEmpty() && opening.page != only)
            continue;
        QList<int> requests, chainToContent, chainToQuiet;
        QList<qint64> contentMs;
        for (int run = 0; run < runs; ++run) {
            ForwardingProxy network;
            const OpeningCost cost = measureOpening(made, opening, network, delayMs);
            requests.append(cost.requests);
            chainToContent.append(cost.chainToContent);
            chainToQuiet.append(cost.chainToQuiet);
            contentMs.append(cost.contentMs);
        }
        const qint64 shown = median(contentMs);
        std::printf("%-18s %-8s %8d %14d %12d %12s\n", qPrintable(opening.page),
                    opening.asTeacher ? "teacher" : "admin", median(requests),
                    median(chainToContent), median(chainToQuiet),
                    shown < 0 ? "not shown" : qPrintable(QString::number(shown)));
        std::fflush(stdout);
    }
}

} // namespace
} // namespace velmora::test
