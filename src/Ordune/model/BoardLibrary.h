#pragma once

#include "OrduneKit/library/Boards.h"
#include "OrduneKit/library/WorkKinds.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The board library and what ships beside it in the same data folders: the kinds-of-work catalogue
// ("work.json") and the makers' reference ("MAKERS.md"). All three are read when the library loads,
// never on a screen's refresh. Main thread only.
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

    std::optional<OrduneKit::BoardProfile> board(const QString &id) const;
    // The test's description from "TESTS.md", or the id itself.
    QString title(const QString &test) const;
    // The library's picture of that name ("pictures" in a data folder), or none.
    std::optional<QString> picture(const QString &name) const;

signals:
    void libraryChanged();

private:
    void readBeside();

    QStringList m_folders;
    std::optional<OrduneKit::Library> m_library;
    std::optional<QString> m_loadError;
    QList<OrduneKit::WorkSection> m_sections;
    std::optional<QString> m_catalogueError;
    std::optional<QString> m_makers;
};
