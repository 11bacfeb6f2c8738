/*
 * Builds a three-field form for adding or editing a subject and hands the typed values to a save
 * supplied by the caller. A table drives the form: each entry yields one edit box and one hidden
 * error label, appended to two parallel lists, so a field is known elsewhere by its position in
 * that table. Pressing save validates first, and a form with a blank field yields no action to
 * run.
 */
#include "app/features/subjects/subject_editor_dialog.h"

#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/page_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

struct FieldSpec {
    const char* caption;
    const char* key;
    const char* required;
};

// The order matters: the constructor treats entry 1 as the code and entry 2 as the coverage, and
// fields() reads name, code and phase in this order.
const FieldSpec kFields[] = {
    {"Subject name", "name", "Subject name is required"},
    {"Subject code", "code", "Subject code is required"},
    {"Phase / level coverage", "phase", "Coverage is required"},
};

} // namespace

SubjectEditorDialog::SubjectEditorDialog(QWidget* parent, const QJsonObject& row, Save save)
    : DialogBase(parent,
                 row.isEmpty() ? QStringLiteral("Add subject") : QStringLiteral("Edit subject"))
    , m_isNew(row.isEmpty()) {
    setPanelMaxWidth(480);
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (const FieldSpec& spec : kFields) {
        auto* edit = new QLineEdit;
        const QString key = QString::fromLatin1(spec.key);
        // A new subject starts with its coverage filled in and the other two blank; an edit reads
        // each value from the row, where a missing key gives an empty text.
        edit->setText(
            m_isNew ? (key == QLatin1String("phase") ? QStringLiteral("Basic 2–9") : QString())
                    : row.value(key).toString());
        QLabel* error = theme::label(QString::fromLatin1(spec.required), theme::TextRole::Caption,
                                     theme::Tone::Error);
        error->hide();
        namesField(error, edit);
        layout->addWidget(captioned(QString::fromLatin1(spec.caption), edit));
        layout->addWidget(error);
        m_edits.append(edit);
        m_errors.append(error);
    }
    // textEdited is not emitted by setText(), so the rewrite does not call this handler again.
    // setText() moves the cursor to the end, so it is put back: typing b after the M of MTH gives
    // MBTH with the cursor still at 2.
    connect(m_edits[1], &QLineEdit::textEdited, m_edits[1],
            [edit = m_edits[1]](const QString& text) {
                const int cursor = edit->cursorPosition();
                edit->setText(text.toUpper());
                edit->setCursorPosition(cursor);
            });
    m_edits[2]->setPlaceholderText(QStringLiteral("e.g. Basic 2–6"));
    setContent(form);
    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    addSaveAction(m_isNew ? QStringLiteral("Add subject") : QStringLiteral("Save changes"),
                  [this, save]() -> PageAction {
                      if (!validate())
                          return {};
                      // The values are read at this moment and copied into the action, which then
                      // needs nothing from the dialog.
                      return
                          [save, typed = fields()]() -> QCoro::Task<void> { co_await save(typed); };
                  });
    m_edits[0]->setFocus();
}

SubjectFields SubjectEditorDialog::fields() const {
    return {m_edits[0]->text(), m_edits[1]->text(), m_edits[2]->text()};
}

bool SubjectEditorDialog::validate() {
    bool valid = true;
    for (qsizetype i = 0; i < m_edits.size(); ++i) {
        const bool blank = m_edits[i]->text().trimmed().isEmpty();
        m_errors[i]->setVisible(blank);
        // There is no early exit, so two blank fields show both errors in one pass, and a field
        // filled since the last try loses its error.
        valid = valid && !blank;
    }
    return valid;
}

} // namespace velmora::app
