#pragma once

#include "look/Theme.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>

// The few text and button styles that the Settings screen and its cards share.
namespace SettingsLook {

// A card's first line.
inline QLabel *headline(const QString &words, QWidget *parent)
{
    return Theme::text(words, Theme::TextStyle::headline, parent);
}

// A caption in the secondary colour, wrapping onto as many lines as it needs.
inline QLabel *caption(const QString &words, QWidget *parent)
{
    QLabel *label = Theme::text(words, Theme::TextStyle::caption, parent);
    Theme::paint(label, Theme::secondary());
    return label;
}

// A button in the small control size.
inline QPushButton *smallButton(const QString &words, QWidget *parent)
{
    QPushButton *button = Theme::button(words, parent);
    button->setFont(Theme::font(Theme::TextStyle::caption));
    return button;
}

// The monospaced font at caption size.
inline QFont monospacedCaption()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(Theme::font(Theme::TextStyle::caption).pointSizeF());
    return font;
}

} // namespace SettingsLook
