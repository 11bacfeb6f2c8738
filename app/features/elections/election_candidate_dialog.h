#pragma once

#include "app/widgets/dialog_base.h"

#include <QJsonObject>
#include <QList>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

struct CandidateAnswer {
    QString studentId;
    std::optional<QString> photo; // Base64 of the JPEG, none for no photo
};

// Links a registered learner, with an optional photo, as a candidate: a new one (no candidate)
// or the one given.
class ElectionCandidateDialog : public DialogBase {
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<void>(CandidateAnswer)>;

    ElectionCandidateDialog(QWidget* parent, const std::optional<QJsonObject>& candidate,
                            const QList<QJsonObject>& learners, Save save);

    // Saves the candidate with save from "Save candidate", the dialog open until it ends; true
    // once saved.
    static QCoro::Task<bool> ask(QWidget* parent, std::optional<QJsonObject> candidate,
                                 QList<QJsonObject> learners, Save save);

private:
    void chooseLearner(int index);
    void pick();
    void removePhoto();
    void refresh();

    QList<QJsonObject> m_learners;
    std::optional<QString> m_studentId;
    std::optional<QString> m_photo;
    bool m_loading = false;
    QComboBox* m_learner;
    QLineEdit* m_name;
    QVBoxLayout* m_previewBox;
    QWidget* m_preview = nullptr;
    QLabel* m_error;
    QPushButton* m_choose;
    QPushButton* m_remove;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

} // namespace velmora::app
