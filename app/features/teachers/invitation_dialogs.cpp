/*
 * Builds the two dialogs of an invitation: one collects a name, an address and a role and hands
 * them to a coroutine supplied by the caller, the other shows the outcome and the link. In the
 * first, a press on the send button checks the fields, and a task is made from their values only
 * when the check passes. The fields can still be read through the getters after the dialog has
 * closed, as long as the object exists. The second keeps the link as a member, because its buttons
 * need it long after the constructor has returned.
 */
#include "app/features/teachers/invitation_dialogs.h"

#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/external_links.h"
#include "app/widgets/form_fields.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/selectable_link.h"
#include "app/widgets/snack_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora::app {

// Trims only for the test, so a value of nothing but spaces counts as blank while the caller's
// strings stay as typed. One text serves both fields; which field is to blame is worked out by the
// caller.
QString missingInvitationFields(const QString& name, const QString& email) {
    if (name.trimmed().isEmpty() || email.trimmed().isEmpty())
        return QStringLiteral("Please enter the teacher name and email address.");
    return {};
}

InviteTeacherDialog::InviteTeacherDialog(QWidget* parent, const QString& initialName,
                                         const QString& initialEmail, const QString& initialRole,
                                         Send send)
    : DialogBase(parent, QStringLiteral("Invite teacher"))
    , m_name(new QLineEdit(initialName))
    , m_email(new QLineEdit(initialEmail))
    , m_role(new QComboBox) {
    setPanelMaxWidth(480);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_role->addItem(QStringLiteral("Teacher"), QStringLiteral("teacher"));
    m_role->addItem(QStringLiteral("Class teacher"), QStringLiteral("class_teacher"));
    // findData gives -1 for a role that is not in the list, and max turns that into 0, so
    // "class_teacher" selects index 1 and an unlisted role falls back to "Teacher".
    m_role->setCurrentIndex(std::max(0, m_role->findData(initialRole)));

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(captioned(QStringLiteral("Teacher name"), m_name));
    layout->addWidget(captioned(QStringLiteral("Email address"), m_email));
    layout->addWidget(captioned(QStringLiteral("Role"), m_role));
    setContent(form);
    addAction(QStringLiteral("Cancel"), false, QStringLiteral("text"));
    // The first function runs on the press and returns either an empty action, when a field is
    // blank, or the work to do. The second maps the text of a refusal to the field it concerns.
    addSaveAction(
        QStringLiteral("Send invitation"),
        [this, send]() -> PageAction {
            const QString missing = missingInvitationFields(name(), email());
            if (!missing.isEmpty()) {
                // With both fields blank the name field is the one passed on; the address field is
                // chosen only when the name is filled in.
                refuseInSnackBar(missing, name().trimmed().isEmpty() ? m_name : m_email);
                return {};
            }
            // The values are copied at the press, so later edits do not change what is sent. They
            // live in the lambda object, not in the coroutine, so the returned function has to
            // stay alive until its task ends.
            return [send, name = name(), email = email(), role = role()]() -> QCoro::Task<void> {
                co_await send(name, email, role);
            };
        },
        // A refused address (the invitation service checks it) is corrected where it was typed.
        [this](const QString& refusal) -> QWidget* {
            // The match is on the word in any case: "Invalid Email" leads to the address field,
            // while a text without "email" gives nullptr, meaning no field of its own.
            return refusal.contains(QLatin1String("email"), Qt::CaseInsensitive) ? m_email
                                                                                 : nullptr;
        });
    // Qt emits activated only for a choice made by the user, so the setCurrentIndex call above is
    // not reported as a change of role.
    connect(m_role, &QComboBox::activated, this, [this] { emit roleChanged(role()); });
    m_name->setFocus();
}

// Returned as typed, with surrounding spaces; a caller that needs it trimmed does that itself.
QString InviteTeacherDialog::name() const {
    return m_name->text();
}

QString InviteTeacherDialog::email() const {
    return m_email->text();
}

// Gives the stored value, such as "class_teacher", not the words shown in the box.
QString InviteTeacherDialog::role() const {
    return m_role->currentData().toString();
}

InvitationCreatedDialog::InvitationCreatedDialog(QWidget* parent, const QString& name,
                                                 const QString& email, const QString& link,
                                                 const QString& message)
    : DialogBase(parent)
    , m_link(link) {
    setDismissible(false);
    setPanelMaxWidth(560);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* title = new QHBoxLayout;
    title->addWidget(theme::iconLabel(QStringLiteral("check_circle"),
                                      theme::toneColour(theme::Tone::Success), 28));
    title->addWidget(theme::label(QStringLiteral("Invitation created"), theme::TextRole::Title), 1);
    layout->addLayout(title);
    layout->addWidget(theme::label(QStringLiteral("The invitation for ") + name.trimmed() +
                                   QStringLiteral(" has been created.")));
    layout->addWidget(theme::label(email, theme::TextRole::BodySmall, theme::Tone::Secondary));
    // Without a link the caller's message is not shown: the notice takes its place, and the block
    // with the link and its two buttons below is left out.
    QLabel* info =
        theme::label(link.isEmpty() ? QStringLiteral("The invitation was created, but an "
                                                     "invitation link was not returned. Check "
                                                     "the Edge Function response.")
                                    : message,
                     theme::TextRole::BodySmall);
    theme::setSurface(info, theme::Surface::SuccessBox);
    info->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(info);
    if (!link.isEmpty()) {
        layout->addWidget(
            theme::label(QStringLiteral("Invitation link"), theme::TextRole::BodyStrong));
        layout->addWidget(new SelectableLink(link));
        auto* buttons = new QHBoxLayout;
        QPushButton* copy =
            theme::button(QStringLiteral("Copy link"), theme::ButtonStyle::Outlined);
        QPushButton* open =
            theme::button(QStringLiteral("Open link"), theme::ButtonStyle::Outlined);
        copy->setIcon(
            theme::icon(QStringLiteral("content_copy"), theme::toneColour(theme::Tone::Accent)));
        open->setIcon(
            theme::icon(QStringLiteral("open_in_new"), theme::toneColour(theme::Tone::Accent)));
        buttons->addWidget(copy);
        buttons->addWidget(open);
        buttons->addStretch(1);
        layout->addLayout(buttons);
        connect(copy, &QPushButton::clicked, this, [this] {
            // Copies the text exactly as received. The checks in openLink() do not apply here, so
            // a link that cannot be opened can still be copied.
            QApplication::clipboard()->setText(m_link);
            SnackBar::show(this, QStringLiteral("Invitation link copied to clipboard."));
        });
        connect(open, &QPushButton::clicked, this, [this] { openLink(); });
    }
    setContent(content);
    addAction(QStringLiteral("Done"), true);
}

void InvitationCreatedDialog::openLink() {
    const QUrl url(m_link, QUrl::StrictMode);
    // Strict parsing rejects malformed text, but a relative reference such as "invite/abc" is
    // still a valid QUrl. The test for a scheme stops that one, since there would be nothing to
    // choose a handler by.
    if (!url.isValid() || url.scheme().isEmpty()) {
        SnackBar::show(this, QStringLiteral("The invitation link is invalid."));
        return;
    }
    // The application's own launcher: the link is of its own scheme and reaches its own link
    // handler.
    if (!openExternally(url))
        SnackBar::show(this, QStringLiteral("Could not open the invitation link."));
}

} // namespace velmora::app
