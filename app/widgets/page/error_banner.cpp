/*
 * Puts an error icon, a selectable sentence and a Retry button in one row. The sentence alone
 * decides whether the row shows, and the button is switched separately. A click on it is only
 * passed on as a signal, so the owner does the retrying.
 */
#include "app/widgets/page/error_banner.h"

#include "app/theme/icons.h"
#include "app/theme/styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velmora::app {

ErrorBanner::ErrorBanner(QWidget* parent)
    : QWidget(parent)
    , m_text(theme::label(QString(), theme::TextRole::Body, theme::Tone::Error))
    , m_retry(theme::button(QStringLiteral("Retry"), theme::ButtonStyle::Outlined)) {
    // A QWidget subclass does not paint a style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    theme::setSurface(this, theme::Surface::ErrorBox);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(
        theme::iconLabel(QStringLiteral("error"), theme::toneColour(theme::Tone::Error), 20), 0,
        Qt::AlignTop);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_text, 1);
    row->addWidget(m_retry, 0, Qt::AlignVCenter);
    // Hidden by itself, so showing the banner does not bring the button along.
    m_retry->hide();
    hide();
    connect(m_retry, &QPushButton::clicked, this, &ErrorBanner::retryClicked);
}

void ErrorBanner::setSentence(const QString& sentence) {
    m_text->setText(sentence);
    setVisible(!sentence.isEmpty());
}

QString ErrorBanner::sentence() const {
    return m_text->text();
}

void ErrorBanner::setRetryOffered(bool offered) {
    m_retry->setVisible(offered);
}

} // namespace velmora::app
