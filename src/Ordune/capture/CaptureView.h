#pragma once

#include "model/Background.h"

#include "OrduneKit/capture/Capture.h"
#include "OrduneKit/capture/CaptureReader.h"
#include "OrduneKit/core/Result.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QStringList>

#include <optional>

class AppModel;
class QBoxLayout;
class Appearance;
class CaptureStore;
class Panels;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace OrduneKit {
class CaptureWork;
}

// The Capture screen: the pictures of the current board shot by shot, each checked when it is
// opened and kept only when it passes; the text read off a kept picture (on a worker thread, with
// progress, and cancellable) or typed, for the user to confirm, correct, mark unreadable or remove;
// and "Finish", which writes the capture into the board's log and shows that log. The capture is
// the one the shared capture store holds for the current board; the screen writes nothing itself.
class CaptureView : public QScrollArea
{
    Q_OBJECT

public:
    // The screen asks for pictures and answers through `panels`, which must outlive it.
    CaptureView(AppModel &model, Appearance &look, CaptureStore &store, Panels &panels, QWidget *parent = nullptr);
    ~CaptureView() override;

    // The view state: the typed line, the shot whose picture was last opened, the tag choice.
    QString typed() const;
    const std::optional<QString> &lastShot() const { return m_lastShot; }
    bool tagChosen() const;

    // Asks for a picture for the shot, opens it off the window's thread, then checks it and hands it
    // to the capture of the board it was asked for. While one picture is being opened, another add
    // does nothing.
    void add(const OrduneKit::Capture::Shot &shot);
    // Whether a picture that add() asked for is still being opened: from the panel's answer until
    // the picture is in the capture or refused.
    bool addingPicture() const { return m_opening.busy(); }
    // Reads the text of the shot's kept picture into readings, off the window's thread.
    void read(const QString &shot);
    // Asks a reading that runs to stop; none of its lines are added. A reading that had ended
    // before it looked is not undone: its lines are added and the notice says so. A reading goes on
    // through a board switch and a refused finish.
    void cancelReading();
    // Adds the typed line as a reading.
    void addTyped();
    // Writes the capture into the board's log.
    void finish();

private:
    OrduneKit::CaptureWork &work();
    void rebuild();
    void rebuildShots(OrduneKit::CaptureWork &work);
    void rebuildReadings(OrduneKit::CaptureWork &work);
    void changed();
    void placeProgress(QBoxLayout *into);
    void showReading(qsizetype position);
    // Tab follows the screen as it is laid out: down the column, and along each line from its start.
    void orderTabs();
    // After an answer to the reading at `position`, the keyboard goes to the next reading that waits
    // for an answer (its Confirm), or, when none waits, to the answered row's `button`.
    void keyboardAfterAnswer(qsizetype position, const QString &button);
    // After the reading at `position` is removed, the keyboard goes to the first reading from there
    // on that waits, or to the Remove of the reading now in its place (or the last), or to the
    // typed line when none is left.
    void keyboardAfterRemove(qsizetype position);
    bool giveReadingKeyboard(qsizetype position, const QString &words);
    void giveKeyboard(QWidget *control);

    AppModel &m_model;
    Appearance &m_look;
    CaptureStore &m_store;
    Panels &m_panels;
    std::optional<QString> m_lastShot;
    std::optional<OrduneKit::Capture::KindValue> m_key;

    QLabel *m_keyLine = nullptr;
    QCheckBox *m_tag = nullptr;
    QWidget *m_shots = nullptr;
    QVBoxLayout *m_shotRows = nullptr;
    QWidget *m_readings = nullptr;
    QVBoxLayout *m_readingRows = nullptr;
    QLineEdit *m_typed = nullptr;
    // The reading's progress, shown beside the Read It of the shot being read, or under the
    // Pictures heading while that shot's row is not on show.
    QWidget *m_progressRow = nullptr;
    QProgressBar *m_progress = nullptr;
    QVBoxLayout *m_progressHome = nullptr;

    // A small picture of the last picture refused for each shot, by board and shot id, so the user
    // sees what the words are about. Lives as long as the screen.
    QHash<QString, QImage> m_refused;

    // Takes in a picture opened for the shot of the board it was asked for.
    void opened(const OrduneKit::Capture::Shot &shot, const QString &file, const QString &board,
                const OrduneKit::Result<OrduneKit::CaptureReader::Grey> &grey);
    // Takes in what a reading gave: its lines, or none when it stopped.
    void readingDone(const std::optional<QStringList> &lines);

    // The board and shot the reading that runs belongs to.
    QString m_readingBoard;
    QString m_readingShot;
    // A stop was asked of the reading that runs: by the user's Cancel, or by a finish.
    bool m_stopAsked = false;
    bool m_cancelledByUser = false;

    // The picture being opened for add(), and the reading; last, so that they go first, waiting
    // for their workers while everything their handlers touch is still here.
    Background::Lane m_opening;
    Background::Lane m_reading;
};
