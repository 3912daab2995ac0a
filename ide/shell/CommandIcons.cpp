/*
 * Finds a picture for a command number by trying sources in a fixed order: the icon theme, the
 * style's standard icons, then a drawing made here. The table says which sources a command has and
 * which drawing is its last resort. Commands outside the table get a badge with their first
 * letter. Drawings use the style's text colour, apart from the breakpoint, and are laid out on a
 * square of 16 by 16 pixels.
 */
#include "shell/CommandIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <cmath>

#include "res/CommandTable.h"

namespace {

enum class Drawn { StepInto, StepOver, StepOut, Breakpoint, Badge };

// The fields stand in the order CommandIcon tries them. The first row with a matching id decides,
// so a second row for the same command would have no effect.
struct CommandPicture {
    int id;
    const char* themeName;  // freedesktop icon name; null: none fits
    QStyle::StandardPixmap standard;
    Drawn drawn;  // used when neither the theme nor the style has one
};

// Marks a row without a standard icon. Qt's built-in pixmaps are numbered below SP_CustomBase, so
// the mark cannot be mistaken for one of them.
constexpr QStyle::StandardPixmap kNoStandard = QStyle::SP_CustomBase;

// clang-format off
const CommandPicture kPictures[] = {
    {ID_FILE_NEW,           "document-new", QStyle::SP_FileIcon, Drawn::Badge},
    {ID_FILE_OPEN,          "document-open", QStyle::SP_DialogOpenButton, Drawn::Badge},
    {ID_FILE_SAVE,          "document-save", QStyle::SP_DialogSaveButton, Drawn::Badge},
    {ID_FILE_SAVE_ALL,      nullptr, QStyle::SP_DriveHDIcon, Drawn::Badge},
    {ID_FILE_PRINT,         "document-print", kNoStandard, Drawn::Badge},
    {ID_FILE_PRINT_PREVIEW, "document-print-preview", kNoStandard, Drawn::Badge},
    {ID_EDIT_CUT,           "edit-cut", kNoStandard, Drawn::Badge},
    {ID_EDIT_COPY,          "edit-copy", kNoStandard, Drawn::Badge},
    {ID_EDIT_PASTE,         "edit-paste", kNoStandard, Drawn::Badge},
    {ID_EDIT_UNDO,          "edit-undo", QStyle::SP_ArrowBack, Drawn::Badge},
    {ID_EDIT_REDO,          "edit-redo", QStyle::SP_ArrowForward, Drawn::Badge},
    {ID_FIND_IN_FILES,      "edit-find", QStyle::SP_FileDialogContentsView, Drawn::Badge},
    {ID_VIEW_OUTPUT,        nullptr, QStyle::SP_FileDialogDetailedView, Drawn::Badge},
    {ID_BUILD_COMPILE,      "system-run", kNoStandard, Drawn::Badge},
    {ID_BUILD_CONFIGURE,    "emblem-system", kNoStandard, Drawn::Badge},
    {ID_BUILD_STOP,         "process-stop", QStyle::SP_BrowserStop, Drawn::Badge},
    {ID_DEBUG_GO,           "media-playback-start", QStyle::SP_MediaPlay, Drawn::Badge},
    {ID_DEBUG_STEP_OVER,    nullptr, kNoStandard, Drawn::StepOver},
    {ID_DEBUG_STEP_INTO,    nullptr, kNoStandard, Drawn::StepInto},
    {ID_DEBUG_STEP_OUT,     nullptr, kNoStandard, Drawn::StepOut},
    {ID_DEBUG_BREAK,        "media-playback-pause", QStyle::SP_MediaPause, Drawn::Badge},
    {ID_DEBUG_STOP,         "media-playback-stop", QStyle::SP_MediaStop, Drawn::Badge},
    {ID_TOGGLE_BREAKPOINT,  nullptr, kNoStandard, Drawn::Breakpoint},
    {ID_START_PERFORMANCE,  nullptr, QStyle::SP_MediaSeekForward, Drawn::Badge},
    {ID_STOP_SESSION,       "process-stop", QStyle::SP_BrowserStop, Drawn::Badge},
    {ID_NAVIGATE_BACKWARD,  nullptr, QStyle::SP_ArrowLeft, Drawn::Badge},
    {ID_NAVIGATE_FORWARD,   nullptr, QStyle::SP_ArrowRight, Drawn::Badge},
    {ID_NEXT_ERROR,         nullptr, QStyle::SP_ArrowDown, Drawn::Badge},
    {ID_PREVIOUS_ERROR,     nullptr, QStyle::SP_ArrowUp, Drawn::Badge},
};
// clang-format on

constexpr int kSide = 16;

// An arrow from `from` to `to` with a small head.
void DrawArrow(QPainter& painter, QPointF from, QPointF to) {
    painter.drawLine(from, to);
    // The two points must differ, because their distance is the divisor. From (8, 1.5) to (8, 10)
    // the length is 8.5 and the direction (0, 1); back is then (8, 6), and the head's strokes end
    // at (5, 6) and (11, 6).
    const QPointF direction = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF normal(-direction.y(), direction.x());
    const QPointF back = to - direction * 4.0;
    painter.drawLine(to, back + normal * 3.0);
    painter.drawLine(to, back - normal * 3.0);
}

// The first letter of the command's text in a rounded box.
void DrawBadge(QPainter& painter, const QString& menuText, const QColor& ink) {
    // The ampersand marks the menu's shortcut key and must go first: "&Save" would otherwise give
    // "&" instead of "S". An empty text leaves the box without a letter.
    QString letter = QString(menuText).remove(QLatin1Char('&')).trimmed().left(1).toUpper();
    painter.drawRoundedRect(QRectF(1.5, 1.5, kSide - 3, kSide - 3), 3, 3);
    QFont font = painter.font();
    // A size in pixels keeps the letter inside the 16 pixel box whatever the font's point size and
    // the screen's resolution.
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRect(0, 0, kSide, kSide), Qt::AlignCenter, letter);
}

