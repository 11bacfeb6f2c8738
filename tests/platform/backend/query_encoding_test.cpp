/*
 * Pins down the exact text that query values, list elements and whole requests turn into before
 * they are sent. The first two tests take the encoding functions alone, one table row per case;
 * the later ones chain calls on a QueryBuilder and compare its finished query string, so they also
 * cover the order of the parts and the percent-encoding laid over the value text. The builders get
 * a null first argument and are only asked for their encoded query, so no request goes out.
 */
#include "platform/backend/query_builder.h"
#include "platform/backend/query_encoding.h"

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QTimeZone>
#include <QUuid>
#include <gtest/gtest.h>

namespace velmora::backend {
namespace {

// Commas, spaces and brackets stay bare here, because quoting belongs to list elements. An empty
// variant and a JSON null both become the word null, and a value wrapped in QJsonValue reads the
// same as a bare one. Times keep milliseconds and an explicit offset; UUIDs lose their braces and
// go to lower case.
TEST(QueryEncoding, FilterValuesBecomeTheProtocolsText) {
    const struct {
        QVariant value;
        QString text;
    } cases[] = {
        {QStringLiteral("a,b (c)"), QStringLiteral("a,b (c)")},
        {true, QStringLiteral("true")},
        {false, QStringLiteral("false")},
        {QVariant(), QStringLiteral("null")},
        {QVariant(QJsonValue(QJsonValue::Null)), QStringLiteral("null")},
        {QVariant(QJsonValue(QStringLiteral("from a row"))), QStringLiteral("from a row")},
        {QVariant(QJsonValue(30)), QStringLiteral("30")},
        {12.5, QStringLiteral("12.5")},
        {42, QStringLiteral("42")},
        {QDate(2026, 3, 10), QStringLiteral("2026-03-10")},
        {QDateTime(QDate(2026, 3, 10), QTime(8, 15), QTimeZone::utc()),
         QStringLiteral("2026-03-10T08:15:00.000+00:00")},
        {QUuid(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}")),
         QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encoding::valueText(c.value), c.text) << c.text.toStdString();
}

// Quotes keep an element in one piece where a comma or bracket would otherwise split or end the
// list. The words null and TRUE are quoted so that they stay text, and an empty string so that it
// is still an element. Inside the quotes, a quote or backslash gets a backslash before it.
TEST(QueryEncoding, ListElementsAreQuotedOnlyWhenTheyHoldReservedText) {
    const struct {
        QString value;
        QString element;
    } cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("Ɛwiase"), QStringLiteral("Ɛwiase")},
        {QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
        {QStringLiteral("(x)"), QStringLiteral("\"(x)\"")},
        {QStringLiteral("Ama Mensah"), QStringLiteral("\"Ama Mensah\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \\\"hi\\\"\"")},
        {QStringLiteral("back\\slash"), QStringLiteral("\"back\\\\slash\"")},
        {QStringLiteral("null"), QStringLiteral("\"null\"")},
        {QStringLiteral("TRUE"), QStringLiteral("\"TRUE\"")},
        {QString(), QStringLiteral("\"\"")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encoding::listElement(c.value), c.element) << c.value.toStdString();
}

TEST(QueryEncoding, BuilderEncodesEveryPartOfTheQuery) {
    QueryBuilder query(nullptr, QStringLiteral("students"));
    // The same kind of text is treated differently by position: the comma in the eq value is only
    // percent-encoded, while "y,z" in the list and "F(1)" in the or-group are first quoted, then
    // percent-encoded, giving %22y%2Cz%22.
    query.select(QStringLiteral("id, full_name, classes!inner(name)"))
        .eq(QStringLiteral("full_name"), QStringLiteral("Kofi & Ama, 100%"))
        .in(QStringLiteral("id"), QStringList{QStringLiteral("x"), QStringLiteral("y,z")})
        .orFilter({{QStringLiteral("house_id"), QStringLiteral("is"), QVariant()},
                   {QStringLiteral("gender"), QStringLiteral("eq"), QStringLiteral("F(1)")}})
        .notFilter(QStringLiteral("status"), QStringLiteral("in"),
                   QVariantList{QStringLiteral("left"), QStringLiteral("archived")})
        .ilike(QStringLiteral("guardian_name"), QStringLiteral("*ama*"))
        .order(QStringLiteral("level"))
        .order(QStringLiteral("created_at"), false, true)
        .range(20, 29);
    // Filters keep their call order, and the two order calls merge into one parameter. Both ends
    // of the range count, so 20 to 29 gives offset 20 and limit 29 - 20 + 1 = 10.
    EXPECT_EQ(query.encodedQuery(),
              QByteArray("select=id%2Cfull_name%2Cclasses%21inner%28name%29"
                         "&full_name=eq.Kofi%20%26%20Ama%2C%20100%25"
                         "&id=in.%28x%2C%22y%2Cz%22%29"
                         "&or=%28house_id.is.null%2Cgender.eq.%22F%281%29%22%29"
                         "&status=not.in.%28left%2Carchived%29"
                         "&guardian_name=ilike.%2Aama%2A"
                         "&order=level.asc.nullslast%2Ccreated_at.desc.nullsfirst"
                         "&offset=20&limit=10"));
}

TEST(QueryEncoding, WritesNameTheirColumnsAndConflictTarget) {
    QueryBuilder query(nullptr, QStringLiteral("scores"));
    // The column list is the union of the keys of all rows: the first row has only a, yet b is
    // named too. The space after the comma in the conflict target is dropped.
    query
        .upsert(QJsonArray{QJsonObject{{QStringLiteral("a"), 1}},
                           QJsonObject{{QStringLiteral("b"), 2}, {QStringLiteral("a"), 3}}},
                {QStringLiteral("period_id, student_id"), false, false})
        .select(QStringLiteral("id"));
    EXPECT_EQ(query.encodedQuery(),
              QByteArray("columns=a%2Cb&on_conflict=period_id%2Cstudent_id&select=id"));
}

TEST(QueryEncoding, LikePatternsEscapeTheirWildcards) {
    EXPECT_EQ(QueryBuilder::escapeLikePattern(QStringLiteral("50%_off\\")),
              QStringLiteral("50\\%\\_off\\\\"));
}

} // namespace
} // namespace velmora::backend
