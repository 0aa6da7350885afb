#include "model/CaptureStore.h"

#include "OrduneKit/capture/CaptureWords.h"
#include "OrduneKit/capture/CaptureWork.h"
#include "OrduneKit/core/Text.h"
#include "OrduneKit/shell/CaptureFolders.h"
#include "OrduneKit/walk/Measure.h"

using namespace OrduneKit;

CaptureStore::CaptureStore(QObject *parent)
    : QObject(parent)
{
}

void CaptureStore::setLogURL(const std::optional<QString> &file)
{
    if (file == m_logURL)
        return;
    m_logURL = file;
    emit logURLChanged();
}

BoardLogWords::Listing CaptureStore::listing() const
{
    return listingLater()();
}

std::function<BoardLogWords::Listing()> CaptureStore::listingLater() const
{
    return [chosen = m_logURL] { return BoardLogWords::listing(CaptureFolders::listLogs(), chosen); };
}

std::optional<std::pair<QString, BoardLog>> CaptureStore::openLog() const
{
    const BoardLogWords::Listing all = listing();
    if (!all.open)
        return std::nullopt;
    return all.logs[*all.open];
}

std::optional<QString> CaptureStore::openPath() const
{
    if (m_logURL)
        return m_logURL;
    return BoardLogWords::listing(CaptureFolders::listLogs(), std::nullopt).openPath;
}

Result<void> CaptureStore::written(const Result<void> &done)
{
    if (done)
        emit logChanged();
    return done;
}

Result<void> CaptureStore::addEntry(const QString &date, const QString &kind, const QString &note,
                                    const QStringList &parts)
{
    return written(m_writes.run([&] {
        return BoardLogWords::change(openPath(), [&](BoardLog &log) { return log.add(date, kind, note, parts); });
    }));
}

Result<void> CaptureStore::newOwner(const QString &date, const QString &note)
{
    return written(m_writes.run(
        [&] { return BoardLogWords::change(openPath(), [&](BoardLog &log) { return log.newOwner(date, note); }); }));
}

Result<BoardLogWords::Started> CaptureStore::start(const QString &keyKind, const QString &keyText, const QString &model)
{
    Result<BoardLogWords::Started> started =
        m_writes.run([&] { return BoardLogWords::start(CaptureFolders::logs(), keyKind, keyText, model); });
    if (started) {
        setLogURL(started->path);
        emit logChanged();
    }
    return started;
}

void CaptureStore::importLog(const QString &file, Told told)
{
    // A log may be large: reading and checking it writes nothing and runs at once; the merge reads
    // the log kept here again in its turn, so that it takes in every write made meanwhile.
    m_writes.addPrepared([file](const Background::Job &) { return BoardLogWords::readImport(file); },
                         [logs = CaptureFolders::logs()](const Background::Job &, const Result<BoardLog> &incoming) {
                             return BoardLogWords::mergeImport(logs, incoming);
                         },
                         [this, told = std::move(told)](const Result<BoardLogWords::Imported> &outcome) {
                             const Result<QString> sentence = imported(outcome);
                             if (told)
                                 told(sentence);
                         });
}

Result<QString> CaptureStore::imported(const Result<BoardLogWords::Imported> &outcome)
{
    if (!outcome)
        return fail(outcome.error());
    setLogURL(outcome->path);
    emit logChanged();
    return outcome->sentence;
}

Result<QString> CaptureStore::finishCapture(const QString &model, const std::optional<Capture::KindValue> &key,
                                            bool tagChosen, bool keepPhotos)
{
    const CaptureWords::Finished finished = m_writes.run([&] {
        return CaptureWords::finish(work(model), key, tagChosen, keepPhotos, Text::today(), CaptureFolders::logs());
    });
    if (!finished.logFile)
        return fail(finished.notice);
    release();
    emit logChanged();
    setLogURL(*finished.logFile);
    // The entry just written is met on the Board Log screen, in view and with the keyboard on it.
    revealLog();
    return finished.notice;
}

Result<bool> CaptureStore::addMeasurement(const QString &boardID, const QString &text, const QStringList &parts)
{
    const Result<bool> added = m_writes.run([&] { return Measure::addToLog(m_logURL, boardID, text, parts); });
    if (added && *added)
        emit logChanged();
    return added;
}

void CaptureStore::setReading(bool reading)
{
    if (reading == m_reading)
        return;
    m_reading = reading;
    emit readingChanged();
}

void CaptureStore::captureEdited()
{
    emit captureChanged();
}

void CaptureStore::release()
{
    if (m_work)
        m_work->deleteLater();
    m_work = nullptr;
    emit captureChanged();
}

OrduneKit::CaptureWork &CaptureStore::work(const QString &model)
{
    if (m_work && m_work->model() == model)
        return *m_work;
    if (m_work)
        m_work->deleteLater();
    m_work = new OrduneKit::CaptureWork(OrduneKit::CaptureFolders::capture(model), model, this);
    connect(m_work, &OrduneKit::CaptureWork::saveFailed, this, &CaptureStore::saveFailed);
    return *m_work;
}
