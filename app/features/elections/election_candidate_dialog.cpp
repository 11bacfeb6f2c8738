/*
 * Edits which registered learner stands as a candidate and which photo goes with them. The choice
 * lives in m_studentId and m_photo; chooseLearner(), pick() and removePhoto() change it and then
 * call refresh(), which brings the preview and the buttons into line. The save step copies both
 * values into a CandidateAnswer and awaits the caller's save function. While a photo is being
 * picked, m_loading keeps the controls disabled.
 */
#include "app/features/elections/election_candidate_dialog.h"

#include "app/core/common/row_values.h"
#include "app/core/elections/candidate_photo.h"
#include "app/features/elections/election_photo.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/photo_source.h"
#include "platform/base/errors.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// Reads any named column as text; it serves names, classes and learner codes as well as ids.
QString idOf(const QJsonObject& row, const char* key) {
    return textOf(row.value(QLatin1String(key)));
}

} // namespace

ElectionCandidateDialog::ElectionCandidateDialog(QWidget* parent,
                                                 const std::optional<QJsonObject>& candidate,
                                                 const QList<QJsonObject>& learners, Save save)
    : DialogBase(parent, QStringLiteral("Candidate details"))
    , m_learners(learners)
    , m_learner(new QComboBox)
    , m_name(textField(QStringLiteral("Candidate full name")))
    , m_previewBox(new QVBoxLayout)
    , m_error(fieldError())
    , m_choose(theme::button(QStringLiteral("Choose optional photo"), theme::ButtonStyle::Outlined))
    , m_remove(theme::button(QStringLiteral("Remove photo"), theme::ButtonStyle::Text)) {
    setPanelMaxWidth(420);
    if (candidate) {
        // The stored link is kept only if that learner is in the list passed in. Otherwise
        // m_studentId stays empty, the warning below is shown and saving waits until a learner is
        // chosen.
        const QString linked = idOf(*candidate, "student_id");
        for (const QJsonObject& learner : learners)
            if (!linked.isEmpty() && idOf(learner, "id") == linked)
                m_studentId = linked;
        m_name->setText(textOf(candidate->value(QStringLiteral("full_name"))));
        const QString photo = textOf(candidate->value(QStringLiteral("photo_base64")));
        if (!photo.isEmpty())
            m_photo = photo;
    }
    // The name follows the chosen learner and is not typed here; the note further down sends
    // corrections to Students.
    m_name->setReadOnly(true);

    m_learner->setAccessibleName(QStringLiteral("Registered learner"));
    // A blank first entry makes index 0 mean that nobody is linked, so a real learner is not
    // preselected by accident. The first learner in the list therefore sits at index 1.
    m_learner->addItem(QString(), QString());
    for (const QJsonObject& learner : learners)
        m_learner->addItem(idOf(learner, "full_name") + QStringLiteral(" - ") +
                               idOf(learner, "class_name") + QStringLiteral(" - ") +
                               idOf(learner, "student_code"),
                           idOf(learner, "id"));
    m_learner->setCurrentIndex(m_studentId ? m_learner->findData(*m_studentId) : 0);
    // activated reports a choice made by the user, not setCurrentIndex called from code.
    connect(m_learner, &QComboBox::activated, this, &ElectionCandidateDialog::chooseLearner);

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    if (candidate && !m_studentId)
        layout->addWidget(
            theme::label(QStringLiteral("Existing candidate: ") + m_name->text() +
                             QStringLiteral(". Select the correct learner to link this record."),
                         theme::TextRole::Body, theme::Tone::Warning));
    layout->addWidget(captioned(QStringLiteral("Registered learner"), m_learner));
    layout->addWidget(captioned(QStringLiteral("Candidate full name"), m_name));
    layout->addWidget(
        theme::label(QStringLiteral("Correct the name in Students. Linked names follow the "
                                    "learner record while voting is draft or open."),
                     theme::TextRole::BodySmall, theme::Tone::Secondary));
    m_previewBox->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_previewBox);
    layout->addWidget(m_error);
    layout->addWidget(m_choose, 0, Qt::AlignLeft);
    layout->addWidget(m_remove, 0, Qt::AlignLeft);
    layout->addWidget(
        theme::label(QStringLiteral("Use a photo approved for the school election. Names "
                                    "and photos are visible to eligible voters."),
                     theme::TextRole::BodySmall, theme::Tone::Secondary));
    setContent(scrollingForm(form, 380));
    connect(m_choose, &QPushButton::clicked, this, &ElectionCandidateDialog::pick);
    connect(m_remove, &QPushButton::clicked, this, &ElectionCandidateDialog::removePhoto);

    m_cancel = addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    m_save = addSaveAction(QStringLiteral("Save candidate"), [this, save]() -> PageAction {
        if (!m_studentId)
            return {};
        // Learner and photo are copied at the press, so the save works on fixed values whatever
        // the dialog holds afterwards.
        return [save, answer = CandidateAnswer{*m_studentId, m_photo}]() -> QCoro::Task<void> {
            co_await save(answer);
        };
    });
    // Has to come after both actions are added: refresh() uses m_cancel and m_save, which hold no
    // valid pointer before that.
    refresh();
}

