#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

// The school's report-card style: a palette and six fields that can be hidden, with a sample card
// in that style and a save. It loads the school when it is made and keeps every stored key, also
// those it does not show, so that a save sends them back unchanged.
class ReportStyleSettings : public QWidget {
    Q_OBJECT
public:
    explicit ReportStyleSettings(QWidget* parent = nullptr);

    // The preferences as edited, unsaved changes included.
    const QJsonObject& preferences() const { return m_preferences; }

private:
    QCoro::Task<void> load();
    QCoro::Task<void> save();
    QCoro::Task<void> preview();
    void toggle();
    void render();
    QWidget* controls();
    void showSaving();
    QJsonObject sample() const;

    QJsonObject m_school;
    QJsonObject m_preferences;
    bool m_loading = true;
    bool m_saving = false;
    bool m_expanded = false;
    QString m_error;

    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QLabel* m_toggleIcon = nullptr;
    QComboBox* m_palette = nullptr;
    QList<QCheckBox*> m_fields;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_previewButton = nullptr;
    QPushButton* m_saveButton = nullptr;
};

} // namespace velmora::app
