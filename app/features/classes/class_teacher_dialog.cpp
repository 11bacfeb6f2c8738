/*
 * Edits one ClassTeacherChoice with the help of two functions given by the caller, one that reads
 * a year's stored choice and one that saves. m_choice holds the data, and refresh() redraws the
 * controls from it and from m_saving, m_loadingYear and m_error. changeYear() replaces teacher and
 * permission with what the year has stored, and save() sends a copy and accepts the dialog on
 * success. State changed in code shows on screen once refresh() has run.
 */
#include "app/features/classes/class_teacher_dialog.h"

#include "app/core/common/friendly_error.h"
#include "app/core/school/school_rows.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/page_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace velmora::app {

ClassTeacherDialog::ClassTeacherDialog(QWidget* parent, const QString& className,
                                       const QJsonArray& years, const QJsonArray& teachers,
                                       ClassTeacherChoice initial, Reader reader, Saver saver)
    : DialogBase(parent, QStringLiteral("Class teacher — ") + className)
    , m_read(std::move(reader))
    , m_save(std::move(saver))
    , m_choice(std::move(initial))
    , m_year(new QComboBox)
    , m_teacher(new QComboBox)
    , m_yearProgress(new QProgressBar)
    , m_mayRegister(checkBox(QStringLiteral("Allow learner registration and profile editing")))
    , m_errorLine(theme::label({}, theme::TextRole::BodySmall, theme::Tone::Error))
    , m_cancel(addAction(QStringLiteral("Cancel"), false, QStringLiteral("text")))
    , m_saveButton(addButton(QStringLiteral("Save assignment"))) {
    setPanelMaxWidth(520);
    for (const QJsonValue& year : years) {
        const QJsonObject row = year.toObject();
        m_year->addItem(row.value(QStringLiteral("name")).toString(),
                        school::school_rows::text(row, QStringLiteral("id")));
    }
    // findData() gives -1 for an unknown year; std::max turns that into the first row.
    m_year->setCurrentIndex(std::max(0, m_year->findData(m_choice.yearId)));
    // Row 0 with empty data stands for no teacher: refresh() falls back to it, and the handler
    // below turns the empty id into nullopt.
    m_teacher->addItem(QStringLiteral("Not assigned"), QString());
    for (const QJsonValue& teacher : teachers) {
        const QJsonObject row = teacher.toObject();
        m_teacher->addItem(row.value(QStringLiteral("full_name")).toString(),
                           school::school_rows::text(row, QStringLiteral("id")));
    }
    // Equal limits of 0 make Qt draw a moving busy bar with no percentage.
    m_yearProgress->setRange(0, 0);
    m_yearProgress->setTextVisible(false);

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(captioned(QStringLiteral("Academic year"), m_year));
    layout->addWidget(m_yearProgress);
    m_teacherField = captioned(QStringLiteral("Class teacher"), m_teacher);
    layout->addWidget(m_teacherField);
    layout->addWidget(m_mayRegister);
    layout->addWidget(theme::label(QStringLiteral("Only this class and academic year. Transfers "
                                                  "and deletion remain admin-only."),
                                   theme::TextRole::Caption, theme::Tone::Secondary));
    layout->addWidget(theme::label(
        QStringLiteral("Teachers appear after they accept their invitation. Subject teaching "
                       "assignments are kept. Choose Not assigned to clear this class "
                       "responsibility."),
        theme::TextRole::BodySmall, theme::Tone::Secondary));
    if (teachers.isEmpty())
        layout->addWidget(theme::label(QStringLiteral("No accepted teachers yet. Invite a teacher "
                                                      "and return after they accept."),
                                       theme::TextRole::BodySmall, theme::Tone::Warning));
    layout->addWidget(m_errorLine);
    setContent(form);

    // activated comes from the user's picks and not from setCurrentIndex(), so filling the box
    // above starts no read. It also fires when the same year is picked again, which repeats the
    // read, for example after a failure.
    connect(m_year, &QComboBox::activated, this,
            [this](int index) { changeYear(m_year->itemData(index).toString()); });
    connect(m_teacher, &QComboBox::activated, this, [this](int index) {
        const QString id = m_teacher->itemData(index).toString();
        m_choice.teacherId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        // The permission goes with the teacher it was given for, so a new pick starts without it.
        m_choice.mayRegister = false;
        m_error.clear();
        refresh();
    });
    connect(m_mayRegister, &QCheckBox::toggled, this,
            [this](bool checked) { m_choice.mayRegister = checked; });
    sendOnPress(m_saveButton, [this] { return save(); });
    refresh();
}

