// The share's costs, in four parts (all by default, or the one named as the first argument):
//   strip   Stripping the camera notes of a 12-megapixel camera JPEG with EXIF, XMP and an ICC
//           profile (read the file, strip, write the clean copy), beside a plain copy of the same
//           file done the same way: read it whole with QFile::readAll and write all its bytes to a
//           new file with QFile::write.
//   gather  Gathering a board's share items, as the Share screen runs it (a background job that
//           spreads the entries over the pool), from logs of 100 to 1,000 entries written by the
//           program's own Finish, each capture having read the serial, the board number and two
//           serial-shaped lines of its own off the label shot (a worn label reads a little
//           differently each time), beside reading and checking the same logs
//           (CaptureFolders::listLogs, which the Board Log screen does too). Goal: 1,000 entries in
//           under 100 ms.
//   open    The Share screen opening on a log of 5,000 such entries: the longest gap of a 5 ms
//           timer on the window's thread from showing the screen until every item has its tick,
//           beside the time the gathering itself takes. Goal: no gap over 50 ms.
//   again   "Look Again" pressed 10 times 30 ms apart on the Share screen showing a log of 5,000
//           such entries: the longest gap of a 5 ms timer on the window's thread from the first
//           press until the last gathering has every tick on the screen, the most threads the
//           process ran meanwhile, and its peak memory, beside one gathering done alone off the
//           window as the screen runs it (its time and the memory it takes), and beside the same
//           timer on the screen left alone as long (what the machine's load alone costs). The
//           threads are counted by the names they carry: the background jobs' pool, and Qt's own
//           pool, which Qt's painting spreads large fills over. Goal: no gap over 50 ms, and no
//           more threads for the jobs than their one pool's limit.
//   save    Saving a share of 100 phone photos (4032 x 3024 JPEGs stored turned, orientation 6):
//           the longest gap of a 5 ms timer on the window's thread from "Save to a Folder…" until
//           the notice says where, beside the share's own work done on one thread (read, check,
//           strip and turn upright, write each photo). Goal: no gap over 50 ms.
#include "BenchFigures.h"
#include "capture/ShareView.h"
#include "model/Appearance.h"
#include "model/Background.h"
#include "model/Model.h"
#include "support/FakePanels.h"
#include "support/TiltedBoard.h"

#include "OrduneKit/boardlog/BoardLog.h"
#include "OrduneKit/capture/CaptureWork.h"
#include "OrduneKit/capture/MachineNames.h"
#include "OrduneKit/capture/PictureNotes.h"
#include "OrduneKit/capture/ShareBoard.h"
#include "OrduneKit/shell/CaptureFolders.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QColorSpace>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <QPushButton>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace BenchFigures;
using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

QByteArray segment(quint8 marker, const QByteArray &data)
{
    QByteArray s;
    s.append(char(0xFF)).append(char(marker));
    const int length = int(data.size()) + 2;
    s.append(char(length >> 8)).append(char(length & 0xFF));
    return s + data;
}

// A photo-like picture: gradients and noise, so the JPEG has the size of a real one.
QImage photoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(40));
            line[x] = qRgb((x / 16 + n) & 0xFF, (y / 12 + n) & 0xFF, ((x + y) / 28 + n) & 0xFF);
        }
    }
    return image;
}

// A 4000 x 3000 camera JPEG with EXIF, XMP and an ICC profile.
QByteArray cameraJPEG()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    photoLike(4000, 3000).save(&buffer, "JPEG", 90);
    QByteArray jpeg = buffer.data();
    const QByteArray exif = segment(0xE1, QByteArray("Exif\0\0", 6) + QByteArray(60000, 'e'));
    const QByteArray xmp = segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + QByteArray(20000, 'x'));
    const QByteArray icc =
        segment(0xE2, QByteArray("ICC_PROFILE\0\1\1", 14) + QColorSpace(QColorSpace::SRgb).iccProfile());
    jpeg.insert(2, exif + xmp + icc);
    return jpeg;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

