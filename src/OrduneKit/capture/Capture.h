#pragma once

#include <QByteArrayView>
#include <QDebug>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace OrduneKit {

struct BoardProfile;

// The guided capture's stateless logic: the shots to take of a board, the checks on each picture
// opened for a shot, and the sorting of the text lines read off the pictures or typed by the user.
// Everything here is pure and may run on any thread.
namespace Capture {

// Longest side, in pixels, of the grey thumbnail on which sharpness and glare are measured.
inline constexpr int analysisSide = 1280;
// Least sharpness of a whole-board shot (for a thumbnail of analysisSide).
inline constexpr double sharpWhole = 1500.0;
// Least steady sharpness of a close shot (for a thumbnail of analysisSide), and the number of
// sharpest tiles it is measured on: the print of a close shot often covers only a few tiles of the
// picture around it (a short line of small print).
inline constexpr double sharpClose = 450.0;
inline constexpr int closeSharpTiles = 16;
// Greatest share of glare pixels (grey 250 or more).
inline constexpr double glareMax = 0.04;
// Least long side, in pixels, of the full-size picture of a whole-board shot and of a close shot.
inline constexpr qint64 pixelsWhole = 3000;
inline constexpr qint64 pixelsClose = 1500;

// Start of the id of every shot for a chip whose marking has not been read. It is part of the
// keys of "capture.json" and of the pictures' file names, so it never changes.
inline constexpr QStringView unreadShotPrefix = u"unread-";

// The id of the shot of the serial number sticker and any barcode ("Every label"). Like every shot
// id it is the stem of the picture's file name, also of the picture kept beside the board's log.
inline constexpr QStringView labelShot = u"labels";

// One picture to take. `id` is unique within a shot list and is the stem of the picture's file name.
struct Shot
{
    QString id;
    QString title;
    QString hint;
    bool whole = false; // a whole-board shot; a close shot otherwise

    friend bool operator==(const Shot &, const Shot &) = default;
};

// The verdict of one check on one picture: "pixels", "sharp", "glare", or "frame" (asked by the
// capture screen). `words` is the sentence the user sees, present only when the check failed.
struct Check
{
    QString name;
    bool ok = false;
    std::optional<QString> words;

    friend bool operator==(const Check &, const Check &) = default;
};

// One line read off a picture or typed for the board, with its kind, the value that matters and
// the user's verdict (one of CaptureWork::statuses()). `shot` is the id of the shot it was read from.
struct Reading
{
    QString text;
    QString kind;
    QString value;
    QString shot;
    QString status;

    friend bool operator==(const Reading &, const Reading &) = default;
};

// A kind of marking with its value: what classify() and boardKey() give.
struct KindValue
{
    QString kind;
    QString value;

    friend bool operator==(const KindValue &, const KindValue &) = default;
};

// Sentences of failed checks, keyed "soft", "small", "glare" and "frame".
const QMap<QString, QString> &words();

// The nine positions of the close-up tiles, "top left" to "bottom right", row by row.
const QStringList &tileNames();

// The shots for a board (may be null): the four fixed shots, nine close-up tiles, then one close
// shot per chip whose marking is unread, in ascending chip key. A chip whose key is not one plain
// file-name component gets no shot, since the shot id names a file.
QList<Shot> shotList(const BoardProfile *board);

// Checks one picture: exactly three checks, "pixels", "sharp" and "glare", in that order.
// `grey` holds width × height bytes of the grey thumbnail, row by row from the top;
// `originalLongSide` is the larger side of the full-size picture in pixels.
QList<Check> checkPicture(int width, int height, QByteArrayView grey, qint64 originalLongSide, bool whole);

// The same on a grey thumbnail as a picture. A picture that is not Format_Grayscale8 is turned
// grey pixel by pixel with grey(r, g, b).
QList<Check> checkPicture(const QImage &thumbnail, qint64 originalLongSide, bool whole);

// Sharpness of a grey thumbnail: the 90th percentile of the per-tile variance of a Laplacian on
// 32-pixel tiles away from the edges; with `sharpTiles` above 0 and fewer than a tenth of the
// tiles, the value that the sharpest `sharpTiles` tiles reach instead. 0.0 when a side is below 65
// pixels or the bytes are fewer than width × height.
double sharpness(int width, int height, QByteArrayView grey, int sharpTiles = 0);

// Steady sharpness of a grey thumbnail: the sharpness of its weakest direction, at any angle. On the
// samples of sharpness()'s tiles, the difference between a sample's two neighbours is taken along
// the rows and along the columns, which gives the difference along any direction. On the sharpest
// tenth of the tiles by those differences (the sharpest `sharpTiles` when that is fewer: the
// print), the variance of the difference along each direction is averaged over the tiles, and the
// least of these over all directions is the steady sharpness. A hand that moves while the picture
// is taken softens the edges across its motion, at whatever slant, while those along it stay sharp;
// a lens out of focus softens every direction. 0.0 when a side is below 65 pixels or the bytes are
// fewer than width × height.
double steadySharpness(int width, int height, QByteArrayView grey, int sharpTiles = 0);

// Share of grey values of 250 or more, from 0 to 1; 0.0 for no values.
double glare(QByteArrayView grey);

// True when every check passed (and for no checks).
bool passed(const QList<Check> &checks);

// The grey value of a colour: (299 r + 587 g + 114 b) div 1000.
quint8 grey(quint8 r, quint8 g, quint8 b);

// The text split at every white-space character, empty pieces dropped, joined with one space.
QString collapse(const QString &text);

// True when a recognised line is to be dropped: fewer than three characters, no letter or number,
// a character outside plain ASCII other than ©, or the mark of a passive part (R12, c105, TP3a…).
bool isNoise(const QString &line);

// The kind of marking of a line ("serial", "barcode", "board", "apple", "ref", "date" or "text")
// and its value: the part the kind's pattern caught, upper-cased, or for "text" the collapsed line.
KindValue classify(const QString &line);

// The words shown for each of the seven kinds.
const QMap<QString, QString> &kindWords();

// The board's key: the first confirmed or corrected serial label with a value, else the first such
// barcode label; none when neither is there.
std::optional<KindValue> boardKey(const QList<Reading> &readings);

QDebug operator<<(QDebug debug, const Shot &shot);
QDebug operator<<(QDebug debug, const Check &check);
QDebug operator<<(QDebug debug, const Reading &reading);
QDebug operator<<(QDebug debug, const KindValue &kindValue);

} // namespace Capture
} // namespace OrduneKit