void ClassTeacherDialog::refresh() {
    m_year->setEnabled(!m_saving);
    m_yearProgress->setVisible(m_loadingYear);
    m_teacherField->setVisible(!m_loadingYear);
    m_teacher->setEnabled(!m_saving);
    {
        const QSignalBlocker blocker(m_teacher);
        const int index = m_choice.teacherId ? m_teacher->findData(*m_choice.teacherId) : 0;
        m_teacher->setCurrentIndex(index >= 0 ? index : 0);
    }
    {
        // The toggled handler writes m_choice and setChecked() emits toggled; blocking it keeps
        // drawing one-way, from m_choice to the box.
        const QSignalBlocker blocker(m_mayRegister);
        m_mayRegister->setChecked(m_choice.mayRegister);
    }
    m_mayRegister->setEnabled(!m_saving && !m_loadingYear && m_choice.teacherId.has_value());
    m_errorLine->setText(m_error);
    m_errorLine->setVisible(!m_error.isEmpty());
    m_cancel->setEnabled(!m_saving);
    m_saveButton->setText(m_saving ? QStringLiteral("Saving…") : QStringLiteral("Save assignment"));
    // A standing error holds Save back as well; picking a year or a teacher clears it.
    m_saveButton->setEnabled(!m_saving && !m_loadingYear && m_error.isEmpty());
}

QCoro::Task<void> ClassTeacherDialog::changeYear(QString yearId) {
    // Each switch takes a newer ticket. Pick year A, then B: A's reply fails isLatest() below and
    // is dropped, whether it comes before or after B's.
    const LatestRequest::Ticket ticket = m_yearLoads.next();
    m_choice.yearId = yearId;
    m_loadingYear = true;
    m_error.clear();
    refresh();
    std::optional<QJsonObject> stored;
    QString failure;
    try {
        stored = co_await m_read(yearId);
    } catch (...) {
        failure = FriendlyError::message(std::current_exception());
    }
    // This return leaves m_loadingYear alone: the newest switch is the one that clears it.
    if (!ticket.isLatest() || !isVisible())
        co_return;
    // No stored row, or one with an empty teacher id, becomes Not assigned. A failed read skips
    // this, and the error then keeps Save disabled.
    if (failure.isEmpty()) {
        const QString teacher =
            stored ? school::school_rows::text(*stored, QStringLiteral("teacher_user_id"))
                   : QString();
        m_choice.teacherId = teacher.isEmpty() ? std::nullopt : std::optional<QString>(teacher);
        m_choice.mayRegister =
            stored && stored->value(QStringLiteral("can_register_learners")).toBool();
    }
    m_error = failure;
    m_loadingYear = false;
    refresh();
}

QCoro::Task<void> ClassTeacherDialog::save() {
    QPointer<ClassTeacherDialog> self(this);
    // While this is set, refresh() disables both boxes, the checkbox, Cancel and Save, so m_choice
    // cannot be edited through them during the write.
    m_saving = true;
    m_error.clear();
    refresh();
    const ClassTeacherChoice choice = m_choice;
    QString failure;
    try {
        co_await m_save(choice);
    } catch (...) {
        failure = FriendlyError::message(std::current_exception());
    }
    if (!self || !isVisible())
        co_return;
    // m_saving stays true on success, so the controls remain disabled while the dialog closes; on
    // failure it is cleared so that the form can be edited again.
    if (failure.isEmpty()) {
        accept();
        co_return;
    }
    m_saving = false;
    m_error = failure;
    refresh();
}

} // namespace velmora::app
