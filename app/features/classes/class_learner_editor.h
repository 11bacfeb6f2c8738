#pragma once

#include "app/widgets/dialog_base.h"
#include "platform/ui/image_preparation.h"

#include <QJsonObject>
#include <QList>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::app {

class PhotoThumb;

// Where the class teacher's editor writes: the assignment's class, year and school.
struct ClassLearnerScope {
    QString classId;
    QString yearId;
    QString schoolId;
};

// Registers a learner in the class and year of a class-teacher assignment, or edits one: details,
// guardian details and photo. A save that fails after the details were stored keeps the
// learner's id and any uploaded photo path, so a retry updates the same learner and uploads
// nothing twice.
class ClassLearnerEditor : public DialogBase {
    Q_OBJECT
public:
    ClassLearnerEditor(QWidget* parent, ClassLearnerScope scope,
                       std::optional<QJsonObject> learner);

private:
    struct Field {
        QString key;
        QLineEdit* edit = nullptr;
        QLabel* error = nullptr;
    };

    QWidget* photoPanel();
    QWidget* detailsForm();
    void choosePhoto(ui::ImageSource source);
    void removePhoto();
    void showPhoto();
    bool checkFields();
    QJsonObject profile() const;
    void setWorking();
    QCoro::Task<void> save();

    ClassLearnerScope m_scope;
    std::optional<QJsonObject> m_learner;
    QString m_studentId;
    QString m_storedPhoto;
    QString m_uploadedPath;
    std::optional<ui::PickedImage> m_picked;
    bool m_removePhoto = false;
    bool m_saving = false;
    bool m_picking = false;

    QList<Field> m_fields;
    QComboBox* m_gender = nullptr;
    QCheckBox* m_surnameFirst = nullptr;
    PhotoThumb* m_photo = nullptr;
    QList<QPushButton*> m_photoButtons;
    QLabel* m_error = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_saveButton = nullptr;
};

} // namespace velmora::app
