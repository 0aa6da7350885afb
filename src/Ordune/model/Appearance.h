#pragma once

#include "OrduneKit/shell/OrduneStyle.h"

#include <QObject>
#include <QString>

// The one holder of the settings record. It reads "ui.json" of the application folder once, at
// creation (the defaults when the file is missing or unreadable); from then on the published record
// is the truth, and every setter normalises it, publishes it and saves it to the file. A save that
// fails keeps the record in memory and says why through `saveFailed`. Main thread only.
class Appearance : public QObject
{
    Q_OBJECT
    Q_PROPERTY(OrduneKit::OrduneStyle style READ style WRITE setStyle NOTIFY styleChanged)

public:
    explicit Appearance(QObject *parent = nullptr);

    // "ui.json" in the application folder.
    static QString file();

    const OrduneKit::OrduneStyle &style() const { return m_style; }
    // Replaces the whole record (the Your Work card and the sharing card): normalised, published, saved.
    void setStyle(const OrduneKit::OrduneStyle &style);

    void setMode(OrduneKit::OrduneStyle::Mode mode);
    // A text that is no colour keeps the old colour.
    void setSingle(const QString &hex);
    // A text that is no colour removes the screen's own colour.
    void setSection(const QString &id, const QString &hex);
    void clearSections();
    void setPlay(OrduneKit::OrduneStyle::Play play);
    void setAutosave(bool on);
    void setKeepPhotos(bool on);
    void setSharePhotos(const QString &choice);
    // Mode, single colour and own section colours back to their defaults; nothing else changes.
    void reset();
    void standardOrder();
    // Moves a screen one place left (-1) or right (1) in the order when it can.
    void move(const QString &id, int by);

    // True when the colours differ from the single brass colour.
    bool coloursChanged() const;

signals:
    void styleChanged();
    // Writing "ui.json" failed, with the reason; the record in memory stands.
    void saveFailed(const QString &why);

private:
    template<typename Change>
    void change(Change &&edit);

    OrduneKit::OrduneStyle m_style;
};
