/*
 * Builds the form for one learner's details, photo and class, and hands the entries to
 * LearnersService. The constructor fills the fields from the context it is given. Photo choices
 * are held in m_picked and m_photoRemoved, and showPhotoState turns them into the picture and
 * button texts. save copies the whole form into one request before it waits, then takes back the
 * learner id and photo path through a callback, so a second attempt continues from what was
 * stored. The dialog may go away during that wait, so the code after it checks a QPointer first.
 */
#include "app/features/students/learner_editor_dialog.h"

#include "app/core/common/friendly_error.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/birth_date_field.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/photo_source.h"
#include "app/widgets/photo_thumb.h"
#include "app/widgets/responsive_row.h"
#include "app/widgets/snack_bar.h"
#include "platform/base/clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// The least width of the form at which two fields stand side by side.
constexpr int pairedFieldsWidth = 460;

// No row, a missing key and a value that is not a string all give an empty string, so the same
// form code serves a new learner and a stored one.
QString textOf(const std::optional<QJsonObject>& row, const char* key) {
    return row ? row->value(QLatin1String(key)).toString() : QString();
}

// Selects the item whose data is value; a stored value that no item holds is added as it stands,
// so that saving writes it back unchanged.
void selectValue(QComboBox* combo, const QString& value, const QString& shownForUnknown = {}) {
    // Index -1 leaves nothing chosen, and selectedValue reads that back as an empty string, so a
    // gender nobody entered stays empty through a save.
    if (value.isEmpty()) {
        combo->setCurrentIndex(-1);
        return;
    }
    int index = combo->findData(value);
    // With "Male" and "Female" in the list, a stored "Other" is not found (-1), is added as the
    // third item and gets index 3 - 1 = 2.
    if (index < 0) {
        combo->addItem(shownForUnknown.isEmpty() ? value : shownForUnknown, value);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

// Returns the item's data, not its text: a class shown as "Class unavailable" still gives its
// stored id.
QString selectedValue(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

} // namespace

// The base class is initialised before the members, so it can still read context.learner before
// the move. m_learnerId and m_storedPhoto read m_context, which must therefore stay declared
// before them.
LearnerEditorDialog::LearnerEditorDialog(QWidget* parent, LearnerEditorContext context)
    : DialogBase(parent,
                 context.learner ? QStringLiteral("Edit learner") : QStringLiteral("Add learner"))
    , m_context(std::move(context))
    , m_learnerId(textOf(m_context.learner, "id"))
    , m_storedPhoto(textOf(m_context.learner, "photo_url").trimmed()) {
    setPanelMaxWidth(620);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(16);
    column->addWidget(detailsForm());
    column->addWidget(photoPanel());
    if (!m_context.yearId.isEmpty())
        column->addWidget(theme::label(QStringLiteral("Class assignment applies to ") +
                                           m_context.yearName + QLatin1Char('.'),
                                       theme::TextRole::BodySmall, theme::Tone::Secondary));
    setContent(scrollingForm(content, 560));

    m_cancel = addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    m_saveButton = addButton(QStringLiteral("Save learner"));
    m_saveButton->setIcon(
        theme::icon(QStringLiteral("save"), theme::toneColour(theme::Tone::OnAccent)));
    sendOnPress(m_saveButton, [this] { return save(); });
    m_name->setFocus();
    // Has to follow photoPanel, which creates the widgets it sets. It hides "Remove" when the
    // learner has no stored photo.
    showPhotoState();
}

QWidget* LearnerEditorDialog::detailsForm() {
    const std::optional<QJsonObject>& learner = m_context.learner;
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Two fields side by side where the dialog is wide enough, else one above the other.
    const auto addPair = [column](QWidget* first, QWidget* second) {
        auto* pair = new ResponsiveRow(pairedFieldsWidth, 14);
        pair->addPart(first, 1, Qt::AlignTop);
        pair->addPart(second, 1, Qt::AlignTop);
        column->addWidget(pair);
    };

    m_name = textField(QStringLiteral("Full name (surname first) *"));
    m_name->setText(textOf(learner, "full_name"));
    m_code = textField(QStringLiteral("Permanent student code"));
    m_code->setPlaceholderText(QStringLiteral("Generated automatically when saved"));
    m_code->setText(textOf(learner, "student_code"));
    // The code can't be typed here, but details() sends the text along, so a stored code goes back
    // as it was and a new learner's is empty.
    m_code->setReadOnly(true);
    addPair(captioned(m_name->accessibleName(), m_name),
            captioned(m_code->accessibleName(), m_code));

    m_gender = new QComboBox;
    m_gender->addItem(QStringLiteral("Male"), QStringLiteral("Male"));
    m_gender->addItem(QStringLiteral("Female"), QStringLiteral("Female"));
    selectValue(m_gender, textOf(learner, "gender"));
    // Keeps the date part of a timestamp: "2015-03-09T00:00:00" becomes "2015-03-09". Text that
    // isn't an ISO date gives the field no date.
    const QDate born = QDate::fromString(textOf(learner, "date_of_birth").left(10), Qt::ISODate);
    m_birth = new BirthDateField(born.isValid() ? std::optional<QDate>(born) : std::nullopt,
                                 QDate(Clock::today().year() - 10, 1, 1));
    addPair(captioned(QStringLiteral("Gender"), m_gender),
            captioned(QStringLiteral("Date of birth"), m_birth));

    m_status = new QComboBox;
    m_status->addItem(QStringLiteral("Active"), QStringLiteral("active"));
    m_status->addItem(QStringLiteral("Inactive"), QStringLiteral("inactive"));
    const QString status = textOf(learner, "status");
    // A new learner and a row without a status both start as active; any other stored status is
    // kept by selectValue.
    selectValue(m_status, status.isEmpty() ? QStringLiteral("active") : status);
    m_class = new QComboBox;
    for (const QJsonValue& value : m_context.classes) {
        const QJsonObject row = value.toObject();
        m_class->addItem(row.value(QLatin1String("name")).toString(),
                         row.value(QLatin1String("id")).toString());
    }
    // The class list holds what the register passed in, so the learner's class may not be in it.
    // It then appears as "Class unavailable" with its id kept. An empty classId leaves no class
    // chosen.
    selectValue(m_class, m_context.classId, QStringLiteral("Class unavailable"));
    addPair(captioned(QStringLiteral("Learner status"), m_status),
            captioned(QStringLiteral("Class for selected year"), m_class));

    m_surnameFirst = checkBox(QStringLiteral("Name is entered surname first"));
    // Ticked for a new learner. For a stored one, any name_order but "surname_first" leaves it
    // clear, and details() then writes "unknown".
    m_surnameFirst->setChecked(!learner ||
                               textOf(learner, "name_order") == QLatin1String("surname_first"));
    column->addWidget(m_surnameFirst);
    return form;
}

QWidget* LearnerEditorDialog::photoPanel() {
    auto* panel = new QWidget;
    theme::setSurface(panel, theme::Surface::Card);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(16);
    m_photo = new PhotoThumb(QSize(82, 98), 14);
    m_photo->setFallbackIcon(QStringLiteral("person"));
    row->addWidget(m_photo, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(6);
    text->addWidget(theme::label(QStringLiteral("Student photo"), theme::TextRole::BodyStrong));
    text->addWidget(
        theme::label(QStringLiteral("Use a clear portrait photo. JPG, PNG or WebP • max 2 MB."),
                     theme::TextRole::BodySmall, theme::Tone::Secondary));
    auto* buttons = new FlowLayout(nullptr, 8);
    m_choose = theme::button(QStringLiteral("Choose photo"), theme::ButtonStyle::Outlined);
    m_take = theme::button(QStringLiteral("Take photo"), theme::ButtonStyle::Outlined);
    m_remove = theme::button(QStringLiteral("Remove"), theme::ButtonStyle::Text);
    m_choose->setIcon(
        theme::icon(QStringLiteral("photo_library"), theme::toneColour(theme::Tone::Accent)));
    m_take->setIcon(
        theme::icon(QStringLiteral("photo_camera"), theme::toneColour(theme::Tone::Accent)));
    buttons->addWidget(m_choose);
    buttons->addWidget(m_take);
    buttons->addWidget(m_remove);
    text->addLayout(buttons);
    m_picking = busyBar(4);
    // Whether this bar is hidden also tells choosePhoto if a pick is running, so it must start
    // hidden.
    m_picking->hide();
    text->addWidget(m_picking);
    text->addStretch(1);
    row->addLayout(text, 1);

    connect(m_choose, &QPushButton::clicked, this,
            [this] { choosePhoto(ui::ImageSource::gallery); });
    connect(m_take, &QPushButton::clicked, this, [this] { choosePhoto(ui::ImageSource::camera); });
    connect(m_remove, &QPushButton::clicked, this, [this] { removePhoto(); });

    if (!m_storedPhoto.isEmpty())
        m_photo->loadLearnerPhoto(m_storedPhoto);
    return panel;
}

// Lets the user pick a picture and keeps it in memory until save. The buttons are disabled for the
// duration, and showPhotoState enables them again on the way out, whether a picture was picked,
// none was, or an error was reported.
void LearnerEditorDialog::choosePhoto(ui::ImageSource source) {
    if (!m_picking->isHidden())
        return;
    m_picking->show();
    m_choose->setEnabled(false);
    m_take->setEnabled(false);
    m_remove->setEnabled(false);
    try {
        std::optional<ui::PickedImage> picked = pickPhoto(
            this, source, QStringLiteral("Please choose a photo that is 2 MB or smaller."), true);
        // Without a picture the earlier choice stands. A new picture also cancels an earlier
        // removal, so a save doesn't carry both.
        if (picked) {
            m_picked = std::move(picked);
            m_photoRemoved = false;
        }
    } catch (const std::exception& error) {
        SnackBar::show(this, FriendlyError::message(error));
    }
    m_picking->hide();
    showPhotoState();
}

// Nothing stored changes yet: the flag goes out with the next save, and closing the dialog instead
// leaves the stored photo alone.
void LearnerEditorDialog::removePhoto() {
    m_picked.reset();
    m_photoRemoved = true;
    showPhotoState();
}

// A picked photo comes before a removal. With neither, the thumbnail is left alone and keeps the
// stored photo or the fallback icon that photoPanel gave it.
void LearnerEditorDialog::showPhotoState() {
    if (m_picked)
        m_photo->setImage(QImage::fromData(m_picked->bytes));
    else if (m_photoRemoved)
        m_photo->setImage(QImage());
    m_choose->setText(m_picked ? QStringLiteral("Change photo") : QStringLiteral("Choose photo"));
    // After a stored photo is removed the button stays and reads "Photo removed". After a picked
    // photo is removed from a learner with no stored one, both conditions are false and the button
    // disappears.
    const bool removable = !m_storedPhoto.isEmpty() || m_picked.has_value();
    m_remove->setVisible(removable);
    m_remove->setText(m_photoRemoved ? QStringLiteral("Photo removed") : QStringLiteral("Remove"));
    m_choose->setEnabled(true);
    m_take->setEnabled(true);
    m_remove->setEnabled(true);
}

// The values are given by position, so their order must follow the fields of StudentDetails.
learners::StudentDetails LearnerEditorDialog::details() const {
    return learners::StudentDetails{m_code->text().trimmed(),
                                    m_birth->date(),
                                    selectedValue(m_gender),
                                    m_name->text().trimmed(),
                                    m_surnameFirst->isChecked() ? QStringLiteral("surname_first")
                                                                : QStringLiteral("unknown"),
                                    selectedValue(m_status)};
}

void LearnerEditorDialog::setSaving(bool saving) {
    m_saving = saving;
    m_saveButton->setEnabled(!saving);
    m_saveButton->setText(saving ? QStringLiteral("Saving…") : QStringLiteral("Save learner"));
    m_cancel->setEnabled(!saving);
    m_surnameFirst->setEnabled(!saving);
}

// Returns at once while another save runs or when the name is empty after trimming. A failure
// brings the buttons back with the entries untouched.
QCoro::Task<void> LearnerEditorDialog::save() {
    if (m_saving || m_name->text().trimmed().isEmpty())
        co_return;
    QPointer<LearnerEditorDialog> self(this);
    setSaving(true);
    // Everything the save needs is taken now: the dialog may be closed while it runs.
    learners::LearnerSave learner;
    learner.learnerId = m_learnerId;
    learner.details = details();
    // An empty path becomes nullopt, so the service can tell "no stored photo" from a path.
    learner.storedPhoto =
        m_storedPhoto.isEmpty() ? std::nullopt : std::optional<QString>(m_storedPhoto);
    learner.removeStoredPhoto = m_photoRemoved;
    // The picture is copied, not moved: m_picked must still be there for a retry, and the shared
    // copy lives on if the dialog is destroyed.
    if (m_picked)
        learner.newPhoto = std::make_shared<const ui::PickedImage>(*m_picked);
    learner.classId = selectedValue(m_class);
    learner.yearId = m_context.yearId;
    // A retry after a failure goes on from what was stored.
    const std::function<void(const learners::LearnerSaved&)> stored =
        [self](const learners::LearnerSaved& saved) {
            if (!self)
                return;
            // If a new learner is inserted and a later step fails, the next save carries this id
            // instead of an empty one.
            self->m_learnerId = saved.learnerId;
            if (saved.photoPath) {
                // The row now points at the new photo; a later save must keep it.
                self->m_storedPhoto = *saved.photoPath;
                self->m_picked.reset();
            }
        };
    learners::LearnersService service;
    try {
        co_await service.saveLearner(std::move(learner), stored);
    } catch (const std::exception& error) {
        // Once the dialog is gone there is nowhere to show the error, so it is dropped and no
        // member is touched.
        if (self) {
            setSaving(false);
            SnackBar::show(this, FriendlyError::message(error));
        }
        co_return;
    }
    // A dialog that was closed while the save ran is not accepted afterwards.
    if (self && isVisible())
        accept();
}

} // namespace velmora::app