void ElectionCandidateDialog::chooseLearner(int index) {
    const QString id = m_learner->itemData(index).toString();
    if (id.isEmpty())
        return;
    // The id and the displayed name are set together, because the answer carries the id while
    // refresh() tests the name.
    m_studentId = id;
    QString name;
    for (const QJsonObject& learner : m_learners)
        if (idOf(learner, "id") == id) {
            name = idOf(learner, "full_name");
            break;
        }
    m_name->setText(name);
    refresh();
}

void ElectionCandidateDialog::pick() {
    // Set and drawn before the picker opens, so that the learner, photo, cancel and save controls
    // are disabled while it runs.
    m_loading = true;
    m_error->clear();
    m_error->hide();
    refresh();
    // The dialog may be gone by the time pickImage returns, so no member is touched afterwards
    // without testing this pointer.
    QPointer<ElectionCandidateDialog> self(this);
    try {
        ui::ImagePickOptions options;
        options.maxWidth = 384;
        options.maxHeight = 384;
        options.quality = 65;
        const std::optional<ui::PickedImage> picked = pickImage(
            this, options,
            QStringLiteral("Choose a smaller photo (maximum about 130 KB after resizing)."),
            QStringLiteral("The selected photo is empty."));
        // When nothing was picked, the earlier photo stays. A picked one is decoded, passed
        // through scaledCandidatePhoto and stored as Base64, the form in which it is saved and
        // previewed.
        if (self && picked)
            m_photo = elections::candidatePhotoBase64(
                elections::scaledCandidatePhoto(QImage::fromData(picked->bytes)));
    } catch (const VelmoraError& error) {
        if (self) {
            m_error->setText(error.message());
            m_error->show();
        }
    }
    if (!self)
        return;
    // Reached after a pick, a cancelled pick and a reported VelmoraError alike, so the controls
    // come back in all three cases.
    m_loading = false;
    refresh();
}

void ElectionCandidateDialog::removePhoto() {
    m_photo.reset();
    refresh();
}

// Derives the state of the controls from m_photo, m_loading, m_studentId and the name. Code that
// changes one of these has to call it afterwards, or the buttons and the preview go stale.
void ElectionCandidateDialog::refresh() {
    // deleteLater frees the old preview once control is back in the event loop. Hiding it first
    // keeps two previews from showing together until then.
    if (m_preview) {
        m_preview->hide();
        m_preview->deleteLater();
    }
    // With no photo a null JSON value is passed, for which electionPhoto() shows the person
    // outline.
    m_preview = electionPhoto(m_photo ? QJsonValue(*m_photo) : QJsonValue(), 100);
    m_previewBox->addWidget(m_preview, 0, Qt::AlignLeft);
    m_learner->setEnabled(!m_loading);
    m_choose->setEnabled(!m_loading);
    m_choose->setText(m_loading ? QStringLiteral("Loading photo...")
                                : QStringLiteral("Choose optional photo"));
    m_remove->setVisible(m_photo.has_value());
    m_remove->setEnabled(!m_loading);
    m_cancel->setEnabled(!m_loading);
    // Saving needs an idle dialog, a linked learner and a name that is not blank. A learner record
    // without a name can be selected but not saved.
    m_save->setEnabled(!m_loading && m_studentId && !m_name->text().trimmed().isEmpty());
}

QCoro::Task<bool> ElectionCandidateDialog::ask(QWidget* parent,
                                               std::optional<QJsonObject> candidate,
                                               QList<QJsonObject> learners, Save save) {
    auto* dialog = new ElectionCandidateDialog(parent, candidate, learners, std::move(save));
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app
