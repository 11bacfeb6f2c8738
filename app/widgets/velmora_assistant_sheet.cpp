/*
 * Runs a question-and-answer chat with the assistant service inside a sheet. Typed text, the send
 * button and the suggestion chips all lead to send(), which adds the question as a bubble, locks
 * the input, waits for the answer and adds it or an error text as the next bubble. The first
 * bubble replaces the introduction with the chat list. The sheet adapts its input height to the
 * text and its own maximum height to the window around it.
 */
#include "app/widgets/velmora_assistant_sheet.h"

#include "app/core/common/friendly_error.h"
#include "app/core/teacher_workspace/velmora_assistant_service.h"
#include "app/theme/icons.h"
#include "app/theme/styles.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/modal_overlay.h"
#include "app/widgets/page_submit.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

using teacher_workspace::VelmoraAssistantService;

constexpr int kBubbleWidth = 620;
constexpr int kScrollMs = 220;
constexpr double kHeightShare = 0.84;

QWidget* header(QWidget* sheet) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QLabel* badge = theme::iconLabel(QStringLiteral("auto_awesome"),
                                     theme::toneColour(theme::Tone::OnAccent), 24, 44);
    theme::setSurface(badge, theme::Surface::BrandBadge);
    layout->addWidget(badge, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(theme::label(QStringLiteral("Velmora Assistant"), theme::TextRole::Subtitle));
    titles->addWidget(theme::label(QStringLiteral("Help with school workflows and navigation"),
                                   theme::TextRole::BodySmall, theme::Tone::Secondary));
    layout->addLayout(titles, 1);
    QPushButton* close = theme::button(QString(), theme::ButtonStyle::Text);
    close->setIcon(theme::icon(QStringLiteral("close"), theme::toneColour(theme::Tone::Secondary)));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    // Looks upwards for the overlay the sheet stands in and rejects that, so the overlay ends
    // together with its content. A sheet without such a parent closes itself.
    QObject::connect(close, &QPushButton::clicked, sheet, [sheet] {
        for (QWidget* above = sheet->parentWidget(); above; above = above->parentWidget()) {
            if (auto* overlay = qobject_cast<ModalOverlay*>(above)) {
                overlay->reject();
                return;
            }
        }
        sheet->close();
    });
    layout->addWidget(close, 0, Qt::AlignTop);
    return row;
}

// fromUser is tested before isError, so a user's text keeps the user's colours whatever the error
// flag says.
QLabel* bubble(const QString& text, bool fromUser, bool isError) {
    QLabel* label = theme::label(text, theme::TextRole::Body,
                                 fromUser  ? theme::Tone::OnAccent
                                 : isError ? theme::Tone::Error
                                           : theme::Tone::Normal);
    theme::setSurface(label, fromUser  ? theme::Surface::BrandBadge
                             : isError ? theme::Surface::ErrorBox
                                       : theme::Surface::AccentBox);
    label->setContentsMargins(14, 10, 14, 10);
    label->setMaximumWidth(kBubbleWidth);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

VelmoraAssistantSheet::VelmoraAssistantSheet(QString role, QString route, QString schoolName,
                                             QWidget* parent)
    : QWidget(parent)
    , m_role(std::move(role))
    , m_route(std::move(route))
    , m_schoolName(std::move(schoolName)) {
    setWindowTitle(QStringLiteral("Ask Velmora"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 16);
    column->setSpacing(12);

    auto* grab = new QLabel;
    grab->setFixedSize(44, 5);
    theme::setSurface(grab, theme::Surface::AccentBox);
    column->addWidget(grab, 0, Qt::AlignHCenter);
    column->addWidget(header(this));

    m_intro = new QWidget;
    auto* intro = new QVBoxLayout(m_intro);
    intro->setContentsMargins(0, 0, 0, 0);
    intro->setSpacing(12);
    QLabel* info = theme::label(QStringLiteral("Ask how to complete a task in Velmora. The "
                                               "assistant does not change school records."));
    theme::setSurface(info, theme::Surface::AccentBox);
    info->setContentsMargins(14, 12, 14, 12);
    intro->addWidget(info);
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8);
    for (const QString& question : suggestions()) {
        QPushButton* chip = theme::button(question, theme::ButtonStyle::Outlined);
        // The question is captured by value because the loop variable refers to a list that is
        // gone after the constructor.
        sendOnPress(chip, [this, question] { return send(question); });
        flow->addWidget(chip);
    }
    intro->addWidget(chips);
    column->addWidget(m_intro);

    auto* list = new QWidget;
    m_bubbles = new QVBoxLayout(list);
    m_bubbles->setContentsMargins(0, 0, 4, 0);
    m_bubbles->setSpacing(10);
    // The stretch stays first and the rows are added after it, so it takes the spare height and a
    // short chat sits at the bottom, next to the input.
    m_bubbles->addStretch(1);
    m_chat = new QScrollArea;
    m_chat->setWidget(list);
    m_chat->setWidgetResizable(true);
    m_chat->setFrameShape(QFrame::NoFrame);
    m_chat->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chat->setMinimumHeight(180);
    // Hidden until addItem() adds the first bubble, so the introduction does not share its place
    // with an empty list.
    m_chat->hide();
    column->addWidget(m_chat, 1);

    m_progress = new QProgressBar;
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    m_progress->hide();
    column->addWidget(m_progress);

    auto* inputRow = new QWidget;
    theme::setSurface(inputRow, theme::Surface::Tile);
    auto* input = new QHBoxLayout(inputRow);
    input->setContentsMargins(10, 4, 6, 4);
    m_input = new QPlainTextEdit;
    m_input->setPlaceholderText(QStringLiteral("Ask Velmora Assistant…"));
    m_input->setAccessibleName(QStringLiteral("Ask Velmora Assistant…"));
    m_input->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next control; otherwise the editor would insert a tab character and hold
    // the keyboard focus.
    m_input->setTabChangesFocus(true);
    m_input->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The editor handles Return itself, so the sheet has to see its key presses first, in
    // eventFilter().
    m_input->installEventFilter(this);
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] { fitInput(); });
    input->addWidget(m_input, 1);
    m_send = theme::button(QString(), theme::ButtonStyle::Text);
    m_send->setIcon(theme::icon(QStringLiteral("send"), theme::toneColour(theme::Tone::Accent)));
    m_send->setToolTip(QStringLiteral("Send"));
    m_send->setAccessibleName(QStringLiteral("Send"));
    sendOnPress(m_send, [this] { return send(); });
    input->addWidget(m_send, 0, Qt::AlignBottom);
    column->addWidget(inputRow);
    // textChanged has not fired yet, so the one-line height of the empty input is set by hand.
    fitInput();
}

