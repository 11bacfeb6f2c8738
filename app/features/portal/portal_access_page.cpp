/*
 * Shows a school's portal accounts and lets the administrator act on them. load() reads accounts,
 * learners and the school together, stores them in the page and calls rebuild(), which makes the
 * fixed widgets on the first pass and afterwards only refills them. The card buttons start
 * coroutines that open a dialog or send a request; those that change an account call load() again
 * on success, so the list is redrawn from the service and not patched in place. The page can be
 * destroyed while a dialog or request is pending, which is why a QPointer to it is taken before
 * the wait.
 */
#include "app/features/portal/portal_access_page.h"

#include "app/core/common/when_all.h"
#include "app/core/config/app_config.h"
#include "app/core/portal/portal_rules.h"
#include "app/core/portal/portal_service.h"
#include "app/core/school/admin_service.h"
#include "app/features/portal/portal_account_dialog.h"
#include "app/features/portal/portal_manage_dialog.h"
#include "app/features/portal/portal_sms_contact_dialog.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/adaptive_row.h"
#include "app/widgets/clamped_label.h"
#include "app/widgets/dialog_base.h"
#include "app/widgets/glass_card.h"
#include "app/widgets/list_page_parts.h"
#include "app/widgets/long_list.h"
#include "app/widgets/page/breakpoints.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/snack_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// True only for an account whose status is exactly "active" and that has at least one linked
// learner; a missing status or learner list reads as empty and gives false.
bool isActiveWithLearner(const QJsonObject& account) {
    return account.value(QStringLiteral("status")).toString() == QLatin1String("active") &&
           !account.value(QStringLiteral("portal_access_students")).toArray().isEmpty();
}

} // namespace

PortalAccessPage::PortalAccessPage(QWidget* parent)
    : WorkspacePage(parent) {
    setSubtitle(QStringLiteral("The administrator controls every portal account, linked learner "
                               "and visible section."));
    QPushButton* create = theme::button(QStringLiteral("Create access"));
    create->setIcon(
        theme::icon(QStringLiteral("person_add"), theme::toneColour(theme::Tone::OnAccent)));
    addAction(create);
    // The two calls share one breakpoint so that the button's place and its width change together;
    // differing values would leave a range of widths with a mix of the two.
    setActionsBesideFrom(breakpoint::row(760));
    setActionsFullWidthBelow(breakpoint::row(760));
    sendOnPress(create, [this] { return addAccount(); });
    setFailureLook(Failure::Banner);
    setReload([this] { load(); });
    load();
}

// Replaces accounts, learners and address together from one answer, so that the cards and the
// learners offered in the manage dialog come from the same load.
QCoro::Task<void> PortalAccessPage::load() {
    struct Loaded {
        QList<QJsonObject> accounts;
        QList<QJsonObject> learners;
        QString schoolCode;
    };
    Read<Loaded> read = []() -> QCoro::Task<Loaded> {
        portal::PortalService service;
        school::AdminService schools;
        // The three requests are awaited together, and the results come back in the order of the
        // arguments, not of arrival. Both services are locals of this coroutine and so outlive the
        // wait.
        QCoro::Task<std::tuple<QList<QJsonObject>, QList<QJsonObject>, QJsonObject>> all =
            whenAll(service.adminAccounts(), service.adminStudents(), schools.school());
        auto [accounts, learners, school] = co_await std::move(all);
        co_return Loaded{accounts, learners,
                         school.value(QStringLiteral("school_code")).toString()};
    };
    co_await loadLatest<Loaded>(std::move(read), [this](Loaded loaded) {
        m_accounts = loaded.accounts;
        m_learners = loaded.learners;
        // The configured address is cut down to scheme, host and port before it goes to
        // portalAddress() with the school code, so a path or query in the configuration does not
        // reach the portal address.
        m_address =
            portal::portalAddress(AppConfig::websiteAddress().toString(
                                      QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment),
                                  loaded.schoolCode);
        rebuild();
    });
}

