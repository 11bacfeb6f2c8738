/*
 * Computes the same weighted totals twice, once with weightedTotalHundredths and once in SQL
 * through the test backend, and compares them as whole hundredths. The sample pairs go to the
 * database as six parallel arrays, one for each field, so position i must mean the same pair in
 * all of them. The row number brings the results back in that order. It needs a working test
 * database.
 */
#include "app/core/assessment/mark_rules.h"
#include "tests/support/test_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace velmora::app {
namespace {

// Marks with up to three decimals against awkward maxima and weights, as a school's own scheme
// may have them, plus the usual scheme near every band edge.
struct Pair {
    assessment::mark_rules::WeightedMark first;
    assessment::mark_rules::WeightedMark second;
};

QList<Pair> samples() {
    QList<Pair> pairs;
    for (int whole = 0; whole <= 100; ++whole) {
        // Weight equals maximum in these pairs and the other mark is 0, so the total is the raw
        // mark itself. The offsets put it on, just below or just above the middle between two
        // hundredths, where rounding errors show.
        for (const double part : {-0.006, -0.005, -0.004, 0.0, 0.004, 0.005}) {
            // Without the clamp, whole 0 with a negative offset would fall below zero and whole
            // 100 with a positive one would pass the maximum.
            const double exam = std::clamp(whole * 0.7 + part, 0.0, 70.0);
            pairs.append(Pair{{0, 30, 30}, {exam, 70, 70}});
            pairs.append(Pair{{std::clamp(whole * 0.3 + part, 0.0, 30.0), 30, 30}, {0, 70, 70}});
        }
    }
    // The fixed seed gives the same pairs on each run, so a disagreement can be repeated.
    QRandomGenerator random(20261214);
    const double maxima[] = {7, 13, 30, 40, 70, 0.3, 99.9};
    const double weights[] = {30, 70, 33.3, 66.7, 12.5, 50};
    for (int i = 0; i < 1500; ++i) {
        // bounded(7) gives 0 to 6, the indexes of the seven maxima. Change the bounds here and for
        // the six weights together with the arrays.
        const double firstMax = maxima[random.bounded(7)];
        const double secondMax = maxima[random.bounded(7)];
        const auto markOf = [&random](double maximum) {
            // Marks are drawn in thousandths: a maximum of 0.3 gives 300 steps, and the + 1 lets
            // the full mark itself be drawn.
            const qint64 steps = qint64(maximum * 1000);
            return double(random.bounded(steps + 1)) / 1000;
        };
        pairs.append(Pair{{markOf(firstMax), firstMax, weights[random.bounded(6)]},
                          {markOf(secondMax), secondMax, weights[random.bounded(6)]}});
    }
    return pairs;
}

// Builds a PostgreSQL array literal such as {0,30,12.5}. Sending decimal text lets the database
// read the values straight into numeric.
QString arrayOf(const QList<Pair>& pairs, double (*field)(const Pair&)) {
    QStringList values;
    for (const Pair& pair : pairs)
        values.append(assessment::mark_rules::plainNumber(QJsonValue(field(pair))));
    return QLatin1Char('{') + values.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The preview's total must be the total the school stores: each raw × weight ÷ maximum in the
// database's exact decimals, summed, rounded once to two places.
TEST(MarkTotalAgreement, PreviewTotalsEqualTheDatabaseTotals) {
    const QList<Pair> pairs = samples();
    const QJsonArray rows = test::TestBackend::get().sql(
        QStringLiteral(
            "SELECT n, (round(a * aw / am + b * bw / bm, 2) * 100)::bigint AS hundredths "
            "FROM unnest($1::numeric[], $2::numeric[], $3::numeric[], $4::numeric[], "
            "$5::numeric[], $6::numeric[]) WITH ORDINALITY AS m(a, am, aw, b, bm, bw, n) ORDER BY "
            "n"),
        {arrayOf(pairs, [](const Pair& p) { return p.first.raw; }),
         arrayOf(pairs, [](const Pair& p) { return p.first.maximum; }),
         arrayOf(pairs, [](const Pair& p) { return p.first.weight; }),
         arrayOf(pairs, [](const Pair& p) { return p.second.raw; }),
         arrayOf(pairs, [](const Pair& p) { return p.second.maximum; }),
         arrayOf(pairs, [](const Pair& p) { return p.second.weight; })});
    // The loop reads rows by the index of the pair, so a different row count has to end the test
    // here.
    ASSERT_EQ(rows.size(), pairs.size());
    int disagreements = 0;
    // Stops after five disagreements, so that one broken rule does not flood the output with
    // thousands of pairs.
    for (qsizetype i = 0; i < pairs.size() && disagreements < 5; ++i) {
        const Pair& pair = pairs.at(i);
        const qint64 stored = rows.at(i).toObject().value(QStringLiteral("hundredths")).toInteger();
        const qint64 preview =
            assessment::mark_rules::weightedTotalHundredths({pair.first, pair.second});
        if (preview != stored) {
            ++disagreements;
            ADD_FAILURE() << pair.first.raw << "/" << pair.first.maximum << "×" << pair.first.weight
                          << " + " << pair.second.raw << "/" << pair.second.maximum << "×"
                          << pair.second.weight << ": preview " << preview << ", stored " << stored;
        }
    }
}

} // namespace
} // namespace velmora::app
