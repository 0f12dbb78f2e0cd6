#include "render/tree_pictures.h"

#include <QFile>
#include <QSvgRenderer>

#include "tree/plant_tree.h"

// The pictures are compiled into this static library: registered before the first use, since
// nothing else would pull their object file in.
static void InitTreePictures() { Q_INIT_RESOURCE(tree_pictures); }

namespace vmx::render {

namespace {

bool Draw(QPainter& painter, const QString& name, const QRectF& box, double opacity = 1) {
    const QString path = TreePicturePath(name);
    if (path.isEmpty()) return false;
    QSvgRenderer svg(path);
    if (!svg.isValid()) return false;
    painter.save();
    painter.setOpacity(opacity);
    svg.render(&painter, box);
    painter.restore();
    return true;
}

}  // namespace

QString TreePicturePath(const QString& name) {
    static const bool registered = [] {
        InitTreePictures();
        return true;
    }();
    (void)registered;
    const QString path = QStringLiteral(":/tree-pictures/%1.svg").arg(name);
    return QFile::exists(path) ? path : QString();
}

double PaintTreePicture(QPainter& painter, const QRectF& row, int image, int state) {
    const double size = row.height();
    double x = row.left();
    if (state >= 0 && state <= tree::kMaskedPointState &&
        Draw(painter, QStringLiteral("state%1").arg(state), QRectF(x, row.top(), size, size)))
        x += size + size / 8;
    const bool deleted = image >= tree::kDeletedImageOffset;
    const int level = deleted ? image - tree::kDeletedImageOffset : image;
    if (level < 0 || level >= tree::kLevelCount) return x - row.left();
    const QRectF box(x, row.top(), size, size);
    // A deleted node keeps its level picture, dimmed and struck through, as in the tree.
    Draw(painter, QStringLiteral("level%1").arg(level), box, deleted ? 0.45 : 1);
    if (deleted) Draw(painter, QStringLiteral("deleted"), box);
    return x + size - row.left();
}

}  // namespace vmx::render
