/*
 * Builds one scrolling form, filled from an existing application or left blank, and saves it
 * through the admissions service. The constructor stores the context first, because the three
 * section builders read it while they create the fields. On save, validate() checks the form,
 * details() copies it into a value object and save() creates or updates, depending on whether
 * m_applicationId is empty. A newly picked photo waits in m_picked until a save has uploaded and
 * recorded it, while m_photoPath holds the path already stored.
 */
#include "app/features/admissions/admission_dialog.h"

#include "app/core/common/friendly_error.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/birth_date_field.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/photo_source.h"
#include "app/widgets/photo_thumb.h"
#include "app/widgets/snack_bar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// No application at all and a missing or non-string value both give an empty string, so the
// builders need no separate branch for a new application.
QString textOf(const std::optional<QJsonObject>& row, const char* key) {
    return row ? row->value(QLatin1String(key)).toString() : QString();
}

// Callers read the caption back through accessibleName() for the visible label, so each caption is
// written only once.
QLineEdit* filledField(const QString& caption, const std::optional<QJsonObject>& row,
                       const char* key) {
    QLineEdit* field = textField(caption);
    field->setText(textOf(row, key));
    return field;
}

QPlainTextEdit* textArea(const QString& text, int lines) {
    auto* area = new QPlainTextEdit(text);
    // Tab moves on to the next field instead of typing a tab character, so the whole form can be
    // walked by keyboard.
    area->setTabChangesFocus(true);
    // The height follows the font: with a line spacing of 16, two lines give 2 * 16 + 28 = 60
    // pixels and three give 76. Longer text scrolls inside the area.
    area->setFixedHeight(area->fontMetrics().lineSpacing() * lines + 28);
    return area;
}

QWidget* section(const QString& title, QWidget* body) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(theme::label(title, theme::TextRole::Subtitle));
    column->addWidget(body);
    return box;
}

} // namespace

// The base class is initialised first, so it can still read context before the move.
// m_applicationId must then read m_context, as context has been moved from; this relies on
// m_context being declared before it in the class.
AdmissionDialog::AdmissionDialog(QWidget* parent, AdmissionFormContext context)
    : DialogBase(parent, context.application ? QStringLiteral("Edit admission")
                                             : QStringLiteral("New admission"))
    , m_context(std::move(context))
    , m_applicationId(textOf(m_context.application, "id")) {
    const QString storedPhoto = textOf(m_context.application, "photo_path");
    // An empty stored path leaves m_photoPath without a value, so "no photo" has a single form for
    // save() to pass on.
    if (!storedPhoto.isEmpty())
        m_photoPath = storedPhoto;
    setPanelMaxWidth(780);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(18);
    // These calls create the field widgets behind the member pointers, which are null until then;
    // validate() and details() depend on all three having run.
    column->addWidget(section(QStringLiteral("Applicant"), applicantSection()));
    column->addWidget(section(QStringLiteral("Parent / Guardian"), guardianSection()));
    column->addWidget(section(QStringLiteral("Photo"), photoSection()));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scroll->setMinimumWidth(720);
    scroll->setMinimumHeight(480);
    setContent(scroll);

    // Both buttons are kept in members so that setSaving() can switch them off during a save.
    m_cancel = addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    m_saveButton = addButton(QStringLiteral("Save application"));
    m_saveButton->setIcon(
        theme::icon(QStringLiteral("save"), theme::toneColour(theme::Tone::OnAccent)));
    sendOnPress(m_saveButton, [this] { return save(); });
}

