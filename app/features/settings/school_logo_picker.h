#pragma once

#include "app/core/school/school_profile_save.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmora::app {

class AdaptiveRow;

// The logo block of the school identity form: a preview, "Choose logo" to pick an image from the
// picture library, and "Discard" or "Remove logo". Nothing is written here: the page saves the
// change with the profile (change()).
class SchoolLogoPicker : public QWidget {
    Q_OBJECT
public:
    explicit SchoolLogoPicker(QWidget* parent = nullptr);

    // The stored logo address; drops a picked image and the removal.
    void setStored(const QString& address);
    school::LogoChange change() const;
    void setSaving(bool saving);

private:
    QCoro::Task<void> pickLogo();
    void clearSelection();
    void rebuild();

    QString m_stored;
    std::optional<ui::PickedImage> m_picked;
    bool m_remove = false;
    bool m_choosing = false;
    bool m_saving = false;

    QVBoxLayout* m_preview;
    QPushButton* m_choose;
    QPushButton* m_clear;
    QLabel* m_note;
};

} // namespace velmora::app