bool VelmoraAssistantSheet::isTeacher() const {
    return VelmoraAssistantService::isTeacher(m_role);
}

QStringList VelmoraAssistantSheet::suggestions() const {
    return VelmoraAssistantService::suggestions(m_role);
}

// Sends the given question, or the typed text when there is none. A call during a running request,
// or with nothing but white space, does nothing. The busy flag is set before the wait, so a second
// question cannot start until the first is answered.
QCoro::Task<void> VelmoraAssistantSheet::send(std::optional<QString> question) {
    if (m_busy)
        co_return;
    const QString text = question.value_or(m_input->toPlainText()).trimmed();
    if (text.isEmpty())
        co_return;
    addItem({text, true, false});
    // Clears the draft even when the question came from a chip; the change of text also brings the
    // input back to one line through fitInput().
    m_input->clear();
    setBusy(true);
    scrollToBottom();

    QPointer<VelmoraAssistantSheet> self(this);
    ChatItem reply;
    try {
        VelmoraAssistantService assistant;
        reply.text = co_await assistant.ask(text, m_route, m_role, m_schoolName);
    } catch (...) {
        // A failure becomes a reply in the chat, so both outcomes go on through the same steps
        // below and the input is unlocked either way.
        reply.text = FriendlyError::message(std::current_exception());
        reply.isError = true;
    }
    // The sheet may have been closed and destroyed during the wait; the reply is then dropped. Up
    // to here the code after the wait uses local values alone.
    if (!self)
        co_return;
    addItem(reply);
    setBusy(false);
    scrollToBottom();
}

// Records the item and shows it as a row, with the stretch before a user's bubble to push it right
// and after a reply to keep it left. The maximum height is worked out again because the window may
// have been resized since the last item.
void VelmoraAssistantSheet::addItem(const ChatItem& item) {
    m_items.append(item);
    m_intro->hide();
    m_chat->show();
    auto* row = new QHBoxLayout;
    QLabel* shown = bubble(item.text, item.fromUser, item.isError);
    if (item.fromUser)
        row->addStretch(1);
    row->addWidget(shown);
    if (!item.fromUser)
        row->addStretch(1);
    m_bubbles->addLayout(row);
    fitHeight();
}

void VelmoraAssistantSheet::setBusy(bool busy) {
    m_busy = busy;
    m_progress->setVisible(busy);
    m_input->setEnabled(!busy);
    m_send->setEnabled(!busy);
    // Disabling the input took the keyboard focus from it, so focus is given back once it is
    // enabled and the user can type the next question.
    if (!busy)
        m_input->setFocus();
}

// One line, growing with what is typed up to four.
void VelmoraAssistantSheet::fitInput() {
    // The clamp holds the height between one and four lines; longer text scrolls. With a line
    // spacing of 20 and a document margin of 4, two lines give 2 * 20 + 2 * 4 + 4 = 52.
    const int lines = std::clamp(m_input->document()->lineCount(), 1, 4);
    const int lineHeight = m_input->fontMetrics().lineSpacing();
    m_input->setFixedHeight(lines * lineHeight +
                            2 * static_cast<int>(m_input->document()->documentMargin()) + 4);
}

// At most 84 % of the window's height.
void VelmoraAssistantSheet::fitHeight() {
    // A sheet that is its own window has nothing to measure against and gets no limit. In a window
    // 905 high the limit is 760, as 760.2 is cut to a whole number.
    if (QWidget* top = window(); top && top != this)
        setMaximumHeight(static_cast<int>(top->height() * kHeightShare));
}

// By now the sheet stands in its window, which it need not do in the constructor, so the height
// limit can be measured.
void VelmoraAssistantSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitHeight();
    m_input->setFocus();
}

// After the next frame, the chat list glides to its end.
void VelmoraAssistantSheet::scrollToBottom() {
    QPointer<QScrollArea> chat(m_chat);
    // A new bubble counts in the scroll bar's maximum after the layout has run, so reading it at
    // once could stop short of the new text. The pointer covers a chat list destroyed before the
    // timer fires.
    QTimer::singleShot(0, this, [chat] {
        if (!chat || !chat->isVisible())
            return;
        QScrollBar* bar = chat->verticalScrollBar();
        // No start value is set, so the glide begins wherever the bar stands. The bar owns the
        // animation, which therefore cannot outlive it and otherwise deletes itself at the end.
        auto* animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(kScrollMs);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setEndValue(bar->maximum());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

bool VelmoraAssistantSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return and the keypad's Enter send; with Shift held the key goes on to the editor and
        // makes a new line. Other modifiers are not looked at, so Ctrl+Return sends too.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            send();
            // Marks the key as handled, so the editor does not add a line break to the input that
            // send() has just cleared.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora::app