QWidget* AdmissionDialog::applicantSection() {
    const std::optional<QJsonObject>& application = m_context.application;
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);

    m_name = filledField(QStringLiteral("Full name *"), application, "full_name");
    m_nameError = fieldError();
    grid->addWidget(withError(captioned(m_name->accessibleName(), m_name), m_nameError), 0, 0);

    m_gender = new QComboBox;
    m_gender->addItem(QStringLiteral("Male"), QStringLiteral("Male"));
    m_gender->addItem(QStringLiteral("Female"), QStringLiteral("Female"));
    // With no gender stored, or one not in the list, findData() gives -1 and the box shows no
    // choice, instead of silently presenting "Male" as the answer.
    m_gender->setCurrentIndex(m_gender->findData(textOf(application, "gender")));
    grid->addWidget(captioned(QStringLiteral("Gender"), m_gender), 0, 1);

    // Only the date part is parsed: "2015-03-09T00:00:00Z" is cut to "2015-03-09". An empty or
    // malformed text gives an invalid date, which is passed to the field as no date.
    const QDate born =
        QDate::fromString(textOf(application, "date_of_birth").left(10), Qt::ISODate);
    m_birth = new BirthDateField(born.isValid() ? std::optional<QDate>(born) : std::nullopt,
                                 QDate(2016, 1, 1));
    grid->addWidget(captioned(QStringLiteral("Date of birth"), m_birth), 1, 0);
    m_previous = filledField(QStringLiteral("Previous school"), application, "previous_school");
    grid->addWidget(captioned(m_previous->accessibleName(), m_previous), 1, 1);

    m_year = new QComboBox;
    for (const QJsonValue& value : m_context.years)
        m_year->addItem(value.toObject().value(QLatin1String("name")).toString(),
                        value.toObject().value(QLatin1String("id")).toString());
    // The year is chosen in three steps: the application's own, then the one selected on the page,
    // then the first in the list. A new application with no selection and years A and B therefore
    // starts on A.
    QString year = textOf(application, "academic_year_id");
    if (year.isEmpty())
        year = m_context.selectedYearId;
    if (year.isEmpty() && !m_context.years.isEmpty())
        year = m_context.years.first().toObject().value(QLatin1String("id")).toString();
    // A year id that is not in the list, or an empty list, gives index -1 and so no choice, which
    // validate() refuses.
    m_year->setCurrentIndex(m_year->findData(year));
    m_yearError = fieldError();
    grid->addWidget(withError(captioned(QStringLiteral("Academic year *"), m_year), m_yearError), 2,
                    0);

    m_class = new QComboBox;
    // This entry carries an empty id, so leaving the class open needs no special case in
    // details(). It must stay first, because the fallback below selects index 0.
    m_class->addItem(QStringLiteral("Not selected"), QString());
    for (const QJsonValue& value : m_context.classes)
        m_class->addItem(value.toObject().value(QLatin1String("name")).toString(),
                         value.toObject().value(QLatin1String("id")).toString());
    // A requested class that is no longer in the list gives -1 and falls back to "Not selected",
    // so this box always has a current entry.
    const int classIndex = m_class->findData(textOf(application, "requested_class_id"));
    m_class->setCurrentIndex(classIndex < 0 ? 0 : classIndex);
    grid->addWidget(captioned(QStringLiteral("Requested class"), m_class), 2, 1);
    return box;
}

// Nothing in this section is checked by validate(), so an application can be saved with all of
// these fields blank.
QWidget* AdmissionDialog::guardianSection() {
    const std::optional<QJsonObject>& application = m_context.application;
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);
    m_guardianName = filledField(QStringLiteral("Guardian name"), application, "guardian_name");
    m_guardianPhone = filledField(QStringLiteral("Phone"), application, "guardian_phone");
    m_guardianEmail = filledField(QStringLiteral("Email"), application, "guardian_email");
    m_relationship =
        filledField(QStringLiteral("Relationship"), application, "guardian_relationship");
    m_relationship->setPlaceholderText(QStringLiteral("Parent / Guardian"));
    grid->addWidget(captioned(m_guardianName->accessibleName(), m_guardianName), 0, 0);
    grid->addWidget(captioned(m_guardianPhone->accessibleName(), m_guardianPhone), 0, 1);
    grid->addWidget(captioned(m_guardianEmail->accessibleName(), m_guardianEmail), 1, 0);
    grid->addWidget(captioned(m_relationship->accessibleName(), m_relationship), 1, 1);
    m_address = textArea(textOf(application, "address"), 2);
    grid->addWidget(captioned(QStringLiteral("Address"), m_address), 2, 0, 1, 2);
    return box;
}

// Holds the admin notes as well as the photo. The two buttons differ only in the source they pass
// to choosePhoto().
QWidget* AdmissionDialog::photoSection() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    m_preview = new PhotoThumb(QSize(92, 110), 14);
    m_preview->setFallbackIcon(QStringLiteral("photo_camera"));
    row->addWidget(m_preview);
    auto* buttons = new QVBoxLayout;
    m_choose = theme::button(QStringLiteral("Choose photo"), theme::ButtonStyle::Outlined);
    m_choose->setIcon(
        theme::icon(QStringLiteral("upload"), theme::toneColour(theme::Tone::Accent)));
    m_take = theme::button(QStringLiteral("Take photo"), theme::ButtonStyle::Outlined);
    m_take->setIcon(
        theme::icon(QStringLiteral("photo_camera"), theme::toneColour(theme::Tone::Accent)));
    connect(m_choose, &QPushButton::clicked, this,
            [this] { choosePhoto(ui::ImageSource::gallery); });
    connect(m_take, &QPushButton::clicked, this, [this] { choosePhoto(ui::ImageSource::camera); });
    buttons->addWidget(m_choose);
    buttons->addWidget(m_take);
    buttons->addStretch(1);
    row->addLayout(buttons);
    row->addStretch(1);
    column->addLayout(row);
    m_notes = textArea(textOf(m_context.application, "notes"), 3);
    column->addWidget(captioned(QStringLiteral("Admin notes"), m_notes));
    return box;
}

