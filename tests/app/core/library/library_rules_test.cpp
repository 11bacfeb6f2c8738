// How the library page reads titles and loans, as tables of rows and dates: overdue loans, the
// filters, the metrics, the search and the texts of a row.
#include "app/core/library/library_rules.h"
#include "tests/support/qt_printers.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace velmora::app::library;

namespace {

// The rules are given the date instead of reading the clock, so a fixed day keeps the expected
// results true whenever the tests run.
const QDate today(2026, 12, 10);

// Text that does not parse gives an empty object without an error, so a slip in a test row shows
// up only as missing fields.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QJsonArray rows(std::initializer_list<const char*> texts) {
    QJsonArray array;
    for (const char* text : texts)
        array.append(json(text));
    return array;
}

// One text holds both which rows are shown and their order. No rows give an empty text.
QString idsOf(const QJsonArray& shown) {
    QStringList ids;
    for (const QJsonValue& row : shown)
        ids.append(row.toObject().value(QStringLiteral("id")).toString());
    return ids.join(QLatin1Char(','));
}

// Loans, newest issue first: a loan due yesterday, one due today, one returned late, one without
// a status, one without a readable due date.
const QJsonArray loans = rows({
    R"({"id":"yesterday","status":"issued","due_date":"2026-12-09","students":{"full_name":"Ama Mensah"}})",
    R"({"id":"today","status":"issued","due_date":"2026-12-10","teacher":{"full_name":"Kofi Boateng"}})",
    R"({"id":"back","status":"returned","due_date":"2026-11-01","students":null,"teacher":null})",
    R"({"id":"nostatus","due_date":"2026-12-01"})",
    R"({"id":"nodate","status":"issued","due_date":"soon"})",
});

} // namespace

// A loan is overdue when it has not been returned and its due date is before today. A missing
// status does not prevent that, while a date that cannot be read, such as "soon", does, and the
// loan then stays "Issued".
TEST(LibraryLoans, OverdueStatusAndFiltersAsOfToday) {
    struct Case {
        const char* loan;
        bool overdue;
        const char* label;
    };
    for (const Case& c : std::initializer_list<Case>{{"yesterday", true, "Overdue"},
                                                     {"today", false, "Issued"},
                                                     {"back", false, "Returned"},
                                                     {"nostatus", true, "Overdue"},
                                                     {"nodate", false, "Issued"}}) {
        QJsonObject loan;
        for (const QJsonValue& row : loans) {
            if (row.toObject().value(QStringLiteral("id")).toString() == QLatin1String(c.loan))
                loan = row.toObject();
        }
        EXPECT_EQ(isOverdue(loan, today), c.overdue) << c.loan;
        EXPECT_EQ(loanStatusLabel(loan, today), QString::fromUtf8(c.label)) << c.loan;
    }
    // The due day itself still belongs to the loan: one due on 9 December is not overdue on the
    // 9th but is on the 10th, as "yesterday" shows above.
    EXPECT_FALSE(
        isOverdue(json(R"({"status":"issued","due_date":"2026-12-09"})"), QDate(2026, 12, 9)))
        << "due today";

    struct Filter {
        const char* filter;
        const char* ids;
    };
    // The filters overlap and do not add up. "active" asks for the status "issued", so it includes
    // the overdue "yesterday" but leaves out "nostatus", which only "overdue" and "all" show.
    for (const Filter& f :
         std::initializer_list<Filter>{{"active", "yesterday,today,nodate"},
                                       {"overdue", "yesterday,nostatus"},
                                       {"returned", "back"},
                                       {"all", "yesterday,today,back,nostatus,nodate"}})
        EXPECT_EQ(idsOf(visibleLoans(loans, QString::fromUtf8(f.filter), today)),
                  QString::fromUtf8(f.ids))
            << f.filter;
}

TEST(LibraryLoans, RowTexts) {
    // The name comes from the student or, failing that, from the teacher. The fifth loan has
    // neither and no readable date, so it falls back to "Borrower" and a dash.
    EXPECT_EQ(loanDetails(loans.at(0).toObject()), QStringLiteral("Ama Mensah • Due Dec 9, 2026"));
    EXPECT_EQ(loanDetails(loans.at(1).toObject()),
              QStringLiteral("Kofi Boateng • Due Dec 10, 2026"));
    EXPECT_EQ(loanDetails(loans.at(4).toObject()), QStringLiteral("Borrower • Due —"));
    EXPECT_EQ(loanTitle(json(R"({"library_books":{"title":"Atlas"}})")), QStringLiteral("Atlas"));
    // A loan whose title did not come with it still gets a text to show.
    EXPECT_EQ(loanTitle(json(R"({"library_books":null})")), QStringLiteral("Book"));
}

