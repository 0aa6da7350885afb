#include "window/WindowPanels.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// The save panel of a work folder. A save panel enters a folder whose name is chosen; here the
// Save button takes an existing folder as the answer, so that work can be saved back into its own
// folder. Double-clicking a folder still opens it.
class WorkFolderPanel : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && QFileInfo(chosen.constFirst()).isDir()) {
            QDialog::accept(); // NOLINT(bugprone-parent-virtual-call): a folder is the answer, not opened
            return;
        }
        QFileDialog::accept();
    }
};

std::optional<QString> chosenPath(QFileDialog &panel)
{
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().constFirst();
}

// The suffix of the filter's first file type: "json" of "Board logs (*.json)"; empty for "*".
QString firstSuffix(const QString &filter)
{
    static const QRegularExpression pattern(u"\\*\\.(\\w+)"_s);
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

std::optional<QString> WindowPanels::openFile(const QString &message, const QString &filter, const QString &folder)
{
    QFileDialog panel(m_window, message, folder, filter);
    panel.setObjectName(u"openPanel"_s);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setFileMode(QFileDialog::ExistingFile);
    return chosenPath(panel);
}

std::optional<QString> WindowPanels::saveFile(const QString &message, const QString &proposedName,
                                              const QString &filter)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFileDialog panel(m_window, message, documents, filter);
    panel.setObjectName(u"savePanel"_s);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setDefaultSuffix(firstSuffix(filter));
    panel.selectFile(QDir(documents).filePath(proposedName));
    return chosenPath(panel);
}

std::optional<QString> WindowPanels::chooseFolder(const QString &message, const QString &button)
{
    QFileDialog panel(m_window, message);
    panel.setObjectName(u"folderPanel"_s);
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setLabelText(QFileDialog::Accept, button);
    return chosenPath(panel);
}

std::optional<QString> WindowPanels::chooseWorkFolder(const QString &title, const QString &button,
                                                      const QString &proposedName)
{
    WorkFolderPanel panel(m_window, title);
    panel.setObjectName(u"workFolderPanel"_s);
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setLabelText(QFileDialog::Accept, button);
    panel.selectFile(proposedName);
    return chosenPath(panel);
}

std::optional<QColor> WindowPanels::chooseColour(const QColor &colour, const QString &title)
{
    const QColor chosen = QColorDialog::getColor(colour, m_window, title);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

bool WindowPanels::ask(const QString &title, const QString &question)
{
    QMessageBox box(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No, m_window);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> WindowPanels::askText(const QString &title, const QString &question, const QString &text)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(m_window, title, question, QLineEdit::Normal, text, &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}
