#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::app::assessment {

// The marks of one opened assessment period as mark entry holds them: its components in display
// order, its enrolled learners, the stored scores, the text of each cell, the cells edited since
// the last save (in the order they were first edited) and the draft cells that changed on the
// server and wait for review. A cell is known by its key, learner id "::" component id.
//
// Whatever fills cells, typing or an import, goes through edit(): the cell becomes unsaved, and
// draftCells() and saveRows() carry it from then on.
class MarksSheet {
public:
    // A draft entry: {"text": the cell text as typed, "expected_updated_at": the stored score's
    // `updated_at` it was typed against, or null}.
    using DraftEntry = QJsonObject;

    // The rows of a save, or the sentence that refuses it (then nothing may be sent).
    struct SaveBatch {
        QJsonArray rows;
        QString refusal;
        // The cell the refusal speaks of, which the user corrects.
        QString refusedKey;
    };

    static QString cellKey(const QString& learnerId, const QString& componentId);
    // The components sorted by `sequence_no` ascending (missing counts as 0), ties kept in order.
    static QJsonArray displayOrder(QJsonArray components);

    // Shows a period: each stored score fills its cell with its plain number; nothing is
    // unsaved and no entry waits for review.
    void open(QJsonObject period, QJsonArray components, QJsonArray learners, QJsonArray scoreRows);
    void clear();

    bool hasPeriod() const { return !m_period.isEmpty(); }
    const QJsonObject& period() const { return m_period; }
    QString periodId() const;
    QString status() const;
    const QJsonArray& components() const { return m_components; }
    const QJsonArray& learners() const { return m_learners; }
    const QJsonArray& scoreRows() const { return m_scoreRows; }
    std::optional<QJsonObject> component(const QString& componentId) const;
    std::optional<QJsonObject> learner(const QString& learnerId) const;
    std::optional<QJsonObject> scoreRow(const QString& learnerId, const QString& componentId) const;

    // The text of a cell: what was typed or loaded, else the stored score as a cell first
    // shows it, else empty.
    QString text(const QString& key) const;
    // The teacher's (or an import's) change of a cell: it becomes unsaved.
    void edit(const QString& key, const QString& text);
    const QStringList& unsavedKeys() const { return m_unsaved; }

    // Grid figures, from the cell texts.
    std::optional<qint64> previewTotalHundredths(const QString& learnerId) const;
    int requiredMarkCount() const;
    int enteredMarkCount() const;
    bool complete() const;

    SaveBatch saveRows() const;
    // After a batch the backend stored: its reply's stored cells replace their score rows (new
    // `updated_at`, cleared cells without a row), and the sent cells are saved.
    void acceptSaved(const QJsonObject& reply, const QStringList& sentKeys);
    // Stored scores read again: their values show in every cell that is not unsaved.
    void replaceScoreRows(QJsonArray rows);
    // After a save whose answer never came, with the scores read again: a sent cell that is
    // stored as it was sent (the backend stored the batch after all) learns its stored row, so
    // that saving it again expects the teacher's own write instead of being refused as changed
    // by someone else. Other cells keep the row they were typed against; all stay unsaved.
    void learnOwnWrites(const QJsonArray& sentRows, const QJsonArray& storedRows);

    // The draft of what is open now: every review entry, then each unsaved cell with the
    // `updated_at` it was typed against.
    QJsonObject draftCells() const;
    // Applies a stored draft's cells: a cell whose stored score is unchanged since the draft
    // was made takes the draft's text and becomes unsaved; one that changed waits for review;
    // cells of learners or components no longer in the period are dropped.
    void restoreDraft(const QJsonObject& cells);
    const QMap<QString, DraftEntry>& reviewEntries() const { return m_review; }
    // Resolves one review entry: the draft's text becomes the (unsaved) cell text, or the
    // server's value stays.
    void resolveReview(const QString& key, bool useDraftValue);
    void clearReview() { m_review.clear(); }

private:
    QJsonValue storedUpdatedAt(const QString& learnerId, const QString& componentId) const;
    qsizetype scoreRowIndex(const QString& learnerId, const QString& componentId) const;
    void markUnsaved(const QString& key);

    QJsonObject m_period;
    QJsonArray m_components;
    QJsonArray m_learners;
    QJsonArray m_scoreRows;
    QHash<QString, QString> m_texts;
    QStringList m_unsaved;
    QMap<QString, DraftEntry> m_review;
};

} // namespace velmora::app::assessment