// The address card and the list of accounts, made with the first load's rows.
void PortalAccessPage::build() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* address = new QWidget;
    auto* addressRow = new QHBoxLayout(address);
    addressRow->setContentsMargins(0, 0, 0, 0);
    addressRow->setSpacing(10);
    addressRow->addWidget(
        theme::iconLabel(QStringLiteral("link"), theme::toneColour(theme::Tone::Accent)));
    m_addressText = theme::label(QString());
    m_addressText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addressRow->addWidget(m_addressText, 1);
    QToolButton* copy = parts::iconButton(
        QStringLiteral("content_copy"), QStringLiteral("Copy portal address"), theme::Tone::Accent);
    // m_address is read at the click, so after a later load the button copies the new address; the
    // label's text would bring its "Portal sign-in: " prefix along.
    connect(copy, &QToolButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_address); });
    addressRow->addWidget(copy);
    column->addWidget(paddedCard(address, 16));

    m_accountList = new LongList(12);
    m_accountList->setEmpty(
        paddedCard(theme::label(QStringLiteral("No portal accounts have been created yet."),
                                theme::TextRole::Body, theme::Tone::Secondary),
                   18));
    column->addWidget(m_accountList);
    column->addStretch(1);
    showContent(content);
}

void PortalAccessPage::rebuild() {
    // A null list means nothing has been built yet; on later loads the same widgets stay and only
    // their text and rows change.
    if (!m_accountList)
        build();
    m_addressText->setText(QStringLiteral("Portal sign-in: ") + m_address);
    // The row maker keeps its own copy of the list, so an index stays valid for the rows it was
    // counted with even after a new load has replaced m_accounts. The copy is cheap, as QList
    // shares its data until one side is changed.
    const QList<QJsonObject> accounts = m_accounts;
    m_accountList->setRows(static_cast<int>(accounts.size()),
                           [this, accounts](int index) { return accountCard(accounts.at(index)); });
}

// Makes the card from the account alone. The buttons capture the account or its id by value, so
// they act on what the card shows and do not look it up in m_accounts.
QWidget* PortalAccessPage::accountCard(const QJsonObject& account) {
    const QString id = account.value(QStringLiteral("id")).toString();
    const bool learner =
        account.value(QStringLiteral("role")).toString() == QLatin1String("learner");
    const QString phone = account.value(QStringLiteral("phone")).toString();
    const int links =
        static_cast<int>(account.value(QStringLiteral("portal_access_students")).toArray().size());

    auto* who = new QWidget;
    auto* row = new QHBoxLayout(who);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QLabel* avatar =
        theme::iconLabel(learner ? QStringLiteral("school") : QStringLiteral("family_restroom"),
                         theme::toneColour(theme::Tone::Accent), 22, 44);
    theme::setSurface(avatar, theme::Surface::Avatar);
    row->addWidget(avatar, 0, Qt::AlignTop);

    auto* details = new QVBoxLayout;
    details->setSpacing(2);
    details->addWidget(theme::label(account.value(QStringLiteral("full_name")).toString(),
                                    theme::TextRole::BodyStrong));
    // An address breaks nowhere between words: on a narrow card it breaks where it must.
    auto* contactLine =
        new ClampedLabel(account.value(QStringLiteral("email")).toString() + QStringLiteral(" · ") +
                             (phone.isEmpty() ? QStringLiteral("No mobile") : phone),
                         2);
    theme::setTextRole(contactLine, theme::TextRole::BodySmall);
    theme::setTone(contactLine, theme::Tone::Secondary);
    details->addWidget(contactLine);
    details->addWidget(theme::label(
        (learner ? QStringLiteral("Learner") : QStringLiteral("Parent / Guardian")) +
            QStringLiteral(" · ") + account.value(QStringLiteral("status")).toString() +
            QStringLiteral(" · ") + QString::number(links) + QStringLiteral(" linked learner(s)"),
        theme::TextRole::BodySmall, theme::Tone::Secondary));
    row->addLayout(details, 1);

    QToolButton* email =
        parts::iconButton(QStringLiteral("forward_to_inbox"),
                          QStringLiteral("Send account setup invitation"), theme::Tone::Accent);
    // An invitation needs an active account with a learner linked: with status "active" and no
    // links the button stays disabled.
    email->setEnabled(isActiveWithLearner(account));
    QToolButton* sms = parts::iconButton(
        QStringLiteral("sms"), QStringLiteral("Invite guardian by SMS"), theme::Tone::Accent);
    // SMS goes to guardians only and also needs a number: an active guardian with one learner but
    // an empty phone can be invited by e-mail but not by SMS.
    sms->setEnabled(!learner && !phone.isEmpty() && isActiveWithLearner(account));
    QToolButton* contact = parts::iconButton(QStringLiteral("contact_phone"),
                                             QStringLiteral("Edit SMS contact and consent"));
    QToolButton* manageButton =
        parts::iconButton(QStringLiteral("manage_accounts"), QStringLiteral("Manage"));
    QToolButton* revoke = parts::iconButton(QStringLiteral("person_remove"),
                                            QStringLiteral("Revoke"), theme::Tone::Error);
    // One invitation at a time per account, e-mail and SMS together, also across redraws.
    const QString sending = QStringLiteral("portal invitation ") + id;
    // Both buttons get the same key, for id 7 "portal invitation 7", which is what ties them
    // together.
    sendOnPress(
        email, [this, account] { return sendInvitation(account, false); }, sending);
    sendOnPress(
        sms, [this, account] { return sendInvitation(account, true); }, sending);
    sendOnPress(contact, [this, account] { return editSmsContact(account); });
    sendOnPress(manageButton, [this, account] { return manage(account); });
    sendOnPress(
        revoke, [this, id] { return remove(id); }, QStringLiteral("portal revoke ") + id);
    auto* actionRow = new QWidget;
    auto* actions = new QHBoxLayout(actionRow);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(2);
    for (QToolButton* button : {email, sms, contact, manageButton, revoke})
        actions->addWidget(button);
    // On a narrow page the actions go under the holder's details.
    return paddedCard(new AdaptiveRow({who, actionRow}, breakpoint::row(560)), 16);
}

