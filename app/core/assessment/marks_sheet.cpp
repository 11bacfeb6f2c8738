/*
 * Holds one period's marks in memory while they are loaded, typed, saved and kept as drafts.
 * open() loads the rows and must come before the other steps. m_texts holds what cells show,
 * m_unsaved the keys edited since the last save, and m_review the draft entries that wait for a
 * decision. saveRows() turns unsaved keys into rows to send, and acceptSaved(), learnOwnWrites()
 * and replaceScoreRows() bring the stored rows up to date afterwards. draftCells() and
 * restoreDraft() carry unsaved work from one session to the next.
 */
#include "app/core/assessment/marks_sheet.h"

#include "app/core/assessment/mark_rules.h"

#include <algorithm>
#include <cmath>

namespace velmora::app::assessment {

using mark_rules::textOf;

namespace {

const QString separator = QStringLiteral("::");

// The learner and component ids of a cell key, or none unless it has exactly these two parts.
std::optional<std::pair<QString, QString>> splitKey(const QString& key) {
    const QStringList parts = key.split(separator);
    // An id that itself contains the separator gives more than two parts, and such a key is
    // treated as naming no cell.
    if (parts.size() != 2)
        return std::nullopt;
    return std::make_pair(parts[0], parts[1]);
}

// A draft entry's text: empty when missing, other values in their text form.
QString entryText(const QJsonObject& entry) {
    const QJsonValue text = entry.value(QStringLiteral("text"));
    if (text.isString())
        return text.toString();
    if (text.isDouble())
        return mark_rules::plainNumber(text);
    if (text.isBool())
        return text.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

QString learnerIdOf(const QJsonValue& learner) {
    return textOf(learner.toObject(), QStringLiteral("student_id"));
}

QString idOf(const QJsonValue& row) {
    return textOf(row.toObject(), QStringLiteral("id"));
}

} // namespace

QString MarksSheet::cellKey(const QString& learnerId, const QString& componentId) {
    return learnerId + separator + componentId;
}

QJsonArray MarksSheet::displayOrder(QJsonArray components) {
    QList<QJsonValue> sorted(components.begin(), components.end());
    // The sort is stable, so components with the same sequence number keep the order they came in.
    // A missing number counts as 0.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonValue& a, const QJsonValue& b) {
        const auto sequence = [](const QJsonValue& row) {
            return int(mark_rules::numberOf(row.toObject().value(QStringLiteral("sequence_no"))));
        };
        return sequence(a) < sequence(b);
    });
    QJsonArray ordered;
    for (const QJsonValue& row : sorted)
        ordered.append(row);
    return ordered;
}

void MarksSheet::open(QJsonObject period, QJsonArray components, QJsonArray learners,
                      QJsonArray scoreRows) {
    m_period = std::move(period);
    m_components = std::move(components);
    m_learners = std::move(learners);
    m_scoreRows = std::move(scoreRows);
    m_texts.clear();
    // Each stored mark gets its text here in shortest form, 12.5 rather than the "12.50" that
    // text() builds for a cell without an entry. A null mark gets an empty text.
    for (const QJsonValue& value : std::as_const(m_scoreRows)) {
        const QJsonObject row = value.toObject();
        m_texts.insert(cellKey(textOf(row, QStringLiteral("student_id")),
                               textOf(row, QStringLiteral("component_id"))),
                       mark_rules::plainNumber(row.value(QStringLiteral("raw_score"))));
    }
    // saveRows() stamps each row with the current period's id, so edits left over from an earlier
    // period would be sent under the wrong one.
    m_unsaved.clear();
    m_review.clear();
}

// Assigning a fresh sheet resets every member together, including any added later.
void MarksSheet::clear() {
    *this = MarksSheet();
}

QString MarksSheet::periodId() const {
    return textOf(m_period, QStringLiteral("id"));
}

QString MarksSheet::status() const {
    const QJsonValue status = m_period.value(QStringLiteral("status"));
    return status.isString() ? status.toString() : mark_rules::plainNumber(status);
}

std::optional<QJsonObject> MarksSheet::component(const QString& componentId) const {
    for (const QJsonValue& row : m_components) {
        if (idOf(row) == componentId)
            return row.toObject();
    }
    return std::nullopt;
}

std::optional<QJsonObject> MarksSheet::learner(const QString& learnerId) const {
    for (const QJsonValue& row : m_learners) {
        if (learnerIdOf(row) == learnerId)
            return row.toObject();
    }
    return std::nullopt;
}

