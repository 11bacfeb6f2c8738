#pragma once

#include <QJsonObject>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmora::app {
class KeptScrollArea;
}

namespace velmora::app::report_card_views {

// The green or amber line that says whether every subject result of the report is approved.
QWidget* readinessBanner(const QJsonObject& report);
// The learner's card: school logo, name, class and term, photo and publication status; wide puts
// the photo and status beside the name, else under it.
QWidget* learnerIdentity(const QJsonObject& report, bool wide);
// The box the subject rows scroll sideways in when they are wider than the card: the page makes it
// once and each report puts its table into it, so that it keeps its place.
KeptScrollArea* subjectsBox();
// The heading with the approved count and a table of the report's subject rows, in box.
QWidget* subjectResults(const QJsonObject& report, bool wide, KeptScrollArea* box);

} // namespace velmora::app::report_card_views

namespace velmora::app {

// The seven report details of one learner and term, with the button that saves them.
class ReportDetailsEditor : public QWidget {
    Q_OBJECT
public:
    static const QStringList& columns();

    explicit ReportDetailsEditor(QWidget* parent = nullptr);
    // Fills the fields from a report's details (a missing column gives an empty field) and shows
    // when the report was published.
    void showDetails(const QJsonObject& details);
    // Each column with its field's trimmed text; a blank field gives empty text.
    QJsonObject values() const;
    void setSaving(bool saving);

signals:
    void saveRequested();

private:
    QList<QLineEdit*> m_lines;
    QList<QPlainTextEdit*> m_notes;
    QPushButton* m_save;
    QLabel* m_published;
};

} // namespace velmora::app
