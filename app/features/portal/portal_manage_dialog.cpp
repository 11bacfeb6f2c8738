/*
 * Edits what one portal account may see and which learners it is linked to, and sends the result
 * as one write. The list of ids in m_selection is what gets saved; the learner boxes only mirror
 * it for the names the search lets through. Typing in the search rebuilds those boxes from
 * m_selection, a tick changes m_selection through tick(), and save() copies it with the status and
 * the four rights. A linked learner hidden by the search therefore stays linked.
 */
#include "app/features/portal/portal_manage_dialog.h"

#include "app/core/portal/portal_service.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/page_parts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// Only a JSON true ticks the box. A missing field, a null or the text "true" leaves it unticked,
// so an unclear right is shown as not given.
QCheckBox* rightBox(const QString& text, const QJsonObject& account, const QString& field) {
    auto* box = checkBox(text);
    box->setChecked(account.value(field) == QJsonValue(true));
    return box;
}

// A missing, null or empty name gives "Manage portal account".
QString titleOf(const QJsonObject& account) {
    const QString name = account.value(QStringLiteral("full_name")).toString();
    return QStringLiteral("Manage ") + (name.isEmpty() ? QStringLiteral("portal account") : name);
}

} // namespace

// The base class is built first, so titleOf still reads the whole account. After that the
// parameter has been moved from, which is why the boxes read m_account; it must stay declared
// ahead of them.
PortalManageDialog::PortalManageDialog(QWidget* parent, QJsonObject account,
                                       QList<QJsonObject> learners)
    : DialogBase(parent, titleOf(account))
    , m_account(std::move(account))
    , m_learners(std::move(learners))
    , m_status(new QComboBox)
    , m_profile(rightBox(QStringLiteral("Learner profile"), m_account,
                         QStringLiteral("can_view_profile")))
    , m_results(rightBox(QStringLiteral("Approved results"), m_account,
                         QStringLiteral("can_view_results")))
    , m_reportCards(rightBox(QStringLiteral("Published report cards"), m_account,
                             QStringLiteral("can_view_report_cards")))
    , m_attendance(
          rightBox(QStringLiteral("Attendance"), m_account, QStringLiteral("can_view_attendance")))
    , m_search(textField(QStringLiteral("Find learners")))
    , m_rows(nullptr)
    , m_error(fieldError()) {
    setPanelMaxWidth(560);
    for (const QJsonValue& link :
         m_account.value(QStringLiteral("portal_access_students")).toArray())
        m_selection.append(link.toObject().value(QStringLiteral("student_id")).toString());

    m_status->setAccessibleName(QStringLiteral("Access status"));
    m_status->addItem(QStringLiteral("Active"), QStringLiteral("active"));
    m_status->addItem(QStringLiteral("Suspended"), QStringLiteral("suspended"));
    m_status->addItem(QStringLiteral("Pending"), QStringLiteral("pending"));
    const QString status = m_account.value(QStringLiteral("status")).toString();
    // findData gives -1 for a status that is not listed, and max turns that into 0, so the dialog
    // then starts on Active.
    m_status->setCurrentIndex(std::max(0, m_status->findData(status)));
    m_search->addAction(
        theme::icon(QStringLiteral("search"), theme::toneColour(theme::Tone::Secondary)),
        QLineEdit::LeadingPosition);
    findsInList(m_search);

    auto* list = new QWidget;
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(captioned(QStringLiteral("Access status"), m_status));
    for (QCheckBox* right : {m_profile, m_results, m_reportCards, m_attendance})
        layout->addWidget(right);
    layout->addWidget(parts::divider());
    layout->addWidget(captioned(QStringLiteral("Find learners"), m_search));
    layout->addWidget(list);
    layout->addWidget(m_error);
    setContent(scrollingForm(form, 360));

    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    m_save = addButton(QStringLiteral("Save access"));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_search, &QLineEdit::textChanged, this, [this] { showLearners(); });
    // The first fill needs m_rows and m_selection, both set above.
    showLearners();
}

// Rebuilds the rows for the current search. The map of boxes is emptied along with the rows, so
// tick() does not walk over boxes that are no longer shown.
void PortalManageDialog::showLearners() {
    parts::clear(m_rows);
    m_boxes.clear();
    // A name typed with its letters' marks apart is found by the same name typed whole.
    const QString search = m_search->text().normalized(QString::NormalizationForm_C).toLower();
    for (const QJsonObject& learner : m_learners) {
        const QString id = learner.value(QStringLiteral("id")).toString();
        const QString name = learner.value(QStringLiteral("full_name")).toString();
        const QString code = learner.value(QStringLiteral("student_code")).toString();
        // Name and code are searched as one text: "Ama Mensah" with code "ST-014" becomes "ama
        // mensah st-014", which "mensah", "014" and "mensah st" all find. An empty search is
        // contained in every text and shows all learners.
        if (!(name.normalized(QString::NormalizationForm_C).toLower() + QLatin1Char(' ') +
              code.toLower())
                 .contains(search))
            continue;
        auto* row = new QWidget;
        auto* rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(0);
        auto* box = checkBox(name);
        // Set before the connect below, so restoring a tick does not run tick().
        box->setChecked(m_selection.contains(id));
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) { tick(id, on); });
        rowLayout->addWidget(box);
        m_boxes.insert(id, box);
        rowLayout->addWidget(theme::label(code, theme::TextRole::Caption, theme::Tone::Secondary));
        m_rows->addWidget(row);
    }
}

void PortalManageDialog::tick(const QString& learnerId, bool ticked) {
    if (ticked) {
        if (m_account.value(QStringLiteral("role")).toString() == QLatin1String("learner")) {
            // For a learner account the new tick replaces the whole list: with A linked, ticking B
            // leaves just B, even when the search hides A. A's box is drawn unticked when it comes
            // back, because showLearners() reads m_selection.
            m_selection = {learnerId};
            for (auto shown = m_boxes.cbegin(); shown != m_boxes.cend(); ++shown) {
                if (shown.key() == learnerId)
                    continue;
                // Without the blocker, unticking a box here would emit toggled and re-enter tick()
                // in the middle of this loop.
                const QSignalBlocker quiet(shown.value());
                shown.value()->setChecked(false);
            }
            return;
        }
        if (!m_selection.contains(learnerId))
            m_selection.append(learnerId);
        return;
    }
    m_selection.removeAll(learnerId);
}

QCoro::Task<void> PortalManageDialog::save() {
    const QString id = m_account.value(QStringLiteral("id")).toString();
    const QString status = m_status->currentData().toString();
    const QStringList learners = m_selection;
    // Filled by position, so this order must match the order of the members of PortalRights.
    const portal::PortalRights rights{m_profile->isChecked(), m_results->isChecked(),
                                      m_reportCards->isChecked(), m_attendance->isChecked()};
    // The values are copied before the write starts, so later clicks cannot change it. A coroutine
    // lambda reads its captures from the closure, which must therefore live until the write ends.
    PageAction write = [id, status, learners, rights]() -> QCoro::Task<void> {
        co_await portal::PortalService().saveAccountAccess(id, status, learners, rights);
    };
    co_await saveThenClose(std::move(write), formFeedback(m_save, m_error));
}

QCoro::Task<bool> PortalManageDialog::manage(QWidget* parent, QJsonObject account,
                                             QList<QJsonObject> learners) {
    auto* dialog = new PortalManageDialog(parent, std::move(account), std::move(learners));
    co_return co_await dialog->run() == QDialog::Accepted;
}

} // namespace velmora::app
