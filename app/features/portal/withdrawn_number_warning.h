#pragma once

#include "app/core/common/latest_request.h"
#include "app/widgets/page/status_line.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <optional>

namespace velmora::app {

// The warning beside a guardian account's SMS agreement when its mobile number, as typed, was
// withdrawn from guardian SMS and saving the agreement ticked would record permission for it
// again. The withdrawal is read once the typing rests (after a pause, or on leaving the field);
// a reply for a text the field no longer holds is never shown.
class WithdrawnNumberWarning : public StatusLine {
    Q_OBJECT
public:
    // When the number, as typed, was withdrawn; none when its latest decision is no withdrawal.
    using Read = std::function<QCoro::Task<std::optional<QDateTime>>(QString phone)>;
    // Whether saving the agreement ticked with this number would record permission for it.
    using Records = std::function<bool(const QString& typed)>;

    WithdrawnNumberWarning(QLineEdit* phone, Records records, Read read = schoolRead());

    // Tells again after something that Records looks at has changed.
    void retell();

private:
    static Read schoolRead();
    QCoro::Task<void> check(QString typed);

    QPointer<QLineEdit> m_phone;
    Records m_records;
    Read m_read;
    LatestRequest m_reads;
    // The withdrawal of the number the field holds, once read.
    std::optional<QDateTime> m_withdrawnAt;
};

} // namespace velmora::app
