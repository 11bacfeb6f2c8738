#pragma once

#include <QString>

// What the school's SMS forms check of a message before they ask the server about it.
namespace velmora::app::communications {

// The longest message a form takes.
inline constexpr int smsMessageLimit = 320;

// Whether the text holds a web address ("http://" or "https://" in any mix of capitals).
bool containsLink(const QString& text);

} // namespace velmora::app::communications
