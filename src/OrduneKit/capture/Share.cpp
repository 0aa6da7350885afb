#include "OrduneKit/capture/Share.h"

#include "OrduneKit/capture/PictureNotes.h"
#include "OrduneKit/core/Files.h"
#include "OrduneKit/core/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace OrduneKit::Share {

namespace {

// Fixed patterns: \d, \s and \b take all of Unicode, as they do for the texts typed on any system.
QRegularExpression pattern(const QString &p)
{
    return QRegularExpression(p, QRegularExpression::UseUnicodePropertiesOption);
}

const QList<QRegularExpression> &pathPatterns()
{
    static const QList<QRegularExpression> patterns = {
        pattern(u"/Users/[^\\s/]+(?:/[^\\s]*)?"_s),
        pattern(u"/home/[^\\s/]+(?:/[^\\s]*)?"_s),
        pattern(u"[A-Za-z]:\\\\Users\\\\[^\\s\\\\]+(?:\\\\[^\\s]*)?"_s),
        pattern(u"/Volumes/[^\\s]+"_s),
        // Removable media on Linux.
        pattern(u"/run/media/[^\\s]+"_s),
        pattern(u"/media/[^\\s]+"_s),
        pattern(u"/mnt/[^\\s]+"_s),
    };
    return patterns;
}

const QRegularExpression &ipv6()
{
    static const QRegularExpression re = pattern(u"\\b(?:[0-9A-Fa-f]{1,4}:){3,7}[0-9A-Fa-f]{1,4}\\b"_s);
    return re;
}

const QRegularExpression &ipv4()
{
    static const QRegularExpression re = pattern(u"\\b(?:\\d{1,3}\\.){3}\\d{1,3}\\b"_s);
    return re;
}

const QRegularExpression &timeOfDay()
{
    static const QRegularExpression re = pattern(u"\\b\\d{1,2}:\\d{2}(?::\\d{2})?(?:\\s?[AaPp][Mm])?\\b"_s);
    return re;
}

const QRegularExpression &email()
{
    static const QRegularExpression re = pattern(u"[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}"_s);
    return re;
}

const QRegularExpression &phone()
{
    static const QRegularExpression re = pattern(u"(?:\\+?\\d[\\s().-]?){9,}\\d"_s);
    return re;
}

const QRegularExpression &notPhone()
{
    static const QRegularExpression re =
        pattern(u"\\b\\d{4}-\\d{2}-\\d{2}\\b|\\$[0-9A-Fa-f]+|\\b0x[0-9A-Fa-f]+"_s);
    return re;
}

const QRegularExpression &street()
{
    static const QRegularExpression re = pattern(
        u"\\b\\d{1,5}\\s+(?:[A-Z][a-z]+\\s+){1,3}"
        "(?:Street|St|Road|Rd|Avenue|Ave|Lane|Ln|Drive|Dr|Boulevard|Blvd|Court|Ct|Way|Place|Pl)\\b\\.?"_s);
    return re;
}

// Every match, leftmost first and without overlap, replaced by the literal text.
QString replaceAll(const QString &text, const QRegularExpression &re, const QString &with)
{
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    if (!it.hasNext())
        return text;
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += with;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// Cut at every space, drop empty pieces, join with one space.
QString singleSpaced(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts).join(u' ');
}

} // namespace

QString scrub(const QString &text, const QStringList &machineNames, const QString &home)
{
    QString out = text;
    for (const auto &re : pathPatterns())
        out = replaceAll(out, re, removed);
    // The user's own home folder wherever it is (such as /root or /var/home/…), as a whole path
    // component, up to the next white space.
    const QString cleanHome = QDir::cleanPath(home);
    if (cleanHome.size() > 1 && cleanHome.startsWith(u'/')) {
        const QRegularExpression re = pattern(QRegularExpression::escape(cleanHome) + u"(?=/|\\s|$)[^\\s]*"_s);
        out = replaceAll(out, re, removed);
    }
    out = replaceAll(out, ipv6(), removed);
    out = replaceAll(out, ipv4(), removed);
    out = replaceAll(out, timeOfDay(), removed);
    for (const QString &name : machineNames) {
        const QString trimmed = name.trimmed();
        if (Text::characterCount(trimmed) < 3)
            continue;
        const QRegularExpression re(QRegularExpression::escape(trimmed),
                                    QRegularExpression::CaseInsensitiveOption
                                        | QRegularExpression::UseUnicodePropertiesOption);
        out = replaceAll(out, re, removed);
    }
    return out;
}

QString scrub(const QString &text, const QStringList &machineNames)
{
    return scrub(text, machineNames, QDir::homePath());
}

QStringList flags(const QString &text)
{
    QStringList found;
    if (email().match(text).hasMatch())
        found << u"an email address"_s;
    const QString working = replaceAll(replaceAll(text, email(), u" "_s), notPhone(), u" "_s);
    if (phone().match(working).hasMatch())
        found << u"a phone number"_s;
    if (street().match(text).hasMatch())
        found << u"a street address"_s;
    return found;
}

