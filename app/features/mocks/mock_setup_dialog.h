#pragma once

#include "app/core/exams/mock_service.h"
#include "app/widgets/dialog_base.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

// "Create Basic 9 mock": the class, year, title and date of a new sitting, its papers with their
// maxima and weights, and the school grade minima. Checks everything before it sends, stays open
// with the sentence of what to correct, and closes only through its buttons.
class MockSetupDialog : public DialogBase {
    Q_OBJECT
public:
    MockSetupDialog(QWidget* parent, exams::MockService service, QJsonObject catalogue);

    // The created sitting (its `id`), or none when cancelled.
    static QCoro::Task<std::optional<QJsonObject>> ask(QWidget* parent, exams::MockService service,
                                                       QJsonObject catalogue);

    static inline const QString defaultMinima =
        QStringLiteral("80.0, 70.0, 60.0, 55.0, 50.0, 45.0, 40.0, 35.0, 0.0");

protected:
    void reject() override;

private:
    void chooseClass(int index);
    void addPaper();
    QCoro::Task<void> create();
    void showPapers();
    void setSaving(bool saving);
    // Shows the sentence of error, naming field, the one it speaks of (none when null).
    void fail(const std::exception& error, QWidget* field);

    exams::MockService m_service;
    QJsonObject m_catalogue;
    QJsonArray m_papers;
    std::optional<QJsonObject> m_created;
    bool m_saving = false;

    QComboBox* m_class;
    QComboBox* m_year;
    QLineEdit* m_title;
    QLineEdit* m_date;
    QComboBox* m_subject;
    QLineEdit* m_paperTitle;
    QLineEdit* m_maximum;
    QLineEdit* m_weight;
    QLineEdit* m_minima;
    QPushButton* m_addPaper;
    QVBoxLayout* m_paperRows;
    QList<QPushButton*> m_removeButtons;
    QLabel* m_error;
    QProgressBar* m_busy;
    QPushButton* m_cancel;
    QPushButton* m_submit;
};

} // namespace velmora::app
