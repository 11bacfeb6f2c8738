/*
 * Edits one learner's details and photo, and saves them in steps that can be repeated after a
 * failure. The form reads its starting values through fieldText() and gathers them again in
 * profile(). A photo choice is only noted in members until save() runs, which stores the details
 * first, then uploads, links and tidies up the photo. What a failed attempt did achieve, the
 * learner's id and the uploaded path, is kept so the next press carries on from there. m_saving
 * and m_picking exclude each other, and setWorking() shows them on the controls.
 */
#include "app/features/classes/class_learner_editor.h"

#include "app/core/common/friendly_error.h"
#include "app/core/learners/class_learner_rules.h"
#include "app/core/learners/class_learners_service.h"
#include "app/core/learners/student_photo_service.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/photo_source.h"
#include "app/widgets/photo_thumb.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// The key serves both ways: it finds the value in the learner's record and names it in the profile
// that is sent.
struct FieldSpec {
    const char* key;
    const char* label;
};

// The text fields in the order the profile sends them.
constexpr FieldSpec fieldSpecs[] = {
    {"full_name", "Full name (surname first) *"},
    {"student_code", "Permanent student code (automatic)"},
    {"date_of_birth", "Date of birth (YYYY-MM-DD)"},
    {"admission_date", "Admission date (YYYY-MM-DD)"},
    {"guardian_name", "Parent / guardian name"},
    {"guardian_phone", "Parent / guardian phone"},
    {"guardian_email", "Parent / guardian email"},
    {"address", "Home address"},
};

// A JSON number is turned into text, so an id of 42 gives "42" where toString() alone would give
// an empty string. No learner, a null or a missing key all give an empty string.
QString fieldText(const std::optional<QJsonObject>& learner, const QString& key) {
    if (!learner)
        return {};
    const QJsonValue value = learner->value(key);
    return value.isDouble() ? QString::number(value.toDouble()) : value.toString();
}

} // namespace

// m_studentId and m_storedPhoto are read from m_learner, so it must stay declared ahead of them.
// The title can still test learner because the base class is initialised before the move.
ClassLearnerEditor::ClassLearnerEditor(QWidget* parent, ClassLearnerScope scope,
                                       std::optional<QJsonObject> learner)
    : DialogBase(parent, learner ? QStringLiteral("Edit class learner")
                                 : QStringLiteral("Register class learner"))
    , m_scope(std::move(scope))
    , m_learner(std::move(learner))
    , m_studentId(fieldText(m_learner, QStringLiteral("id")))
    , m_storedPhoto(fieldText(m_learner, QStringLiteral("photo_url")).trimmed()) {
    setDismissible(false);
    setPanelMaxWidth(560);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(14);
    column->addWidget(theme::label(
        QStringLiteral("This learner stays in the selected class and academic year. Transfers "
                       "and deletion are managed by the school admin."),
        theme::TextRole::BodySmall, theme::Tone::Secondary));
    column->addWidget(photoPanel());
    column->addWidget(detailsForm());
    m_error = theme::label(QString(), theme::TextRole::BodySmall, theme::Tone::Error);
    m_error->hide();
    column->addWidget(m_error);
    setContent(scrollingForm(content, 500));

    m_close = addAction(QStringLiteral("Close"), false, QStringLiteral("text"));
    m_saveButton = addButton(QStringLiteral("Save learner"));
    sendOnPress(m_saveButton, [this] { return save(); });
    showPhoto();
}

QWidget* ClassLearnerEditor::photoPanel() {
    auto* panel = new QWidget;
    theme::setSurface(panel, theme::Surface::Card);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(16);
    m_photo = new PhotoThumb(QSize(96, 120), 14);
    m_photo->setFallbackIcon(QStringLiteral("person_outline"));
    row->addWidget(m_photo, 0, Qt::AlignTop);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    // The order matters: the connections below, like m_photoButtons itself, know the buttons by
    // position, 0 to choose, 1 to take and 2 to remove.
    const QList<std::pair<QString, QString>> specs{
        {QStringLiteral("Choose photo"), QStringLiteral("photo_library")},
        {QStringLiteral("Take photo"), QStringLiteral("photo_camera")},
        {QStringLiteral("Remove photo"), QStringLiteral("delete_outline")}};
    for (const auto& [text, icon] : specs) {
        QPushButton* button = theme::button(text, theme::ButtonStyle::Outlined);
        button->setIcon(theme::icon(icon, theme::toneColour(theme::Tone::Accent)));
        buttons->addWidget(button);
        m_photoButtons.append(button);
    }
    buttons->addStretch(1);
    row->addLayout(buttons);
    row->addStretch(1);
    connect(m_photoButtons[0], &QPushButton::clicked, this,
            [this] { choosePhoto(ui::ImageSource::gallery); });
    connect(m_photoButtons[1], &QPushButton::clicked, this,
            [this] { choosePhoto(ui::ImageSource::camera); });
    connect(m_photoButtons[2], &QPushButton::clicked, this, [this] { removePhoto(); });
    if (!m_storedPhoto.isEmpty())
        m_photo->loadLearnerPhoto(m_storedPhoto);
    return panel;
}