QString flagWords(const QStringList &phrases)
{
    if (phrases.isEmpty())
        return {};
    QString words = phrases.last();
    if (phrases.size() > 1)
        words = phrases.first(phrases.size() - 1).join(u", "_s) + u" and "_s + phrases.last();
    return u"This looks like it has "_s + words + u" in it. Untick it, or change it where it was written."_s;
}

const QList<Kind> &kinds()
{
    static const QList<Kind> list = {
        {u"logs"_s, u"Logs"_s,
         u"Each test run with its results, and the board log's entries. The date stays; the time of day, "
         "names, paths, computer names and network addresses do not."_s},
        {u"data"_s, u"Data"_s, u"Your own measurements of this board."_s},
        {u"schematic"_s, u"Schematic"_s, u"Connections you added with the builder, with how each was found."_s},
        {u"photos"_s, u"Photos"_s, u"Pictures kept with this board's logs, re-saved without the camera's notes."_s},
    };
    return list;
}

std::optional<QString> Item::file() const
{
    for (const auto &[key, value] : fields) {
        if (key == u"file"_s)
            return value;
    }
    return std::nullopt;
}

QDebug operator<<(QDebug debug, const Item &item)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Share::Item(" << item.kind << ", " << item.label << ", chosen " << item.chosen;
    if (!item.flagged.isEmpty())
        debug << ", flagged " << item.flagged;
    return debug << ')';
}

QList<Item> gather(const QString &model, const QList<BoardLog> &logs, const QList<Reading> &readings,
                   const QList<Schematic::Link> &links, const QList<TestRun> &reports,
                   const QStringList &photos, const QStringList &machineNames)
{
    QList<Item> items;
    auto make = [&](const QString &kind, const QString &label, QList<std::pair<QString, QString>> fields,
                    const QStringList &flagged) {
        Item item;
        item.id = QUuid::createUuid();
        item.kind = kind;
        item.label = label;
        item.fields = std::move(fields);
        item.flagged = flagged;
        item.chosen = flagged.isEmpty();
        items.append(item);
        return &items.last();
    };

    for (const TestRun &run : reports) {
        const QString d = scrub(run.detail, machineNames);
        QString label = u"Ordune test "_s + run.test + u": "_s + run.result;
        if (!d.isEmpty())
            label += u", "_s + d;
        make(u"logs"_s, label,
             {{u"type"_s, u"test"_s}, {u"test"_s, run.test}, {u"result"_s, run.result}, {u"detail"_s, d}}, {});
    }
    for (const BoardLog &log : logs) {
        for (const BoardLog::Entry &entry : log.entries) {
            const QString t = scrub(entry.text, machineNames);
            make(u"logs"_s, entry.date + u' ' + entry.kind + u": "_s + t,
                 {{u"type"_s, u"log"_s},
                  {u"date"_s, entry.date},
                  {u"kind"_s, entry.kind},
                  {u"parts"_s, entry.parts.join(u' ')},
                  {u"text"_s, t}},
                 flags(t));
        }
    }
    for (const Reading &r : readings) {
        const QString n = scrub(r.note, machineNames);
        QString label = r.date + u' ' + r.test + u' ' + r.where + u": "_s + r.value;
        if (!r.unit.isEmpty())
            label += u' ' + r.unit;
        if (!r.state.isEmpty())
            label += u' ' + r.state;
        label += u" ("_s + r.result + u')';
        make(u"data"_s, singleSpaced(label),
             {{u"date"_s, r.date},
              {u"test"_s, r.test},
              {u"where"_s, r.where},
              {u"tool"_s, r.tool},
              {u"value"_s, r.value},
              {u"unit"_s, r.unit},
              {u"state"_s, r.state},
              {u"result"_s, r.result},
              {u"note"_s, n}},
             flags(n));
    }
    for (const Schematic::Link &link : links) {
        const QString n = scrub(link.note.value_or(QString()), machineNames);
        QString label = link.a + u" to "_s + link.b + u" ("_s + link.how + u')';
        if (!n.isEmpty())
            label += u": "_s + n;
        make(u"schematic"_s, label,
             {{u"date"_s, link.date.value_or(QString())},
              {u"a"_s, link.a},
              {u"b"_s, link.b},
              {u"how"_s, link.how},
              {u"note"_s, n}},
             flags(n));
    }
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const QFileInfo info(photos[i]);
        const QString ext = info.suffix().toLower();
        if (ext != u"jpg"_s && ext != u"jpeg"_s && ext != u"png"_s)
            continue;
        const QString number = QString::number(i + 1);
        Item *item = make(u"photos"_s, u"Photo "_s + number + u" ("_s + info.fileName() + u')',
                          {{u"file"_s, u"photos/"_s + model + u'-' + number + u'.'
                                           + (ext == u"png"_s ? u"png"_s : u"jpg"_s)}},
                          {});
        item->source = photos[i];
    }
    return items;
}

