/*
 * Checks the sheet of marks for one assessment period in memory, with no backend and no window.
 * Small builders make the JSON rows that open takes, and openSheet joins them into the usual
 * starting state. A typed mark stays unsaved while saveRows turns it into a row that carries the
 * timestamp of the stored mark it was typed against. acceptSaved, replaceScoreRows and
 * learnOwnWrites then change what the sheet holds as stored, and so what the next save expects.
 * Draft cells come in through restoreDraft, which either applies them or holds them until
 * resolveReview.
 */
#include "app/core/assessment/marks_sheet.h"

#include <gtest/gtest.h>

namespace velmora::app {
namespace {

const QString ama = QStringLiteral("ama");
const QString kofi = QStringLiteral("kofi");
const QString classScore = QStringLiteral("class");
const QString exam = QStringLiteral("exam");
// Compared as text in the tests below, so the sheet has to hand it back exactly as read. A round
// trip through QDateTime would keep milliseconds at best and lose the last three digits.
const QString stamp = QStringLiteral("2026-12-01T10:00:00.123456+00:00");

// The sequence is a QJsonValue rather than a number so that a test can pass null for a component
// that has no place in the order.
QJsonObject component(const QString& id, const QString& name, double maximum, double weight,
                      QJsonValue sequence) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("max_score"), maximum},
            {QStringLiteral("weight_percent"), weight},
            {QStringLiteral("sequence_no"), sequence}};
}

QJsonObject learner(const QString& id, const QString& name) {
    return {{QStringLiteral("student_id"), id},
            {QStringLiteral("students"), QJsonObject{{QStringLiteral("full_name"), name}}}};
}

// The id joins learner and component, so it is unique within a sheet. The updated_at given here is
// what a later save of the same cell has to send back as expected_updated_at.
QJsonObject score(const QString& learnerId, const QString& componentId, double raw,
                  const QString& updatedAt) {
    return {{QStringLiteral("id"), learnerId + componentId},
            {QStringLiteral("student_id"), learnerId},
            {QStringLiteral("component_id"), componentId},
            {QStringLiteral("raw_score"), raw},
            {QStringLiteral("updated_at"), updatedAt}};
}

// The shape of one draft cell: the typed text, and the timestamp of the stored mark it was typed
// against. A null timestamp says that no mark was stored then.
QJsonObject entry(const QString& text, QJsonValue expected) {
    return {{QStringLiteral("text"), text}, {QStringLiteral("expected_updated_at"), expected}};
}

// Two learners and the usual scheme; Ama has a stored class score of 24.
assessment::MarksSheet openSheet() {
    assessment::MarksSheet sheet;
    // Both weights equal their maximum and together make 100, so a valid mark adds exactly its own
    // value to the total. That keeps the expected totals below easy to work out.
    sheet.open(
        QJsonObject{{QStringLiteral("id"), QStringLiteral("p1")},
                    {QStringLiteral("status"), QStringLiteral("open")}},
        {component(classScore, QStringLiteral("Class Score"), 30, 30, 1),
         component(exam, QStringLiteral("End-of-Term Exam"), 70, 70, 2)},
        {learner(ama, QStringLiteral("Ama Mensah")), learner(kofi, QStringLiteral("Kofi Boateng"))},
        {score(ama, classScore, 24, stamp)});
    return sheet;
}

// Asks the sheet for the key, so that most tests need not know its form. Where a test below writes
// "::" itself, it depends on cellKey joining learner and component in the same way.
QString key(const QString& learnerId, const QString& componentId) {
    return assessment::MarksSheet::cellKey(learnerId, componentId);
}

