#pragma once

#include <QWidget>

class QToolButton;

namespace velmora::app {

namespace assessment {
class MarksSheet;
}

// Draft cells whose stored mark changed on the server since the draft was made, each with both
// values and the choice between them. The card is drawn from the sheet's review entries.
class MarksReviewCard : public QWidget {
    Q_OBJECT
public:
    // The choices act only while editable (entry open).
    MarksReviewCard(const assessment::MarksSheet& sheet, bool editable, QWidget* parent = nullptr);

signals:
    void resolved(const QString& key, bool useDraftValue);

private:
    QWidget* entryLine(const assessment::MarksSheet& sheet, const QString& key, bool editable);

    QWidget* m_entries;
    QToolButton* m_toggle;
};

} // namespace velmora::app
