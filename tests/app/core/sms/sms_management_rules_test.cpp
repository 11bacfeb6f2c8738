// The SMS management page's rules as tables: the Basic chips' classes, when a preview allows a
// send, and the guardian contacts' search, pages and consent selection.
#include "app/core/sms/sms_management_rules.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

namespace rules = app::sms;

// Checks the SMS page's rules on JSON rows built in memory, with no backend. The tests go from
// finding classes, through the decision whether a preview may be sent, to searching and paging
// guardian contacts and choosing those whose consent can be recorded. The builders aClass and
// contact fill in the keys the rules read, so a case states only what matters to it.
QJsonObject aClass(const QString& id, const QString& name, const QJsonValue& level) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("level"), level}};
}

// The phone text is the same in each contact, so validity comes from the phoneValid flag alone.
// The guardian's name is made from the learner's, which lets a search hit one and not the other.
// No "withdrawn" key is set, and a row without it counts as not withdrawn.
QJsonObject contact(const QString& id, const QString& learner, bool phoneValid, bool optedIn,
                    const QString& className = QStringLiteral("Basic 7")) {
    return {{QStringLiteral("studentId"), id},
            {QStringLiteral("studentName"), learner},
            {QStringLiteral("guardianName"), QStringLiteral("Guardian of ") + learner},
            {QStringLiteral("phone"), QStringLiteral("0244123456")},
            {QStringLiteral("className"), className},
            {QStringLiteral("phoneValid"), phoneValid},
            {QStringLiteral("optedIn"), optedIn}};
}

// "Basic 10" has level 9 and is found for 9 through its level, as its name does not fit. "basic7
// Gold" matches despite the small letter, the missing space and the extra word. "JHS 2" is found
// for 8 through a level given as the text "B8", so a level may be a number or text.
TEST(SmsManagementRulesTest, TheBasicChipsFindTheirClassByNameOrLevel) {
    const QJsonArray classes{
        aClass(QStringLiteral("b10"), QStringLiteral("Basic 10"), 9),
        aClass(QStringLiteral("b7"), QStringLiteral("basic7 Gold"), 7),
        aClass(QStringLiteral("jhs2"), QStringLiteral("JHS 2"), QStringLiteral("B8")),
        aClass(QStringLiteral("b5"), QStringLiteral("Basic 5"), 5)};
    struct Case {
        int number;
        const char* id;
    };
    for (const Case& item : std::vector<Case>{{7, "b7"}, {8, "jhs2"}, {9, "b10"}}) {
        const std::optional<QJsonObject> found = rules::basicClass(classes, item.number);
        // An assertion that ends the test, because the next line reads through the optional.
        ASSERT_TRUE(found) << item.number;
        EXPECT_EQ(found->value(QStringLiteral("id")).toString(), QString::fromLatin1(item.id))
            << item.number;
    }
    // What remains are the classes that none of the chips 7, 8 and 9 claims, here only Basic 5.
    const QJsonArray others = rules::otherClasses(classes);
    ASSERT_EQ(others.size(), 1);
    EXPECT_EQ(others.first().toObject().value(QStringLiteral("id")).toString(),
              QStringLiteral("b5"));
}

// A group send needs a preview, at least one eligible number and the batch flag set. An individual
// send also needs exactly one eligible number and a chosen learner equal to the one the preview
// was made for. So a preview for s1 stops counting once s2 is chosen, and two numbers are refused
// although they are within the limit.
TEST(SmsManagementRulesTest, APreviewAllowsASendWithinItsLimits) {
    // The flag is passed in rather than worked out from the number, so a case can set the two
    // independently.
    const auto preview = [](int eligible, bool within, const QString& selected = {}) {
        return QJsonObject{{QStringLiteral("eligible"), eligible},
                           {QStringLiteral("withinBatchLimit"), within},
                           {QStringLiteral("selectedStudentId"), selected}};
    };
    struct Case {
        const char* what;
        std::optional<QJsonObject> preview;
        bool individual;
        std::optional<QString> chosen;
        bool allowed;
    };
    const std::vector<Case> cases{
        {"no preview", std::nullopt, false, std::nullopt, false},
        {"nobody eligible", preview(0, true), false, std::nullopt, false},
        {"a class of 100 numbers", preview(100, true), false, std::nullopt, true},
        {"101 numbers", preview(101, false), false, std::nullopt, false},
        {"one guardian chosen now", preview(1, true, QStringLiteral("s1")), true,
         QStringLiteral("s1"), true},
        {"another learner chosen since", preview(1, true, QStringLiteral("s1")), true,
         QStringLiteral("s2"), false},
        {"two numbers for one learner", preview(2, true, QStringLiteral("s1")), true,
         QStringLiteral("s1"), false},
    };
    for (const Case& item : cases)
        EXPECT_EQ(rules::sendingAllowed(item.preview, item.individual, item.chosen), item.allowed)
            << item.what;
}

