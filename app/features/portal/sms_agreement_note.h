#pragma once

#include "app/core/common/latest_request.h"
#include "app/core/portal/portal_rules.h"
#include "app/widgets/page/status_line.h"

#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <optional>

namespace velmora::app {

class TypingPause;

// The line beside a guardian account's SMS agreement that says what holds for its mobile number as
// typed where the box does not tell it: a withdrawal, which saving with the agreement ticked
// overrides, or a permission recorded for the number while the box is unticked. The number is read
// once the typing rests (after a pause, or on leaving the field); a reply for a text the field no
// longer holds is never shown.
//
// A save that would record permission waits for the read of the number as typed, and a withdrawal
// it brings (or a read that failed) is shown first: that press saves nothing, the next one saves.
class SmsAgreementNote : public StatusLine {
    Q_OBJECT
public:
    using Read = std::function<QCoro::Task<portal::SmsNumberDecision>(QString phone)>;
    // The agreement beside the number as it stands now, for the number typed.
    struct Agreement {
        bool applies = true; // a guardian's agreement, which decides for its number
        bool ticked = false;
        bool savingWithdraws = false; // saved unticked, it withdraws the number
    };
    using Look = std::function<Agreement(const QString& typed)>;

    SmsAgreementNote(QLineEdit* phone, Look look, Read read);

    // The school's read, as the account (none: a new one) would count the number saved with it.
    static Read schoolRead(std::optional<QString> accessId);

    // Tells again after the agreement changed (ticked, or whose it is); a save waiting for the
    // read is dropped.
    void retell();
    // Runs save now unless it would record permission for a number not read yet (it runs once the
    // read answers) or whose withdrawal, or failed read, the user has not seen yet (it does not
    // run: the line shows it instead).
    void saveWhenTold(std::function<void()> save);

private:
    QCoro::Task<void> check(QString typed);
    void tellNote();
    bool settledForText() const;
    bool stopsSave() const;

    QPointer<QLineEdit> m_phone;
    Look m_look;
    Read m_read;
    TypingPause* m_pause;
    LatestRequest m_reads;
    // The text whose read has answered, with what it answered.
    std::optional<QString> m_settledFor;
    portal::SmsNumberDecision m_decision;
    std::optional<QString> m_failure;
    // A save pressed before the read answered, to run once it does.
    std::function<void()> m_waitingSave;
    bool m_pressedBeforeAnswer = false;
};

} // namespace velmora::app
