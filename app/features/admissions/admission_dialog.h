#pragma once

#include "app/core/learners/admissions_service.h"
#include "app/widgets/dialog_base.h"
#include "platform/ui/image_preparation.h"

#include <QJsonArray>
#include <QJsonObject>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmora::app {

class BirthDateField;
class PhotoThumb;

// What the admissions page hands its application form.
struct AdmissionFormContext {
    QJsonArray years;
    QJsonArray classes;
    std::optional<QJsonObject> application; // none: a new application
    QString selectedYearId;
};

// Enters a new admission application or edits one, with an applicant photo picked here and
// uploaded on save. Accepted after a successful save. Once a new application has been created,
// a save that failed afterwards (its photo) goes on as an edit of that application.
class AdmissionDialog : public DialogBase {
    Q_OBJECT
public:
    AdmissionDialog(QWidget* parent, AdmissionFormContext context);

private:
    QWidget* applicantSection();
    QWidget* guardianSection();
    QWidget* photoSection();
    void choosePhoto(ui::ImageSource source);
    bool validate();
    learners::AdmissionDetails details() const;
    void setSaving(bool saving);
    QCoro::Task<void> save();

    AdmissionFormContext m_context;
    QString m_applicationId;
    std::optional<QString> m_photoPath;
    std::optional<ui::PickedImage> m_picked;
    bool m_saving = false;

    QLineEdit* m_name = nullptr;
    QLabel* m_nameError = nullptr;
    QComboBox* m_gender = nullptr;
    BirthDateField* m_birth = nullptr;
    QLineEdit* m_previous = nullptr;
    QComboBox* m_year = nullptr;
    QLabel* m_yearError = nullptr;
    QComboBox* m_class = nullptr;
    QLineEdit* m_guardianName = nullptr;
    QLineEdit* m_guardianPhone = nullptr;
    QLineEdit* m_guardianEmail = nullptr;
    QLineEdit* m_relationship = nullptr;
    QPlainTextEdit* m_address = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    PhotoThumb* m_preview = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_take = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_saveButton = nullptr;
};

} // namespace velmora::app