QIcon DrawnIcon(Drawn kind, const QString& menuText, const QColor& ink) {
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (kind) {
    case Drawn::StepInto:
        DrawArrow(painter, QPointF(8, 1.5), QPointF(8, 10));
        painter.drawLine(QPointF(3, 14), QPointF(13, 14));
        break;
    case Drawn::StepOut:
        // The same shaft as for stepping in, with its ends swapped so that the head points up,
        // away from the bar.
        DrawArrow(painter, QPointF(8, 10), QPointF(8, 1.5));
        painter.drawLine(QPointF(3, 14), QPointF(13, 14));
        break;
    case Drawn::StepOver: {
        QPainterPath arc;
        arc.moveTo(2.5, 10);
        arc.cubicTo(3, 2, 13, 2, 13.5, 9);
        painter.drawPath(arc);
        // The head is two separate strokes because DrawArrow can only draw a straight shaft.
        painter.drawLine(QPointF(13.5, 9.5), QPointF(10.5, 7.5));
        painter.drawLine(QPointF(13.5, 9.5), QPointF(15, 6.5));
        // The brush is set only after the arc, since drawPath would fill the curve with it. Here
        // it makes the dot solid.
        painter.setBrush(ink);
        painter.drawEllipse(QPointF(8, 13), 1.6, 1.6);
        break;
    }
    case Drawn::Breakpoint:
        painter.setPen(QPen(QColor(128, 0, 0), 1));
        painter.setBrush(QColor(200, 30, 30));
        painter.drawEllipse(QPointF(8, 8), 5.5, 5.5);
        break;
    case Drawn::Badge: DrawBadge(painter, menuText, ink); break;
    }
    return QIcon(pixmap);
}

}  // namespace

// Stepping over has neither a theme name nor a standard icon, so it is drawn at once. Saving takes
// the theme's document-save if there is one and the style's save button otherwise, and never
// reaches its badge.
QIcon CommandIcon(QStyle* style, int id, const QString& menuText) {
    const QColor ink = style->standardPalette().color(QPalette::WindowText);
    for (const CommandPicture& picture : kPictures) {
        if (picture.id != id)
            continue;
        // fromTheme gives an empty icon for a name the theme lacks, so the check is what lets the
        // next source have its turn.
        if (picture.themeName && QIcon::hasThemeIcon(QLatin1String(picture.themeName)))
            return QIcon::fromTheme(QLatin1String(picture.themeName));
        if (picture.standard != kNoStandard)
            return style->standardIcon(picture.standard);
        return DrawnIcon(picture.drawn, menuText, ink);
    }
    // Without a text there is no letter to show, so an unlisted command gets an empty icon rather
    // than an empty box.
    return menuText.isEmpty() ? QIcon() : DrawnIcon(Drawn::Badge, menuText, ink);
}

// Call this before icons are requested: a command that has already been given a standard or drawn
// picture keeps it. A fallback theme other than hicolor, the base theme of the freedesktop
// standard, is left as configured.
void UseFallbackIconTheme() {
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}
