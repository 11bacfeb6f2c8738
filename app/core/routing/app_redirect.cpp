/*
 * Decides for a requested location whether it opens, leads elsewhere or waits: nullopt lets it
 * open, a Location redirects, and a thrown MoveHeld leaves it pending in SessionReturn. operator()
 * settles what needs no backend read, then signedIn reads the staff row and passes on to
 * withStaffRow or withoutStaffRow. The order of the checks carries meaning, since links and
 * sign-in pages must be settled before the role rules. The lookup may be destroyed during a
 * co_await, so the coroutines hold it in a QPointer and test it before using it again.
 */
#include "app/core/routing/app_redirect.h"

#include "app/core/common/friendly_error.h"
#include "app/core/routing/account_lookup.h"
#include "app/core/routing/paths.h"
#include "app/core/routing/session_return.h"
#include "app/core/routing/staff_roles.h"
#include "platform/base/errors.h"
#include "platform/router/route.h"

#include <QDebug>
#include <QJsonArray>

namespace velmora::app {

using router::Location;

namespace {

using Answer = std::optional<Location>;

const QString portalPendingError = QStringLiteral(
    "Portal access is pending, suspended or unavailable. Contact your school administrator.");

// Go to path, or stay when already there.
Answer moveTo(const Location& location, QLatin1StringView path) {
    // Redirecting to the page already in sight would repeat without end. A lookup that fails while
    // on /account-error therefore simply leaves that page open.
    if (location.path == path)
        return std::nullopt;
    return Location(path);
}

// Whether the server ended the account's session while it was in use: it is to sign in again,
// and nothing can be decided for it until then.
bool sessionEnded(const AccountLookup* lookup) {
    return lookup && lookup->currentUserId().isEmpty() && !lookup->endedSessionUserId().isEmpty();
}

// A lookup failed: the move waits where the session ended meanwhile (the account signs in again
// over the page in sight); otherwise the account could not be checked.
Answer accountError(const AccountLookup* lookup, const Location& location, const char* logPrefix,
                    const std::exception& error) {
    qDebug().noquote() << QString::fromLatin1(logPrefix) + QString::fromUtf8(error.what());
    if (sessionEnded(lookup)) {
        // Stored before the throw, as nothing after it runs. The text form of the location is kept
        // so that the move can be taken up after signing in.
        SessionReturn::instance().holdMove(location.toString());
        throw router::MoveHeld();
    }
    return moveTo(location, paths::accountError);
}

bool isEmptyReply(const QJsonValue& reply) {
    // Only null, undefined and an empty array count as empty; an empty object is still taken as a
    // reply.
    return reply.isNull() || reply.isUndefined() || (reply.isArray() && reply.toArray().isEmpty());
}

QJsonObject firstRow(const QJsonValue& reply) {
    // Accepts a list of rows or a bare object, so [{"school_id": "s1"}] and {"school_id": "s1"}
    // read the same.
    if (reply.isArray())
        return reply.toArray().first().toObject();
    return reply.toObject();
}

QString text(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isNull() || value.isUndefined())
        return {};
    // Gives other kinds their text form, so an id sent as the number 7 becomes "7" and not an
    // empty text.
    return value.toVariant().toString();
}

QString staffStatus(const QJsonObject& row) {
    const QJsonValue embedded = row.value(QStringLiteral("staff_profiles"));
    QJsonObject profile;
    if (embedded.isObject())
        profile = embedded.toObject();
    else if (embedded.isArray() && !embedded.toArray().isEmpty())
        profile = embedded.toArray().first().toObject();
    const QJsonValue status = profile.value(QStringLiteral("status"));
    // A missing profile or status counts as active, so only a status that is really sent can lead
    // to the sign-out in withStaffRow.
    return status.isNull() || status.isUndefined() ? QStringLiteral("active") : text(status);
}

} // namespace

AppRedirect::AppRedirect(bool configured, AccountLookup* lookup, AccessRules rules)
    : m_configured(configured)
    , m_lookup(lookup)
    , m_rules(std::move(rules)) {}

