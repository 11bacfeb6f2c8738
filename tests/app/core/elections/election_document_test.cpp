// The printed results and code slips, read back with pdftotext and pdfinfo.
#include "app/core/elections/election_document.h"
#include "tests/support/pdf_text.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using app::elections::electionDocument;

// Builds an election as JSON, prints it to a PDF and checks the text that pdftotext reads back, so
// the tests see what a reader of the paper would see. The second argument of electionDocument
// selects the document: nullopt gives the results, a list of codes gives the slips. Both kinds
// start from the same closed election, whose voters are the only part that varies. The names use
// letters such as Ɔ, Ŋ and Ɛ, which come back correctly only if the PDF maps its glyphs to the
// right characters.
QJsonObject candidate(const QString& name, int votes) {
    return {{QStringLiteral("full_name"), name}, {QStringLiteral("votes"), votes}};
}

// The first position lists the candidate with 1 vote before the one with 4, so that the order of
// the table can be told apart from the order of the winners. The second has no candidates, which
// leads to the "no winner" line.
QJsonObject closedElection(const QJsonArray& voters) {
    const QJsonArray positions{
        QJsonObject{{QStringLiteral("title"), QStringLiteral("School Prefect")},
                    {QStringLiteral("award_mode"), QStringLiteral("main_assistant")},
                    {QStringLiteral("candidates"),
                     QJsonArray{candidate(QStringLiteral("Ɔsei Kwame"), 1),
                                candidate(QStringLiteral("Ŋkansa Ɛfua"), 4)}}},
        QJsonObject{{QStringLiteral("title"), QStringLiteral("Library Prefect")},
                    {QStringLiteral("award_mode"), QStringLiteral("single")},
                    {QStringLiteral("candidates"), QJsonArray{}}},
    };
    return {{QStringLiteral("id"), QStringLiteral("e-1")},
            {QStringLiteral("title"), QStringLiteral("Prefects 2026")},
            {QStringLiteral("school_name"), QStringLiteral("Hill Basic School")},
            {QStringLiteral("closed_at"), QStringLiteral("2026-11-02T10:15:00+00:00")},
            {QStringLiteral("positions"), positions},
            {QStringLiteral("voters"), voters}};
}

// Writes the PDF to a temporary folder, because the tools read a file; the folder is removed on
// return. The file is closed first so that all bytes are on disk. The page must be A4, 595 by 842
// points. simplified() turns every run of spaces and line breaks into one space, which is why the
// expected texts are written as one line.
QString textOfPdf(const documents::PdfDocument& document) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("election.pdf"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document.toPdf());
    file.close();
    EXPECT_EQ(pdfPageSize(path), QSize(595, 842));
    EXPECT_TRUE(pdfFontsEmbedded(path));
    return pdfText(path).simplified();
}

TEST(ElectionDocumentTest, ResultsShowCountsOutcomesAndVotesInDetailOrder) {
    // Three voters, of whom one has the boolean true, one the text "true" and one false. Only the
    // first counts, hence 1 / 3.
    const QJsonArray voters{QJsonObject{{QStringLiteral("voted"), true}},
                            QJsonObject{{QStringLiteral("voted"), QStringLiteral("true")}},
                            QJsonObject{{QStringLiteral("voted"), false}}};
    const QString text = textOfPdf(electionDocument(closedElection(voters), std::nullopt));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Hill Basic School Prefects 2026")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Final results - 2026-11-02T10:15:00+00:00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ballots cast: 1 / 3 registered learners")))
        << "only an exact true counts as voted";
    // The outcome puts the 4 votes first and the 1 vote second, while the table below it keeps the
    // order of the input.
    EXPECT_TRUE(
        text.contains(QStringLiteral("School Prefect Main: Ŋkansa Ɛfua Assistant: Ɔsei Kwame "
                                     "Candidate Votes Ɔsei Kwame 1 Ŋkansa Ɛfua 4")))
        << text.toStdString();
    // A position without candidates still prints its table heading, with no rows beneath it.
    EXPECT_TRUE(text.contains(
        QStringLiteral("Library Prefect No votes cast - no winner. Candidate Votes")));
}

TEST(ElectionDocumentTest, ResultsOfAnElectionWithoutVoters) {
    const QString text = textOfPdf(electionDocument(closedElection({}), std::nullopt));
    EXPECT_TRUE(text.contains(QStringLiteral("Ballots cast: 0 / 0 registered learners")));
}

TEST(ElectionDocumentTest, SlipsHoldOneBoxPerCodeAndRepeatTheHeaderOnEveryPage) {
    QList<QJsonObject> codes;
    // Forty slips are enough to need more than one page. The number in each name, student code and
    // voting code ties a printed box to its entry.
    for (int i = 1; i <= 40; ++i)
        codes.append({{QStringLiteral("full_name"), QStringLiteral("Ɛfua Ŋkansa %1").arg(i)},
                      {QStringLiteral("class_name"), QStringLiteral("Basic 8")},
                      {QStringLiteral("student_code"), QStringLiteral("HB-%1").arg(i)},
                      {QStringLiteral("voting_code"), QStringLiteral("7K3M%1").arg(i)}});
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("slips.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(electionDocument(closedElection({}), codes).toPdf());
    file.close();
    const int pages = pdfPageCount(path);
    // With a single page, the header count below would pass without showing that the header
    // repeats.
    ASSERT_GT(pages, 1);
    const QString text = pdfText(path).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("CONFIDENTIAL - distribute one code to its named "
                                             "learner. Ɛfua Ŋkansa 1 - Basic 8 - HB-1 7K3M1")));
    // The last entry is looked for as well as the first, so slips lost at the end or at a page
    // break before it would not go unnoticed.
    EXPECT_TRUE(text.contains(QStringLiteral("Ɛfua Ŋkansa 40 - Basic 8 - HB-40 7K3M40")));
    EXPECT_EQ(text.count(QStringLiteral("Hill Basic School Prefects 2026")), pages)
        << "the header heads every page";
    // The election passed in is closed and has votes, yet the slips must print no results.
    EXPECT_FALSE(text.contains(QStringLiteral("Final results")));
}

} // namespace
} // namespace velmora::test
