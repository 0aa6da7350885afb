#pragma once

#include "OrduneKit/beeps/Lights.h"
#include "OrduneKit/beeps/LightsWords.h"
#include "OrduneKit/core/Result.h"
#include "look/KeyboardBox.h"
#include "model/Background.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <optional>

class AppModel;
class Panels;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The picture of the Lights screen with the boxes drawn on it, 760 points wide. A left-button drag
// that moves at least 2 points draws a box of the chosen kind, and so do the keys (see KeyboardBox);
// the screen owns the boxes.
class LightsCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit LightsCanvas(QWidget *parent = nullptr);

    void setPicture(const QImage &image, const QList<OrduneKit::LightsWords::Box> &boxes, const QString &mark);
    // Points per picture pixel.
    double scale() const;

signals:
    // A drag ended with this rectangle, in picture pixels (not rounded).
    void dragged(const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    KeyboardBox m_keys;
    QImage m_image;
    QList<OrduneKit::LightsWords::Box> m_boxes;
    QString m_mark;
    std::optional<QPointF> m_start;
    std::optional<QRectF> m_drag;
};

// The Lights screen: look up a POST code as typed, or open a photo of the board's display and
// debug lights, box them, read them and keep what was seen as a bench reading of the current
// board. Its state lives as long as the screen; messages go to the model's notice. Main thread.
class LightsView : public QScrollArea
{
    Q_OBJECT

public:
    // The screen asks for pictures through `panels`, which must outlive it.
    LightsView(AppModel &model, Panels &panels, QWidget *parent = nullptr);

    // The POST-code families from the library's data folders, read afresh on every call.
    static QList<OrduneKit::PostFamily> families();
    // The grey picture of a decoded picture; none when it cannot be made.
    static std::optional<OrduneKit::LightPicture> brightness(const QImage &image);

    // Opens the picture the user chooses.
    void open();
    // Opens a picture file as a thumbnail of at most 1200 pixels a side, decoded off the window's
    // thread; a picture asked for meanwhile overtakes it. Once it is decoded the boxes and the result
    // go. A file that does not open leaves everything as it was and says so in the notice (a picture
    // too large to open, with its size).
    void load(const QString &path);
    // Whether a picture asked for is still being decoded.
    bool loading() const;
    // Reads every box off the picture.
    void read();
    // Keeps the code and the lights that are on as a bench reading of the current board.
    void keep(const QString &code, const QStringList &lit);
    // Empties the boxes and the result; the picture stays.
    void clearBoxes();

    const QImage &image() const { return m_image; }
    const QList<OrduneKit::LightsWords::Box> &boxes() const { return m_boxes; }
    const std::optional<OrduneKit::LightsWords::Result> &result() const { return m_result; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loaded(OrduneKit::Result<QImage> thumbnail);
    void refreshTitle();
    void refreshFamilies();
    void refreshMatches();
    void refreshPicture();
    void refreshResult();
    std::optional<QString> only() const;
    void fillLines(QVBoxLayout *column, const QList<OrduneKit::LightsWords::Line> &lines);

    AppModel &m_model;
    Panels &m_panels;

    QString m_family = QStringLiteral("all");
    QString m_mark = QStringLiteral("display2");
    QString m_looked;
    QImage m_image;
    std::optional<OrduneKit::LightPicture> m_picture;
    QList<OrduneKit::LightsWords::Box> m_boxes;
    std::optional<OrduneKit::LightsWords::Result> m_result;

    QLabel *m_title;
    QLineEdit *m_code;
    QComboBox *m_families;
    QComboBox *m_marks;
    QWidget *m_matches;
    QVBoxLayout *m_matchLines;
    LightsCanvas *m_canvas;
    QWidget *m_resultBox;
    QPointer<QPushButton> m_keep; // in the result box, while there is a result
    QVBoxLayout *m_resultLines;
    // The picture being decoded; last, so that it goes first, waiting for its worker.
    Background::Lane m_loading;
};
