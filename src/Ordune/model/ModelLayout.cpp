// The straightened layout's part of the application model: the layout file and finding the outline.
#include "Model.h"

#include "BoardFiles.h"

#include "OrduneKit/core/Files.h"
#include "OrduneKit/core/PictureFile.h"
#include "OrduneKit/photos/BoardLayout.h"
#include "OrduneKit/photos/PhotoFile.h"

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

// What the search of a photo gave: the outline and the photo's upright size, or why the photo
// would not open.
struct Search
{
    std::optional<QString> error;
    std::optional<BoardLayout::Outline> outline;
    QSize upright;
};

Search search(const QString &file)
{
    const Result<PhotoFile::Picture> picture = PhotoFile::load(file, BoardLayout::outlineSide);
    if (!picture)
        return Search{picture.error(), std::nullopt, {}};
    const QImage &image = picture->image;
    return Search{std::nullopt, BoardLayout::findOutline(image.width(), image.height(), image.constBits(), 4),
                  picture->upright};
}

} // namespace

void AppModel::findOutline()
{
    if (!photoName() || !Files::isPlainFileName(boardID()))
        return;
    const std::optional<QString> file = imageURL(*photoName());
    if (!file)
        return;
    m_outline.start([file = *file](const Background::Job &) -> std::optional<Search> { return search(file); },
                    [this, board = boardID(), photo = *photoName()](const std::optional<Search> &found) {
                        if (!found || board != boardID() || photoName() != photo)
                            return;
                        if (!found->error)
                            outlineFound(found->outline, found->upright);
                        else if (const std::optional<QString> reason = PictureFile::tooLargeReason(*found->error))
                            setNotice(u"The photo would not open: "_s + *reason);
                    });
}

void AppModel::outlineFound(const std::optional<BoardLayout::Outline> &outline, QSize upright)
{
    if (!outline) {
        setNotice(u"No board was found in this photo. Use a whole-board picture, taken straight down, "
                  "with the board on a plain background."_s);
        return;
    }

    BoardLayout::Saved layout;
    layout.model = boardID();
    layout.photo = *photoName();
    layout.outline = *outline;
    layout.shape = BoardLayout::boardShape(*outline, upright.width(), upright.height());
    if (const Result<BoardLayout::Saved> before = m_files->layout(boardID()))
        layout.longMM = before->longMM;
    const Result<void> saved = m_files->saveLayout(boardID(), layout);
    if (!saved) {
        setNotice(u"The board was found, but its layout could not be saved: "_s + saved.error());
        return;
    }
    setNotice(u"Board found. Choose Layout under Show to see it straightened, with the parts placed "
              "on this photo."_s);
}
