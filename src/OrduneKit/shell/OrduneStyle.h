#pragma once

#include "OrduneKit/core/Result.h"
#include "OrduneKit/library/WorkKinds.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace OrduneKit {

// The user's settings record, kept as "ui.json" in the application folder: how the screens are
// coloured and ordered, play, autosave, keeping capture photos, the four share choices and the
// kinds of work chosen per section. Also the static tables of the screens and colours, and the
// colour arithmetic. Colours are colour texts: "#" and six upper-case hexadecimal digits (sRGB).
struct OrduneStyle
{
    enum class Mode { single, rainbow, sections };
    enum class Play { myself, others };

    struct Screen
    {
        QString id;
        QString title;
        bool operator==(const Screen &) const = default;
    };

    struct Swatch
    {
        QString name;
        QString hex;
    };

    // Red, green and blue as fractions from 0 to 1.
    struct Channels
    {
        double r = 0;
        double g = 0;
        double b = 0;
    };

    Mode mode = Mode::single;
    QString single = QStringLiteral("#D9992B");
    QMap<QString, QString> sections; // screen id -> colour text
    QStringList order = standardOrder();
    Play play = Play::myself;
    bool autosave = true;
    bool keepPhotos = false;
    QString sharePhotos = QStringLiteral("ask");
    QString shareLogs = QStringLiteral("ask");
    QString shareData = QStringLiteral("ask");
    QString shareSchematic = QStringLiteral("ask");
    WorkChoices work; // section id -> choice; not touched by normalize()

    bool operator==(const OrduneStyle &) const = default;

    // The fallback colour wherever a colour is missing or unreadable, and the other named constants.
    static inline const QString brass = QStringLiteral("#D9992B");
    static inline const QString ordune = QStringLiteral("#8C9EB3");
    static inline const QString pass = QStringLiteral("#5CCC9E");
    static inline const QString fail = QStringLiteral("#ED4D38");
    static inline const QString skip = QStringLiteral("#8E8E93");

    // The eleven screens of the tab row, in standard order (Settings is not among them).
    static const QList<Screen> &screens();
    static const QStringList &screenIDs();
    static const QStringList &standardOrder();
    // The twelve named colours, in order.
    static const QList<Swatch> &swatches();
    // The colour of each screen in `sections` mode when the user set none.
    static const QMap<QString, QString> &sectionDefaults();

    // Every mode in order, with its raw value and title ("One colour", "Rainbow", "By section").
    static const QList<Mode> &allModes();
    static QString rawValue(Mode mode);
    static QString title(Mode mode);
    static QString rawValue(Play play);

    // Changes the record into its normalised form: a colour text in `single`, only screen ids with
    // colour texts in `sections`, each screen id once in `order`, share choices "ask" or "never".
    void normalize();

    // A colour text read leniently (blanks at the ends and every "#" dropped, six hex digits in
    // any case), or nothing. A null text counts as empty.
    static std::optional<QString> parse(const QString &text);
    // The given ids that are screen ids, each once, followed by the missing ones in standard order.
    static QStringList clean(const QStringList &list);
    // The title of a screen id, or the id itself when it is not a screen.
    static QString title(const QString &id);

    // The colour text of a screen under the current mode.
    QString color(const QString &id) const;
    // The window's accent colour: `single` in single mode, brass otherwise.
    QString accent() const;
    // Hue, saturation and brightness (fractions 0…1) to a colour text.
    static QString hsb(double h, double s, double b);
    // A colour text to its channels; an unreadable text gives brass.
    static Channels channels(const QString &hex);

    // Decodes the JSON form; fails for a top level that is no object, a key of the wrong type or
    // an unknown mode. A "work" value that does not decode reads as empty. The result is normalised.
    static Result<OrduneStyle> fromJson(const QByteArray &bytes);
    // The JSON form with all twelve keys, pretty-printed with sorted keys.
    QByteArray toJson() const;

    // The record stored in a file, or the defaults when it is missing, unreadable or undecodable.
    // Never writes and never reports.
    static OrduneStyle load(const QString &file);
    // Writes the normalised record into the file in one atomic replace, creating its folder. On
    // failure the old file stays as it was and the error names the file and why.
    Result<void> save(const QString &file) const;
};

} // namespace OrduneKit