std::optional<QJsonObject> MarksSheet::scoreRow(const QString& learnerId,
                                                const QString& componentId) const {
    for (const QJsonValue& value : m_scoreRows) {
        const QJsonObject row = value.toObject();
        if (textOf(row, QStringLiteral("student_id")) == learnerId &&
            textOf(row, QStringLiteral("component_id")) == componentId)
            return row;
    }
    return std::nullopt;
}

QJsonValue MarksSheet::storedUpdatedAt(const QString& learnerId, const QString& componentId) const {
    // Null stands for "nothing stored" both in rows to save and in drafts. An absent member also
    // becomes null, so comparisons do not meet null on one side and undefined on the other.
    const std::optional<QJsonObject> row = scoreRow(learnerId, componentId);
    if (!row || !row->contains(QStringLiteral("updated_at")))
        return QJsonValue::Null;
    return row->value(QStringLiteral("updated_at"));
}

QString MarksSheet::text(const QString& key) const {
    // An entry wins even when its text is empty; otherwise a cell the user has just emptied would
    // show its stored mark again.
    const auto typed = m_texts.constFind(key);
    if (typed != m_texts.constEnd())
        return *typed;
    const std::optional<std::pair<QString, QString>> ids = splitKey(key);
    if (!ids)
        return {};
    const std::optional<QJsonObject> row = scoreRow(ids->first, ids->second);
    if (!row)
        return {};
    const QJsonValue raw = row->value(QStringLiteral("raw_score"));
    return raw.isNull() || raw.isUndefined() ? QString()
                                             : mark_rules::formatScore(mark_rules::numberOf(raw));
}

void MarksSheet::markUnsaved(const QString& key) {
    // A key is held once, at the place of its first edit. saveRows() checks keys in this order, so
    // the first invalid mark it reports is the one whose cell was edited first.
    if (!m_unsaved.contains(key))
        m_unsaved.append(key);
}

void MarksSheet::edit(const QString& key, const QString& text) {
    // The text is kept as typed, valid or not; saveRows() does the checking. Retyping the stored
    // mark still makes the cell unsaved.
    m_texts.insert(key, text);
    markUnsaved(key);
}

// Works from the cell texts, so the preview includes edits that are not saved yet. It gives a
// total only when every component has a valid mark: with a class mark typed and the examination
// cell empty there is none.
std::optional<qint64> MarksSheet::previewTotalHundredths(const QString& learnerId) const {
    if (m_components.isEmpty())
        return std::nullopt;
    QList<mark_rules::WeightedMark> marks;
    bool allEntered = true;
    for (const QJsonValue& value : m_components) {
        const QJsonObject component = value.toObject();
        const std::optional<double> raw =
            mark_rules::parseMark(text(cellKey(learnerId, idOf(component))));
        if (!raw) {
            allEntered = false;
            continue;
        }
        const double maximum = mark_rules::componentMaximum(component);
        // The mark is divided by this maximum later, so zero must not get through. Written as a
        // negated test, it also stops a NaN.
        if (!(maximum > 0))
            return std::nullopt;
        if (!std::isfinite(*raw) || *raw < 0 || *raw > maximum)
            return std::nullopt;
        marks.append({*raw, maximum, mark_rules::componentWeight(component)});
    }
    if (!allEntered)
        return std::nullopt;
    return mark_rules::weightedTotalHundredths(marks);
}

int MarksSheet::requiredMarkCount() const {
    return int(m_learners.size() * m_components.size());
}

int MarksSheet::enteredMarkCount() const {
    int entered = 0;
    for (const QJsonValue& learner : m_learners) {
        for (const QJsonValue& value : m_components) {
            const QJsonObject component = value.toObject();
            // Counts what the cell shows now, saved or not, so complete() can be true before a
            // save. An invalid text does not count as entered.
            if (mark_rules::isValidMark(text(cellKey(learnerIdOf(learner), idOf(component))),
                                        mark_rules::componentMaximum(component)))
                ++entered;
        }
    }
    return entered;
}

bool MarksSheet::complete() const {
    const int required = requiredMarkCount();
    // Without the first test, a period with no learners or no components would count as complete,
    // with 0 of 0 marks entered.
    return required > 0 && enteredMarkCount() == required;
}