int strip()
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(u"camera.jpg"_s);
    if (!writeFile(photo, cameraJPEG()))
        return 1;
    const int rounds = 100;

    // The copy and the strip in turn, photo after photo, so that a busy machine weighs on both alike.
    std::vector<double> copyMs;
    std::vector<double> stripMs;
    qint64 size = 0;
    qint64 cleanSize = 0;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        timer.start();
        {
            QFile in(photo);
            if (!in.open(QIODevice::ReadOnly))
                return 1;
            const QByteArray bytes = in.readAll();
            if (!writeFile(dir.filePath(u"copy-%1.jpg"_s.arg(i)), bytes))
                return 1;
        }
        copyMs.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.start();
        {
            QFile in(photo);
            if (!in.open(QIODevice::ReadOnly))
                return 1;
            const QByteArray bytes = in.readAll();
            size = bytes.size();
            const std::optional<QByteArray> clean = PictureNotes::forSending(bytes);
            if (!clean)
                return 1;
            cleanSize = clean->size();
            if (!writeFile(dir.filePath(u"clean-%1.jpg"_s.arg(i)), *clean))
                return 1;
        }
        stripMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    std::printf("strip: photo of %lld bytes, %lld without notes; %d alternating rounds, median / least\n", size,
                cleanSize, rounds);
    std::printf("  baseline: QFile in(photo); bytes = in.readAll(); QFile out(copy); out.write(bytes)\n");
    std::printf("  plain read-and-write copy:    %.3f / %.3f ms per photo\n", median(copyMs), least(copyMs));
    std::printf("  read, strip, write:           %.3f / %.3f ms per photo\n", median(stripMs), least(stripMs));
    std::printf("  ratio: %.2f / %.2f (goal: at most 2)\n", median(stripMs) / median(copyMs),
                least(stripMs) / least(copyMs));
    return 0;
}

// Writes board iici's log of `entries` captures, each finished by the program's own Finish, into
// the logs folder of the current application folder.
bool writeLog(int entries)
{
    BoardLog log(u"serial"_s, u"F91234567"_s, u"820-0281-A"_s, u"iici"_s);
    const QString labels = u"labels"_s;
    for (int i = 0; i < entries; ++i) {
        CaptureWork work(QString(), u"iici"_s);
        for (const QString &line : {u"S/N F91234567"_s, u"820-0281-A"_s, u"C02X %1"_s.arg(100000 + i),
                                    u"F9 %1 %2"_s.arg(100 + i % 97).arg(4000 + i)})
            work.addReading(line, labels);
        work.addReading(u"UE8 MC68030RC16"_s, u"unread-ue8"_s);
        for (qsizetype r = 0; r < work.readings().size(); ++r)
            work.setStatus(r, u"confirmed"_s);
        if (!work.finish(log, u"2026-12-17"_s, false, {}, {}))
            return false;
    }
    return bool(log.save(CaptureFolders::logs() + u'/' + log.fileName()));
}

// Board iici's share items from the logs folder, gathered as the Share screen gathers them: in a
// background job whose log entries are spread over the pool's threads that are free but one. Gives
// the number of items.
qsizetype gatherAsTheScreen()
{
    Background::Lane lane;
    std::optional<qsizetype> items;
    lane.start(
        [](const Background::Job &job) -> std::optional<qsizetype> {
            return ShareBoard::gather(u"iici"_s, CaptureFolders::listLogs(), {}, {}, {}, MachineNames::all(), {},
                                      ShareView::workersFor(job))
                .items.size();
        },
        [&items](std::optional<qsizetype> outcome) { items = outcome; });
    lane.wait();
    QCoreApplication::sendPostedEvents();
    return items.value_or(-1);
}

int gather()
{
    std::printf("gather: board iici's items from one log written by Finish, median / least of 5 rounds\n");
    std::printf("  baseline: CaptureFolders::listLogs(), reading and checking the same log\n");
    for (const int entries : {100, 200, 400, 1000}) {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        if (!writeLog(entries))
            return 1;
        std::vector<double> readMs;
        std::vector<double> gatherMs;
        qsizetype items = 0;
        QElapsedTimer timer;
        for (int round = 0; round < 5; ++round) {
            timer.start();
            const auto logs = CaptureFolders::listLogs();
            readMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            timer.start();
            items = gatherAsTheScreen();
            gatherMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("  %5d entries (%lld items): read and check %.1f / %.1f ms; gather %.1f / %.1f ms%s\n", entries,
                    qlonglong(items), median(readMs), least(readMs), median(gatherMs), least(gatherMs),
                    entries == 1000 ? " (goal: under 100 ms)" : "");
    }
    return 0;
}

// The window's event loop beating every 5 ms; the longest gap between two beats since start() is
// the longest time the window could not answer.
class Beat
{
public:
    Beat()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(5);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.nsecsElapsed());
            m_since.start();
        });
    }
    void start()
    {
        m_longest = 0;
        m_since.start();
        m_tick.start();
    }
    // The longest gap so far, counting the one running now, in milliseconds.
    double longestMs() const { return double(std::max(m_longest, m_since.nsecsElapsed())) / 1e6; }

