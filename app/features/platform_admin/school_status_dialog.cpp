/*
 * Builds the confirmation shown before a school is suspended or restored, taking the direction
 * from the school's present status rather than from the caller. The constructor lays out the whole
 * dialog and fixes that direction once. Pressing the save button checks the reason, then hands
 * back an action that awaits the caller's change with the direction and the reason. An empty
 * action handed back instead means that nothing is changed.
 */
#include "app/features/platform_admin/school_status_dialog.h"

#include "app/core/platform_admin/platform_admin_presentation.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace velmora::app {

namespace {

QString titleFor(bool restoring) {
    return restoring ? QStringLiteral("Restore school access?") : QStringLiteral("Suspend school?");
}

} // namespace

// The title is worked out from school again because the base class is built before m_restoring has
// a value.
SchoolStatusDialog::SchoolStatusDialog(QWidget* parent, const QJsonObject& school, Change change)
    : DialogBase(parent, titleFor(platform_admin::isSuspended(school)))
    , m_restoring(platform_admin::isSuspended(school)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QString name = school.value(QStringLiteral("school_name")).toString();
    if (name.isEmpty())
        name = QStringLiteral("School");
    column->addWidget(theme::label(name + QStringLiteral(" (") +
                                       school.value(QStringLiteral("school_code")).toString() +
                                       QStringLiteral(")"),
                                   theme::TextRole::BodyStrong));
    column->addWidget(theme::label(
        m_restoring ? QStringLiteral("Staff will regain normal Velmora workspace access.")
                    : QStringLiteral("Staff will be blocked from normal school workspace access "
                                     "until Velmora restores the school.")));
    if (!m_restoring) {
        m_reason = notesField(QStringLiteral("Reason"), 2);
        m_reason->setPlaceholderText(QStringLiteral("Why is this school being suspended?"));
        connect(m_reason, &QPlainTextEdit::textChanged, this, [this] {
            // The field grows with its text between two and four lines: six lines at a line
            // spacing of 16 count as 4 and give 4 * 16 + 34 = 98 pixels, and a single line still
            // gets 66.
            const int lines = std::clamp(m_reason->document()->lineCount(), 2, 4);
            m_reason->setFixedHeight(lines * m_reason->fontMetrics().lineSpacing() + 34);
        });
        column->addWidget(captioned(QStringLiteral("Reason"), m_reason));
    }
    setContent(content);
    // Suspending signs the school's staff out: Return there gives "Cancel". Restoring their access
    // goes ahead on Return.
    QPushButton* cancel = addAction(QStringLiteral("Cancel"), false);
    if (!m_restoring)
        setSafeAnswer(cancel);
    QPushButton* save = addSaveAction(
        m_restoring ? QStringLiteral("Restore access") : QStringLiteral("Suspend"),
        [this, change]() -> PageAction {
            // reason() is already trimmed, so spaces do not help to reach five: "  abc " counts as
            // 3 and is refused.
            if (!m_restoring && reason().size() < 5) {
                refuseInSnackBar(QStringLiteral("Enter a suspension reason."), m_reason);
                return {};
            }
            const std::optional<QString> typed =
                m_restoring ? std::nullopt : std::optional<QString>(reason());
            // The action carries copies, so the reason sent is the one checked at the press,
            // whatever is typed later.
            return [change, restoring = m_restoring, typed]() -> QCoro::Task<void> {
                co_await change(restoring, typed);
            };
        });
    if (m_restoring)
        setMainAction(save);
}

// Empty when restoring, as the field is made only for a suspension.
QString SchoolStatusDialog::reason() const {
    return m_reason ? m_reason->toPlainText().trimmed() : QString();
}

} // namespace velmora::app