MarksSheet::SaveBatch MarksSheet::saveRows() const {
    SaveBatch batch;
    for (const QString& key : m_unsaved) {
        const std::optional<std::pair<QString, QString>> ids = splitKey(key);
        if (!ids)
            continue;
        const std::optional<QJsonObject> found = component(ids->second);
        // A component the sheet does not know gets a maximum of 0, so a mark above 0 for it is
        // refused.
        const double maximum = found ? mark_rules::componentMaximum(*found) : 0;
        const QString typed = text(key).trimmed();
        // An emptied cell is sent with a null mark, which learnOwnWrites() later reads as a wish
        // to have no stored mark.
        QJsonValue raw = QJsonValue::Null;
        if (!typed.isEmpty()) {
            const std::optional<double> value = mark_rules::parseMark(typed);
            if (!value || !std::isfinite(*value) || *value < 0 || *value > maximum) {
                const QString name = found ? textOf(*found, QStringLiteral("name")) : QString();
                batch.refusal = QStringLiteral("Invalid mark for ") +
                                (name.isEmpty() ? QStringLiteral("component") : name) +
                                QStringLiteral(". Use 0–") + mark_rules::decimalText(maximum) +
                                QLatin1Char('.');
                batch.refusedKey = key;
                // One invalid mark refuses the whole batch. Rows gathered so far are dropped, so
                // the caller gets either a refusal with its cell key or rows to send.
                batch.rows = QJsonArray();
                return batch;
            }
            raw = *value;
        }
        // expected_updated_at is the time stamp of the row this sheet last took as stored, or null
        // if it has none. The row is therefore tied to the state the user was editing.
        batch.rows.append(QJsonObject{
            {QStringLiteral("assessment_period_id"), periodId()},
            {QStringLiteral("student_id"), ids->first},
            {QStringLiteral("component_id"), ids->second},
            {QStringLiteral("raw_score"), raw},
            {QStringLiteral("expected_updated_at"), storedUpdatedAt(ids->first, ids->second)},
        });
    }
    return batch;
}

qsizetype MarksSheet::scoreRowIndex(const QString& learnerId, const QString& componentId) const {
    for (qsizetype i = 0; i < m_scoreRows.size(); ++i) {
        const QJsonObject row = m_scoreRows.at(i).toObject();
        if (textOf(row, QStringLiteral("student_id")) == learnerId &&
            textOf(row, QStringLiteral("component_id")) == componentId)
            return i;
    }
    return -1;
}

void MarksSheet::acceptSaved(const QJsonObject& reply, const QStringList& sentKeys) {
    const auto indexOf = [this](const QString& learnerId, const QString& componentId) {
        return scoreRowIndex(learnerId, componentId);
    };
    // Positions are looked up again for each row, because appending and removing change them.
    for (const QJsonValue& value : reply.value(QStringLiteral("scores")).toArray()) {
        const QJsonObject stored = value.toObject();
        const qsizetype at = indexOf(textOf(stored, QStringLiteral("student_id")),
                                     textOf(stored, QStringLiteral("component_id")));
        if (at < 0)
            m_scoreRows.append(stored);
        else
            m_scoreRows.replace(at, stored);
    }
    for (const QJsonValue& value : reply.value(QStringLiteral("cleared")).toArray()) {
        const QJsonObject cell = value.toObject();
        const qsizetype at = indexOf(textOf(cell, QStringLiteral("student_id")),
                                     textOf(cell, QStringLiteral("component_id")));
        if (at >= 0)
            m_scoreRows.removeAt(at);
    }
    // Only the keys that were sent stop being unsaved, so cells edited elsewhere in the meantime
    // stay. A sent cell that was edited again must be left out of sentKeys by the caller, or its
    // new text would no longer be saved. The cell texts themselves are not touched.
    for (const QString& key : sentKeys)
        m_unsaved.removeAll(key);
}

// Compares rows that were sent with rows read back from the store and takes over those that hold
// exactly the mark sent. Their new time stamps then go out with the next save. Unsaved keys stay
// as they are.
void MarksSheet::learnOwnWrites(const QJsonArray& sentRows, const QJsonArray& storedRows) {
    for (const QJsonValue& value : sentRows) {
        const QJsonObject sent = value.toObject();
        const QString learnerId = textOf(sent, QStringLiteral("student_id"));
        const QString componentId = textOf(sent, QStringLiteral("component_id"));
        std::optional<QJsonObject> stored;
        for (const QJsonValue& candidate : storedRows) {
            const QJsonObject row = candidate.toObject();
            if (textOf(row, QStringLiteral("student_id")) == learnerId &&
                textOf(row, QStringLiteral("component_id")) == componentId)
                stored = row;
        }
        const QJsonValue sentRaw = sent.value(QStringLiteral("raw_score"));
        // A null sent mark matches only when there is no stored row. For a number, the stored null
        // is ruled out first, because numberOf would read it as 0 and match a sent 0.
        const bool storedAsSent =
            sentRaw.isNull()
                ? !stored
                : stored && !stored->value(QStringLiteral("raw_score")).isNull() &&
                      mark_rules::numberOf(stored->value(QStringLiteral("raw_score"))) ==
                          sentRaw.toDouble();
        // If 12 was sent and 15 is stored, the sheet keeps its old row and old time stamp, so the
        // next save does not claim to have seen the 15.
        if (!storedAsSent)
            continue;
        const qsizetype at = scoreRowIndex(learnerId, componentId);
        // With the local row gone, storedUpdatedAt() gives null for this cell, in line with the
        // cleared mark.
        if (!stored) {
            if (at >= 0)
                m_scoreRows.removeAt(at);
        } else if (at >= 0) {
            m_scoreRows.replace(at, *stored);
        } else {
            m_scoreRows.append(*stored);
        }
    }
}