QWidget* ClassLearnerEditor::detailsForm() {
    auto* form = new QWidget;
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);
    m_surnameFirst = checkBox(QStringLiteral("Name is entered surname first"));
    // A new learner starts ticked. A stored one is ticked only for "surname_first", so the
    // "unknown" that profile() writes for an unticked box comes back unticked.
    m_surnameFirst->setChecked(!m_learner || fieldText(m_learner, QStringLiteral("name_order")) ==
                                                 QLatin1String("surname_first"));
    grid->addWidget(m_surnameFirst, 0, 0, 1, 2);
    int position = 0;
    for (const FieldSpec& spec : fieldSpecs) {
        Field field{QLatin1String(spec.key), nullptr, fieldError()};
        field.edit = textField(QLatin1String(spec.label), fieldText(m_learner, field.key));
        if (field.key == u"student_code")
            field.edit->setReadOnly(true);
        // Row 0 holds the check box, and the fields fill two columns below it. The sixth field, at
        // position 5, lands in row 3, column 1; after eight fields the gender box lands in row 5,
        // column 0.
        grid->addWidget(withError(captioned(field.edit->accessibleName(), field.edit), field.error),
                        1 + position / 2, position % 2);
        m_fields.append(field);
        ++position;
    }
    m_gender = new QComboBox;
    m_gender->addItem(QStringLiteral("Male"));
    m_gender->addItem(QStringLiteral("Female"));
    const QString gender = fieldText(m_learner, QStringLiteral("gender")).toLower();
    // An unrecognised or missing gender selects nothing, and profile() then sends an empty string
    // instead of a guess.
    m_gender->setCurrentIndex(gender == u"male" ? 0 : gender == u"female" ? 1 : -1);
    grid->addWidget(captioned(QStringLiteral("Gender"), m_gender), 1 + position / 2, 0);
    return form;
}

// Three outcomes are told apart: no image leaves the earlier choice as it was, an image without
// bytes is reported as too large, and a real one replaces the choice. m_picking blocks a save or a
// second pick in the meantime.
void ClassLearnerEditor::choosePhoto(ui::ImageSource source) {
    if (m_saving || m_picking)
        return;
    m_picking = true;
    setWorking();
    const QString tooLarge = QStringLiteral("Choose a photo of 2 MB or smaller.");
    try {
        std::optional<ui::PickedImage> picked = pickPhoto(this, source, tooLarge, false);
        if (picked && picked->bytes.isEmpty())
            throw FormatError(tooLarge);
        if (picked) {
            m_picked = std::move(picked);
            // The kept path belongs to the previous picture. Left in place, it would make save()
            // skip the upload and link the old picture.
            m_uploadedPath.clear();
            m_removePhoto = false;
            m_error->hide();
        }
    } catch (const std::exception& error) {
        m_error->setText(FriendlyError::message(error));
        m_error->show();
    }
    m_picking = false;
    setWorking();
    showPhoto();
}

// A picked photo and a removal rule each other out, so each of the two actions clears the other's
// state. Nothing is deleted on the server until save().
void ClassLearnerEditor::removePhoto() {
    m_removePhoto = true;
    m_picked.reset();
    m_uploadedPath.clear();
    showPhoto();
}

// With neither a pick nor a removal it leaves the thumbnail alone, so the stored photo loaded by
// photoPanel() stays.
void ClassLearnerEditor::showPhoto() {
    if (m_picked)
        m_photo->setImage(QImage::fromData(m_picked->bytes));
    else if (m_removePhoto)
        m_photo->setImage(QImage());
}

