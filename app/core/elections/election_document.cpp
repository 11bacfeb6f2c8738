/*
 * Builds the PDF of an election as either its results or its code slips, never both. The page
 * setup and the section heading are shared; after them one of two helpers fills the document,
 * chosen by whether a codes list was given. The results take their figures from the detail object
 * and their verdicts from the outcome rules, while the slips use only the codes list. Lengths are
 * given to the document in millimetres, so sizes thought of in points are converted first.
 */
#include "app/core/elections/election_document.h"

#include "app/core/common/row_values.h"
#include "app/core/elections/election_outcome.h"
#include "app/core/elections/election_records.h"

#include <algorithm>

namespace velmora::app::elections {

namespace {

using documents::PdfDocument;
using documents::TextStyle;

// Printers' points as millimetres.
constexpr qreal pointsMm(qreal points) {
    // An inch is 72 points or 25.4 mm, so 14 points give about 4.94 mm.
    return points * 25.4 / 72.0;
}

const TextStyle kBody{10};
const TextStyle kBold{10, true};

void addResults(PdfDocument& document, const QJsonObject& detail) {
    const QList<QJsonObject> voters = electionRows(detail.value(QStringLiteral("voters")));
    // Only the boolean true counts as a cast ballot; a 1 or the text "true" does not.
    const auto voted = std::count_if(voters.begin(), voters.end(), [](const QJsonObject& voter) {
        return isExactlyTrue(voter.value(QStringLiteral("voted")));
    });
    document.addText(QStringLiteral("Final results - ") +
                         textOf(detail.value(QStringLiteral("closed_at"))),
                     kBody);
    document.addText(
        QStringLiteral("Ballots cast: %1 / %2 registered learners").arg(voted).arg(voters.size()),
        kBody);
    // A missing list prints no positions, while a list of the wrong shape throws and no document
    // is returned.
    for (const QJsonObject& position : electionRows(detail.value(QStringLiteral("positions")))) {
        const QList<QJsonObject> candidates =
            electionRows(position.value(QStringLiteral("candidates")));
        // Any other award mode, a missing one included, is treated as a single post.
        const bool mainAndAssistant = position.value(QStringLiteral("award_mode")).toString() ==
                                      QLatin1String("main_assistant");
        document.addSpacing(pointsMm(14));
        document.addText(textOf(position.value(QStringLiteral("title"))), kBold);
        // The outcome is worked out on a sorted copy, so the table below still lists candidates in
        // the order received.
        document.addText(electionOutcome(candidates, mainAndAssistant), kBody);
        documents::PdfTable table;
        table.headers = {QStringLiteral("Candidate"), QStringLiteral("Votes")};
        table.columnWeights = {3, 1};
        for (const QJsonObject& candidate : candidates)
            table.rows.append({textOf(candidate.value(QStringLiteral("full_name"))),
                               textOf(candidate.value(QStringLiteral("votes")))});
        document.addTable(table);
    }
}

void addSlips(PdfDocument& document, const QList<QJsonObject>& codes) {
    document.addText(QStringLiteral("CONFIDENTIAL - distribute one code to its named learner."),
                     kBody);
    document.addSpacing(pointsMm(8));
    documents::BoxStyle box;
    box.borderColor = Qt::black;
    box.borderWidthMm = pointsMm(1);
    const qreal inner = pointsMm(10);
    box.paddingMm = QMarginsF(inner, inner, inner, inner);
    for (const QJsonObject& code : codes) {
        const QString learner =
            textOf(code.value(QStringLiteral("full_name"))) + QStringLiteral(" - ") +
            textOf(code.value(QStringLiteral("class_name"))) + QStringLiteral(" - ") +
            textOf(code.value(QStringLiteral("student_code")));
        document.addBox(
            {{learner, kBody}, {textOf(code.value(QStringLiteral("voting_code"))), kBold}}, box);
        document.addSpacing(pointsMm(8));
    }
}

} // namespace

PdfDocument electionDocument(const QJsonObject& detail,
                             const std::optional<QList<QJsonObject>>& codes) {
    documents::PageSetup setup;
    setup.marginsMm = QMarginsF(20, 20, 20, 20);
    PdfDocument document(setup);
    document.startSection({{textOf(detail.value(QStringLiteral("school_name"))), {16, true}},
                           {textOf(detail.value(QStringLiteral("title"))), kBody}},
                          pointsMm(12));
    // The test is whether a list was given, not whether it has entries: an empty list still prints
    // the confidential notice with no boxes, and not the results.
    if (codes)
        addSlips(document, *codes);
    else
        addResults(document, detail);
    return document;
}

} // namespace velmora::app::elections
