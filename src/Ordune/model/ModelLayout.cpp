// The straightened layout's part of the application model: the layout file and finding the outline.
#include "Model.h"

#include "OrduneKit/core/AppFolder.h"
#include "OrduneKit/core/Files.h"
#include "OrduneKit/photos/BoardLayout.h"
#include "OrduneKit/photos/PhotoFile.h"

using namespace OrduneKit;
using namespace Qt::StringLiterals;

QString AppModel::layoutURL() const
{
    return AppFolder::path(AppFolder::Kind::layout, boardID());
}

void AppModel::findOutline()
{
    if (!photoName() || !Files::isPlainFileName(boardID()))
        return;
    const std::optional<QString> file = imageURL(*photoName());
    if (!file)
        return;
    const Result<PhotoFile::Picture> picture = PhotoFile::load(*file, BoardLayout::outlineSide);
    if (!picture)
        return;
    const QImage &image = picture->image;
    const std::optional<BoardLayout::Outline> outline =
        BoardLayout::findOutline(image.width(), image.height(), image.constBits(), 4);
    if (!outline) {
        setNotice(u"No board was found in this photo. Use a whole-board picture, taken straight down, "
                  "with the board on a plain background."_s);
        return;
    }

    BoardLayout::Saved layout;
    layout.model = boardID();
    layout.photo = *photoName();
    layout.outline = *outline;
    layout.shape = BoardLayout::boardShape(*outline, picture->upright.width(), picture->upright.height());
    if (const std::optional<BoardLayout::Saved> before = BoardLayout::load(layoutURL()))
        layout.longMM = before->longMM;
    const Result<void> saved = BoardLayout::save(layout, layoutURL());
    if (!saved) {
        setNotice(u"The board was found, but its layout could not be saved: "_s + saved.error());
        return;
    }
    setNotice(u"Board found. Choose Layout under Show to see it straightened, with the parts placed "
              "on this photo."_s);
}
