#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// What the results page writes from the rows it reads: the period's name in the picker, result
// values, the summary tiles and the texts of the results notice.
namespace velmora::app::results::results_figures {

// "<class> · <subject> · <term>", a missing name left empty.
QString periodLabel(const QJsonObject& period);

// A result value as the table and the cards show it: numbers as the backend sent them (whole
// numbers as digits), texts as they are, and a dash for a missing value.
QString valueText(const QJsonValue& value);

// Rows whose status is calculated or approved are complete; any other status is not.
bool isComplete(const QJsonObject& row);

struct Summary {
    int learners = 0;
    int complete = 0;
    int incomplete = 0;
    QString averageInternal; // mean of the present internal scores, one decimal, 0.0 without any
    QString averageExam;
};
Summary summarise(const QJsonArray& rows);

// How many summary tiles share a row: all five from 760 wide; narrower two, or one below 360 or
// when the text scale draws 14-pixel text larger than 18.
int summaryColumns(int width, qreal textScale);

// The question the results notice asks before it is sent, and whether it may be sent: the
// sender is approved, someone is eligible and the batch is within the limit.
struct SmsQuestion {
    QString text;
    bool canSend = false;
};
SmsQuestion smsQuestion(const QJsonObject& preview);

// The line shown once the notice was handed to the gateway.
QString smsSubmittedText(const QJsonObject& reply);

} // namespace velmora::app::results::results_figures