// The rows come in as Yaw, ama, Kofi and must leave as ama, Kofi, Yaw. Sorting ignores case: by
// character code the small "ama" would come last.
TEST(SmsManagementRulesTest, ContactsAreSearchedSortedAndPaged) {
    const QJsonArray contacts{contact(QStringLiteral("3"), QStringLiteral("Yaw"), true, false),
                              contact(QStringLiteral("1"), QStringLiteral("ama"), true, true),
                              contact(QStringLiteral("2"), QStringLiteral("Kofi"), false, false,
                                      QStringLiteral("Basic 8"))};
    const auto names = [](const QJsonArray& rows) {
        QStringList list;
        for (const QJsonValue& row : rows)
            list << row.toObject().value(QStringLiteral("studentName")).toString();
        return list;
    };
    EXPECT_EQ(names(rules::matchingContacts(contacts, QString())),
              (QStringList{"ama", "Kofi", "Yaw"}));
    // The search text is trimmed and compared without case, and here it hits the class name, not a
    // person.
    EXPECT_EQ(names(rules::matchingContacts(contacts, QStringLiteral("  basic 8 "))),
              QStringList{"Kofi"});
    // Part of the guardian's name is enough; "guardian of y" fits only Yaw's guardian.
    EXPECT_EQ(names(rules::matchingContacts(contacts, QStringLiteral("guardian of y"))),
              QStringList{"Yaw"});

    // The stored page counts from zero, while the label counts from one. With 25 contacts at 10 a
    // page there are three pages, and stored page 2 shows 21 to 25. Stored page 7 falls back to
    // that same last page, as can happen when a search shortens the list. Exactly 20 contacts at
    // 20 a page make one page, not a second empty one.
    struct Case {
        int count, size, stored;
        const char* label;
    };
    for (const Case& item : std::vector<Case>{{25, 10, 2, "Page 3 of 3 \u00b7 21\u201325 of 25"},
                                              {25, 10, 7, "Page 3 of 3 \u00b7 21\u201325 of 25"},
                                              {25, 50, 1, "Page 1 of 1 \u00b7 1\u201325 of 25"},
                                              {20, 20, 0, "Page 1 of 1 \u00b7 1\u201320 of 20"}})
        EXPECT_EQ(rules::contactsPage(item.count, item.size, item.stored).label(item.count),
                  QString::fromUtf8(item.label));
    // With no contacts the page shown is 0, whatever page was stored.
    EXPECT_EQ(rules::contactsPage(0, 10, 3).shown, 0);
}

// Of the 130 contacts, the 13 whose index ends in 0 have an invalid number and the 13 ending in 1
// have opted in. That leaves 104 eligible, just enough for the limit of 100 to bite. The selection
// made before stays and does not use up a place, so the result is 100 + 1 = 101.
TEST(SmsManagementRulesTest, SelectingAllTakesAtMost100EligibleContacts) {
    QJsonArray contacts;
    for (int index = 0; index < 130; ++index)
        contacts.append(contact(QString::number(index), QStringLiteral("L%1").arg(index),
                                index % 10 != 0, index % 10 == 1));
    const QSet<QString> chosen = rules::withEligibleSelected({QStringLiteral("kept")}, contacts);
    EXPECT_EQ(chosen.size(), 101);
    EXPECT_TRUE(chosen.contains(QStringLiteral("kept")));
    EXPECT_FALSE(chosen.contains(QStringLiteral("0"))) << "an invalid number";
    EXPECT_FALSE(chosen.contains(QStringLiteral("1"))) << "already opted in";
    EXPECT_TRUE(chosen.contains(QStringLiteral("2")));
}

// A contact can be picked only with a valid number, no consent recorded and no withdrawal. The
// withdrawn row meets the first two conditions, so only its extra key can rule it out.
TEST(SmsManagementRulesTest, AWithdrawnNumberIsNeverPickedForConsent) {
    QJsonObject withdrawn = contact(QStringLiteral("w"), QStringLiteral("Kofi"), true, false);
    withdrawn.insert(QStringLiteral("withdrawn"), true);
    const struct {
        QJsonObject contact;
        bool pickable;
        const char* why;
    } cases[] = {
        {contact(QStringLiteral("a"), QStringLiteral("Ama"), true, false), true, "not recorded"},
        {contact(QStringLiteral("b"), QStringLiteral("Esi"), true, true), false, "recorded"},
        {contact(QStringLiteral("c"), QStringLiteral("Yaw"), false, false), false,
         "invalid number"},
        {withdrawn, false, "withdrawn for its number"},
    };
    for (const auto& item : cases)
        EXPECT_EQ(rules::canRecordConsent(item.contact), item.pickable) << item.why;
    // Selecting all must follow the same rule as a single pick: of these two contacts only "a" is
    // taken.
    EXPECT_EQ(rules::withEligibleSelected({}, QJsonArray{withdrawn, cases[0].contact}),
              QSet<QString>{QStringLiteral("a")});
}

} // namespace
} // namespace velmora::test
