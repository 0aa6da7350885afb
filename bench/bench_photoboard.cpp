// Times drawing the photo board while the technician zooms and pans: a 12-megapixel board photo
// with 60 part boxes in a 1400 × 900 photo area, 100 frames, each after a zoom or pan step, beside
// drawing the same thumbnail alone with QPainter::drawImage at the same place and size. Prints the
// median frame time of both and their ratio, and the frame time once the view rests (when the
// picture is drawn filtered). Offscreen. FRAMES in the environment sets the number of frames.
#include "model/Model.h"
#include "photos/BoardInput.h"
#include "photos/PhotoBoard.h"
#include "OrduneKit/library/LocalAreas.h"
#include "OrduneKit/photos/ToneCache.h"

#include "support/TiltedBoard.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

const int frames = qEnvironmentVariableIntValue("FRAMES") > 0 ? qEnvironmentVariableIntValue("FRAMES") : 100;

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Zoom in towards a point for the first half, then pan about, then zoom back out.
void step(PhotoBoard &board, int i)
{
    BoardInput *input = board.input();
    if (i < 40)
        emit input->magnified(0.05, QPointF(500, 400));
    else if (i < 70)
        emit input->scrolled(i % 2 ? 12 : -7, i % 3 ? 6 : -9);
    else
        emit input->magnified(-0.04, QPointF(900, 300));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());

    const QString name = u"iici-top.jpg"_s;
    const TiltedBoard::Scene scene = TiltedBoard::scene(QSize(4000, 3000), TiltedBoard::tilted());
    QDir().mkpath(AppModel::photosFolder());
    QFile file(AppModel::photosFolder() + u'/' + name);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(TiltedBoard::jpeg(scene.upright, 1));
    file.close();

    AppModel model(nullptr, AppModel::Places{QStringList{QStringLiteral(ORDUNE_SOURCE_DATA)}});
    LocalAreas local = model.localAreas();
    local.photos = {name};
    QList<BoardPart> parts;
    for (int i = 0; i < 60; ++i) {
        BoardPart part;
        part.id = u"part-"_s + QString::number(i);
        part.name = u"U"_s + QString::number(i + 1);
        parts.append(part);
        local.areas.insert(part.id, PartArea{name, 0.05 + 0.14 * (i % 6), 0.05 + 0.09 * (i / 6), 0.1, 0.06, std::nullopt});
    }
    model.setLocalAreas(local);
    model.showPhoto(name);
    QMap<QString, PartState> states;
    for (int i = 0; i < 60; i += 3)
        states.insert(parts[i].id, PartState{PartState::Status::suspect, {}});

    PhotoBoard board(&model);
    board.setContent(name, parts, states, false);
    board.resize(1400, 900);
    board.show();
    // The photo area itself at 1400 × 900, beneath the toolbar.
    board.resize(1400, 900 + (900 - board.photoArea()->height()));
    QApplication::processEvents();
    const QSize area = board.photoArea()->size();
    if (!board.showsPhoto()) {
        std::fprintf(stderr, "the photo did not load\n");
        return 1;
    }

    QImage target(area, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> boardTimes;
    QElapsedTimer timer;
    for (int i = 0; i < frames; ++i) {
        step(board, i);
        timer.start();
        target.fill(Qt::white);
        QPainter painter(&target);
        board.paintPhoto(painter, QSizeF(area));
        painter.end();
        boardTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    // At rest (a moment after the last step) the picture is drawn filtered.
    QElapsedTimer rest;
    rest.start();
    while (rest.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    std::vector<double> restTimes;
    for (int i = 0; i < 30; ++i) {
        timer.start();
        target.fill(Qt::white);
        QPainter painter(&target);
        board.paintPhoto(painter, QSizeF(area));
        painter.end();
        restTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    // The same thumbnail alone, placed where the board draws it.
    ToneCache tones;
    const std::optional<ToneCache::Shown> shown = tones.image(*model.imageURL(name), name, 0, 1);
    PhotoBoard placer(&model);
    placer.setContent(name, parts, states, false);
    placer.resize(board.size());
    placer.show();
    QApplication::processEvents();
    std::vector<double> plainTimes;
    for (int i = 0; i < frames; ++i) {
        step(placer, i);
        const PhotoView::Transform m = placer.viewMap();
        timer.start();
        target.fill(Qt::white);
        QPainter painter(&target);
        painter.drawImage(QRectF(m[4], m[5], m[0] * 4000, m[3] * 3000), shown->image);
        painter.end();
        plainTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    const double boardMs = median(boardTimes);
    const double plainMs = median(plainTimes);
    std::printf("photo area %d x %d, photo 4000 x 3000 (thumbnail %d x %d), 60 boxes, %d frames\n", area.width(),
                area.height(), shown->image.width(), shown->image.height(), frames);
    std::printf("photo board median frame: %.2f ms\n", boardMs);
    std::printf("drawImage alone median frame: %.2f ms\n", plainMs);
    std::printf("photo board at rest (filtered) median frame: %.2f ms\n", median(restTimes));
    std::printf("ratio: %.2f\n", boardMs / plainMs);
    return 0;
}