QCoro::Task<std::optional<Location>> AppRedirect::operator()(Location location) const {
    const QString path = location.path;
    // Stands first so that such a page opens even after an ended session, and so that its query is
    // not taken for a portal or invitation link.
    if (m_rules.isOpenInEveryState(path))
        co_return std::nullopt;

    const std::optional<QString> school = location.queryValue(QStringLiteral("school"));
    // /login?portal_setup=1&school=ABC leads to /reset-password?portal_setup=1&school=ABC. The
    // target carries the same marker, so without the exception for resetPassword it would be
    // redirected to itself again and again.
    if (location.queryValue(QStringLiteral("portal_setup")) == QLatin1String("1") &&
        path != paths::resetPassword && path != paths::portalLogin && path != paths::portal) {
        Location target(paths::resetPassword,
                        {{QStringLiteral("portal_setup"), QStringLiteral("1")}});
        if (school)
            target.query.append({QStringLiteral("school"), *school});
        co_return target;
    }

    const QString invitation =
        location.queryValue(QStringLiteral("invitation")).value_or(QString());
    const QString token = location.queryValue(QStringLiteral("token")).value_or(QString());
    // Both values are needed, as either alone does not make an invitation link. The target keeps
    // them, so its own path has to be excluded here to end the redirect.
    if (!invitation.isEmpty() && !token.isEmpty() && path != paths::teacherInvitation) {
        Location target(paths::teacherInvitation, {{QStringLiteral("invitation"), invitation},
                                                   {QStringLiteral("token"), token}});
        if (location.queryValue(QStringLiteral("google")) == QLatin1String("complete"))
            target.query.append({QStringLiteral("google"), QStringLiteral("complete")});
        co_return target;
    }

    // Without configuration or lookup everyone is treated as signed out. The later tests rely on
    // this flag before they touch m_lookup.
    const bool connected = m_configured && m_lookup;
    // Has to precede the signed-out handling below, which would answer with /login and lose the
    // place. Public pages are let through so that signing in stays possible.
    if (connected && sessionEnded(m_lookup) && !m_rules.isPublic(path)) {
        SessionReturn::instance().holdMove(location.toString());
        throw router::MoveHeld();
    }
    if (path == paths::root)
        co_return Location(connected && m_lookup->hasSession() ? paths::dashboard : paths::login);

    if (connected && !m_lookup->currentUserId().isEmpty())
        co_return co_await signedIn(std::move(location), school);

    if (m_rules.isPublic(path))
        co_return std::nullopt;
    // Paths missing from the rules end here as well, because isPublic is false for them.
    co_return Location(paths::login);
}

QCoro::Task<std::optional<Location>> AppRedirect::signedIn(Location location,
                                                           std::optional<QString> school) const {
    QPointer<AccountLookup> lookup = m_lookup;
    const QString path = location.path;

    // Handled before any staff read: this page tries to claim portal access with the link's school
    // code. An empty reply leaves the sign-in page open, and a granted claim leads on to /portal.
    if (path == paths::portalLogin) {
        QJsonValue access;
        try {
            access = co_await lookup->claimPortalAccess(school);
        } catch (const DatabaseError& error) {
            // The claim's own sentence stays on the sign-in page, which tells it.
            if (error.code() == QLatin1String("P0001"))
                co_return std::nullopt;
            co_return accountError(lookup, location, "Portal access lookup failed: ", error);
        } catch (const std::exception& error) {
            co_return accountError(lookup, location, "Portal access lookup failed: ", error);
        }
        if (!lookup)
            co_return std::nullopt;
        if (isEmptyReply(access))
            co_return std::nullopt;
        std::optional<QString> code;
        try {
            code = co_await lookup->schoolCode(
                text(firstRow(access).value(QStringLiteral("school_id"))));
        } catch (const std::exception& error) {
            co_return accountError(lookup, location, "School code lookup failed: ", error);
        }
        if (!lookup)
            co_return std::nullopt;
        // The code read for the claimed school wins over the one in the link. With no code visible
        // and school=ABC in the link, the portal opens with ABC.
        const QString chosen = code.value_or(school.value_or(QString()));
        if (chosen.isEmpty())
            co_return Location(paths::portal);
        co_return Location(paths::portal, {{QStringLiteral("school"), chosen}});
    }
    // A signed-in account has no use for these pages. The dashboard then goes through the staff
    // checks below in its own pass.
    if (path == paths::login || path == paths::registerSchool || path == paths::forgotPassword)
        co_return Location(paths::dashboard);
    // Let through before the staff row is read, so that they open for accounts without one and
    // also when that read would fail.
    if (path == paths::resetPassword || path == paths::teacherInvitation || path == paths::manual)
        co_return std::nullopt;

    std::optional<QJsonObject> row;
    try {
        // A failed read and a missing row must stay apart: the exception leads to /account-error,
        // while nullopt means the account is not staff and may end at /school-setup.
        row = co_await lookup->staffRow(lookup->currentUserId());
    } catch (const std::exception& error) {
        co_return accountError(lookup, location, "Account profile lookup failed: ", error);
    }
    if (!lookup)
        co_return std::nullopt;
    if (!row)
        co_return co_await withoutStaffRow(std::move(location), school);

    // withStaffRow cannot wait for a backend call, so it reports through this flag that the
    // session is to be ended here.
    bool signOut = false;
    const std::optional<Location> answer = withStaffRow(location, *row, &signOut);
    if (signOut) {
        try {
            co_await lookup->signOut();
        } catch (const std::exception& error) {
            // Only logged: the answer was settled before the sign-out, so the account is still led
            // to /login.
            qDebug().noquote() << QStringLiteral("Inactive staff sign-out failed: ") +
                                      QString::fromUtf8(error.what());
        }
    }
    co_return answer;
}