// Picks a photo and previews it without uploading; that is left to save(). Both buttons are off
// meanwhile so a second pick cannot begin, and since errors are caught here, they come back on
// after a failure too.
void AdmissionDialog::choosePhoto(ui::ImageSource source) {
    m_choose->setEnabled(false);
    m_take->setEnabled(false);
    try {
        std::optional<ui::PickedImage> picked =
            pickPhoto(this, source, QStringLiteral("Photo must be 2 MB or smaller."), false);
        // An empty result means nothing was picked, and an earlier pick and its preview then stay
        // as they were.
        if (picked) {
            m_picked = std::move(picked);
            // The preview reads from m_picked because picked has just been moved from.
            m_preview->setImage(QImage::fromData(m_picked->bytes));
        }
    } catch (const std::exception& error) {
        SnackBar::show(this, FriendlyError::message(error));
    }
    m_choose->setEnabled(true);
    m_take->setEnabled(true);
}

// Both checks run before the result is formed, so two mistakes are shown at once and a corrected
// one loses its message. A name of two spaces with a year chosen shows only the name error and
// gives false.
bool AdmissionDialog::validate() {
    const bool named = !m_name->text().trimmed().isEmpty();
    m_nameError->setText(named ? QString() : QStringLiteral("Full name is required"));
    m_nameError->setVisible(!named);
    // An application always belongs to a year: without one there is nothing to save it under.
    const bool yearChosen = m_year->currentIndex() >= 0;
    m_yearError->setText(yearChosen ? QString() : QStringLiteral("Academic year is required"));
    m_yearError->setVisible(!yearChosen);
    return named && yearChosen;
}

// Copies the form as typed, without trimming. The year is read without an index check, so this is
// meant to run after validate() has passed.
learners::AdmissionDetails AdmissionDialog::details() const {
    learners::AdmissionDetails values;
    values.academicYearId = m_year->currentData().toString();
    values.fullName = m_name->text();
    values.gender = m_gender->currentIndex() < 0 ? QString() : m_gender->currentData().toString();
    values.dateOfBirth = m_birth->date();
    values.previousSchool = m_previous->text();
    values.requestedClassId = m_class->currentData().toString();
    values.guardianName = m_guardianName->text();
    values.guardianPhone = m_guardianPhone->text();
    values.guardianEmail = m_guardianEmail->text();
    values.guardianRelationship = m_relationship->text();
    values.address = m_address->toPlainText();
    values.notes = m_notes->toPlainText();
    return values;
}

// m_saving is the flag save() tests; the buttons only make it visible. The fields stay editable
// during a save, which is why save() works on copies.
void AdmissionDialog::setSaving(bool saving) {
    m_saving = saving;
    m_saveButton->setEnabled(!saving);
    m_saveButton->setText(saving ? QStringLiteral("Saving…") : QStringLiteral("Save application"));
    m_cancel->setEnabled(!saving);
}

QCoro::Task<void> AdmissionDialog::save() {
    // The flag is tested first, so a second press during a save neither creates a second
    // application nor touches the error labels.
    if (m_saving || !validate())
        co_return;
    // The dialog may be destroyed during any wait below, so after each co_await the members are
    // reached only once self has been tested.
    QPointer<AdmissionDialog> self(this);
    setSaving(true);
    // These copies and the service live in the coroutine, so every step of one save sends the same
    // values, even if the form is edited or closed meanwhile.
    const learners::AdmissionDetails values = details();
    const std::optional<ui::PickedImage> picked = m_picked;
    std::optional<QString> photoPath = m_photoPath;
    QString applicationId = m_applicationId;
    learners::AdmissionsService service;
    try {
        if (applicationId.isEmpty()) {
            // An upload needs the application's id, so a new application with a picked photo takes
            // three calls: create without a photo, upload, then update with the resulting path.
            // Without a pick, the single create call is enough.
            const std::optional<QString> createdWith = picked ? std::nullopt : photoPath;
            applicationId = co_await service.createApplication(values, createdWith);
            // From here on this form edits the application it made, also when a step below
            // fails and the user saves again.
            if (self)
                m_applicationId = applicationId;
            if (picked) {
                photoPath = co_await service.uploadPhoto(applicationId, *picked);
                co_await service.updateApplication(applicationId, values, photoPath);
            }
        } else {
            // Without a new pick, photoPath still holds the stored path, so the update sends the
            // existing photo along unchanged.
            if (picked)
                photoPath = co_await service.uploadPhoto(applicationId, *picked);
            co_await service.updateApplication(applicationId, values, photoPath);
        }
        // The pick is let go only after the update has succeeded. If the upload works but the
        // update fails, m_picked is still there and the next save uploads it again.
        if (self && picked) {
            m_photoPath = photoPath;
            m_picked.reset();
        }
    } catch (const std::exception& error) {
        // The form becomes usable again with everything still filled in, so the user can simply
        // retry. If the dialog is gone, the save ends without a message.
        if (self) {
            setSaving(false);
            SnackBar::show(this, FriendlyError::message(error));
        }
        co_return;
    }
    // A dialog that was closed or destroyed while the save ran is not accepted afterwards.
    if (self && isVisible())
        accept();
}

} // namespace velmora::app
