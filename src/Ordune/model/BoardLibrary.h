#pragma once

#include "model/Background.h"

#include "OrduneKit/library/Boards.h"
#include "OrduneKit/library/WorkKinds.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The board library and what ships beside it in the same data folders: the kinds-of-work catalogue
// ("work.json") and the makers' reference ("MAKERS.md"). All three are read when the library loads,
// never on a screen's refresh, at once or in the background (a Background::Lane: a newer reading
// overtakes an older one, which stops on its worker and is never published). A library that a
// load replaces is freed in the background too. Destroying it stops a reading under way and waits
// for it, and for the freeing. Main thread only.
class BoardLibrary : public QObject
{
    Q_OBJECT

public:
    // The candidate data folders in search order; each counts for the library only when it holds
    // "TESTS.md". Nothing is read until load().
    explicit BoardLibrary(QStringList dataFolders, QObject *parent = nullptr);

    const QStringList &dataFolders() const { return m_folders; }
    const std::optional<OrduneKit::Library> &library() const { return m_library; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    // The catalogue: "work.json" of the first data folder that yields a section; empty without one.
    const QList<OrduneKit::WorkSection> &workSections() const { return m_sections; }
    // Why the first catalogue found could not be read, when no catalogue was read.
    const std::optional<QString> &catalogueError() const { return m_catalogueError; }
    // The makers' reference: the first "MAKERS.md" that reads as UTF-8 text; none without one.
    const std::optional<QString> &makers() const { return m_makers; }

    // Loads the library from the first candidate folder with "TESTS.md" that loads, with the user's
    // boards from `localBoards`, and reads the catalogue and the reference again. A failed load
    // keeps the previous library and sets `loadError`. True when a library was loaded; announces
    // libraryChanged either way.
    bool load(const QString &localBoards);
    // The same load read in the background, so the window goes on meanwhile with the library it
    // has; the result is published on this object's thread, which then announces loaded(). A load
    // begun after this one (at once or later) supersedes it: it stops, and nothing of it is
    // published.
    void loadLater(const QString &localBoards);
    // True from loadLater() until its library (or a load's at once) is published.
    bool loading() const { return m_loading; }

    std::optional<OrduneKit::BoardProfile> board(const QString &id) const;
    // The test's description from "TESTS.md", or the id itself.
    QString title(const QString &test) const;
    // The library's picture of that name ("pictures" in a data folder), or none.
    std::optional<QString> picture(const QString &name) const;

signals:
    void libraryChanged();
    // A load begun with loadLater() has been published; `ok` as load() returns it.
    void loaded(bool ok);

private:
    // What one reading of the data folders gave. Made on any thread.
    struct Reading
    {
        std::optional<OrduneKit::Library> library;
        // The reason the last candidate that failed gave; none when none failed.
        std::optional<QString> failure;
        QList<OrduneKit::WorkSection> sections;
        std::optional<QString> catalogueError;
        std::optional<QString> makers;
    };
    // None when `stopped` turned true before the reading was whole.
    static std::optional<Reading> read(const QStringList &folders, const QString &localBoards,
                                       const OrduneKit::Library::Spread &spread = {},
                                       const std::function<bool()> &stopped = {});
    static void readBeside(const QStringList &folders, Reading &reading);
    bool publish(Reading reading);

    // Counts the loads begun, so that a load read later is published only while it is the latest.
    quint64 m_loads = 0;
    bool m_loading = false;

    QStringList m_folders;
    std::optional<OrduneKit::Library> m_library;
    std::optional<QString> m_loadError;
    QList<OrduneKit::WorkSection> m_sections;
    std::optional<QString> m_catalogueError;
    std::optional<QString> m_makers;

    // Declared last, so destroyed first: the reading under way stops before anything it would
    // touch goes.
    Background::Queue m_freeing;
    Background::Lane m_reading;
};