// Reloads only when an account was really created; after a cancelled dialog the list is left as it
// is.
QCoro::Task<void> PortalAccessPage::addAccount() {
    QPointer<PortalAccessPage> self(this);
    const bool created = co_await PortalAccountDialog::create(this);
    if (self && created)
        load();
}

// account is taken by value because the coroutine runs on after the button press: a reference
// could dangle once the list is redrawn. The learners are those of the last load.
QCoro::Task<void> PortalAccessPage::manage(QJsonObject account) {
    QPointer<PortalAccessPage> self(this);
    const bool saved = co_await PortalManageDialog::manage(this, account, m_learners);
    if (self && saved)
        load();
}

QCoro::Task<void> PortalAccessPage::editSmsContact(QJsonObject account) {
    QPointer<PortalAccessPage> self(this);
    const bool saved = co_await PortalSmsContactDialog::edit(this, account);
    if (self && saved)
        load();
}

QCoro::Task<void> PortalAccessPage::sendInvitation(QJsonObject account, bool sms) {
    const QString id = account.value(QStringLiteral("id")).toString();
    QPointer<PortalAccessPage> self(this);
    // The action holds the id and the channel but not the page, so running it does not depend on
    // the page still being there.
    PageAction send = [id, sms]() -> QCoro::Task<void> {
        portal::PortalService service;
        if (sms)
            co_await service.sendSmsInvitation(id);
        else
            co_await service.sendAccountInvitation(id);
    };
    const bool sent = co_await submit(this, snackBarFeedback(this), std::move(send));
    // Checked before the snack bar, which is shown on the page.
    if (!self)
        co_return;
    if (sent)
        SnackBar::show(this, sms ? QStringLiteral("SMS invitation submitted to gateway (delivery "
                                                  "is not yet confirmed).")
                                 : QStringLiteral("Account setup email sent. The parent chooses a "
                                                  "password and uses it for future logins."));
}

QCoro::Task<void> PortalAccessPage::remove(QString accessId) {
    QPointer<PortalAccessPage> self(this);
    const bool confirmed = co_await DialogBase::ask(
        this, QStringLiteral("Revoke portal access?"),
        QStringLiteral("This removes the account from the school portal. The learner record and "
                       "school results are not deleted."),
        QStringLiteral("Revoke"), DialogBase::Question::Ordinary);
    // A destroyed page and a declined question both end here, before anything is sent.
    if (!self || !confirmed)
        co_return;
    PageAction revoke = [accessId]() -> QCoro::Task<void> {
        co_await portal::PortalService().deleteAccount(accessId);
    };
    if (co_await submit(this, snackBarFeedback(this), std::move(revoke)))
        load();
}

} // namespace velmora::app
