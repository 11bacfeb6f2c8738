/*
 * Shows an icon and a selectable sentence in one row, both in the tone that the kind gives. Each
 * tell() sets tone, icon and text together, so a line used again keeps nothing of the outcome
 * before.
 */
#include "app/widgets/page/status_line.h"

#include "app/theme/icons.h"
#include "app/theme/styles.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velmora::app {

namespace {

// Any kind other than Warning counts as success, here and in iconOf(), so a new kind needs a case
// in both.
theme::Tone toneOf(StatusLine::Kind kind) {
    return kind == StatusLine::Kind::Warning ? theme::Tone::Warning : theme::Tone::Success;
}

QString iconOf(StatusLine::Kind kind) {
    return kind == StatusLine::Kind::Warning ? QStringLiteral("warning")
                                             : QStringLiteral("check_circle");
}

} // namespace

StatusLine::StatusLine(QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel)
    , m_text(theme::label(QString(), theme::TextRole::Body, theme::Tone::Success)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_text, 1);
    hide();
}

void StatusLine::tell(const QString& sentence, Kind kind) {
    const theme::Tone tone = toneOf(kind);
    theme::setTone(m_text, tone);
    // The colour is drawn into the pixmap, so a change of tone needs a new one.
    m_icon->setPixmap(theme::icon(iconOf(kind), theme::toneColour(tone)).pixmap(18, 18));
    m_text->setText(sentence);
    setVisible(!sentence.isEmpty());
}

} // namespace velmora::app