QCoro::Task<std::optional<Location>>
AppRedirect::withoutStaffRow(Location location, std::optional<QString> school) const {
    QPointer<AccountLookup> lookup = m_lookup;
    const QString path = location.path;

    QJsonValue invitations;
    try {
        invitations = co_await lookup->myTeacherInvitations();
    } catch (const std::exception& error) {
        co_return accountError(lookup, location, "Invitation account lookup failed: ", error);
    }
    if (!lookup)
        co_return std::nullopt;
    // Waiting invitations come before portal access, so an account that has both is led to them
    // first.
    if (invitations.isArray() && !invitations.toArray().isEmpty())
        co_return moveTo(location, paths::teacherInvitations);

    QJsonValue access;
    try {
        access = co_await lookup->claimPortalAccess(school);
    } catch (const DatabaseError& error) {
        // The claim's own sentence (an address to prove first) is told on the portal's sign-in.
        if (error.code() != QLatin1String("P0001"))
            co_return accountError(lookup, location, "Portal access lookup failed: ", error);
        // On /portal-login the claim is made again in signedIn. If it fails with the same code,
        // that branch stays on the page, so the message passed here can be read and no redirect
        // loop arises.
        Location target(paths::portalLogin);
        if (school)
            target.query.append({QStringLiteral("school"), *school});
        target.query.append({QStringLiteral("error"), FriendlyError::ownWords(error)});
        co_return target;
    } catch (const std::exception& error) {
        co_return accountError(lookup, location, "Portal access lookup failed: ", error);
    }
    if (!lookup)
        co_return std::nullopt;
    if (!isEmptyReply(access)) {
        // Leads to the bare path first; the pass for /portal then adds the school code below.
        if (path != paths::portal)
            co_return Location(paths::portal);
        // Ends the exchange: /portal without a code is redirected to /portal?school=ABC, and that
        // location stops here on its next pass.
        if (!location.queryValue(QStringLiteral("school")).value_or(QString()).isEmpty())
            co_return std::nullopt;
        std::optional<QString> code;
        try {
            code = co_await lookup->schoolCode(
                text(firstRow(access).value(QStringLiteral("school_id"))));
        } catch (const std::exception& error) {
            // The portal opens without its code; leading to /account-error here would bounce
            // straight back to /portal.
            qDebug().noquote() << QStringLiteral("School code lookup failed: ") +
                                      QString::fromUtf8(error.what());
            co_return std::nullopt;
        }
        const QString chosen = code.value_or(school.value_or(QString()));
        // Stays on the page, since a redirect to /portal without a code would bring the same
        // location back.
        if (chosen.isEmpty())
            co_return std::nullopt;
        co_return Location(paths::portal, {{QStringLiteral("school"), chosen}});
    }

    QJsonValue identity;
    try {
        identity = co_await lookup->hasPortalIdentity();
    } catch (const std::exception& error) {
        co_return accountError(lookup, location, "Portal identity lookup failed: ", error);
    }
    if (!lookup)
        co_return std::nullopt;
    // Only JSON true counts as an identity. Accounts without one go to /school-setup, or stay if
    // already there, except when they asked for /portal: they get the pending message below.
    if (!(identity.isBool() && identity.toBool()) && path != paths::portal)
        co_return moveTo(location, paths::schoolSetup);

    Location target(paths::portalLogin);
    if (school)
        target.query.append({QStringLiteral("school"), *school});
    target.query.append({QStringLiteral("error"), portalPendingError});
    co_return target;
}

std::optional<Location> AppRedirect::withStaffRow(const Location& location, const QJsonObject& row,
                                                  bool* signOut) const {
    const QString& path = location.path;
    // These pages serve accounts without a staff row or with a failed lookup. Once the row is
    // read, a retry from /account-error therefore leaves for the dashboard.
    if (path == paths::schoolSetup || path == paths::accountError ||
        path == paths::teacherInvitations)
        return Location(paths::dashboard);

    const QString role = text(row.value(QStringLiteral("role")));
    const bool teacher = staff_roles::isTeacher(role);
    const bool schoolAdmin = staff_roles::isSchoolAdmin(role);
    // Checked by name, so it holds whatever level the rules table gives this path.
    if (path == paths::schoolHouses && !schoolAdmin)
        return Location(teacher ? paths::teacherWorkspace : paths::dashboard);
    // Precedes the rules for single paths, so an inactive account is signed out even on a page its
    // role may open.
    if ((teacher || schoolAdmin) && staffStatus(row) == QLatin1String("inactive")) {
        *signOut = true;
        return Location(paths::login);
    }
    if (m_rules.isForSchoolAdminsOnly(path) && !schoolAdmin)
        return Location(paths::dashboard);
    // isClosedToTeachers also covers SchoolAdmin paths, but the check above has already sent
    // teachers from those to the dashboard; what remains here is the Administration level. The
    // workspace itself must not be closed to teachers, or this would repeat.
    if (teacher && m_rules.isClosedToTeachers(path))
        return Location(paths::teacherWorkspace);
    // The dashboard has to be declared AllStaff, otherwise a platform administrator would be
    // redirected from it to itself without end.
    if (staff_roles::isPlatformAdmin(role) && !m_rules.isOpenToPlatformOperator(path))
        return Location(paths::dashboard);
    return std::nullopt;
}

} // namespace velmora::app
