#pragma once

#include "app/core/learners/learners_service.h"
#include "app/widgets/dialog_base.h"
#include "platform/ui/image_preparation.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace velmora::app {

class BirthDateField;
class PhotoThumb;

// What the register hands its learner editor.
struct LearnerEditorContext {
    std::optional<QJsonObject> learner; // none: a new learner
    QJsonArray classes;                 // the register's active classes
    QString yearId;                     // the register's selected year; empty for none
    QString yearName;
    QString classId; // the learner's class in that year; empty for none
};

// Adds or edits one learner: details, photo and the class of the register's selected year.
// Accepted after a successful save; a failed save keeps everything as entered, and a learner
// inserted before the failure is updated by the next save instead of being added again.
class LearnerEditorDialog : public DialogBase {
    Q_OBJECT
public:
    LearnerEditorDialog(QWidget* parent, LearnerEditorContext context);

private:
    QWidget* detailsForm();
    QWidget* photoPanel();
    void choosePhoto(ui::ImageSource source);
    void removePhoto();
    void showPhotoState();
    learners::StudentDetails details() const;
    void setSaving(bool saving);
    QCoro::Task<void> save();

    LearnerEditorContext m_context;
    QString m_learnerId;
    QString m_storedPhoto;
    bool m_photoRemoved = false;
    std::optional<ui::PickedImage> m_picked;
    bool m_saving = false;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_code = nullptr;
    QComboBox* m_gender = nullptr;
    BirthDateField* m_birth = nullptr;
    QComboBox* m_status = nullptr;
    QComboBox* m_class = nullptr;
    QCheckBox* m_surnameFirst = nullptr;
    PhotoThumb* m_photo = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_take = nullptr;
    QPushButton* m_remove = nullptr;
    QProgressBar* m_picking = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_saveButton = nullptr;
};

} // namespace velmora::app
