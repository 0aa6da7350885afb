#pragma once

#include "OrduneKit/beeps/AudioFile.h"
#include "OrduneKit/beeps/Beeps.h"
#include "model/Background.h"
#include "model/SoundInput.h"

#include <QScrollArea>

#include <optional>

class AppModel;
class BeepRecorder;
class Card;
class Panels;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The Listen screen: the technician records the beeps of a PC board for ten seconds, opens a
// recording, or types the pattern; the screen shows the pattern heard, its meaning in the beep-code
// tables of the chosen BIOS maker (or all of them), and keeps it as a bench reading of the current
// board. Recording and reading a file never hold up the window. Main thread only.
class ListenView : public QScrollArea
{
    Q_OBJECT

public:
    // The screen asks for recordings through `panels` and records from `microphone`; both must
    // outlive it.
    ListenView(AppModel &model, Panels &panels, SoundInput::Microphone &microphone = SoundInput::computer(),
               QWidget *parent = nullptr);
    ~ListenView() override;

    // Records 10 seconds from the default sound input.
    void listen();
    // Asks for a recording and reads it.
    void open();
    // Reads the recording at `path` on a worker thread, with its progress and a Cancel button shown;
    // a recording opened meanwhile overtakes it. A recording that holds not one frame of sound
    // leaves the screen as it was.
    void openFile(const QString &path);
    // Asks the reading under way to stop; the screen stays as it was before. A reading that had
    // ended before it looked shows what it heard.
    void cancelReading();
    // Looks up the typed pattern.
    void lookUp();
    // Shows what was heard (none: nothing) with a status line (empty: the usual one).
    void show(const std::optional<OrduneKit::BeepPattern> &result, const QString &status);
    // Keeps the pattern on show and its hits as a reading of the current board.
    void keep(const QString &code, const QList<OrduneKit::BeepMatch> &matches);

    BeepRecorder &recorder() { return *m_recorder; }
    // True from opening a recording until what it holds is on show.
    bool reading() const { return m_reading.busy(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // What a worker thread read from a recording.
    struct Decoded
    {
        std::optional<OrduneKit::HeardRecording> recording;
        QString error;
    };

    void clearResult(const QString &status);
    void fillMakers();
    void refresh();
    void refreshButtons();
    // Takes in what a reading gave; none when it stopped.
    void fileRead(const std::optional<Decoded> &decoded);
    std::optional<QString> chosenFamily() const;

    AppModel &m_model;
    BeepRecorder *m_recorder;
    Panels &m_panels;

    std::optional<QString> m_code;
    int m_repeats = 0;
    QString m_status;

    QLabel *m_title;
    QComboBox *m_maker;
    QPushButton *m_listen;
    QPushButton *m_open;
    QPushButton *m_cancel;
    QLineEdit *m_typed;
    QLabel *m_statusLabel;
    QProgressBar *m_progress;
    QWidget *m_resultHolder;
    Card *m_card = nullptr;
    // The recording being read; last, so that it goes first, stopping its worker.
    Background::Lane m_reading;
};
