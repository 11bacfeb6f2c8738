/*
 * Shows a short message as a child widget laid over the bottom of a window. The public entry
 * points go through showIn(), which retires the bar already there, then creates, places, shows and
 * times the new one. The object name links a bar to its window: current() searches for it, so no
 * separate registry is kept. An event filter on the window moves the bar when the window is
 * resized, and closing it, by timer or action, also deletes it.
 */
#include "app/widgets/snack_bar.h"

#include "app/theme/app_colors.h"
#include "app/theme/styles.h"
#include "app/widgets/responsive.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

namespace velmora::app {

namespace {
constexpr auto snackBarName = "velmoraSnackBar";
constexpr int maxWidth = 640;
constexpr int bottomMargin = 24;
constexpr int barMinimumHeight = 48;
} // namespace

SnackBar::SnackBar(QWidget* window, const QString& message, Look look, const QString& actionText,
                   std::function<void()> action)
    : QWidget(window)
    , m_text(new QLabel(message))
    , m_timer(new QTimer(this))
    , m_look(look) {
    setObjectName(QString::fromLatin1(snackBarName));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 6, 8, 6);
    m_text->setWordWrap(true);
    theme::setTone(m_text, look == Look::Error ? theme::Tone::OnAccent : theme::Tone::OnDark);
    layout->addWidget(m_text, 1);
    if (!actionText.isEmpty()) {
        m_action = theme::button(actionText, theme::ButtonStyle::Text);
        theme::setTone(m_action, theme::Tone::OnDarkAction);
        // Deletion on close is deferred to the event loop, so the bar and this lambda still exist
        // while the action runs.
        connect(m_action, &QPushButton::clicked, this, [this, action] {
            close();
            if (action)
                action();
        });
        layout->addWidget(m_action);
    }
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::close);
    window->installEventFilter(this);
}

SnackBar* SnackBar::current(const QWidget* anywhere) {
    if (!anywhere)
        return nullptr;
    // Bars are parented to the top-level window itself, so its direct children are enough to
    // search.
    return anywhere->window()->findChild<SnackBar*>(QString::fromLatin1(snackBarName),
                                                    Qt::FindDirectChildrenOnly);
}

SnackBar* SnackBar::show(QWidget* anywhere, const QString& message, const QString& actionText,
                         std::function<void()> action) {
    return showIn(anywhere, message, Look::Plain, actionText, std::move(action));
}

SnackBar* SnackBar::showError(QWidget* anywhere, const QString& message) {
    return showIn(anywhere, message, Look::Error, {}, {});
}

SnackBar* SnackBar::showIn(QWidget* anywhere, const QString& message, Look look,
                           const QString& actionText, std::function<void()> action) {
    if (!anywhere)
        return nullptr;
    if (SnackBar* previous = current(anywhere)) {
        // A closed bar lives on until the event loop deletes it; without its name, current() can't
        // return it in the meantime.
        previous->setObjectName(QString());
        previous->close();
    }
    auto* bar = new SnackBar(anywhere->window(), message, look, actionText, std::move(action));
    bar->place();
    // The static show() of this class hides the inherited one, so the base class must be named.
    bar->QWidget::show();
    bar->raise();
    bar->m_timer->start(displayMs);
    return bar;
}

QString SnackBar::message() const {
    return m_text->text();
}

void SnackBar::place() {
    const QWidget* window = parentWidget();
    const int width = responsive::panelWidth(window->width(), maxWidth);
    // The message wraps, so its height depends on the width chosen above.
    const int wrapped =
        layout()->hasHeightForWidth() ? layout()->heightForWidth(width) : sizeHint().height();
    const int height = qMax(wrapped, barMinimumHeight);
    // Centred across the window and measured up from its bottom: in a window 800 high, a bar 48
    // high starts at y = 800 - 24 - 48 = 728.
    setGeometry((window->width() - width) / 2, window->height() - bottomMargin - height, width,
                height);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The resize is only observed; the base class's result lets the window handle it too.
    return QWidget::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(path, m_look == Look::Error ? theme::toneColour(theme::Tone::Error)
                                                 : colors::argb(colors::snackBar));
}

} // namespace velmora::app
