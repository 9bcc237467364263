/*
 * Builds controls at fixed pixel positions through the placed template, then gives each kind its
 * standing behaviour: labels carry text, buttons take focus only by click and never become
 * auto-default, displays are read-only and disabled, and panels are raised and fill their
 * background. The font helpers list several families in order, so a missing face falls to the next
 * one. Colours convert between QColor and a packed integer, and two palette helpers keep a
 * widget's colours while it is disabled.
 */
#include "app/Widgets.h"

#include <QPalette>

namespace versilla::app {

QLabel* placeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h) {
    auto* label = placed<QLabel>(parent, name, x, y, w, h);
    label->setText(text);
    return label;
}

QPushButton* placeButton(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h) {
    auto* button = placed<QPushButton>(parent, name, x, y, w, h);
    button->setText(text);
    button->setFocusPolicy(Qt::ClickFocus);
    // Not auto-default, so focusing this button inside a dialog never lets Enter press it.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* placeDisplay(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* edit = placed<QLineEdit>(parent, name, x, y, w, h);
    edit->setReadOnly(true);
    // Disabled as well as read-only, so the field takes neither focus nor input.
    edit->setEnabled(false);
    return edit;
}

QFrame* placePanel(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* panel = placed<QFrame>(parent, name, x, y, w, h);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    // Auto-fill paints the palette's window colour behind the frame, so a colour set on the
    // palette later shows at once.
    panel->setAutoFillBackground(true);
    return panel;
}

QFont windowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
    font.setPointSize(8);
    return font;
}

QFont courierFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("Nimbus Mono PS"), QStringLiteral("Courier")});
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont arialFont(int pointSize) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Helvetica")});
    font.setPointSize(pointSize);
    return font;
}

QColor colourFromInt(qint64 value) {
    // Example: 0x0000FF gives red 255, green 0, blue 0; any bits above the third byte are ignored.
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

qint64 colourToInt(const QColor& colour) {
    // The inverse of colourFromInt; alpha is dropped, so an opaque colour makes the round trip
    // unchanged.
    return static_cast<qint64>(colour.red()) | (static_cast<qint64>(colour.green()) << 8) |
           (static_cast<qint64>(colour.blue()) << 16);
}

void setFieldColour(QWidget* field, const QColor& colour) {
    QPalette palette = field->palette();
    // All three groups get the colour, so the field keeps its background while disabled or while
    // its window is inactive.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    field->setPalette(palette);
}

void readableWhileLocked(QWidget* widget) {
    QPalette palette = widget->palette();
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::Base, QPalette::Highlight,
                      QPalette::HighlightedText, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    widget->setPalette(palette);
}

} // namespace versilla::app
