// A library folder: the input is cut at NUL bytes into a board file, "TESTS.md", "suspects.json",
// "sources.json" and a board of the user's own, and the folder loaded as the window loads it.
#include "FuzzSupport.h"

#include "OrduneKit/library/Boards.h"

using namespace OrduneKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = Fuzz::bytes(data, size).split('\0');
    const QDir root(Fuzz::folder());
    QDir(root.filePath(QStringLiteral("library"))).removeRecursively();
    QDir(root.filePath(QStringLiteral("boards"))).removeRecursively();
    static const char *const names[] = {"library/iici.json", "library/TESTS.md", "library/suspects.json",
                                        "library/sources.json", "boards/mine.json"};
    for (qsizetype i = 0; i < parts.size() && i < qsizetype(std::size(names)); ++i)
        Fuzz::writeFile(QString::fromLatin1(names[i]), parts[i]);
    const Result<Library> library =
        Library::load(root.filePath(QStringLiteral("library")), root.filePath(QStringLiteral("boards")));
    if (library && !library.value().boards.isEmpty()) {
        const Library &loaded = library.value();
        for (const QString &suspect : loaded.suspects.keys())
            (void)loaded.describe(suspect, loaded.boards.first());
    }
    return 0;
}
