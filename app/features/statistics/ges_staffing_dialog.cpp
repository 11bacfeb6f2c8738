/*
 * Edits the GES classification of one staff member through three drop-downs and writes it through
 * GesStaffingDetailsService. edit() creates the dialog and waits for its result, and the
 * constructor fills the boxes from the record. A press of "Save" runs save(), which copies the
 * chosen codes and passes the write to saveThenClose together with the button and error label used
 * for feedback.
 */
#include "app/features/statistics/ges_staffing_dialog.h"

#include "app/core/statistics/ges_staffing_details_service.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// A drop-down of (shown, stored) entries showing the stored value given.
QComboBox* choice(const QString& label, const QList<std::pair<QString, QString>>& entries,
                  const QString& value) {
    auto* box = new QComboBox;
    // The visible caption is a separate widget, so the box needs its own name for screen readers.
    box->setAccessibleName(label);
    for (const auto& [shown, stored] : entries)
        box->addItem(shown, stored);
    // findData gives -1 for a value that is not among the entries, and the box then falls back to
    // the first one instead of showing nothing.
    box->setCurrentIndex(std::max(0, box->findData(value)));
    return box;
}

} // namespace

// Missing and unknown values start differently. A record without a level starts at JHS through
// value_or, while a stored level outside the list gives -1 and starts at KG, the first entry.
GesStaffingDialog::GesStaffingDialog(QWidget* parent, const statistics::GesStaffingDetail& record)
    : DialogBase(parent, QStringLiteral("GES staffing: ") + record.fullName)
    , m_staffUserId(record.id)
    , m_gender(choice(QStringLiteral("Gender"),
                      {{QStringLiteral("Male"), QStringLiteral("male")},
                       {QStringLiteral("Female"), QStringLiteral("female")}},
                      record.gender.value_or(QStringLiteral("male"))))
    , m_training(choice(QStringLiteral("Teacher training"),
                        {{QStringLiteral("Trained"), QStringLiteral("trained")},
                         {QStringLiteral("Untrained"), QStringLiteral("untrained")},
                         {QStringLiteral("Not applicable"), QStringLiteral("not_applicable")}},
                        record.teacherTrainingStatus.value_or(QStringLiteral("trained"))))
    , m_level(choice(QStringLiteral("GES reporting level"),
                     {{QStringLiteral("KG"), QStringLiteral("KG")},
                      {QStringLiteral("Primary"), QStringLiteral("Primary")},
                      {QStringLiteral("JHS"), QStringLiteral("JHS")},
                      {QStringLiteral("Non-teaching"), QStringLiteral("Non-teaching")}},
                     record.reportingLevel.value_or(QStringLiteral("JHS"))))
    , m_saveError(fieldError()) {
    setPanelMaxWidth(460);
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(captioned(QStringLiteral("Gender"), m_gender));
    layout->addWidget(captioned(QStringLiteral("Teacher training"), m_training));
    layout->addWidget(captioned(QStringLiteral("GES reporting level"), m_level));
    layout->addWidget(theme::label(QStringLiteral("Select the primary level for statistical "
                                                  "reporting. Qualification is edited in Staff & "
                                                  "HR."),
                                   theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addWidget(m_saveError);
    setContent(scrollingForm(form, 300));

    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    // The pointer is kept because save() passes the button on for feedback.
    m_save = addButton(QStringLiteral("Save"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

// Reads the stored codes, such as "not_applicable", and not the texts shown.
QCoro::Task<void> GesStaffingDialog::save() {
    const statistics::GesClassification classification{
        m_staffUserId, m_gender->currentData().toString(), m_training->currentData().toString(),
        m_level->currentData().toString()};
    // Captures the classification by value and nothing of the dialog, so the write does not depend
    // on the boxes once it has begun.
    PageAction write = [classification]() -> QCoro::Task<void> {
        co_await statistics::GesStaffingDetailsService().save(classification);
    };
    co_await saveThenClose(std::move(write), formFeedback(m_save, m_saveError));
}

// The constructor is private, so the dialog is opened through here. False tells the caller that it
// has nothing to read again.
QCoro::Task<bool> GesStaffingDialog::edit(QWidget* parent, statistics::GesStaffingDetail record) {
    auto* dialog = new GesStaffingDialog(parent, record);
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app
