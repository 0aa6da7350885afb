#pragma once

#include "OrduneKit/boardlog/BoardLog.h"
#include "OrduneKit/boardlog/BoardLogWords.h"

#include <QScrollArea>
#include <QString>

#include <memory>
#include <optional>

class AppModel;
class CaptureStore;
class Panels;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The Board Log screen: the board logs kept on this computer in a picker, the open log with its
// chain check and every entry, adding entries and New Owner entries, starting a log by serial
// label, barcode or a new tag number, importing and exporting log files, and saving the printable
// tag and card. It keeps no log in memory: every drawing lists the logs folder anew through the
// store, and every change goes through the store, which writes the log and tells every screen
// showing logs to draw again. Messages go to the model's notice. Main thread.
class BoardLogView : public QScrollArea
{
    Q_OBJECT

public:
    // The screen asks for files through `panels`, which must outlive it.
    BoardLogView(AppModel &model, CaptureStore &store, Panels &panels, QWidget *parent = nullptr);
    ~BoardLogView() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scheduleRefresh();
    void refresh();
    QWidget *openLogSection(const OrduneKit::BoardLog &log);

    void addEntry();
    void newOwner();
    // Empties the part and note fields after an entry was written, or says why it was not.
    void written(const OrduneKit::Result<void> &entry);
    void start();
    void importLog();
    void exportLog();
    void saveLabel(bool card);
    // The log on show now, read afresh from the logs folder.
    std::optional<std::pair<QString, OrduneKit::BoardLog>> openLog() const;
    void notify(const QString &text);

    AppModel &m_model;
    CaptureStore &m_store;
    Panels &m_panels;
    bool m_refreshPending = false;
    bool m_stale = true;
    // An import this screen asked for is under way: Import waits for it.
    bool m_importing = false;
    QPushButton *m_importButton = nullptr;

    QComboBox *m_picker;
    QPushButton *m_export;
    QPushButton *m_saveTag;
    QPushButton *m_saveCard;
    QVBoxLayout *m_logColumn;
    QWidget *m_logSection = nullptr;
    QLabel *m_noLogs;

    QComboBox *m_kind;
    QLineEdit *m_date;
    QLineEdit *m_parts;
    QLineEdit *m_note;
    QComboBox *m_keyKind;
    QLineEdit *m_keyText;
};
