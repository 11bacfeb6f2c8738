/*
 * Decides from loaded JSON rows and server replies what the SMS page offers, without sending
 * requests or keeping page state. Classes are matched to the Basic chips first, and otherClasses()
 * lists what the chips leave over. sendingAllowed() judges a preview against the current choice.
 * For contacts, ContactSearch sorts and filters, contactsPage() works out which rows are shown,
 * and canRecordConsent() is the one test that bulk selection relies on.
 */
#include "app/core/sms/sms_management_rules.h"

#include "app/core/common/row_values.h"

#include <QRegularExpression>
#include <algorithm>
#include <utility>
#include <vector>

namespace velmora::app::sms {

namespace {

QString field(const QJsonObject& row, const char* key) {
    return textOf(row.value(QLatin1String(key)));
}

bool boundTo(const QJsonObject& aClass, int number) {
    // The number must end at a word boundary: for 7, "Basic 7", "basic7" and "Basic 7 Gold" fit,
    // while "Basic 70" and "Basic 7A" do not.
    const QRegularExpression name(QStringLiteral("^basic\\s*%1(\\b|$)").arg(number),
                                  QRegularExpression::CaseInsensitiveOption);
    if (name.match(field(aClass, "name").trimmed()).hasMatch())
        return true;
    // Tried only when the name does not fit, so a class named "Gold" with level "B7" still belongs
    // to 7. The level is compared as a whole.
    const QString level = field(aClass, "level").trimmed().toLower();
    const QString digits = QString::number(number);
    return level == digits || level == QStringLiteral("b") + digits ||
           level == QStringLiteral("basic ") + digits;
}

} // namespace

std::optional<QJsonObject> basicClass(const QJsonArray& classes, int number) {
    for (const QJsonValue& value : classes)
        if (boundTo(value.toObject(), number))
            return value.toObject();
    return std::nullopt;
}

QJsonArray otherClasses(const QJsonArray& classes) {
    QSet<QString> bound;
    // Each number binds just the first class that fits. With "Basic 7 Gold" and "Basic 7 Blue" in
    // that order, Gold is bound and Blue stays among the others, where it can still be chosen.
    for (const int number : {7, 8, 9})
        if (const std::optional<QJsonObject> aClass = basicClass(classes, number))
            bound.insert(field(*aClass, "id"));
    QJsonArray others;
    for (const QJsonValue& value : classes)
        if (!bound.contains(field(value.toObject(), "id")))
            others.append(value);
    return others;
}

QString audienceLabel(const QJsonArray& classes, const std::optional<QString>& classId) {
    if (!classId)
        return QStringLiteral("All classes (bulk announcement)");
    for (const QJsonValue& value : classes) {
        const QJsonObject aClass = value.toObject();
        // A class with an empty name is passed over and ends in the same general label as an id
        // that is not in the list.
        if (field(aClass, "id") == *classId && !field(aClass, "name").isEmpty())
            return field(aClass, "name");
    }
    return QStringLiteral("Selected class");
}

QString replyText(const QJsonObject& reply, const QString& key) {
    return textOf(reply.value(key));
}

int replyCount(const QJsonObject& reply, const QString& key) {
    return int(numberOf(reply.value(key)));
}

bool sendingAllowed(const std::optional<QJsonObject>& preview, bool individual,
                    const std::optional<QString>& chosenLearner) {
    if (!preview)
        return false;
    const int eligible = replyCount(*preview, QStringLiteral("eligible"));
    // For one learner a count of 2 is already refused; for a group 100 passes and 101 does not. A
    // missing count reads as 0 and is refused.
    if (eligible < 1 || eligible > (individual ? 1 : 100))
        return false;
    // Only a real true passes, so a reply without this field blocks the send.
    if (preview->value(QStringLiteral("withinBatchLimit")) != QJsonValue(true))
        return false;
    // The choice may have changed since the preview was made. Comparing the ids stops a preview
    // for one learner from allowing a send to another.
    return !individual ||
           (chosenLearner &&
            replyText(*preview, QStringLiteral("selectedStudentId")) == *chosenLearner);
}

ContactSearch::ContactSearch(const QJsonArray& contacts) {
    // Each contact with its learner's name as it sorts, found once rather than at every
    // comparison; a search then keeps the order of the contacts it keeps. The backend sends them
    // in that order already, which is then kept as it came.
    std::vector<std::pair<QString, QJsonObject>> named;
    named.reserve(size_t(contacts.size()));
    for (const QJsonValue& value : contacts) {
        const QJsonObject contact = value.toObject();
        named.emplace_back(field(contact, "studentName").toLower(), contact);
    }
    const auto byName = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (std::is_sorted(named.begin(), named.end(), byName)) {
        m_sorted = contacts;
    } else {
        // Stable, so contacts with the same learner name keep the order they arrived in.
        std::stable_sort(named.begin(), named.end(), byName);
        for (const auto& contact : named)
            m_sorted.append(contact.second);
    }
    // Built from the sorted list, not from the argument, because matching() uses one index for
    // both m_sorted and m_texts.
    m_texts = SearchTexts(m_sorted, [](const QJsonObject& contact) {
        QString text = field(contact, "studentName");
        // The line break between the fields keeps a search from matching across the end of one and
        // the start of the next.
        for (const char* key : {"guardianName", "phone", "className"})
            text += QLatin1Char('\n') + field(contact, key);
        return text;
    });
}

QJsonArray ContactSearch::matching(const QString& search) const {
    const QString needle = SearchTexts::wanted(search);
    if (needle.isEmpty())
        return m_sorted;
    QJsonArray kept;
    for (qsizetype index = 0; index < m_sorted.size(); ++index) {
        if (m_texts.holds(index, needle))
            kept.append(m_sorted.at(index));
    }
    return kept;
}

// Sorts and prepares the contacts again at each call; for repeated searches of one list, keep a
// ContactSearch instead.
QJsonArray matchingContacts(const QJsonArray& contacts, const QString& search) {
    return ContactSearch(contacts).matching(search);
}

bool withdrawn(const QJsonObject& contact) {
    return contact.value(QStringLiteral("withdrawn")) == QJsonValue(true);
}

QString permissionWord(const QJsonObject& contact) {
    // Tested before the withdrawal, so a contact carrying both flags reads as "Recorded".
    if (contact.value(QStringLiteral("optedIn")) == QJsonValue(true))
        return QStringLiteral("Recorded");
    if (withdrawn(contact))
        return QStringLiteral("Withdrawn for this number");
    return QStringLiteral("Not recorded");
}

bool canRecordConsent(const QJsonObject& contact) {
    // A missing phoneValid counts as not valid, while a missing optedIn counts as not yet opted
    // in.
    return contact.value(QStringLiteral("phoneValid")) == QJsonValue(true) &&
           contact.value(QStringLiteral("optedIn")) != QJsonValue(true) && !withdrawn(contact);
}

QString ContactsPage::label(int count) const {
    return QStringLiteral("Page %1 of %2 \u00b7 %3\u2013%4 of %5")
        .arg(index + 1)
        .arg(pages)
        .arg(first + 1)
        .arg(first + shown)
        .arg(count);
}

ContactsPage contactsPage(int count, int pageSize, int storedPage) {
    ContactsPage page;
    // Rounds up, so 25 rows at 10 a page give 34 / 10 = 3 pages. An empty list still has one page,
    // which keeps the clamp range below valid. The page size must be above 0.
    page.pages = count == 0 ? 1 : (count + pageSize - 1) / pageSize;
    // A search can shorten the list and leave the stored page past its end: stored page 7 of 3
    // pages becomes index 2.
    page.index = std::clamp(storedPage, 0, page.pages - 1);
    page.first = page.index * pageSize;
    // The last page may be short: with 25 rows and first at 20, 5 are shown.
    page.shown = std::max(0, std::min(pageSize, count - page.first));
    return page;
}

QSet<QString> withEligibleSelected(const QSet<QString>& selection, const QJsonArray& matches) {
    QSet<QString> chosen = selection;
    int added = 0;
    for (const QJsonValue& value : matches) {
        // Counts the eligible matches gone through, including those already selected, so repeating
        // the call with the same matches adds nothing new.
        if (added == consentBatchLimit)
            break;
        const QJsonObject contact = value.toObject();
        if (!canRecordConsent(contact))
            continue;
        chosen.insert(field(contact, "studentId"));
        ++added;
    }
    return chosen;
}

QJsonArray learnerSuggestions(const QJsonArray& contacts, const QString& search) {
    const QString needle = search.trimmed().toLower();
    QJsonArray suggestions;
    // A blank search suggests nobody, whereas ContactSearch::matching() returns the whole list for
    // one.
    if (needle.isEmpty())
        return suggestions;
    for (const QJsonValue& value : contacts) {
        const QJsonObject contact = value.toObject();
        // Name and class are joined by a space, so "mensah basic 7" can find a learner by the end
        // of the name and the class together.
        if ((field(contact, "studentName") + QLatin1Char(' ') + field(contact, "className"))
                .toLower()
                .contains(needle))
            suggestions.append(contact);
        if (suggestions.size() == 20)
            break;
    }
    return suggestions;
}

} // namespace velmora::app::sms
