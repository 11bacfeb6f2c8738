#pragma once

#include "widgets/modal_overlay.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace velmora::app {

// The shared dialog: a title, content and a row of actions. A click outside it acts as its
// "Cancel" (it is rejected and nothing is done) unless it is marked non-dismissible.
class DialogBase : public ModalOverlay {
    Q_OBJECT
public:
    explicit DialogBase(QWidget* parent, const QString& title = {});

    void setContent(QWidget* content);
    // An action that closes the dialog: accepted, or rejected for a cancelling action.
    QPushButton* addAction(const QString& text, bool accepts, const QString& variant = {});
    // A button that does not close the dialog by itself.
    QPushButton* addButton(const QString& text, const QString& variant = {});

    // Asks a question with "Cancel" and the confirm action; true when confirmed.
    static bool confirm(QWidget* parent, const QString& title, const QString& message,
                        const QString& confirmText, bool dismissible = true);

private:
    QLabel* m_title;
    QHBoxLayout* m_actions;
};

} // namespace velmora::app
