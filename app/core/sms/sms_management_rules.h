#pragma once

#include "app/core/common/search_texts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <optional>

// What the SMS management page shows and allows, computed without drawing: the classes bound to
// the quick audience chips, the audience's label, when a previewed message may be sent, and the
// guardian contacts' search, order, pages and consent selection.
namespace velmora::app::sms {

// The first class, in the loaded order, that the "Basic <number>" chip stands for: its name
// starts with "Basic", optional white space and the number as a whole word, or its level reads
// as the number, "b<number>" or "basic <number>".
std::optional<QJsonObject> basicClass(const QJsonArray& classes, int number);
// The classes bound to none of the Basic 7, 8 and 9 chips, in the loaded order.
QJsonArray otherClasses(const QJsonArray& classes);

// "All classes (bulk announcement)" without a class, else the class's name, else "Selected class".
QString audienceLabel(const QJsonArray& classes, const std::optional<QString>& classId);

// A reply value shown as text ("" for a missing one), and a count (0 for a missing one).
QString replyText(const QJsonObject& reply, const QString& key);
int replyCount(const QJsonObject& reply, const QString& key);

// Whether the held preview allows a send: between 1 and 100 numbers (exactly 1 for one
// learner's guardian), within the batch limit, and for one learner the learner chosen now.
bool sendingAllowed(const std::optional<QJsonObject>& preview, bool individual,
                    const std::optional<QString>& chosenLearner);

// The contacts as Guardian Contacts searches them: sorted by learner name, with what the search
// looks in (learner, guardian, phone and class, each on its own), found once when they arrive.
class ContactSearch {
public:
    ContactSearch() = default;
    explicit ContactSearch(const QJsonArray& contacts);

    // The contacts whose learner, guardian, phone or class holds the search (trimmed, any case),
    // by learner name.
    QJsonArray matching(const QString& search) const;

private:
    QJsonArray m_sorted;
    SearchTexts m_texts;
};

QJsonArray matchingContacts(const QJsonArray& contacts, const QString& search);
// Whether the contact's number was withdrawn from SMS; only a review of that contact may lift it.
bool withdrawn(const QJsonObject& contact);
// The contact's SMS permission in a word or three: "Recorded", "Withdrawn for this number" or
// "Not recorded".
QString permissionWord(const QJsonObject& contact);
// Whether a contact may be picked for recording permission: a valid number, not yet opted in and
// not withdrawn.
bool canRecordConsent(const QJsonObject& contact);

// One page of a list of count rows.
struct ContactsPage {
    int index = 0; // counted from 0
    int pages = 1;
    int first = 0; // position of the first row shown, counted from 0
    int shown = 0;
    QString label(int count) const; // "Page 3 of 3 · 21–25 of 25"
};
inline const QList<int> pageSizes{10, 20, 50};
// The stored page held between the first and the last.
ContactsPage contactsPage(int count, int pageSize, int storedPage);

// At most this many learners are recorded in one consent update.
inline constexpr int consentBatchLimit = 100;
// The selection with the first eligible matches added, up to the limit.
QSet<QString> withEligibleSelected(const QSet<QString>& selection, const QJsonArray& matches);

// The first 20 contacts whose learner and class hold the search, for the learner search field.
QJsonArray learnerSuggestions(const QJsonArray& contacts, const QString& search);

} // namespace velmora::app::sms