private:
    QTimer m_tick;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// Turns the event loop until `done` holds or `seconds` pass; false on the time-out.
bool waitFor(const std::function<bool()> &done, int seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > qint64(seconds) * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct Screen
{
    FakePanels panels;
    Appearance look;
    AppModel model{AppModel::Places{{QStringLiteral(ORDUNE_SOURCE_DATA)}}, &look};
    ShareView view{model, look, panels};
};

int open()
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const int entries = 5000;
    if (!writeLog(entries))
        return 1;
    QElapsedTimer timer;
    timer.start();
    const qsizetype items = gatherAsTheScreen();
    const double gatherMs = double(timer.nsecsElapsed()) / 1e6;

    Screen screen;
    screen.view.resize(1000, 800);
    Beat beat;
    beat.start();
    timer.start();
    screen.view.show();
    const bool shown = waitFor(
        [&] {
            return screen.view.items().size() == items
                   && screen.view.findChildren<QCheckBox *>().size() == screen.view.items().size();
        },
        600);
    const double tookMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("open: the Share screen on a log of %d entries (%lld items)\n", entries, qlonglong(items));
    std::printf("  baseline: one gathering alone, as the screen runs it, off the window: %.0f ms\n", gatherMs);
    std::printf("  every tick shown after %.0f ms%s; longest window gap %.1f ms (goal: at most 50 ms)\n", tookMs,
                shown ? "" : " (gave up waiting)", beat.longestMs());
    return shown ? 0 : 1;
}

// The threads the process runs now: all of them, those of the background jobs' pool, and those of
// Qt's own pool, by the names they carry.
struct Threads
{
    long all = 0;
    long jobs = 0;
    long qt = 0;
};

Threads threads()
{
    Threads now;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + u"/comm"_s));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = comm.readAll().trimmed();
        ++now.all;
        now.jobs += name == Background::pool().objectName().toUtf8().left(15) ? 1 : 0;
        now.qt += name == "Thread (pooled)" ? 1 : 0;
    }
    return now;
}

// Resets the process's peak resident memory to what it holds now; false where that cannot be done.
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

