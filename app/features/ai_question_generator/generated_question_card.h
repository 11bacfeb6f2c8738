#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <functional>

class QWidget;

namespace velmora::app {

// Passes one edited field of a generated question up: its name and new value.
using QuestionFieldChange = std::function<void(const QString& field, const QJsonValue& value)>;

// One generated question to correct before it is saved: its number, type, difficulty and marks,
// then the question, one field per option (lettered A, B, ...), the answer and the guidance.
// Every change is passed up at once; the card keeps no state of its own.
QWidget* generatedQuestionCard(int position, const QJsonObject& question,
                               QuestionFieldChange changed);

} // namespace velmora::app
