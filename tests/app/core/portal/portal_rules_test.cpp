// The portal's rules: which term it shows first, the attendance figure, the announcement date,
// the saved report's name and how scores read.
#include "app/core/portal/portal_rules.h"
#include "tests/support/local_zone.h"

#include <QJsonArray>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace velmora::app::portal {
namespace {

// Builds a term row nested as the server sends it: whether the year is current sits in the
// "academic_years" object and not on the term. Dates are ISO text, and an empty text stands for
// one that cannot be read.
QJsonObject term(const QString& id, const QString& start, const QString& end, bool current) {
    return {{"id", id},
            {"start_date", start},
            {"end_date", end},
            {"academic_years", QJsonObject{{"is_current", current}}}};
}

// The candidates are the terms of current years or, when no year is current, all terms. Among them
// the term holding today wins, then the one that started last, then the first in the list. No
// terms at all give no choice.
TEST(PreferredTermTest, ChoosesTheTermOfTodayElseTheLatestStartedOfTheCurrentYear) {
    // Between these two terms lies a gap from 11 to 27 April, which the "between terms" cases use.
    const QList<QJsonObject> year{term("t1", "2026-01-06", "2026-04-10", true),
                                  term("t2", "2026-04-28", "2026-07-24", true)};
    const QList<QJsonObject> withOldYear{term("old", "2025-09-01", "2025-12-12", false),
                                         term("t1", "2026-01-06", "2026-04-10", true),
                                         term("t2", "2026-04-28", "2026-07-24", true)};
    // The first term listed belongs to a year that is not current, so it has to be passed over in
    // favour of f2, the first current one.
    const QList<QJsonObject> future{term("f1", "2027-01-10", "2027-04-01", false),
                                    term("f2", "2026-09-01", "2026-12-01", true),
                                    term("f3", "2026-12-10", "2027-01-01", true)};
    const QList<QJsonObject> noCurrent{term("a", "2025-01-06", "2025-04-10", false),
                                       term("b", "2025-04-28", "2025-07-24", false)};
    // The first term has no readable start. It is left out even though its year is current and its
    // end lies after the day asked about.
    const QList<QJsonObject> unreadable{term("x", "", "2026-07-24", true),
                                        term("y", "2026-01-06", "2026-04-10", true)};
    // On 20 April 2026 t1 has been over for ten days and t2 begins eight days later, so t1 is
    // chosen as the latest started. With no current year, 1 January 2026 lies after both terms,
    // and b wins because it started on 28 April 2025, later than a.
    const struct {
        QList<QJsonObject> terms;
        QDate today;
        std::optional<QString> chosen;
        const char* why;
    } cases[] = {
        {{}, QDate(2026, 4, 20), std::nullopt, "no terms"},
        {year, QDate(2026, 3, 1), QStringLiteral("t1"), "today within the first term"},
        {year, QDate(2026, 4, 10), QStringLiteral("t1"), "the last day counts"},
        {year, QDate(2026, 4, 20), QStringLiteral("t1"), "between terms: the one that started"},
        {year, QDate(2026, 5, 2), QStringLiteral("t2"), "inside the second term"},
        {year, QDate(2026, 8, 30), QStringLiteral("t2"), "after both: the latest started"},
        {withOldYear, QDate(2026, 4, 20), QStringLiteral("t1"), "a past year is no candidate"},
        {future, QDate(2026, 6, 1), QStringLiteral("f2"), "none started: the first current"},
        {noCurrent, QDate(2026, 1, 1), QStringLiteral("b"), "no current year: all terms count"},
        {noCurrent, QDate(2024, 1, 1), QStringLiteral("a"), "none started, none current"},
        {unreadable, QDate(2026, 5, 1), QStringLiteral("y"), "unreadable dates are skipped"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(preferredTerm(c.terms, c.today), c.chosen) << c.why;
}

TEST(AttendanceFigureTest, ReadsWholeDaysAndShowsADashWithoutSchoolDays) {
    // Fractions of a day are cut off before dividing: 45.9 of 60.2 becomes 45 of 60, or 75.0%,
    // where rounding would give 46 of 60 and 76.7%. More days present than school days are shown
    // honestly as 101.7%, but the share stops at 1.0. Zero or missing school days give a dash and
    // a share of 0, so nothing is divided by zero.
    const struct {
        QJsonObject attendance;
        QString percent;
        double share;
    } cases[] = {
        {{{"present_days", 45}, {"school_days", 60}}, QStringLiteral("75.0%"), 0.75},
        {{{"present_days", 0}, {"school_days", 0}}, QStringLiteral("—"), 0.0},
        {{}, QStringLiteral("—"), 0.0},
        {{{"present_days", 45.9}, {"school_days", 60.2}}, QStringLiteral("75.0%"), 0.75},
        {{{"present_days", 61}, {"school_days", 60}}, QStringLiteral("101.7%"), 1.0},
    };
    for (const auto& c : cases) {
        // The counts are wrapped under "attendance" because the function takes the object that
        // holds them, not the counts themselves.
        const AttendanceFigure figure = attendanceOf({{"attendance", c.attendance}});
        EXPECT_EQ(figure.percentText(), c.percent);
        EXPECT_DOUBLE_EQ(figure.share(), c.share);
    }
}

TEST(AnnouncementDateTest, ShowsDayMonthYearAndATwelveHourClock) {
    // Instants as the server writes them (microseconds and an offset) or bare, which are UTC,
    // shown on the machine's clock.
    const test::LocalZone zone(test::LocalZone::aheadOfUtc);
    // 18:35 UTC on 4 March becomes 00:05 the next day and reads "12:05 AM"; 06:30 UTC becomes noon
    // and reads "12:00 PM", the two places where a twelve-hour clock is easily wrong. The bare
    // time gives 2:07 PM like the one with a Z; taken as local time it would read 8:37 AM. Text
    // that is no date gives an empty string, not a dash.
    const struct {
        const char* published;
        QString shown;
    } cases[] = {
        {"2026-03-05T08:37:00Z", "5/3/2026 · 2:07 PM"},
        {"2026-03-04T18:35:00.000Z", "5/3/2026 · 12:05 AM"},
        {"2026-03-05T06:30:00+00:00", "5/3/2026 · 12:00 PM"},
        {"2026-03-05T08:37:00.123456+00:00", "5/3/2026 · 2:07 PM"},
        {"2026-03-05T08:37:00", "5/3/2026 · 2:07 PM"},
        {"not a date", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(announcementDate(QString::fromLatin1(c.published)), c.shown) << c.published;
}

// Each character that is not kept becomes one underscore, so the length of the code stays the
// same. In "../é x-1_2" the two dots, the slash, the accented letter and the space give five
// underscores, which follow the one after "Velmora". Hyphens and underscores stay. Without a code
// the word "learner" takes its place.
TEST(ReportFileNameTest, KeepsOnlySafeCharactersOfTheCode) {
    EXPECT_EQ(reportFileName({{"student_code", "B7/0012"}}),
              QStringLiteral("Velmora_B7_0012_Report.pdf"));
    EXPECT_EQ(reportFileName({}), QStringLiteral("Velmora_learner_Report.pdf"));
    EXPECT_EQ(reportFileName({{"student_code", "../é x-1_2"}}),
              QStringLiteral("Velmora______x-1_2_Report.pdf"));
}

TEST(ScoreTextTest, ShowsTheScoreAsStoredOrADash) {
    // A score shows at least one decimal and keeps any further ones it has, so 71 reads "71.0" and
    // 49.99 stays whole. Text holding a number is treated as that number. Zero is a real score and
    // must not turn into the dash that null and unreadable text get.
    const struct {
        QJsonValue score;
        QString shown;
    } cases[] = {
        {71, QStringLiteral("71.0")},
        {24.5, QStringLiteral("24.5")},
        {49.99, QStringLiteral("49.99")}, // rounded to one decimal it would be another grade's
        {QStringLiteral("64.25"), QStringLiteral("64.25")},
        {QStringLiteral("80"), QStringLiteral("80.0")},
        {0, QStringLiteral("0.0")},
        {QJsonValue(), QStringLiteral("—")},
        {QStringLiteral("absent"), QStringLiteral("—")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scoreText(c.score), c.shown) << c.shown.toStdString();
    // Unlike a score, a plain value gets no decimals: the number 2 and the text "2" both read "2".
    EXPECT_EQ(valueOrDash(2), QStringLiteral("2"));
    EXPECT_EQ(valueOrDash(QStringLiteral("2")), QStringLiteral("2"));
    EXPECT_EQ(valueOrDash(QJsonValue()), QStringLiteral("—"));
}

// The height is 145 times the scale, rounded, with the scale held between 1.0 and 1.8. A scale of
// 1.25 gives 181.25, so 181; 0.75 stays at 145 and 2.5 stops at 261, the height for 1.8.
TEST(TileHeightTest, GrowsWithTheTextScaleWithinItsBounds) {
    EXPECT_EQ(tileHeight(1.0), 145);
    EXPECT_EQ(tileHeight(0.75), 145);
    EXPECT_EQ(tileHeight(1.25), 181);
    EXPECT_EQ(tileHeight(1.8), 261);
    EXPECT_EQ(tileHeight(2.5), 261);
}

TEST(NoAccessSentenceTest, NamesTheAddressAndCodeWhenKnown) {
    EXPECT_EQ(noAccessSentence(QStringLiteral("ama@t.test"), QStringLiteral("AB12")),
              QStringLiteral("No active portal access was found for ama@t.test at school AB12. "
                             "Make sure you are using the same email address registered by the "
                             "school."));
    // Without an address the sentence changes altogether, and the code is left out even though it
    // is known.
    EXPECT_EQ(noAccessSentence(std::nullopt, QStringLiteral("AB12")),
              QStringLiteral("Portal access could not be claimed. Please sign in again."));
}

TEST(AccountPatternsTest, EmailAndGhanaMobileNumbers) {
    // An address needs something before a single "@", a dot in the part after it and no white
    // space. The whole text must match: the last case begins with a valid address but goes on
    // after a tab, so it is refused.
    const struct {
        QString email;
        bool valid;
    } emails[] = {
        {"ama@school.edu.gh", true},
        {"a@b.c", true},
        {"ama@school", false},
        {"ama school@x.gh", false},
        {"@x.gh", false},
        {"ama@@x.gh", false},
        {"", false},
        {"ama@x.gh\tmore", false},
    };
    for (const auto& c : emails)
        EXPECT_EQ(isPortalEmail(c.email), c.valid) << c.email.toStdString();

    // Spaces are ignored, hyphens are not. What is left must be 0 or +233 followed by nine digits,
    // the first of them 2, 3 or 5 in the accepted cases. Keeping the 0 after +233 makes a number
    // one digit too long, and 233 without the plus is refused.
    const struct {
        QString phone;
        bool valid;
    } phones[] = {
        {"0241234567", true},       {"024 123 4567", true},    {"+233241234567", true},
        {"+233 24 123 4567", true}, {"0501234567", true},      {"0301234567", true},
        {"0141234567", false},      {"+2330241234567", false}, {"024123456", false},
        {"02412345678", false},     {"024-123-4567", false},   {"233241234567", false},
    };
    for (const auto& c : phones)
        EXPECT_EQ(isGhanaMobile(c.phone), c.valid) << c.phone.toStdString();
}

// Whether saving a guardian's SMS agreement unticked withdraws the number typed: only an agreeing
// account's own number, compared as the server reads it.
TEST(AccountPatternsTest, TheAgreementUntickedWithdrawsOnlyAnAgreeingAccountsOwnNumber) {
    // The stored number may be written more loosely than the account form allows: brackets,
    // hyphens, a leading 233 without a plus and a leading 00233 all come down to 0244000001. The
    // last case differs from it in a single digit and must not count as the same number.
    const struct {
        QString typed, stored;
        bool agreed, withdraws;
    } cases[] = {
        {"0244000001", "", false, false},              // a new account, or one without a number
        {"0244000001", "0244000003", false, false},    // one that did not agree
        {"0244000001", "0244000003", true, false},     // an agreeing account moved to it
        {"0244000001", "0244000001", true, true},      // its own number
        {"024 400 0001", "+233244000001", true, true}, // the same number written otherwise
        {"0244000001", "(024) 400-0001", true, true},
        {"0244000001", "233 24 400 0001", true, true},
        {"0244000001", "00233244000001", true, true},
        {"0244000001", "0244000011", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(agreementSaveWithdraws(c.typed, c.stored, c.agreed), c.withdraws)
            << c.typed.toStdString() << " / " << c.stored.toStdString() << " agreed " << c.agreed;
}

// What the SMS dialogs say beside the agreement: a withdrawal whatever the box, as a warning; a
// permission only where the box, unticked, would not tell it and saving withdraws nothing.
TEST(AccountPatternsTest, TheAgreementNoteSaysWhatTheBoxDoesNot) {
    using Kind = SmsNumberDecision::Kind;
    // Noon UTC falls on 5 March in zones from twelve hours behind to just under twelve hours
    // ahead, so the expected date does not hang on the machine's zone, which is not fixed here.
    const QDateTime march5(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc());
    const QString withdrawn =
        QStringLiteral("SMS permission for this number was withdrawn on 5 Mar 2026. Saving with "
                       "the agreement ticked records permission for this number again.");
    // Where the permission came from selects between this sentence and the next: a source of
    // "portal account" names the account, while "verbal" points to Guardian Contacts.
    const QString onContacts =
        QStringLiteral("SMS permission for this number is recorded on Guardian Contacts.");
    const QString throughAccount = QStringLiteral(
        "SMS permission for this number is recorded through a guardian portal account.");
    // A withdrawn number gives the same warning in its three combinations. A permitted one speaks
    // in just one situation, with the box unticked and saving withdrawing nothing; tick the box,
    // or let saving withdraw, and the sentence is empty. A number without any decision stays
    // silent.
    const struct {
        Kind kind;
        QString source;
        bool ticked, savingWithdraws;
        QString sentence;
        bool warns;
    } cases[] = {
        {Kind::Withdrawn, {}, true, false, withdrawn, true},
        {Kind::Withdrawn, {}, false, false, withdrawn, true},
        {Kind::Withdrawn, {}, false, true, withdrawn, true},
        {Kind::Permitted, "verbal", false, false, onContacts, false},
        {Kind::Permitted, "portal account", false, false, throughAccount, false},
        {Kind::Permitted, "written", true, false, {}, false},
        {Kind::Permitted, "portal account", false, true, {}, false},
        {Kind::None, {}, false, false, {}, false},
        {Kind::None, {}, true, false, {}, false},
    };
    for (const auto& c : cases) {
        // The time is passed for each kind, but it appears in the withdrawal sentence alone.
        const AgreementNote note =
            agreementNote({c.kind, c.source, march5}, c.ticked, c.savingWithdraws);
        // The kind is a scoped enum, so it is cast to a number to be printed in the message.
        EXPECT_EQ(note.sentence, c.sentence) << static_cast<int>(c.kind) << " " << c.ticked;
        EXPECT_EQ(note.warns, c.warns);
    }
}

TEST(AccountPatternsTest, ThePortalAddressFollowsTheWebsiteAndCarriesTheSchoolCode) {
    // A slash at the end of the website is not doubled. An empty code leaves out the whole
    // "?school=" part, so no empty value is sent. The code is percent-encoded: "A&B 1" becomes
    // "A%26B%201", as a bare "&" would end the value after the "A".
    const struct {
        QString website, code, address;
    } cases[] = {
        {"https://velmora.example", "HVB01", "https://velmora.example/#/portal-login?school=HVB01"},
        {"https://velmora.example/", "HVB01",
         "https://velmora.example/#/portal-login?school=HVB01"},
        {"https://velmora.example", "", "https://velmora.example/#/portal-login"},
        {"https://velmora.example", "A&B 1",
         "https://velmora.example/#/portal-login?school=A%26B%201"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(portalAddress(c.website, c.code), c.address) << c.code.toStdString();
}

} // namespace
} // namespace velmora::app::portal