TEST(LibraryTitles, MetricsCountLoadedTitlesAndOverdueLoans) {
    const QJsonArray titles = rows({R"({"id":"a","total_copies":5,"available_copies":3})",
                                    R"({"id":"b","total_copies":"2","available_copies":null})",
                                    R"({"id":"c","total_copies":2.9,"available_copies":1.5})"});
    // Copies are 5 + 2 + 2 = 9: the text "2" is read as a number and 2.9 loses its fraction.
    // Available are 3 + 0 + 1 = 4, with null counting as zero. The overdue loans are "yesterday"
    // and "nostatus".
    const Metrics metrics = metricsOf(titles, loans, today);
    EXPECT_EQ(QStringLiteral("%1 %2 %3 %4")
                  .arg(metrics.titles)
                  .arg(metrics.copies)
                  .arg(metrics.available)
                  .arg(metrics.overdue),
              QStringLiteral("3 9 4 2"));
    const Metrics empty = metricsOf({}, {}, today);
    EXPECT_EQ(empty.titles + empty.copies + empty.available + empty.overdue, 0);
}

TEST(LibraryTitles, SearchJoinsTheTextsWithoutRegardToCase) {
    // The nulls in these rows matter: a null field must add nothing to the searched text, or the
    // search "null" would find both titles.
    const QJsonArray titles = rows({
        R"({"id":"atlas","title":"World Atlas","author":"Smith","isbn":null,"category":"Geography","shelf":"B2","level":5})",
        R"({"id":"primer","title":"Primer","author":null,"isbn":"978-1","category":"Reading","shelf":null})",
    });
    struct Case {
        const char* search;
        const char* ids;
    };
    // "atlas smith" matches because the title "World Atlas" and the author "Smith" are searched as
    // one joined text. A search can therefore span neighbouring fields, and their order decides
    // which ones.
    for (const Case& c : std::initializer_list<Case>{{"", "atlas,primer"},
                                                     {"   ", "atlas,primer"},
                                                     {"smith", "atlas"},
                                                     {" SMITH ", "atlas"},
                                                     {"atlas smith", "atlas"}, // across two texts
                                                     {"978", "primer"},
                                                     {"b2", "atlas"},
                                                     {"5", ""}, // the level is not searched
                                                     {"null", ""},
                                                     {"nothing", ""}})
        EXPECT_EQ(idsOf(visibleTitles(titles, QString::fromUtf8(c.search))),
                  QString::fromUtf8(c.ids))
            << c.search;
}

TEST(LibraryTitles, OnlyActiveTitlesWithACopyOnTheShelfAreLent) {
    // "out" is active but has no copy left, and "archived" has a copy but is not active, so each
    // fails just one of the two conditions.
    const QJsonArray titles = rows(
        {R"({"id":"out","title":"Out","active":true,"total_copies":2,"available_copies":0})",
         R"({"id":"atlas","title":"Atlas","active":true,"total_copies":3,"available_copies":2})",
         R"({"id":"archived","title":"Old","active":false,"total_copies":1,"available_copies":1})"});
    EXPECT_EQ(idsOf(lendableTitles(titles)), QStringLiteral("atlas"));
    EXPECT_EQ(lendableTitleText(titles.at(1).toObject()), QStringLiteral("Atlas (2 available)"));
    // The available copies come first, then the total.
    EXPECT_EQ(availabilityText(titles.at(0).toObject()), QStringLiteral("0/2 available"));
}

// Parts are trimmed and blank ones dropped before joining, so no separator is left standing alone.
// The word "Shelf" appears only when there is a shelf, and a title with no details gives an empty
// text.
TEST(LibraryTitles, DetailsLine) {
    EXPECT_EQ(titleDetails(json(R"({"author":" Smith ","category":"Geography","shelf":"B2"})")),
              QStringLiteral("Smith • Geography • Shelf B2"));
    EXPECT_EQ(titleDetails(json(R"({"author":null,"category":"  ","shelf":"C"})")),
              QStringLiteral("Shelf C"));
    EXPECT_EQ(titleDetails(json(R"({"author":"","category":null})")), QString());
}

TEST(LibraryTitles, CopyCountsAndDueDates) {
    struct Case {
        const char* text;
        int count; // 0: refused
    };
    // Whole numbers from 1 to 100000 are accepted, with spaces around them ignored. The last case
    // does not fit a 32-bit int and must be refused, not wrapped round to some smaller number.
    for (const Case& c : std::initializer_list<Case>{{"3", 3},
                                                     {" 3 ", 3},
                                                     {"100000", 100000},
                                                     {"0", 0},
                                                     {"-1", 0},
                                                     {"2.5", 0},
                                                     {"abc", 0},
                                                     {"", 0},
                                                     {"100001", 0},
                                                     {"99999999999", 0}})
        EXPECT_EQ(parseCopyCount(QString::fromUtf8(c.text)).value_or(0), c.count) << c.text;

    // Half an hour before midnight, a shift of a single hour would already move the date. The
    // default is 14 days later at the same time, from the 13th to the 27th, and the latest date
    // allowed is one year on.
    const QDateTime lateEvening(QDate(2026, 12, 13), QTime(23, 30));
    EXPECT_EQ(defaultDueDate(lateEvening), QDateTime(QDate(2026, 12, 27), QTime(23, 30)));
    EXPECT_EQ(latestDueDate(lateEvening).date(), QDate(2027, 12, 13));
}