int again()
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const int entries = 5000;
    const int presses = 10;
    if (!writeLog(entries))
        return 1;

    Screen screen;
    screen.view.resize(1000, 800);
    screen.view.show();
    if (!waitFor([&] { return !screen.view.gathering(); }, 600))
        return 1;
    const qsizetype items = screen.view.items().size();
    QPushButton *lookAgain = nullptr;
    for (QPushButton *button : screen.view.findChildren<QPushButton *>()) {
        if (button->text() == u"Look Again"_s)
            lookAgain = button;
    }
    if (!lookAgain)
        return 1;

    // One gathering alone, off the window, the screen's list already on it.
    const bool peakReset = resetPeak();
    const long before = residentKiB();
    QElapsedTimer timer;
    timer.start();
    const qsizetype alone = gatherAsTheScreen();
    const double gatherMs = double(timer.nsecsElapsed()) / 1e6;
    const long gatherKiB = peakKiB() - before;
    if (alone != items)
        return 1;

    // The threads are counted from a thread of the benchmark's own, which the window's gaps do not
    // hold up; it is not counted. The pool's threads of the work before are ended first, so that
    // the count before the presses is the window's own.
    QThreadPool::globalInstance()->waitForDone();
    Background::pool().waitForDone();
    const long idle = threads().all;
    Threads most;
    std::atomic<bool> counting{true};
    std::thread counter([&most, &counting] {
        while (counting.load()) {
            const Threads now = threads();
            most.all = std::max(most.all, now.all - 1);
            most.jobs = std::max(most.jobs, now.jobs);
            most.qt = std::max(most.qt, now.qt);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    (void)resetPeak();
    const long start = residentKiB();
    Beat beat;
    beat.start();
    timer.start();
    for (int i = 0; i < presses; ++i)
        QTimer::singleShot(30 * i, lookAgain, &QPushButton::click);
    const bool shown = waitFor(
        [&] {
            return timer.elapsed() > 30 * presses && !screen.view.gathering() && screen.view.items().size() == items
                   && screen.view.findChildren<QCheckBox *>().size() == items;
        },
        600);
    const double tookMs = double(timer.nsecsElapsed()) / 1e6;
    const double gapMs = beat.longestMs();
    counting = false;
    counter.join();

    // The same timer on the same screen left alone for as long: what the machine's load alone costs
    // the window.
    beat.start();
    timer.start();
    (void)waitFor([&] { return timer.elapsed() > qint64(tookMs); }, 600);
    const double idleGapMs = beat.longestMs();

    std::printf("again: Look Again pressed %d times %d ms apart on a log of %d entries (%lld items)\n", presses, 30,
                entries, qlonglong(items));
    std::printf("  baseline: one gathering alone, as the screen runs it, off the window: %.0f ms, %.1f MB%s\n",
                gatherMs, double(gatherKiB) / 1024, peakReset ? "" : " (peak not reset: figure too high)");
    std::printf("  baseline: the longest window gap of the screen left alone as long: %.1f ms\n", idleGapMs);
    std::printf("  every tick shown after %.0f ms%s; longest window gap %.1f ms (goal: at most 50 ms)\n", tookMs,
                shown ? "" : " (gave up waiting)", gapMs);
    std::printf("  threads: %ld at most, %ld before the presses; of them the jobs' pool %ld (its limit %d), Qt's own "
                "pool %ld\n",
                most.all, idle, most.jobs, Background::pool().maxThreadCount(), most.qt);
    std::printf("  memory: peak %.1f MB, %.1f MB above the resident memory before the presses\n",
                double(peakKiB()) / 1024, double(peakKiB() - start) / 1024);
    return shown ? 0 : 1;
}

int save()
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const int count = 100;
    BoardLog log(u"serial"_s, u"F91234567"_s, {}, u"iici"_s);
    (void)log.add(u"2026-12-17"_s, u"note"_s, u"photos of the board"_s, {});
    const QString logFile = CaptureFolders::logs() + u'/' + log.fileName();
    if (!log.save(logFile))
        return 1;
    // A portrait phone photo as phones store it: landscape pixels with orientation 6.
    const QByteArray photo = TiltedBoard::jpeg(photoLike(4032, 3024), 6, 90);
    const QDir photos(ShareBoard::photosFolder(logFile));
    for (int i = 0; i < count; ++i) {
        if (!writeFile(photos.filePath(u"2026-12-17-photo-%1.jpg"_s.arg(i, 3, 10, QChar(u'0'))), photo))
            return 1;
    }

    // The same work on one thread: read, strip and turn, write.
    QTemporaryDir out;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        QFile in(photos.filePath(u"2026-12-17-photo-%1.jpg"_s.arg(i, 3, 10, QChar(u'0'))));
        if (!in.open(QIODevice::ReadOnly))
            return 1;
        const std::optional<QByteArray> clean = PictureNotes::forSending(in.readAll());
        if (!clean || !writeFile(out.filePath(u"%1.jpg"_s.arg(i)), *clean))
            return 1;
    }
    const double workMs = double(timer.nsecsElapsed()) / 1e6;

    Screen screen;
    screen.view.resize(1000, 800);
    screen.view.show();
    if (!waitFor([&] { return screen.view.items().size() == count + 1; }, 60))
        return 1;
    QTemporaryDir target;
    screen.panels.paths = {target.path()};
    Beat beat;
    beat.start();
    timer.start();
    QTimer::singleShot(0, &screen.view, &ShareView::save);
    const bool saved = waitFor([&] { return screen.model.notice().has_value(); }, 600);
    const double tookMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("save: %d phone photos of %lld bytes, 4032 x 3024 stored turned (orientation 6)\n", count,
                qlonglong(photo.size()));
    std::printf("  baseline: read, strip and turn, write each photo on one thread: %.0f ms\n", workMs);
    std::printf("  saved after %.0f ms%s; longest window gap %.1f ms (goal: at most 50 ms)\n", tookMs,
                saved ? "" : " (gave up waiting)", beat.longestMs());
    std::printf("  notice: %s\n", qPrintable(screen.model.notice().value_or(QString()).left(200)));
    return saved ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(ORDUNE_SOURCE_DATA "/.."));
    const QString part = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    int failed = 0;
    if (part.isEmpty() || part == u"strip"_s)
        failed |= strip();
    if (part.isEmpty() || part == u"gather"_s)
        failed |= gather();
    if (part.isEmpty() || part == u"open"_s)
        failed |= open();
    if (part.isEmpty() || part == u"again"_s)
        failed |= again();
    if (part.isEmpty() || part == u"save"_s)
        failed |= save();
    return failed;
}
