#include "app/widgets/plain_text_rule.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace velmora::app {

void PlainTextRule::install(QApplication& application) {
    if (application.findChild<PlainTextRule*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application.installEventFilter(new PlainTextRule(&application));
}

bool PlainTextRule::eventFilter(QObject* watched, QEvent* event) {
    // A widget is polished before it is first measured (a label asks for it as its size is asked)
    // or shown, once.
    if (event->type() == QEvent::Polish) {
        if (auto* label = qobject_cast<QLabel*>(watched);
            label && label->textFormat() == Qt::AutoText)
            label->setTextFormat(Qt::PlainText);
    }
    return false;
}

} // namespace velmora::app
