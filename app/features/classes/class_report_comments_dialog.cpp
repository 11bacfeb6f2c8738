/*
 * Lets a class teacher pick a term and then write the comments of one learner's report for it.
 * chooseReportTerm() returns the id of the chosen term. The dialog fills its fields from the given
 * record and, unless the report is published, offers a save that sends them through
 * ClassLearnersService. m_fields pairs each record key with its editor, so reading and saving use
 * the same keys. setSaving() locks the dialog during the request, and a failure unlocks it with
 * the text intact.
 */
#include "app/features/classes/class_report_comments_dialog.h"

#include "app/core/common/friendly_error.h"
#include "app/core/learners/class_learner_rules.h"
#include "app/core/learners/class_learners_service.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// A comment field that takes at most the comment limit, with its counter under it.
QWidget* limitedField(QPlainTextEdit* edit) {
    QLabel* counter = theme::label(QString(), theme::TextRole::Caption, theme::Tone::Secondary);
    counter->setAlignment(Qt::AlignRight);
    // Cuts the text when it grows past the limit and otherwise updates the counter. setPlainText()
    // moves the cursor to the start, so the position is noted first and put back, capped at the
    // limit: a cursor at 10 returns to 10, while one 5 past the limit lands on the limit. The cut
    // also resets the editor's undo history.
    const auto update = [edit, counter] {
        const QString text = edit->toPlainText();
        if (text.size() > learners::class_learners::maxCommentLength) {
            QTextCursor cursor = edit->textCursor();
            const int position =
                std::min(cursor.position(), learners::class_learners::maxCommentLength);
            edit->setPlainText(text.left(learners::class_learners::maxCommentLength));
            cursor = edit->textCursor();
            cursor.setPosition(position);
            edit->setTextCursor(cursor);
            // setPlainText() has already emitted textChanged and run this function again with the
            // shortened text, so the counter is up to date here.
            return;
        }
        counter->setText(QStringLiteral("%1/%2")
                             .arg(text.size())
                             .arg(learners::class_learners::maxCommentLength));
    };
    QObject::connect(edit, &QPlainTextEdit::textChanged, counter, update);
    // Shows the count for the text loaded at opening. It has to follow connect(): if that text is
    // too long, the counter is filled by the nested call that the cut triggers.
    update();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(captioned(edit->accessibleName(), edit));
    column->addWidget(counter);
    return box;
}

} // namespace

// With an empty list the combo box has no current data, so Continue gives an empty string, not
// nullopt.
QCoro::Task<std::optional<QString>> chooseReportTerm(QWidget* parent, QJsonArray terms) {
    QPointer<DialogBase> dialog = new DialogBase(parent, QStringLiteral("Choose report term"));
    auto* choice = new QComboBox;
    for (const QJsonValue& value : terms) {
        const QJsonObject term = value.toObject();
        choice->addItem(term.value(QLatin1String("name")).toString(),
                        term.value(QLatin1String("id")).toString());
    }
    dialog->setContent(captioned(QStringLiteral("Term"), choice));
    dialog->addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    dialog->addAction(QStringLiteral("Continue"), true);
    const int result = co_await dialog->run();
    // choice belongs to the dialog, so it may be read only once the dialog is known to exist.
    if (result != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    co_return choice->currentData().toString();
}

// Reading target.learnerName for the title before moving target is in order, because the base
// class is initialised before the members.
ClassReportCommentsDialog::ClassReportCommentsDialog(QWidget* parent, ReportCommentsTarget target,
                                                     QJsonObject record)
    : DialogBase(parent, QStringLiteral("Report comments — ") + target.learnerName)
    , m_target(std::move(target)) {
    setDismissible(false);
    setPanelMaxWidth(540);
    const QJsonValue publishedValue = record.value(QLatin1String("published"));
    // Only a JSON true locks the report. A missing value, null or the string "true" leaves it
    // editable.
    const bool published = publishedValue.isBool() && publishedValue.toBool();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(12);
    column->addWidget(theme::label(
        published ? QStringLiteral("This published report is locked. Your school admin must "
                                   "reopen it before changes.")
                  : QStringLiteral("Prepare class-teacher comments. Your school admin retains "
                                   "approval, headteacher remarks, promotion and publishing."),
        theme::TextRole::BodySmall, published ? theme::Tone::Warning : theme::Tone::Secondary));
    // These keys are used twice: to read the stored texts from the record here and to name the
    // values that save() sends.
    const QList<std::pair<QString, QString>> specs{
        {QStringLiteral("conduct"), QStringLiteral("Conduct")},
        {QStringLiteral("attitude"), QStringLiteral("Attitude")},
        {QStringLiteral("interest"), QStringLiteral("Interest")},
        {QStringLiteral("class_teacher_remarks"), QStringLiteral("Class teacher remarks")}};
    for (const auto& [key, label] : specs) {
        QPlainTextEdit* edit = notesField(label, 2, record.value(key).toString());
        edit->setReadOnly(published);
        edit->setEnabled(!published);
        column->addWidget(limitedField(edit));
        m_fields.append({key, edit});
    }
    m_error = theme::label(QString(), theme::TextRole::BodySmall, theme::Tone::Error);
    m_error->hide();
    column->addWidget(m_error);
    setContent(scrollingForm(content, 480));
    m_close = addAction(QStringLiteral("Close"), false, QStringLiteral("text"));
    // m_save stays null for a published report, which is why setSaving() tests it before use.
    if (!published) {
        m_save = addButton(QStringLiteral("Save comments"));
        sendOnPress(m_save, [this] { return save(); });
    }
}

// Unlocking enables every field without looking at the published state. That holds because save()
// is its only caller and is started by a button that a published report does not have.
void ClassReportCommentsDialog::setSaving(bool saving) {
    m_saving = saving;
    m_close->setEnabled(!saving);
    if (m_save) {
        m_save->setEnabled(!saving);
        m_save->setText(saving ? QStringLiteral("Saving…") : QStringLiteral("Save comments"));
    }
    for (const auto& [key, edit] : std::as_const(m_fields))
        edit->setEnabled(!saving);
}

QCoro::Task<void> ClassReportCommentsDialog::save() {
    if (m_saving)
        co_return;
    QPointer<ClassReportCommentsDialog> self(this);
    setSaving(true);
    m_error->hide();
    // Every field is sent, even when empty, so clearing a comment sends an empty string for its
    // key and does not leave the key out.
    QJsonObject values;
    for (const auto& [key, edit] : std::as_const(m_fields))
        values.insert(key, edit->toPlainText().trimmed());
    // Copied into the coroutine's frame because m_target goes away if the dialog is destroyed
    // during the request.
    const ReportCommentsTarget target = m_target;
    try {
        learners::ClassLearnersService service;
        co_await service.saveReportComments(target.classId, target.termId, target.studentId,
                                            values);
    } catch (const std::exception& error) {
        if (self) {
            setSaving(false);
            m_error->setText(FriendlyError::message(error));
            m_error->show();
        }
        co_return;
    }
    // On success the fields stay locked while the dialog closes. The visibility test skips
    // accept() for a dialog that was already hidden.
    if (self && isVisible())
        accept();
}

} // namespace velmora::app
