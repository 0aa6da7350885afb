// The save loop of tst_killedsaves: saves the settings, a board log, the readings, the capture and
// the work of a board (backup, photos and work folder) through the application's own save functions,
// the two versions of SaveVersions in turn, and finishes a capture of a second board into its log,
// until it is killed.
//
//   saveloop <root> once   makes the pictures to copy and saves each version once, then says
//                          "round" and the microseconds the second took
//   saveloop <root>        says "looping" on its standard output, then saves for ever
//   saveloop <root> steps <step>...
//                          starts as the program does and runs the steps on the second board's
//                          capture (see runSteps), for a kill at a chosen point
//
// The application folder is $XDG_DATA_HOME/Ordune; <root>/work is the work folder.

#include "AppFiles.h"
#include "SaveVersions.h"

#include "OrduneKit/capture/CaptureWork.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void stop(const QString &why)
{
    std::fprintf(stderr, "saveloop: %s\n", qPrintable(why));
    std::exit(2);
}

void check(const Result<void> &done)
{
    if (!done)
        stop(done.error());
}

// A picture as the user's file (the one the user picked) that the program copies.
QString pickedPicture(const QString &root, const QString &name, int version)
{
    return root + u"/picked/"_s + QString::number(version) + u'/' + name;
}

// Finishes the second board's capture into its log with its picture kept, as Finish does. A capture
// that a kill left open after its entry was written is finished again here, without a second entry.
// Each capture's picture is one of a kind (its first bytes stamped at random), so that two alike
// beside the log are one picture kept twice.
void finishCapture(const QString &root, CaptureWork &capture, int version)
{
    using namespace SaveVersions;
    if (capture.keptCount() == 0) {
        const QString picked = root + u"/picked/finish.jpg"_s;
        QByteArray bytes = SaveVersions::picture(capturePicture, version);
        const quint64 stamp = QRandomGenerator::global()->generate64();
        bytes.replace(0, qsizetype(sizeof stamp),
                      QByteArrayView(reinterpret_cast<const char *>(&stamp), qsizetype(sizeof stamp)));
        check(Files::writeAtomically(picked, bytes));
        if (!capture.putPicture(shot, picked, {}))
            stop(u"the capture's picture to finish was not kept"_s);
    }
    BoardLog log(u"serial"_s, finishKey, QString(), finishBoard);
    if (QFileInfo::exists(finishLogFile())) {
        Result<BoardLog> loaded = BoardLog::load(finishLogFile());
        if (!loaded)
            stop(loaded.error());
        log = std::move(loaded).value();
    }
    const auto done = capture.finish(log, u"2026-03-02"_s, true, finishPhotos(),
                                     [](const BoardLog &full) { return full.save(finishLogFile()); });
    if (!done)
        stop(done.error());
    if (!done->notKept.isEmpty())
        stop(u"a finished capture's picture was not kept: "_s + done->notKept.first().second);
}

void saveVersion(const QString &root, CaptureWork &capture, CaptureWork &finishing, int version)
{
    using namespace SaveVersions;
    check(settings(version).save(settingsFile()));
    check(boardLog(version).save(boardLogFile()));
    if (const Result<QString> saved = Readings::save(readingsFile(), readings(version)); !saved)
        stop(saved.error());

    if (!capture.putPicture(shot, pickedPicture(root, capturePicture, version), {}))
        stop(u"the capture's picture was not kept"_s);
    if (capture.readings().isEmpty())
        capture.addReading(captureLine, shot);
    capture.setStatus(0, captureStatus(version));
    check(capture.save());

    // A photo added again (as the Board screen does) and the work saved, as an autosave does.
    QDir().mkpath(AppFiles::photos());
    check(Files::copyAtomically(pickedPicture(root, topPhoto, version), AppFiles::photos() + u'/' + topPhoto));
    check(Files::writeAtomically(AppFiles::areasBackup(board), WorkFolder::encodeBackup(work(version))));
    if (const auto saved =
            WorkFolder::save(root + u"/work"_s, work(version), board, {AppFiles::photos(), AppFiles::workPointer()});
        !saved)
        stop(saved.error());
    finishCapture(root, finishing, version);
}

// A picture the user picks for the steps, made when missing.
QString picked(const QString &root, const QString &name, int version)
{
    const QString file = pickedPicture(root, name, version);
    if (!QFileInfo::exists(file))
        check(Files::writeAtomically(file, SaveVersions::picture(name, version)));
    return file;
}

