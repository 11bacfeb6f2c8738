/*
 * Reads and writes the school's fee items, charges, balances and payments through the backend
 * client. overview() gathers what the fees page needs in two steps, because the items and balances
 * depend on the year settled from the first; the single reads share its query helpers and so
 * return the same columns in the same order. Balances, charge generation and reversals are remote
 * procedure calls, which leaves their rules to the backend. The client is held by reference and
 * must outlive the service and its running tasks.
 */
#include "app/core/fees/fees_service.h"

#include "app/core/common/caller.h"
#include "app/core/common/my_school.h"
#include "app/core/common/service_support.h"
#include "app/core/common/when_all.h"
#include "app/core/fees/fees_figures.h"
#include "platform/backend/backend_client.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"

namespace velmora::app::fees {

namespace {

// fees_figures::feeItemSubtitle needs both class_id and classes(name): the first tells whether the
// item is for one class, the second gives the name to show.
const QString kItemColumns =
    QStringLiteral("id,name,amount,due_date,mandatory,active,class_id,classes(name),"
                   "academic_years(name)");

// The year's items, those with a due date first (earliest first), then Z to A by name.
backend::QueryBuilder itemsOfYear(backend::QueryBuilder read, const QString& academicYearId) {
    // The calls change the builder in place, which is why their result can be dropped and read
    // returned. The due date must be ordered first, as the name only settles ties between items
    // due on the same day.
    read.eq(QStringLiteral("academic_year_id"), academicYearId)
        .order(QStringLiteral("due_date"))
        .order(QStringLiteral("name"), false);
    return read;
}

// Every payment, newest first.
backend::QueryBuilder allPayments(backend::BackendClient& client) {
    backend::QueryBuilder read =
        MySchool::ownRows(client, QStringLiteral("fee_payments"),
                          QStringLiteral("id,student_id,charge_id,amount,payment_method,reference,"
                                         "paid_at,status,students(full_name,student_code)"));
    read.order(QStringLiteral("paid_at"), false);
    return read;
}

QCoro::Task<QJsonArray> balancesOf(backend::BackendClient& client, MySchool school,
                                   std::optional<QString> academicYearId) {
    // The year's key is sent even without a year, then as JSON null, which asks for the balances
    // of every year.
    const QJsonObject args{
        {QStringLiteral("p_school_id"), school.id()},
        {QStringLiteral("p_academic_year_id"),
         academicYearId ? QJsonValue(*academicYearId) : QJsonValue()},
    };
    const QJsonValue rows = co_await client.rpc(QStringLiteral("school_fee_balances"), args);
    // A reply that is not an array becomes an empty list here and not an error.
    co_return rows.toArray();
}

// Takes the builder by value so that it lives in this coroutine's frame until the read has ended.
QCoro::Task<QJsonArray> rowsOf(backend::QueryBuilder read) {
    co_return co_await read.execute();
}

} // namespace

FeesService::FeesService(backend::BackendClient& client)
    : m_client(client) {}

// The lists and the payments first, the payments read telling whose school it is; then the
// chosen year's items and balances.
QCoro::Task<FeesOverview> FeesService::overview(std::optional<QString> chosenYear) {
    QCoro::Task<std::tuple<QJsonArray, QJsonArray, std::pair<Caller, QJsonArray>>> lists =
        whenAll(years(), classes(), readOwnSchoolAs(m_client, allPayments(m_client), signedOut));
    // From here on years and classes name the results and hide the methods of the same names, so
    // the methods have to be called above this line.
    auto [years, classes, paid] = co_await std::move(lists);
    const MySchool school = paid.first.school(signedOut);
    FeesOverview shown;
    shown.years = std::move(years);
    shown.classes = std::move(classes);
    shown.payments = std::move(paid.second);
    // Uses shown.years because the local list has already been moved from.
    shown.year = fees_figures::settledYear(shown.years, chosenYear);
    if (shown.year) {
        backend::QueryBuilder items =
            itemsOfYear(school.select(QStringLiteral("fee_items"), kItemColumns), *shown.year);
        QCoro::Task<std::tuple<QJsonArray, QJsonArray>> ofYear =
            whenAll(rowsOf(std::move(items)), balancesOf(m_client, school, shown.year));
        // The results come in the order of the arguments to whenAll. Both are arrays, so swapping
        // them on one side only would still compile and would show balances as items.
        std::tie(shown.items, shown.balances) = co_await std::move(ofYear);
    } else {
        // Without a year the items stay empty, since fee items are only read for a given year.
        shown.balances = co_await balancesOf(m_client, school, std::nullopt);
    }
    co_return shown;
}

QCoro::Task<QString> FeesService::schoolId() {
    co_return (co_await MySchool::resolve(m_client, signedOut)).id();
}

QCoro::Task<QJsonArray> FeesService::feeItems(QString academicYearId) {
    backend::QueryBuilder read = itemsOfYear(
        MySchool::ownRows(m_client, QStringLiteral("fee_items"), kItemColumns), academicYearId);
    co_return co_await readOwnSchool(m_client, std::move(read), signedOut);
}

QCoro::Task<void> FeesService::createFeeItem(NewFeeItem item) {
    const Caller me = co_await Caller::read(m_client);
    const MySchool school = me.school(signedOut);
    // A missing class is stored as null, which the fees page shows as "All classes". The item is
    // active from the start, but no charges are asked for here; that takes a later call to
    // generateCharges with its id.
    const QJsonObject row = school.stamped({
        {QStringLiteral("academic_year_id"), item.academicYearId},
        {QStringLiteral("class_id"), item.classId ? QJsonValue(*item.classId) : QJsonValue()},
        {QStringLiteral("name"), item.name.trimmed()},
        {QStringLiteral("amount"), item.amount.toJson()},
        {QStringLiteral("due_date"), dayValue(item.dueDate)},
        {QStringLiteral("mandatory"), item.mandatory},
        {QStringLiteral("active"), true},
        {QStringLiteral("created_by"), me.userId()},
    });
    co_await m_client.from(QStringLiteral("fee_items")).insert(row).execute();
}

QCoro::Task<void> FeesService::setFeeItemActive(QString feeItemId, bool active) {
    const MySchool school = co_await MySchool::resolve(m_client, signedOut);
    co_await school.update(QStringLiteral("fee_items"), feeItemId,
                           {{QStringLiteral("active"), active}},
                           QStringLiteral("This fee item could not be found."));
}

// Nothing comes back from the call, so charges and balances read earlier do not show its effect
// until they are read again.
QCoro::Task<void> FeesService::generateCharges(QString feeItemId) {
    co_await m_client.rpc(QStringLiteral("generate_fee_charges"),
                          {{QStringLiteral("p_fee_item_id"), feeItemId}});
}

QCoro::Task<QJsonArray> FeesService::learnerBalances(std::optional<QString> academicYearId) {
    const MySchool school = co_await MySchool::resolve(m_client, signedOut);
    co_return co_await balancesOf(m_client, school, std::move(academicYearId));
}

QCoro::Task<QJsonArray> FeesService::payments() {
    co_return co_await readOwnSchool(m_client, allPayments(m_client), signedOut);
}

QCoro::Task<void> FeesService::recordPayment(NewPayment payment) {
    const Caller me = co_await Caller::read(m_client);
    const MySchool school = me.school(signedOut);
    // The time is converted to UTC because Qt writes a local time without its offset, while a UTC
    // time ends in Z and names one moment wherever it is read. The status must be "posted" for the
    // payment to count, as fees_figures::collected and feeStatement add up only that status.
    const QJsonObject row = school.stamped({
        {QStringLiteral("student_id"), payment.learnerId},
        {QStringLiteral("charge_id"), payment.chargeId},
        {QStringLiteral("amount"), payment.amount.toJson()},
        {QStringLiteral("payment_method"), payment.method},
        {QStringLiteral("reference"), payment.reference.trimmed()},
        {QStringLiteral("paid_at"), Clock::now().toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("status"), QStringLiteral("posted")},
        {QStringLiteral("recorded_by"), me.userId()},
        {QStringLiteral("request_key"), payment.requestKey},
    });
    // If the first request stored its row but the reply was lost, the retry carries the same
    // request key, conflicts on school and key, and is dropped without an error. The retry's other
    // values are dropped with it, so a payment with a changed amount needs a new key. The
    // school_id of the conflict is not among the fields listed above; stamped() has to supply it.
    backend::UpsertOptions once;
    once.onConflict = QStringLiteral("school_id,request_key");
    once.ignoreDuplicates = true;
    co_await m_client.from(QStringLiteral("fee_payments")).upsert(row, once).execute();
}

// Only the id is sent and nothing is returned, so sums made from payments read earlier stay as
// they were until payments() is read again.
QCoro::Task<void> FeesService::reversePayment(QString paymentId) {
    co_await m_client.rpc(QStringLiteral("reverse_fee_payment"),
                          {{QStringLiteral("p_payment_id"), paymentId}});
}

QCoro::Task<QJsonArray> FeesService::charges(QString learnerId) {
    const MySchool school = co_await MySchool::resolve(m_client, signedOut);
    backend::QueryBuilder query = school.select(
        QStringLiteral("student_charges"),
        QStringLiteral(
            "id,student_id,fee_item_id,amount_due,status,"
            "students(full_name,student_code),fee_items(name,amount,due_date,class_id)"));
    // Filtering by an empty id would ask for charges of a learner with no id, so the filter is
    // left out to get the whole school's.
    if (!learnerId.isEmpty())
        query.eq(QStringLiteral("student_id"), learnerId);
    // created_at serves only for the order and is not among the columns read, so a caller cannot
    // sort by it again and should keep the order given.
    co_return co_await query.order(QStringLiteral("created_at"), false).execute();
}

QCoro::Task<QJsonArray> FeesService::students() {
    co_return co_await readActiveLearners(m_client, signedOut);
}

QCoro::Task<QJsonArray> FeesService::classes() {
    co_return co_await readActiveClasses(m_client, signedOut);
}

QCoro::Task<QJsonArray> FeesService::years() {
    co_return co_await readYearsCurrentFirst(m_client, signedOut);
}

} // namespace velmora::app::fees
