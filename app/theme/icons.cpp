/*
 * Turns icon names into QIcon objects and labels by drawing glyphs of a font held in the
 * resources. The first lookup loads the font and its name table through iconFont(), and later
 * calls share that result. icon() resolves a name to a codepoint and hands it to a
 * GlyphIconEngine, which draws the glyph at whatever size is asked for.
 */
#include "app/theme/icons.h"

#include "app/theme/app_resources.h"

#include <QDebug>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>

namespace velmora::app::theme {

namespace {

struct IconFont {
    QString family;
    QHash<QString, char32_t> codepoints;
};

// The font and its name table ("dashboard": e871, ...), loaded once from the resources.
const IconFont& iconFont() {
    static const IconFont font = [] {
        initResources();
        IconFont loaded;
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        // A failed load gives id -1 and an empty family list; value(0) then yields an empty
        // string, which the check below reports.
        loaded.family = QFontDatabase::applicationFontFamilies(id).value(0);
        QFile table(QStringLiteral(":/fonts/material-icons-codepoints.scss"));
        if (table.open(QIODevice::ReadOnly)) {
            // Group 1 is the name and group 2 the hexadecimal codepoint, so the entry for
            // dashboard, e871, is stored as 0xe871.
            static const QRegularExpression entry(QStringLiteral("\"([a-z0-9_]+)\": ([0-9a-f]+)"));
            const QString text = QString::fromUtf8(table.readAll());
            for (const QRegularExpressionMatch& match : entry.globalMatch(text))
                loaded.codepoints.insert(match.captured(1), match.captured(2).toUInt(nullptr, 16));
        }
        if (loaded.family.isEmpty() || loaded.codepoints.isEmpty())
            qWarning() << "The icon font could not be loaded.";
        return loaded;
    }();
    return font;
}

// Draws one glyph of the icon font, filling the requested square.
class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(char32_t codepoint, QColor colour)
        : m_codepoint(codepoint)
        , m_colour(std::move(colour)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QFont font(iconFont().family);
        // The shorter side sets the glyph size, so a 40 by 24 rectangle gets a 24 pixel glyph,
        // centred.
        font.setPixelSize(qMin(rect.width(), rect.height()));
        QColor colour = m_colour;
        if (mode == QIcon::Disabled)
            colour.setAlphaF(colour.alphaF() * 0.38f);
        painter->save();
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->setFont(font);
        painter->setPen(colour);
        painter->drawText(rect, Qt::AlignCenter, QString::fromUcs4(&m_codepoint, 1));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap image(size);
        // A new pixmap starts with undefined contents, so it must be cleared before the glyph is
        // drawn.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return image;
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(m_codepoint, m_colour); }

private:
    char32_t m_codepoint;
    QColor m_colour;
};

} // namespace

bool hasIcon(const QString& name) {
    return iconFont().codepoints.contains(name);
}

QIcon icon(const QString& name, const QColor& colour) {
    const auto found = iconFont().codepoints.constFind(name);
    if (found == iconFont().codepoints.constEnd()) {
        qWarning() << "No icon named" << name;
        return {};
    }
    // QIcon takes ownership of the engine.
    return QIcon(new GlyphIconEngine(*found, colour));
}

QLabel* iconLabel(const QString& name, const QColor& colour, int size, int boxSize) {
    auto* shown = new QLabel;
    // With boxSize 0 the box equals size; size 22 with boxSize 40 gives a 40 pixel box.
    const int box = qMax(size, boxSize);
    shown->setFixedSize(box, box);
    shown->setAlignment(Qt::AlignCenter);
    shown->setPixmap(icon(name, colour).pixmap(size, size));
    return shown;
}

} // namespace velmora::app::theme
