#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QKeyEvent;

// A box drawn over a picture with the keys, for whoever cannot drag: Return starts one in the middle
// of the picture, the arrows move it, Shift with the arrows sizes it, Return again keeps it and
// Escape drops it. Points are the picture widget's own; the box stays inside the picture.
class KeyboardBox
{
public:
    enum class Outcome { ignored, changed, kept, dropped };

    // The keys in words, for the picture's accessible description.
    static QString help();

    // Handles one key over a picture of this size. After `kept` the box is still there to be read
    // until drop().
    Outcome key(const QKeyEvent &event, const QSizeF &picture);
    const std::optional<QRectF> &box() const { return m_box; }
    void drop() { m_box.reset(); }

private:
    std::optional<QRectF> m_box;
};