QString folderName(const QString &model, const QString &date)
{
    return u"Ordune share "_s + model + u' ' + date;
}

QString submission(const QList<Item> &items, const QString &model, const QString &boardNumber,
                   const QString &date, const QString &app)
{
    const auto js = [](const QString &s) { return Schematic::js(s); };
    QStringList lines;
    lines << u"{"_s;
    lines << u"  "_s + js(u"format"_s) + u": 1,"_s;
    lines << u"  "_s + js(u"made"_s) + u": "_s + js(date) + u',';
    lines << u"  "_s + js(u"app"_s) + u": "_s + js(app) + u',';
    lines << u"  "_s + js(u"board"_s) + u": "_s + js(model) + u',';
    lines << u"  "_s + js(u"board_number"_s) + u": "_s + js(boardNumber) + u',';
    lines << u"  "_s + js(u"serials"_s) + u": "_s + js(u"not shared"_s) + u',';
    const QList<Kind> &all = kinds();
    for (qsizetype k = 0; k < all.size(); ++k) {
        QStringList objects;
        for (const Item &item : items) {
            if (item.kind != all[k].id || !item.chosen)
                continue;
            QStringList pairs;
            for (const auto &[key, value] : item.fields)
                pairs << js(key) + u": "_s + js(value);
            objects << u"    {"_s + pairs.join(u", "_s) + u'}';
        }
        QString line = u"  "_s + js(all[k].id) + u": ["_s;
        if (!objects.isEmpty())
            line += u'\n' + objects.join(u",\n"_s) + u"\n  "_s;
        line += u']';
        if (k + 1 < all.size())
            line += u',';
        lines << line;
    }
    lines << u"}"_s;
    return lines.join(u'\n') + u'\n';
}

Result<QString> save(const QString &folder, QList<Item> &items, const QString &model,
                     const QString &boardNumber, const QString &date, const QString &app)
{
    if (!Files::isPlainFileName(model))
        return fail(u"The board id \u201c"_s + model + u"\u201d cannot name a folder."_s);
    const QDir parent(folder);
    if (!parent.exists())
        return fail(u"The folder "_s + QDir::toNativeSeparators(folder) + u" does not exist."_s);

    // Built under a hidden temporary name beside the target and renamed into place at the end, so
    // the chosen folder never holds half a share.
    const QString temporary =
        parent.filePath(u".ordune-share-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const auto discard = [&] { QDir(temporary).removeRecursively(); };
    if (!QDir().mkpath(temporary + u"/photos"_s)) {
        discard();
        return fail(u"A new folder could not be made in "_s + QDir::toNativeSeparators(folder)
                    + u". Check that the folder exists and that you may write to it."_s);
    }

    QList<Item> updated = items;
    bool wrotePhoto = false;
    for (Item &item : updated) {
        if (item.kind != u"photos"_s || !item.chosen)
            continue;
        const std::optional<QString> file = item.file();
        if (!item.source || !file || !Files::isPlainFileName(QFileInfo(*file).fileName())
            || !file->startsWith(u"photos/"_s) || file->count(u'/') != 1) {
            item.chosen = false;
            continue;
        }
        QFile in(*item.source);
        if (!in.open(QIODevice::ReadOnly)) {
            item.chosen = false;
            continue;
        }
        const std::optional<QByteArray> clean = PictureNotes::forSending(in.readAll());
        if (!clean) {
            item.chosen = false;
            continue;
        }
        if (const Result<void> written = Files::writeFile(temporary + u'/' + *file, *clean); !written) {
            discard();
            return fail(u"The photo "_s + *file + u" could not be written: "_s + written.error());
        }
        wrotePhoto = true;
    }

    const QByteArray text = submission(updated, model, boardNumber, date, app).toUtf8();
    if (const Result<void> written = Files::writeFile(temporary + u"/submission.json"_s, text); !written) {
        discard();
        return fail(u"submission.json could not be written: "_s + written.error());
    }
    if (!wrotePhoto)
        QDir(temporary).rmdir(u"photos"_s);

    // The first free name: the plain one, then " (2)", " (3)" and so on. A name taken between the
    // check and the rename makes the rename fail, and the next name is tried.
    const QString first = folderName(model, date);
    QString finalPath;
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? first : first + u" ("_s + QString::number(n) + u')';
        finalPath = parent.filePath(name);
        if (QFileInfo::exists(finalPath))
            continue;
        if (QDir().rename(temporary, finalPath))
            break;
        if (!QFileInfo::exists(finalPath)) {
            discard();
            return fail(u"The share folder could not be put in place in "_s + QDir::toNativeSeparators(folder)
                        + u'.');
        }
    }
    items = updated;
    return finalPath;
}

} // namespace OrduneKit::Share