void MarksSheet::replaceScoreRows(QJsonArray rows) {
    m_scoreRows = std::move(rows);
    // Built in a separate hash because the old texts are still needed below, to find cells that
    // had a text but no longer have a stored row.
    QHash<QString, QString> texts;
    // Unsaved texts go in first and are skipped when the new rows are read, so a reload does not
    // overwrite what the user has typed.
    for (const QString& key : std::as_const(m_unsaved))
        texts.insert(key, m_texts.value(key));
    for (const QJsonValue& value : std::as_const(m_scoreRows)) {
        const QJsonObject row = value.toObject();
        const QString key = cellKey(textOf(row, QStringLiteral("student_id")),
                                    textOf(row, QStringLiteral("component_id")));
        if (!m_unsaved.contains(key))
            texts.insert(key, mark_rules::plainNumber(row.value(QStringLiteral("raw_score"))));
    }
    // Cells whose stored mark was cleared show empty.
    for (auto typed = m_texts.constBegin(); typed != m_texts.constEnd(); ++typed) {
        if (!texts.contains(typed.key()))
            texts.insert(typed.key(), QString());
    }
    m_texts = std::move(texts);
}

QJsonObject MarksSheet::draftCells() const {
    QJsonObject cells;
    // Entries still waiting for a decision are written back, or they would be lost when the draft
    // is replaced. They go in first, so a newer edit of the same cell overwrites its entry.
    for (auto entry = m_review.constBegin(); entry != m_review.constEnd(); ++entry)
        cells.insert(entry.key(), entry.value());
    for (const QString& key : m_unsaved) {
        const std::optional<std::pair<QString, QString>> ids = splitKey(key);
        // The time stamp records which stored mark the text was typed over; restoreDraft()
        // compares it with the one stored then.
        cells.insert(key, QJsonObject{
                              {QStringLiteral("text"), text(key)},
                              {QStringLiteral("expected_updated_at"),
                               ids ? storedUpdatedAt(ids->first, ids->second) : QJsonValue()},
                          });
    }
    return cells;
}

// In the grid's order (learners, then each learner's components as shown), not the stored
// draft's (its keys come back sorted by id): the first refused cell of a later save is then the
// first one on the screen.
void MarksSheet::restoreDraft(const QJsonObject& cells) {
    const QJsonArray shownComponents = displayOrder(m_components);
    for (const QJsonValue& learnerRow : std::as_const(m_learners)) {
        for (const QJsonValue& componentRow : shownComponents) {
            const QString learnerId = learnerIdOf(learnerRow);
            const QString componentId = idOf(componentRow);
            const QString key = cellKey(learnerId, componentId);
            // Cells are looked up from the grid, so draft entries for learners or components no
            // longer in the period are ignored.
            const QJsonValue cell = cells.value(key);
            if (!cell.isObject())
                continue;
            const QJsonObject entry = cell.toObject();
            QJsonValue expected = entry.value(QStringLiteral("expected_updated_at"));
            // An undefined value does not equal null. Without this, an entry that lacks the member
            // would go to review even where no mark is stored.
            if (expected.isUndefined())
                expected = QJsonValue::Null;
            // The stored mark has changed since the draft was written, for example a draft with
            // null where a mark now exists. The entry waits in m_review and the cell goes on
            // showing the stored mark until resolveReview() is called.
            if (expected != storedUpdatedAt(learnerId, componentId)) {
                m_review.insert(key, entry);
                continue;
            }
            edit(key, entryText(entry));
        }
    }
}

void MarksSheet::resolveReview(const QString& key, bool useDraftValue) {
    const auto entry = m_review.constFind(key);
    if (entry == m_review.constEnd())
        return;
    // Taking the draft's text makes it an ordinary unsaved edit, which is then saved against the
    // row stored now. Declining it leaves the cell as it is.
    if (useDraftValue)
        edit(key, entryText(*entry));
    // Removed last, because entry points into m_review and is still read above.
    m_review.remove(key);
}

} // namespace velmora::app::assessment