TEST(MarksSheet, ComponentsShowInSequenceOrderWithMissingFirst) {
    // The rows go in with the sequences 2, 1 and null, and come out as null, 1, 2, so the input
    // order has no part in the result.
    const QJsonArray ordered = assessment::MarksSheet::displayOrder(
        {component(QStringLiteral("b"), {}, 1, 1, 2), component(QStringLiteral("a"), {}, 1, 1, 1),
         component(QStringLiteral("none"), {}, 1, 1, QJsonValue())});
    QStringList ids;
    for (const QJsonValue& row : ordered)
        ids.append(row.toObject().value(QStringLiteral("id")).toString());
    EXPECT_EQ(ids, (QStringList{QStringLiteral("none"), QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(MarksSheet, CountsPreviewAndCompletenessFollowTheCells) {
    assessment::MarksSheet sheet = openSheet();
    // Two learners times two components make four required marks; the stored 24 is the one already
    // entered.
    EXPECT_EQ(sheet.requiredMarkCount(), 4);
    EXPECT_EQ(sheet.enteredMarkCount(), 1);
    // A missing mark leaves the preview without a value instead of counting as 0, so Ama's 24
    // alone is not shown as a total.
    EXPECT_FALSE(sheet.previewTotalHundredths(ama)) << "the examination mark is missing";

    sheet.edit(key(ama, exam), QStringLiteral("56"));
    // The total is in hundredths of a percent: 24 of 30 at weight 30 gives 24, 56 of 70 at weight
    // 70 gives 56, and 80.00 becomes 8000.
    EXPECT_EQ(sheet.previewTotalHundredths(ama), 8000);
    sheet.edit(key(kofi, classScore), QStringLiteral("31"));
    sheet.edit(key(kofi, exam), QStringLiteral("70"));
    EXPECT_FALSE(sheet.previewTotalHundredths(kofi)) << "31 is above the maximum";
    // Four cells hold text by now, but the 31 is over its maximum of 30 and does not count as
    // entered. The sheet is therefore not complete until it is corrected.
    EXPECT_EQ(sheet.enteredMarkCount(), 3);
    EXPECT_FALSE(sheet.complete());
    sheet.edit(key(kofi, classScore), QStringLiteral("30"));
    EXPECT_TRUE(sheet.complete());

    assessment::MarksSheet empty;
    empty.open({{QStringLiteral("id"), QStringLiteral("p2")}}, {}, {learner(ama, {})}, {});
    // One learner times no components requires no marks. Having 0 of 0 entered still does not make
    // the sheet complete, so a period without a scheme does not pass for a finished one.
    EXPECT_EQ(empty.requiredMarkCount(), 0);
    EXPECT_FALSE(empty.complete());
}

TEST(MarksSheet, SaveRowsCarryWhatWasTypedAgainstWhatWasRead) {
    assessment::MarksSheet sheet = openSheet();
    sheet.edit(key(ama, classScore), QString());           // clears the stored 24
    sheet.edit(key(kofi, exam), QStringLiteral(" 45.5 ")); // no stored mark yet
    sheet.edit(key(ama, exam), QStringLiteral("12"));
    // Emptying the cell again does not withdraw the edit: the batch below has three rows, so this
    // cell still goes out although it never had a stored mark.
    sheet.edit(key(ama, exam), QString()); // typed, then emptied again
    const assessment::MarksSheet::SaveBatch batch = sheet.saveRows();
    ASSERT_TRUE(batch.refusal.isEmpty()) << batch.refusal.toStdString();
    // Stops the test on a wrong count, since the lines below read the rows by index. They also
    // rely on the rows following the order in which the cells were first edited.
    ASSERT_EQ(batch.rows.size(), 3);
    const QJsonObject cleared = batch.rows.at(0).toObject();
    EXPECT_EQ(cleared.value(QStringLiteral("assessment_period_id")).toString(),
              QStringLiteral("p1"));
    // A cleared mark is sent as a null score together with the timestamp of the mark it clears, so
    // the row tells both what to remove and which state of it was read.
    EXPECT_TRUE(cleared.value(QStringLiteral("raw_score")).isNull());
    EXPECT_EQ(cleared.value(QStringLiteral("expected_updated_at")).toString(), stamp);
    const QJsonObject typed = batch.rows.at(1).toObject();
    // The spaces around " 45.5 " are dropped before the text is read as a number.
    EXPECT_EQ(typed.value(QStringLiteral("raw_score")).toDouble(), 45.5);
    // With no stored mark the expected timestamp is an explicit null, and the key is still present
    // in the row.
    EXPECT_TRUE(typed.value(QStringLiteral("expected_updated_at")).isNull());
    EXPECT_TRUE(typed.contains(QStringLiteral("expected_updated_at")));
}

TEST(MarksSheet, TheFirstEditedInvalidCellRefusesTheWholeSave) {
    struct Case {
        QList<std::pair<QString, QString>> edits;
        const char* refusal;
    };
    // In the second case both cells are invalid, and Kofi's exam is named because it was edited
    // first, although Ama is listed before him. In the last case the component is not in the
    // scheme, so its name falls back to "component" and its maximum to 0. The upper limit is
    // printed with one decimal, 30 as 30.0.
    const Case cases[] = {
        {{{key(ama, classScore), QStringLiteral("31")}},
         "Invalid mark for Class Score. Use 0–30.0."},
        {{{key(kofi, exam), QStringLiteral("abc")}, {key(ama, classScore), QStringLiteral("-1")}},
         "Invalid mark for End-of-Term Exam. Use 0–70.0."},
        {{{key(ama, exam), QStringLiteral("Infinity")}},
         "Invalid mark for End-of-Term Exam. Use 0–70.0."},
        {{{key(ama, QStringLiteral("gone")), QStringLiteral("5")}},
         "Invalid mark for component. Use 0–0.0."},
    };
    for (const Case& c : cases) {
        assessment::MarksSheet sheet = openSheet();
        for (const auto& [cell, text] : c.edits)
            sheet.edit(cell, text);
        const assessment::MarksSheet::SaveBatch batch = sheet.saveRows();
        // The expected sentences hold an en dash, which is more than one byte in UTF-8, so they
        // are decoded explicitly before the comparison.
        EXPECT_EQ(batch.refusal, QString::fromUtf8(c.refusal));
        // A refusal comes without rows, so a caller has no partial batch to send by mistake.
        EXPECT_TRUE(batch.rows.isEmpty());
    }
}

TEST(MarksSheet, ASavedCellIsSentNextWithTheTimestampTheSaveStored) {
    assessment::MarksSheet sheet = openSheet();
    sheet.edit(key(ama, classScore), QStringLiteral("25"));
    sheet.edit(key(kofi, classScore), QStringLiteral("20"));
    // Taken before the answer arrives, because acceptSaved needs to be told which cells the
    // request carried in order to stop treating them as unsaved.
    const QStringList sent = sheet.unsavedKeys();
    const QString fresh = QStringLiteral("2026-12-01T10:05:00.5+00:00");
    sheet.acceptSaved(
        QJsonObject{{QStringLiteral("scores"), QJsonArray{score(ama, classScore, 25, fresh),
                                                          score(kofi, classScore, 20, fresh)}},
                    {QStringLiteral("cleared"), QJsonArray()}},
        sent);
    EXPECT_TRUE(sheet.unsavedKeys().isEmpty());

    // Without reading the marks back, the next save goes out against the stored timestamps.
    sheet.edit(key(kofi, classScore), QStringLiteral("21"));
    // One row goes out: Ama's saved cell has not been edited since, so it is not sent again.
    // Kofi's row expects the fresh timestamp, which the sheet can know only from the save's
    // answer.
    const QJsonArray rows = sheet.saveRows().rows;
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).toObject().value(QStringLiteral("expected_updated_at")).toString(), fresh);
    EXPECT_EQ(sheet.text(key(ama, classScore)), QStringLiteral("25"));

    // A pair listed as cleared loses its stored row even though no sent keys are given here, so
    // the stored rows follow the answer and not the list of keys.
    sheet.acceptSaved(
        QJsonObject{{QStringLiteral("scores"), QJsonArray()},
                    {QStringLiteral("cleared"),
                     QJsonArray{QJsonObject{{QStringLiteral("student_id"), ama},
                                            {QStringLiteral("component_id"), classScore}}}}},
        {});
    EXPECT_FALSE(sheet.scoreRow(ama, classScore));
}

TEST(MarksSheet, ReadingBackKeepsWhatIsStillUnsaved) {
    assessment::MarksSheet sheet = openSheet();
    sheet.edit(key(kofi, exam), QStringLiteral("44"));
    // Ama's cell has no unsaved text and shows the new 26. Kofi's exam now has a stored 60 but
    // keeps showing the typed 44, so reading back does not destroy work in progress.
    sheet.replaceScoreRows({score(ama, classScore, 26, stamp), score(kofi, exam, 60, stamp)});
    EXPECT_EQ(sheet.text(key(ama, classScore)), QStringLiteral("26"));
    EXPECT_EQ(sheet.text(key(kofi, exam)), QStringLiteral("44"));
    // The rows read replace the stored ones as a whole rather than being merged into them, so a
    // mark missing from the read disappears from the sheet.
    sheet.replaceScoreRows({});
    EXPECT_EQ(sheet.text(key(ama, classScore)), QString()) << "a mark cleared elsewhere";
}

TEST(MarksSheet, DraftCellsCarryReviewEntriesThenUnsavedCells) {
    assessment::MarksSheet sheet = openSheet();
    // The entry expects a stored mark with this timestamp, but Kofi has no exam mark, so it is
    // held for review instead of being put into the grid.
    sheet.restoreDraft({{key(kofi, exam), entry(QStringLiteral("50"), stamp)}});
    ASSERT_EQ(sheet.reviewEntries().size(), 1);
    sheet.edit(key(ama, classScore), QStringLiteral("27"));
    const QJsonObject cells = sheet.draftCells();
    // An entry under review goes back into the draft with the timestamp it came with. An unsaved
    // cell takes the timestamp of its stored row, here that of Ama's 24.
    EXPECT_EQ(cells.value(key(kofi, exam)).toObject(), entry(QStringLiteral("50"), stamp));
    EXPECT_EQ(cells.value(key(ama, classScore)).toObject(), entry(QStringLiteral("27"), stamp));

    // An unsaved cell replaces a review entry of the same cell.
    sheet.edit(key(kofi, exam), QStringLiteral("51"));
    // The replaced entry's timestamp goes too. The cell was typed while no mark was stored, so it
    // expects null.
    EXPECT_EQ(sheet.draftCells().value(key(kofi, exam)).toObject(),
              entry(QStringLiteral("51"), QJsonValue()));
}

TEST(MarksSheet, RestoringADraftAppliesUnchangedCellsAndHoldsChangedOnesForReview) {
    assessment::MarksSheet sheet = openSheet();
    // An entry is applied when its timestamp equals that of the stored row, with null matching a
    // cell that has no row; otherwise it is held. The last four entries have an unknown learner,
    // an unknown component, a key of three parts and a value that is not an object. They are
    // dropped without an error and turn up in neither list below.
    sheet.restoreDraft({
        {key(ama, classScore), entry(QStringLiteral("28"), stamp)},  // unchanged since
        {key(ama, exam), entry(QStringLiteral("60"), QJsonValue())}, // still no mark
        {key(kofi, classScore), entry(QStringLiteral("12"), stamp)}, // stored since
        {key(QStringLiteral("left"), exam), entry(QStringLiteral("9"), QJsonValue())},
        {key(kofi, QStringLiteral("old")), entry(QStringLiteral("9"), QJsonValue())},
        {QStringLiteral("a::b::c"), entry(QStringLiteral("9"), QJsonValue())},
        {key(kofi, exam), QJsonValue(QStringLiteral("not an entry"))},
    });
    EXPECT_EQ(sheet.text(key(ama, classScore)), QStringLiteral("28"));
    EXPECT_EQ(sheet.text(key(ama, exam)), QStringLiteral("60"));
    EXPECT_EQ(sheet.unsavedKeys(), (QStringList{key(ama, classScore), key(ama, exam)}));
    EXPECT_EQ(sheet.reviewEntries().keys(), QStringList{key(kofi, classScore)});
    // While an entry is held, its cell goes on showing what is stored, here nothing, and not the
    // draft's 12.
    EXPECT_EQ(sheet.text(key(kofi, classScore)), QString());

    // Passing true takes the draft's text: it moves into the cell, counts as unsaved from then on,
    // and leaves the review list.
    sheet.resolveReview(key(kofi, classScore), true);
    EXPECT_EQ(sheet.text(key(kofi, classScore)), QStringLiteral("12"));
    EXPECT_TRUE(sheet.unsavedKeys().contains(key(kofi, classScore)));
    EXPECT_TRUE(sheet.reviewEntries().isEmpty());
}

// A restored draft's cells are checked in the grid's order (learners as listed, components as
// shown), whatever order the stored draft's keys come back in.
TEST(MarksSheet, ARestoredDraftIsCheckedInTheGridsOrder) {
    // Kofi is listed first and the exam has the lower sequence, so the grid starts at Kofi's exam.
    // QJsonObject returns its keys sorted, with Ama's class score first, which is exactly the
    // reverse of the grid for these three cells.
    assessment::MarksSheet sheet;
    sheet.open(
        QJsonObject{{QStringLiteral("id"), QStringLiteral("p1")},
                    {QStringLiteral("status"), QStringLiteral("open")}},
        {component(classScore, QStringLiteral("Class Score"), 30, 30, 2),
         component(exam, QStringLiteral("End-of-Term Exam"), 70, 70, 1)},
        {learner(kofi, QStringLiteral("Kofi Boateng")), learner(ama, QStringLiteral("Ama Mensah"))},
        {});
    sheet.restoreDraft({{key(ama, classScore), entry(QStringLiteral("99"), QJsonValue())},
                        {key(kofi, classScore), entry(QStringLiteral("20"), QJsonValue())},
                        {key(kofi, exam), entry(QStringLiteral("99"), QJsonValue())}});
    EXPECT_EQ(sheet.unsavedKeys(),
              (QStringList{key(kofi, exam), key(kofi, classScore), key(ama, classScore)}));
    // Both cells with 99 are invalid. The exam is named because Kofi's exam comes before Ama's
    // class score in the grid.
    EXPECT_EQ(sheet.saveRows().refusal,
              QStringLiteral("Invalid mark for End-of-Term Exam. Use 0–70.0."));
}

// After a save whose answer was lost: a cell stored as it was sent learns its stored row (the
// next save expects it); one stored otherwise keeps the row it was typed against.
TEST(MarksSheet, AfterALostAnswerCellsStoredAsSentLearnTheirRows) {
    assessment::MarksSheet sheet = openSheet();
    const QString later = QStringLiteral("2026-12-02T08:00:00.5+00:00");
    sheet.edit(key(ama, classScore), QStringLiteral("25"));
    sheet.edit(key(kofi, exam), QStringLiteral("50"));
    sheet.edit(key(ama, exam), QStringLiteral("40"));
    const QJsonArray sent = sheet.saveRows().rows;
    // Covers three outcomes of the lost save: 25 was sent and 25 is stored, 50 was sent but 55 is
    // stored, and 40 was sent but has no row.
    sheet.learnOwnWrites(sent, {score(ama, classScore, 25, later), score(kofi, exam, 55, later)});
    // Looking up a missing key gives a null value as well, which would equal the null expected
    // below. The count of three unsaved cells at the end shows that those cells are still there.
    QHash<QString, QJsonValue> expected;
    for (const QJsonValue& row : sheet.saveRows().rows)
        expected.insert(row[QStringLiteral("student_id")].toString() + QStringLiteral("::") +
                            row[QStringLiteral("component_id")].toString(),
                        row[QStringLiteral("expected_updated_at")]);
    EXPECT_EQ(expected.value(key(ama, classScore)), QJsonValue(later)) << "stored as sent";
    EXPECT_EQ(expected.value(key(kofi, exam)), QJsonValue()) << "stored otherwise";
    EXPECT_EQ(expected.value(key(ama, exam)), QJsonValue()) << "not stored";
    // Learning a row does not mark its cell as saved. The 25 will be sent once more, now against
    // the later timestamp.
    EXPECT_EQ(sheet.unsavedKeys().size(), 3);

    // A cell emptied and cleared by the lost save no longer expects the row it had.
    sheet.edit(key(ama, classScore), QString());
    // For an emptied cell, finding no row in the read means that it was stored as sent, so the
    // sheet forgets the row it had.
    sheet.learnOwnWrites(sheet.saveRows().rows, {});
    EXPECT_FALSE(sheet.scoreRow(ama, classScore));
}

} // namespace
} // namespace velmora::app