// Runs the steps on the second board's capture as restored from its folder, as the program does
// after a start. "setup" keeps the first version of the picture and a confirmed reading; "finish"
// finishes the capture into its log, a picture that cannot be kept beside the log staying in the
// capture; "finish-dies" is killed right after that finish wrote the log; "copied" copies each
// picture of the capture beside the log as a finish does, as a kill right after that copy leaves
// it; "read" adds and confirms
// the second reading; "picture" keeps the second version of the picture for the same shot;
// "another" keeps a picture for a second shot; "block" puts a file where the log's photos folder
// goes, so no picture can be kept beside the log, and "unblock" takes it away; "die" is killed.
int runSteps(const QString &root, const QStringList &steps)
{
    using namespace SaveVersions;
    CaptureWork capture(finishFolder(), finishBoard);
    for (const QString &step : steps) {
        if (step == u"setup") {
            if (!capture.putPicture(shot, picked(root, capturePicture, 0), {}))
                stop(u"the picture was not kept"_s);
            capture.addReading(captureLine, shot);
            capture.setStatus(0, u"confirmed"_s);
        } else if (step == u"finish" || step == u"finish-dies") {
            BoardLog log(u"serial"_s, finishKey, QString(), finishBoard);
            if (QFileInfo::exists(finishLogFile()))
                log = BoardLog::load(finishLogFile()).value();
            const bool dies = step == u"finish-dies";
            const auto done = capture.finish(log, u"2026-03-02"_s, true, finishPhotos(), [dies](const BoardLog &full) {
                const Result<void> saved = full.save(finishLogFile());
                if (dies)
                    std::raise(SIGKILL);
                return saved;
            });
            if (!done)
                stop(done.error());
        } else if (step == u"copied") {
            QDir().mkpath(finishPhotos());
            for (const CaptureWork::ShotState &state : capture.shots()) {
                if (state.kept && state.file) {
                    const QString picture = finishFolder() + u'/' + *state.file;
                    if (const Result<QString> copy =
                            Files::copyToFreeName(picture, finishPhotos(), u"2026-03-02-"_s + *state.file);
                        !copy)
                        stop(copy.error());
                }
            }
        } else if (step == u"read") {
            capture.addReading(secondLine, shot);
            capture.setStatus(capture.readings().size() - 1, u"confirmed"_s);
        } else if (step == u"picture") {
            if (!capture.putPicture(shot, picked(root, capturePicture, 1), {}))
                stop(u"the second picture was not kept"_s);
        } else if (step == u"another") {
            if (!capture.putPicture(secondShot, picked(root, secondShot + u".jpg"_s, 0), {}))
                stop(u"the second shot's picture was not kept"_s);
        } else if (step == u"block") {
            check(Files::writeAtomically(finishPhotos(), "a file where the folder would be"));
        } else if (step == u"unblock") {
            QFile::remove(finishPhotos());
        } else if (step == u"die") {
            std::raise(SIGKILL);
        } else {
            stop(u"no such step: "_s + step);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2)
        stop(u"no root folder given"_s);
    const QString &root = arguments.at(1);
    const bool once = arguments.size() > 2 && arguments.at(2) == u"once";
    if (arguments.size() > 2 && arguments.at(2) == u"steps")
        return runSteps(root, arguments.mid(3));

    if (once) {
        for (int version : {0, 1}) {
            for (const QString &name : {SaveVersions::topPhoto, SaveVersions::underPhoto, SaveVersions::capturePicture})
                check(Files::writeAtomically(pickedPicture(root, name, version), SaveVersions::picture(name, version)));
        }
        QDir().mkpath(AppFiles::photos());
        check(Files::copyAtomically(pickedPicture(root, SaveVersions::underPhoto, 0),
                                    AppFiles::photos() + u'/' + SaveVersions::underPhoto));
    }

    CaptureWork capture(SaveVersions::captureFolder(), SaveVersions::board);
    CaptureWork finishing(SaveVersions::finishFolder(), SaveVersions::finishBoard);
    if (once) {
        saveVersion(root, capture, finishing, 0);
        QElapsedTimer round;
        round.start();
        saveVersion(root, capture, finishing, 1);
        std::printf("round %lld\n", round.nsecsElapsed() / 1000);
        return 0;
    }
    std::puts("looping");
    std::fflush(stdout);
    for (int version = QRandomGenerator::global()->bounded(2);; version = 1 - version)
        saveVersion(root, capture, finishing, version);
}