// Goes through all fields without stopping at the first problem, so every message appears together
// and those since put right disappear. Both dates are measured against one reading of the clock.
bool ClassLearnerEditor::checkFields() {
    bool passed = true;
    const QDateTime now = Clock::now().toLocalTime();
    for (const Field& field : m_fields) {
        QString problem;
        if (field.key == u"full_name" && field.edit->text().trimmed().isEmpty())
            problem = QStringLiteral("This field is required.");
        if ((field.key == u"date_of_birth" || field.key == u"admission_date") &&
            !learners::class_learners::isValidPastDate(field.edit->text(), now))
            problem = QStringLiteral("Enter a valid past date as YYYY-MM-DD.");
        field.error->setText(problem);
        field.error->setVisible(!problem.isEmpty());
        passed = passed && problem.isEmpty();
    }
    return passed;
}

QJsonObject ClassLearnerEditor::profile() const {
    QJsonObject values;
    for (const Field& field : m_fields)
        values.insert(field.key, field.edit->text().trimmed());
    values.insert(QStringLiteral("gender"),
                  m_gender->currentIndex() < 0 ? QString() : m_gender->currentText());
    values.insert(QStringLiteral("name_order"), m_surnameFirst->isChecked()
                                                    ? QStringLiteral("surname_first")
                                                    : QStringLiteral("unknown"));
    return values;
}

// Picking a photo blocks only the buttons, while saving blocks the fields too. It has to be called
// after each change of m_saving or m_picking.
void ClassLearnerEditor::setWorking() {
    const bool idle = !m_saving && !m_picking;
    for (QPushButton* button : std::as_const(m_photoButtons))
        button->setEnabled(idle);
    m_close->setEnabled(idle);
    m_saveButton->setEnabled(idle);
    m_saveButton->setText(m_saving ? QStringLiteral("Saving…") : QStringLiteral("Save learner"));
    m_surnameFirst->setEnabled(!m_saving);
    m_gender->setEnabled(!m_saving);
    for (const Field& field : std::as_const(m_fields))
        field.edit->setEnabled(!m_saving);
    setDismissible(false);
}

QCoro::Task<void> ClassLearnerEditor::save() {
    if (m_saving || m_picking || !checkFields())
        co_return;
    QPointer<ClassLearnerEditor> self(this);
    m_saving = true;
    m_error->hide();
    setWorking();
    // What the save needs is taken now: the dialog may close while it runs.
    const ClassLearnerScope scope = m_scope;
    const QJsonObject values = profile();
    const std::optional<ui::PickedImage> picked = m_picked;
    const bool removing = m_removePhoto;
    const QString stored = m_storedPhoto;
    // No id means a new learner is registered; an id means that learner is updated.
    std::optional<QString> studentId =
        m_studentId.isEmpty() ? std::nullopt : std::optional<QString>(m_studentId);
    QString uploaded = m_uploadedPath;
    bool detailsSaved = false;
    try {
        learners::ClassLearnersService service;
        const QString id =
            co_await service.saveLearner(scope.classId, scope.yearId, studentId, values);
        detailsSaved = true;
        // Kept at once, before the photo steps can fail: another press then updates this learner
        // instead of registering a second one.
        if (self)
            m_studentId = id;
        if (picked || removing) {
            // A path left by an earlier attempt means the picture is already uploaded, so only the
            // linking is repeated.
            if (picked && uploaded.isEmpty()) {
                learners::StudentPhotoService photos;
                uploaded = co_await photos.upload(*picked, scope.schoolId, id);
                if (self)
                    m_uploadedPath = uploaded;
            }
            const std::optional<QString> path =
                removing ? std::nullopt : std::optional<QString>(uploaded);
            co_await service.setLearnerPhoto(scope.classId, scope.yearId, id, path);
            // The old file goes last, once the learner no longer points to it, so an earlier
            // failure leaves the stored photo usable. On a removal uploaded is empty and differs
            // from any stored path, so the file is deleted then too.
            if (!stored.isEmpty() && stored != uploaded) {
                learners::StudentPhotoService photos;
                co_await photos.deletePhoto(stored, scope.schoolId);
            }
        }
    } catch (const std::exception& error) {
        if (self) {
            // detailsSaved lets the message distinguish a failure of the details from one that
            // came after they were stored.
            m_error->setText(learners::class_learners::editorFailure(
                detailsSaved, FriendlyError::message(error)));
            m_error->show();
            m_saving = false;
            setWorking();
        }
        co_return;
    }
    if (self && isVisible())
        accept();
}

} // namespace velmora::app
