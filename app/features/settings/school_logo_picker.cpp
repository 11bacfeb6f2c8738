/*
 * Lets a user choose, discard or mark for removal a school logo and keeps that as pending state,
 * without saving it. Three values decide what is shown: the stored address, a picked image and a
 * removal mark. A handler changes them and then calls rebuild(), which redraws the preview, both
 * buttons and the note from them. The owner sets the starting point with setStored(), reads the
 * outcome with change(), and calls setStored() again after a save so that the pending state is
 * dropped.
 */
#include "app/features/settings/school_logo_picker.h"

#include "app/core/common/friendly_error.h"
#include "app/theme/styles.h"
#include "app/widgets/adaptive_row.h"
#include "app/widgets/page_parts.h"
#include "app/widgets/photo_source.h"
#include "app/widgets/school_logo.h"
#include "app/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// Side of the square that holds the preview and of the logo drawn in it, so the two must stay the
// same.
constexpr int kPreviewSize = 112;

} // namespace

SchoolLogoPicker::SchoolLogoPicker(QWidget* parent)
    : QWidget(parent)
    , m_preview(new QVBoxLayout)
    , m_choose(theme::button(QStringLiteral("Choose logo"), theme::ButtonStyle::Outlined))
    , m_clear(theme::button(QString(), theme::ButtonStyle::Text))
    , m_note(theme::label(QString(), theme::TextRole::BodySmall, theme::Tone::Accent)) {
    auto* preview = new QWidget;
    // The fixed size keeps the text beside it still while rebuild() takes the old logo out and
    // puts a new one in.
    preview->setFixedSize(kPreviewSize, kPreviewSize);
    preview->setLayout(m_preview);
    m_preview->setContentsMargins(0, 0, 0, 0);

    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(theme::label(QStringLiteral("School logo"), theme::TextRole::BodyStrong));
    column->addWidget(theme::label(QStringLiteral("Upload the logo printed on your school reports. "
                                                  "JPG, PNG or WebP • max 2 MB."),
                                   theme::TextRole::BodySmall, theme::Tone::Secondary));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_choose);
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addWidget(m_note);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AdaptiveRow({preview, texts}, 560));

    connect(m_choose, &QPushButton::clicked, this, [this] { pickLogo(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { clearSelection(); });
    // The clear button and the note were made with empty text, so this first call gives them their
    // text and visibility.
    rebuild();
}

void SchoolLogoPicker::setStored(const QString& address) {
    m_stored = address.trimmed();
    m_picked.reset();
    m_remove = false;
    rebuild();
}

// A picked image and the removal mark are not set together: a pick drops the mark, and the mark is
// set only when nothing is picked.
school::LogoChange SchoolLogoPicker::change() const {
    return {m_stored, m_picked, m_remove};
}

void SchoolLogoPicker::setSaving(bool saving) {
    m_saving = saving;
    rebuild();
}

QCoro::Task<void> SchoolLogoPicker::pickLogo() {
    // A second press while the first choice is still open ends here, so two choices can't both
    // write m_picked.
    if (m_choosing)
        co_return;
    QPointer<SchoolLogoPicker> self(this);
    m_choosing = true;
    rebuild();
    ui::ImagePickOptions options;
    options.maxWidth = 1600;
    options.maxHeight = 1600;
    options.quality = 90;
    try {
        const std::optional<ui::PickedImage> picked =
            pickImage(this, options, QStringLiteral("School logos must be 2 MB or smaller."),
                      QStringLiteral("The selected logo is empty."));
        // Without a picked image the earlier pick or removal mark stays as it was.
        if (self && picked) {
            m_picked = picked;
            m_remove = false;
        }
    } catch (...) {
        if (self)
            SnackBar::show(this, FriendlyError::message(std::current_exception()));
    }
    if (!self)
        co_return;
    // Reached after a pick, no pick and an error alike, so the button comes back in each case.
    m_choosing = false;
    rebuild();
}

// Undoes one layer at a time. With a stored logo and a picked one, the first press drops the pick
// and shows the stored logo again, and the second marks the stored logo for removal.
void SchoolLogoPicker::clearSelection() {
    if (m_picked)
        m_picked.reset();
    else if (!m_stored.isEmpty())
        m_remove = true;
    rebuild();
}

void SchoolLogoPicker::rebuild() {
    parts::clear(m_preview);
    const bool showsStored = !m_picked && !m_stored.isEmpty() && !m_remove;
    const QJsonObject school{{QStringLiteral("logo_url"), showsStored ? m_stored : QString()}};
    auto* logo = new SchoolLogo(school, kPreviewSize);
    if (m_picked)
        logo->showPicture(QImage::fromData(m_picked->bytes));
    m_preview->addWidget(logo);

    m_choose->setText(m_choosing ? QStringLiteral("Choosing…")
                      : m_picked ? QStringLiteral("Change logo")
                                 : QStringLiteral("Choose logo"));
    m_choose->setEnabled(!m_choosing);
    // Hidden once the removal is marked, as there is then neither a picked nor a shown logo to
    // clear.
    m_clear->setVisible(m_picked.has_value() || showsStored);
    m_clear->setText(m_picked ? QStringLiteral("Discard") : QStringLiteral("Remove logo"));
    m_clear->setEnabled(!m_saving);
    m_note->setText(m_picked   ? QStringLiteral("Logo ready to upload when you save the school "
                                                  "profile.")
                    : m_remove ? QStringLiteral("The current school logo will be removed when "
                                                "you save.")
                               : QString());
    // An empty note is hidden so that it takes no room in the column.
    m_note->setVisible(!m_note->text().isEmpty());
}

} // namespace velmora::app
